/*
 * Builds an image's triangles. Populate picks the source and border for the shape, fits the
 * rectangle to the aspect ratio, cuts it into one quad or up to nine, then applies the fill.
 * Linear fills crop each quad, while a radial fill fans one uncut quad from its centre. Geometry
 * stays in the rect's local units until ctx.world maps it to screen pixels.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Image.h"
#include "engine/ui/Icons.h"
#include "engine/ui/UIDrawBuilder.h"
#include "engine/ui/UIRect.h"

namespace engine {
namespace {

struct Quad {
  glm::vec2 min, max;  // local units
  glm::vec2 uv0, uv1;  // at min and at max
};

// Crops a quad to [lo, hi] on one axis, interpolating its uv.
bool Crop(Quad& q, int axis, float lo, float hi) {
  const float a = q.min[axis], b = q.max[axis];
  const float na = std::max(a, lo), nb = std::min(b, hi);
  // Leaving here when nothing remains also guarantees that span is positive for the divisions
  // below.
  if (nb <= na) return false;
  const float span = b - a;
  // Both uv ends are copied before either is overwritten. Cropping 0..100 with uv 0..1 at hi = 25
  // gives max 25 and uv1 0.25.
  const float ua = q.uv0[axis], ub = q.uv1[axis];
  q.uv0[axis] = ua + (ub - ua) * ((na - a) / span);
  q.uv1[axis] = ua + (ub - ua) * ((nb - a) / span);
  q.min[axis] = na;
  q.max[axis] = nb;
  return true;
}

glm::vec2 Rotate(glm::vec2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float Cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// A pie of one quad: from the origin direction, sweeping `sweep` radians.
void RadialFill(UIDrawBuilder& out, const glm::mat4& world, const Quad& q, int origin, bool clockwise, float fill,
                uint32_t color) {
  constexpr float kTau = 6.28318530718f;
  // Origins 0 to 3 start at the bottom, right, top and left, with y up.
  const glm::vec2 start[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const glm::vec2 s = start[std::clamp(origin, 0, 3)];
  const glm::vec2 c = (q.min + q.max) * 0.5f;
  const glm::vec2 h = (q.max - q.min) * 0.5f;
  if (h.x <= 0.0f || h.y <= 0.0f) return;
  const float sweep = kTau * std::clamp(fill, 0.0f, 1.0f);
  const float sign = clockwise ? -1.0f : 1.0f;  // y up: clockwise is a negative rotation
  // Follows direction d from the centre to the first side it meets. With half size 50 x 20, a 45
  // degree ray stops at offset (20, 20). Components near zero are skipped to avoid dividing by
  // them.
  auto boundary = [&](glm::vec2 d) {
    float t = 1e30f;
    if (std::fabs(d.x) > 1e-6f) t = std::min(t, h.x / std::fabs(d.x));
    if (std::fabs(d.y) > 1e-6f) t = std::min(t, h.y / std::fabs(d.y));
    return c + d * t;
  };
  auto offsetOf = [&](glm::vec2 v) {  // angle from s in the sweep direction, 0..tau
    // atan2 yields -pi..pi, so negative angles are wrapped. Clockwise from the top of a square,
    // the top right corner is at pi/4 and the top left at 7pi/4.
    float a = std::atan2(Cross(s, v), glm::dot(s, v)) * sign;
    if (a < 0.0f) a += kTau;
    return a;
  };
  float cornerOffset[4];
  const glm::vec2 corners[4] = {q.min, {q.min.x, q.max.y}, q.max, {q.max.x, q.min.y}};
  for (int i = 0; i < 4; ++i) cornerOffset[i] = offsetOf(corners[i] - c);
  int order[4] = {0, 1, 2, 3};
  // The fan must meet the corners in sweep order, which changes with origin and direction.
  std::sort(order, order + 4, [&](int a, int b) { return cornerOffset[a] < cornerOffset[b]; });

  auto uvAt = [&](glm::vec2 p) {
    const glm::vec2 t = (p - q.min) / (q.max - q.min);
    return q.uv0 + (q.uv1 - q.uv0) * t;
  };
  auto vertex = [&](glm::vec2 p) { return out.AddVertex(ToScreen(world, p), uvAt(p), color); };
  const uint32_t centre = vertex(c);
  uint32_t prev = vertex(boundary(s));
  for (int i : order) {
    // Corners outside the sweep add no triangle. A clockwise quarter from the top of a square
    // passes only the top right corner, giving two triangles that end at the middle of the right
    // side.
    if (cornerOffset[i] <= 0.0f || cornerOffset[i] >= sweep) continue;
    const uint32_t v = vertex(corners[i]);
    out.AddTriangle(centre, prev, v);
    prev = v;
  }
  const uint32_t last = vertex(boundary(Rotate(s, sweep * sign)));
  out.AddTriangle(centre, prev, last);
}

}  // namespace

void UIImage::SetFillAmount(float f) {
  fillAmount_ = std::clamp(f, 0.0f, 1.0f);
}

TweenRef UIImage::DoFillAmount(float end, float duration, bool unscaled) {
  // Writes through SetFillAmount, so an easing that overshoots still stays within 0..1.
  return Tweens::To<float>([this] { return fillAmount_; }, [this](float v) { SetFillAmount(v); }, end, duration)
      .SetTarget(this)
      .SetUpdate(unscaled);
}

glm::vec2 UIImage::imageSize() const {
  if (const Image* img = ImageRegistry::Get(image)) return glm::vec2(img->width, img->height);
  return glm::vec2(0.0f);
}

void UIImage::SetNativeSize() {
  const glm::vec2 s = imageSize();
  // An id without an image reports size zero, and the rect then keeps its size.
  if (s.x <= 0.0f) return;
  if (UIRect* r = gameObject()->GetComponent<UIRect>()) r->SetSize(s);
}

void UIImage::Populate(UIDrawBuilder& out, UIRect& rect, const UIDrawContext& ctx) {
  const glm::vec4 r = rect.rect();
  glm::vec2 min(r.x, r.y), max(r.x + r.z, r.y + r.w);
  if (max.x <= min.x || max.y <= min.y) return;
  const glm::vec4 c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  const uint32_t color = PackColor(c);

  uint32_t img = image;
  glm::vec4 border = sliceBorder;
  float bscale = sliceScale;
  if (shape == UIImageShape::Circle) {
    img = Icons::Get(IconKind::Circle);
    border = glm::vec4(0.0f);
  } else if (shape == UIImageShape::RoundedRect) {
    img = Icons::Get(IconKind::RoundedRect);
    const float b = Icons::kRoundedRectBorder;
    border = glm::vec4(b);
    // Scales the icon's border so that b * bscale equals cornerRadius in local units; a negative
    // radius counts as zero.
    bscale = std::max(cornerRadius, 0.0f) / b;
  }
  const Image* src = ImageRegistry::Get(img);
  // An id that does not resolve is drawn as plain white in the same colour; without src, aspect
  // fitting and slicing are skipped too.
  if (!src) img = 0;

  if (preserveAspect && src && src->width > 0 && src->height > 0) {
    const float want = static_cast<float>(src->width) / static_cast<float>(src->height);
    const glm::vec2 size = max - min;
    const glm::vec2 centre = (min + max) * 0.5f;
    glm::vec2 fit = size;
    // Shrinks the side that is too long and keeps the centre: a square image in a 200 x 100 rect
    // is drawn 100 x 100.
    if (size.x / size.y > want)
      fit.x = size.y * want;
    else
      fit.y = size.x / want;
    min = centre - fit * 0.5f;
    max = centre + fit * 0.5f;
  }

  // uv y runs down the image, local y up: the bottom of a quad samples v = 1.
  Quad quads[9];
  int n = 0;
  // Radial fills are excluded because they use quads[0] alone, which must then be the whole
  // rectangle.
  const bool sliced = src && border != glm::vec4(0.0f) && fillMethod != UIFillMethod::Radial360;
  if (!sliced) {
    quads[n++] = {min, max, {0.0f, 1.0f}, {1.0f, 0.0f}};
  } else {
    const glm::vec2 isz(static_cast<float>(src->width), static_cast<float>(src->height));
    float L = border.x * bscale, B = border.y * bscale, R = border.z * bscale, T = border.w * bscale;
    const glm::vec2 size = max - min;
    // Opposite borders that do not fit shrink by one factor: 30 + 30 in a width of 40 becomes 20 +
    // 20, leaving no room for the middle column.
    if (L + R > size.x && L + R > 0.0f) {
      const float k = size.x / (L + R);
      L *= k;
      R *= k;
    }
    if (B + T > size.y && B + T > 0.0f) {
      const float k = size.y / (B + T);
      B *= k;
      T *= k;
    }
    const float xs[4] = {min.x, min.x + L, max.x - R, max.x};
    // Uses the unscaled border, in texels: bscale changes how large the corners are drawn, not
    // which part of the image they show.
    const float us[4] = {0.0f, border.x / isz.x, 1.0f - border.z / isz.x, 1.0f};
    const float ys[4] = {min.y, min.y + B, max.y - T, max.y};
    const float vs[4] = {1.0f, 1.0f - border.y / isz.y, border.w / isz.y, 0.0f};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          quads[n++] = {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}};
  }

  out.SetState(img, false, ctx.clip);
  const float fill = fillAmount_;
  if (fillMethod == UIFillMethod::Radial360) {
    if (fill <= 0.0f) return;
    // A full circle needs no fan, so the plain quad is drawn.
    if (fill >= 1.0f) {
      out.AddQuad(ctx.world, quads[0].min, quads[0].max, quads[0].uv0, quads[0].uv1, color);
    } else {
      RadialFill(out, ctx.world, quads[0], fillOrigin, fillClockwise, fill, color);
    }
    return;
  }
  int axis = -1;
  float lo = -1e30f, hi = 1e30f;
  if (fillMethod == UIFillMethod::Horizontal || fillMethod == UIFillMethod::Vertical) {
    if (fill <= 0.0f) return;
    axis = fillMethod == UIFillMethod::Horizontal ? 0 : 1;
    // Measured over the whole fitted rectangle, not per quad, so a sliced image is cut along one
    // straight line. For 0..200 at fill 0.25, origin 0 keeps 0..50 and other origins keep
    // 150..200.
    const float a = min[axis], b = max[axis];
    if (fillOrigin == 0)
      hi = a + (b - a) * fill;
    else
      lo = b - (b - a) * fill;
  }
  for (int i = 0; i < n; ++i) {
    Quad q = quads[i];
    // Skips quads that lie wholly beyond the cut; axis stays -1 when there is no linear fill.
    if (axis >= 0 && !Crop(q, axis, lo, hi)) continue;
    out.AddQuad(ctx.world, q.min, q.max, q.uv0, q.uv1, color);
  }
}

}  // namespace engine
