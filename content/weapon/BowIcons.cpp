#include "content/weapon/BowIcons.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Image.h"

namespace content {
namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

// Coverage of a stroke at distance d from its centre line, half width w, one pixel of smoothing.
float Cover(float d, float w) {
  return std::clamp(w - d + 0.5f, 0.0f, 1.0f);
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

// Straight-alpha "over".
void Over(glm::vec4& dst, const glm::vec3& rgb, float a) {
  const float out = a + dst.a * (1.0f - a);
  if (out <= 0.0f) return;
  const glm::vec3 c = (rgb * a + glm::vec3(dst) * dst.a * (1.0f - a)) / out;
  dst = glm::vec4(c, out);
}

}  // namespace

uint32_t BowIcon(const std::string& name, const glm::vec4& wood, const glm::vec4& trim) {
  const std::string key = "icon:bow-" + name;
  if (uint32_t id = engine::ImageRegistry::Find(key)) return id;
  engine::Image img;
  img.width = img.height = kSize;
  img.name = key;
  // Painted when first drawn: headless, nobody draws it.
  img.painter = [wood, trim](engine::Image& im) {
    im.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    // The limbs: an arc of a circle whose centre lies right of the picture, bulging left; the
    // string joins the tips.
    const glm::vec2 centre(100.0f, 64.0f);
    const float radius = 72.0f;
    const float reach = 62.0f * kPi / 180.0f;  // half the arc's angle
    const glm::vec2 tipTop = centre + radius * glm::vec2(-std::cos(reach), -std::sin(reach));
    const glm::vec2 tipBottom = centre + radius * glm::vec2(-std::cos(reach), std::sin(reach));
    const glm::vec3 ink(0.08f, 0.07f, 0.10f);
    const glm::vec3 string(0.95f, 0.93f, 0.85f);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        glm::vec4 px(0.0f);
        Over(px, string, Cover(SegmentDistance(p, tipTop, tipBottom), 1.3f));
        const glm::vec2 d = p - centre;
        const float angle = std::atan2(d.y, -d.x);  // 0 at the grip, toward the tips on either side
        float arc = 1e9f;
        if (std::abs(angle) <= reach) arc = std::abs(glm::length(d) - radius);
        arc = std::min({arc, glm::length(p - tipTop), glm::length(p - tipBottom)});
        // Thick at the grip, thin at the tips.
        const float width = 7.5f - 3.5f * std::min(std::abs(angle) / reach, 1.0f);
        Over(px, ink, Cover(arc, width + 2.0f));
        Over(px, glm::vec3(wood), Cover(arc, width));
        // The grip, wrapped in the trim colour, and the tips capped with it.
        const glm::vec2 grip = centre + glm::vec2(-radius, 0.0f);
        const float gripD = SegmentDistance(p, grip + glm::vec2(0, -14), grip + glm::vec2(0, 14));
        Over(px, ink, Cover(gripD, 9.5f));
        Over(px, glm::vec3(trim), Cover(gripD, 7.5f));
        for (const glm::vec2& tip : {tipTop, tipBottom}) {
          Over(px, ink, Cover(glm::length(p - tip), 6.5f));
          Over(px, glm::vec3(trim), Cover(glm::length(p - tip), 4.5f));
        }
        uint8_t* out = &im.rgba[static_cast<size_t>((y * kSize + x) * 4)];
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::clamp(px[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
  };
  return engine::ImageRegistry::Add(std::move(img));
}

}  // namespace content
