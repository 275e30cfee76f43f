#pragma once
// Event channels: public multicast fields on hubs.
//
//   engine::Channel<EnemyRefs*, glm::vec3> OnGetDamage{"EnemyFeature", "OnGetDamage"};
//   hub->OnGetDamage.Subscribe(this, [this](EnemyRefs* e, glm::vec3 v) { ... });
//   hub->OnGetDamage.Raise(enemy, inertia);
//
// Raise calls the handlers in subscription order, synchronously; with no handler it does
// nothing. A handler that raises another channel nests that raise. A handler whose owner has
// been destroyed is skipped and dropped. An exception thrown by a handler ends the raise (later
// handlers of that raise do not run) and propagates to the raiser. Arguments are valid only for
// the duration of the raise. Copying a channel (Instantiate) copies its names, not its handlers.
// With the trace on, every raise is recorded with its hub, channel and arguments.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/InlineFunction.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/Trace.h"

namespace engine {

class Component;

// How a channel argument shows in the trace. Components and objects show as their object's name.
std::string TraceObjectName(const Component* c);
std::string TraceObjectName(const SceneObject* o);

template <class T>
concept CompleteType = requires {
  sizeof(T);
};

template <class T>
OrderedJson TraceArg(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return v;
  } else if constexpr (std::is_enum_v<D>) {
    return static_cast<long long>(v);
  } else if constexpr (std::is_arithmetic_v<D>) {
    return v;
  } else if constexpr (std::is_convertible_v<D, std::string>) {
    return std::string(v);
  } else if constexpr (std::is_same_v<D, glm::vec2>) {
    return OrderedJson::array({v.x, v.y});
  } else if constexpr (std::is_same_v<D, glm::vec3>) {
    return OrderedJson::array({v.x, v.y, v.z});
  } else if constexpr (std::is_pointer_v<D>) {
    using P = std::remove_cv_t<std::remove_pointer_t<D>>;
    if (!v) return nullptr;
    if constexpr (!CompleteType<P>) {
      return "object";
    } else if constexpr (std::is_base_of_v<Component, P>) {
      return TraceObjectName(static_cast<const Component*>(v));
    } else if constexpr (std::is_base_of_v<SceneObject, P>) {
      return TraceObjectName(static_cast<const SceneObject*>(v));
    } else {
      return "object";
    }
  } else {
    return "value";
  }
}

// Raises in progress. A Destroy from a handler outside a frame waits for the next frame end,
// since the raiser (and the channel's own hub) may still be in use.
struct ChannelRaiseDepth {
  static inline int depth = 0;
};

namespace detail {
struct HandlerOwner {
  std::weak_ptr<LifeToken> life;
  bool owned = false;
  bool Alive() const { return !owned || !life.expired(); }
};
}  // namespace detail

template <class... Args>
class Channel {
 public:
  // Handlers keep their captures inside the entry (a component pointer and a Ref or two), so
  // wiring a new arrow or enemy allocates nothing.
  using Handler = InlineFunction<void(Args...)>;

  Channel() = default;
  Channel(const char* hub, const char* name) : hub_(hub), name_(name) {}
  Channel(const Channel& o) : hub_(o.hub_), name_(o.name_) {}
  Channel& operator=(const Channel& o) {
    hub_ = o.hub_;
    name_ = o.name_;
    return *this;
  }

  // Handler without an owner: lives as long as the channel.
  void Subscribe(Handler h) { handlers_.push_back({std::move(h), {}}); }
  // Handler owned by a component (or anything with life()): skipped once the owner is gone.
  template <class Owner>
  void Subscribe(const Owner* owner, Handler h) {
    detail::HandlerOwner o;
    if (owner) {
      o.life = owner->life();
      o.owned = true;
    }
    handlers_.push_back({std::move(h), o});
  }
  // Removes every handler of this owner.
  template <class Owner>
  void Unsubscribe(const Owner* owner) {
    if (!owner) return;
    const auto& life = owner->life();
    for (auto& e : handlers_)
      if (e.owner.owned && !e.owner.life.owner_before(life) && !life.owner_before(e.owner.life)) e.removed = true;
    dirty_ = true;
    if (depth_ == 0) Compact();  // during a raise, the raise compacts when it ends
  }
  void Clear() {
    if (depth_ == 0) {
      handlers_.clear();
      return;
    }
    // A handler is running: keep the entries (and the running function) until the raise ends.
    for (auto& e : handlers_) e.removed = true;
    dirty_ = true;
  }

  bool HasHandlers() const {
    for (auto& e : handlers_)
      if (!e.removed && e.owner.Alive()) return true;
    return false;
  }
  // Entries held, including ones of dead owners not yet dropped by a raise.
  size_t handlerCount() const { return handlers_.size(); }

  void Raise(Args... args) {
    if (handlers_.empty()) return;
    // Traced only when someone listens (entries of dead or removed owners do not count).
    if (Trace::enabled() && HasHandlers()) TraceRaise(args...);
    // Handlers added during the raise run from the next raise on.
    const size_t n = handlers_.size();
    ++depth_;
    ++ChannelRaiseDepth::depth;
    struct DepthGuard {
      Channel* c;
      ~DepthGuard() {
        --ChannelRaiseDepth::depth;
        if (--c->depth_ == 0 && c->dirty_) c->Compact();
      }
    } guard{this};
    for (size_t i = 0; i < n; ++i) {
      Entry& e = handlers_[i];
      if (e.removed) continue;
      if (!e.owner.Alive()) {
        e.removed = true;
        dirty_ = true;
        continue;
      }
      // A deque keeps e valid while a handler subscribes more handlers.
      e.fn(args...);
    }
  }
  void operator()(Args... args) { Raise(args...); }

  const char* hub() const { return hub_; }
  const char* name() const { return name_; }

 private:
  struct Entry {
    Handler fn;
    detail::HandlerOwner owner;
    bool removed = false;
  };
  void TraceRaise(const Args&... args) {
    OrderedJson a = OrderedJson::array();
    (a.push_back(TraceArg(args)), ...);
    Trace::Emit("channel", OrderedJson{{"hub", hub_}, {"channel", name_}, {"args", std::move(a)}});
  }
  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }

  const char* hub_ = "";
  const char* name_ = "";
  std::deque<Entry> handlers_;
  int depth_ = 0;
  bool dirty_ = false;
};

// A channel whose handlers return work to wait for; Invoke returns the Task of the last handler
// (a completed Task when there is none).
template <class... Args>
class TaskChannel {
 public:
  using Handler = InlineFunction<Task(Args...)>;
  TaskChannel() = default;
  TaskChannel(const char* hub, const char* name) : hub_(hub), name_(name) {}
  TaskChannel(const TaskChannel& o) : hub_(o.hub_), name_(o.name_) {}
  TaskChannel& operator=(const TaskChannel& o) {
    hub_ = o.hub_;
    name_ = o.name_;
    return *this;
  }

  void Subscribe(Handler h) { handlers_.push_back({std::move(h), {}}); }
  template <class Owner>
  void Subscribe(const Owner* owner, Handler h) {
    detail::HandlerOwner o;
    if (owner) {
      o.life = owner->life();
      o.owned = true;
    }
    handlers_.push_back({std::move(h), o});
  }
  bool HasHandlers() const {
    for (auto& e : handlers_)
      if (e.owner.Alive()) return true;
    return false;
  }

  Task Invoke(Args... args) {
    if (Trace::enabled() && HasHandlers()) {
      OrderedJson a = OrderedJson::array();
      (a.push_back(TraceArg(args)), ...);
      Trace::Emit("channel", OrderedJson{{"hub", hub_}, {"channel", name_}, {"args", std::move(a)}});
    }
    Task last = Task::Completed();
    const size_t n = handlers_.size();
    ++ChannelRaiseDepth::depth;
    struct DepthGuard {
      ~DepthGuard() { --ChannelRaiseDepth::depth; }
    } guard;
    for (size_t i = 0; i < n; ++i) {
      if (!handlers_[i].owner.Alive()) continue;
      last = handlers_[i].fn(args...);
    }
    return last;
  }

  const char* hub() const { return hub_; }
  const char* name() const { return name_; }

 private:
  struct Entry {
    Handler fn;
    detail::HandlerOwner owner;
  };
  const char* hub_ = "";
  const char* name_ = "";
  std::deque<Entry> handlers_;
};

}  // namespace engine
