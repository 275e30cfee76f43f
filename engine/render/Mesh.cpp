/*
 * Builds flat-shaded triangle lists from code. The shape builders work out corner points and pass
 * them to AddTriangle, directly or through AddQuad, which computes the face normal and uses an
 * outward hint to settle the winding, so builders need not order corners carefully. Combine then
 * merges finished meshes, baking each part's matrix and tint into the vertices. Bounds are not
 * kept up to date while vertices are added, so RecalculateBounds has to run after the last
 * position change.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, not 127. The clamp keeps
// a channel from spilling into its neighbour's bits.
uint32_t PackRgba8(const glm::vec4& c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

glm::vec4 UnpackRgba8(uint32_t c) {
  return glm::vec4(static_cast<float>(c & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                   static_cast<float>((c >> 16) & 0xFF), static_cast<float>(c >> 24)) /
         255.0f;
}

void Mesh::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 hint, glm::vec2 uva, glm::vec2 uvb,
                       glm::vec2 uvc) {
  // The length of this cross product is twice the triangle's area, so a near-zero length means
  // there is no usable normal to divide out.
  glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-12f) return;  // degenerate (a pole of a sphere)
  n /= len;
  // Swapping two corners reverses the winding, so the normal is negated to match and the texture
  // coordinates move with their corners. A zero hint gives a dot product of 0 and leaves the order
  // alone.
  if (glm::dot(n, hint) < 0.0f) {
    std::swap(b, c);
    std::swap(uvb, uvc);
    n = -n;
  }
  vertices.push_back({a, n, uva});
  vertices.push_back({b, n, uvb});
  vertices.push_back({c, n, uvc});
}

// The corners must run around the outline, because the quad is split along the a-c diagonal. Each
// half is oriented by the hint on its own, and a half with no area is dropped by AddTriangle.
void Mesh::AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 hint) {
  AddTriangle(a, b, c, hint, {0, 0}, {1, 0}, {1, 1});
  AddTriangle(a, c, d, hint, {0, 0}, {1, 1}, {0, 1});
}

// Replaces the old vertex colours rather than multiplying them, so tints baked in by Combine are
// lost.
void Mesh::SetColor(const glm::vec4& color) {
  const uint32_t c = PackRgba8(color);
  for (auto& v : vertices) v.color = c;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex rather than the origin keeps the box tight for a mesh that lies
  // wholly to one side of it.
  boundsMin = boundsMax = vertices[0].position;
  for (auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

std::shared_ptr<Mesh> Mesh::CreateBox(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const glm::vec3 h = size * 0.5f;
  glm::vec3 p[8];
  // Bits 0, 1 and 2 of the index choose the positive side on X, Y and Z. Corner 5 (binary 101) is
  // therefore +X, -Y, +Z.
  for (int i = 0; i < 8; ++i) p[i] = glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  m->AddQuad(p[1], p[3], p[7], p[5], {1, 0, 0});
  m->AddQuad(p[0], p[4], p[6], p[2], {-1, 0, 0});
  m->AddQuad(p[2], p[6], p[7], p[3], {0, 1, 0});
  m->AddQuad(p[0], p[1], p[5], p[4], {0, -1, 0});
  m->AddQuad(p[4], p[5], p[7], p[6], {0, 0, 1});
  m->AddQuad(p[0], p[2], p[3], p[1], {0, 0, -1});
  m->RecalculateBounds();
  return m;
}

namespace {
glm::vec3 Spherical(float radius, float theta, float phi) {  // theta around Y, phi from +Y down
  return glm::vec3(radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                   radius * std::sin(phi) * std::sin(theta));
}
}  // namespace

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  // Fewer than three segments or two rings cannot enclose a volume, so smaller requests are
  // raised.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  const float pi = glm::pi<float>();
  for (int r = 0; r < rings; ++r) {
    const float p0 = pi * static_cast<float>(r) / static_cast<float>(rings);
    const float p1 = pi * static_cast<float>(r + 1) / static_cast<float>(rings);
    for (int s = 0; s < segments; ++s) {
      const float t0 = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
      const float t1 = 2 * pi * static_cast<float>(s + 1) / static_cast<float>(segments);
      glm::vec3 a = Spherical(radius, t0, p0), b = Spherical(radius, t1, p0);
      glm::vec3 c = Spherical(radius, t1, p1), d = Spherical(radius, t0, p1);
      // The sphere is centred on the origin, so the middle of a patch also serves as its outward
      // direction.
      const glm::vec3 hint = (a + b + c + d) * 0.25f;
      // In the first ring a and b meet at the top pole, and in the last ring c and d meet at the
      // bottom one, so each patch there needs just one triangle. Ten segments and seven rings give
      // 10 * (7 * 2 - 2) = 120 triangles.
      if (r > 0) m->AddTriangle(a, b, c, hint);
      if (r < rings - 1) m->AddTriangle(a, c, d, hint);
    }
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateIcosphere(float radius, int subdivisions, float jitter, uint32_t seed) {
  // The golden ratio: corners at (±1, ±t, 0) and its cyclic permutations form a regular
  // icosahedron, which is then scaled onto the unit sphere.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<glm::vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  std::vector<glm::ivec3> f = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (auto& p : v) p = glm::normalize(p);
  for (int s = 0; s < subdivisions; ++s) {
    std::vector<glm::ivec3> next;
    for (auto& tri : f) {
      int mid[3];
      for (int e = 0; e < 3; ++e) {
        glm::vec3 p = glm::normalize(v[static_cast<size_t>(tri[e])] + v[static_cast<size_t>(tri[(e + 1) % 3])]);
        // Neighbouring triangles share an edge, so its midpoint must resolve to the same index for
        // both. Duplicates would be jittered separately below and open cracks in the surface. The
        // search is linear, so cost climbs quickly with the subdivision count.
        auto it = std::find_if(v.begin(), v.end(), [&](const glm::vec3& q) { return glm::length(q - p) < 1e-5f; });
        if (it == v.end()) {
          v.push_back(p);
          mid[e] = static_cast<int>(v.size() - 1);
        } else {
          mid[e] = static_cast<int>(it - v.begin());
        }
      }
      // Three corner triangles and the middle one replace each triangle, so the count goes 20, 80,
      // 320 and so on.
      next.push_back({tri[0], mid[0], mid[2]});
      next.push_back({tri[1], mid[1], mid[0]});
      next.push_back({tri[2], mid[2], mid[1]});
      next.push_back({mid[0], mid[1], mid[2]});
    }
    f = std::move(next);
  }
  // The generator relies on unsigned wrap-around and on nothing but the seed, so the same
  // arguments reproduce the same rock.
  uint32_t state = seed * 747796405u + 2891336453u;
  auto rnd = [&state] {
    state = state * 747796405u + 2891336453u;
    uint32_t w = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return static_cast<float>((w >> 22u) ^ w) / 4294967295.0f;
  };
  // Each shared point moves along its own radius before the triangles are emitted. With radius 1
  // and jitter 0.2 the distances fall between 0.8 and 1.2; a jitter of 0 leaves a plain sphere.
  for (auto& p : v) p *= radius * (1.0f + jitter * (rnd() * 2.0f - 1.0f));
  auto m = std::make_shared<Mesh>();
  m->name = jitter > 0 ? "Rock" : "Icosphere";
  for (auto& tri : f) {
    const glm::vec3 a = v[static_cast<size_t>(tri.x)], b = v[static_cast<size_t>(tri.y)],
                    c = v[static_cast<size_t>(tri.z)];
    m->AddTriangle(a, b, c, a + b + c);
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float rb, float rt, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  segments = std::max(segments, 3);
  const float pi = glm::pi<float>(), y0 = -height * 0.5f, y1 = height * 0.5f;
  for (int s = 0; s < segments; ++s) {
    const float t0 = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
    const float t1 = 2 * pi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const glm::vec3 d0(std::cos(t0), 0, std::sin(t0)), d1(std::cos(t1), 0, std::sin(t1));
    // The mean of the two rim directions points straight out from the axis, which is enough to
    // orient sloping walls as well as upright ones.
    const glm::vec3 side = (d0 + d1) * 0.5f;
    if (rb > 0 || rt > 0) {
      // An end whose radius is zero or less shrinks to a point on the axis, so the wall needs one
      // triangle per segment instead of a quad. That end gets no cap below either.
      if (rt <= 0) {
        m->AddTriangle(d0 * rb + glm::vec3(0, y0, 0), d1 * rb + glm::vec3(0, y0, 0), glm::vec3(0, y1, 0), side);
      } else if (rb <= 0) {
        m->AddTriangle(d0 * rt + glm::vec3(0, y1, 0), d1 * rt + glm::vec3(0, y1, 0), glm::vec3(0, y0, 0), side);
      } else {
        m->AddQuad(d0 * rb + glm::vec3(0, y0, 0), d1 * rb + glm::vec3(0, y0, 0), d1 * rt + glm::vec3(0, y1, 0),
                   d0 * rt + glm::vec3(0, y1, 0), side);
      }
    }
    if (rt > 0)
      m->AddTriangle(glm::vec3(0, y1, 0), d0 * rt + glm::vec3(0, y1, 0), d1 * rt + glm::vec3(0, y1, 0), {0, 1, 0});
    if (rb > 0)
      m->AddTriangle(glm::vec3(0, y0, 0), d0 * rb + glm::vec3(0, y0, 0), d1 * rb + glm::vec3(0, y0, 0), {0, -1, 0});
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateCone(float radius, float height, int segments) {
  auto m = CreateCylinder(radius, 0.0f, height, segments);
  // The cylinder is centred on the origin; lifting it by half its height puts the base at y = 0
  // and the tip at y = height. The bounds were computed before this move, hence the second
  // calculation.
  for (auto& v : m->vertices) v.position.y += height * 0.5f;
  m->name = "Cone";
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  segments = std::max(segments, 4);
  // Ten segments give five bands of 36 degrees, so the third runs from 72 to 108 degrees and
  // straddles the equator.
  const int rings = std::max(segments / 2, 2);  // latitude bands over the whole sphere
  const float pi = glm::pi<float>();
  // The height includes both round ends, so this is half the straight section: height 2 and radius
  // 0.5 give 0.5. A height below the diameter gives 0 and leaves a sphere.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  for (int s = 0; s < segments; ++s) {
    const float t0 = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
    const float t1 = 2 * pi * static_cast<float>(s + 1) / static_cast<float>(segments);
    for (int r = 0; r < rings; ++r) {
      const float p0 = pi * static_cast<float>(r) / static_cast<float>(rings);
      const float p1 = pi * static_cast<float>(r + 1) / static_cast<float>(rings);
      // The upper half of the sphere moves up, the lower half down; a band joins them.
      auto shift = [&](float phi) { return glm::vec3(0, phi <= pi * 0.5f + 1e-4f ? half : -half, 0); };
      const float mid = pi * 0.5f;
      // A straddling band needs an odd ring count, which is at least 3 here, so it never touches a
      // pole and both triangles of each piece are wanted.
      if (p0 < mid - 1e-4f && p1 > mid + 1e-4f) {
        // Odd ring count: split the band crossing the equator.
        const glm::vec3 a = Spherical(radius, t0, p0) + shift(p0), b = Spherical(radius, t1, p0) + shift(p0);
        const glm::vec3 c = Spherical(radius, t1, mid) + shift(mid), d = Spherical(radius, t0, mid) + shift(mid);
        m->AddTriangle(a, b, c, (a + b + c + d) * 0.25f);
        m->AddTriangle(a, c, d, (a + b + c + d) * 0.25f);
        const glm::vec3 e = Spherical(radius, t0, p1) + shift(p1), f = Spherical(radius, t1, p1) + shift(p1);
        // The equator points of the upper half, lowered by the full straight length, become those
        // of the lower half. Reusing them keeps the wall's edges flush with both halves.
        const glm::vec3 g = c - glm::vec3(0, 2 * half, 0), h = d - glm::vec3(0, 2 * half, 0);
        m->AddTriangle(h, g, f, (e + f + g + h) * 0.25f);
        m->AddTriangle(h, f, e, (e + f + g + h) * 0.25f);
        m->AddQuad(d, c, g, h, (c + d) * 0.5f - glm::vec3(0, half, 0));
        continue;
      }
      const glm::vec3 a = Spherical(radius, t0, p0) + shift(p0), b = Spherical(radius, t1, p0) + shift(p0);
      const glm::vec3 c = Spherical(radius, t1, p1) + shift(p1), d = Spherical(radius, t0, p1) + shift(p1);
      const glm::vec3 centre(0, p1 <= mid + 1e-4f ? half : -half, 0);
      const glm::vec3 hint = (a + b + c + d) * 0.25f - centre;
      if (r > 0) m->AddTriangle(a, b, c, hint);
      if (r < rings - 1) m->AddTriangle(a, c, d, hint);
      if (std::abs(p1 - mid) < 1e-4f && half > 0) {
        const glm::vec3 dn(0, 2 * half, 0);
        m->AddQuad(d, c, c - dn, d - dn, (c + d) * 0.5f - glm::vec3(0, half, 0));
      }
    }
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int cx, int cz) {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  cx = std::max(cx, 1);
  cz = std::max(cz, 1);
  for (int i = 0; i < cx; ++i)
    for (int j = 0; j < cz; ++j) {
      auto p = [&](int a, int b) {
        return glm::vec3(width * (static_cast<float>(a) / static_cast<float>(cx) - 0.5f), 0.0f,
                         depth * (static_cast<float>(b) / static_cast<float>(cz) - 0.5f));
      };
      // Texture coordinates count cells rather than spanning 0 to 1, so the texture repeats once
      // per cell; a plane of 4 by 4 cells runs from 0 to 4.
      const glm::vec2 u0(static_cast<float>(i), static_cast<float>(j));
      // In this corner order the cross product points down, since X cross Z is -Y. The hint is
      // what turns both triangles to face up.
      m->AddTriangle(p(i, j), p(i + 1, j), p(i + 1, j + 1), {0, 1, 0}, u0, u0 + glm::vec2(1, 0), u0 + glm::vec2(1, 1));
      m->AddTriangle(p(i, j), p(i + 1, j + 1), p(i, j + 1), {0, 1, 0}, u0, u0 + glm::vec2(1, 1), u0 + glm::vec2(0, 1));
    }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateTorus(float radius, float tube, int segments, int sides) {
  auto m = std::make_shared<Mesh>();
  m->name = "Torus";
  const float pi = glm::pi<float>();
  // Returns a point on the tube and, on request, the centre of the tube's cross-section at that
  // segment. The radius must not be zero, because the centre is normalised to get the outward
  // direction.
  auto p = [&](int s, int k, glm::vec3* centre) {
    const float u = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
    const float v = 2 * pi * static_cast<float>(k) / static_cast<float>(sides);
    const glm::vec3 c(radius * std::cos(u), 0, radius * std::sin(u));
    if (centre) *centre = c;
    return c + tube * (std::cos(v) * glm::normalize(c) + glm::vec3(0, std::sin(v), 0));
  };
  for (int s = 0; s < segments; ++s)
    for (int k = 0; k < sides; ++k) {
      glm::vec3 c0, c1;
      glm::vec3 a = p(s, k, &c0), b = p(s + 1, k, &c1), c = p(s + 1, k + 1, nullptr), d = p(s, k + 1, nullptr);
      // The hint is measured from the tube's own centre line, not from the origin: on the inner
      // side of the ring, outward from the tube means toward the origin.
      const glm::vec3 hint = (a + b + c + d) * 0.25f - (c0 + c1) * 0.5f;
      m->AddTriangle(a, b, c, hint);
      m->AddTriangle(a, c, d, hint);
    }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Combine(const std::vector<Part>& parts, std::string name) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  for (auto& part : parts) {
    if (!part.mesh) continue;
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling, where
    // the plain matrix would tilt them. It needs an invertible part transform.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(part.transform)));
    // The loop takes each vertex by value, since the source mesh may be one of the shared
    // primitives and must stay unchanged.
    for (auto v : part.mesh->vertices) {
      v.position = glm::vec3(part.transform * glm::vec4(v.position, 1.0f));
      v.normal = glm::normalize(nm * v.normal);
      // Tints multiply the colour already there, and packing clamps the result, so a tint above 1
      // brightens a channel only as far as full.
      v.color = PackRgba8(UnpackRgba8(v.color) * part.color);
      m->vertices.push_back(v);
    }
  }
  m->RecalculateBounds();
  return m;
}

// The cylinder is centred, so it is raised by half its length, while the cones already start at
// their base. For height 5 the trunk spans 0 to 2, the lower cone 1.5 to 3.75 and the upper cone
// 2.9 to 4.8; the overlaps hide the joins. Trunk thickness does not scale with height.
std::shared_ptr<Mesh> Mesh::CreateTree(float height, glm::vec4 trunk, glm::vec4 leaves) {
  using glm::scale;
  using glm::translate;
  const glm::mat4 I(1.0f);
  std::vector<Part> parts;
  parts.push_back(
      {CreateCylinder(0.12f, 0.09f, height * 0.4f, 6), translate(I, glm::vec3(0, height * 0.2f, 0)), trunk});
  parts.push_back(
      {CreateCone(height * 0.28f, height * 0.45f, 7), translate(I, glm::vec3(0, height * 0.3f, 0)), leaves});
  parts.push_back({CreateCone(height * 0.21f, height * 0.38f, 7), translate(I, glm::vec3(0, height * 0.58f, 0)),
                   leaves * glm::vec4(1.08f, 1.08f, 1.08f, 1.0f)});
  return Combine(parts, "Tree");
}

std::shared_ptr<Mesh> Mesh::CreateArrowShape(float length) {
  const glm::mat4 I(1.0f);
  // A quarter turn about X carries +Y to +Z, so the cylinder's axis and the cone's tip point
  // forward.
  const glm::mat4 alongZ = glm::rotate(I, glm::half_pi<float>(), glm::vec3(1, 0, 0));
  std::vector<Part> parts;
  parts.push_back({CreateCylinder(0.015f, 0.015f, length * 0.85f, 5), alongZ, glm::vec4(0.55f, 0.36f, 0.2f, 1)});
  // For length 1 the shaft ends at 0.425 and the head starts at 0.42, a small overlap that leaves
  // no gap; the tip reaches 0.57.
  parts.push_back({CreateCone(0.04f, length * 0.15f, 5), glm::translate(I, glm::vec3(0, 0, length * 0.42f)) * alongZ,
                   glm::vec4(0.75f, 0.78f, 0.8f, 1)});
  // This thin box and the next cross at right angles to form the fletching around the tail of the
  // shaft.
  parts.push_back({CreateBox({0.005f, 0.06f, length * 0.15f}), glm::translate(I, glm::vec3(0, 0, -length * 0.38f)),
                   glm::vec4(0.95f, 0.3f, 0.25f, 1)});
  parts.push_back({CreateBox({0.06f, 0.005f, length * 0.15f}), glm::translate(I, glm::vec3(0, 0, -length * 0.38f)),
                   glm::vec4(0.95f, 0.3f, 0.25f, 1)});
  return Combine(parts, "Arrow");
}

// The function-local static is built on the first call and then shared by later callers, as in the
// other primitives below. The pointer is to a const mesh, so changes need a Clone.
MeshPtr Mesh::Box() {
  static MeshPtr m = CreateBox(glm::vec3(1.0f));
  return m;
}
MeshPtr Mesh::Sphere() {
  static MeshPtr m = CreateSphere(0.5f, 10, 7);
  return m;
}
MeshPtr Mesh::Capsule() {
  static MeshPtr m = CreateCapsule(0.5f, 2.0f, 10);
  return m;
}
MeshPtr Mesh::Cylinder() {
  static MeshPtr m = CreateCylinder(0.5f, 0.5f, 2.0f, 10);
  return m;
}
MeshPtr Mesh::Cone() {
  static MeshPtr m = CreateCone(0.5f, 1.0f, 10);
  return m;
}
MeshPtr Mesh::Plane() {
  static MeshPtr m = CreatePlane(10.0f, 10.0f, 4, 4);
  return m;
}
MeshPtr Mesh::Quad() {
  static MeshPtr m = [] {
    auto q = std::make_shared<Mesh>();
    q->name = "Quad";
    // These corners run counter-clockwise seen from +Z, which gives a +Z normal; the hint flips
    // both triangles to face -Z.
    q->AddQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    q->RecalculateBounds();
    return q;
  }();
  return m;
}

}  // namespace engine
