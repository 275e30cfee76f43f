#pragma once
// The ad mediation service the game talks to: set the key, initialise, then per format load,
// ask whether an ad is ready and show it; results come back through callbacks. A phone build
// backs this with the real SDK; the desktop and headless builds install a local network
// (LocalAdNetwork). Game code only ever sees this interface, through AdNetwork::Get().
//
// Callbacks run on the main thread, from Update(), in a later frame than the call that caused
// them, as an SDK's are queued to the main thread. The scene pumps Update() at the start of each
// frame through AdNetworkSystem.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneSystem.h"

namespace engine {

enum class AdFormat { Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);  // "interstitial", "rewarded"

// The SDK's error codes, reported by name ("NoFill").
enum class AdErrorCode {
  Unspecified,
  NoFill,
  AdLoadFailed,
  AdDisplayFailed,
  NetworkError,
  NetworkTimeout,
  NoNetwork,
  FullscreenAdAlreadyShowing,
  FullscreenAdNotReady,
  InvalidAdUnitId,
};
const char* AdErrorCodeName(AdErrorCode code);
// The code of a name; false when no code has that name.
bool AdErrorCodeFromName(const std::string& name, AdErrorCode& code);

struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
};
struct AdErrorInfo {
  AdErrorCode code = AdErrorCode::Unspecified;
  std::string message;
};
struct AdReward {
  std::string label;
  int amount = 0;
};

// One format's callbacks; the unit id is the one the call named. Empty entries are skipped.
struct AdCallbacks {
  std::function<void(const std::string& unit, const AdInfo&)> loaded;
  std::function<void(const std::string& unit, const AdErrorInfo&)> loadFailed;
  std::function<void(const std::string& unit, const AdErrorInfo&, const AdInfo&)> displayFailed;
  std::function<void(const std::string& unit, const AdInfo&)> displayed;
  std::function<void(const std::string& unit, const AdInfo&)> clicked;
  std::function<void(const std::string& unit, const AdInfo&)> hidden;
  std::function<void(const std::string& unit, const AdReward&, const AdInfo&)> rewardReceived;  // rewarded only
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual void SetSdkKey(const std::string& key) = 0;
  // Starts initialisation; `done` runs (in a later frame) once the SDK is ready to load ads.
  virtual void Initialize(std::function<void()> done) = 0;
  virtual bool IsInitialized() const = 0;

  virtual void SetCallbacks(AdFormat format, AdCallbacks callbacks) = 0;
  virtual void ClearCallbacks() = 0;  // every format's; the owner of the callbacks is going away
  virtual void Load(AdFormat format, const std::string& unit) = 0;
  virtual bool IsReady(AdFormat format, const std::string& unit) const = 0;
  virtual void Show(AdFormat format, const std::string& unit) = 0;
  virtual void ShowMediationDebugger() = 0;

  // Delivers the callbacks that are due; main thread, once a frame.
  virtual void Update() = 0;

  // The installed network. Until one is installed, a local network with its default behaviour.
  static AdNetwork& Get();
  static void Install(std::unique_ptr<AdNetwork> network);
};

// Pumps the installed network at the start of each frame (before input and updates).
class AdNetworkSystem : public SceneSystem {
 public:
  int order() const override { return -100; }
  void OnFrameBegin() override { AdNetwork::Get().Update(); }
};

}  // namespace engine
