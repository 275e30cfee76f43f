// The SDK starters in the real game scene: the attribution SDK starts on the first frame, or on
// iOS once the ad SDK is up (checked once a second); the social starter only activates an SDK
// that is already running.
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/LocalSocialSdk.h"
#include "engine/services/SocialSdk.h"
#include "game/level/GameSceneTest.h"
#include "game/services/TrackionObject.h"

namespace {

// The platform is a static that outlives a test. The scene is torn down while the test's own
// platform still holds, and only then is it set back to LinuxPlayer, so the iOS case does not leak
// into the tests that run after it.
class SdkStartersTest : public GameSceneTest {
 protected:
  void TearDown() override {
    GameSceneTest::TearDown();
    engine::Platform::platform = engine::RuntimePlatform::LinuxPlayer;
  }
};

TEST_F(SdkStartersTest, OnIosAttributionWaitsForTheAdSdk) {
  StartGame(1);
  auto sdk = std::make_unique<engine::LocalAttributionSdk>();
  // The raw pointer is taken before the move, since sdk is empty once Install has it.
  engine::LocalAttributionSdk* attribution = sdk.get();
  engine::AttributionSdk::Install(std::move(sdk));
  engine::Platform::platform = engine::RuntimePlatform::IPhonePlayer;
  TrackionObject* trackion = scene_->Find<TrackionObject>();
  ASSERT_TRUE(trackion);
  bool adSdkUp = false;
  // The callback reads the flag by reference, so flipping the local below changes the starter's
  // next answer without wiring it again.
  trackion->isAdSdkInitialized = [&adSdkUp] { return adSdkUp; };
  Ticks(180);
  EXPECT_FALSE(attribution->initialised()) << "three seconds without the ad SDK";
  adSdkUp = true;
  // One check interval is a second; the extra tenth absorbs the frame on which the check falls.
  EXPECT_TRUE(TickUntil([&] { return attribution->IsStarted(); }, 1.1f)) << "at the next check, within a second";
  engine::AttributionSdk::Install(nullptr);
}

TEST_F(SdkStartersTest, AttributionStartsOnTheFirstFrameElsewhereAndLogsTheConversionCallback) {
  engine::LogCapture log;
  StartGame(1);
  auto sdk = std::make_unique<engine::LocalAttributionSdk>();
  engine::LocalAttributionSdk* attribution = sdk.get();
  engine::AttributionSdk::Install(std::move(sdk));
  Ticks(1);
  EXPECT_TRUE(attribution->IsStarted());
  EXPECT_TRUE(log.Contains("ATTRIBUTION: onConversionDataSuccess: "));
  engine::AttributionSdk::Install(nullptr);
}

TEST_F(SdkStartersTest, ASocialSdkAlreadyRunningIsOnlyActivated) {
  engine::LogCapture log;
  StartGame(1);
  auto sdk = std::make_unique<engine::LocalSocialSdk>("test-app");
  engine::LocalSocialSdk* social = sdk.get();
  // Init runs before Install and before the first tick, so the starter meets an SDK that is
  // already up and has only the activation left to do.
  social->Init(nullptr, nullptr);
  engine::SocialSdk::Install(std::move(sdk));
  Ticks(1);
  EXPECT_TRUE(social->activated());
  EXPECT_FALSE(log.Contains("SociumManager: QZ.Init() called with ")) << "not initialised a second time";
  engine::SocialSdk::Install(nullptr);
}

}  // namespace
