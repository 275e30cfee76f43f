#pragma once
// The event trace: one JSON object per line with "frame", "t" (scaled game time) and "kind".
// Off unless a sink is installed (the headless runner's --trace, or a test). Sources: channel
// raises, run states, sounds, tracks, haptics, ads, analytics, log lines and saves.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

using OrderedJson = nlohmann::ordered_json;

class Trace {
 public:
  using Sink = std::function<void(const OrderedJson&)>;
  static void SetSink(Sink sink);  // empty sink: tracing off
  static bool enabled() { return enabled_; }
  // Adds "frame", "t" and "kind" in front of the given fields and sends the record.
  static void Emit(const char* kind, OrderedJson fields = OrderedJson::object());
  // Where the records go may buffer them; Flush() pushes them out. A writer of another file that
  // the trace describes (the analytics log) flushes first, so a kill never leaves that file
  // holding what the trace does not.
  static void SetFlush(std::function<void()> flush);  // empty: nothing to flush
  static void Flush();

 private:
  static inline bool enabled_ = false;
};

}  // namespace engine
