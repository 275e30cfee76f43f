/*
 * Checks two things about the registered scenery templates: those the level table marks as scenery
 * exist and hold a mesh renderer, and copies of the stop position are wired to themselves. Each
 * test registers the templates before asking Assets for one. The second then instantiates the same
 * template twice and inspects both copies.
 */
#include "content/scenery/SceneryTemplates.h"

#include <gtest/gtest.h>

#include "content/scenery/KnownTemplates.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/StopPositionRefs.h"

TEST(SceneryTemplates, EverySceneryKeyOfTheLevelsHasATemplateThatShowsSomething) {
  content::RegisterSceneryTemplates();
  for (const content::KnownTemplate& t : content::kKnownLevelTemplates) {
    if (t.role != LevelTemplateRole::Scenery) continue;
    SCOPED_TRACE(t.key);
    engine::SceneObject* root = engine::Assets::GetTemplate(t.key);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
  }
}

TEST(SceneryTemplates, StopPositionCopiesPointAtTheirOwnTrigger) {
  content::RegisterSceneryTemplates();
  engine::SceneObject* stop = engine::Assets::GetTemplate("StopPosition");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->layer(), engine::Layers::StopPosition);

  engine::Scene scene;
  engine::SceneObject* a = scene.Instantiate(*stop);
  engine::SceneObject* b = scene.Instantiate(*stop);
  for (engine::SceneObject* copy : {a, b}) {
    auto* refs = copy->GetComponent<StopPositionRefs>();
    ASSERT_NE(refs, nullptr);
    ASSERT_TRUE(refs->stopCollider);
    // Comparing with copy catches a reference still aimed at the template or at the other copy
    // after Instantiate.
    EXPECT_EQ(refs->stopCollider->gameObject(), copy);
    EXPECT_TRUE(refs->stopCollider->isTrigger);
    ASSERT_TRUE(refs->collisionCatcher);
    EXPECT_EQ(refs->collisionCatcher->gameObject(), copy);
    // The player walks 3.3 m above the road: the trigger must reach that high.
    auto* box = copy->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // Together the two bounds require 3.3 to lie strictly inside the box's vertical span, centre
    // plus or minus half the size.
    EXPECT_GT(box->center.y + box->size.y / 2, 3.3f);
    EXPECT_LT(box->center.y - box->size.y / 2, 3.3f);
  }
}
