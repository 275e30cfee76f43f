// One physics step of a busy scene: 20 knocked-down ragdolls (12 parts each), 30 arrows in
// flight (kinematic triggers at 60 units/s, swept) and 20 walking animated bodies (kinematic
// parts), through our engine and the same bodies in bare Bullet. Two phases: falling (the first
// 60 steps after the knock-down, rebuilt over and over) and settled (the fallen bodies asleep).
// Only the step is timed (manual time); moving the walkers and arrows is not.
// Counters: `ratio` is the engine's step over bare Bullet's in the same phase (bare runs first),
// `awake` the dynamic bodies awake after the run. At the end the ratio of the median step times
// is printed per phase, with the median over the phases.
//
//   cmake -S . -B build/physics-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/physics-release --target bench_physics
//   build/physics-release/bench/bench_physics --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/body/HumanoidBody.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemy/Ragdoll.h"

using namespace engine;

namespace {

// Both scenes are filled from these counts and the three spot functions below, so the engine and
// bare Bullet carry the same load. A change here alters both sides together and keeps the ratio
// meaningful.
constexpr int kDown = 20, kWalk = 20, kArrows = 30;
// At 60 units/s an arrow covers 1.2 units in one such step, more than its 0.8 length, so poses of
// successive steps don't overlap and only a sweep sees what lies between.
constexpr float kDt = 0.02f;
// In simulated time these are 1.2 s of falling before a rebuild and 10 s of untimed settling.
constexpr int kFallSteps = 60, kSettleSteps = 500;

// Fills a grid five wide, row by row; the integer division i / 5 picks the row. For i = 7: column
// 2, row 1, so x = 0 and z = 8.
glm::vec3 DownSpot(int i) {
  return {(i % 5) * 3.0f - 6.0f, 0.0f, (i / 5) * 3.0f + 5.0f};
}
// The same grid, with rows going towards negative z, from -10 to -19 for 20 walkers. They walk
// towards positive z from there.
glm::vec3 WalkSpot(int i) {
  return {(i % 5) * 3.0f - 6.0f, 0.0f, -10.0f - (i / 5) * 3.0f};
}
glm::vec3 ArrowSpot(int i) {
  return {-15.0f + i, 1.2f, -20.0f + 0.37f * i};
}

// ---- through the engine ----

struct EngineScene {
  std::unique_ptr<Scene> scene;
  std::vector<SceneObject*> walkers;
  // Paired by index with `walkers`. Both hold raw pointers into the scene, so Build must refill
  // them whenever it replaces the scene.
  std::vector<Animator*> animators;
  std::vector<SceneObject*> arrows;

  void Build() {
    // Destroys the old scene before the new one is constructed; the assignment alone would have
    // both alive for a moment.
    scene.reset();
    scene = std::make_unique<Scene>();
    walkers.clear();
    animators.clear();
    arrows.clear();
    SceneObject* ground = scene->CreateObject("Ground");
    ground->SetLayer(Layers::Ground);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < kDown; ++i) {
      SceneObject* root = scene->CreateObject("Down");
      root->transform().SetPosition(DownSpot(i));
      Ragdoll* r = content::BuildHumanoidBody(*root);
      // The x part cycles through 0, 0.1 and 0.2, so neighbours fall differently. BareScene::Build
      // uses the same formula and the same 4000, and the two must stay equal.
      r->ForceDirection = glm::normalize(glm::vec3(0.1f * (i % 3), 0.3f, -1.0f));
      r->ForcePower = 4000;
      r->ActivateRagdoll();
    }
    for (int i = 0; i < kWalk; ++i) {
      SceneObject* root = scene->CreateObject("Walker");
      root->transform().SetPosition(WalkSpot(i));
      Ragdoll* r = content::BuildHumanoidBody(*root);
      r->Animator->SetBool("isWalk", true);
      walkers.push_back(root);
      animators.push_back(r->Animator.get());
    }
    for (int i = 0; i < kArrows; ++i) {
      SceneObject* a = scene->CreateObject("Arrow");
      a->SetLayer(Layers::Arrow);
      a->transform().SetPosition(ArrowSpot(i));
      auto* c = a->AddComponent<BoxCollider>();
      c->size = {0.05f, 0.05f, 0.8f};
      c->isTrigger = true;
      a->AddComponent<Rigidbody>()->SetKinematic(true);
      arrows.push_back(a);
    }
    // The first step after a build runs here, outside the timed interval, so its one-off work does
    // not reach the measurements.
    Step();
  }
  void Drive() {
    for (size_t i = 0; i < walkers.size(); ++i) {
      walkers[i]->transform().Translate({0, 0, 1.5f * kDt});
      // A walker that passes z = 0 goes back 12 units, which keeps the load constant however many
      // iterations run.
      if (walkers[i]->transform().position().z > 0) walkers[i]->transform().Translate({0, 0, -12});
      animators[i]->Advance(kDt);
    }
    for (SceneObject* a : arrows) {
      a->transform().Translate({0, 0, 60 * kDt});
      if (a->transform().position().z > 30) a->transform().Translate({0, 0, -50});
    }
  }
  void Step() { scene->System<PhysicsWorld>().Simulate(kDt); }
  int Awake() { return scene->System<PhysicsWorld>().awakeDynamicCount(); }
};

// ---- bare Bullet: the same shapes, masses, joints and movers, no engine around them ----

struct BareFilter : btOverlapFilterCallback {
  // An installed callback replaces Bullet's own group and mask test, so that test has to be
  // repeated here, in both directions, before the body check.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    // The user index holds the body number given to Add. Arrows share -1 without being one body,
    // which is why a negative index skips the comparison.
    const int g0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex();
    const int g1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex();
    return g0 < 0 || g0 != g1;  // parts of one body ignore each other
  }
};

btVector3 B(const glm::vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
// btQuaternion takes x, y, z, w, whereas glm's usual constructor takes w first, so the parts are
// passed by name.
btQuaternion B(const glm::quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

// Owns everything the Bullet world points to. The world keeps only raw pointers to shapes, bodies,
// joints, the solver and the filter, so Clear has to take things down in order, and the object
// must stay at one address while its world exists.
struct BareScene {
  std::unique_ptr<btDefaultCollisionConfiguration> cfg;
  std::unique_ptr<btCollisionDispatcher> disp;
  std::unique_ptr<btDbvtBroadphase> bp;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  BareFilter filter;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  struct Mover {
    btRigidBody* body;
    btTransform local;  // pose in its walker's frame (walkers) or world (arrows)
    int walker;         // -1 for arrows
  };
  std::vector<Mover> walkParts, arrows;
  // Indexed by Mover::walker; Drive moves these positions and Step adds them to each part's local
  // pose.
  std::vector<glm::vec3> walkerPos;
  // Paired by index with `arrows`: the pose at the end of the last step, where the next sweep
  // starts.
  std::vector<btTransform> arrowPrev;
  float time = 0;
  int touching = 0;

  void Clear() {
    if (world) {
      // Joints leave before bodies, because removing a constraint also updates the two bodies it
      // links.
      for (auto& j : joints) world->removeConstraint(j.get());
      for (auto& b : bodies) world->removeRigidBody(b.get());
    }
    joints.clear();
    bodies.clear();
    shapes.clear();
    walkParts.clear();
    arrows.clear();
    walkerPos.clear();
    arrowPrev.clear();
    // The world goes before the solver, broadphase, dispatcher and configuration it was built on,
    // and the dispatcher before its configuration.
    world.reset();
    solver.reset();
    bp.reset();
    disp.reset();
    cfg.reset();
  }
  ~BareScene() { Clear(); }

  // Creates a body, puts it into the world and keeps ownership in `bodies`; the returned pointer
  // is valid until Clear. There is no motion state, so poses are set directly on the body. The
  // shape must already be owned by `shapes`.
  btRigidBody* Add(btCollisionShape* shape, const btTransform& t, float mass, bool kinematic, bool trigger, int group) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0 && !kinematic) shape->calculateLocalInertia(mass, inertia);
    // Bullet expects kinematic bodies to have zero mass, so the mass from the template is dropped
    // for them.
    btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0.0f : mass, nullptr, shape, inertia);
    ci.m_startWorldTransform = t;
    ci.m_friction = 0.6f;
    auto b = std::make_unique<btRigidBody>(ci);
    b->setUserIndex(group);
    int flags = b->getCollisionFlags();
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->setCollisionFlags(flags);
    // With forced AABB updates off, Bullet refreshes only active bodies' bounds. A kinematic body
    // that fell asleep would keep stale bounds while Step goes on moving it.
    if (kinematic) b->setActivationState(DISABLE_DEACTIVATION);
    if (trigger)
      world->addRigidBody(b.get(), 2, -1);  // sees static and kinematic bodies too
    else
      world->addRigidBody(b.get());
    btRigidBody* raw = b.get();
    bodies.push_back(std::move(b));
    return raw;
  }

  // One body copied from the engine's humanoid template, placed at `at`.
  void AddBody(const SceneObject& tmpl, const glm::vec3& at, bool walking, int group, const glm::vec3& push) {
    const Ragdoll* r = tmpl.GetComponent<Ragdoll>();
    // Both run parallel to r->Parts, one entry per part, so the joint loop below can look up a
    // part and its parent by index. All bodies must exist before the first joint is made.
    std::vector<btRigidBody*> made;
    std::vector<btTransform> poses;
    // Read before the push_back, so it is the index the new position is about to get.
    const int walker = walking ? static_cast<int>(walkerPos.size()) : -1;
    if (walking) walkerPos.push_back(at);
    for (auto& ref : r->Parts) {
      const RagdollPartRefs* p = ref.get();
      const Transform& t = p->transform();
      const Collider* c = p->Collider.get();
      // A Bullet body's origin sits at its shape's centre, so the collider's offset is turned into
      // world space and added to the part's position.
      const glm::vec3 worldCenter = t.position() + t.rotation() * c->center;
      btCollisionShape* shape = nullptr;
      if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
        auto s = std::make_unique<btBoxShape>(B(box->size * 0.5f));
        // The margin is a tenth of the shortest side, capped at 0.04. A 0.2 thick box gets 0.02;
        // the cap is reached from 0.4 upwards.
        s->setMargin(std::min(0.04f, 0.2f * std::min(box->size.x, std::min(box->size.y, box->size.z)) * 0.5f));
        shape = s.get();
        shapes.push_back(std::move(s));
      } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
        shapes.push_back(std::make_unique<btSphereShape>(sphere->radius));
        shape = shapes.back().get();
      } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        // btCapsuleShape wants the distance between the cap centres, not the full height: height
        // 1.0 with radius 0.25 gives 0.5. The clamp turns a capsule shorter than its two caps into
        // a sphere.
        shapes.push_back(std::make_unique<btCapsuleShape>(cap->radius, std::max(0.0f, cap->height - 2 * cap->radius)));
        shape = shapes.back().get();
      }
      // The template stands at the origin, so this pose is relative to the body's root, and adding
      // `at` is enough to place it. Walkers keep it for Step to re-pose from.
      const btTransform local(B(t.rotation()), B(worldCenter));
      const btTransform pose(local.getRotation(), local.getOrigin() + B(at));
      btRigidBody* b = Add(shape, pose, p->Rigidbody->mass(), walking, false, group);
      if (!walking) {
        // Bullet scales velocity by (1 - damping)^dt each step, so 1 - exp(-k) gives a decay of
        // exp(-k * dt), with k = 0.1 for linear and 0.8 for angular motion.
        b->setDamping(1.0f - std::exp(-0.1f), 1.0f - std::exp(-0.8f));
        // Continuous collision starts once a part moves more than 0.05 in a step, which is 2.5
        // units/s at this step length.
        b->setCcdMotionThreshold(0.05f);
        b->setCcdSweptSphereRadius(0.04f);
        // The force goes to each part, not once to the body. Bullet clears forces after a step, so
        // it acts only during the Step at the end of Build.
        b->applyCentralForce(B(push));
      } else {
        walkParts.push_back({b, local, walker});
      }
      made.push_back(b);
      poses.push_back(pose);
    }
    // Walkers are posed directly each step, so joints would have nothing to hold together.
    if (walking) return;
    for (size_t i = 0; i < r->Parts.size(); ++i) {
      const SceneObject* o = r->Parts[i]->gameObject();
      const Joint* j = o->GetComponent<Joint>();
      if (!j) continue;
      // Finds the part whose object is the direct parent of this one; if there is none, the joint
      // attaches to part 0.
      size_t parent = 0;
      for (size_t k = 0; k < r->Parts.size(); ++k)
        if (r->Parts[k]->gameObject() == o->parent()) parent = k;
      const Transform& t = o->transform();
      // One joint frame in world space, then expressed relative to each of the two bodies. Because
      // both come from the same frame, the joint starts without any error to correct.
      btTransform jointWorld(B(t.rotation() * j->LocalFrame()), B(t.position() + at));
      const btTransform fa = poses[i].inverse() * jointWorld;
      const btTransform fb = poses[parent].inverse() * jointWorld;
      if (auto* cj = dynamic_cast<const ConeTwistJoint*>(j)) {
        auto c = std::make_unique<btConeTwistConstraint>(*made[i], *made[parent], fa, fb);
        c->setLimit(glm::radians(cj->swingSpan1), glm::radians(cj->swingSpan2), glm::radians(cj->twistSpan), 0.9f, 0.3f,
                    1.0f);
        joints.push_back(std::move(c));
      } else if (auto* hj = dynamic_cast<const HingeJoint*>(j)) {
        auto h = std::make_unique<btHingeConstraint>(*made[i], *made[parent], fa, fb, false);
        h->setLimit(glm::radians(hj->lowerLimit), glm::radians(hj->upperLimit), 0.9f, 0.3f, 1.0f);
        joints.push_back(std::move(h));
      }
      // The flag turns off collision between the two linked bodies.
      world->addConstraint(joints.back().get(), true);
    }
  }

  void Build() {
    Clear();
    cfg = std::make_unique<btDefaultCollisionConfiguration>();
    disp = std::make_unique<btCollisionDispatcher>(cfg.get());
    bp = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(disp.get(), bp.get(), solver.get(), cfg.get());
    // Has to be set before any body is added, since pairs are filtered as they are found.
    world->getPairCache()->setOverlapFilterCallback(&filter);
    // Sleeping bodies then skip the bounds refresh, which matters most in the settled phase.
    world->setForceUpdateAllAabbs(false);
    // Bullet boxes take half extents: this equals the engine ground's 200 x 1 x 200.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
    btRigidBody* ground =
        Add(shapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), 0, false, false, -1);
    ground->setActivationState(ISLAND_SLEEPING);
    // A single humanoid outside any scene serves as the pattern for all bodies. AddBody copies
    // values out of it and keeps no pointer, so it may be freed when Build returns.
    auto tmpl = std::make_unique<SceneObject>("Body");
    content::BuildHumanoidBody(*tmpl);
    int group = 0;
    for (int i = 0; i < kDown; ++i)
      AddBody(*tmpl, DownSpot(i), false, group++, glm::normalize(glm::vec3(0.1f * (i % 3), 0.3f, -1.0f)) * 4000.0f);
    for (int i = 0; i < kWalk; ++i) AddBody(*tmpl, WalkSpot(i), true, group++, {});
    // Half of the engine arrow's 0.05 x 0.05 x 0.8. All arrows share this one shape; the margin of
    // 0.005 is what the rule in AddBody would give for a 0.05 side.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.025f, 0.025f, 0.4f)));
    static_cast<btBoxShape*>(shapes.back().get())->setMargin(0.005f);
    for (int i = 0; i < kArrows; ++i) {
      const btTransform t(btQuaternion::getIdentity(), B(ArrowSpot(i)));
      arrows.push_back({Add(shapes.back().get(), t, 0, true, true, -1), t, -1});
      arrowPrev.push_back(t);
    }
    Step();
  }

  // Changes only the stored numbers; Step writes them into the bodies.
  void Drive() {
    time += kDt;
    for (glm::vec3& w : walkerPos) {
      w.z += 1.5f * kDt;
      if (w.z > 0) w.z -= 12;
    }
    for (Mover& a : arrows) {
      btVector3 o = a.local.getOrigin() + btVector3(0, 0, 60 * kDt);
      if (o.z() > 30) o.setZ(o.z() - 50);
      a.local.setOrigin(o);
    }
  }

  int Awake() const {
    int n = 0;
    // Kinematic bodies never deactivate here, so counting them would hide how many ragdolls have
    // come to rest.
    for (const auto& b : bodies) n += !b->isStaticOrKinematicObject() && b->isActive() ? 1 : 0;
    return n;
  }

  void Step() {
    // The walkers' parts: the walk turns each limb a little about its joint.
    int k = 0;
    for (Mover& m : walkParts) {
      // About one swing a second, up to 0.4 radians either way; k shifts each part by one radian
      // so that they don't move in unison.
      const float swing = 0.4f * std::sin(time * 6.28f + static_cast<float>(k++));
      btTransform t = m.local;
      // Multiplying from the left turns the part about the x axis of the walker's frame, after its
      // own rotation. The origin is unaffected, so it turns about its own centre.
      t.setRotation(btQuaternion(btVector3(1, 0, 0), swing) * t.getRotation());
      t.setOrigin(t.getOrigin() + B(walkerPos[static_cast<size_t>(m.walker)]));
      m.body->setWorldTransform(t);
    }
    for (Mover& a : arrows) a.body->setWorldTransform(a.local);
    // Zero substeps makes Bullet advance once by exactly kDt, with no accumulator or
    // interpolation, so each call does one step's work.
    world->stepSimulation(kDt, 0);
    // Fast movers: sweep from the last pose; a hand-written game needs this for the arrows.
    for (size_t i = 0; i < arrows.size(); ++i) {
      btCollisionWorld::ClosestConvexResultCallback cb(arrowPrev[i].getOrigin(), arrows[i].local.getOrigin());
      cb.m_collisionFilterGroup = 2;
      world->convexSweepTest(static_cast<btConvexShape*>(arrows[i].body->getCollisionShape()), arrowPrev[i],
                             arrows[i].local, cb);
      touching += cb.hasHit() ? 1 : 0;
      // Must follow the sweep, which needs the old pose as its start.
      arrowPrev[i] = arrows[i].local;
    }
    // Trigger bookkeeping: the touching pairs.
    const int n = disp->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = disp->getManifoldByIndexInternal(i);
      // A manifold can exist while its shapes are still apart, so only a negative distance counts
      // as touching. The break counts each pair once, however many contact points it has.
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() < 0) {
          ++touching;
          break;
        }
    }
  }
};

// The timed step, a function of its own so that a profiler can pick it out from the settling
// and rebuilding steps (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimedStep*').
template <class World>
[[gnu::noinline]] void TimedStep(World& w) {
  w.Step();
}

// World must offer Build, Drive, Step and Awake. Both scenes go through this same loop, so they
// are measured alike.
template <class World>
void Run(benchmark::State& state, bool settled) {
  World w;
  w.Build();
  int steps = 0;
  if (settled)
    for (int i = 0; i < kSettleSteps; ++i) {
      w.Drive();
      w.Step();
    }
  for (auto _ : state) {
    // The rebuild happens before the clock starts, so it costs run time but is not part of any
    // result.
    if (!settled && steps == kFallSteps) {
      w.Build();
      steps = 0;
    }
    w.Drive();
    const auto t0 = std::chrono::steady_clock::now();
    TimedStep(w);
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    // Takes effect because the benchmarks are registered with UseManualTime; it replaces the
    // library's own clock.
    state.SetIterationTime(s);
    ++steps;
  }
  state.counters["awake"] = w.Awake();
}

void BM_EngineFalling(benchmark::State& s) {
  Run<EngineScene>(s, false);
}
void BM_BareFalling(benchmark::State& s) {
  Run<BareScene>(s, false);
}
void BM_EngineSettled(benchmark::State& s) {
  Run<EngineScene>(s, true);
}
void BM_BareSettled(benchmark::State& s) {
  Run<BareScene>(s, true);
}

}  // namespace

// Bare first in each phase: the engine's ratio counter divides by its median.
BENCHMARK(BM_BareFalling)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_EngineFalling)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareSettled)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_EngineSettled)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

namespace {

// The console output with the engine/bare ratio added to each engine row: per repetition over
// bare Bullet's median (or its single run), mean over mean, median over median. Keeps the
// step times of the phases for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // No colour and no tabular counters: each row prints its counters as name=value, so the extra
  // ratio needs no column.
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    // A copy, since the reports are const and the ratio is added to the rows.
    std::vector<Run> out = reports;
    for (Run& r : out) {
      if (r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      // Phase and side are read from the benchmark's name, so renaming the BM_ functions would
      // misfile their times. Whatever lacks "Falling" counts as settled.
      const int phase = name.find("Falling") != std::string::npos ? 0 : 1;
      const bool bare = name.find("Bare") != std::string::npos;
      Times& t = times_[phase][bare ? 1 : 0];
      const std::string key = r.run_type == Run::RT_Aggregate ? r.aggregate_name : std::string("run");
      // Other aggregates, such as the standard deviation, pass through without a ratio.
      if (key != "run" && key != "mean" && key != "median") continue;
      const double us = r.GetAdjustedRealTime();
      if (key == "run")
        t.runs.push_back(us);
      else
        t.aggregate[key] = us;
      if (bare) continue;
      // Bare rows must already have been reported. If they were filtered out, Get returns 0 and no
      // ratio is added. An engine run of 1200 us over a bare median of 1000 us gives 1.2.
      const double base = times_[phase][1].Get(key == "mean" ? "mean" : "median");
      if (base > 0.0) r.counters["ratio"] = us / base;
    }
    ConsoleReporter::ReportRuns(out);
  }

  void PrintSummary() {
    const char* names[2] = {"falling", "settled"};
    std::vector<double> ratios;
    for (int phase = 0; phase < 2; ++phase) {
      const double engine = times_[phase][0].Get("median"), bare = times_[phase][1].Get("median");
      // A phase with either side missing is left out of the summary.
      if (engine <= 0.0 || bare <= 0.0) continue;
      ratios.push_back(engine / bare);
      std::printf("%s: engine %.0f us, bare %.0f us (medians), ratio %.3f\n", names[phase], engine, bare,
                  engine / bare);
    }
    // With both phases present this is the mean of the two: 1.2 and 1.4 give 1.3.
    if (!ratios.empty()) std::printf("median ratio over the phases: %.3f\n", Median(ratios));
  }

 private:
  // Takes a copy because it sorts. An even count averages the two middle values, and an empty list
  // gives 0, which callers treat as no data.
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }
  struct Times {
    std::vector<double> runs;  // step time of each repetition, in the benchmark's unit (us)
    std::map<std::string, double> aggregate;
    // Prefers the library's own aggregate. The fallback is the median of the runs whichever name
    // is asked for, "mean" included.
    double Get(const std::string& which) const {
      auto it = aggregate.find(which);
      if (it != aggregate.end()) return it->second;
      return Median(runs);  // a single run, or repetitions without aggregates
    }
  };
  Times times_[2][2];  // [falling, settled][engine, bare]
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Reads only what the reporter gathered during the run, so it can follow Shutdown and print
  // below the table.
  reporter.PrintSummary();
  return 0;
}
