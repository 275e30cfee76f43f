#pragma once
// The rate-us prompt. It may appear at a level's end once RateUsStartMinShowLevel levels have
// been won: the first time after a win or a Retry, later times only after a win with at least five
// minutes (the minutes field of h:mm:ss) of level time in this run of the app, always at least
// 24 hours (local clock) after the last answer. Three answers at most; OK with a rating ends it for
// good, and OK with five stars opens the store page. Every answer, and closing, is reported
// through RateUsFeature.OnRatedUs. Its state is the saved record's IsGameRated, RateUsShowCount
// and LastRateUsShowTime; a prompt left open when the app closes counts as nothing.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIFeature;
class SaveAndLoadDataFeature;
class RateUsFeature;
class RateUsBtnRefs;

class RateUsShowLogic : public engine::Component {
  ENGINE_COMPONENT(RateUsShowLogic)
 public:
  static constexpr int kMaxShows = 3;
  static constexpr int64_t kTicksPerHour = 36000000000LL;

  int SessionOnLevelTimer = 0;  // seconds of level time in this run of the app
  int PlayerRating = 0;         // the stars last chosen

  void TryShowRateUs(bool isLevelWin);
  void OnStarClicked(RateUsBtnRefs* btnRefs);
  void OnBtnOkClicked();
  void OnBtnCloseClicked();
  void RateUsClose(int UserRate);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<RateUsFeature> rateUsFeature;
  bool subscribed_ = false;
};
