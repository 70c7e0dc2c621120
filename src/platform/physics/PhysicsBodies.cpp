// The physics service: rigid bodies as compounds of their solid colliders, with mass, kind and pose.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {
// The smallest half size of a body's colliders (0 without any): how far it may move in a step before a swept
// sphere keeps it from passing through a thin wall.
float SmallestHalfSize(const BodyState& b) {
  float smallest = 0;
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    btVector3 lo, hi;
    b.children[i]->shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 s = (hi - lo) * 0.5f;
    const float e = std::min({s.x(), s.y(), s.z()});
    smallest = i == 0 ? e : std::min(smallest, e);
  }
  return smallest;
}
}  // namespace

void PhysicsImpl::RemoveBodyFromWorld(BodyState& b) {
  if (b.inWorld) {
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  if (b.body) b.body->setCollisionShape(&emptyShape_);
  b.compound.reset();
  b.children.clear();
  for (ColliderState* c : b.solids) c->childIndex = -1;
  b.dirty = true;
}

btVector3 PhysicsImpl::MassProperties(BodyState& b) {
  // From the solid colliders, each weighing by its volume; values set on the Rigidbody win.
  Rigidbody& rb = *b.rb;
  const btTransform toObject = ObjectPose(rb.transform()).inverse();
  const std::size_t n = b.children.size();
  scratchVolumes_.clear();
  scratchFrames_.clear();
  btVector3 com(0, 0, 0);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  btQuaternion principal = btQuaternion::getIdentity();
  btVector3 inertia(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);  // a sphere of 0.5 m when there is no shape
  btVector3 singleInertia(0, 0, 0);
  if (n > 0) {
    float volumes = 0;
    for (ColliderState* c : b.children) {
      float v = ShapeVolume(c->desc);
      if (c->desc.kind == ColliderShape::Kind::Mesh) {
        btVector3 lo, hi;
        c->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 s = hi - lo;
        v = s.x() * s.y() * s.z();
      }
      v = std::max(v, 1e-9f);
      scratchVolumes_.push_back(v);
      scratchFrames_.push_back(toObject * ColliderFrame(*c));
      volumes += v;
    }
    for (std::size_t i = 0; i < n; ++i) com += scratchFrames_[i].getOrigin() * (b.mass * scratchVolumes_[i] / volumes);
    com /= b.mass;
    for (std::size_t i = 0; i < n; ++i) {
      const float m = b.mass * scratchVolumes_[i] / volumes;
      btVector3 local;
      const ColliderShape& d = b.children[i]->desc;
      if (d.kind == ColliderShape::Kind::Mesh) {
        btVector3 lo, hi;
        b.children[i]->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 s = hi - lo;
        local = btVector3(s.y() * s.y() + s.z() * s.z(), s.x() * s.x() + s.z() * s.z(), s.x() * s.x() + s.y() * s.y()) *
                (m / 12.0f);
      } else {
        b.children[i]->shape->calculateLocalInertia(m, local);
      }
      singleInertia = local;
      const btMatrix3x3& r = scratchFrames_[i].getBasis();
      const btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      btMatrix3x3 child = r * diag * r.transpose();
      const btVector3 d3 = scratchFrames_[i].getOrigin() - com;
      const float dd = d3.dot(d3);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          child[row][col] += m * ((row == col ? dd : 0.0f) - d3[row] * d3[col]);
      tensor = tensor + child;
    }
    if (n == 1) {
      // One shape: its own axes are principal (a cube's or a sphere's tensor would give any axes at all).
      inertia = singleInertia;
      principal = scratchFrames_[0].getRotation();
    } else {
      btMatrix3x3 axes;
      axes.setIdentity();
      tensor.diagonalize(axes, 1e-5f, 20);
      inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
      axes.getRotation(principal);
    }
  }
  if (rb.customCenterOfMass_) com = ToBt(rb.centerOfMass_);
  else rb.centerOfMass_ = FromBt(com);
  if (rb.customInertia_) {
    inertia = ToBt(rb.inertiaTensor_);
    principal = ToBt(rb.inertiaRotation_);
  } else {
    rb.inertiaTensor_ = FromBt(inertia);
    rb.inertiaRotation_ = FromBt(principal);
  }
  b.comFrame = btTransform(principal, com);
  return inertia;
}

void PhysicsImpl::UpdateBodyInPlace(BodyState& b) {
  // The same children with new sizes or mass: new mass properties without taking the body out of the
  // world (that would cost new Bullet objects).
  b.massDirty = false;
  Rigidbody& rb = *b.rb;
  b.mass = std::max(rb.mass, 1e-7f);
  rb.massPropsDirty_ = false;
  const btVector3 inertia = MassProperties(b);
  const btTransform fromCom = b.comFrame.inverse();
  if (!b.compound && !b.children.empty() && !IsIdentity(fromCom * scratchFrames_[0])) {
    RebuildBody(b);  // the collider left the centre of mass: it needs a compound now
    return;
  }
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    ColliderState& c = *b.children[i];
    c.relative = fromCom * scratchFrames_[i];
    if (b.compound) b.compound->updateChildTransform(static_cast<int>(i), c.relative, false);
  }
  if (b.compound) b.compound->recalculateLocalAabb();
  // What a later switch of kind in place reads: this size's inertia and smallest half size.
  b.inertia = inertia;
  b.smallest = SmallestHalfSize(b);
  btRigidBody& body = *b.body;
  if (!b.kinematic) {
    body.setMassProps(b.mass, inertia);
    body.updateInertiaTensor();
    body.activate(true);
  }
  const btTransform world = BodyFrame(b);
  body.setWorldTransform(world);
  body.setInterpolationWorldTransform(world);
  dynamics_->updateSingleAabb(&body);
  PlaceRidingTriggers(b);
  RecordVersions(b);
}

bool PhysicsImpl::ReshapeInPlace(ColliderState& c) {
  if (!c.shape || !c.buildable) return false;
  const ColliderShape& d = c.desc;
  constexpr float kMin = 1e-4f;
  btCollisionShape* shape = c.shape.get();
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
      auto* box = static_cast<btBoxShape*>(shape);
      const btVector3 half(std::max(d.halfExtents.x, kMin), std::max(d.halfExtents.y, kMin), std::max(d.halfExtents.z, kMin));
      std::destroy_at(box);
      std::construct_at(box, half);
      box->setMargin(std::min(kBoxMargin, std::min({half.x(), half.y(), half.z()}) * 0.5f));
      break;
    }
    case ColliderShape::Kind::Sphere:
      if (shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
      static_cast<btSphereShape*>(shape)->setUnscaledRadius(std::max(d.radius, kMin));
      break;
    case ColliderShape::Kind::Capsule: {
      if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
      auto* capsule = static_cast<btCapsuleShape*>(shape);
      if (capsule->getUpAxis() != d.axis) return false;
      const float r = std::max(d.radius, kMin);
      const float cyl = std::max(d.height - 2 * r, 0.0f);
      // Same class as before (the axis decides it), rebuilt in the same storage.
      std::destroy_at(capsule);
      if (d.axis == 0) std::construct_at(static_cast<btCapsuleShapeX*>(capsule), r, cyl);
      else if (d.axis == 2) std::construct_at(static_cast<btCapsuleShapeZ*>(capsule), r, cyl);
      else std::construct_at(capsule, r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: return false;
  }
  shape->setUserPointer(&c);
  return true;
}

void PhysicsImpl::RebuildBody(BodyState& b) {
  RemoveBodyFromWorld(b);
  Rigidbody& rb = *b.rb;
  b.kinematic = rb.isKinematic;
  b.mass = std::max(rb.mass, 1e-7f);
  b.useGravity = rb.useGravity;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  rb.massPropsDirty_ = false;

  for (ColliderState* c : b.solids)
    if (c->buildable && c->shape) b.children.push_back(c);
  const std::size_t n = b.children.size();
  const btVector3 inertia = MassProperties(b);
  const btTransform objectPose = ObjectPose(rb.transform());

  std::uint32_t group = 0, mask = 0;
  btCollisionShape* shape = &emptyShape_;
  if (n > 0) {
    const btTransform fromCom = b.comFrame.inverse();
    // One collider centred on the centre of mass (the usual pickup or ball) is the body's shape itself:
    // Bullet makes new contact pairs of compounds with heap arrays, of plain shapes from its pools.
    const bool direct = n == 1 && IsIdentity(fromCom * scratchFrames_[0]);
    if (!direct) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
      ColliderState& c = *b.children[i];
      c.relative = fromCom * scratchFrames_[i];
      c.childIndex = static_cast<int>(i);
      if (!direct) b.compound->addChildShape(c.relative, c.shape.get());
      group |= 1u << c.layer;
      mask |= layerMatrix_[static_cast<std::size_t>(c.layer)];
    }
    shape = direct ? b.children[0]->shape.get() : b.compound.get();
  } else {
    const int layer = rb.sceneObject().Layer();
    group = 1u << layer;
    mask = layerMatrix_[static_cast<std::size_t>(layer)];
  }
  b.group = group;
  b.mask = mask;

  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
  } else {
    b.body->setCollisionShape(shape);
  }
  btRigidBody& body = *b.body;
  body.setUserPointer(&b);
  body.setUserIndex2(static_cast<int>(b.serial));
  // A body of one collider leads a trigger pair straight to it; one of several, through its children.
  body.setUserIndex3(b.children.size() == 1 ? static_cast<int>(b.children[0]->slot) : 0);
  body.setFriction(kFriction);
  float bounciness = 0;
  for (const ColliderState* child : b.children) bounciness = std::max(bounciness, Mathf::Clamp01(child->collider->bounciness));
  body.setRestitution(bounciness);
  body.setSleepingThresholds(0.15f, 0.15f);
  b.inertia = inertia;
  b.smallest = SmallestHalfSize(b);
  ApplyKind(b);
  body.setDamping(DampingFor(b.drag, lastDt_), DampingFor(b.angularDrag, lastDt_));
  const btTransform world = objectPose * b.comFrame;
  body.setWorldTransform(world);
  body.setInterpolationWorldTransform(world);
  dynamics_->addRigidBody(&body, static_cast<int>(group), static_cast<int>(mask));
  b.inWorld = true;
  StartKind(b);
  PlaceRidingTriggers(b);
  RecordVersions(b);
  b.dirty = false;
  b.massDirty = false;
}

void PhysicsImpl::ApplyKind(BodyState& b) {
  btRigidBody& body = *b.body;
  body.setUserIndex(kBodyObject | kMoving | (b.kinematic ? 0 : kDynamic));
  if (b.kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(b.mass, b.inertia);
  }
  if (b.useGravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // Fast small bodies: a swept sphere keeps them from passing through thin walls within one step.
  if (!b.kinematic && b.smallest > 0) {
    body.setCcdMotionThreshold(b.smallest);
    body.setCcdSweptSphereRadius(b.smallest * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
  }
}

void PhysicsImpl::StartKind(BodyState& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (b.kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.velocity = {};
    rb.angularVelocity = {};
  } else {
    body.updateInertiaTensor();
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    body.setLinearVelocity(ToBt(rb.velocity));
    body.setAngularVelocity(ToBt(rb.angularVelocity));
  }
  b.lastVelocity = rb.velocity;
  b.lastAngular = rb.angularVelocity;
}

namespace {
// Brings a proxy's broadphase pairs in line with the pair filter after its body changed kind: pairs the
// filter now wants are made (Bullet makes pairs only when a box moves or joins), pairs it no longer wants
// go. Only the proxies whose boxes overlap its own are looked at.
struct RefilterPairs : btDbvt::ICollide {
  btDbvtProxy* self = nullptr;
  btOverlappingPairCache* cache = nullptr;
  btDispatcher* dispatcher = nullptr;
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == self) return;
    if (cache->needsBroadphaseCollision(self, other)) cache->addOverlappingPair(self, other);
    else if (cache->findPair(self, other)) cache->removeOverlappingPair(self, other, dispatcher);
  }
};
}  // namespace

void PhysicsImpl::SwitchKindInPlace(BodyState& b) {
  // Kinematic and dynamic bodies both move: the switch needs new flags, mass and pairs, not a trip out of
  // the world and back (leaving it walks every pair of the world twice).
  Rigidbody& rb = *b.rb;
  b.kinematic = rb.isKinematic;
  b.useGravity = rb.useGravity;
  ApplyKind(b);
  btRigidBody& body = *b.body;
  if (!b.kinematic && b.useGravity) body.setGravity(dynamics_->getGravity());
  dynamics_->ListMoving(body, !body.isStaticObject());
  StartKind(b);
  auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
  if (!proxy) return;
  RefilterPairs refilter;
  refilter.self = proxy;
  refilter.cache = broadphase_->getOverlappingPairCache();
  refilter.dispatcher = dispatcher_.get();
  for (btDbvt& tree : broadphase_->m_sets)
    if (tree.m_root) tree.collideTV(tree.m_root, proxy->leaf->volume, refilter);
}

void PhysicsImpl::PlaceRidingTriggers(BodyState& b) {
  for (ColliderState* c : b.triggers) {
    if (c->needsBuild) continue;
    if (!c->inWorld) {
      AddStandalone(*c);
    } else {
      PlaceStandalone(*c);
    }
  }
}

void PhysicsImpl::RecordVersions(BodyState& b) {
  b.version = b.rb->transform().Version();
  for (ColliderState* c : b.solids) c->version = watch_[c->slot].version = c->collider->transform().Version();
  for (ColliderState* c : b.triggers) c->version = watch_[c->slot].version = c->collider->transform().Version();
}

}  // namespace peck::detail
