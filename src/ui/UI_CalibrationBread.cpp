/*
 * Counts pecks in CallHit and, once `hp` reaches 0, starts a timed release that ends with the
 * object switched off. Activation pops the bread in and starts a hint timer, which looks at
 * `freed` only when its time is up. CallHit takes its push from the RayHit record, so the record
 * must be filled before the call.
 */
#include "ui/UI_CalibrationBread.h"

#include "flow/TitleManager.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshFilter.h"
#include "player/RayHit.h"
#include "ui/CurvePop.h"

namespace peck {

namespace {
void PlaySparkle(const Ref<ClipPlayer>& sparkle) {
  if (ClipPlayer* p = sparkle.Get()) p->Play();
}
}  // namespace

void UI_CalibrationBread::OnCreate() {
  const ClipPlayer* p = sparkle.Get();
  // Without an effect or a clip the wait is 0 seconds, and the release goes straight on to
  // shrinking the bread.
  sparkleWait_ = WaitSeconds{p && p->clip ? p->clip->length : 0};
  fadeWait_ = WaitSeconds{fade.Length()};
}

void UI_CalibrationBread::OnActivate() {
  CurvePop(&sceneObject(), fade, true);
  // Made anew on each activation, unlike the waits in OnCreate, so a changed `timedHintsDelay`
  // counts from the next switch-on.
  hintWait_ = WaitSeconds{timedHintsDelay};
  StartRoutine(HintTimer());
  SetEnable.Invoke();
}

Task UI_CalibrationBread::HintTimer() {
  co_await hintWait_;
  if (!freed) TimedHints.Invoke();
}

void UI_CalibrationBread::CallHit() {
  --hp;
  if (hp > 0) {
    PlaySparkle(sparkle);
    // Starting from 3, the first peck leaves 2 and shows breadLevels[1], the second leaves 1 and
    // shows breadLevels[0]. An index past the end of the list shows no mesh.
    if (MeshFilter* shape = rend.Get())
      shape->mesh = static_cast<std::size_t>(hp - 1) < breadLevels.size() ? breadLevels[static_cast<std::size_t>(hp - 1)] : nullptr;
    const RayHit* record = rayHit.Get();
    Rigidbody* body = rigid.Get();
    if (record && body) {
      const Vector3 point = record->rayInfo.point;
      // Points from the caller to the hit point with the hit's strength as its length: a caller at
      // (0, 0, 0), a hit at (0, 0, 2) and strength 3 give (0, 0, 3).
      const Vector3 push = (point - record->callerPosition).Normalized() * record->rayStrenght;
      body->AddForceAtPosition(push, point, ForceMode::VelocityChange);
    }
    return;
  }
  // A peck after the release (before the bread is gone) frees nothing twice.
  if (freed) return;
  if (MeshFilter* shape = rend.Get()) shape->mesh = nullptr;
  if (Rigidbody* body = rigid.Get()) body->isKinematic = false;
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  if (TitleManager* title = TitleManager::Instance()) title->CallCalibrated();
  Free.Invoke();
  Hints.Invoke();
  freed = true;
  StartRoutine(Release());
}

// The peck sign shrinks while the sparkle plays, and the bread follows: with a sparkle clip of 1
// second, the bread starts to shrink 1 second after the last peck.
Task UI_CalibrationBread::Release() {
  CurvePop(peck.Get(), fade, false);
  PlaySparkle(sparkle);
  co_await sparkleWait_;
  CurvePop(&sceneObject(), fade, false);
  co_await fadeWait_;
  sceneObject().SetActive(false);
}

PECK_COMPONENT(UI_CalibrationBread) {
  type.Field("sparkle", &UI_CalibrationBread::sparkle)
      .Field("breadLevels", &UI_CalibrationBread::breadLevels)
      .Field("rend", &UI_CalibrationBread::rend)
      .Field("rigid", &UI_CalibrationBread::rigid)
      .Field("coll", &UI_CalibrationBread::coll)
      .Field("rayHit", &UI_CalibrationBread::rayHit)
      .Field("fade", &UI_CalibrationBread::fade)
      .Field("peck", &UI_CalibrationBread::peck)
      .Field("hp", &UI_CalibrationBread::hp)
      .Field("Free", &UI_CalibrationBread::Free)
      .Field("Hints", &UI_CalibrationBread::Hints)
      .Field("TimedHints", &UI_CalibrationBread::TimedHints)
      .Field("SetEnable", &UI_CalibrationBread::SetEnable)
      .Field("freed", &UI_CalibrationBread::freed)
      .Field("timedHintsDelay", &UI_CalibrationBread::timedHintsDelay)
      .Operation("CallHit", &UI_CalibrationBread::CallHit);
}

}  // namespace peck
