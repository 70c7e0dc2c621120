#pragma once
// A walker on the navigation surface: the navigation service steers it toward its destination each frame
// and moves its object.

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace peck {

/// Walks its object over the walkable surface. It joins the surface when it starts running (enabled, object
/// active) near the surface, and leaves it when it stops. Tuning fields may be changed at any time; the
/// service picks them up at its next frame. Moving the object by hand places the agent anew there.
class NavMeshAgent : public Component {
 public:
  /// Top speed along the path, m/s.
  float speed = 3.5f;
  /// Turning speed when the agent steers its object's rotation, degrees per second.
  float angularSpeed = 120.0f;
  /// Largest change of velocity, m/s².
  float acceleration = 8.0f;
  /// The agent brakes so as to come to rest once its remaining path is this short, metres.
  float stoppingDistance = 0.0f;
  /// Whether the agent turns its object (about the vertical axis) toward its direction of motion.
  bool updateRotation = true;
  /// Holds the agent in place (braking at `acceleration`) without dropping its path.
  bool isStopped = false;
  /// 0 (most important) to 99: when two agents meet, the one with the higher value gives way.
  int avoidancePriority = 50;
  /// Area types the agent may walk on, one bit per area (kNavAllAreas: all).
  int areaMask = kNavAllAreas;
  /// Size of the agent's cylinder, metres.
  float radius = 0.5f;
  float height = 2.0f;
  /// Height of the object's origin above the surface point the agent stands on, metres.
  float baseOffset = 0.0f;

  /// Whether the agent stands on the surface. While it does not, destinations are ignored.
  bool isOnNavMesh();
  /// Whether a path toward the destination is still being computed.
  bool pathPending() const;
  /// Whether the agent has a destination (its path may still be pending).
  bool hasPath() const { return hasDestination_; }
  /// Length of the rest of the path, metres: 0 without a destination, +infinity while unknown
  /// (off the surface, or the path still pending or not found).
  float remainingDistance();
  /// The point the agent walks to (the surface point nearest the requested one), or its position without one.
  Vector3 destination() const;
  /// Current velocity over the surface, m/s.
  Vector3 velocity() const { return velocity_; }

  /// Sends the agent to the surface point nearest `target`. Returns false, and changes nothing, when the agent
  /// is off the surface or no surface point lies near the target.
  bool SetDestination(Vector3 target);
  /// Places the agent (and its object) at the surface point nearest `position`, dropping its path.
  /// Returns whether the agent is on the surface afterwards.
  bool Warp(Vector3 position);
  /// Drops the destination; the agent brakes to a stop.
  void ResetPath();

  void OnAttach() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted by the navigation service, which keeps room for it
  friend class Navigation;

  bool registered_ = false;
  int crowdIndex_ = -1;  // -1 while off the surface
  bool hasDestination_ = false;
  Vector3 destination_{};
  Vector3 velocity_{};
  std::uint32_t poseVersion_ = 0;  // transform version after the service last placed the object
  float speedCap_ = Mathf::Infinity;  // braking toward the stopping distance
  // Values last handed to the crowd, to notice changed fields.
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  int appliedAreaMask_ = 0;
  std::uint8_t appliedFlags_ = 0;
  // Remaining distance measured for one crowd step.
  std::uint64_t remainingEpoch_ = 0;
  float remaining_ = 0;
};

}  // namespace peck
