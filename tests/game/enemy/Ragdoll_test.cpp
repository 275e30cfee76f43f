/*
 * Checks that a ragdoll body switches properly between being driven by its animator and being
 * driven by physics. Bodies come from the humanoid builder, and ExpectConfig compares their
 * colliders, rigid bodies and animator with one expected configuration. The tests go from the
 * built template and its copy, through the switching calls and the part scan with its warnings, to
 * a throw simulated until the body sleeps and stands again. They index the chest as part 6 and the
 * head as part 7, so they depend on the builder's part order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "content/body/BodyPart.h"
#include "content/body/HumanoidBody.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemy/Ragdoll.h"

using namespace engine;

namespace {

const char* kReminder = "Не забудь проставить PartType у каждой из частей Ragdoll";

struct Config {
  bool collidersSolidEnabled;
  bool partsKinematic;
  bool animatorEnabled;
};

// Trigger and gravity have no flags of their own: a part must be a trigger exactly when its
// collider is off, and have gravity exactly when it is not kinematic. A failed ASSERT leaves only
// this helper; the calling test runs on.
void ExpectConfig(const Ragdoll& r, Config c) {
  ASSERT_FALSE(r.Parts.empty());
  for (auto& ref : r.Parts) {
    RagdollPartRefs* p = ref.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Collider->enabled(), c.collidersSolidEnabled) << p->gameObject()->name();
    EXPECT_EQ(p->Collider->isTrigger, !c.collidersSolidEnabled);
    EXPECT_EQ(p->Rigidbody->isKinematic(), c.partsKinematic);
    EXPECT_EQ(p->Rigidbody->useGravity(), !c.partsKinematic);
  }
  EXPECT_EQ(r.Animator->enabled(), c.animatorEnabled);
}

class RagdollTest : public ::testing::Test {
 protected:
  void SetUp() override { Physics::ResetSettings(); }
  SceneObject* Ground() {
    SceneObject* g = scene.CreateObject("Ground");
    g->SetLayer(Layers::Ground);
    g->AddComponent<BoxCollider>()->size = {40, 1, 40};
    // The box is 1 thick, so a centre at -0.5 puts its top at y = 0, the level the height checks
    // of the throw test count from.
    g->transform().SetPosition({0, -0.5f, 0});
    return g;
  }
  Scene scene;
};

TEST_F(RagdollTest, TemplateIsAnimatedWithTwelveTypedPartsInFixedOrder) {
  auto tmpl = std::make_unique<SceneObject>("Enemy");
  Ragdoll* r = content::BuildHumanoidBody(*tmpl);
  ASSERT_EQ(r->Parts.size(), static_cast<size_t>(content::kHumanoidPartCount));
  ExpectConfig(*r, {true, true, true});
  EXPECT_EQ(r->Parts[6]->gameObject()->name(), "Chest");
  EXPECT_EQ(r->Parts[6]->PartType, RagdollPartType::Chest);
  EXPECT_EQ(r->Parts[7]->PartType, RagdollPartType::Head);
  EXPECT_EQ(r->Parts[6]->gameObject()->GetComponent<content::BodyPart>()->index, 6);
  EXPECT_FALSE(r->MainCollider);

  // Copies keep their parts (pointing into the copy) and start with default force settings.
  r->ForcePower = 50;
  SceneObject* copy = scene.Instantiate(*tmpl);
  auto* rc = copy->GetComponent<Ragdoll>();
  ASSERT_EQ(rc->Parts.size(), r->Parts.size());
  EXPECT_TRUE(rc->Parts[3]->gameObject()->IsChildOf(copy));
  EXPECT_EQ(rc->ForcePower, 0.0f);
  EXPECT_EQ(rc->ForceMode, ForceMode::Force);
  EXPECT_EQ(rc->ForceDirection, glm::vec3(0.0f));
  EXPECT_FALSE(rc->IsTriggered);
}

TEST_F(RagdollTest, OperationsSwitchConfigurations) {
  SceneObject* enemy = scene.CreateObject("Enemy");
  Ragdoll* r = content::BuildHumanoidBody(*enemy, {.mainBody = true});
  r->ActivateRagdoll();
  ExpectConfig(*r, {true, false, false});
  // The main body runs opposite to the parts: its collider is off and its rigid body kinematic
  // while the parts are physical.
  EXPECT_FALSE(r->MainCollider->enabled());
  EXPECT_TRUE(r->MainCollider->isTrigger);
  EXPECT_TRUE(r->MainRigibody->isKinematic());
  r->ActivateRagdoll();  // twice: still physical
  ExpectConfig(*r, {true, false, false});
  r->DeActivateRagdoll();
  ExpectConfig(*r, {true, true, true});
  EXPECT_TRUE(r->MainCollider->enabled());
  EXPECT_FALSE(r->MainCollider->isTrigger);
  EXPECT_FALSE(r->MainRigibody->isKinematic());
  // From here each call switches only bodies or only colliders, starting from the animated
  // configuration with kinematic parts.
  r->ActivateRagdollRigidbodies();
  for (auto& p : r->Parts) EXPECT_FALSE(p->Rigidbody->isKinematic());
  r->DeActivateRagdollRigidbodies();
  for (auto& p : r->Parts) EXPECT_TRUE(p->Rigidbody->isKinematic());
  r->DeactivateRagdollColliders();
  for (auto& p : r->Parts) EXPECT_TRUE(!p->Collider->enabled() && p->Collider->isTrigger);
  r->ActivateRagdollColliders();
  for (auto& p : r->Parts) EXPECT_TRUE(p->Collider->enabled() && !p->Collider->isTrigger);
  // The bodies were left kinematic above, so AddForce has to release them itself.
  r->AddForce();
  for (auto& p : r->Parts) EXPECT_FALSE(p->Rigidbody->isKinematic());
}

TEST_F(RagdollTest, InitCommandsFillPartsAndWarn) {
  LogCapture log;
  SceneObject* enemy = scene.CreateObject("Enemy");
  Ragdoll* r = content::BuildHumanoidBody(*enemy);
  r->Parts.clear();
  r->InitParts();
  EXPECT_EQ(r->Parts.size(), 12u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, kReminder));

  // A part missing its catcher: warned by object id and kept.
  SceneObject* extra = r->Parts[7]->gameObject()->AddChild("Hat");
  extra->AddComponent<RagdollPartRefs>();
  log.Clear();
  // Cleared so that InitRagdoll has to find the animator again.
  r->Animator = nullptr;
  r->InitRagdoll();
  EXPECT_EQ(r->Parts.size(), 13u);
  EXPECT_TRUE(r->Animator);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Отсутсвует часть рагдола "));
  EXPECT_FALSE(log.Contains(kReminder));
  EXPECT_EQ(r->Parts[8]->gameObject(), extra);  // hierarchy order: right under the head
  for (auto& p : r->Parts) {
    // The hat was given no rigid body or collider here, so it is left out.
    if (p->gameObject() == extra) continue;
    EXPECT_TRUE(p->Rigidbody->isKinematic());
    EXPECT_FALSE(p->Collider->enabled());
  }
}

TEST_F(RagdollTest, ThrownBodyTumblesSettlesAndSleepsThenStandsAgain) {
  Ground();
  SceneObject* enemy = scene.CreateObject("Enemy");
  Ragdoll* r = content::BuildHumanoidBody(*enemy);
  r->Animator->SetBool("isWalk", true);
  for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 30.0f);
  const glm::vec3 chestStanding = r->Parts[6]->transform().position();
  // Set before the activation, the only call here that can apply the throw.
  r->ForceDirection = glm::vec3(0, 0.3f, -1);
  r->ForcePower = 4000;  // the death throw
  r->ActivateRagdoll();
  auto& world = scene.System<PhysicsWorld>();
  float lowest = 10;
  int ticks = 0;
  // At least 15 ticks run, so a body not yet counted as awake cannot end the loop early; the cap
  // is 450 ticks, or 15 simulated seconds.
  while ((ticks < 15 || world.awakeDynamicCount() > 0) && ticks < 30 * 15) {
    scene.Tick(1.0f / 30.0f);
    ++ticks;
    lowest = std::min(lowest, r->Parts[6]->transform().position().y);
  }
  EXPECT_LT(ticks, 30 * 15) << "the body never fell asleep";
  const glm::vec3 chestDown = r->Parts[6]->transform().position();
  EXPECT_LT(chestDown.y, 0.5f);                    // lying on the ground
  EXPECT_GT(chestDown.y, 0.0f);                    // not through it
  EXPECT_LT(chestDown.z, chestStanding.z - 1.0f);  // thrown backwards
  for (auto& p : r->Parts) EXPECT_GT(p->transform().position().y, -0.05f) << p->gameObject()->name();

  r->DeActivateRagdoll();
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 30.0f);
  ExpectConfig(*r, {true, true, true});
  // isWalk was set only before the fall, so the parameter must outlast the ragdoll phase for the
  // walk to resume.
  EXPECT_EQ(r->Animator->currentState(), "Walk");
}

}  // namespace
