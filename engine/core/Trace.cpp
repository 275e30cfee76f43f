/*
 * Sends trace records to one installed sink: while a sink is set, Emit puts the frame and scaled
 * time before the caller's fields and hands the record over, and Flush runs a separately installed
 * callback.
 */
#include "engine/core/Trace.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {
namespace {
Trace::Sink& SinkRef() {
  static Trace::Sink sink;
  return sink;
}
std::function<void()>& FlushRef() {
  static std::function<void()> flush;
  return flush;
}
}  // namespace

void Trace::SetFlush(std::function<void()> flush) {
  FlushRef() = std::move(flush);
}

void Trace::Flush() {
  if (FlushRef()) FlushRef()();
}

void Trace::SetSink(Sink sink) {
  SinkRef() = std::move(sink);
  enabled_ = static_cast<bool>(SinkRef());
}

void Trace::Emit(const char* kind, OrderedJson fields) {
  if (!enabled_) return;
  OrderedJson rec = OrderedJson::object();
  rec["frame"] = Time::frameCount;
  // Rounded to the microsecond so that the text is stable across runs.
  rec["t"] = std::round(Time::time * 1e6) / 1e6;
  rec["kind"] = kind;
  // A field itself named frame, t or kind replaces the value set above.
  for (auto it = fields.begin(); it != fields.end(); ++it) rec[it.key()] = std::move(it.value());
  SinkRef()(rec);
}

}  // namespace engine
