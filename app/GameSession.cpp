#include "app/GameSession.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/GameScene.h"
#include "engine/assets/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/JsonlAnalyticsSink.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/LocalSocialSdk.h"
#include "engine/services/SocialSdk.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace app {

namespace fs = std::filesystem;

GameSession::GameSession() = default;

GameSession::~GameSession() {
  End();
}

bool GameSession::Begin(const std::string& dataDir, uint64_t seed, const Scenario* scenario, std::string& error) {
  std::error_code ec;
  if (dataDir.empty()) {
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = (ec ? fs::path("/tmp") : base).string() + "/quiver-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      error = "cannot create a temporary data folder under " + pattern;
      return false;
    }
    dataDir_ = buf.data();
    temporaryDir_ = true;
  } else {
    dataDir_ = dataDir;
    fs::create_directories(dataDir_, ec);
    if (ec || !fs::is_directory(dataDir_)) {
      error = dataDir_ + ": cannot create the data folder" + (ec ? " (" + ec.message() + ")" : "");
      return false;
    }
  }
  begun_ = true;

  // Everything static from an earlier session in this process goes back to its start.
  engine::Time::Reset();
  engine::Platform::ResetForTests();
  engine::Platform::SetDataDir(dataDir_);
  engine::Input::Clear();
  engine::UiPathRegistry::Clear();
  engine::ImmediateGui::Clear();
  engine::Log::SetFile(dataDir_ + "/quiver.log");
  engine::Prefs::Open(dataDir_ + "/prefs.json");
  engine::Log::Info("APP: assets from " + engine::Assets::root());
  // The SDKs of this machine: analytics into the data folder, social and attribution local.
  engine::AnalyticsSink::Install(std::make_unique<engine::JsonlAnalyticsSink>(dataDir_ + "/analytics.jsonl"));
  engine::SocialSdk::Install(std::make_unique<engine::LocalSocialSdk>("quiver-desktop"));
  engine::AttributionSdk::Install(std::make_unique<engine::LocalAttributionSdk>());
  if (scenario) {
    // A scenario always says who the player is: its record, or a fresh player.
    // A record that names no version is a returning player's record of today's version,
    // not an old one to refuse.
    if (scenario->record.is_object()) {
      nlohmann::json record = scenario->record;
      if (!record.contains("dataVersion")) record["dataVersion"] = SaveAndLoadDataFeature::kDataVersion;
      engine::Prefs::SetString("StoredData", record.dump());
    } else {
      engine::Prefs::DeleteKey("StoredData");
    }
  }
  engine::Assets::SetOverrides(scenario && scenario->settings.is_object() ? scenario->settings
                                                                          : nlohmann::json::object());
  engine::Random::Seed(seed);
  // A fresh local ad network for every session, scripted by the scenario's "ads" (checked when
  // the scenario was read).
  engine::LocalAdScript ads;
  std::string adsError;
  if (scenario && !engine::ParseLocalAdScript(scenario->ads, ads, adsError)) {
    error = scenario->file + ": " + adsError;
    return false;
  }
  engine::AdNetwork::Install(std::make_unique<engine::LocalAdNetwork>(std::move(ads), interactiveAds));
  return true;
}

engine::Scene& GameSession::BuildScene() {
  scene_ = std::make_unique<engine::Scene>();  // resets the clock
  content::BuildGameScene(*scene_, {developerAids});
  return *scene_;
}

void GameSession::Quit() {
  engine::Platform::Quit();
}

void GameSession::End() {
  if (!begun_) return;
  begun_ = false;
  if (scene_) Quit();
  scene_.reset();
  engine::AnalyticsSink::Get().Flush();  // what is still buffered
  analyticsError_ = engine::AnalyticsSink::Get().writeError();
  engine::AnalyticsSink::Install(nullptr);
  engine::SocialSdk::Install(nullptr);
  engine::AttributionSdk::Install(nullptr);
  engine::AdNetwork::Install(nullptr);  // the next user starts from the default network
  engine::Prefs::Close();
  engine::Log::SetFile("");
  if (temporaryDir_) {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    temporaryDir_ = false;
  }
}

}  // namespace app
