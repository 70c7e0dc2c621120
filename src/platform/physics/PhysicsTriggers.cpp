// The physics service: trigger pairs in the step. A trigger only needs to know whether it overlaps the
// collider beside it, so its pairs skip Bullet's narrowphase (contact manifolds, point caches, breaking
// thresholds) and are tested directly: spheres and capsules in closed form, boxes by GJK. A crowd whose
// every member carries a sensor volume makes tens of thousands of these pairs.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/SceneObject.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {

// Squared distance between segments p0-p1 and q0-q1.
btScalar SegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
  const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
  if (a <= SIMD_EPSILON) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= SIMD_EPSILON) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > SIMD_EPSILON ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

bool Within(btScalar distance2, btScalar reach) {
  reach += kTouchDistance;
  return distance2 <= reach * reach;
}

// Whether two placed shapes touch (closer than the touch distance, as contact points count).
bool Touch(const PlacedShape& a, const PlacedShape& b) {
  const bool roundA = a.kind != BOX_SHAPE_PROXYTYPE, roundB = b.kind != BOX_SHAPE_PROXYTYPE;
  if (roundA && roundB) return Within(SegmentDistance2(a.p0, a.p1, b.p0, b.p1), a.radius + b.radius);
  if (roundA != roundB && (roundA ? a : b).kind == SPHERE_SHAPE_PROXYTYPE) {
    const PlacedShape& sphere = roundA ? a : b;
    const PlacedShape& box = roundA ? b : a;
    const btVector3 half = static_cast<const btBoxShape*>(box.convex)->getHalfExtentsWithMargin();
    const btVector3 local = box.pose.invXform(sphere.p0);
    const btVector3 nearest(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                            btClamped(local.z(), -half.z(), half.z()));
    return Within((local - nearest).length2(), sphere.radius);
  }
  // Boxes against boxes and capsules: the distance between the two convex shapes, margins included.
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth;
  btGjkPairDetector gjk(a.convex, b.convex, &simplex, &depth);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = a.pose;
  in.m_transformB = b.pose;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  return out.m_hasResult && out.m_distance <= kTouchDistance;
}

}  // namespace

void TriggerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (((o0->getUserIndex() | o1->getUserIndex()) & kTrigger) &&
      static_cast<TriggerDispatcher&>(dispatcher).impl.TouchTrigger(pair))
    return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* configuration, PhysicsImpl& owner)
    : btCollisionDispatcher(configuration), impl(owner) {
  setNearCallback(&TriggerNearCallback);
}

const PlacedShape* PhysicsImpl::PlaceForStep(ColliderState& c, const btCollisionObject& object, bool child) {
  PlacedShape& out = placed_[c.slot];
  if (out.step == stepCount_) return out.convex ? &out : nullptr;
  out.step = stepCount_;
  const btTransform pose = child ? object.getWorldTransform() * c.relative : object.getWorldTransform();
  out.state = &c;
  out.serial = c.serial;
  out.slot = c.slot;
  out.layer = c.layer;
  out.isTrigger = c.isTrigger;
  out.convex = nullptr;
  const btCollisionShape* shape = c.shape.get();
  if (!shape) return nullptr;
  out.pose = pose;
  out.kind = shape->getShapeType();
  switch (out.kind) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const auto* sphere = static_cast<const btSphereShape*>(shape);
      out.convex = sphere;
      out.p0 = out.p1 = pose.getOrigin();
      out.radius = sphere->getRadius();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      out.convex = capsule;
      btVector3 axis(0, 0, 0);
      axis[capsule->getUpAxis()] = capsule->getHalfHeight();
      out.p0 = pose * axis;
      out.p1 = pose * -axis;
      out.radius = capsule->getRadius();
      break;
    }
    case BOX_SHAPE_PROXYTYPE: out.convex = static_cast<const btBoxShape*>(shape); break;
    default: break;  // meshes: Bullet's narrowphase
  }
  return out.convex ? &out : nullptr;
}

void PhysicsImpl::GrowTriggerLists() {
  // Room for as many new trigger pairs as there are now (and two thousand more) before the step begins,
  // so that a step whose crowd begins touching takes no heap block; a crowd that keeps growing still takes
  // one per doubling.
  const std::size_t want = 2 * static_cast<std::size_t>(liveLinks_) + 2048;
  if (triggerLinks_.capacity() < want) {
    triggerLinks_.reserve(2 * want);
    triggerPairs_.reserve(2 * want);
    freeLinks_.reserve(2 * want);
    linkExits_.reserve(2 * want);
    linkEnters_.reserve(2 * want);
  }
}

std::uint32_t PhysicsImpl::NewLink() {
  std::uint32_t index;
  if (!freeLinks_.empty()) {
    index = freeLinks_.back();
    freeLinks_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(triggerLinks_.size());
    triggerLinks_.emplace_back();
    triggerPairs_.emplace_back();
  }
  triggerLinks_[index] = TriggerLink{};
  triggerPairs_[index] = PairRecord{};
  ++liveLinks_;
  return index;
}

void PhysicsImpl::FreeLink(std::uint32_t index) {
  triggerLinks_[index].key = 0;
  freeLinks_.push_back(index);
  --liveLinks_;
}

bool PhysicsImpl::TouchTrigger(btBroadphasePair& pair) {
  if (!stepping_) return true;
  // The walk goes through Bullet's pair array in order, while links lie where they were made: the link of
  // a pair some places ahead is fetched now, so that it is in the cache when its turn comes.
  if (pairsStep_ != stepCount_) {
    btOverlappingPairCache& cache = *dynamics_->getPairCache();
    pairsBegin_ = cache.getOverlappingPairArrayPtr();
    pairsEnd_ = pairsBegin_ + cache.getNumOverlappingPairs();
    pairsStep_ = stepCount_;
  }
  constexpr std::ptrdiff_t kAhead = 12;
  if (&pair >= pairsBegin_ && pairsEnd_ - &pair > kAhead) {
    const auto ahead = reinterpret_cast<std::uintptr_t>((&pair + kAhead)->m_internalInfo1);
    if (ahead != 0 && ahead <= triggerLinks_.size()) __builtin_prefetch(&triggerLinks_[ahead - 1]);
  }
  const btCollisionObject* objects[2] = {static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                         static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)};
  // Each side as its colliders where the step has put them: a standalone object is one, a body is its
  // compound's children.
  constexpr std::size_t kMaxSide = 16;
  const PlacedShape* sides[2][kMaxSide];
  std::size_t counts[2] = {0, 0};
  bool ours = true;
  for (int s = 0; s < 2 && ours; ++s) {
    const btCollisionObject& o = *objects[s];
    // Placed already in this step (most colliders have many pairs): no need to look at the collider.
    if (const auto slot = static_cast<std::uint32_t>(o.getUserIndex3()); slot != 0 && placed_[slot].step == stepCount_) {
      sides[s][counts[s]++] = placed_[slot].convex ? &placed_[slot] : nullptr;
      ours = sides[s][0] != nullptr;
      continue;
    }
    if (o.getUserIndex() & kBodyObject) {
      const auto& b = *static_cast<const BodyState*>(o.getUserPointer());
      if (b.children.size() > kMaxSide) ours = false;
      for (std::size_t i = 0; ours && i < b.children.size(); ++i) {
        ColliderState& c = *b.children[i];
        sides[s][counts[s]++] = PlaceForStep(c, o, true);
        ours = sides[s][counts[s] - 1] != nullptr;
      }
    } else {
      auto& c = *static_cast<ColliderState*>(o.getUserPointer());
      sides[s][counts[s]++] = PlaceForStep(c, o, false);
      ours = sides[s][0] != nullptr;
    }
  }
  if (!ours) {
    pair.m_internalInfo1 = nullptr;  // its links, if any, end with this step
    return false;
  }
  // A manifold Bullet made for the pair before (a side was a mesh then) goes: the pair is tested here now.
  if (pair.m_algorithm) {
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher_->freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
  }

  // The links the pair had after the last step: only those that touched then are still its own.
  const auto step = static_cast<std::uint32_t>(stepCount_);
  std::uint32_t old[kMaxSide * 2];
  std::size_t oldCount = 0;
  for (auto l = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pair.m_internalInfo1));
       l != 0 && l <= triggerLinks_.size() && oldCount < std::size(old);) {
    const TriggerLink& link = triggerLinks_[l - 1];
    if (link.key == 0 || link.touched + 1 != step || link.proxy0 != pair.m_pProxy0) break;
    old[oldCount++] = l;
    l = link.next;
  }
  std::uint32_t head = 0;
  const std::uint32_t changes = SceneObject::ListenerChanges();
  for (std::size_t i = 0; i < counts[0]; ++i)
    for (std::size_t j = 0; j < counts[1]; ++j) {
      const PlacedShape& x = *sides[0][i];
      const PlacedShape& y = *sides[1][j];
      if (x.slot == y.slot || !(x.isTrigger || y.isTrigger)) continue;
      // A body's compound collides by the union of its colliders' layers; moments keep to each pair's own.
      if (!((layerMatrix_[static_cast<std::size_t>(x.layer)] >> y.layer) & 1u)) continue;
      if (!Touch(x, y)) continue;
      const bool flip = x.serial > y.serial;
      const PlacedShape& a = flip ? y : x;
      const PlacedShape& b = flip ? x : y;
      const std::uint64_t key = (static_cast<std::uint64_t>(a.serial) << 32) | b.serial;
      std::uint32_t l = 0;
      for (std::size_t k = 0; k < oldCount && !l; ++k)
        if (triggerLinks_[old[k] - 1].key == key) l = old[k];
      if (!l) {
        l = NewLink() + 1;
        TriggerLink& link = triggerLinks_[l - 1];
        link.key = key;
        link.proxy0 = pair.m_pProxy0;
        link.fresh = true;
        link.listeners = changes - 1;
        PairRecord& rec = triggerPairs_[l - 1];
        rec.key = key;
        rec.slotA = a.slot;
        rec.slotB = b.slot;
        rec.serialA = a.serial;
        rec.serialB = b.serial;
        rec.trigger = true;
      }
      TriggerLink& link = triggerLinks_[l - 1];
      if (link.listeners != changes) {
        PairRecord& rec = triggerPairs_[l - 1];
        const ColliderState& la = *colliders_[rec.slotA];
        const ColliderState& lb = *colliders_[rec.slotB];
        rec.heard = Heard(la, true) || Heard(lb, true);
        rec.heardStay = rec.heard && (Heard(la, true, true) || Heard(lb, true, true));
        link.heardStay = rec.heardStay;
        link.listeners = changes;
      }
      link.touched = step;
      link.next = head;
      head = l;
    }
  pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(head));
  return true;
}

void PhysicsImpl::CollectTriggerLinks() {
  // An object taken out of Bullet and put back (a body rebuilt as it turns dynamic) comes back with new
  // broadphase pairs, so its touching pairs have new links while the old ones were not touched: the same
  // collider pair goes on touching, and the new link takes the old one's place without a moment.
  const auto step = static_cast<std::uint32_t>(stepCount_);
  linkExits_.clear();
  linkEnters_.clear();
  for (std::uint32_t i = 0; i < triggerLinks_.size(); ++i) {
    const TriggerLink& link = triggerLinks_[i];
    if (link.key == 0) continue;
    if (link.touched != step) linkExits_.push_back(i);
    else if (link.fresh) linkEnters_.push_back(i);
  }
  if (!linkExits_.empty() && !linkEnters_.empty()) {
    auto byKey = [&](std::uint32_t x, std::uint32_t y) { return triggerLinks_[x].key < triggerLinks_[y].key; };
    std::sort(linkExits_.begin(), linkExits_.end(), byKey);
    std::sort(linkEnters_.begin(), linkEnters_.end(), byKey);
    for (std::size_t x = 0, y = 0; x < linkExits_.size() && y < linkEnters_.size();) {
      const std::uint64_t gone = triggerLinks_[linkExits_[x]].key, back = triggerLinks_[linkEnters_[y]].key;
      if (gone < back) ++x;
      else if (back < gone) ++y;
      else {
        triggerLinks_[linkEnters_[y]].fresh = false;
        triggerPairs_[linkEnters_[y]].enteredA = triggerPairs_[linkExits_[x]].enteredA;
        triggerPairs_[linkEnters_[y]].enteredB = triggerPairs_[linkExits_[x]].enteredB;
        FreeLink(linkExits_[x]);
        ++x, ++y;
      }
    }
  }
  // Links touched in this step stay (or enter, when new); the others, whose pair no longer touches or left
  // the broadphase, exit.
  for (std::uint32_t i = 0; i < triggerLinks_.size(); ++i) {
    TriggerLink& link = triggerLinks_[i];
    if (link.key == 0) continue;
    int kind;
    if (link.touched != step) kind = 2;
    else if (link.fresh) kind = 0;
    else if (link.heardStay) kind = 1;
    else continue;
    link.fresh = false;
    const PairRecord& p = triggerPairs_[i];
    if (!Valid(p.slotA, p.serialA) || !Valid(p.slotB, p.serialB)) {
      FreeLink(i);  // a side left without its exits (they go out as colliders unregister)
      continue;
    }
    ColliderState& a = *colliders_[p.slotA];
    ColliderState& b = *colliders_[p.slotB];
    events_.push_back({p.key, kind, p, kind == 2 ? 0 : i + 1, a.collider, b.collider, a.body ? a.body->rb : nullptr,
                       b.body ? b.body->rb : nullptr});
    if (kind == 2) FreeLink(i);
  }
}

}  // namespace peck::detail
