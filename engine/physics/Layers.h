#pragma once
// The named layers of the game, the single table of them (indices 0..31 are fixed: levels and
// templates store layer numbers), and layer masks.
//
// A layer mask in the game's settings names exactly one layer. A collider is on a layer when the
// single bit of its object's layer equals the mask's whole value: IsOnLayer(object layer, mask).
#include <cstdint>
#include <string_view>

namespace engine {

struct Layers {
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int Ground = 3;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int Barrel = 6;
  static constexpr int Tornado = 7;
  static constexpr int Sky = 8;
  static constexpr int Meteor = 9;
  static constexpr int Arrow = 10;
  static constexpr int Ragdoll = 11;
  static constexpr int Enemy = 12;
  static constexpr int Player = 13;
  static constexpr int StopPosition = 14;
  static constexpr int Count = 32;

  // -1 for an unknown name (names are case-sensitive, as stored in the table).
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string_view LayerToName(int layer);
};

struct LayerMask {
  uint32_t value = 0;

  // 1 << layer of the named layer; 0 for an unknown name.
  static uint32_t GetMask(std::string_view name);
  static constexpr uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
  static constexpr uint32_t All = 0xFFFFFFFFu;

  // The single-layer test: true when (1 << layer) equals the whole mask.
  static constexpr bool IsOnLayer(int layer, uint32_t mask) { return Bit(layer) == mask && mask != 0; }
  // The ordinary filter test used by queries: the layer's bit is in the mask.
  static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Bit(layer)) != 0; }
};

}  // namespace engine
