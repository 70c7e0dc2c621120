#pragma once
// The grandma's head on a bendable neck: three control points that ease toward her gaze target each frame.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class SceneObject;

/// Moves the neck curve's control points (root, middle "rotator" and head) toward the gaze target: the
/// wanted target while it lies inside the field of view around the body's forward axis, else a fallback
/// point. The head keeps between `minDistance` and `maxDistance` of the root; the middle point trails the
/// head along the gaze and keeps a horizontal gap to the head's target. Wobbles add a sine sway.
class GrandmaHead : public Component {
 public:
  /// A sway of one object: its velocity follows a sine.
  struct Wobble {
    bool isActive = true;
    Ref<SceneObject> wobbleObject;
    Vector3 wobbleIntensity{};  ///< metres moved per frame at the sine's peak
    float wobbleSpeed = 0;      ///< radians per second

    static void Describe(RecordBuilder<Wobble>& record);
  };

  GrandmaHead();

  Ref<SceneObject> grandmaBody;    ///< its forward axis is the centre of the field of view
  Ref<SceneObject> neckRoot;       ///< where the neck leaves the body
  Ref<SceneObject> targetPoint;    ///< the point the head moves toward
  Ref<SceneObject> bezierHead;     ///< neck curve: head end
  Ref<SceneObject> bezierRotator;  ///< neck curve: middle point
  Ref<SceneObject> bezierRoot;     ///< neck curve: root end
  Ref<SceneObject> target;         ///< the gaze target chosen this frame
  Ref<SceneObject> dummyTarget;    ///< looked at while `mainTarget` is outside the field of view
  Ref<SceneObject> mainTarget;     ///< the wanted gaze target; the player on first frame
  Ref<SceneObject> lookUp;         ///< looked at just before a throw
  float rootSpeed = 0;             ///< seconds, smoothing time of the root point
  float rootVerticalOffset = 0;    ///< metres, height of the root point above `neckRoot`
  float headSpeed = 0;             ///< seconds, smoothing time of the head point
  float headHeight = 0;            ///< metres, added to the head's target point
  float rotatorSpeed = 0;          ///< seconds, smoothing time of the middle point
  float rotatorOffset = 0;         ///< metres the middle point stays behind the head along the gaze
  float rotatorGap = 0;            ///< metres, least horizontal distance from the middle point to the head's target
  float fov = 180;                 ///< degrees, field of view
  float maxDistance = 0;           ///< metres, farthest the head's target point gets from the root
  float minDistance = 0;           ///< metres, nearest it gets
  std::vector<Wobble> wobble;      ///< the sways

  // Working values of the last frame.
  Vector3 smootPositionVelocity{};  ///< head point's smoothing velocity
  Vector3 smoothRotationVelocity{}; ///< middle point's smoothing velocity
  Vector3 smoothRootVelocity{};     ///< root point's smoothing velocity
  float rootDistance = 0;
  Vector3 rootDirection{};
  Vector3 direction{};
  Vector3 rotatorTarget{};
  Vector3 targetXZ{};
  Vector3 rootXZ{};
  Vector3 rotatorXZ{};
  Vector3 rotatorNormal{};
  Vector3 tdtarget{};
  Vector3 tdrotation{};

  /// Moves every active wobble's object by its intensity × sin(real time × its speed).
  void DoWobble();

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace peck
