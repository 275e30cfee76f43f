#pragma once
// Our procedural synthesizer: renders a SynthRecipe (see SynthRecipe.h) to PCM frames.
//
// Rendering is a pure function of the recipe: the same recipe gives the same samples, on any
// thread. Loops (recipes with music) wrap every tail that runs past the end back to the start,
// so the clip repeats without a seam.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SynthRecipe.h"

namespace engine {

class Synth {
 public:
  // Length in seconds, known without rendering.
  static float Length(const SynthRecipe& recipe);
  static int64_t Frames(const SynthRecipe& recipe);
  // Interleaved frames (channels from the recipe), Frames(recipe) of them, in [-1, 1].
  static std::vector<float> Render(const SynthRecipe& recipe);
  // A clip whose samples are rendered when first needed (see AudioClip::LoadAudioData).
  static AudioClipPtr MakeClip(std::string name, SynthRecipe recipe);
};

}  // namespace engine
