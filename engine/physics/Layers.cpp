/*
 * Looks up layer names and numbers in one fixed table, where the index is the layer number.
 */
#include "engine/physics/Layers.h"

#include <array>

namespace engine {

namespace {

// Fifteen names are given; the other 17 slots stay empty views.
constexpr std::array<std::string_view, Layers::Count> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "Ground",  "Water", "UI",     "Barrel",       "Tornado",
    "Sky",     "Meteor",        "Arrow",          "Ragdoll", "Enemy", "Player", "StopPosition",
};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Without this check an empty name would match the first unnamed slot, 15.
  if (name.empty()) return -1;
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= Count) return {};
  return kNames[static_cast<size_t>(layer)];
}

// An unknown name gives -1, which Bit turns into 0; "Ground" gives 1 << 3, that is 8.
uint32_t LayerMask::GetMask(std::string_view name) {
  return Bit(Layers::NameToLayer(name));
}

}  // namespace engine
