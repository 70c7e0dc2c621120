#include "player/Camera6DOF.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace peck {

Camera6DOF* Camera6DOF::Instance() { return InstanceOf<Camera6DOF>(); }

void Camera6DOF::OnCreate() {
  if (Instance()) {
    SceneObject::Destroy(&sceneObject());
    return;
  }
  SetInstanceOf<Camera6DOF>(this);
  sceneObject().MarkPersistent();
}

void Camera6DOF::OnFirstFrame() {
  // A rig placed inside the player's tree would ride along with the body that follows the head inside it,
  // and only a root persists on its own: it starts as a root of its own, as it is whenever locomotion has
  // detached it. (Not on creation: re-parenting there would disturb the activation walk of the tree.)
  if (Instance() != this || !transform().Parent()) return;
  transform().SetParent(nullptr, true);
  sceneObject().MarkPersistent();
}

void Camera6DOF::TeleportCameraToPlayer() {
  SceneObject* player = playerTransform.Get();
  if (!player) return;
  const Vector3 target = player->transform().Position();
  if (transform().Position() != target) {
    transform().SetPosition(target);
    headInPosition = false;
  } else {
    headInPosition = true;
  }
}

void Camera6DOF::Parent() {
  if (SceneObject* player = playerTransform.Get()) transform().SetParent(&player->transform(), true);
}

void Camera6DOF::UnParent() {
  transform().SetParent(nullptr, true);
  // A root is destroyed by the next scene load unless it is marked again.
  sceneObject().MarkPersistent();
  SceneObject* player = playerTransform.Get();
  if (!player) return;
  const Vector3 own = transform().Position();
  transform().SetPosition(Vector3{own.x, player->transform().Position().y, own.z});
}

PECK_COMPONENT(Camera6DOF) {
  type.Field("playerTransform", &Camera6DOF::playerTransform)
      .Field("playerIsMoving", &Camera6DOF::playerIsMoving)
      .Field("headInPosition", &Camera6DOF::headInPosition)
      .Operation("TeleportCameraToPlayer", &Camera6DOF::TeleportCameraToPlayer)
      .Operation("Parent", &Camera6DOF::Parent)
      .Operation("UnParent", &Camera6DOF::UnParent);
}

}  // namespace peck
