#pragma once
// Surface look shared by renderers. A material is a shared object (MaterialPtr): changing it
// changes every renderer that uses it; MeshRenderer::material() makes a private copy first.
//
// Named properties the renderer understands:
//   floats  "ice_level"   0..1, blends the surface toward a frosted, pale-blue look
//           "_Emission"   0..1, how much the colour ignores lighting (glow)
//           "_Glossiness" 0..1, small specular highlight
//   colours "_BaseColor" / "_Color"  the base colour (alpha < 1 with transparent: see-through)
//           "_EmissionColor"          added on top of the lit colour
//           sky materials: "_TopColor", "_HorizonColor", "_BottomColor", "_SunColor"
// Any other name is stored and read back unchanged, so tweens of custom properties work.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Procedural surface pattern, scrolled by the main texture offset.
enum class MaterialPattern : uint8_t {
  None,
  Electric,  // crackling stripes that show only while the texture offset is not (0, 0): a shock
  Waves,     // soft ripples (water), always shown
  Checker,   // a faint two-tone checker (ground tiles)
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string name, glm::vec4 color = glm::vec4(1.0f)) : name(std::move(name)), color(color) {}

  static std::shared_ptr<Material> Create(std::string name, glm::vec4 color = glm::vec4(1.0f));
  std::shared_ptr<Material> Clone() const;

  std::string name;
  glm::vec4 color{1.0f};          // linear-ish RGBA, 0..1
  glm::vec3 emissionColor{0.0f};  // added after lighting
  float emission = 0.0f;          // 0 lit, 1 unlit (full glow)
  float iceLevel = 0.0f;          // 0 none, 1 fully frosted
  float glossiness = 0.0f;
  bool transparent = false;  // alpha-blended, drawn after opaque geometry without depth writes
  MaterialPattern pattern = MaterialPattern::Electric;
  glm::vec2 mainTextureOffset{0.0f};  // scrolls the pattern; (1, 1) is one full repeat
  glm::vec2 mainTextureScale{1.0f};

  // Named properties (see the table above). Unknown names are stored as extras.
  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 for unknown names
  void SetColor(std::string_view property, const glm::vec4& value);
  glm::vec4 GetColor(std::string_view property) const;  // white for unknown names
  bool HasProperty(std::string_view property) const;

  void SetTextureOffset(const glm::vec2& offset) { mainTextureOffset = offset; }
  glm::vec2 GetTextureOffset() const { return mainTextureOffset; }

  // Strength of the pattern overlay as the renderer draws it now (0..1).
  float patternStrength() const;

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, glm::vec4>> colors_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
