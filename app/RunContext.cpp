/*
 * Condenses a run's trace and log into what conditions ask for: the latest run state, a count per
 * channel and the log lines. Records of another kind, or lacking a needed field, change nothing.
 */
#include "app/RunContext.h"

#include <algorithm>

namespace app {

void RunContext::Observe(const engine::OrderedJson& record) {
  auto kind = record.find("kind");
  if (kind == record.end() || !kind->is_string()) return;
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "state") {
    auto s = record.find("state");
    // A state that is not a string is kept as its JSON text, so the number 3 reads "3".
    if (s != record.end()) runState_ = s->is_string() ? s->get<std::string>() : s->dump();
  } else if (k == "channel") {
    auto hub = record.find("hub");
    auto channel = record.find("channel");
    // A new key starts at 0, so its first raise makes it 1.
    if (hub != record.end() && channel != record.end() && hub->is_string() && channel->is_string())
      ++channelRaises_[hub->get<std::string>() + "." + channel->get<std::string>()];
  }
}

void RunContext::ObserveLog(engine::LogLevel level, std::string_view message) {
  logLines_.push_back({level, std::string(message)});
}

bool RunContext::LogContains(std::string_view fragment) const {
  return std::any_of(logLines_.begin(), logLines_.end(),
                     [&](const LogLine& l) { return l.message.find(fragment) != std::string::npos; });
}

int RunContext::ChannelRaises(const std::string& hubDotChannel) const {
  auto it = channelRaises_.find(hubDotChannel);
  return it == channelRaises_.end() ? 0 : it->second;
}

}  // namespace app
