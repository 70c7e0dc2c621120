// The physics service: one fixed step, with body fields applied before it and poses written back after.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

// Wraps one Bullet step between two copies of body state. Step first syncs outside changes, then
// pushes damping, velocities, forces and move targets into the bodies in the world, steps, writes
// poses and velocities back, and finally collects pairs and delivers events. The velocities
// written back are also kept in BodyState, so a value set by other code shows as a difference
// before the next step. Forces and sleep, wake or move requests last for one step and are then
// cleared.
void PhysicsImpl::ApplyFieldsBeforeStep(BodyState& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != lastDt_) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    body.setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
  }
  if (b.kinematic) {
    rb.force_ = rb.torque_ = {};
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
      const Transform& t = rb.transform();
      const Vector3 p = rb.hasMovePosition_ ? rb.movePosition_ : t.Position();
      const Quaternion q = rb.hasMoveRotation_ ? rb.moveRotation_ : t.Rotation();
      // Only the world transform: the step derives the body's velocity from where it was.
      body.setWorldTransform(ToBt(p, q) * b.comFrame);
      dynamics_->updateSingleAabb(&body);
    }
    rb.sleepRequest_ = rb.wakeRequest_ = false;
    return;
  }
  if (rb.wakeRequest_) body.activate(true);
  if (rb.velocity != b.lastVelocity) {
    body.activate(true);
    body.setLinearVelocity(ToBt(rb.velocity));
  }
  if (rb.angularVelocity != b.lastAngular) {
    body.activate(true);
    body.setAngularVelocity(ToBt(rb.angularVelocity));
  }
  if (rb.force_ != Vector3{}) {
    body.activate(true);
    body.applyCentralForce(ToBt(rb.force_));
  }
  if (rb.torque_ != Vector3{}) {
    body.activate(true);
    body.applyTorque(ToBt(rb.torque_));
  }
  rb.force_ = rb.torque_ = {};
  // Handled last, so sleep wins over a wake, velocity or force given for the same step.
  if (rb.sleepRequest_) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    body.setActivationState(ISLAND_SLEEPING);
  }
  rb.sleepRequest_ = rb.wakeRequest_ = false;
}

void PhysicsImpl::WriteBack(BodyState& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool moveTarget = b.kinematic && (rb.hasMovePosition_ || rb.hasMoveRotation_);
  // wasActive covers a body that fell asleep during this step, whose last movement must still
  // reach its transform.
  if (moveTarget || (!b.kinematic && (b.wasActive || body.isActive()))) {
    const btTransform pose = body.getWorldTransform() * b.comFrame.inverse();
    rb.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    PlaceRidingTriggers(b);
    RecordVersions(b);
  }
  rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  rb.velocity = FromBt(body.getLinearVelocity());
  rb.angularVelocity = FromBt(body.getAngularVelocity());
  b.lastVelocity = rb.velocity;
  b.lastAngular = rb.angularVelocity;
}

void PhysicsImpl::Step(float dt) {
  if (world_.settings().gravity != gravity_) {
    gravity_ = world_.settings().gravity;
    dynamics_->setGravity(ToBt(gravity_));
  }
  Sync(true);
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.serial || !b.inWorld) continue;
    ApplyFieldsBeforeStep(b, dt);
    // Read after the fields are applied, since those can wake the body or change its velocity.
    b.wasActive = b.body->isActive();
    b.preLinear = b.body->getLinearVelocity();
    b.preAngular = b.body->getAngularVelocity();
  }
  // Updated after the loop, so that each body compares dt with the previous step's value and
  // recomputes its damping when it differs.
  lastDt_ = dt;
  // Advanced before Bullet runs: PlaceForStep reuses a placed shape stamped with the current
  // count, so an old count would bring back last step's poses.
  ++stepCount_;
  GrowTriggerLists();
  // TouchTrigger tests pairs and updates links only while this is set.
  stepping_ = true;
  dynamics_->stepSimulation(dt, 0, dt);  // exactly one step of dt, no interpolation
  stepping_ = false;
  for (auto& bp : bodies_)
    if (bp->serial && bp->inWorld) WriteBack(*bp);
  // A body under another body was carried along by its ancestor's write: put it where Bullet has it.
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.serial || !b.inWorld || b.kinematic || b.rb->transform().Version() == b.version) continue;
    const btTransform pose = b.body->getWorldTransform() * b.comFrame.inverse();
    b.rb->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    PlaceRidingTriggers(b);
    RecordVersions(b);
  }
  CollectPairs();
  DeliverEvents();
}

}  // namespace peck::detail
