// [SECTION] distance functions   shapes as signed distances in icon space (-1..1, y up)
// [SECTION] painter              coverage from distance, layered "over" blending
// [SECTION] pictograms           UI symbols (white, tinted by the image colour)
// [SECTION] arrow kinds          a diagonal arrow with the kind's emblem
// [SECTION] registry             generation on first use
#include "engine/ui/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine {
namespace {

using glm::vec2;
using glm::vec4;
constexpr float kPi = 3.14159265359f;

// ---- [SECTION] distance functions ----

float Circle(vec2 p, vec2 c, float r) {
  // Sets the convention the shapes here share: negative inside, zero on the edge, positive
  // outside. That lets min join two shapes, max intersect them and max(a, -b) cut b out of a.
  return glm::length(p - c) - r;
}

// half is the full half extent, rounding included: the box is shrunk by round, then grown back by
// it. For half (0.3, 0.55) and round 0.1, the point (0.4, 0) gives q = (0.2, -0.45) and a distance
// of 0.2 - 0.1 = 0.1.
float Box(vec2 p, vec2 c, vec2 half, float round = 0.0f) {
  const vec2 q = glm::abs(p - c) - half + vec2(round);
  // The first term measures outside the shrunken box, the second inside it; one of them is always
  // zero.
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// A line with round ends, r being half its thickness. The two ends must differ, since the
// projection divides by the squared length.
float Segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  // h is the position of the nearest point along the line; the clamp pins it to an end, which is
  // what rounds the caps.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// Distance to the nearest edge, with the sign found by counting edge crossings, so concave
// outlines and either winding work. It needs at least one vertex, and neighbouring vertices must
// not coincide, because each edge is divided by its squared length.
float Polygon(vec2 p, const std::vector<vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  const size_t n = v.size();
  // j trails i by one and starts at the last vertex, so the outline closes itself without
  // repeating the first point.
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const vec2 e = v[j] - v[i];
    const vec2 w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Tests whether a ray from p towards +x crosses this edge. One end is compared with >= and the
    // other with <, so a vertex exactly at p's height is not counted for both of its edges. Each
    // crossing flips the sign, and an odd number means inside.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// halfWidth extends to both sides of r, so the band is twice that wide.
float Ring(vec2 p, vec2 c, float r, float halfWidth) {
  return std::fabs(glm::length(p - c) - r) - halfWidth;
}

// A ring between two angles (radians, counter-clockwise from +x), with round ends.
float Arc(vec2 p, vec2 c, float r, float halfWidth, float from, float to) {
  // Inside the angle range the arc is a plain ring; outside it the nearest end cap decides. from
  // should stay above -pi, so that the angle lifted below falls within one turn of it.
  const vec2 d = p - c;
  float a = std::atan2(d.y, d.x);
  while (a < from) a += 2.0f * kPi;
  // For from 0.5 and to about 5.68, a point at angle -1 was lifted to 5.28 and lies on the ring,
  // while one at angle 0 became 6.28 and falls in the gap.
  if (a <= to) return Ring(p, c, r, halfWidth);
  const vec2 e0 = c + r * vec2(std::cos(from), std::sin(from));
  const vec2 e1 = c + r * vec2(std::cos(to), std::sin(to));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

// Alternates outer and inner vertices counter-clockwise, ready for Polygon. The default rotation
// puts the first tip straight up; five points give ten vertices, 36 degrees apart.
std::vector<vec2> StarPoints(vec2 c, float outer, float inner, int points, float rotation = kPi / 2.0f) {
  std::vector<vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = rotation + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + r * vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// Turns counter-clockwise for a positive angle. Applied to a sample point instead of a shape, it
// turns the drawn shape the other way.
vec2 Rot(vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// ---- [SECTION] painter ----

class Painter {
 public:
  // px_ is the width of one pixel in icon space, which spans 2 units: 0.015625 at size 128. The
  // canvas starts fully transparent.
  explicit Painter(int size) : size_(size), px_(2.0f / static_cast<float>(size)), rgba_(size * size, vec4(0.0f)) {}

  // Paints a shape over what is there; the edge is anti-aliased over one pixel.
  void Fill(const std::function<float(vec2)>& sdf, vec4 color) {
    ForEach([&](vec2 p, vec4& dst) {
      // The distance in pixels becomes coverage: 1 from half a pixel inside, 0.5 on the edge, 0
      // from half a pixel outside. This holds only if the sdf returns icon-space distances, so a
      // shape computed in scaled coordinates must scale its result back.
      const float cov = std::clamp(0.5f - sdf(p) / px_, 0.0f, 1.0f);
      Over(dst, vec4(vec3(color), color.a * cov));
    });
  }
  // Paints with a per-pixel alpha (soft glows).
  void Soft(const std::function<float(vec2)>& alpha, vec4 color) {
    ForEach([&](vec2 p, vec4& dst) { Over(dst, vec4(vec3(color), color.a * std::clamp(alpha(p), 0.0f, 1.0f))); });
  }
  // Cuts a shape out of everything painted so far.
  void Erase(const std::function<float(vec2)>& sdf) {
    ForEach([&](vec2 p, vec4& dst) {
      const float cov = std::clamp(0.5f - sdf(p) / px_, 0.0f, 1.0f);
      // Only alpha drops and the colour stays. Later fills still paint over the hole, so the order
      // of Erase and Fill matters.
      dst.a *= 1.0f - cov;
    });
  }

  void Into(Image& img) const {
    img.width = img.height = size_;
    // Four bytes per pixel, in the same row order as rgba_.
    img.rgba.resize(static_cast<size_t>(size_ * size_ * 4));
    for (size_t i = 0; i < rgba_.size(); ++i) {
      // Written as straight alpha, not premultiplied. Adding 0.5 before the cast rounds to
      // nearest, so 0.5 is stored as 128.
      const vec4 c = rgba_[i];
      // Transparent texels keep their colour so linear filtering does not darken edges.
      img.rgba[i * 4 + 0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.rgba[i * 4 + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.rgba[i * 4 + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.rgba[i * 4 + 3] = static_cast<uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }

 private:
  using vec3 = glm::vec3;
  static void Over(vec4& dst, vec4 src) {
    // The "over" operator for straight alpha: the layer below contributes only through what the
    // new one leaves uncovered.
    const float a = src.a + dst.a * (1.0f - src.a);
    // Nothing covers the pixel yet, so dividing by a would fail. Taking the source colour at zero
    // alpha gives the surroundings of a shape its own colour, not black, for filtering to blend
    // with.
    if (a <= 0.0f) {
      dst = vec4(vec3(src), 0.0f);
      return;
    }
    // Dividing by a undoes the alpha weighting. White at half coverage over an empty pixel gives
    // 0.5 / 0.5 = 1, so the edge stays white and only its alpha is halved.
    const vec3 c = (vec3(src) * src.a + vec3(dst) * dst.a * (1.0f - src.a)) / a;
    dst = vec4(c, a);
  }
  // Calls fn for each pixel with the pixel centre in icon space, never its corner, and with the
  // stored colour to change in place.
  void ForEach(const std::function<void(vec2, vec4&)>& fn) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        // Row 0 is the top of the image; icon space has y up.
        const vec2 p((static_cast<float>(x) + 0.5f) * px_ - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * px_);
        fn(p, rgba_[static_cast<size_t>(y * size_ + x)]);
      }
  }
  int size_;
  float px_;
  std::vector<vec4> rgba_;
};

const vec4 kWhite(1.0f);

// ---- [SECTION] pictograms ----

void Speaker(Painter& g) {
  // The box reaches x -0.37 and the cone starts at -0.45 with the same half height of 0.22, so
  // they overlap and no seam shows.
  g.Fill([](vec2 p) { return Box(p, {-0.55f, 0.0f}, {0.18f, 0.22f}, 0.04f); }, kWhite);
  g.Fill(
      [](vec2 p) {
        return Polygon(p, {{-0.45f, 0.22f}, {-0.1f, 0.55f}, {-0.1f, -0.55f}, {-0.45f, -0.22f}});
      },
      kWhite);
}

void Phone(Painter& g) {
  g.Fill(
      [](vec2 p) {
        // Subtracts the screen from the body, leaving a frame. The screen is shifted up by 0.02,
        // so the frame is 0.15 deep at the bottom but 0.11 at the top.
        return std::max(Box(p, {0, 0}, {0.3f, 0.55f}, 0.1f), -Box(p, {0, 0.02f}, {0.2f, 0.42f}, 0.04f));
      },
      kWhite);
  g.Fill([](vec2 p) { return Circle(p, {0.0f, -0.47f}, 0.04f); }, kWhite);
}

void Slash(Painter& g) {
  // Erases a wider line first, then paints a thinner one inside it, leaving a clear gap of 0.08 on
  // either side. It must therefore run after whatever it crosses out.
  g.Erase([](vec2 p) { return Segment(p, {-0.75f, 0.75f}, {0.75f, -0.75f}, 0.16f); });
  g.Fill([](vec2 p) { return Segment(p, {-0.75f, 0.75f}, {0.75f, -0.75f}, 0.08f); }, kWhite);
}

void Pictogram(IconKind kind, Painter& g) {
  switch (kind) {
    case IconKind::Circle:
      // The radius stays just under 1 so that the anti-aliased rim is not clipped by the image
      // border.
      g.Fill([](vec2 p) { return Circle(p, {0, 0}, 0.985f); }, kWhite);
      break;
    case IconKind::RoundedRect: {
      // Converts the border from pixels to icon units: 48 * 2 / 128 = 0.75. The box itself fills
      // the image, so the corners end exactly where the slices begin.
      const float r = Icons::kRoundedRectBorder * 2.0f / static_cast<float>(Icons::kRoundedRectSize);
      g.Fill([r](vec2 p) { return Box(p, {0, 0}, {1.0f, 1.0f}, r); }, kWhite);
      break;
    }
    case IconKind::Coin: {
      // Layers go back to front: dark rim, bright face, inner ring, star. The upper layers sit
      // 0.03 higher than the rim, which leaves it 0.16 thick at the bottom and 0.10 at the top.
      g.Fill([](vec2 p) { return Circle(p, {0, 0}, 0.95f); }, vec4(0.80f, 0.50f, 0.05f, 1.0f));
      g.Fill([](vec2 p) { return Circle(p, {0, 0.03f}, 0.82f); }, vec4(1.00f, 0.80f, 0.18f, 1.0f));
      g.Fill([](vec2 p) { return Ring(p, {0, 0.03f}, 0.62f, 0.05f); }, vec4(0.90f, 0.62f, 0.08f, 1.0f));
      const auto star = StarPoints({0, 0.03f}, 0.42f, 0.18f, 5);  // once, not per pixel
      g.Fill([&](vec2 p) { return Polygon(p, star); }, vec4(1.0f, 0.93f, 0.55f, 1.0f));
      break;
    }
    case IconKind::SpeakerOn:
      Speaker(g);
      // Both waves share a centre at the front of the cone and differ only in radius, so they stay
      // concentric.
      g.Fill([](vec2 p) { return Arc(p, {-0.1f, 0}, 0.32f, 0.06f, -0.9f, 0.9f); }, kWhite);
      g.Fill([](vec2 p) { return Arc(p, {-0.1f, 0}, 0.58f, 0.06f, -0.9f, 0.9f); }, kWhite);
      break;
    case IconKind::SpeakerOff:
      Speaker(g);
      g.Fill([](vec2 p) { return Segment(p, {0.15f, 0.25f}, {0.65f, -0.25f}, 0.07f); }, kWhite);
      g.Fill([](vec2 p) { return Segment(p, {0.15f, -0.25f}, {0.65f, 0.25f}, 0.07f); }, kWhite);
      break;
    case IconKind::VibrationOn:
    case IconKind::VibrationOff:
      Phone(g);
      for (float side : {-1.0f, 1.0f}) {
        g.Fill(
            [side](vec2 p) {
              // The zigzag is defined for the right side only; flipping the sample's x draws its
              // mirror image on the left.
              const vec2 q(p.x * side, p.y);
              return std::min({Segment(q, {0.45f, 0.3f}, {0.6f, 0.15f}, 0.045f),
                               Segment(q, {0.6f, 0.15f}, {0.45f, 0.0f}, 0.045f),
                               Segment(q, {0.45f, 0.0f}, {0.6f, -0.15f}, 0.045f),
                               Segment(q, {0.6f, -0.15f}, {0.45f, -0.3f}, 0.045f)});
            },
            kWhite);
      }
      // Comes last so that the slash cuts through the phone and both zigzags.
      if (kind == IconKind::VibrationOff) Slash(g);
      break;
    case IconKind::Play:
      // Subtracting 0.06 from the distance grows the triangle by that much and rounds its corners;
      // the right tip ends at x 0.76.
      g.Fill([](vec2 p) { return Polygon(p, {{-0.45f, 0.65f}, {0.7f, 0.0f}, {-0.45f, -0.65f}}) - 0.06f; }, kWhite);
      break;
    case IconKind::Restart:
      // The arc covers 1.65 pi, leaving a gap of about 63 degrees on the right, just before its
      // starting angle.
      g.Fill([](vec2 p) { return Arc(p, {0, 0}, 0.55f, 0.1f, 0.5f, 0.5f + 1.65f * kPi); }, kWhite);
      g.Fill(
          [](vec2 p) {
            // The point on the ring at the arc's starting angle. The arrowhead is built around it
            // and points into the gap, so the radius 0.55 and the angle 0.5 must change together
            // with the arc.
            const vec2 tip(0.55f * std::cos(0.5f), 0.55f * std::sin(0.5f));
            return Polygon(p, {tip + vec2(-0.28f, 0.05f), tip + vec2(0.24f, 0.14f), tip + vec2(0.05f, -0.36f)});
          },
          kWhite);
      break;
    case IconKind::Lock:
      g.Fill([](vec2 p) { return Arc(p, {0, 0.2f}, 0.32f, 0.09f, 0.0f, kPi); }, kWhite);
      // The legs run down to y 0 while the body's top is at 0.12, so they end hidden inside it.
      g.Fill([](vec2 p) { return Segment(p, {-0.32f, 0.2f}, {-0.32f, 0.0f}, 0.09f); }, kWhite);
      g.Fill([](vec2 p) { return Segment(p, {0.32f, 0.2f}, {0.32f, 0.0f}, 0.09f); }, kWhite);
      g.Fill([](vec2 p) { return Box(p, {0, -0.3f}, {0.55f, 0.42f}, 0.1f); }, kWhite);
      // The keyhole is a circle joined with a slot. It is cut last, since filling the body
      // afterwards would close it.
      g.Erase([](vec2 p) { return std::min(Circle(p, {0, -0.22f}, 0.11f), Box(p, {0, -0.42f}, {0.05f, 0.16f})); });
      break;
    case IconKind::Star: {
      // The centre is lowered because a five-pointed star reaches further up than down: its top
      // tip is 0.95 from the centre, its lowest points only about 0.77.
      const auto star = StarPoints({0, -0.05f}, 0.95f, 0.42f, 5);
      g.Fill([&](vec2 p) { return Polygon(p, star) - 0.03f; }, kWhite);
      break;
    }
    case IconKind::Check:
      g.Fill(
          [](vec2 p) {
            // Both strokes share an end point and a radius, so the corner joins as a smooth round.
            return std::min(Segment(p, {-0.6f, 0.0f}, {-0.2f, -0.45f}, 0.13f),
                            Segment(p, {-0.2f, -0.45f}, {0.65f, 0.5f}, 0.13f));
          },
          kWhite);
      break;
    case IconKind::Cross:
      g.Fill(
          [](vec2 p) {
            return std::min(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f),
                            Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
          },
          kWhite);
      break;
    case IconKind::GlowRing:
      g.Soft(
          [](vec2 p) {
            // A bell curve across the radius: full strength at 0.68, down to 1/e at 0.2 to either
            // side.
            const float d = (glm::length(p) - 0.68f) / 0.2f;
            // At radius 1 about 8 percent of the glow is left; the cut removes the rest, which
            // would otherwise show in the image corners.
            return std::exp(-d * d) * (glm::length(p) < 1.0f ? 1.0f : 0.0f);
          },
          kWhite);
      break;
    case IconKind::AdVideo:
      g.Fill([](vec2 p) { return Box(p, {-0.15f, 0}, {0.5f, 0.38f}, 0.12f); }, kWhite);
      g.Fill([](vec2 p) { return Polygon(p, {{0.35f, 0.0f}, {0.85f, 0.35f}, {0.85f, -0.35f}}) - 0.03f; }, kWhite);
      // Punches a play symbol through the camera body, so whatever lies behind the icon shows
      // there.
      g.Erase([](vec2 p) { return Polygon(p, {{-0.3f, 0.2f}, {0.05f, 0.0f}, {-0.3f, -0.2f}}); });
      break;
    default:
      break;
  }
}

// ---- [SECTION] arrow kinds ----

struct ArrowLook {
  // LookFor fills these by position, so their order matters there.
  vec4 shaft, head, fletch;
};

void Arrow(Painter& g, const ArrowLook& look) {
  // Points from the lower left to the upper right, which keeps the upper-left corner free for the
  // emblem.
  const vec2 tail(-0.78f, -0.78f), tip(0.82f, 0.82f);
  // The shaft stops at (0.62, 0.62), inside the head that is painted over it, so its round end
  // never shows beyond the tip.
  g.Fill([&](vec2 p) { return Segment(p, tail, tip - vec2(0.2f), 0.05f); }, look.shaft);
  g.Fill(
      [&](vec2 p) {
        return Polygon(p, {tip, tip + vec2(-0.42f, -0.14f), tip + vec2(-0.14f, -0.42f)}) - 0.02f;
      },
      look.head);
  // Two pairs of feathers, 0.17 apart in x and y. The second polygon of each pair is the first
  // with x and y swapped, its mirror image across the shaft.
  for (float k : {0.0f, 0.17f}) {
    const vec2 a = tail + vec2(k + 0.05f);
    g.Fill(
        [a](vec2 p) {
          return std::min(Polygon(p, {a, a + vec2(0.22f, 0.22f), a + vec2(0.02f, 0.3f), a + vec2(-0.12f, 0.14f)}),
                          Polygon(p, {a, a + vec2(0.22f, 0.22f), a + vec2(0.3f, 0.02f), a + vec2(0.14f, -0.12f)}));
        },
        look.fletch);
  }
}

// Emblems sit in the free upper-left corner, centred at c with unit size s.
void Emblem(IconKind kind, Painter& g) {
  const vec2 c(-0.42f, 0.42f);
  const float s = 0.5f;
  // Maps icon space to emblem space, where the emblem spans roughly -1 to 1: the icon point
  // (-0.42, 0.92) becomes (0, 1). Distances measured there are twice too large, so each shape
  // multiplies its result by s; without that the edges would be anti-aliased over half a pixel.
  auto local = [c, s](vec2 p) { return (p - c) / s; };
  switch (kind) {
    case IconKind::ArrowFlame:
      // The large orange flame comes first, then a yellow one at 0.6 of its size on top.
      for (const auto& layer :
           {std::pair{1.0f, vec4(1.0f, 0.38f, 0.05f, 1.0f)}, std::pair{0.6f, vec4(1.0f, 0.85f, 0.2f, 1.0f)}}) {
        const float scale = layer.first;
        const vec4 col = layer.second;
        g.Fill(
            [=](vec2 p) {
              // The offset lowers the smaller flame so that it sits near the base. At scale 0.6 it
              // adds 0.14, which puts its tip at 0.52 and its bottom at -0.56 in emblem space.
              // Both zooms are undone by s * scale below.
              const vec2 q = local(p) / scale + vec2(0.0f, 0.35f * (1.0f - scale));
              return std::min(Circle(q, {0, -0.3f}, 0.5f),
                              Polygon(q, {{-0.48f, -0.15f}, {0.0f, 1.0f}, {0.48f, -0.15f}})) *
                     s * scale;
            },
            col);
      }
      break;
    case IconKind::ArrowSnowflake:
      g.Fill(
          [=](vec2 p) {
            const vec2 q = local(p);
            float d = 1e9f;
            // Three bars through the centre, 60 degrees apart, make the six arms. Each arm gets
            // two twigs that branch off at 0.55 and lean outward by 0.7 radians.
            for (int i = 0; i < 3; ++i) {
              const float a = static_cast<float>(i) * kPi / 3.0f;
              const vec2 dir(std::cos(a), std::sin(a));
              d = std::min(d, Segment(q, -dir * 0.9f, dir * 0.9f, 0.09f));
              for (float side : {-1.0f, 1.0f}) {
                const vec2 b = dir * 0.55f * side;
                d = std::min(d, Segment(q, b, b + Rot(dir * side, 0.7f) * 0.3f, 0.07f));
                d = std::min(d, Segment(q, b, b + Rot(dir * side, -0.7f) * 0.3f, 0.07f));
              }
            }
            return d * s;
          },
          vec4(0.55f, 0.85f, 1.0f, 1.0f));
      break;
    case IconKind::ArrowBolt:
      g.Fill(
          [=](vec2 p) {
            return Polygon(
                       local(p),
                       {{0.25f, 1.0f}, {-0.5f, -0.1f}, {-0.05f, -0.1f}, {-0.3f, -1.0f}, {0.5f, 0.2f}, {0.05f, 0.2f}}) *
                   s;
          },
          vec4(1.0f, 0.9f, 0.15f, 1.0f));
      break;
    case IconKind::ArrowSwirl:
      g.Fill(
          [=](vec2 p) {
            const vec2 q = local(p);
            // Three open arcs of shrinking radius, with slightly shifted centres and different
            // gaps, so they read as a spiral and not as concentric rings.
            return std::min({Arc(q, {0, 0}, 0.8f, 0.1f, 0.0f, 1.4f * kPi),
                             Arc(q, {0.1f, 0}, 0.5f, 0.1f, 0.8f, 2.0f * kPi),
                             Arc(q, {0.05f, 0.05f}, 0.22f, 0.09f, 0.0f, 1.5f * kPi)}) *
                   s;
          },
          vec4(0.75f, 0.95f, 0.95f, 1.0f));
      break;
    case IconKind::ArrowMagicStar: {
      // Both outlines are built once here, not per pixel. The lambdas may capture them by
      // reference because Fill runs them before it returns.
      const auto big = StarPoints({0, 0}, 0.95f, 0.28f, 4), small = StarPoints({0.75f, 0.7f}, 0.3f, 0.1f, 4);
      g.Fill([&](vec2 p) { return Polygon(local(p), big) * s; }, vec4(0.95f, 0.45f, 1.0f, 1.0f));
      g.Fill([&](vec2 p) { return Polygon(local(p), small) * s; }, vec4(1.0f, 0.8f, 1.0f, 1.0f));
      break;
    }
    case IconKind::ArrowPlanet:
      g.Fill([=](vec2 p) { return Circle(local(p), {0, 0}, 0.55f) * s; }, vec4(0.45f, 0.4f, 1.0f, 1.0f));
      g.Fill(
          [=](vec2 p) {
            // Turning the sample by -0.45 tilts the ring by +0.45, counter-clockwise.
            vec2 q = Rot(local(p), -0.45f);
            q.y *= 3.0f;
            // Stretching y by 3 turns a circle of radius 0.9 into an ellipse 0.3 high, and
            // dividing by 3 restores the distance where the ring crosses its short axis. Along the
            // long axis the division shrinks the distance, so the half width grows from 0.03 there
            // to 0.09 at the far ends.
            const float d = std::fabs(glm::length(q) - 0.9f) / 3.0f - 0.03f;
            return d * s;
          },
          vec4(0.8f, 0.75f, 1.0f, 1.0f));
      break;
    case IconKind::ArrowHalo:
      g.Fill(
          [=](vec2 p) {
            vec2 q = local(p);
            // The same flattening as the planet's ring without the tilt: half width 0.05 at the
            // top and bottom, 0.13 at the sides.
            q.y *= 2.6f;
            return (std::fabs(glm::length(q) - 0.8f) / 2.6f - 0.05f) * s;
          },
          vec4(1.0f, 0.88f, 0.35f, 1.0f));
      break;
    case IconKind::ArrowDragon:
      g.Fill(
          [=](vec2 p) {
            const vec2 q = local(p);
            // The outline is concave, with notches along the lower edge; Polygon's crossing count
            // handles that without splitting it.
            const float wing = Polygon(q, {{-1.0f, 0.9f},
                                           {0.9f, 0.2f},
                                           {0.4f, -0.1f},
                                           {0.3f, -0.6f},
                                           {-0.1f, -0.3f},
                                           {-0.4f, -0.8f},
                                           {-0.6f, -0.2f},
                                           {-1.0f, -0.3f}});
            return wing * s;
          },
          vec4(0.2f, 0.75f, 0.3f, 1.0f));
      break;
    case IconKind::ArrowDemonHorns:
      for (float side : {-1.0f, 1.0f}) {
        g.Fill(
            [=](vec2 p) {
              vec2 q = local(p);
              // Mirrors around the emblem's own centre, not the icon's, because q is already in
              // emblem space.
              q.x *= side;
              // A horn: the part of a thick ring between two angles, tapering by a cut.
              const float horn =
                  std::max(Arc(q, {0.95f, -0.3f}, 0.75f, 0.16f, 1.6f, 2.9f), -Circle(q, {0.55f, 0.65f}, 0.25f));
              return horn * s;
            },
            vec4(0.85f, 0.1f, 0.12f, 1.0f));
      }
      break;
    // ArrowPlain ends up here and stays without an emblem.
    default:
      break;
  }
}

ArrowLook LookFor(IconKind kind) {
  const vec4 wood(0.62f, 0.42f, 0.22f, 1.0f), steel(0.82f, 0.85f, 0.9f, 1.0f), red(0.85f, 0.2f, 0.2f, 1.0f);
  switch (kind) {
    case IconKind::ArrowFlame:
      return {wood, vec4(1.0f, 0.45f, 0.1f, 1.0f), vec4(1.0f, 0.75f, 0.2f, 1.0f)};
    case IconKind::ArrowSnowflake:
      return {vec4(0.7f, 0.9f, 1.0f, 1.0f), vec4(0.45f, 0.8f, 1.0f, 1.0f), kWhite};
    case IconKind::ArrowBolt:
      return {wood, vec4(1.0f, 0.9f, 0.2f, 1.0f), vec4(0.3f, 0.6f, 1.0f, 1.0f)};
    case IconKind::ArrowSwirl:
      return {wood, steel, vec4(0.6f, 0.9f, 0.85f, 1.0f)};
    case IconKind::ArrowMagicStar:
      return {vec4(0.55f, 0.3f, 0.75f, 1.0f), vec4(0.95f, 0.5f, 1.0f, 1.0f), vec4(1.0f, 0.8f, 1.0f, 1.0f)};
    case IconKind::ArrowPlanet:
      return {vec4(0.25f, 0.2f, 0.55f, 1.0f), vec4(0.55f, 0.5f, 1.0f, 1.0f), vec4(0.9f, 0.9f, 1.0f, 1.0f)};
    case IconKind::ArrowHalo:
      return {vec4(0.95f, 0.9f, 0.75f, 1.0f), vec4(1.0f, 0.85f, 0.3f, 1.0f), kWhite};
    case IconKind::ArrowDragon:
      return {vec4(0.3f, 0.35f, 0.2f, 1.0f), vec4(0.3f, 0.85f, 0.35f, 1.0f), vec4(0.9f, 0.3f, 0.1f, 1.0f)};
    case IconKind::ArrowDemonHorns:
      return {vec4(0.25f, 0.1f, 0.12f, 1.0f), vec4(0.9f, 0.15f, 0.1f, 1.0f), vec4(0.3f, 0.05f, 0.05f, 1.0f)};
    default:
      // Used for ArrowPlain, and for an arrow kind that has no case of its own yet.
      return {wood, steel, red};
  }
}

bool IsArrow(IconKind kind) {
  // Relies on the enum order: a new arrow kind must stand between these two, or it would be sent
  // to Pictogram and drawn empty.
  return kind >= IconKind::ArrowPlain && kind <= IconKind::ArrowDemonHorns;
}

}  // namespace

// ---- [SECTION] registry ----

const char* Icons::Name(IconKind kind) {
  // Indexed by the enum value. The assertion below catches a missing or extra name but not a
  // swapped pair, so keep both lists in the same order.
  static const char* const kNames[] = {"circle",
                                       "rounded_rect",
                                       "coin",
                                       "speaker_on",
                                       "speaker_off",
                                       "vibration_on",
                                       "vibration_off",
                                       "play",
                                       "restart",
                                       "lock",
                                       "star",
                                       "check",
                                       "cross",
                                       "glow_ring",
                                       "ad_video",
                                       "arrow_plain",
                                       "arrow_flame",
                                       "arrow_snowflake",
                                       "arrow_bolt",
                                       "arrow_swirl",
                                       "arrow_magic_star",
                                       "arrow_planet",
                                       "arrow_halo",
                                       "arrow_dragon",
                                       "arrow_demon_horns"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(IconKind::Count));
  const int i = static_cast<int>(kind);
  // Count and values outside the enum give "unknown" instead of reading past the table.
  return (i >= 0 && i < static_cast<int>(IconKind::Count)) ? kNames[i] : "unknown";
}

// Shapes are defined in icon units, so the size changes only the sharpness. RoundedRect is the
// exception to keep in mind: its radius is derived from its pixel size.
int Icons::SizeOf(IconKind kind) {
  if (kind == IconKind::RoundedRect) return kRoundedRectSize;
  if (kind == IconKind::Circle || kind == IconKind::GlowRing) return 256;
  return 128;
}

uint32_t Icons::Get(IconKind kind) {
  // Count is not an icon, and it would index one past the end of the cache.
  if (kind == IconKind::Count) return 0;
  // Checked by name so that a cleared registry (tests) simply regenerates; the fast path does
  // not allocate (images are looked up every frame).
  static uint32_t cache[static_cast<int>(IconKind::Count)] = {};
  // A reference, so the assignments to id below also update the cache.
  uint32_t& id = cache[static_cast<int>(kind)];
  if (id != 0) {
    const Image* img = ImageRegistry::Get(id);
    // After a clear, the cached id may belong to another image, so being found is not enough. The
    // prefix and the name are compared separately to avoid building the joined string.
    if (img && img->name.size() > 5 && img->name.compare(0, 5, "icon:") == 0 &&
        img->name.compare(5, std::string::npos, Name(kind)) == 0)
      return id;
  }
  const std::string name = std::string("icon:") + Name(kind);
  // The cache missed, but the registry may still hold the icon under its name; reusing that entry
  // avoids a duplicate.
  id = ImageRegistry::Find(name);
  if (id != 0) return id;
  // The id and size now, the pixels when something first draws the icon: painting is by far
  // the dearest part of building the UI, and a headless game never draws.
  Image img;
  // The same SizeOf value is used by the painter, so the size announced now matches the pixels
  // delivered later.
  img.width = img.height = SizeOf(kind);
  img.name = name;
  // Captures kind by value because the painter runs after this call has returned.
  img.painter = [kind](Image& into) {
    Painter g(SizeOf(kind));
    if (IsArrow(kind)) {
      Arrow(g, LookFor(kind));
      // After the arrow, so the emblem lies on top where the two touch.
      Emblem(kind, g);
    } else {
      Pictogram(kind, g);
    }
    g.Into(into);
  };
  id = ImageRegistry::Add(std::move(img));
  return id;
}

}  // namespace engine
