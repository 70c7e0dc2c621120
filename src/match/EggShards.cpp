#include "match/EggShards.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace peck {

void EggShards::OnCreate() { at = WaitSeconds{aliveTime}; }

void EggShards::OnActivate() { StartRoutine(Fade()); }

void EggShards::OnDeactivate() { StopAllRoutines(); }

void EggShards::ResetShards() {
  Transform& group = transform();
  for (Shards& piece : shards) {
    SceneObject* object = piece.trans.Get();
    if (!object) continue;
    Transform& t = object->transform();
    t.SetParent(&group, false);
    t.SetLocalPositionAndRotation(Vector3{}, Quaternion::Identity());
    t.SetLocalScale(Vector3::One());
  }
}

void EggShards::Burst() {
  // Placed at rest under the group first, so every burst starts from the egg's shape.
  ResetShards();
  const Vector3 corePosition = core ? core->transform().LocalPosition() : Vector3{};
  for (Shards& piece : shards) {
    SceneObject* object = piece.trans.Get();
    if (!object) continue;
    object->transform().SetParent(nullptr, true);
    if (Rigidbody* body = piece.rigid.Get()) {
      body->velocity = Vector3{};
      // Away from the egg's centre: pushed toward it, the pieces would meet there and stop.
      const Vector3 centre = piece.coll ? piece.coll->center : Vector3{};
      body->AddForce((centre - corePosition).Normalized() * impulse, ForceMode::Impulse);
    }
  }
}

Task EggShards::Fade() {
  // The pieces are switched on with the group after its own activation call: the burst waits for the next
  // frame, when their bodies are in the physics world and the hierarchy is no longer being walked.
  co_await NextFrame{};
  Burst();
  co_await at;
  // The pieces reach scale 0 on one frame and are reassembled and hidden on the next.
  float t = 1;
  while (t > 0) {
    t -= Time::DeltaTime() * dissolveSpeed;
    const float scale = t > 0 ? t : 0;
    for (Shards& piece : shards)
      if (SceneObject* object = piece.trans.Get()) object->transform().SetLocalScale(Vector3::One() * scale);
    co_await NextFrame{};
  }
  ResetShards();
  sceneObject().SetActive(false);
}

void EggShards::Shards::Describe(RecordBuilder<Shards>& record) {
  record.Field("trans", &Shards::trans).Field("rigid", &Shards::rigid).Field("coll", &Shards::coll);
}

PECK_COMPONENT(EggShards) {
  type.Field("aliveTime", &EggShards::aliveTime)
      .Field("dissolveSpeed", &EggShards::dissolveSpeed)
      .Field("shards", &EggShards::shards)
      .Field("core", &EggShards::core)
      .Field("impulse", &EggShards::impulse)
      .Operation("ResetShards", &EggShards::ResetShards);
}

}  // namespace peck
