/*
 * Ties an obstacle to its world's navigation service: counted while attached, taking part while
 * active. Only activation creates the service; the other steps do nothing without one. Its shape
 * and measurements are exposed as named fields.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/Navigation.h"

namespace peck {

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void NavMeshObstacle::OnAttach() {
  if (Navigation* nav = sceneObject().world().FindService<Navigation>()) {
    nav->CountObstacle();
    counted_ = true;
  }
}

void NavMeshObstacle::OnDetach() {
  // An obstacle attached before the service existed added nothing to the count, so it has nothing
  // to take back.
  if (!counted_) return;
  if (Navigation* nav = sceneObject().world().FindService<Navigation>()) nav->UncountObstacle();
}

void NavMeshObstacle::OnActivate() { sceneObject().world().Service<Navigation>().AddObstacle(*this); }

void NavMeshObstacle::OnDeactivate() {
  // Acts only if the obstacle is registered, and does not create a service merely to leave it.
  if (Navigation* nav = sceneObject().world().FindService<Navigation>(); nav && registered_) nav->RemoveObstacle(*this);
}

PECK_COMPONENT(NavMeshObstacle) {
  RegisterEnum<NavMeshObstacleShape>("NavMeshObstacleShape",
                                     {{"Box", NavMeshObstacleShape::Box}, {"Cylinder", NavMeshObstacleShape::Cylinder}});
  type.Field("shape", &NavMeshObstacle::shape)
      .Field("center", &NavMeshObstacle::center)
      .Field("size", &NavMeshObstacle::size)
      .Field("radius", &NavMeshObstacle::radius)
      .Field("height", &NavMeshObstacle::height);
}

}  // namespace peck
