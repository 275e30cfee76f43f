/*
 * Turns level, rating and upgrade signals into analytics events and passes them to the analytics
 * sink and the social SDK. Level and rating events go through Send, which queues them or sends
 * them at once, and SendAsPackage empties the queue in order through SendOneEvent. Free-skill
 * events and those raised through OnReportEvent take ReportDirect, which skips both the queue and
 * the social SDK. The record's isNeedLeaveEvent links the level handlers: a start sets it, an end
 * or restart clears it, and a spawn that finds it set reports the level as left.
 */
#include "game/services/SendAnalytickSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/SocialSdk.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/RateUsFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"

void SendAnalytickSystem::Awake() {
  engine::Scene* s = scene();
  analyticsFeature = s->Find<AnalyticsFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  uiFeature = s->Find<UIFeature>();
  rateUsFeature = s->Find<RateUsFeature>();
}

void SendAnalytickSystem::OnEnable() {
  if (subscribed_) return;
  subscribed_ = true;
  // Only logged, as the other events work without the record; the level handlers check for it
  // themselves and return.
  if (!saveAndLoad) engine::Log::Error("ANALYTICS: no saved record in the scene; level events are not sent");
  if (uiFeature) {
    uiFeature->OnLevelStart.Subscribe(this, [this] { LevelStarted(); });
    uiFeature->OnLevelEnd.Subscribe(this, [this](bool result) { LevelEnd(result); });
    uiFeature->OnLevelRestart.Subscribe(this, [this] { LevelRestart(); });
  }
  // Each feature is checked separately, so a missing one costs only its own events.
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { TryToSendLeaveLevel(); });
  if (rateUsFeature)
    rateUsFeature->OnRatedUs.Subscribe(this, [this](std::string reason, int rate) { RateUs(reason, rate); });
  if (analyticsFeature) {
    analyticsFeature->OnGetFreeSkill.Subscribe(this, [this] { GetFreeSkill(); });
    analyticsFeature->OnReportEvent.Subscribe(
        this, [this](const std::string& name, const engine::AnalyticsParams& params) { ReportDirect(name, params); });
  }
  // The queue goes out whenever the app may be about to disappear, and when it comes back.
  engine::Platform::OnApplicationPause.Subscribe(this, [this](bool) { SendAsPackage(); });
  engine::Platform::OnApplicationQuit.Subscribe(this, [this] { SendAsPackage(); });
}

engine::AnalyticsParams SendAnalytickSystem::LevelParams() const {
  // Read without a check: callers must have made sure that saveAndLoad is set.
  const StoredData& data = saveAndLoad->data;
  const LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  // Without a collection the size is 0, which makes the loop number 0 and avoids a division by
  // zero.
  const size_t levels =
      levelFeature && levelFeature->LevelCollection ? levelFeature->LevelCollection->Levels.size() : 0;
  // With 10 levels, number 10 gives ceil(1.0) = 1 and number 11 gives ceil(1.1) = 2. The division
  // has to be in double, as an integer 11 / 10 would already be cut to 1 before ceil.
  const int number = data.LevelNumber();
  // Which pass through the collection the player is on: levels 1..N are loop 1, N+1..2N loop 2.
  const int loop =
      levels > 0 ? static_cast<int>(std::ceil(static_cast<double>(number) / static_cast<double>(levels))) : 0;
  engine::AnalyticsParams p;
  p.Add("level_number", number);
  p.Add("level_name", std::to_string(level ? level->levelIndex : 0) + "_level");
  p.Add("level_count", data.dirtyStartLevel);
  p.Add("level_diff", std::string("easy"));
  p.Add("level_loop", loop);
  p.Add("level_random", 0);
  p.Add("level_type", std::string(level && level->isBoss ? "boss" : "normal"));
  return p;
}

engine::AnalyticsParams SendAnalytickSystem::FinishParams(const char* result) const {
  const StoredData& data = saveAndLoad->data;
  const bool win = std::string_view(result) == "win";
  engine::AnalyticsParams p = LevelParams();
  p.Add("result", std::string(result));
  p.Add("time", data.timeOnLevel);
  // A win counts as 100 whatever levelProgress holds; a loss, restart or leave reports the stored
  // value.
  p.Add("progress", win ? 100 : data.levelProgress);
  p.Add("continue", data.ContinueCount);
  return p;
}

void SendAnalytickSystem::LevelStarted() {
  if (!saveAndLoad) return;
  Send("level_start", LevelParams());
  SendAsPackage();
  // From here until an end or restart the level counts as open, so the next spawn would report it
  // as "game_closed".
  saveAndLoad->data.isNeedLeaveEvent = true;
}

void SendAnalytickSystem::LevelEnd(bool result) {
  if (!saveAndLoad) return;
  Send("level_finish", FinishParams(result ? "win" : "lose"));
  SendAsPackage();
  saveAndLoad->data.isNeedLeaveEvent = false;
}

void SendAnalytickSystem::LevelRestart() {
  if (!saveAndLoad) return;
  Send("level_finish", FinishParams("restart"));
  SendAsPackage();
  saveAndLoad->data.isNeedLeaveEvent = false;
}

void SendAnalytickSystem::TryToSendLeaveLevel() {
  if (!saveAndLoad || !saveAndLoad->data.isNeedLeaveEvent) return;
  // The time, progress and level parameters are read now, at the spawn, not when the level was
  // left, so a change to these fields before the spawn changes what is reported.
  LevelLeave();
  // Cleared so that further spawns before the next start do not report the same level again.
  saveAndLoad->data.isNeedLeaveEvent = false;
}

void SendAnalytickSystem::LevelLeave() {
  if (!saveAndLoad) return;
  Send("level_finish", FinishParams("game_closed"));
  SendAsPackage();
}

void SendAnalytickSystem::RateUs(const std::string& ShowReason, int UserRate) {
  engine::AnalyticsParams p;
  p.Add("show_reason", ShowReason);
  p.Add("rate_result", UserRate);
  // Unlike the level handlers this does not call SendAsPackage, so in package mode the answer
  // waits for the next event or app signal that empties the queue.
  Send("rate_us", std::move(p));
}

void SendAnalytickSystem::GetFreeSkill() {
  engine::AnalyticsParams p;
  p.Add("click", true);
  ReportDirect("free_skill_click", p);
}

void SendAnalytickSystem::ReportDirect(const std::string& eventName, const engine::AnalyticsParams& parameters) {
  engine::AnalyticsSink& sink = engine::AnalyticsSink::Get();
  // Goes out immediately, so it can overtake events that were queued earlier.
  sink.ReportEvent(eventName, parameters);
  sink.Flush();
}

void SendAnalytickSystem::Send(const std::string& eventName, engine::AnalyticsParams parameters) {
  // Without the analytics feature there is no setting to read, and events are sent at once.
  if (!analyticsFeature || !analyticsFeature->SendInPackages) {
    SendOneEvent(eventName, parameters);
    return;
  }
  // The parameters are stored as built, so later changes to the saved record do not alter a
  // waiting event.
  _events.push_back({eventName, std::move(parameters)});
  // Matters for events whose sender does not empty the queue itself, such as "rate_us"; the 21st
  // entry sends them all.
  if (_events.size() > kMaxQueuedEvents) SendAsPackage();
}

void SendAnalytickSystem::SendAsPackage() {
  if (_events.empty()) return;
  // Taken out first: a send that queues again (none does today) starts a new package.
  std::vector<AnalytickEvent> events = std::move(_events);
  // A moved-from vector is valid but its content is unspecified; clearing it guarantees an empty
  // queue.
  _events.clear();
  for (const AnalytickEvent& e : events) SendOneEvent(e.EventName, e.Parameters);
}

void SendAnalytickSystem::SendOneEvent(const std::string& eventName, const engine::AnalyticsParams& parameters) {
  engine::AnalyticsSink& sink = engine::AnalyticsSink::Get();
  sink.ReportEvent(eventName, parameters);
  sink.Flush();
  engine::SocialSdk& social = engine::SocialSdk::Get();
  // Checked for each event at sending time: one sent before the social SDK is initialised is not
  // mirrored later, while one still queued by then is.
  if (social.IsInitialized()) social.LogAppEvent(eventName, parameters);
  sink.Flush();
}
