/*
 * Plays the part of an ad network from a JSON script, without contacting any server. The first
 * half parses the script into load and show results per format; the second half acts them out.
 * Initialize(), Load() and Show() decide their outcome at once but queue its delivery, and
 * Update() fires what is due, then advances the ad on screen. current_ holds that single ad for
 * both formats, while each format keeps its own callbacks, counters and loaded unit. An ad must be
 * loaded before each show, since showing uses it up.
 */
#include "engine/services/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"

namespace engine {

using json = nlohmann::json;

// ---- the script ----

namespace {

// `out` changes only on success; `where` is the path inside "ads", so the message names the exact
// entry, such as interstitial.load[1].latency.
bool ParseSeconds(const json& v, const std::string& where, float& out, std::string& error) {
  if (!v.is_number() || v.get<double>() < 0.0) {
    error = "\"ads\"." + where + " must be a number of seconds, 0 or more";
    return false;
  }
  out = v.get<float>();
  return true;
}

// "fill", "nofill", "fail" or an error code name.
bool ParseLoadResult(const std::string& s, LocalAdScript::Load& load) {
  if (s == "fill") {
    load.fill = true;
  } else if (s == "nofill") {
    load.fill = false;
    load.error = AdErrorCode::NoFill;
  } else if (s == "fail") {
    load.fill = false;
    load.error = AdErrorCode::AdLoadFailed;
  } else {
    load.fill = false;
    // Any other word has to be an error code name; false here becomes the caller's message listing
    // the accepted forms.
    return AdErrorCodeFromName(s, load.error);
  }
  return true;
}

// A plain string sets only the result. The object form may give either key or both, and what it
// omits keeps the value `load` came with.
bool ParseLoad(const json& v, const std::string& where, LocalAdScript::Load& load, std::string& error) {
  const char* what = " must be \"fill\", \"nofill\", \"fail\", an error code name or {\"result\", \"latency\"}";
  if (v.is_string()) {
    if (ParseLoadResult(v.get<std::string>(), load)) return true;
    error = "\"ads\"." + where + what;
    return false;
  }
  if (!v.is_object()) {
    error = "\"ads\"." + where + what;
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() == "result") {
      if (!it->is_string() || !ParseLoadResult(it->get<std::string>(), load)) {
        error = "\"ads\"." + where + ".result" + what;
        return false;
      }
    } else if (it.key() == "latency") {
      if (!ParseSeconds(*it, where + ".latency", load.latency, error)) return false;
    } else {
      error = "\"ads\"." + where + ": unknown key \"" + it.key() + "\" (expected result, latency)";
      return false;
    }
  }
  return true;
}

bool ParsePlayer(const std::string& s, LocalAdScript::Show& show) {
  if (s == "watch") {
    show.player = LocalAdScript::Player::Watch;
  } else if (s == "click") {
    show.player = LocalAdScript::Player::Click;
  } else if (s == "close") {
    show.player = LocalAdScript::Player::Close;
  } else {
    return false;
  }
  return true;
}

bool ParseShow(const json& v, const std::string& where, LocalAdScript::Show& show, std::string& error) {
  const char* what = " must be \"watch\", \"click\", \"close\", \"fail\", an error code name or an object";
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // Player words are tried first, so any other string means a failed show: "fail" keeps the
    // error already in `show`, and a code name replaces it.
    if (ParsePlayer(s, show)) return true;
    show.fail = true;
    if (s == "fail" || AdErrorCodeFromName(s, show.error)) return true;
    error = "\"ads\"." + where + what;
    return false;
  }
  if (!v.is_object()) {
    error = "\"ads\"." + where + what;
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k == "player") {
      if (!it->is_string() || !ParsePlayer(it->get<std::string>(), show)) {
        error = "\"ads\"." + where + ".player must be \"watch\", \"click\" or \"close\"";
        return false;
      }
    } else if (k == "fail") {
      show.fail = true;
      if (!it->is_string() || !AdErrorCodeFromName(it->get<std::string>(), show.error)) {
        error = "\"ads\"." + where + ".fail must be an error code name";
        return false;
      }
    } else if (k == "closes") {
      // The type test must come first, as get<int>() throws on a value such as a string.
      if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 10) {
        error = "\"ads\"." + where + ".closes must be a count from 1 to 10";
        return false;
      }
      show.closes = it->get<int>();
    } else if (k == "gap") {
      if (!ParseSeconds(*it, where + ".gap", show.closeGap, error)) return false;
    } else {
      error = "\"ads\"." + where + ": unknown key \"" + k + "\" (expected player, fail, closes, gap)";
      return false;
    }
  }
  return true;
}

// Lets the script give one value where a list is expected: "nofill" becomes a list of one entry.
// Each entry starts from a fresh T, and the defaults previously in `out` are discarded.
template <class T, class ParseOne>
bool ParseList(const json& v, const std::string& where, std::vector<T>& out, std::string& error, ParseOne one) {
  out.clear();
  if (!v.is_array()) {
    out.emplace_back();
    return one(v, where, out.back(), error);
  }
  // Load() and Show() clamp their index to size() - 1, which would wrap around for an empty list.
  if (v.empty()) {
    error = "\"ads\"." + where + " must not be an empty list";
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    out.emplace_back();
    if (!one(v[i], where + "[" + std::to_string(i) + "]", out.back(), error)) return false;
  }
  return true;
}

bool ParseFormat(const json& v, const std::string& where, LocalAdScript::Format& f, std::string& error) {
  // A string in place of the object is shorthand for its load result, so "nofill" equals {"load":
  // "nofill"}.
  if (v.is_string()) return ParseList(v, where, f.loads, error, ParseLoad);
  if (!v.is_object()) {
    error = "\"ads\"." + where + " must be an object or a load result such as \"nofill\"";
    return false;
  }
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    bool ok = true;
    if (k == "latency") {
      ok = ParseSeconds(*it, where + ".latency", f.latency, error);
    } else if (k == "load") {
      ok = ParseList(*it, where + ".load", f.loads, error, ParseLoad);
    } else if (k == "show") {
      ok = ParseList(*it, where + ".show", f.shows, error, ParseShow);
    } else if (k == "skip") {
      // The script's "skip" is the time until the ad can be closed, and "length" the time until
      // the reward is earned.
      ok = ParseSeconds(*it, where + ".skip", f.closeAfter, error);
    } else if (k == "length") {
      ok = ParseSeconds(*it, where + ".length", f.rewardAfter, error);
    } else {
      error = "\"ads\"." + where + ": unknown key \"" + k + "\" (expected latency, load, show, skip, length)";
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Parses into a local script and moves it to `result` only at the end, so a bad script leaves
// `result` as it was. A null value succeeds and yields the default script.
bool ParseLocalAdScript(const json& ads, LocalAdScript& result, std::string& error) {
  LocalAdScript out;
  if (ads.is_null()) {
    result = std::move(out);
    return true;
  }
  if (!ads.is_object()) {
    error = "\"ads\" must be an object";
    return false;
  }
  for (auto it = ads.begin(); it != ads.end(); ++it) {
    const std::string& k = it.key();
    bool ok = true;
    if (k == "init") {
      ok = ParseSeconds(*it, "init", out.initDelay, error);
    } else if (k == "interstitial") {
      ok = ParseFormat(*it, "interstitial", out.interstitial, error);
    } else if (k == "rewarded") {
      ok = ParseFormat(*it, "rewarded", out.rewarded, error);
    } else {
      error = "\"ads\": unknown key \"" + k + "\" (expected init, interstitial, rewarded)";
      ok = false;
    }
    if (!ok) return false;
  }
  result = std::move(out);
  return true;
}

// ---- the network ----

namespace {
// Extra fields follow event and format in the record; an extra with one of those names would
// overwrite it.
void TraceAd(const char* event, AdFormat format, OrderedJson extra = OrderedJson::object()) {
  if (!Trace::enabled()) return;
  OrderedJson r{{"event", event}, {"format", AdFormatName(format)}};
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  Trace::Emit("ad", std::move(r));
}

const char* PlayerName(LocalAdScript::Player p) {
  switch (p) {
    case LocalAdScript::Player::Click:
      return "click";
    case LocalAdScript::Player::Close:
      return "close";
    default:
      return "watch";
  }
}

// Seconds in the trace to the millisecond, so the records stay short and stable.
double Ms(double s) {
  return std::round(s * 1000.0) / 1000.0;
}
}  // namespace

LocalAdNetwork::LocalAdNetwork(LocalAdScript script, bool interactive)
    : script_(std::move(script)), interactive_(interactive) {}

// An ad still open is hidden first, because its click and close functions capture this network.
LocalAdNetwork::~LocalAdNetwork() {
  if (current_.open)
    if (AdDisplay* d = AdDisplay::current()) d->HideAd();
}

void LocalAdNetwork::SetSdkKey(const std::string& key) {
  hasKey_ = !key.empty();  // the key itself is never kept where a trace or log could see it
}

void LocalAdNetwork::Initialize(std::function<void()> done) {
  if (Trace::enabled()) Trace::Emit("ad", OrderedJson{{"event", "init"}, {"key", hasKey_}});
  // Once initialised, a further call skips the scripted delay but still delivers `done` through
  // the queue.
  if (initialized_) {
    Queue(0.0, std::move(done));
    return;
  }
  if (!hasKey_) Log::Warning("ADS: the local ad network was started without an SDK key");
  initializing_ = true;
  // initialized_ is set before `done` runs, so a handler can call Load() right away without being
  // refused.
  Queue(script_.initDelay, [this, done = std::move(done)] {
    initialized_ = true;
    initializing_ = false;
    if (Trace::enabled()) Trace::Emit("ad", OrderedJson{{"event", "initialized"}});
    if (done) done();
  });
}

void LocalAdNetwork::SetCallbacks(AdFormat format, AdCallbacks callbacks) {
  StateOf(format).callbacks = std::move(callbacks);
}

// Queued results look up their callback only when they fire, so clearing also silences those
// already waiting; their trace records still appear.
void LocalAdNetwork::ClearCallbacks() {
  interstitial_.callbacks = {};
  rewarded_.callbacks = {};
}

// Stores the current frame so that even a delay of 0 waits for a later one, and a running number
// that keeps entries with equal due times in queueing order.
void LocalAdNetwork::Queue(double delay, std::function<void()> fire) {
  pending_.push_back({Time::unscaledTime + delay, Time::frameCount, seq_++, std::move(fire)});
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unit) {
  FormatState& st = StateOf(format);
  const LocalAdScript::Format& fs = ScriptOf(format);
  // Each request takes the next script entry and the last one repeats: with two entries, requests
  // 1, 2 and 3 use indices 0, 1 and 1.
  const LocalAdScript::Load& load = fs.loads[std::min<size_t>(static_cast<size_t>(st.loads), fs.loads.size() - 1)];
  st.loads += 1;
  TraceAd("load", format, {{"request", st.loads}});
  st.loading = true;
  AdErrorCode error = load.error;
  bool fill = load.fill;
  // These checks override the script, though the request has already used its entry. The outcome
  // is fixed here, so a connection lost during the latency does not change it.
  if (!initialized_) {
    fill = false;
    error = AdErrorCode::Unspecified;
  } else if (unit.empty()) {
    fill = false;
    error = AdErrorCode::InvalidAdUnitId;
  } else if (!Platform::internetReachable) {
    fill = false;
    error = AdErrorCode::NoNetwork;
  }
  // A negative latency on the entry means that the format's own latency applies.
  const double latency = load.latency >= 0.0f ? load.latency : fs.latency;
  Queue(latency, [this, format, unit, fill, error] {
    FormatState& s = StateOf(format);
    s.loading = false;
    if (fill) {
      // Set before the callback, so IsReady() can already be true inside it. A format remembers
      // one unit: loading another replaces it, while a failed load leaves it alone.
      s.loadedUnit = unit;
      TraceAd("loaded", format);
      if (s.callbacks.loaded) s.callbacks.loaded(unit, AdInfo{unit, "Quiver"});
    } else {
      TraceAd("load_failed", format, {{"error", AdErrorCodeName(error)}});
      if (s.callbacks.loadFailed) s.callbacks.loadFailed(unit, AdErrorInfo{error, "no ad to show"});
    }
  });
}

// An open ad of either format makes both formats report not ready.
bool LocalAdNetwork::IsReady(AdFormat format, const std::string& unit) const {
  const FormatState& st = StateOf(format);
  return initialized_ && !current_.open && !unit.empty() && st.loadedUnit == unit;
}

void LocalAdNetwork::Show(AdFormat format, const std::string& unit) {
  FormatState& st = StateOf(format);
  const LocalAdScript::Format& fs = ScriptOf(format);
  const LocalAdScript::Show& show = fs.shows[std::min<size_t>(static_cast<size_t>(st.shows), fs.shows.size() - 1)];
  // Counted before the checks below, so a refused request also uses a script entry and a creative
  // number. Interstitials get creatives 0, 2, 4 and rewarded ads 1, 3, 5.
  st.shows += 1;
  TraceAd("show", format, {{"request", st.shows}});
  AdErrorCode error = show.error;
  bool fail = show.fail;
  // Tested first because it is the one refusal that keeps the loaded ad, which can then be shown
  // after the open one closes.
  if (current_.open) {
    fail = true;
    error = AdErrorCode::FullscreenAdAlreadyShowing;
  } else if (unit.empty() || st.loadedUnit != unit) {
    fail = true;
    error = AdErrorCode::FullscreenAdNotReady;
  }
  if (fail) {
    if (error != AdErrorCode::FullscreenAdAlreadyShowing) st.loadedUnit.clear();  // a failed ad is spent
    Queue(0.0, [this, format, unit, error] {
      TraceAd("display_failed", format, {{"error", AdErrorCodeName(error)}});
      FormatState& s = StateOf(format);
      if (s.callbacks.displayFailed)
        s.callbacks.displayFailed(unit, AdErrorInfo{error, "cannot show"}, AdInfo{unit, "Quiver"});
    });
    return;
  }
  // The ad is spent on opening; showing another needs a new Load().
  st.loadedUnit.clear();
  current_ = Current{};
  current_.open = true;
  current_.format = format;
  current_.unit = unit;
  current_.script = show;
  // Decided once per ad: without a person or a card to click on, the script's player acts instead.
  current_.scripted = !interactive_ || !AdDisplay::current();
  current_.ad.format = format;
  // Interstitials and rewarded ads take turns through the house ads from different ends.
  current_.ad.creative = 2 * (st.shows - 1) + (format == AdFormat::Rewarded ? 1 : 0);
  current_.ad.closeAfter = fs.closeAfter;
  current_.ad.rewardAfter = format == AdFormat::Rewarded ? fs.rewardAfter : 0.0f;
  current_.ad.click = [this] { PlayerClick(); };
  current_.ad.close = [this] { PlayerClose(); };
  // The card appears immediately, but clicks and closes are ignored until the queued step below
  // sets `displayed`.
  if (AdDisplay* d = AdDisplay::current()) d->ShowAd(current_.ad);
  // The ad's clock starts when this fires, in a later frame, so the wait before it does not count
  // towards the close or reward times.
  Queue(0.0, [this, format, unit] {
    if (!current_.open) return;
    current_.displayed = true;
    current_.openedAt = Time::unscaledTime;
    TraceAd("displayed", format,
            {{"creative", current_.ad.creative},
             {"player", current_.scripted ? PlayerName(current_.script.player) : "person"}});
    FormatState& s = StateOf(format);
    if (s.callbacks.displayed) s.callbacks.displayed(unit, AdInfo{unit, "Quiver"});
  });
}

void LocalAdNetwork::ShowMediationDebugger() {
  if (Trace::enabled()) Trace::Emit("ad", OrderedJson{{"event", "debugger"}});
  Log::Info("ADS: the local ad network has no mediated networks to debug");
}

// Leaves the ad open. `clicked` stops the scripted player from clicking twice, whereas a person's
// repeated clicks are each reported.
void LocalAdNetwork::PlayerClick() {
  if (!current_.open || !current_.displayed) return;
  current_.clicked = true;
  const AdFormat format = current_.format;
  const std::string unit = current_.unit;
  TraceAd("clicked", format, {{"elapsed", Ms(current_.ad.elapsed)}});
  Queue(0.0, [this, format, unit] {
    FormatState& s = StateOf(format);
    if (s.callbacks.clicked) s.callbacks.clicked(unit, AdInfo{unit, "Quiver"});
  });
}

void LocalAdNetwork::PlayerClose() {
  if (!current_.open || !current_.displayed || !current_.ad.closable()) return;
  // Copied out of current_ because a new Show() may replace it before the queued callbacks fire.
  const AdFormat format = current_.format;
  const std::string unit = current_.unit;
  const int closes = current_.script.closes;
  const float gap = current_.script.closeGap;
  TraceAd("closed", format, {{"elapsed", Ms(current_.ad.elapsed)}, {"rewarded", current_.ad.rewardEarned}});
  // Cleared now, ahead of the hidden callback, so a handler can show the next loaded ad straight
  // away.
  current_.open = false;
  if (AdDisplay* d = AdDisplay::current()) d->HideAd();
  // A count above 1 repeats the hidden callback on purpose: 3 closes with a gap of 0.5 come due
  // after 0, 0.5 and 1.0 seconds, the last two traced as duplicates.
  for (int i = 0; i < closes; ++i) {
    Queue(gap * static_cast<float>(i), [this, format, unit, i] {
      TraceAd("hidden", format, {{"duplicate", i > 0}});
      FormatState& s = StateOf(format);
      if (s.callbacks.hidden) s.callbacks.hidden(unit, AdInfo{unit, "Quiver"});
    });
  }
}

// Called each frame while a scripted ad is on screen. With closing allowed at 5 seconds and the
// reward at 10, Watch leaves a rewarded ad at 10 with the reward, and Close leaves at 5 without
// it.
void LocalAdNetwork::RunScriptedPlayer() {
  const AdShowing& ad = current_.ad;
  switch (current_.script.player) {
    case LocalAdScript::Player::Watch:
      if (ad.closable() && (current_.format != AdFormat::Rewarded || ad.rewardEarned)) PlayerClose();
      break;
    case LocalAdScript::Player::Click:
      // Clicks at 1 second, or at the close time if that is shorter. With a close time of 0.5 both
      // happen in one call, and the click is queued ahead of the hidden callback.
      if (!current_.clicked && ad.elapsed >= std::min(1.0f, ad.closeAfter)) PlayerClick();
      if (current_.clicked && ad.closable()) PlayerClose();
      break;
    case LocalAdScript::Player::Close:
      if (ad.closable()) PlayerClose();
      break;
  }
}

void LocalAdNetwork::Update() {
  // Callbacks queued before this frame, due by now, in order of time then of queueing. Handlers
  // may queue more; those wait for a later frame.
  const int64_t frame = Time::frameCount;
  const double now = Time::unscaledTime;
  if (!pending_.empty()) {
    due_.clear();
    // Entries that stay are moved down over the gaps left by due ones, so pending_ is compacted in
    // one pass and keeps its order.
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
      // The frame test holds back entries queued during this frame even if their time has come;
      // the tiny margin absorbs rounding in the sum of time and delay.
      if (pending_[i].afterFrame < frame && pending_[i].due <= now + 1e-9) {
        due_.push_back(std::move(pending_[i]));
      } else {
        if (kept != i) pending_[kept] = std::move(pending_[i]);
        ++kept;
      }
    }
    pending_.resize(kept);
    std::sort(due_.begin(), due_.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // This frame's own list: a callback may queue more (into pending_), never into it.
    std::vector<Pending> firing;
    firing.swap(due_);
    for (Pending& p : firing)
      if (p.fire) p.fire();
    firing.clear();
    due_.swap(firing);  // keeps the capacity for the next frame
  }

  // Runs after the callbacks, so an ad whose displayed step just fired gets its first update in
  // this same frame, with elapsed at 0.
  if (!current_.open || !current_.displayed) return;
  AdShowing& ad = current_.ad;
  // Measured from the opening time instead of summed per frame, so rounding does not build up.
  ad.elapsed = static_cast<float>(now - current_.openedAt);
  if (current_.format == AdFormat::Rewarded && !ad.rewardEarned && ad.elapsed >= ad.rewardAfter) {
    ad.rewardEarned = true;
    const std::string unit = current_.unit;
    TraceAd("reward", AdFormat::Rewarded, {{"label", "arrows"}, {"amount", 1}});
    // Queued before the scripted player below can close the ad, so the reward reaches the game
    // ahead of the hidden callback.
    Queue(0.0, [this, unit] {
      FormatState& s = StateOf(AdFormat::Rewarded);
      if (s.callbacks.rewardReceived) s.callbacks.rewardReceived(unit, AdReward{"arrows", 1}, AdInfo{unit, "Quiver"});
    });
  }
  // The card is updated before the scripted player acts, since closing hides it and no update
  // should follow that.
  if (AdDisplay* d = AdDisplay::current()) d->UpdateAd(ad);
  if (current_.scripted) RunScriptedPlayer();
}

}  // namespace engine
