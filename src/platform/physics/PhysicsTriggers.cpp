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

// A collider's shape where the step has put it.
struct Placed {
  const ColliderState* state = nullptr;
  const btConvexShape* convex = nullptr;
  btTransform pose;
  int kind = 0;       // SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE
  btVector3 p0, p1;   // sphere: centre (both); capsule: the ends of its core segment
  btScalar radius = 0;
};

bool Place(const ColliderState& c, const btTransform& pose, Placed& out) {
  const btCollisionShape* shape = c.shape.get();
  if (!shape) return false;
  out.state = &c;
  out.pose = pose;
  out.kind = shape->getShapeType();
  switch (out.kind) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const auto* s = static_cast<const btSphereShape*>(shape);
      out.convex = s;
      out.p0 = out.p1 = pose.getOrigin();
      out.radius = s->getRadius();
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* s = static_cast<const btCapsuleShape*>(shape);
      out.convex = s;
      btVector3 axis(0, 0, 0);
      axis[s->getUpAxis()] = s->getHalfHeight();
      out.p0 = pose * axis;
      out.p1 = pose * -axis;
      out.radius = s->getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: out.convex = static_cast<const btBoxShape*>(shape); return true;
    default: return false;  // meshes: Bullet's narrowphase
  }
}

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
bool Touch(const Placed& a, const Placed& b) {
  const bool roundA = a.kind != BOX_SHAPE_PROXYTYPE, roundB = b.kind != BOX_SHAPE_PROXYTYPE;
  if (roundA && roundB) return Within(SegmentDistance2(a.p0, a.p1, b.p0, b.p1), a.radius + b.radius);
  if (roundA != roundB && (roundA ? a : b).kind == SPHERE_SHAPE_PROXYTYPE) {
    const Placed& sphere = roundA ? a : b;
    const Placed& box = roundA ? b : a;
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

bool PhysicsImpl::TouchTrigger(btBroadphasePair& pair) {
  const btCollisionObject* objects[2] = {static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                         static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)};
  // Each side as its colliders where the step has put them: a standalone object is one, a body's its
  // compound's children.
  Placed sides[2][8];
  int counts[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    const btCollisionObject& o = *objects[s];
    if (o.getUserIndex() & kBodyObject) {
      const auto& b = *static_cast<const BodyState*>(o.getUserPointer());
      if (b.children.size() > std::size(sides[s])) return false;
      for (const ColliderState* c : b.children)
        if (!Place(*c, o.getWorldTransform() * c->relative, sides[s][counts[s]++])) return false;
    } else {
      const auto& c = *static_cast<const ColliderState*>(o.getUserPointer());
      if (!Place(c, o.getWorldTransform(), sides[s][counts[s]++])) return false;
    }
  }
  // Any manifold Bullet made for the pair before (a side was a mesh then) goes: this pair is tested here now.
  if (pair.m_algorithm) {
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher_->freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
  }
  if (!stepping_) return true;
  for (int i = 0; i < counts[0]; ++i)
    for (int j = 0; j < counts[1]; ++j) {
      const Placed& x = sides[0][i];
      const Placed& y = sides[1][j];
      const ColliderState* c0 = x.state;
      const ColliderState* c1 = y.state;
      if (c0 == c1 || !(c0->isTrigger || c1->isTrigger)) continue;
      // A body's compound collides by the union of its colliders' layers; moments keep to each pair's own.
      if (!((layerMatrix_[static_cast<std::size_t>(c0->layer)] >> c1->layer) & 1u)) continue;
      if (!Touch(x, y)) continue;
      const bool flip = c0->serial > c1->serial;
      const ColliderState& a = flip ? *c1 : *c0;
      const ColliderState& b = flip ? *c0 : *c1;
      PairRecord& rec = next_.emplace_back();
      rec.key = (static_cast<std::uint64_t>(a.serial) << 32) | b.serial;
      rec.slotA = a.slot;
      rec.slotB = b.slot;
      rec.serialA = a.serial;
      rec.serialB = b.serial;
      rec.trigger = true;
      rec.heard = Heard(a, true) || Heard(b, true);
      rec.heardStay = rec.heard && (Heard(a, true, true) || Heard(b, true, true));
    }
  return true;
}

}  // namespace peck::detail
