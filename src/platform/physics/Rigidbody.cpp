/*
 * Turns calls on a body into field changes and pending requests, and registers the body with its
 * world's physics service. Immediate pushes go straight into the velocity fields, while lasting
 * forces and torques add up in accumulators for the next step. Sleep, wake, kinematic moves and
 * mass changes are left as flags beside their values. The local, off-centre and explosion variants
 * reduce to AddForce and AddTorque, so the kinematic check and wake request there cover them too.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

Rigidbody::~Rigidbody() = default;

// Counted as soon as there is a physics service to count it (a copy made in a running level is counted as
// it is made, even switched off); the service is not made early for it.
void Rigidbody::Count(bool makeService) {
  // Attach, create and activate all come through here, so the flag keeps one body from being
  // counted twice.
  if (counted_) return;
  PhysicsWorld* physics = makeService ? &PhysicsWorld::Of(sceneObject().world()) : sceneObject().world().FindService<PhysicsWorld>();
  if (!physics) return;
  counted_ = true;
  detail::PhysicsAccess::Of(*physics).BodyMade();
}

void Rigidbody::OnAttach() { Count(false); }
void Rigidbody::OnCreate() { Count(false); }

void Rigidbody::OnDetach() {
  if (!counted_) return;
  if (auto* physics = sceneObject().world().FindService<PhysicsWorld>()) detail::PhysicsAccess::Of(*physics).BodyGone();
}

void Rigidbody::OnActivate() {
  // Counting comes first, so that a record is ready when AddBody registers the body.
  Count(true);
  detail::PhysicsAccess::Of(sceneObject().world()).AddBody(*this);
}

void Rigidbody::OnDeactivate() {
  // Looks the service up without making one, since with no service there is nothing to leave.
  if (auto* physics = sceneObject().world().FindService<PhysicsWorld>())
    detail::PhysicsAccess::Of(*physics).RemoveBody(*this);
}

namespace {
// Applies the world inverse inertia of a body with principal moments `tensor` in axes `axes` to `v`.
Vector3 InverseInertiaTimes(Quaternion axes, Vector3 tensor, Vector3 v) {
  // The tensor is diagonal only in its own axes, so the vector is turned into them, divided per
  // axis and turned back. A zero moment gives no response instead of a division by zero: with
  // unrotated axes, tensor (2, 0, 4) and v (4, 3, 4) give (2, 0, 1).
  Vector3 local = Quaternion::Inverse(axes) * v;
  for (int i = 0; i < 3; ++i) local[i] = tensor[i] > 0 ? local[i] / tensor[i] : 0.0f;
  return axes * local;
}
Vector3 InertiaTimes(Quaternion axes, Vector3 tensor, Vector3 v) {
  Vector3 local = Quaternion::Inverse(axes) * v;
  for (int i = 0; i < 3; ++i) local[i] *= tensor[i];
  return axes * local;
}
}  // namespace

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (isKinematic) return;
  const float m = std::max(mass, 1e-7f);
  // With mass 2, an Impulse of 10 adds 5 to the velocity now, while an Acceleration of 10 adds 20
  // to the pending force.
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: force_ += force * m; break;
    case ForceMode::Impulse: velocity += force / m; break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
  wakeRequest_ = true;
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(transform().Rotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (isKinematic) return;
  // World orientation of the principal axes: the tensor's local rotation first, then the body's.
  const Quaternion axes = transform().Rotation() * inertiaRotation_;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: torque_ += InertiaTimes(axes, inertiaTensor_, torque); break;
    case ForceMode::Impulse: angularVelocity += InverseInertiaTimes(axes, inertiaTensor_, torque); break;
    case ForceMode::VelocityChange: angularVelocity += torque; break;
  }
  wakeRequest_ = true;
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(transform().Rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (isKinematic) return;
  AddForce(force, mode);
  const Vector3 torque = Vector3::Cross(position - WorldCenterOfMass(), force);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // Mass-independent modes: the matching angular change of a body of this mass.
    const float m = std::max(mass, 1e-7f);
    // The cross product lacks the mass here, so it is multiplied in and sent as a true torque or
    // angular impulse. Passing the mode on would make AddTorque read it as an angular change. Mass
    // 2, a 1 m perpendicular arm and a change of 3 m/s give an angular impulse of 6.
    AddTorque(torque * m, mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse);
  } else {
    AddTorque(torque, mode);
  }
}

void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  const Vector3 from = explosionPosition - Vector3::Up() * upwardsModifier;
  const Vector3 offset = WorldCenterOfMass() - from;
  const float distance = offset.Magnitude();
  if (explosionRadius > 0 && distance > explosionRadius) return;
  // At distance 2.5 of radius 10, 0.75 of the force remains.
  const float falloff = explosionRadius > 0 ? 1.0f - distance / explosionRadius : 1.0f;
  // At the centre itself there is no direction to normalise, so the push goes up.
  const Vector3 dir = distance > 1e-6f ? offset / distance : Vector3::Up();
  AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::SetCenterOfMass(Vector3 localPosition) {
  centerOfMass_ = localPosition;
  customCenterOfMass_ = true;
  massPropsDirty_ = true;
}
void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  massPropsDirty_ = true;
}
Vector3 Rigidbody::WorldCenterOfMass() const { return transform().Position() + transform().Rotation() * centerOfMass_; }

void Rigidbody::SetInertiaTensor(Vector3 tensor) {
  inertiaTensor_ = tensor;
  customInertia_ = true;
  massPropsDirty_ = true;
}
void Rigidbody::ResetInertiaTensor() {
  customInertia_ = false;
  massPropsDirty_ = true;
}

void Rigidbody::MovePosition(Vector3 position) {
  if (isKinematic) {
    // Held until the simulation takes it; a later call replaces the target.
    movePosition_ = position;
    hasMovePosition_ = true;
  } else {
    transform().SetPosition(position);
  }
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (isKinematic) {
    moveRotation_ = rotation.Normalized();
    hasMoveRotation_ = true;
  } else {
    transform().SetRotation(rotation);
  }
}

void Rigidbody::Sleep() {
  sleepRequest_ = true;
  // Sleep and WakeUp clear each other's request, so the later call wins.
  wakeRequest_ = false;
  velocity = {};
  angularVelocity = {};
}

void Rigidbody::WakeUp() {
  wakeRequest_ = true;
  sleepRequest_ = false;
}

bool Rigidbody::IsSleeping() const {
  if (sleepRequest_) return true;
  // The state checks must precede the read of the Bullet body below, as an unregistered Rigidbody
  // has no state.
  if (wakeRequest_ || !state_ || !state_->inWorld || isKinematic) return false;
  return state_->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  return velocity + Vector3::Cross(angularVelocity, worldPoint - WorldCenterOfMass());
}

PECK_COMPONENT(Rigidbody) {
  type.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("velocity", &Rigidbody::velocity)
      .Field("angularVelocity", &Rigidbody::angularVelocity)
      .Operation("WakeUp", &Rigidbody::WakeUp)
      .Operation("Sleep", &Rigidbody::Sleep)
      .Operation("ResetCenterOfMass", &Rigidbody::ResetCenterOfMass)
      .Operation("ResetInertiaTensor", &Rigidbody::ResetInertiaTensor);
}

}  // namespace peck
