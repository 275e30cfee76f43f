#pragma once
// Shop pictures of the bows, drawn by code: a recurve bow in its wood colour with a grip in its
// trim colour, a dark outline so it reads on any button, and the string.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace content {

// ImageRegistry id of the picture named "icon:bow-<name>", drawn on first use.
uint32_t BowIcon(const std::string& name, const glm::vec4& wood, const glm::vec4& trim);

}  // namespace content
