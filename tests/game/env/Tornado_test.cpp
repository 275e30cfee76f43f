// Tornadoes of every kind with an enemy of every element caught in each: how each is made (a
// tornado arrow on the ground, then an arrow into its funnel; a skilled tornado arrow into a
// barrel or a pool), its look, size and sounds, what it does to the enemies it holds, and what
// its collapse leaves of them. Real templates, arrows and physics in the real game scene.
#include <algorithm>

#include "engine/physics/Layers.h"
#include "game/env/EnvTestScene.h"
#include "game/env/TornadoLogic.h"
#include "game/env/TornadoRefs.h"

namespace tornado {

using A = EnumArrowType;
using T = EnumTornadoType;

enum class Made { Ground, Barrel, Water };

struct Row {
  const char* name;
  Made made;
  A change;  // the arrow shot into the default tornado's funnel (None: none)
  T type;
  float scale;
  // Effects on the Default, Fire, Ice and Electro enemies it holds, in the order raised.
  const char* d;
  const char* f;
  const char* i;
  const char* e;
  std::vector<std::string> sounds;  // of the change (or of the spawn, when nothing changes it)
  // Health after the collapse of the Default, Fire, Ice and Electro enemies.
  int health[4];
};

class TornadoTest : public EnvTestScene {
 protected:
  struct TornadoLane {
    glm::vec3 at;     // centre of the lane
    glm::vec3 point;  // where the tornado rises
    EnemyRefs* enemies[4] = {};
    TornadoRefs* tornado = nullptr;
  };
  // Four enemies standing around the point, inside the catching zone, clear of the arrows' way.
  void Surround(TornadoLane& l, float distance) {
    const char* keys[] = {"Enemy_Default", "Enemy_Fire", "Enemy_Ice", "Enemy_Electro"};
    const float angles[] = {-70.0f, -25.0f, 25.0f, 70.0f};
    for (int k = 0; k < 4; ++k) {
      const float a = glm::radians(angles[k]);
      l.enemies[k] = Enemy(keys[k], l.point + distance * glm::vec3(std::sin(a), 0.0f, std::cos(a)));
    }
  }
  TornadoRefs* Only(glm::vec3 lane) {
    std::vector<TornadoRefs*> t = TornadoesNear(lane);
    EXPECT_EQ(t.size(), 1u);
    return t.empty() ? nullptr : t[0];
  }
  static engine::SceneObject* VisualOf(TornadoRefs* t, T type) {
    switch (type) {
      case T::Fire:
        return t->FireTornado.get();
      case T::Ice:
        return t->IceTornado.get();
      case T::Electro:
        return t->ElectroTornado.get();
      case T::Big:
        return t->BigTornado.get();
      default:
        return t->DefaultTornado.get();
    }
  }
};

TEST_F(TornadoTest, EveryKindCatchesTossesAndCollapses) {
  const EnvSettings& s = *env_->Settings;
  const std::vector<Row> rows = {
      {"default",
       Made::Ground,
       A::None,
       T::Default,
       1.0f,
       "toss",
       "toss",
       "toss",
       "toss",
       {"TornadoDefault"},
       {2, 2, 2, 2}},
      {"fire arrow",
       Made::Ground,
       A::Fire,
       T::Fire,
       s.ElementalTornadoScale,
       "toss,burn,toss",
       "toss,toss",
       "toss,burn,toss",
       "toss,burn,toss",
       {"TornadoFire"},
       {0, 2, 0, 0}},
      {"ice arrow",
       Made::Ground,
       A::Ice,
       T::Ice,
       s.ElementalTornadoScale,
       "toss,freeze-,toss",
       "toss,freeze-,toss",
       "toss,toss",
       "toss,freeze-,toss",
       {"TornadoIce", "IceDamage", "IceDamage", "IceDamage"},
       {0, 0, 2, 0}},
      {"electro arrow",
       Made::Ground,
       A::Electro,
       T::Electro,
       s.ElementalTornadoScale,
       "toss,shock,toss",
       "toss,shock,toss",
       "toss,shock,toss",
       "toss,toss",
       {"TornadoElectro"},
       {0, 0, 0, 2}},
      // A big tornado spares ice enemies, though it does nothing to them while it stands.
      {"tornado arrow",
       Made::Ground,
       A::Tornado,
       T::Big,
       s.BigTornadoScale,
       "toss,toss",
       "toss,toss",
       "toss,toss",
       "toss,toss",
       {"TornadoBig"},
       {0, 0, 2, 0}},
      // Made by the environment: elemental from the start, so the first toss already burns or
      // freezes.
      {"barrel",
       Made::Barrel,
       A::None,
       T::Fire,
       s.ElementalTornadoFromEnviromentScale,
       "burn,toss",
       "toss",
       "burn,toss",
       "burn,toss",
       {"TornadoDefault", "TornadoFire"},
       {0, 2, 0, 0}},
      {"water",
       Made::Water,
       A::None,
       T::Ice,
       s.ElementalTornadoFromEnviromentScale,
       "freeze-,toss",
       "freeze-,toss",
       "toss",
       "freeze-,toss",
       {"TornadoDefault", "TornadoIce", "IceDamage", "IceDamage", "IceDamage", "WaterBlob"},
       {0, 0, 2, 0}},
  };

  std::vector<TornadoLane> lanes(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    TornadoLane& l = lanes[r];
    l.at = Lane(static_cast<int>(r));
    switch (rows[r].made) {
      case Made::Ground:
        l.point = l.at;
        Surround(l, 0.95f);
        break;
      case Made::Barrel:
        FromTemplate("Barrel", l.at);
        l.point = l.at;
        Surround(l, 0.85f);
        break;
      case Made::Water:
        FromTemplate("Water", l.at);
        l.point = l.at + glm::vec3(0.0f, 0.0f, -2.5f);
        Surround(l, 0.8f);
        break;
    }
  }
  waterLogic_->InitWater();
  barrelLogic_->InitExplosers();
  Ticks(3);

  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    TornadoLane& l = lanes[r];
    SCOPED_TRACE(::testing::Message() << "row " << r << ": " << row.name);
    ClearRecords();
    switch (row.made) {
      case Made::Ground:
        Shoot(A::Tornado, false, l.point, glm::vec3(0.0f, 1.0f, -0.3f));
        break;
      case Made::Barrel:
        Shoot(A::Tornado, true, l.at + glm::vec3(0.0f, 1.1f, 0.0f), glm::vec3(0.0f, 1.0f, -0.2f));
        break;
      case Made::Water:
        Shoot(A::Tornado, true, l.point, glm::vec3(0.0f, 1.0f, -1.0f));
        break;
    }
    Ticks(30);  // grown, and everyone around caught
    l.tornado = Only(l.at);
    ASSERT_TRUE(l.tornado);
    EXPECT_LT(glm::distance(glm::vec2(l.tornado->transform().position().x, l.tornado->transform().position().z),
                            glm::vec2(l.point.x, l.point.z)),
              0.6f)
        << "where the arrow landed";
    // On the ground: at the arrow's tip where it struck the ground, else on the ground below it.
    EXPECT_NEAR(l.tornado->transform().position().y, 0.0f, 0.5f);
    if (row.change != A::None) {
      ASSERT_EQ(l.tornado->Type, T::Default);
      for (EnemyRefs* e : l.enemies) ASSERT_EQ(EffectsOf(e), "toss") << "caught";
      sounds_.clear();
      // Down into the top of the funnel, above the bodies it carries.
      Shoot(row.change, false, l.point + glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
      Ticks(15);
    }
    EXPECT_EQ(l.tornado->Type, row.type);
    EXPECT_NEAR(l.tornado->transform().localScale().x, row.scale, 1e-4f);
    for (T kind : {T::Default, T::Fire, T::Ice, T::Electro, T::Big})
      EXPECT_EQ(VisualOf(l.tornado, kind)->activeSelf(), kind == row.type) << "visual " << static_cast<int>(kind);
    EXPECT_EQ(l.tornado->GroundCollider->enabled(), row.type == T::Default) << "a changed tornado catches no more";
    const char* expected[] = {row.d, row.f, row.i, row.e};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EffectsOf(l.enemies[k]), expected[k]) << "enemy " << k;
    for (EnemyRefs* e : l.enemies) EXPECT_TRUE(e->isOnTornado);
    EXPECT_EQ(l.tornado->EnemiesInTornado.size(), 4u);
    std::vector<std::string> sounds = sounds_, want = row.sounds;
    if (row.made == Made::Water) {  // the pool's splash and the tornado, in the physics' order
      std::sort(sounds.begin(), sounds.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(sounds, want);
    EXPECT_TRUE(std::any_of(env_->ActiveTorndoList.begin(), env_->ActiveTorndoList.end(),
                            [&](const engine::Ref<TornadoRefs>& t) { return t.get() == l.tornado; }));
  }

  // Every tornado collapses within its life + 0.5 s of its last change; the dead stay dead.
  TickUntil([&] { return env_->ActiveTorndoList.empty(); }, s.DefaultTornadoLiveTime + 1.0f);
  EXPECT_TRUE(env_->ActiveTorndoList.empty());
  Ticks(30);
  for (size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(::testing::Message() << "row " << r << ": " << rows[r].name);
    const TornadoLane& l = lanes[r];
    EXPECT_FALSE(l.tornado->TornadoCollider->enabled());
    EXPECT_FALSE(l.tornado->GroundCollider->enabled());
    EXPECT_NEAR(l.tornado->transform().localScale().x, 0.0f, 1e-4f);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(std::max(l.enemies[k]->healthPoints, 0), rows[r].health[k]) << "enemy " << k;
      EXPECT_FALSE(l.enemies[k]->isOnTornado) << "let go";
    }
  }
}

// A default tornado lives its life + 0.5 s, then takes 2 health from every enemy it caught.
TEST_F(TornadoTest, ADefaultTornadoCollapsesHalfASecondAfterItsLife) {
  const float life = env_->Settings->DefaultTornadoLiveTime;
  TornadoLane l;
  l.at = Lane(0);
  l.point = l.at;
  Surround(l, 0.95f);
  Ticks(2);
  Shoot(A::Tornado, false, l.point, glm::vec3(0.0f, 1.0f, -0.3f));
  const double spawned = engine::Time::time - 2.0 * kFrame;
  TornadoRefs* t = Only(l.at);
  ASSERT_TRUE(t);
  TickUntil([&] { return env_->ActiveTorndoList.empty(); }, life + 2.0f);
  EXPECT_NEAR(engine::Time::time - spawned, life + 0.5, 2.5 * kFrame);
  for (EnemyRefs* e : l.enemies) EXPECT_EQ(e->healthPoints, 2);
}

// A tornado arrow into the funnel of a tornado that has already changed is swallowed, changes
// nothing and raises no new tornado.
TEST_F(TornadoTest, AnotherArrowIntoAChangedTornadoChangesNothing) {
  TornadoLane l;
  l.at = Lane(0);
  l.point = l.at;
  Shoot(A::Tornado, false, l.point, glm::vec3(0.0f, 1.0f, -0.3f));
  Ticks(20);
  Shoot(A::Fire, false, l.point + glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
  Ticks(15);
  TornadoRefs* t = Only(l.at);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->Type, T::Fire);
  const float timer = t->AliveTimer;
  ClearRecords();
  ArrowRefs* a = Shoot(A::Tornado, false, l.point + glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
  Ticks(15);
  EXPECT_FALSE(a->gameObject()->activeSelf()) << "swallowed";
  EXPECT_EQ(TornadoesNear(l.at).size(), 1u);
  EXPECT_EQ(t->Type, T::Fire);
  EXPECT_LE(t->AliveTimer, timer);
  EXPECT_TRUE(sounds_.empty());
}

// A tornado arrow that strikes something right above a tornado (here a ledge over its funnel)
// looks straight down from its tip: over a default tornado it makes it big instead of raising a
// new one; over a tornado that has changed already it does nothing at all.
TEST_F(TornadoTest, ATornadoArrowLandingAboveATornadoMakesItBigOrDoesNothing) {
  for (bool changedFirst : {false, true}) {
    SCOPED_TRACE(changedFirst ? "over a fire tornado" : "over a default tornado");
    TornadoLane l;
    l.at = Lane(changedFirst ? 1 : 0);
    l.point = l.at;
    Shoot(A::Tornado, false, l.point, glm::vec3(0.0f, 1.0f, -0.3f));
    Ticks(20);
    TornadoRefs* t = Only(l.at);
    ASSERT_TRUE(t);
    if (changedFirst) {
      Shoot(A::Fire, false, l.point + glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
      Ticks(15);
      ASSERT_EQ(t->Type, T::Fire);
    }
    // A solid ledge on the ground layer, well over the top of the funnel as it stands now (a
    // changed tornado is taller): an arrow sticks up to two frames' flight past where it
    // touched, and a tip inside the funnel would look down from within it and see nothing.
    const float over = 6.5f * t->transform().localScale().y;
    engine::SceneObject* ledge = scene_->CreateObject("Ledge", levelRoot_);
    ledge->SetLayer(engine::Layers::Ground);
    ledge->transform().SetPosition(l.point + glm::vec3(0.0f, over, 0.0f));
    ledge->AddComponent<engine::BoxCollider>()->size = glm::vec3(2.0f, 0.2f, 2.0f);
    Ticks(1);
    ClearRecords();
    ArrowRefs* a = Shoot(A::Tornado, false, l.point + glm::vec3(0.0f, over + 0.1f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
    Ticks(15);
    EXPECT_EQ(a->gameObject()->parent(), ledge) << "stuck in the ledge";
    EXPECT_EQ(TornadoesNear(l.at).size(), 1u) << "no new tornado";
    EXPECT_EQ(t->Type, changedFirst ? T::Fire : T::Big);
    EXPECT_EQ(sounds_, changedFirst ? std::vector<std::string>{} : std::vector<std::string>{"TornadoBig"});
  }
}

// A collapsed tornado is kept and raised again by the next tornado arrow: it comes back as a
// fresh one would, whatever it was before (a fire tornado rises again as a default one, and a
// default one turns to fire again), with the same effects, sounds, size, look and triggers as a
// new copy in the table above, and its catch list holds only the enemies of its new life.
TEST_F(TornadoTest, AKeptTornadoRisesAgainAsAFreshOne) {
  const EnvSettings& s = *env_->Settings;
  struct Life {
    A change;
    T type;
    float scale;
    const char* effects[4];
    std::vector<std::string> sounds;
    int health[4];
  };
  const Life kDefault{A::None, T::Default, 1.0f, {"toss", "toss", "toss", "toss"}, {"TornadoDefault"}, {2, 2, 2, 2}};
  const Life kFire{A::Fire,
                   T::Fire,
                   s.ElementalTornadoScale,
                   {"toss,burn,toss", "toss,toss", "toss,burn,toss", "toss,burn,toss"},
                   {"TornadoFire"},
                   {0, 2, 0, 0}};
  const std::vector<Life> lives = {kDefault, kFire, kDefault, kFire};
  TornadoRefs* first = nullptr;
  for (size_t n = 0; n < lives.size(); ++n) {
    const Life& life = lives[n];
    SCOPED_TRACE(::testing::Message() << "life " << n);
    TornadoLane l;
    l.at = Lane(static_cast<int>(n));
    l.point = l.at;
    Surround(l, 0.95f);
    Ticks(3);
    ClearRecords();
    Shoot(A::Tornado, false, l.point, glm::vec3(0.0f, 1.0f, -0.3f));
    Ticks(30);
    l.tornado = Only(l.at);
    ASSERT_TRUE(l.tornado);
    if (n == 0)
      first = l.tornado;
    else
      EXPECT_EQ(l.tornado, first) << "the kept tornado rose again";
    EXPECT_TRUE(l.tornado->gameObject()->activeSelf());
    EXPECT_EQ(l.tornado->gameObject()->parent(), levelRoot_);
    EXPECT_NEAR(l.tornado->transform().position().y, 0.0f, 0.5f);
    ASSERT_EQ(l.tornado->Type, T::Default);
    EXPECT_TRUE(l.tornado->TornadoCollider->enabled());
    if (life.change != A::None) {
      for (EnemyRefs* e : l.enemies) ASSERT_EQ(EffectsOf(e), "toss") << "caught";
      sounds_.clear();
      Shoot(life.change, false, l.point + glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 1.0f, -0.3f));
      Ticks(15);
    }
    EXPECT_EQ(l.tornado->Type, life.type);
    EXPECT_NEAR(l.tornado->transform().localScale().x, life.scale, 1e-4f);
    for (T kind : {T::Default, T::Fire, T::Ice, T::Electro, T::Big})
      EXPECT_EQ(VisualOf(l.tornado, kind)->activeSelf(), kind == life.type) << "visual " << static_cast<int>(kind);
    EXPECT_EQ(l.tornado->GroundCollider->enabled(), life.type == T::Default);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EffectsOf(l.enemies[k]), life.effects[k]) << "enemy " << k;
    EXPECT_EQ(l.tornado->EnemiesInTornado.size(), 4u) << "only this life's catches";
    EXPECT_EQ(sounds_, life.sounds);

    TickUntil([&] { return env_->ActiveTorndoList.empty(); }, s.DefaultTornadoLiveTime + 1.0f);
    ASSERT_TRUE(env_->ActiveTorndoList.empty());
    Ticks(60);  // shrunk away and kept for long enough to be taken again
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(std::max(l.enemies[k]->healthPoints, 0), life.health[k]) << "enemy " << k;
      EXPECT_FALSE(l.enemies[k]->isOnTornado) << "let go";
    }
    EXPECT_FALSE(l.tornado->gameObject()->activeSelf()) << "kept out of the level";
    EXPECT_TRUE(TornadoesNear(l.at).empty());
  }
}

}  // namespace tornado
