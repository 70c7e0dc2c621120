// The physics service: touching pairs after a step, and the trigger and contact moments they send.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {
Vector3 VelocityAt(const ColliderState& c, const btVector3& point) {
  if (c.controller) return c.controller->velocity();
  if (!c.body || !c.body->inWorld) return {};
  const BodyState& b = *c.body;
  const btVector3 r = point - b.body->getCenterOfMassPosition();
  return FromBt(b.preLinear + b.preAngular.cross(r));
}
}  // namespace

void PhysicsImpl::CollectPairs() {
  // Trigger pairs are in `next_` already (the step's pair walk tested them); the manifolds add the rest.
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const std::size_t first = next_.size();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kTouchDistance) continue;
      ColliderState* c0 = Lookup(o0, p.m_index0);
      ColliderState* c1 = Lookup(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // A body's compound collides by the union of its colliders' layers; moments keep to each pair's own.
      if (!((layerMatrix_[static_cast<std::size_t>(c0->layer)] >> c1->layer) & 1u)) continue;
      const bool flip = c0->serial > c1->serial;
      ColliderState* a = flip ? c1 : c0;
      ColliderState* b = flip ? c0 : c1;
      const std::uint64_t key = (static_cast<std::uint64_t>(a->serial) << 32) | b->serial;
      PairRecord* rec = nullptr;
      for (std::size_t k = first; k < next_.size(); ++k)
        if (next_[k].key == key) rec = &next_[k];
      const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      if (!rec) {
        rec = &next_.emplace_back();
        rec->key = key;
        rec->slotA = a->slot;
        rec->slotB = b->slot;
        rec->serialA = a->serial;
        rec->serialB = b->serial;
        rec->trigger = a->isTrigger || b->isTrigger;
        rec->heard = Heard(*a, rec->trigger) || Heard(*b, rec->trigger);
        rec->heardStay = rec->heard && (Heard(*a, rec->trigger, true) || Heard(*b, rec->trigger, true));
        rec->enteredA = rec->enteredB = false;
        rec->contactCount = 0;
        rec->firstContact = static_cast<std::uint32_t>(nextContacts_.size());
        rec->relativeVelocity = {};
        // Contact details go only to listeners of contacts: trigger pairs and unheard pairs skip them.
        if (!rec->trigger && rec->heard) rec->relativeVelocity = VelocityAt(*b, point) - VelocityAt(*a, point);
      }
      if (!rec->trigger && rec->heard && rec->contactCount < Collision::kMaxContacts) {
        // A record's points stay side by side: points of another pair of this manifold (a compound's
        // children) came in between, so its earlier ones move behind them.
        if (rec->firstContact + rec->contactCount != nextContacts_.size()) {
          const std::size_t at = nextContacts_.size();
          for (int k = 0; k < rec->contactCount; ++k) nextContacts_.push_back(nextContacts_[rec->firstContact + k]);
          rec->firstContact = static_cast<std::uint32_t>(at);
        }
        // The manifold's normal points from body1 towards body0.
        const Vector3 n = FromBt(p.m_normalWorldOnB);
        nextContacts_.push_back({FromBt(point), flip ? -n : n, p.getDistance()});
        ++rec->contactCount;
      }
    }
  }
  std::sort(next_.begin(), next_.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  // One record per pair: several manifolds of one pair (a compound against a mesh) fold together, their
  // points copied behind the list's end so that the record's stay side by side.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < next_.size(); ++i) {
    if (kept > 0 && next_[kept - 1].key == next_[i].key) {
      PairRecord& into = next_[kept - 1];
      const PairRecord& from = next_[i];
      const int room = std::min<int>(from.contactCount, Collision::kMaxContacts - into.contactCount);
      if (room > 0) {
        const std::size_t at = nextContacts_.size();
        for (int k = 0; k < into.contactCount; ++k) nextContacts_.push_back(nextContacts_[into.firstContact + k]);
        for (int k = 0; k < room; ++k) nextContacts_.push_back(nextContacts_[from.firstContact + k]);
        into.firstContact = static_cast<std::uint32_t>(at);
        into.contactCount = static_cast<std::uint8_t>(into.contactCount + room);
      }
      continue;
    }
    if (kept != i) next_[kept] = next_[i];
    ++kept;
  }
  next_.resize(kept);

  // Compare with the last step's pairs: new ones enter, kept ones stay, missing ones exit.
  events_.clear();
  auto push = [&](const PairRecord& p, int kind) {
    // Enters and exits are always sent (they keep each side's entered flag); stays only where taken.
    if (kind == 1 && !p.heardStay) return;
    ColliderState& a = *colliders_[p.slotA];
    ColliderState& b = *colliders_[p.slotB];
    events_.push_back({p.key, kind, p, 0, a.collider, b.collider, a.body ? a.body->rb : nullptr,
                       b.body ? b.body->rb : nullptr});
  };
  std::size_t i = 0, j = 0;
  while (i < current_.size() || j < next_.size()) {
    if (j == next_.size() || (i < current_.size() && current_[i].key < next_[j].key)) {
      push(current_[i], 2);
      ++i;
    } else if (i == current_.size() || next_[j].key < current_[i].key) {
      push(next_[j], 0);
      ++j;
    } else {
      next_[j].enteredA = current_[i].enteredA;
      next_[j].enteredB = current_[i].enteredB;
      push(next_[j], 1);
      ++i;
      ++j;
    }
  }
  current_.swap(next_);
  currentContacts_.swap(nextContacts_);
  CollectTriggerLinks();
  next_.clear();
  nextContacts_.clear();
}

bool PhysicsImpl::Heard(const ColliderState& c, bool trigger, bool stay) const {
  auto listens = [&](const SceneObject& o) {
    if (stay) return trigger ? o.ListensToTriggerStays() : o.ListensToContactStays();
    return trigger ? o.ListensToTriggers() : o.ListensToContacts();
  };
  if (listens(c.collider->sceneObject())) return true;
  return c.body && listens(c.body->rb->sceneObject());
}

PairRecord* PhysicsImpl::FindCurrent(std::uint64_t key) {
  auto it = std::lower_bound(current_.begin(), current_.end(), key,
                             [](const PairRecord& p, std::uint64_t k) { return p.key < k; });
  return it != current_.end() && it->key == key ? &*it : nullptr;
}

void PhysicsImpl::DeliverEvents() {
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    const PairRecord& p = e.pair;
    if (e.kind == 2) {
      // A side that was switched off meanwhile no longer hears anything; the other still hears the exit.
      if (p.enteredA && Valid(p.slotA, p.serialA))
        DeliverSide(*e.colliderA, e.bodyA, *e.colliderB, e.bodyB, p, true, 2);
      if (p.enteredB && Valid(p.slotB, p.serialB))
        DeliverSide(*e.colliderB, e.bodyB, *e.colliderA, e.bodyA, p, false, 2);
      continue;
    }
    // Enter and stay need both sides alive; a removal meanwhile has taken the pair out and sent its exits.
    auto live = [&]() -> PairRecord* {
      if (!Valid(p.slotA, p.serialA) || !Valid(p.slotB, p.serialB)) return nullptr;
      if (e.link) {
        return triggerLinks_[e.link - 1].key == e.key ? &triggerPairs_[e.link - 1] : nullptr;
      }
      return FindCurrent(e.key);
    };
    PairRecord* cur = live();
    if (!cur) continue;
    if (e.kind == 0) cur->enteredA = true;
    DeliverSide(*e.colliderA, e.bodyA, *e.colliderB, e.bodyB, p, true, e.kind);
    cur = live();
    if (!cur) continue;
    if (e.kind == 0) cur->enteredB = true;
    DeliverSide(*e.colliderB, e.bodyB, *e.colliderA, e.bodyA, p, false, e.kind);
  }
  events_.clear();
}

namespace {
template <class Fn>
void CallOn(SceneObject& o, Fn&& fn) {
  if (!o.ActiveInHierarchy()) return;
  for (std::size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled()) fn(*c);
    if (!o.ActiveInHierarchy()) return;
  }
}
}  // namespace

void PhysicsImpl::DeliverSide(Collider& self, Rigidbody* selfBody, Collider& other, Rigidbody* otherBody,
                              const PairRecord& pair, bool selfIsA, int kind) {
  SceneObject& own = self.sceneObject();
  SceneObject* bodyObject = selfBody && &selfBody->sceneObject() != &own ? &selfBody->sceneObject() : nullptr;
  if (pair.trigger) {
    auto call = [&](Component& c) {
      if (kind == 0) c.OnTriggerEnter(other);
      else if (kind == 1) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    };
    CallOn(own, call);
    if (bodyObject) CallOn(*bodyObject, call);
    return;
  }
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = otherBody;
  collision.thisCollider = &self;
  if (kind != 2) {
    collision.relativeVelocity = selfIsA ? pair.relativeVelocity : -pair.relativeVelocity;
    collision.contactCount = pair.contactCount;
    for (int k = 0; k < pair.contactCount; ++k) {
      ContactPoint cp = currentContacts_[pair.firstContact + static_cast<std::uint32_t>(k)];
      if (!selfIsA) cp.normal = -cp.normal;
      collision.contacts[static_cast<std::size_t>(k)] = cp;
    }
  }
  auto call = [&](Component& c) {
    if (kind == 0) c.OnContactEnter(collision);
    else if (kind == 1) c.OnContactStay(collision);
    else c.OnContactExit(collision);
  };
  CallOn(own, call);
  if (bodyObject) CallOn(*bodyObject, call);
}

}  // namespace peck::detail
