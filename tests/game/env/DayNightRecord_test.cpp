// Day and night across two starts of the game on one data folder: a magic arrow with its skill
// into the sky turns day to night (sky box, fog, music), the record saved at quit holds isNight,
// and the next start opens on the night sky, the night fog and the night music.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/RenderSettings.h"
#include "game/env/DayNightChangeLogic.h"
#include "game/env/SkySceneTest.h"

namespace daynightrecord {

class DayNightRecordTest : public SkySceneTest {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quiver-daynight-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    SkySceneTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The record as the preference store keeps it on disk.
  nlohmann::json SavedRecord() {
    std::ifstream in(dir_ / "prefs.json");
    nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
    if (!prefs.is_object() || !prefs.contains("StoredData")) return nullptr;
    return nlohmann::json::parse(prefs["StoredData"].get<std::string>(), nullptr, false);
  }
  std::string LastTrack() const {
    auto tracks = Records("track");
    return tracks.empty() ? "" : tracks.back().value("track", "");
  }
  std::filesystem::path dir_;
};

TEST_F(DayNightRecordTest, AMagicArrowTurnsToNightAndTheNextStartOpensOnTheNight) {
  StartGame({{"completeLevelsCount", 12}, {"ActiveArrowSkills", {6}}}, dir_.string());
  const EnvSettings settings = *env_->Settings;
  const engine::MaterialPtr night = DayNightChangeLogic::SkyBoxByKey(settings.NightSkyBox);
  EXPECT_FALSE(save_->data.isNight);
  EXPECT_EQ(LastTrack(), "Default");
  StartRun();
  Load(EnumArrowType::Magic);
  const size_t before = trace_.size();
  Shoot(kSkyTap);
  Wait(2.5f);
  EXPECT_TRUE(save_->data.isNight);
  EXPECT_EQ(engine::RenderSettings::skybox, night);
  EXPECT_LT(glm::distance(engine::RenderSettings::fogColor, settings.NightFogColor), 1e-3f);
  EXPECT_EQ(LastTrack(), "Night_Default");
  // In order: the arrow in the sky, the sky opening, the music asked again, the sky closing.
  std::vector<std::string> seen;
  for (size_t i = before; i < trace_.size(); ++i) {
    const auto& r = trace_[i];
    const std::string kind = r.value("kind", "");
    if (kind == "sound" && (r["sound"] == "SkyOpen" || r["sound"] == "SkyClose")) seen.push_back(r["sound"]);
    if (kind == "channel" && (r["channel"] == "OnChangeDayTime" || r["channel"] == "OnMusicOn"))
      seen.push_back(r["channel"]);
    if (kind == "track") seen.push_back(r["track"]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"OnChangeDayTime", "SkyOpen", "OnMusicOn", "Night_Default", "SkyClose"}));
  session_.Quit();
  const nlohmann::json saved = SavedRecord();
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("isNight", false), true);
  session_.End();
  engine::RenderSettings::Reset();

  // The next start reads the record from the folder.
  trace_.clear();
  skyLoads_ = 0;
  StartGame(nullptr, dir_.string());
  EXPECT_TRUE(save_->data.isNight);
  EXPECT_EQ(engine::RenderSettings::skybox, DayNightChangeLogic::SkyBoxByKey(settings.NightSkyBox));
  EXPECT_EQ(engine::RenderSettings::fogColor, settings.NightFogColor);
  EXPECT_EQ(LastTrack(), "Night_Default");
}

}  // namespace daynightrecord
