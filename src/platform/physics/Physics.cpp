/*
 * Answers ray, sphere sweep and overlap queries against the current world. The Physics functions
 * turn origin and direction into a segment, call Impl to bring the simulation up to date, and hand
 * over to PhysicsImpl, which runs Bullet with callbacks that filter by layer and trigger and keep
 * one entry per collider. Sphere sweeps use exact formulas for simple shapes and Bullet's general
 * sweep for the rest, then merge the two. The query sphere, hit list and overlap lists belong to
 * PhysicsImpl and are reused, so one query must finish before the next starts.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

namespace detail {

namespace {

// A coarse test on the whole object before any shape work. A body can carry several colliders with
// their own layers and trigger flags, so Accept repeats the test for the collider actually hit.
bool ObjectPasses(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers) {
  if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return triggers || !(o->getUserIndex() & kTrigger);
}

// For a compound shape Bullet reports the child's index in m_triangleIndex; -1 stands for an
// object hit without such detail.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Nearest or all hits of a ray; one entry per collider.
struct RayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsImpl* impl;
  std::uint32_t mask;
  bool triggers;
  bool all;
  // Filled only when `all` is set; otherwise the result is in `best`, whose state stays null until
  // a hit is accepted.
  std::vector<QueryHit>* hits;
  QueryHit best;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, mask, triggers); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = impl->Lookup(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    // Returning the unchanged fraction lets the ray pass through a filtered collider instead of
    // being cut short at it.
    if (!impl->Accept(c, mask, triggers)) return m_closestHitFraction;
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      // A mesh or a compound can report the same collider several times. The nearest report wins:
      // hits at 0.6 and then 0.3 leave one entry at 0.3.
      for (QueryHit& h : *hits)
        if (h.state == c) {
          if (r.m_hitFraction < h.fraction) {
            h.fraction = r.m_hitFraction;
            h.normal = FromBt(n);
          }
          return m_closestHitFraction;
        }
      hits->push_back({c, r.m_hitFraction, {}, FromBt(n)});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;  // unchanged: nothing further along is clipped
    }
    // On equal fractions the earlier report stays. Lowering m_closestHitFraction below lets Bullet
    // skip whatever lies further along.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = {c, r.m_hitFraction, {}, FromBt(n)};
    return r.m_hitFraction;
  }
};

// Nearest or all hits of a swept sphere, skipping colliders it overlaps at its start.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsImpl* impl;
  std::uint32_t mask;
  bool triggers;
  bool all;
  // Read at each hit through the pointer, so entries added while the sweep is running take effect
  // at once.
  const std::vector<ColliderState*>* skip;
  std::vector<QueryHit>* hits;
  QueryHit best;
  bool found = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, mask, triggers); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderState* c = impl->Lookup(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
    if (!impl->Accept(c, mask, triggers)) return m_closestHitFraction;
    if (std::find(skip->begin(), skip->end(), c) != skip->end()) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A ray's point can be worked out later from its fraction, but here the fraction places the
    // sphere's centre, so the touching point has to be kept now.
    const QueryHit hit{c, r.m_hitFraction, FromBt(r.m_hitPointLocal), FromBt(n)};
    if (all) {
      for (QueryHit& h : *hits)
        if (h.state == c) {
          if (hit.fraction < h.fraction) h = hit;
          return m_closestHitFraction;
        }
      hits->push_back(hit);
      return m_closestHitFraction;
    }
    // best.fraction means something only once `found` is set, so the first accepted hit is taken
    // without comparing.
    if (found && r.m_hitFraction >= best.fraction) return m_closestHitFraction;
    found = true;
    best = hit;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Colliders overlapping a query object (touching counts), once each.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsImpl* impl;
  std::uint32_t mask;
  bool triggers;
  const btCollisionObject* self;
  std::vector<ColliderState*>* out;
  // Runs parallel to `out`: entry i is the point reported for collider i.
  std::vector<Vector3>* points;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, mask, triggers); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports pairs that are close but apart; a distance of exactly 0 is touching and
    // counts.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the query object on either side of the pair, so the other side's object,
    // child index and surface point are picked to match.
    const bool otherIs1 = w0->getCollisionObject() == self;
    const btCollisionObject* other = otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderState* c = impl->Lookup(other, otherIs1 ? index1 : index0);
    if (!impl->Accept(c, mask, triggers)) return 0;
    if (std::find(out->begin(), out->end(), c) != out->end()) return 0;
    out->push_back(c);
    points->push_back(FromBt(otherIs1 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()));
    return 0;
  }
};

// Needs a hit with a collider state. For a sweep the distance is how far the sphere's centre
// travelled, not how far the touching point is: fraction 0.25 of a 40 m sweep gives 10.
void FillHit(RaycastHit& hit, const QueryHit& q, float length) {
  hit = RaycastHit{};
  hit.point = q.point;
  hit.normal = q.normal;
  hit.distance = q.fraction * length;
  hit.collider = q.state->collider;
}

bool ByDistance(const QueryHit& a, const QueryHit& b) {
  if (a.fraction != b.fraction) return a.fraction < b.fraction;
  // Serials break ties, so hits at equal distance, such as several start overlaps at 0, keep a
  // repeatable order that std::sort alone does not promise.
  return a.state->serial < b.state->serial;
}

// ---- Exact sweeps of a sphere against the primitive shapes ----
// The sphere's centre moves o + t·d for t in [0, 1]. Each test gives the first t at which the centre comes
// within `r` of the shape, for a sphere that does not overlap the shape at t = 0 (callers check that first).

bool SweepToPoint(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
  // Solves |m + t·d| = r for the smaller root. With o at 0, d = (10, 0, 0), c = (5, 0, 0) and r =
  // 1: b = -50, cc = 24, a = 100, disc = 100, so t = (50 - 10) / 100 = 0.4, which is x = 4.
  const btVector3 m = o - c;
  const btScalar b = m.dot(d);
  const btScalar cc = m.dot(m) - r * r;
  if (cc > 0 && b > 0) return false;  // outside and moving away
  const btScalar a = d.dot(d);
  if (a <= 0) return false;
  const btScalar disc = b * b - a * cc;
  if (disc < 0) return false;
  // When the centre starts within r the smaller root lies behind it, and the clamp reports contact
  // at once.
  t = std::max(btScalar(0), (-b - std::sqrt(disc)) / a);
  return t <= 1;
}

bool SweepToSegment(const btVector3& o, const btVector3& d, const btVector3& p, const btVector3& q, btScalar r,
                    btScalar& t) {
  // 2 lies beyond the sweep's range and means no hit so far; on a false return t is left at such a
  // value and must not be used.
  btScalar best = 2, ts = 0;
  if (SweepToPoint(o, d, p, r, ts)) best = ts;
  if (SweepToPoint(o, d, q, r, ts) && ts < best) best = ts;
  const btVector3 axis = q - p;
  const btScalar axis2 = axis.dot(axis);
  if (axis2 > SIMD_EPSILON) {
    // The round side: the ray against the infinite cylinder, kept where it meets the segment's span.
    const btVector3 po = o - p;
    // Removing the part along the axis turns the cylinder into a circle, the same quadratic as for
    // a point.
    const btVector3 dPerp = d - axis * (d.dot(axis) / axis2);
    const btVector3 oPerp = po - axis * (po.dot(axis) / axis2);
    const btScalar a = dPerp.dot(dPerp);
    // Moving along the axis cannot reach the round side from outside, so only the two ends count.
    if (a > SIMD_EPSILON) {
      const btScalar b = oPerp.dot(dPerp);
      const btScalar disc = b * b - a * (oPerp.dot(oPerp) - r * r);
      if (disc >= 0) {
        const btScalar tc = (-b - std::sqrt(disc)) / a;
        // Position along the segment, 0 at p and 1 at q; beyond that the end spheres take over.
        // For p at 0, q = (0, 4, 0), o = (-5, 1, 0), d = (10, 0, 0) and r = 1, tc is 0.4 and along
        // is 4 / 16 = 0.25, so it counts.
        const btScalar along = (po + d * tc).dot(axis) / axis2;
        if (tc >= 0 && tc <= 1 && along >= 0 && along <= 1 && tc < best) best = tc;
      }
    }
  }
  t = best;
  return best <= 1;
}

btVector3 ClosestOnSegment(const btVector3& x, const btVector3& p, const btVector3& q) {
  const btVector3 axis = q - p;
  const btScalar axis2 = axis.dot(axis);
  const btScalar along = axis2 > 0 ? btClamped((x - p).dot(axis) / axis2, btScalar(0), btScalar(1)) : btScalar(0);
  return p + axis * along;
}

// A point inside the box comes back unchanged, so its distance is 0 and the overlap test in
// `process` catches it.
btVector3 ClosestOnBox(const btVector3& x, const btVector3& h) {
  return {btClamped(x.x(), -h.x(), h.x()), btClamped(x.y(), -h.y(), h.y()), btClamped(x.z(), -h.z(), h.z())};
}

// A box of half extents h centred at the origin; the rounded box it and the sphere make is hit on a face,
// or on the rounded edge or corner of the region the ray enters it through.
bool SweepToBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar r, btScalar& t) {
  // Clips the motion against the box grown by r on each side. That box has sharp corners and
  // encloses the rounded one, so missing it is a sure miss, while entering it near an edge or
  // corner needs a closer test.
  btScalar tmin = 0, tmax = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar lo = -h[i] - r, hi = h[i] + r;
    // No motion on this axis: either the centre is between the two planes for the whole sweep or
    // it never gets there. Dividing by d[i] is avoided.
    if (std::fabs(d[i]) < SIMD_EPSILON) {
      if (o[i] < lo || o[i] > hi) return false;
      continue;
    }
    btScalar t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
    // Moving in the negative direction meets the far plane first, so the two are put in order.
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  const btVector3 p = o + d * tmin;
  // Bit i is set when the entry point lies beyond the real box on axis i, kept apart by side so
  // that the corner can be chosen.
  int below = 0, above = 0;
  for (int i = 0; i < 3; ++i) {
    if (p[i] < -h[i]) below |= 1 << i;
    if (p[i] > h[i]) above |= 1 << i;
  }
  const int outside = below | above;
  const int count = (outside & 1) + ((outside >> 1) & 1) + ((outside >> 2) & 1);
  // Outside on one axis at most means the entry is over a flat face, where the grown box is exact.
  // With h = (1, 1, 1), r = 0.5, o = (-5, 0, 0) and d = (10, 0, 0), x is entered at -1.5, so t =
  // 0.35.
  if (count <= 1) {
    t = tmin;
    return true;
  }
  auto corner = [&](int flipped) {  // the corner on the entry side, with the axes in `flipped` mirrored
    btVector3 c;
    for (int i = 0; i < 3; ++i) c[i] = ((below >> i) & 1) != ((flipped >> i) & 1) ? -h[i] : h[i];
    return c;
  };
  btScalar best = 2, te = 0;
  for (int i = 0; i < 3; ++i) {
    const int axis = 1 << i;
    // Edge regions test their one edge (along the axis that is inside); corner regions the three edges
    // that meet at the corner.
    if (count == 2 && (outside & axis)) continue;
    // The two corners differ in one axis, so together they span a whole edge. Entering at x below
    // and y above a unit box leaves only z to test: the edge from (-1, 1, 1) to (-1, 1, -1).
    if (SweepToSegment(o, d, corner(0), corner(axis), r, te) && te < best) best = te;
  }
  t = best;
  return best <= 1;
}

// Hits of a swept sphere over the broadphase's candidates: exact tests for boxes, spheres and capsules
// (standalone, or a body's single shape), Bullet's general sweep for the rest (bodies' compounds, meshes).
// Colliders the sphere overlaps at its start are passed over, as the general sweep's skip list does. Keeps
// the nearest hit, or with `hits` every hit, one per collider.
struct CandidateSweep : btBroadphaseRayCallback {
  PhysicsImpl* impl;
  std::uint32_t mask;
  bool triggers;
  bool exact = true;  // off: every shape takes the general sweep
  btVector3 from, to, d;
  btScalar r;
  const btConvexShape* castShape;
  SweepCallback* general;  // receives the general sweeps' hits; its skip list holds the start overlaps
  bool startOverlapsKnown = false;  // the skip list is made the first time it is needed
  std::vector<QueryHit>* hits = nullptr;
  QueryHit best;
  bool found = false;

  // Start and end must differ, since the direction is normalised below. The initialisers also rely
  // on `from` and `to` being declared before `d`.
  CandidateSweep(PhysicsImpl* owner, std::uint32_t layers, bool withTriggers, Vector3 start, Vector3 end, float radius,
                 const btConvexShape* shape, SweepCallback* generalSweep)
      : impl(owner), mask(layers), triggers(withTriggers), from(ToBt(start)), to(ToBt(end)), d(to - from), r(radius),
        castShape(shape), general(generalSweep) {
    // Bullet's broadphase walk reads these base members, so they have to be filled before Run. A
    // zero component gets a huge inverse in place of a division by zero, and m_lambda_max is the
    // length of the sweep.
    const btVector3 direction = d.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = direction.dot(d);
  }

  void Run(btBroadphaseInterface& broadphase) {
    // The walk tests a thin line, so the bounds it is tested against are widened by the sphere's
    // radius; without that, objects the sphere only grazes would be missed.
    const btVector3 reach(r, r, r);
    broadphase.rayTest(from, to, *this, -reach, reach);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (!ObjectPasses(proxy, mask, triggers)) return true;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = object->getCollisionShape();
    const int type = shape->getShapeType();
    // The exact formulas take a shape as it stands, so one with a local scaling goes to the
    // general sweep.
    const bool primitive = exact &&
                           (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
                            type == CAPSULE_SHAPE_PROXYTYPE) &&
                           shape->getLocalScaling() == btVector3(1, 1, 1);
    // A null result here sends even a simple shape down the general path.
    ColliderState* c = primitive ? impl->Lookup(object, -1) : nullptr;
    if (!c) {
      if (!startOverlapsKnown) {
        // Done only when a general sweep is needed, as the contact test costs more than the exact
        // overlap checks. It sets the radius of the shared query sphere again, which has to equal
        // r because castShape may be that same sphere.
        impl->GatherStartOverlaps(FromBt(from), static_cast<float>(r), mask, triggers);
        startOverlapsKnown = true;
      }
      // Hits come back through general->addSingleResult, not through this struct's `best`, so the
      // caller has to compare the two results afterwards.
      btCollisionWorld::objectQuerySingle(castShape, btTransform(btQuaternion::getIdentity(), from),
                                          btTransform(btQuaternion::getIdentity(), to), object, shape,
                                          object->getWorldTransform(), *general, 0);
      return true;
    }
    if (!impl->Accept(c, mask, triggers)) return true;
    // All hits list the start overlaps apart, found by the contact test.
    if (hits && std::find(general->skip->begin(), general->skip->end(), c) != general->skip->end()) return true;
    const btTransform& frame = object->getWorldTransform();
    const btTransform inverse = frame.inverse();
    // Works in the shape's own frame. Rotating and moving keep lengths, so t means the same there
    // as in the world.
    const btVector3 o = inverse * from;
    const btVector3 dl = inverse.getBasis() * d;
    btScalar t = 0;
    btVector3 surface;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
      const btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
      // Growing the target by r and shrinking the sphere to its centre gives the same contact.
      // Touching counts as overlapping, as it does in OverlapCallback.
      if (o.length2() <= (radius + r) * (radius + r)) return true;  // overlapping at the start
      if (!SweepToPoint(o, dl, btVector3(0, 0, 0), radius + r, t)) return true;
      const btVector3 centre = o + dl * t;
      surface = centre.fuzzyZero() ? btVector3(0, 0, 0) : centre.normalized() * radius;
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      btVector3 half(0, 0, 0);
      // Bullet's half height covers the straight part without the caps, so these are the ends of
      // the core segment.
      half[capsule->getUpAxis()] = capsule->getHalfHeight();
      const btScalar radius = capsule->getRadius();
      if ((o - ClosestOnSegment(o, -half, half)).length2() <= (radius + r) * (radius + r)) return true;
      if (!SweepToSegment(o, dl, -half, half, radius + r, t)) return true;
      const btVector3 centre = o + dl * t;
      const btVector3 axisPoint = ClosestOnSegment(centre, -half, half);
      const btVector3 out = centre - axisPoint;
      surface = axisPoint + (out.fuzzyZero() ? btVector3(0, 0, 0) : out.normalized() * radius);
    } else {
      // Bullet stores a box shrunk by its margin; this call returns the full half extents.
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      if ((o - ClosestOnBox(o, h)).length2() <= r * r) return true;
      if (!SweepToBox(o, dl, h, r, t)) return true;
      surface = ClosestOnBox(o + dl * t, h);
    }
    // In nearest mode an equal or later hit is dropped before its normal and world point are
    // worked out.
    if (!hits && found && t >= best.fraction) return true;
    const btVector3 centre = o + dl * t;
    btVector3 normal = centre - surface;
    // The normal runs from the surface to the sphere's centre. If the two coincide it has no
    // direction, so the reverse of the motion is used.
    normal = normal.fuzzyZero() ? -dl.normalized() : normal.normalized();
    // The point takes the full transform back to the world, the normal only its rotation.
    const QueryHit hit{c, static_cast<float>(t), FromBt(frame * surface), FromBt(frame.getBasis() * normal)};
    if (hits) {
      hits->push_back(hit);  // a standalone object or a single-shape body is one collider, met once
      return true;
    }
    found = true;
    best = hit;
    return true;
  }
};

}  // namespace

// Expects a layer below 32, the width of the mask. Null and a serial of 0 are refused, so callers
// can pass a failed lookup straight in.
bool PhysicsImpl::Accept(const ColliderState* c, std::uint32_t mask, bool triggers) const {
  return c && c->serial && ((mask >> c->layer) & 1u) && (triggers || !c->isTrigger);
}

bool PhysicsImpl::RayNearest(Vector3 from, Vector3 to, std::uint32_t mask, bool triggers, RaycastHit& hit) {
  hit = RaycastHit{};
  RayCallback cb;
  cb.impl = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = false;
  cb.hits = nullptr;
  dynamics_->rayTest(ToBt(from), ToBt(to), cb);
  // A collider state is set only by an accepted hit, so null means the ray met nothing that passed
  // the filter.
  if (!cb.best.state) return false;
  cb.best.point = Vector3::LerpUnclamped(from, to, cb.best.fraction);
  FillHit(hit, cb.best, Vector3::Distance(from, to));
  return true;
}

int PhysicsImpl::RayAll(Vector3 from, Vector3 to, std::uint32_t mask, bool triggers, std::vector<RaycastHit>& out) {
  out.clear();
  // The working list is a member so that its storage is reused from query to query; it must be
  // emptied before the callback searches it for duplicates.
  queryHits_.clear();
  RayCallback cb;
  cb.impl = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = true;
  cb.hits = &queryHits_;
  dynamics_->rayTest(ToBt(from), ToBt(to), cb);
  std::sort(queryHits_.begin(), queryHits_.end(), ByDistance);
  const float length = Vector3::Distance(from, to);
  for (QueryHit& q : queryHits_) {
    q.point = Vector3::LerpUnclamped(from, to, q.fraction);
    FillHit(out.emplace_back(), q, length);
  }
  return static_cast<int>(out.size());
}

void PhysicsImpl::GatherStartOverlaps(Vector3 center, float radius, std::uint32_t mask, bool triggers) {
  startOverlaps_.clear();
  startPoints_.clear();
  // The lower limit keeps a zero or negative radius usable as a tiny sphere. SphereNearest and
  // SphereAll apply the same limit, so the start test and the sweep agree on size.
  querySphere_.setUnscaledRadius(std::max(radius, 1e-4f));
  queryObject_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.impl = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.self = &queryObject_;
  cb.out = &startOverlaps_;
  cb.points = &startPoints_;
  dynamics_->contactTest(&queryObject_, cb);
}

bool PhysicsImpl::SphereNearest(Vector3 from, Vector3 to, float radius, std::uint32_t mask, bool triggers,
                                RaycastHit& hit) {
  hit = RaycastHit{};
  // A sweep of no length has no direction to normalise, and nothing can be hit along it.
  if (from == to) return false;
  radius = std::max(radius, 1e-4f);
  querySphere_.setUnscaledRadius(radius);
  SweepCallback general;
  general.impl = this;
  general.mask = mask;
  general.triggers = triggers;
  general.all = false;
  general.skip = &startOverlaps_;
  general.hits = nullptr;
  // An earlier query may have left entries here, and the general sweep would wrongly skip those
  // colliders. The list stays empty until `process` first needs it.
  startOverlaps_.clear();
  CandidateSweep sweep(this, mask, triggers, from, to, radius, &querySphere_, &general);
  sweep.exact = exactSweeps;
  sweep.Run(*broadphase_);
  const QueryHit* best = nullptr;
  if (sweep.found) best = &sweep.best;
  // The exact and general results are kept apart during the sweep, so the nearer fraction is
  // chosen here; on a tie the exact one stays.
  if (general.found && (!best || general.best.fraction < best->fraction)) {
    const Vector3 dir = (to - from).Normalized();
    // A returned normal has to face against the motion; one pointing along it is turned round.
    // Exact hits build theirs towards the sphere's centre and need no such step.
    if (Vector3::Dot(general.best.normal, dir) > 0) general.best.normal = -general.best.normal;
    best = &general.best;
  }
  if (!best) return false;
  FillHit(hit, *best, Vector3::Distance(from, to));
  return true;
}

int PhysicsImpl::SphereAll(Vector3 from, Vector3 to, float radius, std::uint32_t mask, bool triggers,
                           std::vector<RaycastHit>& out) {
  out.clear();
  queryHits_.clear();
  radius = std::max(radius, 1e-4f);
  GatherStartOverlaps(from, radius, mask, triggers);
  const Vector3 dir = (to - from).Normalized();
  // Colliders already touched come back at distance 0, with their nearest point and the reverse of
  // the motion as normal, since a sweep gives neither for them.
  for (ColliderState* c : startOverlaps_) queryHits_.push_back({c, 0, c->collider->ClosestPoint(from), -dir});
  // Marks where the start overlaps end and the sweep's hits begin.
  const std::size_t overlapping = queryHits_.size();
  if (from != to) {
    SweepCallback general;
    general.impl = this;
    general.mask = mask;
    general.triggers = triggers;
    general.all = true;
    general.skip = &startOverlaps_;
    general.hits = &queryHits_;
    querySphere_.setUnscaledRadius(radius);
    CandidateSweep sweep(this, mask, triggers, from, to, radius, &querySphere_, &general);
    sweep.exact = exactSweeps;
    // The list was filled above, so `process` need not run the contact test again. Both sweeps
    // append to the same hit list.
    sweep.startOverlapsKnown = true;
    sweep.hits = &queryHits_;
    sweep.Run(*broadphase_);
  }
  // Start overlaps are left out because their normals are already set. This has to run before the
  // sort, which mixes the two groups and makes `overlapping` meaningless.
  for (std::size_t i = overlapping; i < queryHits_.size(); ++i)
    if (Vector3::Dot(queryHits_[i].normal, dir) > 0) queryHits_[i].normal = -queryHits_[i].normal;
  std::sort(queryHits_.begin(), queryHits_.end(), ByDistance);
  const float length = Vector3::Distance(from, to);
  for (const QueryHit& q : queryHits_) FillHit(out.emplace_back(), q, length);
  return static_cast<int>(out.size());
}

int PhysicsImpl::Overlap(Vector3 center, float radius, std::uint32_t mask, bool triggers, std::vector<Collider*>& out) {
  out.clear();
  GatherStartOverlaps(center, radius, mask, triggers);
  // Serial order makes the result repeatable. Only the colliders are sorted, so startPoints_ no
  // longer matches them by index afterwards.
  std::sort(startOverlaps_.begin(), startOverlaps_.end(),
            [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
  for (ColliderState* c : startOverlaps_) out.push_back(c->collider);
  return static_cast<int>(out.size());
}

// Static means no body and no character controller; triggers are left out as they block nothing.
// New triangles are added after whatever the caller's lists already hold.
void PhysicsImpl::AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices, std::uint32_t mask) {
  for (auto& c : colliders_)
    if (c->serial && !c->body && !c->controller && !c->isTrigger && ((mask >> c->layer) & 1u))
      c->collider->AppendWorldTriangles(vertices, indices);
}

}  // namespace detail

namespace {
detail::PhysicsImpl& Impl() {
  detail::PhysicsImpl& impl = detail::PhysicsAccess::Of(World::Current());
  // Runs before each query so that it sees changes made since the last step, such as a replaced
  // mesh.
  impl.Sync(false);
  return impl;
}
bool HitsTriggers(detail::PhysicsImpl& impl, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && impl.queriesHitTriggers);
}
// The far end of a query along a direction, or false when it reaches nowhere.
bool EndPoint(Vector3 origin, Vector3 direction, float maxDistance, Vector3& end) {
  // The direction need not be a unit vector: (0, 0, 2) with a distance of 10 is scaled by 5, so
  // the end lies 10 ahead.
  const float len = direction.Magnitude();
  // The cap turns an infinite distance into a finite end point that the arithmetic can handle.
  const float reach = std::min(maxDistance, Physics::kMaxDistance);
  // Written as a negation so that a NaN distance is refused too, along with zero and negative
  // ones.
  if (len <= 0 || !(reach > 0)) return false;
  end = origin + direction * (reach / len);
  return true;
}
}  // namespace

bool Physics::QueriesHitTriggers() { return detail::PhysicsAccess::Of(World::Current()).queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { detail::PhysicsAccess::Of(World::Current()).queriesHitTriggers = hit; }
Vector3 Physics::Gravity() { return World::Current().settings().gravity; }
void Physics::SetGravity(Vector3 gravity) { World::Current().settings().gravity = gravity; }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
  // Cleared before the early return, so a miss never leaves an earlier hit in the caller's
  // variable.
  hit = RaycastHit{};
  Vector3 end;
  if (!EndPoint(origin, direction, maxDistance, end)) return false;
  auto& impl = Impl();
  return impl.RayNearest(origin, end, layerMask.value, HitsTriggers(impl, triggers), hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& results, float maxDistance,
                        LayerMask layerMask, QueryTriggerInteraction triggers) {
  results.clear();
  Vector3 end;
  if (!EndPoint(origin, direction, maxDistance, end)) return 0;
  auto& impl = Impl();
  return impl.RayAll(origin, end, layerMask.value, HitsTriggers(impl, triggers), results);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask layerMask,
                       QueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  // Equal ends give a segment without direction, so it counts as a miss before the world is
  // touched.
  if (start == end) return false;
  auto& impl = Impl();
  return impl.RayNearest(start, end, layerMask.value, HitsTriggers(impl, triggers), hit);
}

bool Physics::Linecast(Vector3 start, Vector3 end, LayerMask layerMask, QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask layerMask, QueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  Vector3 end;
  if (!EndPoint(origin, direction, maxDistance, end)) return false;
  auto& impl = Impl();
  return impl.SphereNearest(origin, end, radius, layerMask.value, HitsTriggers(impl, triggers), hit);
}

int Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& results,
                           float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
  results.clear();
  Vector3 end;
  // Unlike SphereCast, a query that goes nowhere still runs: with both ends at the origin it
  // reports just the colliders the sphere touches there.
  if (!EndPoint(origin, direction, maxDistance, end)) end = origin;
  auto& impl = Impl();
  return impl.SphereAll(origin, end, radius, layerMask.value, HitsTriggers(impl, triggers), results);
}

int Physics::OverlapSphere(Vector3 position, float radius, std::vector<Collider*>& results, LayerMask layerMask,
                           QueryTriggerInteraction triggers) {
  auto& impl = Impl();
  return impl.Overlap(position, radius, layerMask.value, HitsTriggers(impl, triggers), results);
}

bool Physics::CheckSphere(Vector3 position, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
  auto& impl = Impl();
  // A vector kept for this call, so repeated checks reuse its storage. Overlap clears it first,
  // and its contents are not handed to the caller.
  std::vector<Collider*>& scratch = impl.checkScratch;
  return impl.Overlap(position, radius, layerMask.value, HitsTriggers(impl, triggers), scratch) > 0;
}

void Physics::AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices, LayerMask layerMask) {
  Impl().AppendStaticGeometry(vertices, indices, layerMask.value);
}

}  // namespace peck
