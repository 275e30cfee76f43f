/*
 * Turns a fixed table of twelve part rows into a jointed ragdoll tree. BuildHumanoidBody walks the
 * table once, and each row yields an object with drawing data, rigidbody, collider, catcher, joint
 * and refs. A row finds its parent's object and rigidbody in arrays filled by earlier rows, so a
 * parent must stand before its children in the table. Lengths are multiplied by one scale factor,
 * masses are fractions of the requested mass, and joint limits are used unscaled.
 */
#include "content/body/HumanoidBody.h"

#include <array>

#include "content/body/BodyPart.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CollisionCatcher.h"
#include "game/enemy/Ragdoll.h"

namespace content {

namespace {

// None belongs to the root row: joint code indexes the rigidbodies by parent, so a row whose
// parent is -1 must not ask for a joint.
enum class Joints { None, Cone, Hinge };

struct PartSpec {
  const char* name;
  int parent;          // index of the parent part, -1 for the root
  // These add up along the parents: the head's joint is at 0.95 + 0.1 + 0.2 + 0.3 = 1.55 and the
  // top of its sphere at 1.55 + 0.14 + 0.12 = 1.81, while a shin ends at 0.95 - 0.06 - 0.44 - 0.44
  // = 0.01. Changing one row moves every part below it.
  glm::vec3 position;  // joint position in the parent's space (root: above the feet)
  BodyPrimitive primitive;
  glm::vec3 size;  // see BodyShape
  // Offset of the shape from the joint. A thigh 0.44 long is centred at -0.22, so it starts at its
  // own joint and ends at -0.44, exactly where the shin's joint is.
  glm::vec3 center;
  float massShare;
  RagdollPartType type;
  BodyColourSlot colour;
  Joints joint;
  glm::vec3 axis;    // twist or hinge axis in the part's space
  // A hinge leaves z unused. Knees and elbows share the +X axis but bend opposite ways, hence 0 to
  // 120 for one and -130 to 0 for the other.
  glm::vec3 limits;  // cone: swing1, swing2, twist; hinge: lower, upper
};

// Heights for a 1.8 m body; the builder scales them.
const std::array<PartSpec, kHumanoidPartCount> kParts = {{
    {"Hips",
     -1,
     {0, 0.95f, 0},
     BodyPrimitive::Box,
     {0.34f, 0.2f, 0.22f},
     {0, 0, 0},
     0.15f,
     RagdollPartType::Foot,
     BodyColourSlot::Trousers,
     Joints::None,
     {0, 1, 0},
     {0, 0, 0}},
    {"LeftUpLeg",
     0,
     {-0.1f, -0.06f, 0},
     BodyPrimitive::Capsule,
     {0.15f, 0.44f, 0.15f},
     {0, -0.22f, 0},
     0.1f,
     RagdollPartType::Foot,
     BodyColourSlot::Trousers,
     Joints::Cone,
     {0, -1, 0},
     {50, 30, 15}},
    {"LeftLeg",
     1,
     {0, -0.44f, 0},
     BodyPrimitive::Capsule,
     {0.12f, 0.44f, 0.12f},
     {0, -0.22f, 0},
     0.06f,
     RagdollPartType::Foot,
     BodyColourSlot::Boots,
     Joints::Hinge,
     {1, 0, 0},
     {0, 120, 0}},
    {"RightUpLeg",
     0,
     {0.1f, -0.06f, 0},
     BodyPrimitive::Capsule,
     {0.15f, 0.44f, 0.15f},
     {0, -0.22f, 0},
     0.1f,
     RagdollPartType::Foot,
     BodyColourSlot::Trousers,
     Joints::Cone,
     {0, -1, 0},
     {50, 30, 15}},
    {"RightLeg",
     3,
     {0, -0.44f, 0},
     BodyPrimitive::Capsule,
     {0.12f, 0.44f, 0.12f},
     {0, -0.22f, 0},
     0.06f,
     RagdollPartType::Foot,
     BodyColourSlot::Boots,
     Joints::Hinge,
     {1, 0, 0},
     {0, 120, 0}},
    {"Spine",
     0,
     {0, 0.1f, 0},
     BodyPrimitive::Box,
     {0.3f, 0.2f, 0.18f},
     {0, 0.1f, 0},
     0.12f,
     RagdollPartType::Chest,
     BodyColourSlot::Shirt,
     Joints::Cone,
     {0, 1, 0},
     {20, 20, 15}},
    {"Chest",
     5,
     {0, 0.2f, 0},
     BodyPrimitive::Box,
     {0.38f, 0.3f, 0.22f},
     {0, 0.15f, 0},
     0.18f,
     RagdollPartType::Chest,
     BodyColourSlot::Shirt,
     Joints::Cone,
     {0, 1, 0},
     {15, 15, 10}},
    {"Head",
     6,
     {0, 0.3f, 0},
     BodyPrimitive::Sphere,
     {0.24f, 0.24f, 0.24f},
     {0, 0.14f, 0},
     0.08f,
     RagdollPartType::Head,
     BodyColourSlot::Skin,
     Joints::Cone,
     {0, 1, 0},
     {35, 35, 30}},
    {"LeftArm",
     6,
     {-0.22f, 0.26f, 0},
     BodyPrimitive::Capsule,
     {0.1f, 0.32f, 0.1f},
     {0, -0.16f, 0},
     0.04f,
     RagdollPartType::Arm,
     BodyColourSlot::Shirt,
     Joints::Cone,
     {0, -1, 0},
     {70, 70, 30}},
    {"LeftForeArm",
     8,
     {0, -0.32f, 0},
     BodyPrimitive::Capsule,
     {0.09f, 0.3f, 0.09f},
     {0, -0.15f, 0},
     0.025f,
     RagdollPartType::Arm,
     BodyColourSlot::Skin,
     Joints::Hinge,
     {1, 0, 0},
     {-130, 0, 0}},
    {"RightArm",
     6,
     {0.22f, 0.26f, 0},
     BodyPrimitive::Capsule,
     {0.1f, 0.32f, 0.1f},
     {0, -0.16f, 0},
     0.04f,
     RagdollPartType::Arm,
     BodyColourSlot::Shirt,
     Joints::Cone,
     {0, -1, 0},
     {70, 70, 30}},
    {"RightForeArm",
     10,
     {0, -0.32f, 0},
     BodyPrimitive::Capsule,
     {0.09f, 0.3f, 0.09f},
     {0, -0.15f, 0},
     0.025f,
     RagdollPartType::Arm,
     BodyColourSlot::Skin,
     Joints::Hinge,
     {1, 0, 0},
     {-130, 0, 0}},
}};

// Reads the same size and center as the BodyPart, so the solid shape matches the drawn one. The
// factor s is multiplied into the numbers and never set as a transform scale, which would also
// stretch the child parts.
engine::Collider* AddCollider(engine::SceneObject& o, const PartSpec& p, float s) {
  switch (p.primitive) {
    case BodyPrimitive::Box: {
      auto* c = o.AddComponent<engine::BoxCollider>();
      c->size = p.size * s;
      c->center = p.center * s;
      return c;
    }
    case BodyPrimitive::Sphere: {
      auto* c = o.AddComponent<engine::SphereCollider>();
      // Sizes hold diameters, so they are halved: the head's 0.24 becomes a radius of 0.12.
      c->radius = p.size.x * 0.5f * s;
      c->center = p.center * s;
      return c;
    }
    case BodyPrimitive::Capsule: {
      auto* c = o.AddComponent<engine::CapsuleCollider>();
      c->radius = p.size.x * 0.5f * s;
      c->height = p.size.y * s;
      // 1 selects the Y axis, along which BodyShape defines its capsules.
      c->direction = 1;
      c->center = p.center * s;
      return c;
    }
  }
  return nullptr;
}

}  // namespace

// An index outside 0 to 11 gives an empty view instead of reading past the table. The names are
// string literals, so the returned view never dangles.
std::string_view HumanoidPartName(int index) {
  if (index < 0 || index >= kHumanoidPartCount) return {};
  return kParts[static_cast<size_t>(index)].name;
}

// Call this once per root: it adds a new animator, ragdoll and part tree without looking for
// earlier ones. The returned Ragdoll is a component of root.
Ragdoll* BuildHumanoidBody(engine::SceneObject& root, const HumanoidBodyOptions& options) {
  // A height of 3.4 gives s = 1.89, which raises the hips from 0.95 to about 1.79. Mass does not
  // follow s; the caller picks it separately.
  const float s = options.height / 1.8f;
  // Build under an inactive root so every component wakes with the whole body in place.
  const bool wasActive = root.activeSelf();
  root.SetActive(false);

  // A group above (an enemy's root holding its trigger too) already covers the parts.
  if (!root.GetComponentInParent<engine::CollisionGroup>()) root.AddComponent<engine::CollisionGroup>();
  auto* animator = root.AddComponent<engine::Animator>();
  animator->controller = engine::AnimController::Humanoid;

  std::array<engine::SceneObject*, kHumanoidPartCount> objects{};
  std::array<engine::Rigidbody*, kHumanoidPartCount> bodies{};
  for (int i = 0; i < kHumanoidPartCount; ++i) {
    const PartSpec& p = kParts[static_cast<size_t>(i)];
    engine::SceneObject* parent = p.parent < 0 ? &root : objects[static_cast<size_t>(p.parent)];
    engine::SceneObject* o = parent->AddChild(p.name);
    objects[static_cast<size_t>(i)] = o;
    // Only the parts get this layer. The root keeps its own, which for an enemy is Enemy.
    o->SetLayer(options.layer);
    o->transform().SetLocalPosition(p.position * s);

    auto* look = o->AddComponent<BodyPart>();
    look->index = i;
    look->shape.primitive = p.primitive;
    look->shape.size = p.size * s;
    look->shape.center = p.center * s;
    look->shape.colour = p.colour;

    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetMass(options.mass * p.massShare);
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    rb->drag = 0.1f;
    rb->angularDrag = 0.8f;
    rb->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;  // thrown bodies are fast
    bodies[static_cast<size_t>(i)] = rb;
    AddCollider(*o, p, s);
    o->AddComponent<CollisionCatcher>();

    if (p.joint != Joints::None) {
      engine::Joint* j = nullptr;
      if (p.joint == Joints::Cone) {
        auto* cj = o->AddComponent<engine::ConeTwistJoint>();
        cj->swingSpan1 = p.limits.x;
        cj->swingSpan2 = p.limits.y;
        cj->twistSpan = p.limits.z;
        j = cj;
      } else {
        auto* hj = o->AddComponent<engine::HingeJoint>();
        hj->lowerLimit = p.limits.x;
        hj->upperLimit = p.limits.y;
        j = hj;
      }
      j->connectedBody = bodies[static_cast<size_t>(p.parent)];
      j->axis = p.axis;
      // Every joint axis in the table lies along X or Y, so Z is perpendicular to all of them. A
      // row with a Z axis would need another secondary axis.
      j->secondaryAxis = glm::vec3(0, 0, 1);
      // The rest relation is the build pose: the joint sits at this part's origin.
      j->connectedAnchor = o->transform().localPosition();
      // The part's local rotation carries the joint frame from the part's space into the parent's.
      // Both axes are assigned before LocalFrame is read.
      j->connectedFrame = glm::normalize(o->transform().localRotation() * j->LocalFrame());
      j->configured = true;
    }
    auto* refs = o->AddComponent<RagdollPartRefs>();
    refs->PartType = p.type;
    // Runs after the type is set and after the rigidbody, collider, catcher and joint have been
    // added; keep it last for the part.
    refs->InitPart();
  }

  auto* ragdoll = root.AddComponent<Ragdoll>();
  ragdoll->Animator = animator;
  // Parts keeps the table order, so Parts[6] is the chest.
  for (engine::SceneObject* o : objects) ragdoll->Parts.emplace_back(o->GetComponent<RagdollPartRefs>());
  if (options.mainBody) {
    auto* main = root.AddComponent<engine::CapsuleCollider>();
    main->radius = 0.3f * s;
    main->height = options.height;
    main->center = glm::vec3(0, options.height * 0.5f, 0);
    auto* mainRb = root.AddComponent<engine::Rigidbody>();
    mainRb->SetMass(options.mass);
    // This body is dynamic, so without frozen rotation the upright capsule could tip over.
    mainRb->freezeRotation = true;
    ragdoll->MainCollider = main;
    ragdoll->MainRigibody = mainRb;
  }
  // A root that came in inactive stays inactive. Any early return added above would leave an
  // active root switched off.
  root.SetActive(wasActive);
  return ragdoll;
}

}  // namespace content
