/*
 * Turns the scene's enabled renderers into flat vertex lists for one frame. Build clears the
 * lists, lets SetupFrame derive the camera values and frustum planes, then culls meshes and sorts
 * them, opaque near to far and see-through far to near. AppendMesh bakes world-space vertices into
 * each renderer's cache and copies them out, and large opaque meshes are also fed to sky_.
 * Shadows, sprites, particles, trails, bolts and texts follow in that order as quads in one shared
 * list, which Quad2 cuts into batches by image.
 */
#include "engine/render/RenderBatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {
namespace {

// Adding 0.5 rounds to nearest instead of cutting off: 0.5 becomes 128. Values outside 0..1 are
// clamped, so bright sums saturate rather than wrap.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Scaling by 127 keeps the range symmetric, so opposite normals get opposite bytes: 0.5 gives 64
// and -0.5 gives -64.
int8_t SByte(float v) {
  return static_cast<int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}

// With blending of the form source + target * (1 - alpha), an alpha of 0 leaves the target in
// place and adds to it. Additive and ordinary quads can thus share one blend state and one batch.
// For (1, 0.5, 0) at alpha 0.5 the colour is (0.5, 0.25, 0), with alpha 0.5 or 0.
uint32_t Premultiplied(const glm::vec4& c, bool additive) {
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  return PackRgba8(glm::vec4(glm::vec3(c) * a, additive ? 0.0f : a));
}

// Everything about a material that changes its baked vertices.
uint64_t Stamp(const Material& m) {
  // A new material field that the bake reads has to be added here, or AppendMesh would keep using
  // the old vertices after it changed.
  const float f[] = {m.color.r,
                     m.color.g,
                     m.color.b,
                     m.color.a,
                     m.emission,
                     m.iceLevel,
                     m.glossiness,
                     m.mainTextureOffset.x,
                     m.mainTextureOffset.y,
                     m.mainTextureScale.x,
                     m.mainTextureScale.y,
                     m.emissionColor.r,
                     m.emissionColor.g,
                     m.emissionColor.b};
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(m.pattern) ^ (m.transparent ? 0x100u : 0u);
  for (float v : f) {
    // The raw bits are hashed, so even the smallest change to a value counts.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

// The longest of the three transformed axes: for a scale of (1, 3, 2) it is 3. Bounding radii are
// multiplied by it to allow for uneven scale.
float MaxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

void RenderBatcher::SetupFrame(const Camera& cam) {
  FrameParams& f = frame_;
  const Transform& t = cam.transform();
  f.hasCamera = true;
  f.viewProj = cam.viewProjectionMatrix();
  f.cameraPosition = t.position();
  const glm::quat q = t.rotation();
  f.cameraRight = q * glm::vec3(1, 0, 0);
  f.cameraUp = q * glm::vec3(0, 1, 0);
  f.cameraForward = q * glm::vec3(0, 0, 1);
  // Half the view's height at distance 1: a 60 degree field of view gives about 0.577. Multiplying
  // by the aspect ratio gives half the width.
  f.tanHalfFovY = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
  f.tanHalfFovX = f.tanHalfFovY * cam.aspect();
  if (Light* light = Light::main()) {
    f.toLight = -glm::normalize(light->direction());
    f.lightColor = light->color * light->intensity;
  } else {
    // Without a main light the direction is still a usable unit vector, while the black colour
    // makes the light contribute nothing.
    f.toLight = glm::normalize(glm::vec3(0.3f, 0.8f, -0.5f));
    f.lightColor = glm::vec3(0.0f);
  }
  f.ambientSky = RenderSettings::ambientSkyColor;
  f.ambientGround = RenderSettings::ambientGroundColor;
  f.skyTop = RenderSettings::TopColor();
  f.skyHorizon = RenderSettings::HorizonColor();
  f.skyBottom = RenderSettings::BottomColor();
  const MaterialPtr& sky = RenderSettings::skybox;
  // The sun takes the skybox's own colour if it has one, otherwise the light's colour at half
  // alpha.
  f.sunColor = sky && sky->HasProperty("_SunColor") ? sky->GetColor("_SunColor") : glm::vec4(f.lightColor, 0.5f);
  f.fogColor = RenderSettings::fogColor;
  // Packed as mode (0 linear, 1 otherwise), start distance, then end distance or density depending
  // on the mode, and on/off.
  f.fog = glm::vec4(
      RenderSettings::fogMode == FogMode::Linear ? 0.0f : 1.0f, RenderSettings::fogStartDistance,
      RenderSettings::fogMode == FogMode::Linear ? RenderSettings::fogEndDistance : RenderSettings::fogDensity,
      RenderSettings::fog ? 1.0f : 0.0f);
  // Frustum planes (inward normals) from the clip matrix rows.
  const glm::mat4 m = glm::transpose(f.viewProj);
  // After the transpose, m[i] is row i of the matrix. A point is inside the left side when x >=
  // -w, which is row 3 + row 0 applied to the point being at least 0; the other five follow the
  // same pattern.
  planes_[0] = m[3] + m[0];
  planes_[1] = m[3] - m[0];
  planes_[2] = m[3] + m[1];
  planes_[3] = m[3] - m[1];
  planes_[4] = m[3] + m[2];
  planes_[5] = m[3] - m[2];
  // Dividing by the normal's length makes the plane equation give distances in world units, which
  // the comparisons with radii here and in AppendSeen depend on.
  for (auto& p : planes_) p /= glm::length(glm::vec3(p));
}

// Tests the mesh's bounding sphere against the planes, so it needs SetupFrame first and a renderer
// with a mesh. A sphere counts as hidden only when it lies wholly outside one plane; one just past
// a corner of the view may still pass.
bool RenderBatcher::Visible(const glm::mat4& world, const MeshRenderer& r) const {
  const glm::vec3 c = glm::vec3(world * glm::vec4(r.mesh->boundsCenter(), 1.0f));
  const float radius = r.mesh->boundsRadius() * MaxScale(world);
  for (const auto& p : planes_)
    if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
  return true;
}

RenderBatcher::RenderBatcher() : sky_(shaders::kSkyColumns, shaders::kSkyRows) {
  // The draw order lists with room for a busy level's effects and see-through surfaces from the
  // first frame: a fight's first blast or flying arrows make no trip to the heap.
  order_.reserve(256);
  transparentOrder_.reserve(256);
}

void RenderBatcher::MakeRoom(MeshRenderer& r) {
  // With the room made beforehand, the resize in the first bake of this mesh needs no allocation.
  if (r.mesh) r.renderCache().bytes.reserve(r.mesh->vertices.size() * sizeof(MeshGpuVertex));
}

// Filters out meshes too small on screen to be worth adding to the sky's cover. Half the sphere's
// height is compared with half a cell's, since the screen spans 2 units. With 10 rows the limit
// would be 0.1: radius 1 at distance 20 and a half-angle tangent of 0.5 gives exactly that. The
// first test accepts a camera inside the sphere and also keeps a zero distance out of the
// division.
bool RenderBatcher::MayHideSky(const glm::mat4& world, const MeshRenderer& r) const {
  const glm::vec3 c = glm::vec3(world * glm::vec4(r.mesh->boundsCenter(), 1.0f));
  const float radius = r.mesh->boundsRadius() * MaxScale(world);
  const float distance = glm::distance(c, frame_.cameraPosition);
  // Its size on screen, in normalised device units, against a cell's height.
  return distance <= radius || radius / (distance * frame_.tanHalfFovY) >= 1.0f / static_cast<float>(shaders::kSkyRows);
}

void RenderBatcher::AppendMesh(MeshRenderer& r, const glm::mat4& world, std::vector<MeshGpuVertex>& out) {
  const Mesh& mesh = *r.mesh;
  const Material* mat = r.sharedMaterial().get();
  // A static object keeps one address for the whole run, so the cache's pointer comparison also
  // works for renderers without a material.
  static const Material kDefault("Default", glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  if (!mat) mat = &kDefault;
  MeshRenderer::Cache& cache = r.renderCache();
  const uint64_t stamp = Stamp(*mat);
  const size_t bytes = mesh.vertices.size() * sizeof(MeshGpuVertex);
  // The bake is reused until the mesh, material, its stamp, the matrix or the size differs. The
  // mesh is compared by address and vertex count, not by content. A new cache has a null mesh
  // pointer, so its first use always bakes.
  if (cache.mesh != &mesh || cache.material != mat || cache.materialStamp != stamp || cache.matrix != world ||
      cache.bytes.size() != bytes) {
    cache.bytes.resize(bytes);
    auto* dst = reinterpret_cast<MeshGpuVertex*>(cache.bytes.data());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: with
    // scale (2, 1, 1), the normal direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(world)));
    const uint8_t params[4] = {Byte(mat->emission), Byte(mat->iceLevel), Byte(mat->patternStrength()),
                               Byte(mat->glossiness)};
    const int8_t kind = static_cast<int8_t>(mat->pattern);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const MeshVertex& v = mesh.vertices[i];
      MeshGpuVertex& g = dst[i];
      g.position = glm::vec3(world * glm::vec4(v.position, 1.0f));
      const glm::vec3 n = glm::normalize(nm * v.normal);
      g.normal[0] = SByte(n.x);
      g.normal[1] = SByte(n.y);
      g.normal[2] = SByte(n.z);
      // The normal's spare fourth byte carries the pattern number.
      g.normal[3] = kind;
      const glm::vec4 c = UnpackRgba8(v.color) * mat->color;
      // Emission colour is added after the tint, so it shows even on black vertices; alpha comes
      // from the tint alone.
      const glm::vec3 e = glm::vec3(c) + mat->emissionColor;
      g.color[0] = Byte(e.r);
      g.color[1] = Byte(e.g);
      g.color[2] = Byte(e.b);
      g.color[3] = Byte(c.a);
      std::memcpy(g.params, params, 4);
      // Tiling and offset are baked in, so a scrolling texture causes a new bake each time its
      // offset changes.
      g.uv = v.uv * mat->mainTextureScale + mat->mainTextureOffset;
    }
    cache.mesh = &mesh;
    cache.material = mat;
    cache.materialStamp = stamp;
    cache.matrix = world;
  }
  const auto* baked = reinterpret_cast<const MeshGpuVertex*>(cache.bytes.data());
  const size_t n = mesh.vertices.size();
  // Culling by triangle works on the baked copy and leaves the cache whole, since what is seen
  // changes with the camera even when the mesh stands still.
  if (dropUnseenTriangles) {
    AppendSeen(baked, n, world, r, out);
    return;
  }
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, baked, bytes);
}

void RenderBatcher::AppendSeen(const MeshGpuVertex* v, size_t count, const glm::mat4& world, const MeshRenderer& r,
                               std::vector<MeshGpuVertex>& out) const {
  // Only the sides of the view the mesh's bounds reach past are tried triangle by triangle.
  const glm::vec3 center = glm::vec3(world * glm::vec4(r.mesh->boundsCenter(), 1.0f));
  const float radius = r.mesh->boundsRadius() * MaxScale(world);
  // A plane that the whole sphere clears by its radius cannot cut any triangle, so it is left out.
  // A mesh well inside the view ends up with no planes to test.
  glm::vec4 crossed[6];
  int planes = 0;
  for (const auto& p : planes_)
    if (glm::dot(glm::vec3(p), center) + p.w < radius) crossed[planes++] = p;
  // A triangle within this (sine of the angle) of edge-on is kept: it faces the camera or not
  // only by the rounding of the rasteriser's own test.
  constexpr float kEdgeOn = 1e-3f;
  // Out by more than this (world units) on one side: no pixel centre of the view can be in it.
  constexpr float kOutside = 1e-4f;
  const glm::vec3 eye = frame_.cameraPosition;
  const size_t triangles = count / 3;
  size_t runStart = 0;  // kept triangles in a row are copied together
  // end is exclusive, and an empty run copies nothing. With triangle 2 of 5 unseen, flush(2)
  // copies 0 and 1, the run restarts at 3, and the last flush(5) copies 3 and 4.
  auto flush = [&](size_t end) {
    if (end > runStart) out.insert(out.end(), v + runStart * 3, v + end * 3);
  };
  for (size_t t = 0; t < triangles; ++t) {
    const glm::vec3& a = v[t * 3].position;
    const glm::vec3& b = v[t * 3 + 1].position;
    const glm::vec3& c = v[t * 3 + 2].position;
    // Front faces wind clockwise on screen; in the left-handed world that is a face normal
    // (b - a) x (c - a) pointing towards the eye.
    const glm::vec3 n = glm::cross(b - a, c - a);
    const glm::vec3 toEye = eye - a;
    const float facing = glm::dot(n, toEye);
    // Both sides are squared to avoid square roots, and the sign is checked separately. With
    // unit-length n and toEye, -0.002 is dropped while -0.0005 is kept as edge-on. A triangle
    // without area gives 0 and is kept.
    bool seen = !(facing < 0.0f && facing * facing > kEdgeOn * kEdgeOn * glm::dot(n, n) * glm::dot(toEye, toEye));
    for (int i = 0; seen && i < planes; ++i) {
      const glm::vec3 pn(crossed[i]);
      const float limit = -crossed[i].w - kOutside;
      // All three corners must be beyond the same plane; a triangle with corners outside different
      // planes may still cross the view.
      if (glm::dot(pn, a) < limit && glm::dot(pn, b) < limit && glm::dot(pn, c) < limit) seen = false;
    }
    if (!seen) {
      flush(t);
      runStart = t + 1;
    }
  }
  flush(triangles);
}

void RenderBatcher::Build(const Camera* camera) {
  opaque_.clear();
  opaqueChecker_.clear();
  opaquePatterned_.clear();
  transparent_.clear();
  fx_.clear();
  fxBatches_.clear();
  transparentOrder_.clear();
  opaqueOrder_.clear();
  shadowCasters_.clear();
  visible_ = culled_ = 0;
  // Resetting the frame before the null check means a call without a camera leaves empty lists and
  // default parameters, not those of the last frame.
  frame_ = FrameParams{};
  if (!camera) return;
  SetupFrame(*camera);

  for (MeshRenderer* r : RenderList<MeshRenderer>::all()) {
    if (!r->mesh || r->mesh->vertices.empty() || !r->isActiveAndEnabled()) continue;
    const glm::mat4 world = r->transform().localToWorldMatrix();
    // Recorded before culling, because a shadow on the ground can be in view while its mesh is
    // not.
    if (r->castShadows) shadowCasters_.emplace_back(r, world);
    if (!Visible(world, *r)) {
      ++culled_;
      continue;
    }
    ++visible_;
    const Material* mat = r->sharedMaterial().get();
    // A colour alpha below 0.999 counts as see-through even without the flag. A renderer with no
    // material goes to the opaque side.
    if (mat && (mat->transparent || mat->color.a < 0.999f)) {
      const glm::vec3 c = glm::vec3(world * glm::vec4(r->mesh->boundsCenter(), 1.0f));
      transparentOrder_.emplace_back(glm::distance(c, frame_.cameraPosition), r);
    } else {
      // Near first: the depth test then rejects hidden pixels before they are shaded.
      const glm::vec3 c = glm::vec3(world * glm::vec4(r->mesh->boundsCenter(), 1.0f));
      // Measured to the near side of the bounding sphere, so a large floor underfoot sorts by its
      // closest part. It is negative when the camera is inside the sphere.
      const float d = glm::distance(c, frame_.cameraPosition) - r->mesh->boundsRadius() * MaxScale(world);
      opaqueOrder_.push_back({d, r, world});
    }
  }
  std::sort(opaqueOrder_.begin(), opaqueOrder_.end(),
            [](const OpaqueItem& a, const OpaqueItem& b) { return a.distance < b.distance; });
  // The sky cover is collected between Begin and Finish, from opaque meshes alone: whatever lies
  // behind see-through ones must still be drawn.
  sky_.Begin(frame_.viewProj);
  for (auto& item : opaqueOrder_) {
    const Material* mat = item.renderer->sharedMaterial().get();
    // Splits opaque meshes into plain, checker and other patterns; a pattern of zero strength
    // counts as plain.
    std::vector<MeshGpuVertex>& out = !mat || mat->patternStrength() <= 0.0f     ? opaque_
                                      : mat->pattern == MaterialPattern::Checker ? opaqueChecker_
                                                                                 : opaquePatterned_;
    // Kept as an index because AppendMesh may grow the vector and move its storage.
    const size_t first = out.size();
    AppendMesh(*item.renderer, item.world, out);
    if (MayHideSky(item.world, *item.renderer))
      sky_.AddTriangles(&out[first].position.x, out.size() - first, sizeof(MeshGpuVertex));
  }
  sky_.Finish();
  // Far first, so that nearer surfaces blend over those behind them.
  std::sort(transparentOrder_.begin(), transparentOrder_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [d, r] : transparentOrder_) AppendMesh(*r, r->transform().localToWorldMatrix(), transparent_);

  for (auto& [r, world] : shadowCasters_) AddShadow(*r, world);
  AddSprites();
  AddParticles();
  AddTrails();
  AddBolts();
  AddTexts();
}

void RenderBatcher::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, uint32_t color,
                         FxKind kind, uint32_t image, glm::vec2 uv0, glm::vec2 uv1) {
  Quad2(a, b, c, d, color, color, kind, image, uv0, uv1);
}

void RenderBatcher::Quad2(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          uint32_t color, uint32_t topColor, FxKind kind, uint32_t image, glm::vec2 uv0,
                          glm::vec2 uv1) {
  // A new batch starts only when the image differs from the last quad's, which preserves drawing
  // order. Images 0, 0, 7, 0 give three batches, not two.
  if (fxBatches_.empty() || fxBatches_.back().image != image) {
    fxBatches_.push_back({static_cast<uint32_t>(fx_.size()), 0, image});
  }
  const uint8_t k = static_cast<uint8_t>(kind);
  // a b c d counter-clockwise from the bottom left: uv (min.x, max.y) is the bottom left.
  const FxGpuVertex va{a, {uv0.x, uv1.y}, color, k, {}}, vb{b, {uv1.x, uv1.y}, color, k, {}};
  const FxGpuVertex vc{c, {uv1.x, uv0.y}, topColor, k, {}}, vd{d, {uv0.x, uv0.y}, topColor, k, {}};
  // Two triangles, a b c and a c d, sharing the diagonal. a and b take the first colour, c and d
  // the second.
  fx_.push_back(va);
  fx_.push_back(vb);
  fx_.push_back(vc);
  fx_.push_back(va);
  fx_.push_back(vc);
  fx_.push_back(vd);
  fxBatches_.back().vertexCount += 6;
}

void RenderBatcher::AddShadow(MeshRenderer& r, const glm::mat4& world) {
  const glm::vec3 centre = glm::vec3(world * glm::vec4(r.mesh->boundsCenter(), 1.0f));
  float groundY = RenderSettings::shadowGroundY;
  if (RenderSettings::groundProbe) {
    float y = 0.0f;
    // A probe that finds no ground leaves the configured height in place.
    if (RenderSettings::groundProbe(centre, y)) groundY = y;
  }
  const glm::vec3 ext = (r.mesh->boundsMax - r.mesh->boundsMin) * 0.5f;
  float size = r.shadowSize;
  if (size <= 0.0f) {
    const float sx = glm::length(glm::vec3(world[0])) * ext.x, sz = glm::length(glm::vec3(world[2])) * ext.z;
    // ext holds half sizes, so 2.4 makes the blob 1.2 times the wider side: a mesh 1 m across gets
    // 1.2 m.
    size = std::max(sx, sz) * 2.4f;
  }
  const float height = std::max(centre.y - groundY, 0.0f);
  // The shadow fades with height, more slowly for large blobs. For size 1.2 the divisor is 4.6, so
  // at 2.3 m it is half as strong.
  const float fade = std::clamp(1.0f - height / (size * 3.0f + 1.0f), 0.0f, 1.0f);
  if (fade <= 0.01f) return;
  // Half the width, growing by a tenth for each metre of height.
  const float h = size * 0.5f * (1.0f + height * 0.1f);
  // Lifted slightly so the blob does not lie in the same plane as the ground and flicker against
  // it.
  const float y = groundY + 0.02f;
  const glm::vec4 c(0.0f, 0.0f, 0.05f, RenderSettings::shadowStrength * fade);
  Quad({centre.x - h, y, centre.z - h}, {centre.x + h, y, centre.z - h}, {centre.x + h, y, centre.z + h},
       {centre.x - h, y, centre.z + h}, Premultiplied(c, false), FxKind::Shadow);
}

void RenderBatcher::AddSprites() {
  order_.clear();
  for (SpriteRenderer* s : RenderList<SpriteRenderer>::all()) {
    if (!s->isActiveAndEnabled() || s->color.a <= 0.0f) continue;
    const float dist = std::min(glm::distance(s->transform().position(), frame_.cameraPosition), 99999.0f);
    // Sorting order decides first and distance second, farther ones coming earlier. Capping
    // distance at 99999 keeps it below one step of sorting order: order 1 at 50 m gives 99950,
    // order 0 at 10 m gives -10.
    order_.emplace_back(static_cast<float>(s->sortingOrder) * 100000.0f - dist, s);
  }
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, p] : order_) {
    // order_ stores untyped pointers and is shared with AddParticles. Each of the two clears it
    // and fills it with its own type before casting back.
    const auto* s = static_cast<const SpriteRenderer*>(p);
    const Transform& t = s->transform();
    glm::vec3 right, up;
    const glm::vec3 pos = t.position();
    if (s->billboard) {
      // Billboards take position and scale from the object but ignore its rotation.
      const glm::vec3 sc = t.lossyScale();
      right = frame_.cameraRight * (s->size.x * 0.5f * sc.x);
      up = frame_.cameraUp * (s->size.y * 0.5f * sc.y);
    } else {
      const glm::mat4 m = t.localToWorldMatrix();
      right = glm::vec3(m[0]) * (s->size.x * 0.5f);
      up = glm::vec3(m[1]) * (s->size.y * 0.5f);
    }
    if (s->flipX) right = -right;
    const FxKind kind = s->shape == SpriteShape::Disc ? FxKind::Disc : FxKind::Image;
    // Discs use image 0, so they can join a batch with other quads that need no image.
    Quad(pos - right - up, pos + right - up, pos + right + up, pos - right + up, Premultiplied(s->color, false), kind,
         kind == FxKind::Image ? s->image : 0);
  }
}

void RenderBatcher::AddParticles() {
  order_.clear();
  for (ParticleSystem* ps : RenderList<ParticleSystem>::all()) {
    if (ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    // Negated so that the ascending sort puts the farthest system first. Systems are ordered by
    // their object's position; particles within one are not sorted.
    order_.emplace_back(-glm::distance(ps->transform().position(), frame_.cameraPosition), ps);
  }
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const glm::vec3 camR = frame_.cameraRight, camU = frame_.cameraUp, camF = frame_.cameraForward;
  for (auto& [key, p] : order_) {
    const auto* ps = static_cast<const ParticleSystem*>(p);
    const ParticleSettings& s = ps->settings;
    const bool additive = s.blend == ParticleBlend::Additive;
    for (const Particle& pt : ps->particles()) {
      const float life = std::clamp(pt.age / pt.lifetime, 0.0f, 1.0f);
      // The end colour and end size are multipliers that start at 1: with an end alpha of 0, a
      // particle halfway through its life has half its alpha.
      const glm::vec4 color = pt.color * glm::mix(glm::vec4(1.0f), s.endColor, life);
      const float half = pt.size * glm::mix(1.0f, s.endSize, life) * 0.5f;
      if (half <= 0.0f || color.a <= 0.004f) continue;
      const glm::vec3 pos = ps->WorldPosition(pt);
      glm::vec3 r = camR * half, u = camU * half;
      if (s.stretch > 0.0f) {
        const glm::vec3 v = s.worldSpace ? pt.velocity : ps->transform().rotation() * pt.velocity;
        // Removes the part of the velocity along the view, leaving the motion seen on screen. A
        // particle flying straight at the camera has almost none and keeps its square quad.
        const glm::vec3 along = v - camF * glm::dot(v, camF);
        const float len = glm::length(along);
        if (len > 1e-4f) {
          // Length grows with speed while width stays: half 0.03, speed 5 and stretch 0.06 give a
          // half-length of 0.33.
          u = along / len * (half + len * s.stretch);
          r = glm::normalize(glm::cross(u, camF)) * half;
        }
      }
      Quad(pos - r - u, pos + r - u, pos + r + u, pos - r + u, Premultiplied(color, additive), FxKind::Disc);
    }
  }
}

void RenderBatcher::AddTrails() {
  for (TrailRenderer* t : RenderList<TrailRenderer>::all()) {
    const auto& pts = t->points();
    // A trail needs two points for a segment, and a positive time because ages are divided by it
    // below.
    if (pts.size() < 2 || !t->isActiveAndEnabled() || t->time <= 0.0f) continue;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const glm::vec3 a = pts[i].position, b = pts[i + 1].position;
      const glm::vec3 toCam = frame_.cameraPosition - (a + b) * 0.5f;
      // Perpendicular to both the segment and the line to the camera, so the ribbon turns its flat
      // side to the viewer. The length is near zero for coincident points or a segment seen
      // end-on, which are skipped.
      glm::vec3 side = glm::cross(b - a, toCam);
      const float len = glm::length(side);
      if (len < 1e-6f) continue;
      side /= len;
      // 0 at the object, 1 at the tail.
      const float ka = std::clamp(pts[i].age / t->time, 0.0f, 1.0f);
      const float kb = std::clamp(pts[i + 1].age / t->time, 0.0f, 1.0f);
      const glm::vec3 sa = side * (glm::mix(t->startWidth, t->endWidth, ka) * 0.5f);
      const glm::vec3 sb = side * (glm::mix(t->startWidth, t->endWidth, kb) * 0.5f);
      const uint32_t ca = Premultiplied(glm::mix(t->startColor, t->endColor, ka), t->additive);
      const uint32_t cb = Premultiplied(glm::mix(t->startColor, t->endColor, kb), t->additive);
      // Each end has its own width and colour, so neighbouring segments match in both at their
      // shared point. The first texture coordinate runs from -1 to 1 across the ribbon.
      Quad2(a - sa, a + sa, b + sb, b - sb, ca, cb, FxKind::Ribbon, 0, {-1, 0}, {1, 1});
    }
  }
}

void RenderBatcher::AddBolts() {
  for (LightningBolt* b : RenderList<LightningBolt>::all()) {
    if (!b->isVisible() || !b->isActiveAndEnabled() || b->points().size() < 2) continue;
    const float vis = b->visibility();
    // The bolt keeps its full alpha until visibility falls below 0.5, then fades: 0.25 gives half.
    const glm::vec4 color(glm::vec3(b->color), b->color.a * std::min(1.0f, vis * 2.0f));
    const uint32_t c = Premultiplied(color, true);
    const auto& pts = b->points();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const glm::vec3 a = pts[i], d = pts[i + 1];
      const glm::vec3 toCam = frame_.cameraPosition - (a + d) * 0.5f;
      glm::vec3 side = glm::cross(d - a, toCam);
      const float len = glm::length(side);
      if (len < 1e-6f) continue;
      side *= b->width * 1.5f / len;  // the quad is wider than the core: the shader adds a glow
      Quad(a - side, a + side, d + side, d - side, c, FxKind::Bolt, 0, {-1, 0}, {1, 1});
    }
  }
}

void RenderBatcher::AddTexts() {
  // Text needs both a layout function and a font image; without either, none is drawn.
  if (!WorldText::layout || WorldText::fontImage == 0) return;
  // Reused between texts and frames, so its storage is not allocated anew each time.
  static thread_local std::vector<WorldText::Glyph> glyphs;
  for (WorldText* t : RenderList<WorldText>::all()) {
    if (!t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0.0f) continue;
    glyphs.clear();
    float width = 0.0f;
    WorldText::layout(t->text, glyphs, width);
    const glm::vec3 pos = t->transform().position();
    const float s = t->height * t->transform().lossyScale().y;
    const glm::vec3 r = frame_.cameraRight * s, u = frame_.cameraUp * s;
    // Glyph positions are in units of the text height, so s scales them and the origin is moved
    // left by half the width and down by half a line to centre the text.
    const glm::vec3 origin = pos - r * (width * 0.5f) - u * 0.5f;
    const uint32_t c = Premultiplied(t->color, false);
    const uint32_t shadow = Premultiplied(glm::vec4(0.1f, 0.08f, 0.1f, t->color.a * 0.6f), false);
    // The outline pass draws a dark copy first, shifted right and down by about a twentieth of the
    // height, and the text goes over it. Without an outline the loop starts at pass 1.
    for (int pass = t->outline ? 0 : 1; pass < 2; ++pass) {
      const glm::vec3 off = pass == 0 ? (r * 0.04f - u * 0.05f) : glm::vec3(0.0f);
      for (const auto& g : glyphs) {
        const glm::vec3 a = origin + off + r * g.min.x + u * g.min.y, b = origin + off + r * g.max.x + u * g.min.y;
        const glm::vec3 cc = origin + off + r * g.max.x + u * g.max.y, d = origin + off + r * g.min.x + u * g.max.y;
        // Quad gives the second v to its bottom corners, so the v values are passed swapped to put
        // uvMin at the glyph's min corner.
        Quad(a, b, cc, d, pass == 0 ? shadow : c, FxKind::Glyph, WorldText::fontImage, {g.uvMin.x, g.uvMax.y},
             {g.uvMax.x, g.uvMin.y});
      }
    }
  }
}

}  // namespace engine
