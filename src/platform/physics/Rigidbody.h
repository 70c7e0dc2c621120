#pragma once
// A rigid body: mass, velocities, forces; the colliders on its object and below it move with it.

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

namespace detail {
struct BodyState;
class PhysicsImpl;
}  // namespace detail

/// How AddForce and its relatives act.
enum class ForceMode : std::uint8_t {
  Force,           ///< newtons, spread over the next physics step
  Acceleration,    ///< m/s², over the next physics step, whatever the mass
  Impulse,         ///< newton-seconds, at once
  VelocityChange,  ///< m/s, at once, whatever the mass
};

/// A body moved by the simulation (dynamic) or by its transform (kinematic). It collects the colliders of
/// its object and of descendants that have no nearer body. Between physics steps the fields are the truth:
/// writes to `velocity` or `angularVelocity` reach the simulation at the next step, and each step writes
/// the new pose to the transform and the new velocities back into the fields. Setting the transform of a
/// body places it there (a teleport); kinematic bodies follow their transforms, or `MovePosition` and
/// `MoveRotation`, which move them with a velocity that carries what rests on them. Switching the body off
/// takes it out of the simulation and zeroes its velocities (a pooled object comes back at rest); its
/// colliders then belong to the next body up the hierarchy, or are static. A body's colliders on different
/// layers collide, as a whole, with what any of their layers collides with; moments and queries keep to
/// each collider's own layer. Freezing axes is not offered.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Kilograms (at least 1e-7).
  float mass = 1;
  /// Linear damping per second: each step keeps max(0, 1 − drag × dt) of the velocity.
  float drag = 0;
  /// Angular damping per second, as `drag`.
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved by its transform, not by forces; may be switched at any time (taking effect at the next step
  /// or query). A body switched back to dynamic starts with `velocity` and `angularVelocity`.
  bool isKinematic = false;
  /// World linear velocity of the centre of mass, m/s.
  Vector3 velocity{};
  /// World angular velocity, radians per second.
  Vector3 angularVelocity{};

  /// Length of `velocity`, m/s.
  float Speed() const { return velocity.Magnitude(); }

  /// Adds a world-space force (see ForceMode) at the centre of mass. Kinematic bodies ignore forces.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// As AddForce, with the force given in the body's local axes.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// Adds a world-space torque (newton-metres, or its impulse or change per ForceMode).
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// As AddTorque, with the torque given in the body's local axes.
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// Adds a world-space force acting at a world `position`: a force at the centre of mass plus its torque.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  /// Pushes the body away from `explosionPosition` with `explosionForce` falling off linearly to 0 at
  /// `explosionRadius` (0: no fall-off), applied at the body's centre, optionally lifted by `upwardsModifier`
  /// metres (the push then comes from below the explosion).
  void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  /// Centre of mass in the object's local axes (unscaled metres from its origin). Computed from the
  /// colliders until set.
  Vector3 CenterOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vector3 localPosition);
  /// Goes back to the centre of mass computed from the colliders.
  void ResetCenterOfMass();
  /// World position of the centre of mass.
  Vector3 WorldCenterOfMass() const;
  /// Diagonal inertia tensor in the body's principal axes, kg·m². Computed from the colliders and the mass
  /// until set.
  Vector3 InertiaTensor() const { return inertiaTensor_; }
  void SetInertiaTensor(Vector3 tensor);
  void ResetInertiaTensor();

  /// Kinematic bodies: moves to `position` during the next step, with the matching velocity.
  /// Dynamic bodies: places the body there at once.
  void MovePosition(Vector3 position);
  /// As MovePosition, for the rotation.
  void MoveRotation(Quaternion rotation);

  /// Puts the body to sleep until something wakes it (a force, a velocity write, a touch).
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  /// World velocity of the body's material at a world point, m/s.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void OnAttach() override;
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDetach() override;

 private:
  // Counted by the physics service, which keeps a record ready for each one there is.
  bool counted_ = false;
  void Count(bool makeService);
  friend class detail::PhysicsImpl;
  detail::BodyState* state_ = nullptr;  // set while registered with the physics world
  Vector3 centerOfMass_{};
  Vector3 inertiaTensor_{1, 1, 1};
  Quaternion inertiaRotation_{};
  bool customCenterOfMass_ = false;
  bool customInertia_ = false;
  bool massPropsDirty_ = false;
  bool sleepRequest_ = false;
  bool wakeRequest_ = false;
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vector3 movePosition_{};
  Quaternion moveRotation_{};
  Vector3 force_{};   // accumulated for the next step, world
  Vector3 torque_{};  // accumulated for the next step, world
};

}  // namespace peck
