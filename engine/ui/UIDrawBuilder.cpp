/*
 * Appends vertices and indices to a UIDrawList and decides where a new draw command begins.
 * SetState only records the state; the next AddTriangle opens a command if needed, so a state
 * change without geometry leaves no empty command.
 */
#include "engine/ui/UIDrawBuilder.h"

#include <algorithm>

namespace engine {

uint32_t PackColor(const glm::vec4& c) {
  // The clamp keeps a channel from spilling into its neighbour's bits; adding 0.5 rounds to
  // nearest, so 0.5 becomes 128.
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void UIDrawBuilder::SetState(uint32_t image, bool alphaOnlyImage, const glm::vec4& clip) {
  image_ = image;
  alphaOnly_ = alphaOnlyImage;
  clip_ = clip;
}

// The returned index counts from the start of the whole list, not from the current command.
uint32_t UIDrawBuilder::AddVertex(glm::vec2 position, glm::vec2 uv, uint32_t color) {
  list_.vertices.push_back({position, uv, color});
  return static_cast<uint32_t>(list_.vertices.size() - 1);
}

void UIDrawBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  auto& cmds = list_.commands;
  // The last test requires the command's indices to end where the list ends, because a command can
  // describe only one contiguous range.
  const bool same = !cmds.empty() && cmds.back().image == image_ && cmds.back().alphaOnlyImage == alphaOnly_ &&
                    cmds.back().clip == clip_ &&
                    cmds.back().firstIndex + cmds.back().indexCount == list_.indices.size();
  if (!same) {
    UIDrawCommand cmd;
    cmd.image = image_;
    cmd.alphaOnlyImage = alphaOnly_;
    cmd.clip = clip_;
    cmd.firstIndex = static_cast<uint32_t>(list_.indices.size());
    cmds.push_back(cmd);
  }
  list_.indices.push_back(a);
  list_.indices.push_back(b);
  list_.indices.push_back(c);
  cmds.back().indexCount += 3;
}

void UIDrawBuilder::AddQuad(const glm::mat4& world, glm::vec2 min, glm::vec2 max, glm::vec2 uv0, glm::vec2 uv1,
                            uint32_t color) {
  if (max.x <= min.x || max.y <= min.y) return;
  // Corners run bottom left, top left, top right, bottom right in local units; both triangles
  // share the a-c diagonal.
  const uint32_t a = AddVertex(ToScreen(world, min), uv0, color);
  const uint32_t b = AddVertex(ToScreen(world, {min.x, max.y}), {uv0.x, uv1.y}, color);
  const uint32_t c = AddVertex(ToScreen(world, max), uv1, color);
  const uint32_t d = AddVertex(ToScreen(world, {max.x, min.y}), {uv1.x, uv0.y}, color);
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

}  // namespace engine
