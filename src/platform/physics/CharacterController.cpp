#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

CollisionFlags CharacterController::Move(Vector3 motion) {
  if (!IsActiveAndEnabled()) return CollisionNone;
  return detail::PhysicsAccess::Of(sceneObject().world()).MoveController(*this, motion);
}

Vector3 CharacterController::WorldCenter() const { return transform().TransformPoint(center); }

float CharacterController::WorldRadius() const {
  ColliderShape d;
  Describe(d, transform().LossyScale());
  return d.radius;
}

float CharacterController::WorldHeight() const {
  ColliderShape d;
  Describe(d, transform().LossyScale());
  return d.height;
}

void CharacterController::Describe(ColliderShape& out, Vector3 s) const {
  out = ColliderShape{};
  out.kind = ColliderShape::Kind::Capsule;
  out.axis = 1;
  out.radius = std::max(std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.z)), 1e-3f);
  out.height = std::max(std::fabs(height * s.y), 2 * out.radius);
}

void CharacterController::Frame(Vector3& position, Quaternion& rotation) const {
  position = WorldCenter();
  rotation = Quaternion::Identity();
}

namespace detail {

namespace {

// The grown capsule stops this far short of what it meets, so that the next sweep starts clear of it.
constexpr float kBackoff = 0.005f;
constexpr int kIterations = 4;

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

bool ControllerSees(const btBroadphaseProxy* proxy, const ColliderState& self, std::uint32_t row) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o == self.object.get()) return false;
  if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & row)) return false;
  return !(o->getUserIndex() & kTrigger);
}

struct ControllerSweep : btCollisionWorld::ConvexResultCallback {
  const PhysicsImpl* impl;
  const ColliderState* self;
  std::uint32_t row;
  bool found = false;
  float fraction = 1;
  Vector3 point{}, normal{};
  ColliderState* state = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ControllerSees(proxy, *self, row); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderState* c = impl->Lookup(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
    if (!c || c->isTrigger || !((row >> c->layer) & 1u) || impl->IgnoredByController(*self, *c))
      return m_closestHitFraction;
    if (found && r.m_hitFraction >= fraction) return m_closestHitFraction;
    found = true;
    fraction = r.m_hitFraction;
    point = FromBt(r.m_hitPointLocal);
    normal = FromBt(normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    state = c;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct ControllerPenetration : btCollisionWorld::ContactResultCallback {
  const PhysicsImpl* impl;
  const ColliderState* self;
  std::uint32_t row;
  float deepest = 0;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ControllerSees(proxy, *self, row); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    const float depth = -cp.getDistance();
    if (depth <= 1e-4f) return 0;
    const bool selfIs0 = w0->getCollisionObject() == self->object.get();
    ColliderState* c = impl->Lookup(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? index1 : index0);
    // Dynamic bodies are pushed by the capsule, not the other way round.
    if (!c || c->isTrigger || c->IsDynamicSide() || !((row >> c->layer) & 1u) || impl->IgnoredByController(*self, *c))
      return 0;
    if (depth > deepest) {
      deepest = depth;
      // The manifold's normal points from body1 towards body0.
      push = (selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
    }
    return 0;
  }
};

struct ControllerRay : btCollisionWorld::RayResultCallback {
  const PhysicsImpl* impl;
  const ColliderState* self;
  std::uint32_t row;
  Vector3 normal{};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return ControllerSees(proxy, *self, row); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderState* c = impl->Lookup(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    if (!c || c->isTrigger || !((row >> c->layer) & 1u) || impl->IgnoredByController(*self, *c))
      return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = FromBt(normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsImpl::IgnoredByController(const ColliderState& cc, const ColliderState& other) const {
  if (&other == &cc || other.isTrigger) return true;
  return other.collider->transform().IsChildOf(cc.collider->transform());
}

PhysicsImpl::SweepResult PhysicsImpl::SweepController(ColliderState& cc, Vector3 from, Vector3 to, std::uint32_t row) {
  SweepResult out;
  ControllerSweep cb;
  cb.impl = this;
  cb.self = &cc;
  cb.row = row;
  dynamics_->convexSweepTest(static_cast<btConvexShape*>(cc.sweepShape.get()),
                             btTransform(btQuaternion::getIdentity(), ToBt(from)),
                             btTransform(btQuaternion::getIdentity(), ToBt(to)), cb, 0);
  if (!cb.found) return out;
  out.hit = true;
  out.fraction = cb.fraction;
  out.point = cb.point;
  out.normal = cb.normal;
  const Vector3 dir = to - from;
  if (Vector3::Dot(out.normal, dir) > 0) out.normal = -out.normal;
  out.state = cb.state;
  return out;
}

Vector3 PhysicsImpl::Depenetrate(ColliderState& cc, Vector3 center, std::uint32_t row) {
  btCollisionObject& o = *cc.object;
  for (int i = 0; i < kIterations; ++i) {
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    ControllerPenetration cb;
    cb.impl = this;
    cb.self = &cc;
    cb.row = row;
    dynamics_->contactTest(&o, cb);
    if (cb.deepest <= 0) break;
    center += FromBt(cb.push) * 1.01f;
  }
  return center;
}

bool PhysicsImpl::SurfaceWalkable(ColliderState& cc, Vector3 from, Vector3 to, std::uint32_t row, float cosLimit) {
  ControllerRay cb;
  cb.impl = this;
  cb.self = &cc;
  cb.row = row;
  dynamics_->rayTest(ToBt(from), ToBt(to), cb);
  return cb.hasHit() && Vector3::Dot(cb.normal, Vector3::Up()) >= cosLimit;
}

CollisionFlags PhysicsImpl::MoveController(CharacterController& cc, Vector3 motion) {
  ColliderState* self = cc.state_;
  if (!self) return CollisionNone;
  Sync(false);
  if (!self->inWorld || !self->object) return CollisionNone;

  const float r = self->desc.radius;
  const float cylinder = std::max(self->desc.height - 2 * r, 0.0f);
  const float skin = Mathf::Clamp(cc.skinWidth, 0.001f, std::max(r, 0.001f));
  if (!self->sweepShape || self->sweepRadius != r + skin || self->sweepCylinder != cylinder) {
    self->sweepShape = std::make_unique<btCapsuleShape>(r + skin, cylinder);
    self->sweepRadius = r + skin;
    self->sweepCylinder = cylinder;
  }
  const std::uint32_t row = world_.settings().layerCollision[static_cast<std::size_t>(self->layer)];
  const float cosLimit = std::cos(Mathf::Clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
  const float halfSegment = cylinder * 0.5f;
  const Vector3 up = Vector3::Up();

  const Vector3 origin = cc.WorldCenter();
  const Vector3 start = Depenetrate(*self, origin, row);
  const float vertical = Vector3::Dot(motion, up);
  const Vector3 horizontal = motion - up * vertical;
  const bool moving = horizontal.SqrMagnitude() > 1e-12f;

  std::array<ControllerColliderHit, 24> hits;
  int hitCount = 0;
  struct Attempt {
    Vector3 pos{};
    int flags = 0;
    bool grounded = false;
    bool downHit = false;
    bool downWalkable = false;
    Vector3 downPoint{};
    bool blockedHigh = false;  // the side pass met a wall above the step offset
  };
  const float climbLimit = start.y - self->desc.height * 0.5f + cc.stepOffset;
  enum class Pass { Up, Side, Down };

  // Collide and slide: up to a few sweeps, each stopping short of what it meets and carrying the rest of
  // the move along that surface. Walls (surfaces too steep to walk) count as upright in the side pass, so
  // that the side pass never climbs them.
  auto slide = [&](Vector3& p, Vector3 move, Pass pass, Attempt& at) {
    Vector3 remaining = move;
    for (int i = 0; i < kIterations; ++i) {
      const float len = remaining.Magnitude();
      if (len < 1e-6f) return;
      const Vector3 dir = remaining / len;
      const SweepResult s = SweepController(*self, p, p + remaining, row);
      if (!s.hit) {
        p += remaining;
        return;
      }
      const float travel = std::max(s.fraction * len - kBackoff, 0.0f);
      p += dir * travel;
      if (s.point.y < p.y - halfSegment) at.flags |= CollisionBelow;
      else if (s.point.y > p.y + halfSegment) at.flags |= CollisionAbove;
      else at.flags |= CollisionSides;
      const bool walkable = Vector3::Dot(s.normal, up) >= cosLimit - 1e-4f;
      if (pass != Pass::Up && walkable) at.grounded = true;
      if (pass == Pass::Side && !walkable && s.point.y > climbLimit + 1e-3f) at.blockedHigh = true;
      if (pass == Pass::Down && !at.downHit) {
        at.downHit = true;
        at.downWalkable = walkable;
        at.downPoint = s.point;
      }
      if (hitCount < static_cast<int>(hits.size()))
        hits[static_cast<std::size_t>(hitCount++)] = {&cc, s.state->collider, s.point, s.normal, dir, len};
      if (pass == Pass::Up) return;
      if (pass == Pass::Down && walkable) return;
      Vector3 n = s.normal;
      if (pass == Pass::Side && !walkable) {
        n.y = 0;
        const float m = n.Magnitude();
        if (m < 1e-4f) return;
        n /= m;
      }
      remaining = dir * (len - travel);
      remaining -= n * Vector3::Dot(remaining, n);
      if (Vector3::Dot(remaining, move) <= 1e-9f) return;  // never back against the move
    }
  };

  // Up by the step offset (when walking on the ground), across, then down again plus any fall.
  auto attempt = [&](bool step, Attempt& at) {
    hitCount = 0;
    at = Attempt{};
    Vector3 p = start;
    const float stepUp = step ? cc.stepOffset : 0.0f;
    float lifted = 0;
    const float upMove = stepUp + std::max(vertical, 0.0f);
    if (upMove > 0) {
      const float y0 = p.y;
      slide(p, up * upMove, Pass::Up, at);
      lifted = p.y - y0;
    }
    if (moving) slide(p, horizontal, Pass::Side, at);
    // Back down by the lift, and by as much again to follow a step down; when no ground is that close the
    // extra part is given back, so that walking off a ledge only starts a fall.
    const float snap = step ? stepUp : 0.0f;
    const float down = std::max(-vertical, 0.0f) + std::min(lifted, stepUp) + snap;
    if (down > 0) {
      const Vector3 before = p;
      slide(p, -up * down, Pass::Down, at);
      if (!at.downHit && snap > 0) p = before - up * (down - snap);
    }
    at.pos = p;
  };

  Attempt at;
  const bool step = cc.grounded_ && moving && vertical <= 1e-6f && cc.stepOffset > 0;
  attempt(step, at);
  bool again = false;
  if (step && at.blockedHigh) {
    // Too high to step onto: the lifted capsule would only catch the edge.
    again = true;
  } else if (step && at.downHit && !at.downWalkable) {
    // Came down on something steep after the lift. Above the step offset it is a wall's edge; below, the
    // edge of a step is fine (walkable ground just beyond the contact), a steep slope is not.
    if (at.downPoint.y > climbLimit + 1e-3f) {
      again = true;
    } else if (at.pos.y > start.y + 1e-3f) {
      const Vector3 ahead = at.downPoint + horizontal.Normalized() * 0.02f;
      if (SurfaceWalkable(*self, ahead + up * 0.05f, ahead - up * 0.05f, row, cosLimit)) at.grounded = true;
      else again = true;
    }
  }
  if (again) attempt(false, at);
  if (!at.downHit && !at.grounded && vertical <= 0) {
    // No downward part, or one shorter than the gap that the last stop left above the ground: look just
    // below for ground to report. (A capsule resting a backoff above the floor and pushed down by less
    // than that is still standing on it.)
    const SweepResult s = SweepController(*self, at.pos, at.pos - up * (2 * kBackoff + 0.01f), row);
    if (s.hit && Vector3::Dot(s.normal, up) >= cosLimit - 1e-4f) {
      at.grounded = true;
      at.flags |= CollisionBelow;
    }
  }

  const Vector3 delta = at.pos - origin;
  Transform& t = cc.transform();
  t.SetPosition(t.Position() + delta);
  PlaceStandalone(*self);
  self->version = t.Version();
  watch_[self->slot].version = self->version;
  cc.grounded_ = at.grounded;
  cc.flags_ = static_cast<CollisionFlags>(at.flags);
  const float dt = world_.time().deltaTime;
  cc.velocity_ = dt > 0 ? delta / dt : Vector3{};

  // Contacts go out after the move is complete, so receivers see the capsule where it ended.
  SceneObject& o = cc.sceneObject();
  for (int i = 0; i < hitCount; ++i) {
    const ControllerColliderHit hit = hits[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < o.Components().size(); ++k) {
      Component* c = o.Components()[k].get();
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* receiver = dynamic_cast<ControllerHitReceiver*>(c)) receiver->OnControllerColliderHit(hit);
    }
  }
  return cc.flags_;
}

}  // namespace detail

PECK_COMPONENT(CharacterController) {
  type.Base<Collider>()
      .Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset);
}

}  // namespace peck
