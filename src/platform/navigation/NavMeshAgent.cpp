/*
 * Hands an agent's life cycle and requests to its world's navigation service, which does the path
 * work; this code holds no steering of its own. Activation is the step that creates the service if
 * needed, while the other methods only look it up and give a neutral answer when there is none.
 * Attaching and detaching keep a count, separately from joining and leaving on activation and
 * deactivation.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/Navigation.h"

namespace peck {

namespace {
Navigation* ServiceOf(const Component& c, bool make) {
  World& world = c.sceneObject().world();
  return make ? &world.Service<Navigation>() : world.FindService<Navigation>();
}
}  // namespace

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void NavMeshAgent::OnAttach() {
  if (Navigation* nav = ServiceOf(*this, false)) {
    nav->CountAgent();
    counted_ = true;
  }
}

void NavMeshAgent::OnDetach() {
  // An agent attached before the service existed raised no count in OnAttach, so it must not lower
  // one here.
  if (!counted_) return;
  if (Navigation* nav = ServiceOf(*this, false)) nav->UncountAgent();
}

void NavMeshAgent::OnActivate() { ServiceOf(*this, true)->AddAgent(*this); }

void NavMeshAgent::OnDeactivate() {
  // Looks the service up rather than making it, so that shutting down never creates one just to
  // leave it.
  if (Navigation* nav = ServiceOf(*this, false); nav && registered_) nav->RemoveAgent(*this);
}

bool NavMeshAgent::isOnNavMesh() {
  Navigation* nav = ServiceOf(*this, false);
  return nav && nav->IsOnSurface(*this);
}

bool NavMeshAgent::pathPending() const {
  Navigation* nav = ServiceOf(*this, false);
  return nav && nav->PathPending(*this);
}

float NavMeshAgent::remainingDistance() {
  Navigation* nav = ServiceOf(*this, false);
  // Infinity, not 0, so a caller comparing the distance with a stopping distance does not mistake
  // a missing service for arrival.
  return nav ? nav->RemainingDistance(*this) : Mathf::Infinity;
}

Vector3 NavMeshAgent::destination() const {
  // Without a destination this is the surface point under the object: with its origin at y = 1 and
  // baseOffset 1, the result has y = 0.
  return hasDestination_ ? destination_ : transform().Position() - Vector3(0, baseOffset, 0);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  Navigation* nav = ServiceOf(*this, false);
  return nav && nav->SetDestination(*this, target);
}

bool NavMeshAgent::Warp(Vector3 position) {
  Navigation* nav = ServiceOf(*this, false);
  return nav && nav->Warp(*this, position);
}

void NavMeshAgent::ResetPath() {
  if (Navigation* nav = ServiceOf(*this, false)) nav->ResetPath(*this);
}

PECK_COMPONENT(NavMeshAgent) {
  type.Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("isStopped", &NavMeshAgent::isStopped)
      .Field("avoidancePriority", &NavMeshAgent::avoidancePriority)
      .Field("areaMask", &NavMeshAgent::areaMask)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("baseOffset", &NavMeshAgent::baseOffset)
      .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace peck
