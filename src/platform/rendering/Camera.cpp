/*
 * Finds the main camera, builds the matrices that take a world point to clip space, and registers
 * the component's fields by name. Activation adds a camera to the world's RenderingService list
 * and deactivation removes it, and the main-camera lookup walks that same list. A point goes
 * through the view matrix first and the projection second.
 */
#include "platform/rendering/Camera.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/rendering/RenderingService.h"

namespace peck {

Camera* Camera::Main() {
  World* world = World::CurrentOrNull();
  RenderingService* service = world ? world->FindService<RenderingService>() : nullptr;
  if (!service) return nullptr;
  for (Camera* c : service->cameras.Items())
    if (c && c->sceneObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  // The object's own scale is replaced by one, so it doesn't stretch the view.
  return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  // At the default 60 degrees the half angle is 30, so f is about 1.732; a narrower angle gives a
  // larger f and a larger image.
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float n = nearClipPlane, fa = farClipPlane;
  Matrix4x4 p;
  p(0, 0) = f / aspect;
  p(1, 1) = f;
  // Looking along +z: depth maps near to -1 and far to +1.
  p(2, 2) = (fa + n) / (fa - n);
  // The near and far planes must differ. With n = 1 and fa = 3 the row holds 2 and -3: z = 1 gives
  // -1 and z = 3 gives 3, which divided by w = z become -1 and 1.
  p(2, 3) = -2 * fa * n / (fa - n);
  p(3, 2) = 1;
  return p;
}

void Camera::OnActivate() { sceneObject().world().Service<RenderingService>().cameras.Add(this); }

void Camera::OnDeactivate() {
  if (auto* service = sceneObject().world().FindService<RenderingService>()) service->cameras.Remove(this);
}

PECK_COMPONENT(Camera) {
  RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                      {"SolidColor", CameraClearFlags::SolidColor},
                                                      {"Depth", CameraClearFlags::Depth},
                                                      {"Nothing", CameraClearFlags::Nothing}});
  type.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

}  // namespace peck
