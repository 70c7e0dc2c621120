#pragma once
// Cameras: the view a viewer will draw (field of view, clip planes, clear colour).

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// A camera on its object's transform, looking along the object's forward axis.
class Camera : public Component {
 public:
  float fieldOfView = 60;    ///< vertical, degrees
  float nearClipPlane = 0.01f;  ///< metres
  float farClipPlane = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  float depth = 0;  ///< cameras draw in increasing depth

  /// The first running camera on an object tagged "MainCamera", or nullptr.
  static Camera* Main();
  /// The view matrix (world to camera, left-handed, camera looking along +z).
  Matrix4x4 WorldToCameraMatrix() const;
  /// The perspective projection for a viewport of this width over height.
  Matrix4x4 ProjectionMatrix(float aspect) const;

  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace peck
