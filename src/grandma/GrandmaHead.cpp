/*
 * Steers a neck curve by easing three control points each frame toward goals worked out from the
 * current gaze target. The root moves first, because the field-of-view test, the head's reach and
 * the horizontal gap are all measured from it. The head then gets a goal at a limited distance
 * along the gaze, and the middle point one behind the head's present position. The smoothing
 * velocities carry over from frame to frame.
 */
#include "grandma/GrandmaHead.h"

#include <cmath>

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "player/PlayerManager.h"

namespace peck {

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

GrandmaHead::GrandmaHead() { wobble.reserve(4); }

void GrandmaHead::OnFirstFrame() {
  if (PlayerManager* player = PlayerManager::Instance()) mainTarget = &player->sceneObject();
}

void GrandmaHead::OnFrame() {
  SceneObject* root = bezierRoot.Get();
  SceneObject* neck = neckRoot.Get();
  SceneObject* body = grandmaBody.Get();
  SceneObject* point = targetPoint.Get();
  SceneObject* head = bezierHead.Get();
  SceneObject* rotator = bezierRotator.Get();
  if (!root || !neck || !body || !point || !head || !rotator) return;
  const float dt = Time::DeltaTime();

  // 1. The root eases to its place above the neck's start.
  Transform& rootT = root->transform();
  // SmoothDamp reads and updates the velocity passed to it, so each control point keeps its own
  // between frames.
  rootT.SetPosition(Vector3::SmoothDamp(rootT.Position(), neck->transform().Position() + Vector3(0, rootVerticalOffset, 0),
                                        smoothRootVelocity, rootSpeed, Mathf::Infinity, dt));
  const Vector3 r = rootT.Position();

  // 2. The wanted target while it is inside the field of view (strictly), else the fallback.
  SceneObject* wanted = mainTarget.Get();
  // With `fov` 180 the limit is 90 degrees: a target at 89 is followed, one at exactly 90 gives
  // way to `dummyTarget`. The angle is taken at the root just moved, not at the body.
  if (wanted && Vector3::Angle(wanted->transform().Position() - r, body->transform().Forward()) < fov / 2)
    target = wanted;
  else
    target = dummyTarget;
  SceneObject* gaze = target.Get();
  // Without a gaze target there is no direction to work out, so the frame ends with only the root
  // moved and no sway.
  if (!gaze) return;
  const Vector3 g = gaze->transform().Position();

  // 3. The head's target point on the gaze, kept between the two distances from the root.
  rootDistance = Vector3::Distance(r, g);
  rootDirection = (g - r).Normalized();
  float reach = rootDistance;
  // With limits 2 and 5, a gaze target 8 away puts the goal at 5; one 1 away puts it at 2, beyond
  // the target itself.
  if (rootDistance > maxDistance) reach = maxDistance;
  else if (rootDistance < minDistance) reach = minDistance;
  Vector3 goal = r + rootDirection * reach;

  // 4. The middle point trails the head along the gaze.
  const Vector3 h = head->transform().Position();
  // The head still stands where the last frame left it, so this direction can differ from
  // `rootDirection`, which starts at the root.
  direction = (g - h).Normalized();
  rotatorTarget = h - direction * rotatorOffset;

  // 5. Seen from above, the middle point must not come within the gap of the head's target.
  targetXZ = Flat(goal);
  rootXZ = Flat(r);
  rotatorXZ = Flat(rotatorTarget);
  tdtarget = targetXZ;
  tdrotation = rotatorXZ;
  // With the goal 3 from the root and a gap of 0.5, the limit is 2.5: a middle point at 2.7 in the
  // same direction is drawn back by the whole gap to 2.2.
  if (Vector3::Distance(rootXZ, rotatorXZ) >= Vector3::Distance(rootXZ, targetXZ) - rotatorGap) {
    rotatorNormal = (targetXZ - rootXZ).Normalized();
    rotatorTarget -= rotatorNormal * rotatorGap;
  }

  // 6. The head rides above its target point.
  goal.y += headHeight;
  // Set afresh each frame, so a sway applied to this object does not build up.
  point->transform().SetPosition(goal);

  // 7. Sways.
  DoWobble();

  // 8. The middle point, then the head, ease toward their goals.
  Transform& rotatorT = rotator->transform();
  rotatorT.SetPosition(Vector3::SmoothDamp(rotatorT.Position(), rotatorTarget, smoothRotationVelocity, rotatorSpeed,
                                           Mathf::Infinity, dt));
  Transform& headT = head->transform();
  // Reads the point back instead of using `goal`, so a sway on `targetPoint` reaches the head in
  // the same frame.
  headT.SetPosition(Vector3::SmoothDamp(headT.Position(), point->transform().Position(), smootPositionVelocity,
                                        headSpeed, Mathf::Infinity, dt));
}

void GrandmaHead::DoWobble() {
  const float t = static_cast<float>(Time::RealTimeSinceStart());
  for (const Wobble& w : wobble) {
    if (!w.isActive) continue;
    // With intensity 0.01 upward and speed 2, the shift is 0.01 up at 0.785 seconds and 0.01 down
    // at 2.356, where the sine is 1 and -1.
    if (SceneObject* o = w.wobbleObject.Get())
      o->transform().SetPosition(o->transform().Position() + w.wobbleIntensity * std::sin(t * w.wobbleSpeed));
  }
}

void GrandmaHead::Wobble::Describe(RecordBuilder<Wobble>& record) {
  record.Field("isActive", &Wobble::isActive)
      .Field("wobbleObject", &Wobble::wobbleObject)
      .Field("wobbleIntensity", &Wobble::wobbleIntensity)
      .Field("wobbleSpeed", &Wobble::wobbleSpeed);
}

PECK_COMPONENT(GrandmaHead) {
  type.Field("grandmaBody", &GrandmaHead::grandmaBody)
      .Field("neckRoot", &GrandmaHead::neckRoot)
      .Field("targetPoint", &GrandmaHead::targetPoint)
      .Field("bezierHead", &GrandmaHead::bezierHead)
      .Field("bezierRotator", &GrandmaHead::bezierRotator)
      .Field("bezierRoot", &GrandmaHead::bezierRoot)
      .Field("target", &GrandmaHead::target)
      .Field("dummyTarget", &GrandmaHead::dummyTarget)
      .Field("mainTarget", &GrandmaHead::mainTarget)
      .Field("lookUp", &GrandmaHead::lookUp)
      .Field("rootSpeed", &GrandmaHead::rootSpeed)
      .Field("rootVerticalOffset", &GrandmaHead::rootVerticalOffset)
      .Field("headSpeed", &GrandmaHead::headSpeed)
      .Field("headHeight", &GrandmaHead::headHeight)
      .Field("rotatorSpeed", &GrandmaHead::rotatorSpeed)
      .Field("rotatorOffset", &GrandmaHead::rotatorOffset)
      .Field("rotatorGap", &GrandmaHead::rotatorGap)
      .Field("fov", &GrandmaHead::fov)
      .Field("maxDistance", &GrandmaHead::maxDistance)
      .Field("minDistance", &GrandmaHead::minDistance)
      .Field("wobble", &GrandmaHead::wobble)
      .Field("smootPositionVelocity", &GrandmaHead::smootPositionVelocity)
      .Field("smoothRotationVelocity", &GrandmaHead::smoothRotationVelocity)
      .Field("smoothRootVelocity", &GrandmaHead::smoothRootVelocity)
      .Field("rootDistance", &GrandmaHead::rootDistance)
      .Field("rootDirection", &GrandmaHead::rootDirection)
      .Field("direction", &GrandmaHead::direction)
      .Field("rotatorTarget", &GrandmaHead::rotatorTarget)
      .Field("targetXZ", &GrandmaHead::targetXZ)
      .Field("rootXZ", &GrandmaHead::rootXZ)
      .Field("rotatorXZ", &GrandmaHead::rotatorXZ)
      .Field("rotatorNormal", &GrandmaHead::rotatorNormal)
      .Field("tdtarget", &GrandmaHead::tdtarget)
      .Field("tdrotation", &GrandmaHead::tdrotation)
      .Operation("DoWobble", &GrandmaHead::DoWobble);
}

}  // namespace peck
