#pragma once
// Per-scene audio module: advances the play clock of every enabled AudioSource once per frame,
// at the start of the frame, by the real frame time, and lets the output backend do its
// per-frame work. A source that starts during frame N therefore first advances in frame N + 1.
#include <vector>

#include "engine/core/SceneSystem.h"

namespace engine {

class AudioSource;

class AudioSystem : public SceneSystem {
 public:
  int order() const override { return -100; }
  void OnFrameBegin() override;

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  const std::vector<AudioSource*>& sources() const { return sources_; }  // may hold nullptr gaps
  int playingCount() const;

 private:
  std::vector<AudioSource*> sources_;
  bool iterating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
