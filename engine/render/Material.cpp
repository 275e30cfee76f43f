/*
 * Gives materials access to their properties by name. A few names map straight onto public fields,
 * so setting by name and writing the field are the same thing; other names go into two lists of
 * extras, one for floats and one for colours, searched in order. The setters update an existing
 * entry before appending, which keeps names unique within a list.
 */
#include "engine/render/Material.h"

namespace engine {

MaterialPtr Material::Create(std::string name, glm::vec4 color) {
  return std::make_shared<Material>(std::move(name), color);
}

// The copy takes the extras along with the fields, so later changes to either material leave the
// other alone.
MaterialPtr Material::Clone() const {
  return std::make_shared<Material>(*this);
}

void Material::SetFloat(std::string_view property, float value) {
  if (property == "ice_level") {
    iceLevel = value;
  } else if (property == "_Emission") {
    emission = value;
  } else if (property == "_Glossiness") {
    glossiness = value;
  } else {
    for (auto& [k, v] : floats_)
      if (k == property) {
        v = value;
        return;
      }
    floats_.emplace_back(std::string(property), value);
  }
}

float Material::GetFloat(std::string_view property) const {
  if (property == "ice_level") return iceLevel;
  if (property == "_Emission") return emission;
  if (property == "_Glossiness") return glossiness;
  for (auto& [k, v] : floats_)
    if (k == property) return v;
  return 0.0f;
}

void Material::SetColor(std::string_view property, const glm::vec4& value) {
  if (property == "_BaseColor" || property == "_Color") {
    color = value;
  } else if (property == "_EmissionColor") {
    // The field has no alpha, so the fourth component is dropped here and GetColor reports it as
    // 1.
    emissionColor = glm::vec3(value);
  } else {
    for (auto& [k, v] : colors_)
      if (k == property) {
        v = value;
        return;
      }
    colors_.emplace_back(std::string(property), value);
  }
}

glm::vec4 Material::GetColor(std::string_view property) const {
  if (property == "_BaseColor" || property == "_Color") return color;
  if (property == "_EmissionColor") return glm::vec4(emissionColor, 1.0f);
  for (auto& [k, v] : colors_)
    if (k == property) return v;
  return glm::vec4(1.0f);
}

// Built-in names count as present even when never set; an extra counts once it is in either list.
bool Material::HasProperty(std::string_view property) const {
  if (property == "ice_level" || property == "_Emission" || property == "_Glossiness" || property == "_BaseColor" ||
      property == "_Color" || property == "_EmissionColor")
    return true;
  for (auto& [k, v] : floats_)
    if (k == property) return true;
  for (auto& [k, v] : colors_)
    if (k == property) return true;
  return false;
}

// Electric is the default pattern, so an ordinary material yields 0 until its texture offset
// leaves (0, 0) on either axis.
float Material::patternStrength() const {
  switch (pattern) {
    case MaterialPattern::None:
      return 0.0f;
    case MaterialPattern::Electric:
      return (mainTextureOffset.x != 0.0f || mainTextureOffset.y != 0.0f) ? 1.0f : 0.0f;
    case MaterialPattern::Waves:
      return 1.0f;
    case MaterialPattern::Checker:
      return 1.0f;
  }
  return 0.0f;
}

}  // namespace engine
