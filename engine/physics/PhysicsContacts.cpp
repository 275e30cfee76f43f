// Contacts and triggers of the physics world: after each step, the touching pairs of colliders
// gathered from Bullet's manifolds and merged with the sweep's hits (the contact pass), then
// compared with the step before and their enters and exits delivered to the callbacks of both
// sides (the delivery pass, order documented in PhysicsWorld.h).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

bool KeyLess(const ContactPair& x, const ContactPair& y) {
  if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
  return x.b->serial < y.b->serial;
}

}  // namespace

ContactPair MakePair(ColliderEntry* e0, ColliderEntry* e1, const btVector3& point, const btVector3& normalOn1,
                     const btVector3& v0, const btVector3& v1, float toi) {
  ContactPair p;
  FillPair(p, e0, e1, point, normalOn1, v0, v1, toi);
  return p;
}

void FillPair(ContactPair& p, ColliderEntry* e0, ColliderEntry* e1, const btVector3& point, const btVector3& normalOn1,
              const btVector3& v0, const btVector3& v1, float toi) {
  p.toi = toi;
  p.point = point;
  if (e0->serial < e1->serial) {
    p.a = e0;
    p.b = e1;
    p.normalOnB = normalOn1;
    p.relativeVelocity = v0 - v1;
  } else {
    p.a = e1;
    p.b = e0;
    p.normalOnB = -normalOn1;
    p.relativeVelocity = v1 - v0;
  }
}

bool PhysicsWorld::Impl::WasTouching(const ColliderEntry* x, const ColliderEntry* y) const {
  ContactPair probe;
  probe.a = const_cast<ColliderEntry*>(x->serial < y->serial ? x : y);
  probe.b = const_cast<ColliderEntry*>(x->serial < y->serial ? y : x);
  return std::binary_search(prev.begin(), prev.end(), probe, KeyLess);
}

void PhysicsWorld::Impl::PurgePairs(ColliderEntry* e) {
  auto gone = [e](const ContactPair& p) { return p.a == e || p.b == e; };
  prev.erase(std::remove_if(prev.begin(), prev.end(), gone), prev.end());
}

void PhysicsWorld::Impl::GatherContacts() {
  // The touching points of every manifold (one per manifold of two single bodies), then the
  // sweep's hits, each as a key record: the pair's collider serials, its time of impact and
  // where it came from.
  contactKeys.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    auto* b0 = static_cast<BodyRec*>(m->getBody0()->getUserPointer());
    auto* b1 = static_cast<BodyRec*>(m->getBody1()->getUserPointer());
    if (!b0 || !b1) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= 0.0f) continue;
      ColliderEntry* e0 = ColliderAt(b0, pt.m_index0);
      ColliderEntry* e1 = ColliderAt(b1, pt.m_index1);
      if (!e0 || !e1 || e0 == e1 || !e0->c || !e1->c) continue;
      const bool in = e0->serial < e1->serial;  // as MakePair orders them
      contactKeys.push_back({in ? e0->serial : e1->serial, in ? e1->serial : e0->serial, 1.0f, m, j});
      if (b0->colliders.size() == 1 && b1->colliders.size() == 1) break;  // one pair per manifold
    }
  }
  for (size_t i = 0; i < swept.size(); ++i)
    contactKeys.push_back({swept[i].a->serial, swept[i].b->serial, swept[i].toi, nullptr, static_cast<int>(i)});
  // By key, the earliest hit of a pair first; then one per pair. The sort runs on the key records
  // (serials are unique among live colliders, so equal serials are the same pair): it is asked the
  // same questions in the same order as it would be on the pairs themselves, and so leaves them in
  // the same order, the same one kept of two with the same key and time. The same keys in the same
  // order as the step before (a pile lying still) are the same questions again: the picks of that
  // step serve.
  bool same = contactKeys.size() == lastContactKeys.size();
  for (size_t i = 0; i < contactKeys.size() && same; ++i) {
    const ContactKey &x = contactKeys[i], &y = lastContactKeys[i];
    same = x.a == y.a && x.b == y.b && x.toi == y.toi;
  }
  if (!same) {
    sortedKeys.assign(contactKeys.begin(), contactKeys.end());
    for (size_t i = 0; i < sortedKeys.size(); ++i) sortedKeys[i].point = static_cast<int>(i);
    const auto keyThenTime = [](const ContactKey& x, const ContactKey& y) {
      if (x.a != y.a || x.b != y.b) return x.a != y.a ? x.a < y.a : x.b < y.b;
      return x.toi < y.toi;
    };
    std::sort(sortedKeys.begin(), sortedKeys.end(), keyThenTime);
    sortedKeys.erase(std::unique(sortedKeys.begin(), sortedKeys.end(),
                                 [](const ContactKey& x, const ContactKey& y) { return x.a == y.a && x.b == y.b; }),
                     sortedKeys.end());
    contactPicks.clear();
    for (const ContactKey& k : sortedKeys) contactPicks.push_back(static_cast<uint32_t>(k.point));
    lastContactKeys.swap(contactKeys);  // the keys of this step, in their first order
  }
  const std::vector<ContactKey>& keys = same ? contactKeys : lastContactKeys;
  // Each pair written where it lies in the list (its room is the list's, kept between steps).
  current.resize(contactPicks.size());
  for (size_t i = 0, n = contactPicks.size(); i < n; ++i) {
    const ContactKey& k = keys[contactPicks[i]];
    if (!k.manifold) {
      current[i] = swept[static_cast<size_t>(k.point)];
      continue;
    }
    const btPersistentManifold* m = k.manifold;
    auto* b0 = static_cast<BodyRec*>(m->getBody0()->getUserPointer());
    auto* b1 = static_cast<BodyRec*>(m->getBody1()->getUserPointer());
    const btManifoldPoint& pt = m->getContactPoint(k.point);
    // normalWorldOnB points from body 1 toward body 0.
    FillPair(current[i], ColliderAt(b0, pt.m_index0), ColliderAt(b1, pt.m_index1), pt.getPositionWorldOnB(),
             pt.m_normalWorldOnB, b0->bt->getLinearVelocity(), b1->bt->getLinearVelocity(), 1.0f);
  }

  exits.clear();
  enters.clear();
  size_t i = 0, k = 0;
  while (i < prev.size() || k < current.size()) {
    if (k >= current.size() || (i < prev.size() && KeyLess(prev[i], current[k]))) {
      exits.push_back(prev[i++]);
    } else if (i >= prev.size() || KeyLess(current[k], prev[i])) {
      enters.push_back(current[k++]);
    } else {
      ++i;
      ++k;
    }
  }
  // (time of impact, serials) is a total order over distinct pairs, so a plain sort is as
  // deterministic as a stable one and needs no temporary buffer each step.
  std::sort(enters.begin(), enters.end(), [](const ContactPair& x, const ContactPair& y) {
    if (x.toi != y.toi) return x.toi < y.toi;
    return KeyLess(x, y);
  });
  prev.swap(current);
}

namespace {

// Sends one event to the live callbacks of one side. Returns false once that side's collider
// has left the world (its object may be gone: stop touching it).
bool SendSide(ColliderEntry* self, ColliderEntry* other, bool enter, bool trigger, const Collision& record) {
  SceneObject* objects[2] = {self->c->gameObject(), nullptr};
  if (self->owner && self->owner->rb->gameObject() != objects[0]) objects[1] = self->owner->rb->gameObject();
  for (SceneObject* obj : objects) {
    if (!obj) continue;
    for (size_t k = 0; k < obj->components().size(); ++k) {
      auto* cb = dynamic_cast<PhysicsCallbacks*>(obj->components()[k].get());
      if (!cb || !cb->isActiveAndEnabled()) continue;
      if (!other->c) return false;
      if (trigger) {
        if (enter)
          cb->OnTriggerEnter(other->c);
        else
          cb->OnTriggerExit(other->c);
      } else {
        if (enter)
          cb->OnCollisionEnter(record);
        else
          cb->OnCollisionExit(record);
      }
      if (!self->c) return false;
    }
  }
  return true;
}

void Dispatch(const ContactPair& p, bool enter) {
  if (!p.a->c || !p.b->c) return;
  const bool trigger = p.a->trigger || p.b->trigger;
  Collision toA;
  toA.collider = p.b->c;
  toA.point = ToGlm(p.point);
  toA.normal = ToGlm(p.normalOnB);
  toA.relativeVelocity = ToGlm(p.relativeVelocity);
  if (!SendSide(p.a, p.b, enter, trigger, toA)) return;
  if (!p.a->c || !p.b->c) return;
  Collision toB;
  toB.collider = p.a->c;
  toB.point = toA.point;
  toB.normal = -toA.normal;
  toB.relativeVelocity = -toA.relativeVelocity;
  SendSide(p.b, p.a, enter, trigger, toB);
}

}  // namespace

void PhysicsWorld::Impl::Deliver(PhysicsWorld&) {
  delivering = true;
  for (size_t i = 0; i < exits.size(); ++i) Dispatch(exits[i], false);
  for (size_t i = 0; i < enters.size(); ++i) Dispatch(enters[i], true);
  delivering = false;
  exits.clear();
  enters.clear();
  for (auto& e : graveyard)
    if (spareEntries.size() < kMaxSpareBodies) spareEntries.push_back(std::move(e));
  graveyard.clear();
}

}  // namespace engine
