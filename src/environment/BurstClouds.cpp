/*
 * One endless routine drives everything: it waits for a fast dynamic body, fixes the next cloud's
 * size and place, waits again, then has PlaceCloud take an object from the shared pool. The
 * members cs, scale, position and waitTime carry the state between those steps. Activation starts
 * the routine and deactivation stops it.
 */
#include "environment/BurstClouds.h"

#include "common/ObjectPooler.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

namespace {
// An index into poolItems, so the pooler needs at least six entries.
constexpr std::size_t kCloudPool = 5;
}  // namespace

void BurstClouds::OnActivate() { trail_ = StartRoutine(Trail()); }

void BurstClouds::OnDeactivate() { StopRoutine(trail_); }

Task BurstClouds::Trail() {
  for (;;) {
    Rigidbody* body = rigid.Get();
    while (!body || body->isKinematic || body->Speed() <= cloudSpeed) {
      co_await NextFrame{};
      // Fetched again after the wait, since the body may have been destroyed in the meantime.
      body = rigid.Get();
    }
    const float speed = body->Speed();
    const float s = Random::Value() < 0.5f ? 1.0f : -1.0f;
    const float r = Random::Range(0.0f, cloudRandomScale);
    // A negative sign ends at 0 through the clamp. Speed 30, factor 10 and r 0.5 give 4.5 before
    // the upper bound, or -4.5 and so 0.
    cs = Mathf::Clamp(speed / cloudScalingFactor * s * (1.0f + r), 0.0f, cloudMaxScale);
    scale = Vector3(cs, cs, cs);
    // Taken before the wait, so the puff appears where the centre was, behind the body.
    if (SceneObject* c = center.Get()) position = c->transform().Position();
    // The gap grows with speed: 30 at a factor of 60 waits 0.5 s.
    waitTime = speed / cloudSpacingFactor;
    // At least one frame between clouds: a spacing without a wait would place clouds forever in one frame.
    do {
      waitTime -= Time::DeltaTime();
      co_await NextFrame{};
    } while (waitTime > 0);
    PlaceCloud();
  }
}

void BurstClouds::PlaceCloud() {
  ObjectPooler* pooler = ObjectPooler::Instance();
  if (!pooler || pooler->poolItems.size() <= kCloudPool) return;
  SceneObject* go = pooler->GetPooledObject(pooler->poolItems[kCloudPool]);
  // An exhausted pool hands out its placeholder, which is not a cloud to place.
  if (!go || go == pooler->nullObject.Get()) return;
  go->transform().SetLocalScale(scale);
  // Placed while still to be activated, so it does not show at its previous spot.
  go->transform().SetPositionAndRotation(position, Random::RotationValue());
  go->SetActive(true);
  cloud = go;
}

PECK_COMPONENT(BurstClouds) {
  type.Field("rigid", &BurstClouds::rigid)
      .Field("center", &BurstClouds::center)
      .Field("cloudSpeed", &BurstClouds::cloudSpeed)
      .Field("cloudScalingFactor", &BurstClouds::cloudScalingFactor)
      .Field("cloudSpacingFactor", &BurstClouds::cloudSpacingFactor)
      .Field("cloudRandomScale", &BurstClouds::cloudRandomScale)
      .Field("cloudMaxScale", &BurstClouds::cloudMaxScale)
      .Field("cloud", &BurstClouds::cloud)
      .Field("cs", &BurstClouds::cs)
      .Field("scale", &BurstClouds::scale)
      .Field("position", &BurstClouds::position)
      .Field("nexttime", &BurstClouds::nexttime)
      .Field("waitTime", &BurstClouds::waitTime);
}

}  // namespace peck
