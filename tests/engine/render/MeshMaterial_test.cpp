/*
 * Checks the path from materials and meshes to the vertex streams that get drawn. The material
 * tests cover access by property name and the private copy a renderer makes before a change; the
 * mesh test checks the shape of the built-in primitives. The batcher tests then fill a scene, call
 * Build with a camera and read back the resulting streams, changing the scene between calls to the
 * same batcher to show that each Build reflects the current state.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBatcher.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"

namespace {
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;

TEST(MaterialTest, NamedPropertiesDriveTheLook) {
  auto m = Material::Create("Enemy", {0.2f, 0.6f, 0.3f, 1.0f});
  // The name "ice_level" and the field iceLevel reach the same value, so code may write through
  // one and read through the other.
  m->SetFloat("ice_level", 0.5f);
  EXPECT_FLOAT_EQ(m->iceLevel, 0.5f);
  EXPECT_FLOAT_EQ(m->GetFloat("ice_level"), 0.5f);
  m->SetColor("_BaseColor", {1, 1, 1, 1});
  EXPECT_EQ(m->color, glm::vec4(1.0f));
  // "_BaseColor" and "_Color" are two names for the one color field: a write through the first is
  // read through the second.
  EXPECT_EQ(m->GetColor("_Color"), glm::vec4(1.0f));
  // Unknown names keep their values so custom tweens work.
  EXPECT_FALSE(m->HasProperty("_Dissolve"));
  m->SetFloat("_Dissolve", 0.25f);
  m->SetFloat("_Dissolve", 0.75f);
  EXPECT_TRUE(m->HasProperty("_Dissolve"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Dissolve"), 0.75f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Missing"), 0.0f);
  // The electric pattern shows only while the offset is away from zero (a shock).
  EXPECT_EQ(m->patternStrength(), 0.0f);
  m->SetTextureOffset({0.3f, 0.3f});
  // Strength does not scale with the offset: 0.3 already gives the full 1.
  EXPECT_EQ(m->patternStrength(), 1.0f);
  m->SetTextureOffset({0.0f, 0.0f});
  EXPECT_EQ(m->patternStrength(), 0.0f);
}

TEST(MaterialTest, RendererCopiesAMaterialBeforeChangingIt) {
  engine::Scene scene;
  auto shared = Material::Create("Skin", {1, 0, 0, 1});
  auto* a = scene.CreateObject("A")->AddComponent<MeshRenderer>(Mesh::Box(), shared);
  auto* b = scene.CreateObject("B")->AddComponent<MeshRenderer>(Mesh::Box(), shared);
  // material() gives the renderer its own copy on first use, so this write leaves the shared
  // material and renderer b alone; sharedMaterial() returns what is in use without copying.
  a->material()->SetFloat("ice_level", 1.0f);
  EXPECT_EQ(shared->iceLevel, 0.0f);
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_NE(a->sharedMaterial(), shared);
  EXPECT_EQ(a->material(), a->material());  // one copy, kept
  // A copy of a renderer shares the (copied) material until it asks for its own.
  auto* c = scene.Instantiate(*a->gameObject())->GetComponent<MeshRenderer>();
  EXPECT_EQ(c->sharedMaterial(), a->sharedMaterial());
  c->material()->SetColor("_BaseColor", {0, 0, 1, 1});
  EXPECT_EQ(a->sharedMaterial()->color, glm::vec4(1, 0, 0, 1));
  // Assigning a material drops the private copy.
  a->SetMaterial(shared);
  EXPECT_EQ(a->sharedMaterial(), shared);
}

TEST(MeshTest, PrimitivesAreClosedAndFaceOutward) {
  // centre is an inside point that normals must face away from, and size is an upper limit on the
  // extents, not an exact match, since flat triangles may fall short of a round shape.
  struct Case {
    const char* name;
    engine::MeshPtr mesh;
    glm::vec3 centre;
    glm::vec3 size;
  } cases[] = {
      {"box", Mesh::Box(), {0, 0, 0}, {1, 1, 1}},
      {"sphere", Mesh::Sphere(), {0, 0, 0}, {1, 1, 1}},
      {"capsule", Mesh::Capsule(), {0, 0, 0}, {1, 2, 1}},
      {"cylinder", Mesh::Cylinder(), {0, 0, 0}, {1, 2, 1}},
      {"cone", Mesh::Cone(), {0, 0.25f, 0}, {1, 1, 1}},
      {"icosphere", Mesh::CreateIcosphere(0.5f, 1), {0, 0, 0}, {1, 1, 1}},
      {"rock", Mesh::CreateIcosphere(0.5f, 1, 0.2f, 7), {0, 0, 0}, {1.2f, 1.2f, 1.2f}},
      {"even capsule", Mesh::CreateCapsule(0.5f, 2.0f, 8), {0, 0, 0}, {1, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Meshes here have no index list: each run of three vertices is one triangle.
    ASSERT_EQ(c.mesh->vertices.size() % 3, 0u);
    ASSERT_GT(c.mesh->triangleCount(), 4u);
    const glm::vec3 extent = c.mesh->boundsMax - c.mesh->boundsMin;
    for (int k = 0; k < 3; ++k) EXPECT_LE(extent[k], c.size[k] + 1e-3f);
    glm::vec3 areaSum(0.0f);  // a closed surface's oriented areas cancel
    for (size_t i = 0; i < c.mesh->vertices.size(); i += 3) {
      const auto& a = c.mesh->vertices[i];
      const auto& b = c.mesh->vertices[i + 1];
      const auto& d = c.mesh->vertices[i + 2];
      // The cross product points to the side the winding faces and is twice the triangle's area
      // long. A triangle with no area gives zero and so fails the strict check below.
      const glm::vec3 cross = glm::cross(b.position - a.position, d.position - a.position);
      areaSum += cross;
      // The winding agrees with the stored normal (the renderer culls by winding)...
      EXPECT_GT(glm::dot(cross, a.normal), 0.0f);
      // ...and the normal points away from the inside.
      const glm::vec3 mid = (a.position + b.position + d.position) / 3.0f;
      EXPECT_GT(glm::dot(a.normal, mid - c.centre), 0.0f) << "triangle " << i / 3;
    }
    // On the unit box, opposite faces add +2 and -2 along their axis and cancel; a missing or
    // flipped triangle would leave a remainder.
    EXPECT_LT(glm::length(areaSum), 1e-3f);
  }
}

TEST(RenderBatcherTest, BakesMaterialsCullsAndSortsTransparency) {
  engine::Screen::width = 720;
  engine::Screen::height = 1280;
  engine::Scene scene;
  auto* camObj = scene.CreateObject("Camera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  auto red = Material::Create("Red", {1, 0, 0, 1});
  auto* box = scene.CreateObject("Box")->AddComponent<MeshRenderer>(Mesh::Box(), red);
  box->transform().SetPosition({0, 0, 5});
  scene.CreateObject("Behind")->AddComponent<MeshRenderer>(Mesh::Box(), red)->transform().SetPosition({0, 0, -5});
  auto glass = Material::Create("Glass", {1, 1, 1, 0.5f});
  // The near pane is created before the far one, so creation order alone would give the wrong
  // drawing order and the check below depends on real sorting.
  auto* nearGlass = scene.CreateObject("Near")->AddComponent<MeshRenderer>(Mesh::Quad(), glass);
  nearGlass->transform().SetPosition({0, 0, 3});
  auto* farGlass = scene.CreateObject("Far")->AddComponent<MeshRenderer>(Mesh::Quad(), glass);
  farGlass->transform().SetPosition({0, 0, 20});

  engine::RenderBatcher batcher;
  batcher.Build(cam);
  EXPECT_EQ(batcher.culledRenderers(), 1);
  // One box's worth of vertices means that the box behind the camera was dropped and that the
  // half-transparent quads went to the other stream.
  ASSERT_EQ(batcher.opaque().size(), Mesh::Box()->vertices.size());
  EXPECT_EQ(batcher.opaque()[0].color[0], 255);
  EXPECT_EQ(batcher.opaque()[0].color[1], 0);
  // The unit box around z = 5 has its corners at 4.5 and 5.5, hence a tolerance just over 0.5
  // whichever vertex comes first.
  EXPECT_NEAR(batcher.opaque()[0].position.z, 5.0f, 0.51f);
  // Two quads of two triangles each: 2 * 6 = 12 vertices.
  ASSERT_EQ(batcher.transparent().size(), 12u);
  EXPECT_NEAR(batcher.transparent().front().position.z, 20.0f, 1e-4f);  // far first
  EXPECT_NEAR(batcher.transparent().back().position.z, 3.0f, 1e-4f);

  // Cached vertices follow material and transform changes.
  red->SetColor("_BaseColor", {0, 1, 0, 1});
  red->SetFloat("ice_level", 1.0f);
  box->transform().SetPosition({0, 0, 8});
  batcher.Build(cam);
  ASSERT_EQ(batcher.opaque().size(), Mesh::Box()->vertices.size());
  EXPECT_EQ(batcher.opaque()[0].color[0], 0);
  EXPECT_EQ(batcher.opaque()[0].color[1], 255);
  // The ice level travels in the second params byte, where 1.0 becomes 255.
  EXPECT_EQ(batcher.opaque()[0].params[1], 255);
  EXPECT_NEAR(batcher.opaque()[0].position.z, 8.0f, 0.51f);

  // Patterned surfaces leave the plain stream: the checker (ground) in a stream of its own, a
  // shock's stripes (only while its texture scrolls) with the other patterns.
  red->pattern = engine::MaterialPattern::Checker;
  batcher.Build(cam);
  EXPECT_TRUE(batcher.opaque().empty());
  EXPECT_EQ(batcher.opaqueChecker().size(), Mesh::Box()->vertices.size());
  EXPECT_TRUE(batcher.opaquePatterned().empty());
  red->pattern = engine::MaterialPattern::Electric;
  batcher.Build(cam);
  // With a zero texture offset the electric pattern has strength 0, so the box stays in the plain
  // stream until the offset is set.
  EXPECT_EQ(batcher.opaque().size(), Mesh::Box()->vertices.size());
  red->SetTextureOffset({0.5f, 0.0f});
  batcher.Build(cam);
  EXPECT_TRUE(batcher.opaque().empty());
  EXPECT_TRUE(batcher.opaqueChecker().empty());
  EXPECT_EQ(batcher.opaquePatterned().size(), Mesh::Box()->vertices.size());

  // Disabled renderers and inactive objects draw nothing.
  box->SetEnabled(false);
  batcher.Build(cam);
  // The other red box is still enabled but lies behind the camera, so no opaque vertices remain.
  EXPECT_TRUE(batcher.opaque().empty());
  EXPECT_TRUE(batcher.opaquePatterned().empty());
}

TEST(RenderBatcherTest, EffectsBecomeQuadsBatchedByImage) {
  engine::Screen::width = 720;
  engine::Screen::height = 1280;
  engine::Scene scene;
  auto* cam = scene.CreateObject("Camera")->AddComponent<engine::Camera>();
  auto* sprite = scene.CreateObject("Shadow")->AddComponent<engine::SpriteRenderer>();
  sprite->transform().SetPosition({0, 0, 5});
  sprite->color = {0, 0, 0, 0.5f};
  auto* trailObj = scene.CreateObject("Arrow");
  auto* trail = trailObj->AddComponent<engine::TrailRenderer>();
  for (int i = 0; i < 5; ++i) {
    trailObj->transform().SetPosition({0, 1, 3.0f + static_cast<float>(i)});
    trail->Step(0.02f);
  }
  EXPECT_EQ(trail->points().size(), 5u);
  // Emission is turned off so that the next step shows ageing alone. The five points then have
  // ages 0.33, 0.31, 0.29, 0.27 and 0.25, and the last three survive.
  trail->emitting = false;
  trail->Step(0.25f);  // the oldest points (ages 0.33 and 0.31) are gone
  EXPECT_EQ(trail->points().size(), 3u);
  auto* text = scene.CreateObject("Popup")->AddComponent<engine::WorldText>();
  text->text = "+5";
  text->outline = false;
  text->transform().SetPosition({0, 2, 6});

  engine::RenderBatcher batcher;
  // The layout function and font image are static, shared by every text, so they are cleared here
  // and again after use to keep tests independent of their order.
  engine::WorldText::layout = nullptr;  // whatever another test installed
  engine::WorldText::fontImage = 0;
  batcher.Build(cam);
  // Without a font, texts draw nothing: the sprite and two trail segments share one batch.
  ASSERT_EQ(batcher.fxBatches().size(), 1u);
  // Three surviving trail points make two segments; with the sprite that is three quads of six
  // vertices.
  EXPECT_EQ(batcher.fx().size(), 6u * 3u);
  // Alpha sits in the top byte: 0.5 * 255 = 127.5, rounded to 128.
  EXPECT_EQ(batcher.fx()[0].color >> 24, 128u);  // premultiplied alpha kept

  engine::WorldText::fontImage = 77;
  engine::WorldText::layout = [](const std::string& t, std::vector<engine::WorldText::Glyph>& out, float& width) {
    width = static_cast<float>(t.size()) * 0.5f;
    for (size_t i = 0; i < t.size(); ++i)
      out.push_back(
          {{0.5f * static_cast<float>(i), 0}, {0.5f * static_cast<float>(i) + 0.4f, 1}, {0.1f, 0.9f}, {0.2f, 0.8f}});
  };
  batcher.Build(cam);
  engine::WorldText::layout = nullptr;
  engine::WorldText::fontImage = 0;
  // The glyphs use image 77, unlike the sprite and trail, so they need a batch of their own.
  ASSERT_EQ(batcher.fxBatches().size(), 2u);
  const engine::FxBatch& glyphs = batcher.fxBatches()[1];
  EXPECT_EQ(glyphs.image, 77u);
  // Two characters with no outline give one quad each, 2 * 6 vertices.
  EXPECT_EQ(glyphs.vertexCount, 12u);
  // All batches share one vertex array, so a batch's vertices must be reached through firstVertex.
  const engine::FxGpuVertex& bottomLeft = batcher.fx()[glyphs.firstVertex];
  EXPECT_EQ(bottomLeft.uv, glm::vec2(0.1f, 0.9f));  // the glyph's min corner gets uvMin
  // The camera looks along +Z with +X to its right, so a growing x means the text reads left to
  // right and is not mirrored.
  EXPECT_LT(bottomLeft.position.x, batcher.fx()[glyphs.firstVertex + 1].position.x);
}

}  // namespace
