#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

namespace detail {

namespace {

bool ObjectPasses(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers) {
  if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return triggers || !(o->getUserIndex() & kTrigger);
}

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Nearest or all hits of a ray; one entry per collider.
struct RayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsImpl* impl;
  std::uint32_t mask;
  bool triggers;
  bool all;
  std::vector<QueryHit>* hits;
  QueryHit best;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, mask, triggers); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = impl->Lookup(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    if (!impl->Accept(c, mask, triggers)) return m_closestHitFraction;
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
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
  std::vector<Vector3>* points;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectPasses(proxy, mask, triggers); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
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

void FillHit(RaycastHit& hit, const QueryHit& q, float length) {
  hit = RaycastHit{};
  hit.point = q.point;
  hit.normal = q.normal;
  hit.distance = q.fraction * length;
  hit.collider = q.state->collider;
}

bool ByDistance(const QueryHit& a, const QueryHit& b) {
  if (a.fraction != b.fraction) return a.fraction < b.fraction;
  return a.state->serial < b.state->serial;
}

}  // namespace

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
  if (!cb.best.state) return false;
  cb.best.point = Vector3::LerpUnclamped(from, to, cb.best.fraction);
  FillHit(hit, cb.best, Vector3::Distance(from, to));
  return true;
}

int PhysicsImpl::RayAll(Vector3 from, Vector3 to, std::uint32_t mask, bool triggers, std::vector<RaycastHit>& out) {
  out.clear();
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
  if (from == to) return false;
  GatherStartOverlaps(from, radius, mask, triggers);
  SweepCallback cb;
  cb.impl = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = false;
  cb.skip = &startOverlaps_;
  cb.hits = nullptr;
  querySphere_.setUnscaledRadius(std::max(radius, 1e-4f));
  dynamics_->convexSweepTest(&querySphere_, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                             btTransform(btQuaternion::getIdentity(), ToBt(to)), cb, 0);
  if (!cb.found) return false;
  const Vector3 dir = (to - from).Normalized();
  if (Vector3::Dot(cb.best.normal, dir) > 0) cb.best.normal = -cb.best.normal;
  FillHit(hit, cb.best, Vector3::Distance(from, to));
  return true;
}

int PhysicsImpl::SphereAll(Vector3 from, Vector3 to, float radius, std::uint32_t mask, bool triggers,
                           std::vector<RaycastHit>& out) {
  out.clear();
  queryHits_.clear();
  GatherStartOverlaps(from, radius, mask, triggers);
  const Vector3 dir = (to - from).Normalized();
  for (ColliderState* c : startOverlaps_) queryHits_.push_back({c, 0, c->collider->ClosestPoint(from), -dir});
  const std::size_t overlapping = queryHits_.size();
  if (from != to) {
    SweepCallback cb;
    cb.impl = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.all = true;
    cb.skip = &startOverlaps_;
    cb.hits = &queryHits_;
    querySphere_.setUnscaledRadius(std::max(radius, 1e-4f));
    dynamics_->convexSweepTest(&querySphere_, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                               btTransform(btQuaternion::getIdentity(), ToBt(to)), cb, 0);
  }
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
  std::sort(startOverlaps_.begin(), startOverlaps_.end(),
            [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
  for (ColliderState* c : startOverlaps_) out.push_back(c->collider);
  return static_cast<int>(out.size());
}

void PhysicsImpl::AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices, std::uint32_t mask) {
  for (auto& c : colliders_)
    if (c->serial && !c->body && !c->controller && !c->isTrigger && ((mask >> c->layer) & 1u))
      c->collider->AppendWorldTriangles(vertices, indices);
}

}  // namespace detail

namespace {
detail::PhysicsImpl& Impl() {
  detail::PhysicsImpl& impl = detail::PhysicsAccess::Of(World::Current());
  impl.Sync(false);
  return impl;
}
bool HitsTriggers(detail::PhysicsImpl& impl, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && impl.queriesHitTriggers);
}
// The far end of a query along a direction, or false when it reaches nowhere.
bool EndPoint(Vector3 origin, Vector3 direction, float maxDistance, Vector3& end) {
  const float len = direction.Magnitude();
  const float reach = std::min(maxDistance, Physics::kMaxDistance);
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
  std::vector<Collider*>& scratch = impl.checkScratch;
  return impl.Overlap(position, radius, layerMask.value, HitsTriggers(impl, triggers), scratch) > 0;
}

void Physics::AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices, LayerMask layerMask) {
  Impl().AppendStaticGeometry(vertices, indices, layerMask.value);
}

}  // namespace peck
