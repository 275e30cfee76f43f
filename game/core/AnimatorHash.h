#pragma once
// Integer id of an animator parameter name (32-bit FNV-1a over the name's bytes). Components set
// animator parameters through these ids; the hubs compute theirs once their settings arrive.
#include <cstdint>
#include <string_view>

constexpr int AnimatorHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}
