/*
 * Carries out ad requests and reports how each ad ended. A request stores its placement and level
 * and, if AdsFeature says an ad is ready, asks the network to show it; the network's callbacks
 * then note clicks and rewards, and the hidden callback turns these notes into a result, analytics
 * events and game events. One placement, one level and one click flag serve both formats, so they
 * always describe the latest request or ad. The SDK must finish initialising before the format
 * callbacks are registered and the first ads are loaded. The wait timer keeps interstitials apart
 * and is restarted by rewarded ads as well.
 */
#include "game/services/AdsShowLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/services/AnalyticsParams.h"
#include "game/core/AdsFeature.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/services/AppEvents.h"

using engine::AdFormat;

namespace {
// The game's side of the ad flow in the trace (the network writes its own records).
void TraceAd(const char* event, engine::OrderedJson fields) {
  if (!engine::Trace::enabled()) return;
  engine::OrderedJson r{{"event", event}};
  // The event name is inserted first so that it leads the record, and the caller's fields follow
  // in their own order.
  for (auto it = fields.begin(); it != fields.end(); ++it) r[it.key()] = it.value();
  engine::Trace::Emit("ad", std::move(r));
}
}  // namespace

// Doubles the wait with each failed load in a row and stops growing at the sixth: attempt 1 waits
// 2 s, attempt 3 waits 8 s, attempt 6 and later ones 64 s.
float AdsShowLogic::RetryDelay(int attempt) {
  return std::pow(2.0f, static_cast<float>(std::min(6, attempt)));
}

void AdsShowLogic::Awake() {
  engine::Scene* s = scene();
  adsFeature = s->Find<AdsFeature>();
  saveAndLoadData = s->Find<SaveAndLoadDataFeature>();
  analyticsFeature_ = s->Find<AnalyticsFeature>();
  // Starts full, so the first interstitial has to wait out a whole interval after the scene loads.
  _timerWaitNextAd = _timeWaitNextAd;
  if (!adsFeature) {
    engine::Log::Error("ADS: no AdsFeature in the scene; ads are off");
    return;
  }
  InitZorSdk();
}

void AdsShowLogic::OnDestroy() {
  // The network outlives the scene; its callbacks must not reach a destroyed component.
  if (initStarted_) engine::AdNetwork::Get().ClearCallbacks();
}

AnalyticsFeature* AdsShowLogic::analytics() const {
  return analyticsFeature_.get();
}

void AdsShowLogic::InitZorSdk() {
  // A second run would subscribe the request handlers again, and each request would then be
  // handled twice.
  if (initStarted_) return;
  initStarted_ = true;
  adsFeature->GetRewadedAdState = [this] { return IsRewardedAdReady(); };
  engine::AdNetwork& network = engine::AdNetwork::Get();
  network.SetSdkKey(adsFeature->ZorSdkKey);
  // The answer may arrive after this component is gone. The Ref is resolved inside the callback,
  // so a late answer is dropped instead of reaching a dead object.
  engine::Ref<AdsShowLogic> self(this);
  network.Initialize([self] {
    if (AdsShowLogic* logic = self.get()) logic->OnSdkInitialized();
  });
  AppEvents::ShowBanner.Subscribe(this, [this](std::string p, int l) { ShowBannerAds(p, l); });
  AppEvents::ShowInterstitialAds.Subscribe(this, [this](std::string p, int l) { ShowInterstitial(p, l); });
  AppEvents::ShowRewardedAds.Subscribe(this, [this](std::string p, int l) { ShowRewardedAd(p, l); });
  // This is a single slot that is assigned, not an event with subscribers. It answers whether a
  // rewarded ad can be shown, and false once this component is gone.
  AppEvents::OnCheckInternetConnection = [self] {
    AdsShowLogic* logic = self.get();
    return logic && logic->IsRewardedAdReady();
  };
  AppEvents::ToggleADShow.Subscribe(this, [this](bool visible) { ToggleBannerVisibility(visible); });
  // Counts the interval from the moment an ad closes, on top of the restart made when it was
  // requested.
  AppEvents::AdsHidden.Subscribe(this, [this] { ResetNextAdTimer(); });
}

void AdsShowLogic::OnSdkInitialized() {
  engine::Log::Info("ZOR SDK Initialized");
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

void AdsShowLogic::InitializeInterstitialAds() {
  engine::AdCallbacks c;
  c.loaded = [this](const std::string&, const engine::AdInfo& info) { OnInterstitialLoaded(info); };
  c.loadFailed = [this](const std::string&, const engine::AdErrorInfo& e) { OnInterstitialLoadFailed(e); };
  c.displayed = [this](const std::string&, const engine::AdInfo&) { OnInterstitialDisplayed(); };
  c.clicked = [this](const std::string&, const engine::AdInfo&) { OnInterstitialClicked(); };
  c.displayFailed = [this](const std::string&, const engine::AdErrorInfo& e, const engine::AdInfo&) {
    OnInterstitialDisplayFailed(e);
  };
  c.hidden = [this](const std::string&, const engine::AdInfo&) { OnInterstitialHidden(); };
  // Registered before the first load is requested, so the outcome of that load finds its handler.
  engine::AdNetwork::Get().SetCallbacks(AdFormat::Interstitial, std::move(c));
  // _showAd gates the interstitial loads made from here and from the callbacks; rewarded loads do
  // not depend on it.
  if (_showAd) LoadInterstitial();
}

void AdsShowLogic::InitializeRewardedAds() {
  engine::AdCallbacks c;
  c.loaded = [this](const std::string&, const engine::AdInfo&) { OnRewardedAdLoaded(); };
  c.loadFailed = [this](const std::string&, const engine::AdErrorInfo& e) { OnRewardedAdLoadFailed(e); };
  c.displayFailed = [this](const std::string&, const engine::AdErrorInfo& e, const engine::AdInfo&) {
    OnRewardedAdDisplayFailed(e);
  };
  c.displayed = [this](const std::string&, const engine::AdInfo&) { OnRewardedAdDisplayed(); };
  c.clicked = [this](const std::string&, const engine::AdInfo&) { OnRewardedAdClicked(); };
  c.rewardReceived = [this](const std::string&, const engine::AdReward& r, const engine::AdInfo&) {
    OnRewardedAdReceivedReward(r);
  };
  c.hidden = [this](const std::string&, const engine::AdInfo&) { OnRewardedAdHidden(); };
  engine::AdNetwork::Get().SetCallbacks(AdFormat::Rewarded, std::move(c));
  LoadRewardedAd();
}

void AdsShowLogic::LoadInterstitial() {
  // Only starts the load. The outcome arrives later in OnInterstitialLoaded or
  // OnInterstitialLoadFailed, and the latter schedules the next try.
  if (adsFeature) engine::AdNetwork::Get().Load(AdFormat::Interstitial, adsFeature->InterstitialAdUnitId);
}

void AdsShowLogic::LoadRewardedAd() {
  if (adsFeature) engine::AdNetwork::Get().Load(AdFormat::Rewarded, adsFeature->RewardedAdUnitId);
}

void AdsShowLogic::LoadRewardedInterstitialAd() {
  // No flow shows rewarded interstitials; the network has no such format to load.
}

void AdsShowLogic::ResetNextAdTimer() {
  _timerWaitNextAd = _timeWaitNextAd;
}

bool AdsShowLogic::IsRewardedAdReady() {
  // ToggleBannerVisibility(false) clears _canShowAd, so this can answer false even while the
  // network holds a loaded ad.
  if (!_canShowAd || !adsFeature) return false;
  return engine::AdNetwork::Get().IsReady(AdFormat::Rewarded, adsFeature->RewardedAdUnitId);
}

bool AdsShowLogic::CheckInternet() {
  return engine::Platform::internetReachable;
}

void AdsShowLogic::ShowBannerAds(const std::string& placement, int level) {
  _bannerPlacement = placement;
  _bannerLevel = level;
  engine::Log::Info("BANNER");
}

void AdsShowLogic::ToggleBannerVisibility(bool visible) {
  _isBannerShowing = !_isBannerShowing;
  _canShowAd = visible;
  _bannerCanShow = visible;
}

void AdsShowLogic::LateUpdate() {
  // The last step may end slightly below zero, for example 0.010 - 0.016 = -0.006. Readers
  // therefore compare with > 0 or clamp instead of testing for zero.
  if (_timerWaitNextAd > 0.0f) _timerWaitNextAd -= engine::Time::deltaTime;
}

// ---- requests ----

void AdsShowLogic::ShowInterstitial(const std::string& placement, int level) {
  // Missing save data counts as no wins, which refuses the interstitial below.
  const int wins = saveAndLoadData ? saveAndLoadData->data.completeLevelsCount : 0;
  // Both conditions must be met: with one win the request is refused even if the timer has run
  // out. A refusal leaves the timer, placement and level untouched, so repeated tries do not
  // lengthen the wait.
  if (_timerWaitNextAd > 0.0f || wins < 2) {
    // The remaining wait is rounded to thousandths for the trace, so 3.14159 is written as 3.142.
    TraceAd("refused", {{"format", "interstitial"},
                        {"placement", placement},
                        {"level", level},
                        {"wait", std::round(std::max(0.0f, _timerWaitNextAd) * 1000.0f) / 1000.0f},
                        {"wins", wins}});
    return;
  }
  _adPlacement = placement;
  _adLevel = level;
  // Restarted before readiness is known, so a request that finds no ad also uses up the interval.
  _timerWaitNextAd = _timeWaitNextAd;
  // The flag is the one AdsControlLogic polls, not a fresh query, so it can lag behind the network
  // by one poll interval.
  const bool ready = adsFeature && adsFeature->isInterstitialReady;
  TraceAd("request", {{"format", "interstitial"}, {"placement", placement}, {"level", level}, {"ready", ready}});
  if (ready) {
    // Raised before Show, so listeners have reacted by the time the ad is asked to appear.
    AppEvents::AdsShow.Raise();
    Tallium_VideoAdsAvailable("interstitial", placement, "success", CheckInternet());
    Tallium_VideoAdsStarted("interstitial", placement, "start", CheckInternet());
    engine::AdNetwork::Get().Show(AdFormat::Interstitial, adsFeature->InterstitialAdUnitId);
  } else {
    Tallium_VideoAdsAvailable("interstitial", placement, "not_available", CheckInternet());
  }
}

// Neither the timer nor the number of wins holds a rewarded ad back, because the player asked for
// it. The timer is still restarted, which keeps an interstitial from following closely.
void AdsShowLogic::ShowRewardedAd(const std::string& placement, int level) {
  _adPlacement = placement;
  _adLevel = level;
  _timerWaitNextAd = _timeWaitNextAd;
  const bool ready = adsFeature && adsFeature->isRewardReady;
  TraceAd("request", {{"format", "rewarded"}, {"placement", placement}, {"level", level}, {"ready", ready}});
  if (ready) {
    AppEvents::AdsShow.Raise();
    Tallium_VideoAdsAvailable("rewarded", placement, "success", CheckInternet());
    Tallium_VideoAdsStarted("rewarded", placement, "start", CheckInternet());
    engine::AdNetwork::Get().Show(AdFormat::Rewarded, adsFeature->RewardedAdUnitId);
  } else {
    Tallium_VideoAdsAvailable("rewarded", placement, "not_available", CheckInternet());
    // The requester learns here that no ad was shown; ReceivedReward is not raised on this path.
    AppEvents::RewardedAdsSkipped.Raise(placement);
  }
}

// ---- interstitial callbacks ----

void AdsShowLogic::OnInterstitialLoaded(const engine::AdInfo&) {
  // The line names the ad unit; the unit id itself is a build secret and stays out of the log.
  engine::Log::Info("Interstitial loaded [interstitial ad unit]");
  // Ends the run of failures, so the next failed load starts again from the shortest delay.
  _interstitialRetryAttempt = 0;
}

void AdsShowLogic::OnInterstitialLoadFailed(const engine::AdErrorInfo& error) {
  // Counted before the delay is computed, so the first failure is attempt 1 and waits 2 s.
  _interstitialRetryAttempt += 1;
  const float delay = RetryDelay(_interstitialRetryAttempt);
  engine::Log::Info(std::string("Interstitial failed to load with error code: ") + engine::AdErrorCodeName(error.code));
  TraceAd("retry", {{"format", "interstitial"}, {"attempt", _interstitialRetryAttempt}, {"delay", delay}});
  DelayedCallUtil::DelayedCall(
      this, delay, [this] { LoadInterstitial(); }, false);
}

void AdsShowLogic::OnInterstitialDisplayed() {
  // Clears the click of the previous ad; otherwise this one could be reported as clicked without a
  // click.
  _adsClicked = false;
  engine::Log::Info("Interstitial displayed");
  AppEvents::OnOnInterstitialCanceled.Raise();
  // The next ad is requested while this one is still on screen, so it has the viewing time to
  // load.
  if (_showAd) LoadInterstitial();
}

void AdsShowLogic::OnInterstitialClicked() {
  // Only noted here; OnInterstitialHidden reads it to choose between "clicked" and "watched".
  _adsClicked = true;
  engine::Log::Info("Interstitial clicked");
  if (_showAd) LoadInterstitial();
}

void AdsShowLogic::OnInterstitialDisplayFailed(const engine::AdErrorInfo& error) {
  engine::Log::Info(std::string("Interstitial failed to display with error code: ") +
                    engine::AdErrorCodeName(error.code));
  AppEvents::OnOnInterstitialCanceled.Raise();
  // The failed ad is replaced at once, without the growing delay that failed loads use.
  if (_showAd) LoadInterstitial();
}

void AdsShowLogic::OnInterstitialHidden() {
  // A second close that arrives while the block is set is traced and dropped: it sends no second
  // report, raises no AdsHidden and starts no load.
  if (isInterstitalReportEventBlock) {
    TraceAd("close_ignored", {{"format", "interstitial"}});
    return;
  }
  isInterstitalReportEventBlock = true;
  // Lifts the block after the report delay, so the close of a later ad is counted again.
  DelayedCallUtil::DelayedCall(
      this, static_cast<float>(interstitialReportDelay), [this] { isInterstitalReportEventBlock = false; }, false);
  Tallium_VideoAdsWatch("interstitial", _adPlacement, _adsClicked ? "clicked" : "watched", CheckInternet());
  TraceAd("result",
          {{"format", "interstitial"}, {"placement", _adPlacement}, {"result", _adsClicked ? "clicked" : "watched"}});
  engine::Log::Info("Interstitial dismissed");
  // This also reaches ResetNextAdTimer, so the pause before the next interstitial is measured from
  // the close.
  AppEvents::AdsHidden.Raise();
  if (_showAd) LoadInterstitial();
}

// ---- rewarded callbacks ----

void AdsShowLogic::OnRewardedAdLoaded() {
  engine::Log::Info("Rewarded ad loaded");
  _rewardedRetryAttempt = 0;
}

void AdsShowLogic::OnRewardedAdLoadFailed(const engine::AdErrorInfo& error) {
  // Rewarded loads keep their own counter, so failures of one format do not lengthen the retries
  // of the other.
  _rewardedRetryAttempt += 1;
  const float delay = RetryDelay(_rewardedRetryAttempt);
  engine::Log::Info(std::string("Rewarded ad failed to load with error code: ") + engine::AdErrorCodeName(error.code));
  TraceAd("retry", {{"format", "rewarded"}, {"attempt", _rewardedRetryAttempt}, {"delay", delay}});
  DelayedCallUtil::DelayedCall(
      this, delay, [this] { LoadRewardedAd(); }, false);
}

void AdsShowLogic::OnRewardedAdDisplayFailed(const engine::AdErrorInfo& error) {
  engine::Log::Info(std::string("Rewarded ad failed to display with error code: ") +
                    engine::AdErrorCodeName(error.code));
  LoadRewardedAd();
}

void AdsShowLogic::OnRewardedAdDisplayed() {
  // Both notes are cleared when an ad appears, so a reward earned in the previous ad cannot pay
  // out for this one.
  _adsClicked = false;
  _adsRewarded = false;
  engine::Log::Info("Rewarded ad displayed");
}

void AdsShowLogic::OnRewardedAdClicked() {
  _adsClicked = true;
  // A click counts as earning the reward, even if the network never sends its reward callback.
  _adsRewarded = true;
  engine::Log::Info("Rewarded ad clicked");
}

void AdsShowLogic::OnRewardedAdReceivedReward(const engine::AdReward& reward) {
  // Only marks the reward as earned. The payout waits for the ad to close, when OnRewardedAdHidden
  // raises ReceivedReward.
  _adsRewarded = true;
  engine::Log::Info("Rewarded ad received reward");
  engine::Log::Info("Reward amount = " + std::to_string(reward.amount) + "Reward Label = " + reward.label);
}

void AdsShowLogic::OnRewardedAdHidden() {
  _timerWaitNextAd = _timeWaitNextAd;
  const char* result = "canceled";
  bool rewarded = false;
  // A click outranks a finished view: clicked and rewarded gives "clicked", rewarded alone gives
  // "watched", and neither gives "canceled" with no reward.
  if (_adsClicked) {
    result = "clicked";
    rewarded = true;
    engine::Log::Info("OnRewarded Tallium_VideoAdsWatch ad clicked");
  } else if (_adsRewarded) {
    result = "watched";
    rewarded = true;
    engine::Log::Info("OnRewarded Tallium_VideoAdsWatch ad watched");
  } else {
    engine::Log::Info("OnRewarded Tallium_VideoAdsWatch ad canceled");
  }
  Tallium_VideoAdsWatch("rewarded", _adPlacement, result, CheckInternet());
  TraceAd("result", {{"format", "rewarded"}, {"placement", _adPlacement}, {"result", result}, {"rewarded", rewarded}});
  // A copy: a receiver may ask for the next ad, which changes _adPlacement during the raise.
  const std::string placement = _adPlacement;
  // Raised for cancelled ads too, with false, because some receivers have to react to a refusal.
  AppEvents::ReceivedReward.Raise(rewarded, placement);
  engine::Log::Info("Rewarded ad dismissed");
  LoadRewardedAd();
  // Comes after the receivers have run, so AdsHidden listeners find the reward already handed out.
  AppEvents::AdsHidden.Raise();
}

// ---- analytics ----

namespace {
// The event as the analytics service is to report it, parameters in order, in the ad trace.
void TraceEvent(const char* name, const std::string& ad_type, const std::string& placement, const std::string& result,
                bool connection) {
  TraceAd("analytics",
          {{"name", name},
           {"params",
            engine::OrderedJson{
                {"ad_type", ad_type}, {"placement", placement}, {"result", result}, {"connection", connection}}}});
}
// The ad events go straight to the analytics SDK with their buffer sent at once, their parameters
// in this order.
void ReportAdEvent(AnalyticsFeature* analytics, const char* event, const std::string& ad_type,
                   const std::string& placement, const std::string& result, bool connection) {
  // Without the analytics hub the event is dropped here, while the trace record written by
  // TraceEvent remains.
  if (!analytics) return;
  const engine::AnalyticsParams params{
      {"ad_type", ad_type}, {"placement", placement}, {"result", result}, {"connection", connection}};
  analytics->OnReportEvent.Raise(event, params);
}
}  // namespace

void AdsShowLogic::Tallium_VideoAdsAvailable(const std::string& ad_type, const std::string& placement,
                                             const std::string& result, bool connection) {
  // The trace and the analytics event receive the same name and values, so one can be checked
  // against the other.
  TraceEvent("video_ads_available", ad_type, placement, result, connection);
  ReportAdEvent(analytics(), "video_ads_available", ad_type, placement, result, connection);
}

void AdsShowLogic::Tallium_VideoAdsStarted(const std::string& ad_type, const std::string& placement,
                                           const std::string& result, bool connection) {
  TraceEvent("video_ads_started", ad_type, placement, result, connection);
  ReportAdEvent(analytics(), "video_ads_started", ad_type, placement, result, connection);
}

void AdsShowLogic::Tallium_VideoAdsWatch(const std::string& ad_type, const std::string& placement,
                                         const std::string& result, bool connection) {
  // The banner keeps its own level, since an interstitial or rewarded request may overwrite
  // _adLevel in the meantime.
  const int level = ad_type == "banner" ? _bannerLevel : _adLevel;
  // A level of zero or below suppresses both the trace record and the analytics event.
  if (level <= 0) return;
  TraceEvent("video_ads_watch", ad_type, placement, result, connection);
  ReportAdEvent(analytics(), "video_ads_watch", ad_type, placement, result, connection);
}
