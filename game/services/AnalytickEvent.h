#pragma once
// An analytics event waiting in SendAnalytickSystem's queue: its name and its parameters in the
// order they were added.
#include <string>

#include "engine/services/AnalyticsParams.h"

struct AnalytickEvent {
  std::string EventName;
  engine::AnalyticsParams Parameters;
};
