#pragma once
// The desktop and headless ad network: no mediation, no servers. Loads succeed or fail as its
// script says, after the script's latency; a shown ad is a house ad on the AdDisplay card (if one
// is installed) with a countdown, a close button once the format allows it and, for rewarded
// ads, a reward moment. Who acts on the card: the player in a window (interactive), the script
// headless (watch to the end, click, close early; duplicate close callbacks).
//
// Every call, callback and player action is a trace "ad" record (docs/trace.md). Neither the key
// nor the unit ids ever reach the trace or the log. Times are real seconds (unscaled).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/AdDisplay.h"
#include "engine/services/AdNetwork.h"

namespace engine {

// The scripted behaviour, from a scenario's "ads" key (docs/scenario.md). The defaults: every
// load fills after 0.5 s, every shown ad is watched to the end.
struct LocalAdScript {
  enum class Player { Watch, Click, Close };
  struct Load {
    bool fill = true;
    AdErrorCode error = AdErrorCode::NoFill;
    float latency = -1.0f;  // below 0: the format's latency
  };
  struct Show {
    bool fail = false;
    AdErrorCode error = AdErrorCode::AdDisplayFailed;
    Player player = Player::Watch;
    int closes = 1;         // hidden callbacks the close sends (more than 1: duplicates)
    float closeGap = 1.0f;  // seconds between them
  };
  struct Format {
    explicit Format(float skip) : closeAfter(skip) {}
    float latency = 0.5f;
    std::vector<Load> loads{Load{}};  // per load request in order; the last one repeats
    std::vector<Show> shows{Show{}};  // per show in order; the last one repeats
    float closeAfter;                 // the close button appears then
    float rewardAfter = 10.0f;        // rewarded: the reward moment
  };
  float initDelay = 0.0f;  // seconds until initialisation reports (0: the next frame)
  Format interstitial{5.0f};
  Format rewarded{3.0f};
};

// Null or an object; false with a message naming the field otherwise.
bool ParseLocalAdScript(const nlohmann::json& ads, LocalAdScript& out, std::string& error);

class LocalAdNetwork : public AdNetwork {
 public:
  explicit LocalAdNetwork(LocalAdScript script = {}, bool interactive = false);
  ~LocalAdNetwork() override;

  void SetSdkKey(const std::string& key) override;
  void Initialize(std::function<void()> done) override;
  bool IsInitialized() const override { return initialized_; }
  void SetCallbacks(AdFormat format, AdCallbacks callbacks) override;
  void ClearCallbacks() override;
  void Load(AdFormat format, const std::string& unit) override;
  bool IsReady(AdFormat format, const std::string& unit) const override;
  void Show(AdFormat format, const std::string& unit) override;
  void ShowMediationDebugger() override;
  void Update() override;

  bool showing() const { return current_.open; }
  const AdShowing* currentAd() const { return current_.open ? &current_.ad : nullptr; }

 private:
  struct FormatState {
    AdCallbacks callbacks;
    std::string loadedUnit;  // empty: nothing loaded
    bool loading = false;
    int loads = 0;  // load requests so far
    int shows = 0;  // show requests so far
  };
  struct Pending {
    double due = 0.0;        // unscaled time
    int64_t afterFrame = 0;  // delivered in a later frame than this
    uint64_t seq = 0;
    std::function<void()> fire;
  };
  struct Current {
    bool open = false;
    bool displayed = false;  // the displayed callback has gone out; time runs from then
    double openedAt = 0.0;
    bool clicked = false;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    LocalAdScript::Show script;
    bool scripted = true;
    AdShowing ad;
  };

  FormatState& StateOf(AdFormat f) { return f == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  const FormatState& StateOf(AdFormat f) const { return f == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  const LocalAdScript::Format& ScriptOf(AdFormat f) const {
    return f == AdFormat::Rewarded ? script_.rewarded : script_.interstitial;
  }
  void Queue(double delay, std::function<void()> fire);
  void PlayerClick();
  void PlayerClose();
  void RunScriptedPlayer();

  LocalAdScript script_;
  bool interactive_ = false;
  bool initialized_ = false;
  bool initializing_ = false;
  bool hasKey_ = false;
  FormatState interstitial_;
  FormatState rewarded_;
  Current current_;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // working list of Update, reused
  uint64_t seq_ = 0;
};

}  // namespace engine
