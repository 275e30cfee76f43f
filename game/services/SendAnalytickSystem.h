#pragma once
// Reports the course of every level to the analytics SDK and mirrors it to the social SDK:
// "level_start" at a start, "level_finish" with "win", "lose" or "restart" at its end, and with
// "game_closed" at the first level spawn after a level that was started and never finished (the
// app closed mid-run, or the fail screen left without Retry); "rate_us" for an answer to the
// rate-us prompt, "free_skill_click" for a free upgrade, and the ads' and shop's events as they
// come (AnalyticsFeature.OnReportEvent).
//
// With AnalyticsFeature.SendInPackages, events wait in a queue that is sent at every level event,
// when it grows past 20 events, and when the app pauses, resumes or quits; a queue still held when
// the process is killed is lost. Each sent event is reported, the SDK's buffer sent, the event
// mirrored to the social SDK (once that is initialised) and the buffer sent again.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AnalyticsParams.h"
#include "game/services/AnalytickEvent.h"

class AnalyticsFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class UIFeature;
class RateUsFeature;

class SendAnalytickSystem : public engine::Component {
  ENGINE_COMPONENT(SendAnalytickSystem)
 public:
  static constexpr size_t kMaxQueuedEvents = 20;  // one more and the queue is sent at once

  void Send(const std::string& eventName, engine::AnalyticsParams parameters);
  void SendAsPackage();
  void SendOneEvent(const std::string& eventName, const engine::AnalyticsParams& parameters);
  void LevelLeave();

  const std::vector<AnalytickEvent>& queuedEvents() const { return _events; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void LevelStarted();
  void LevelEnd(bool result);
  void LevelRestart();
  void TryToSendLeaveLevel();
  void RateUs(const std::string& ShowReason, int UserRate);
  void GetFreeSkill();
  void ReportDirect(const std::string& eventName, const engine::AnalyticsParams& parameters);

  // The parameters every level event starts with, in their order.
  engine::AnalyticsParams LevelParams() const;
  engine::AnalyticsParams FinishParams(const char* result) const;

  std::vector<AnalytickEvent> _events;
  engine::Ref<AnalyticsFeature> analyticsFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<RateUsFeature> rateUsFeature;
  bool subscribed_ = false;
};
