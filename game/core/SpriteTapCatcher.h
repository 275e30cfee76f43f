/*
 * Lets other components listen to the pointer of one UI element without being pointer handlers
 * themselves. The OnPointer overrides raise the matching channel, which runs the handlers added to
 * it. Subscriptions are made in the name of an owner component, and removal uses that same owner,
 * so a caller must pass the same pointer to both calls.
 */
#pragma once
// Turns the pointer events of its UI element into channels. With showLog on, each event first
// writes a log line "Enter ", "Exit ", "Down ", "Up " or "Click " followed by the object's name.
#include <functional>

#include "engine/core/Channel.h"
#include "engine/ui/PointerHandler.h"

class SpriteTapCatcher : public engine::PointerHandler {
  ENGINE_COMPONENT(SpriteTapCatcher)
 public:
  bool showLog = false;  // designer-set

  engine::Channel<> OnEnter{"SpriteTapCatcher", "OnEnter"};
  engine::Channel<> OnExit{"SpriteTapCatcher", "OnExit"};
  engine::Channel<> OnDown{"SpriteTapCatcher", "OnDown"};
  engine::Channel<> OnUp{"SpriteTapCatcher", "OnUp"};
  // The only channel with an argument, so its handler type differs from the other four and
  // AddClick needs its own signature.
  engine::Channel<const engine::PointerEventData&> OnClick{"SpriteTapCatcher", "OnClick"};

  // The handler is taken by value and moved on, so a temporary one is not copied at this step.
  void AddEnter(const engine::Component* owner, engine::Channel<>::Handler h) {
    OnEnter.Subscribe(owner, std::move(h));
  }
  void AddExit(const engine::Component* owner, engine::Channel<>::Handler h) { OnExit.Subscribe(owner, std::move(h)); }
  void AddDown(const engine::Component* owner, engine::Channel<>::Handler h) { OnDown.Subscribe(owner, std::move(h)); }
  void AddUp(const engine::Component* owner, engine::Channel<>::Handler h) { OnUp.Subscribe(owner, std::move(h)); }
  void AddClick(const engine::Component* owner, engine::Channel<const engine::PointerEventData&>::Handler h) {
    OnClick.Subscribe(owner, std::move(h));
  }
  // Names the owner and no handler, so it cannot pick one of several that the same owner added.
  // Only this channel is touched; other events need their own Remove call.
  void RemoveEnter(const engine::Component* owner) { OnEnter.Unsubscribe(owner); }
  void RemoveExit(const engine::Component* owner) { OnExit.Unsubscribe(owner); }
  void RemoveDown(const engine::Component* owner) { OnDown.Unsubscribe(owner); }
  void RemoveUp(const engine::Component* owner) { OnUp.Unsubscribe(owner); }
  void RemoveClick(const engine::Component* owner) { OnClick.Unsubscribe(owner); }

  void OnPointerEnter(const engine::PointerEventData& e) override;
  void OnPointerExit(const engine::PointerEventData& e) override;
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void OnPointerClick(const engine::PointerEventData& e) override;
};
