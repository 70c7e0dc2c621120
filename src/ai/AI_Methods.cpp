/*
 * Moves, aims, hits with and cleans up computer-controlled characters, working on the objects
 * passed in and leaving lasting results in them or in the caller's variables. For walking, a
 * sampling method picks a point, MoveTo sends the agent there and HasReached reports arrival. For
 * way-point loops the caller keeps two indexes and a direction flag: GetDirection sets them,
 * WalkDirection turns them into a goal and PathCheck updates the indexes. Attacks and blasts fill
 * the target's RayHit record before invoking its Hit event, and GotHit turns such a record into a
 * velocity. Explosion alone uses the shared overlap buffers and their depth counter.
 */
#include "ai/AI_Methods.h"

#include <cmath>

#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/animation/Animator.h"
#include "platform/assets/ValueCurve.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/RayHit.h"

namespace peck {

namespace {

// Index `i` wrapped into a loop of `n` points.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// A missing point counts as the world origin, so the distance and angle comparisons below still
// get a value for it.
Vector3 PositionOf(const Ref<SceneObject>& point) {
  const SceneObject* o = point.Get();
  return o ? o->transform().Position() : Vector3{};
}

// Whether the agent is standing on the surface; a missing agent is not.
bool OnSurface(NavMeshAgent* agent) { return agent && agent->isOnNavMesh(); }

// Reached without the multiplicator and without the surface test, as the way-point operations count it.
bool Arrived(NavMeshAgent* agent) { return agent->remainingDistance() < agent->stoppingDistance && !agent->pathPending(); }

// Zero gives +1, never 0, so GetRandomPosition pushes along both axes even when an offset is
// exactly zero.
float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// A ray hit made up from a point and a normal only.
RaycastHit MadeUpHit(Vector3 point, Vector3 normal) {
  RaycastHit info;
  info.point = point;
  info.normal = normal;
  return info;
}

// Overlap buffers, one per nesting level: a blast's hit hooks may set off another blast at once.
std::vector<std::vector<Collider*>>& OverlapBuffers() {
  static std::vector<std::vector<Collider*>> buffers;
  return buffers;
}
int overlapDepth = 0;

}  // namespace

// ---- Movement ----

bool AI_Methods::MoveTo(Vector3 destination, NavMeshAgent* agent) {
  if (!OnSurface(agent)) return false;
  agent->SetDestination(destination);
  agent->updateRotation = true;
  // Needed after StopWalk, which leaves the agent stopped; a new destination alone does not clear
  // that flag here.
  agent->isStopped = false;
  return true;
}

void AI_Methods::StopWalk(NavMeshAgent* agent) {
  if (!OnSurface(agent)) return;
  agent->updateRotation = false;
  agent->isStopped = true;
}

bool AI_Methods::HasReached(NavMeshAgent* agent, float multiplicator) {
  if (!OnSurface(agent)) return false;
  // With a stopping distance of 0.5 and a multiplicator of 2, a remaining 0.9 counts as reached.
  // The comparison is strict, so with a stopping distance of 0 a remaining 0 does not.
  return agent->remainingDistance() < agent->stoppingDistance * multiplicator && !agent->pathPending();
}

Vector3 AI_Methods::GetRandomPosition(SceneObject* root, SceneObject* own, float radius, float minimum, int mask) {
  const Vector2 c = Random::InsideUnitCircle() * radius;
  Vector3 p = (root ? root->transform().Position() : Vector3{}) + Vector3(c.x, 0, c.y);
  const Vector3 d = p - (own ? own->transform().Position() : Vector3{});
  // The push is added to each axis in full. With `own` at the origin, p = (0.5, 0, -0.2) and a
  // minimum of 3, p becomes (3.5, 0, -3.2). The surface search then starts from the pushed point.
  if (d.Magnitude() < minimum) p += Vector3(Sign(d.x) * minimum, 0, Sign(d.z) * minimum);
  NavMeshHit hit;
  Navigation::Current().SamplePosition(p, hit, radius, mask);
  return hit.position;
}

Vector3 AI_Methods::GetRandomPositionSimple(SceneObject* own, float radius, int mask) {
  if (!own) return Vector3{};
  const Vector3 origin = own->transform().Position();
  const Vector2 c = Random::InsideUnitCircle() * radius;
  NavMeshHit hit;
  Navigation::Current().SamplePosition(origin + Vector3(c.x, 0, c.y), hit, radius, mask);
  return V3NaNInfTest(hit.position) ? origin : hit.position;
}

bool AI_Methods::V3NaNInfTest(Vector3 v) {
  return v.x == Mathf::Infinity || v.y == Mathf::Infinity || v.z == Mathf::Infinity;
}

void AI_Methods::SetCircleWalk(SceneObject* walkTarget, SceneObject* walkPivot, SceneObject* own, float walkDistance,
                               float walkRange, int& walkDirection) {
  if (!walkTarget || !walkPivot || !own) return;
  // Both leave their parents, so the circle stays put in the world while `own` walks along it.
  walkTarget->transform().SetParent(nullptr);
  walkPivot->transform().SetParent(nullptr);
  const Vector3 origin = own->transform().Position();
  const float r = Random::Range(-walkRange / 2, walkRange / 2);
  // The distance from pivot to `own` is the circle's radius: a walkDistance of 4 and a walkRange
  // of 2 put the pivot 3 to 5 units away. The target starts at `own`, so it already lies on the
  // circle.
  walkPivot->transform().SetPosition(origin + Vector3(walkDistance + r, 0, 0));
  walkTarget->transform().SetPosition(origin);
  walkTarget->transform().SetParent(&walkPivot->transform());
  walkDirection = Random::Value() < 0.5f ? 1 : -1;
}

void AI_Methods::DoCircleWalk(SceneObject* walkpivot, SceneObject* walkTarget, float degrees, int walkDirection,
                              float navRange, NavMeshAgent* agent) {
  if (!walkpivot || !walkTarget) return;
  walkpivot->transform().Rotate(Vector3(0, static_cast<float>(walkDirection) * degrees, 0), Space::World);
  NavMeshHit hit;
  Navigation::Current().SamplePosition(walkTarget->transform().Position(), hit, navRange, kNavAllAreas);
  MoveTo(hit.position, agent);
}

void AI_Methods::LookAtTarget(SceneObject* target, SceneObject* own, float speed) {
  if (!target || !own) return;
  Transform& t = own->transform();
  const Vector3 to = target->transform().Position() - t.Position();
  // A zero vector has no direction to look along, so the rotation is left alone.
  if (to == Vector3{}) return;
  // The fraction applies to the turn still left: at 0.02 s and speed 5 each frame covers a tenth
  // of it, so turning slows near the end. Height is kept in `to`, so the body also tilts toward a
  // higher or lower target.
  t.SetRotation(Quaternion::Slerp(t.Rotation(), Quaternion::LookRotation(to), Time::DeltaTime() * speed));
}

bool AI_Methods::ReturnStraight(SceneObject* own, float speed, Vector3 rotationCenter) {
  if (!own) return false;
  Transform& t = own->transform();
  // The goal keeps the current turn about the vertical and drops the tilt. It is worked out anew
  // on each call, before this frame's step.
  const Quaternion goal = Quaternion::Euler(0, t.LocalEulerAngles().y, 0);
  float angle = 0;
  Vector3 axis;
  t.Rotation().ToAngleAxis(angle, axis);
  // Undoes part of the whole rotation, seen as one turn about one axis: 90 degrees at 0.02 s and
  // speed 5 gives a step of -9. Turning about `rotationCenter` moves the body as well as rotating
  // it.
  t.RotateAround(rotationCenter, axis, -(angle * Time::DeltaTime() * speed));
  // Steps shrink with the angle that is left, so the last degree is taken at once instead of being
  // approached ever more slowly.
  if (Quaternion::Angle(t.Rotation(), goal) < 1) {
    t.SetRotation(goal);
    return true;
  }
  return false;
}

// ---- Way-point loops ----

int AI_Methods::GetNearestWaypoint(std::span<const Ref<SceneObject>> wayPoints, SceneObject* own) {
  if (!own) return -1;
  const Vector3 p = own->transform().Position();
  int nearest = -1;
  float best = Mathf::Infinity;
  for (std::size_t i = 0; i < wayPoints.size(); ++i) {
    const SceneObject* w = wayPoints[i].Get();
    // Missing points are skipped but not removed, so the result still indexes the caller's list.
    // It is -1 when every point is missing.
    if (!w) continue;
    const float d = Vector3::Distance(w->transform().Position(), p);
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void AI_Methods::GetDirection(std::span<const Ref<SceneObject>> wayPoints, int& indexA, int& indexB,
                              SceneObject* own, bool& direction) {
  const int n = static_cast<int>(wayPoints.size());
  if (n == 0 || !own) return;
  const Vector3 p = own->transform().Position();
  // In a loop of 5 with indexA 0, the neighbours are 1 and 4. If 1 is nearer, the pair becomes A
  // 0, B 1 with direction false; otherwise it becomes A 4, B 0 with direction true.
  const int up = Wrap(indexA + 1, n);
  const int down = Wrap(indexA - 1, n);
  if (Vector3::Distance(p, PositionOf(wayPoints[static_cast<std::size_t>(up)])) <
      Vector3::Distance(p, PositionOf(wayPoints[static_cast<std::size_t>(down)]))) {
    indexB = up;
    direction = false;
  } else {
    // Must come before indexA is overwritten, because indexB takes its old value.
    indexB = Wrap(indexA, n);
    indexA = down;
    direction = true;
  }
}

Vector3 AI_Methods::WalkDirection(bool direction, std::span<const Ref<SceneObject>> wayPoints, int indexA,
                                  int indexB) {
  const int n = static_cast<int>(wayPoints.size());
  if (n == 0) return Vector3{};
  return PositionOf(wayPoints[static_cast<std::size_t>(Wrap(direction ? indexA : indexB, n))]);
}

void AI_Methods::PathCheck(std::span<const Ref<SceneObject>> wayPoints, int& indexA, int& indexB, bool direction,
                           SceneObject* /*own*/, NavMeshAgent* agent) {
  const int n = static_cast<int>(wayPoints.size());
  if (n == 0 || !OnSurface(agent)) return;
  // Arrived uses the agent without a null test, so it may be called only after the OnSurface check
  // above.
  const bool reached = Arrived(agent);
  if (direction) {
    if (reached) indexA = Wrap(indexA + 1, n);
    // The other index is set on every call, arrived or not. In a loop of 6, reaching A = 5 gives A
    // 0 and B 4, the two neighbours of the point just reached, so flipping the direction then
    // turns the walker round.
    indexB = Wrap(indexA - 2, n);
  } else {
    if (reached) indexB = Wrap(indexB - 1, n);
    indexA = Wrap(indexB + 2, n);
  }
}

bool AI_Methods::RunDirectionCheck(SceneObject* runObject, std::span<const Ref<SceneObject>> wayPoints,
                                   SceneObject* own, int aPointId, int bPointId, bool pathDirection,
                                   NavMeshAgent* agent) {
  const int n = static_cast<int>(wayPoints.size());
  if (!agent || !runObject || !own || n == 0) return pathDirection;
  if (!(agent->remainingDistance() > agent->stoppingDistance)) return pathDirection;
  const Vector3 p = own->transform().Position();
  auto flat = [&](Vector3 to) {
    // Normalised before the height is dropped, which shortens the vector but keeps its horizontal
    // bearing; the angles below depend on the bearing alone.
    const Vector3 u = (to - p).Normalized();
    return Vector3(u.x, 0, u.z);
  };
  const Vector3 threat = flat(runObject->transform().Position());
  const Vector3 a = flat(PositionOf(wayPoints[static_cast<std::size_t>(Wrap(aPointId, n))]));
  const Vector3 b = flat(PositionOf(wayPoints[static_cast<std::size_t>(Wrap(bPointId, n))]));
  // With the threat at 0 degrees, A at 90 and B at 180, the result is false and the run goes to B.
  // Equal angles also choose B.
  return Vector3::Angle(threat, a) > Vector3::Angle(threat, b);
}

// Adding `lenght` keeps the sum from going negative on a step down: start 0, next -1, lenght 5
// gives 4. This holds while start + next is at least -lenght, and `lenght` must not be 0.
int AI_Methods::NextInRange(int start, int next, int lenght) { return (start + next + lenght) % lenght; }

// ---- Perception and choice ----

bool AI_Methods::ConeVisibility(SceneObject* target, float fov, SceneObject* own) {
  if (!target || !own) return false;
  const Transform& t = own->transform();
  return Cone(t.Forward(), fov).Holds(target->transform().Position() - t.Position());
}

AI_Methods::Cone::Cone(Vector3 axis, float fov) : forward(axis) {
  const float half = fov / 2;
  none = half <= 0;
  // A fov of exactly 360 is not `all`: a direction straight behind lies at 180 degrees, which is
  // not less than half of it.
  all = half > 180;
  sinHalf = std::sin(half * Mathf::Deg2Rad);
  cosHalf = std::cos(half * Mathf::Deg2Rad);
}

bool AI_Methods::Cone::Holds(Vector3 toward) const {
  // At most one of the two flags is set, so returning `all` gives false for an empty cone.
  if (none || all) return all;
  // The angle is atan2(|cross|, dot), in [0, 180]: below the half angle exactly when the point (dot,
  // |cross|) lies on the axis's side of the cone's edge. No arc tangent per direction.
  const float across = Vector3::Cross(forward, toward).Magnitude();
  const float along = Vector3::Dot(forward, toward);
  // No cross product means the direction is straight ahead, straight behind or zero. Ahead is held
  // and behind is not; a target at the viewer's own position has a dot product of 0 and is held.
  if (across == 0) return along >= 0;
  // Also right for half angles above 90, where the cosine is negative. For a half of 120, along -1
  // and across 2 (about 117 degrees) give -0.87 > -1, so the direction is held.
  return along * sinHalf > across * cosHalf;
}

SceneObject* AI_Methods::GetNearestObject(Vector3 ownPosition, std::span<const Ref<SceneObject>> objects,
                                          float minimumDistance) {
  SceneObject* nearest = nullptr;
  // `minimumDistance` acts as the upper limit of the search: with 5, an object at 5 is ignored and
  // one at 3 becomes the new limit.
  float best = minimumDistance;
  for (const Ref<SceneObject>& ref : objects) {
    SceneObject* o = ref.Get();
    if (!o) continue;
    const float d = Vector3::Distance(ownPosition, o->transform().Position());
    if (d < best) {
      best = d;
      nearest = o;
    }
  }
  return nearest;
}

Item::RadialSlot* AI_Methods::GetNearestRadialSlot(Vector3 ownPosition, std::span<Item::RadialSlot> objects,
                                                   float minimumDistance) {
  Item::RadialSlot* nearest = nullptr;
  float best = minimumDistance;
  for (Item::RadialSlot& slot : objects) {
    const SceneObject* o = slot.slot.Get();
    if (!o) continue;
    const float d = Vector3::Distance(ownPosition, o->transform().Position());
    if (d < best) {
      best = d;
      // Points into the caller's own storage, so the result lasts only as long as those slots stay
      // in place.
      nearest = &slot;
    }
  }
  return nearest;
}

bool AI_Methods::EscapeDirection(SceneObject* escapeObject, SceneObject* own, SceneObject* rotator,
                                 SceneObject* vector, float sineAngle, float sineSpeed, float farTest,
                                 float nearTest) {
  if (!escapeObject || !own || !rotator || !vector) return false;
  const float s = static_cast<float>(std::sin(Time::TimeSinceStart() * sineSpeed));
  const Vector3 p = own->transform().Position();
  // Points toward the threat; the half turn below is what makes the rotator face away. Dropping
  // the height keeps that turn level.
  Vector3 away = escapeObject->transform().Position() - p;
  away.y = 0;
  Transform& r = rotator->transform();
  r.SetRotation(Quaternion::LookRotation(away));
  // The weave spans `sineAngle` in total: 60 swings the heading between 150 and 210 degrees from
  // the threat.
  r.Rotate(Vector3(0, 180 + s * sineAngle * 0.5f, 0), Space::Self);

  Navigation& nav = Navigation::Current();
  NavMeshHit hit;
  // The marker's position is read after the rotator has turned, so the ray follows the new
  // heading. No edge within reach means the heading stands and the result is false.
  if (!nav.Raycast(p, p + (vector->transform().Position() - p) * farTest, 1, hit)) return false;
  r.Rotate(Vector3(0, -85, 0), Space::Self);
  // The marker is read again because the turn above has moved it; a position saved earlier would
  // test the old heading.
  return nav.Raycast(p, p + (vector->transform().Position() - p) * nearTest, 1, hit);
}

bool AI_Methods::Dice(int percent) { return Random::Range(0, 100) <= percent; }

bool AI_Methods::Timer(float timeStep, float& counter, float time) {
  // The counter is not reset here. Once `time` is reached, later calls with a non-negative step
  // keep returning true until the caller sets it back.
  counter += timeStep;
  return counter >= time;
}

bool AI_Methods::IsAnimating(Animator* animator, std::string_view name) {
  return animator && animator->IsInState(name);
}

// ---- Animation and display ----

void AI_Methods::AnimationTrigger(std::string_view triggerName, Animator* anim) {
  if (!anim) return;
  // Clears triggers set earlier and not yet used, so that none of them can fire after the new one.
  for (const AnimatorControllerParameter& p : anim->parameters())
    if (p.type == AnimatorControllerParameterType::Trigger) anim->ResetTrigger(p.name);
  anim->SetTrigger(triggerName);
}

Task AI_Methods::ShaderFlash(float flashTime, std::span<const Ref<Renderer>> renderers, Ref<Renderer> spark, int hp) {
  // Only the first renderer is touched: the body's renderers share its material. It is kept as a reference
  // so that the routine never reaches the caller's array after its first step.
  Ref<Renderer> body = renderers.empty() ? Ref<Renderer>() : renderers.front();
  if (Renderer* r = body.Get())
    for (Material* m : r->materials()) m->SetInt("_flash", 1);
  if (Renderer* s = spark.Get()) {
    s->SetEnabled(true);
    // The spark grows as health falls: 4 hp gives size 1, 0 hp gives size 5.
    if (Material* m = s->material()) m->SetFloat("_size", 5.0f / static_cast<float>(hp + 1));
  }
  // Counts down this routine's own copy of the time. With a time of 0 or less nothing is awaited,
  // and the flash is switched on and off in the same step.
  while (flashTime > 0) {
    flashTime -= Time::DeltaTime();
    co_await NextFrame{};
  }
  // Both references are looked up again, since either renderer may have been destroyed during the
  // wait.
  if (Renderer* r = body.Get())
    for (Material* m : r->materials()) m->SetInt("_flash", 0);
  if (Renderer* s = spark.Get()) s->SetEnabled(false);
}

void AI_Methods::PrepareFlash(std::span<const Ref<Renderer>> renderers, const Ref<Renderer>& spark) {
  // The returned materials are ignored; the calls are made only for the copies they create.
  if (!renderers.empty())
    if (Renderer* r = renderers.front().Get()) r->materials();
  if (Renderer* s = spark.Get()) s->material();
}

// ---- Hits ----

void AI_Methods::HitTarget(SceneObject* selectedActor, float strenght, SceneObject* own, int damage) {
  if (!selectedActor || !own || !selectedActor->ActiveSelf()) return;
  RayHit* record = selectedActor->GetComponent<RayHit>();
  if (!record || !record->sceneObject().ActiveSelf()) return;
  const Vector3 at = selectedActor->transform().Position();
  record->SetRayHit(own, MadeUpHit(at, (at - own->transform().Position()).Normalized()), strenght, true, false,
                    damage, false);
  // Invoked after the record is filled, so listeners find this hit's data and not the previous
  // one's.
  record->Hit.Invoke();
}

void AI_Methods::GotHit(RayHit* rayHit, Rigidbody* rigid, float vertical) {
  if (!rayHit || !rigid) return;
  const Vector3 body = rigid->transform().Position();
  if (rayHit->rayInfo.normal.Magnitude() == 0 && rayHit->caller)
    rayHit->rayInfo.normal = (body - rayHit->callerPosition).Normalized();
  const Vector3 d = (rayHit->rayInfo.point - rayHit->callerPosition).Normalized();
  // Replaces the velocity instead of adding to it. The hit's own height is dropped without
  // rescaling: d = (0.6, -0.8, 0), vertical 0.5 and strength 10 give (6, 5, 0), so a steep hit
  // throws the body less far sideways.
  rigid->velocity = Vector3(d.x, vertical, d.z) * rayHit->rayStrenght;
  rigid->WakeUp();
}

void AI_Methods::Explosion(SceneObject* go, Vector3 position, float radius, float strenght, LayerMask mask,
                           LayerMask floorMask, const ValueCurve& explosionDecay, int explosionDamage,
                           float verticalOffset) {
  // Also keeps the division by `radius` below from dividing by zero.
  if (radius <= 0) return;
  auto& buffers = OverlapBuffers();
  if (static_cast<int>(buffers.size()) <= overlapDepth) buffers.emplace_back();
  // Do not use `found` inside the loop. A nested blast may add a level and move the inner vectors,
  // which leaves this reference dangling; the loop's iterators survive because a moved vector
  // keeps its storage.
  std::vector<Collider*>& found = buffers[static_cast<std::size_t>(overlapDepth)];
  if (Physics::OverlapSphere(position, radius, found, mask, QueryTriggerInteraction::Ignore) == 0) return;
  // Raised only after the early returns and lowered after the loop. A `return` added inside the
  // loop would leave the depth too high for later blasts.
  ++overlapDepth;
  for (Collider* collider : found) {
    SceneObject& target = collider->sceneObject();
    const Vector3 at = collider->transform().Position();
    // The overlap test finds colliders by their shape, so a large one can have its position
    // outside the radius. The clamp keeps t in 0 to 1: with radius 4, distance 2 gives 0.5 and
    // distance 6 gives 1.
    const float t = std::min(Vector3::Distance(position, at), radius) / radius;
    const float s = strenght * explosionDecay.Evaluate(t);
    // Where the decay leaves no strength, the collider is skipped entirely, slow motion included.
    if (!(s > 0)) continue;
    // Aims 2 units above the collider's position, so on level ground the ray climbs away from the
    // floor instead of running along it.
    const Vector3 toRaised = (at + Vector3(0, 2, 0) - position).Normalized();
    if (!Physics::Raycast(position, toRaised, radius, floorMask, QueryTriggerInteraction::Ignore)) {
      if (RayHit* record = target.GetComponent<RayHit>()) {
        // A larger `verticalOffset` tilts the recorded normal further up; it has no effect on the
        // shielding ray.
        const Vector3 normal = (at + Vector3(0, verticalOffset + 2, 0) - position).Normalized();
        record->SetRayHit(go, MadeUpHit(record->transform().Position(), normal), s, true, true, explosionDamage,
                          false);
        record->Hit.Invoke();
      }
    }
    // Outside the shielding test, so a player behind cover still sets off the slow motion.
    if (target.CompareTag("player"))
      if (PlayerManager* player = PlayerManager::Instance())
        if (PlayerMode* mode = player->mode.Get()) mode->DoSlowMo();
  }
  --overlapDepth;
}

// ---- Carrying and clean-up ----

void AI_Methods::GrabItem(SceneObject* caller, SceneObject* selectedObject, SceneObject* root) {
  if (!selectedObject) return;
  if (Item* item = selectedObject->GetComponent<Item>()) item->Grab(caller);
  Transform& t = selectedObject->transform();
  t.SetParent(root ? &root->transform() : nullptr);
  // Set after the parent, because local values are relative to it. Without a `root` the item ends
  // up at the world origin.
  t.SetLocalPosition(Vector3{});
  t.SetLocalRotation(Quaternion::Identity());
}

void AI_Methods::DropItem(SceneObject* selectedObject) {
  if (!selectedObject) return;
  if (Item* item = selectedObject->GetComponent<Item>()) item->Drop();
  selectedObject->transform().SetParent(nullptr, true);
}

void AI_Methods::RemoveFromPool(SceneObject* go, int id) {
  if (!go) return;
  // Comes first, so the object is off on every path below, including the one where no pool is
  // found.
  go->SetActive(false);
  if (id == -1) {
    if (PoolId* poolId = go->GetComponent<PoolId>()) {
      poolId->DestroyError();
    } else {
      Debug::LogWarning("ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED");
      SceneObject::Destroy(go);
    }
    return;
  }
  ObjectPooler* pooler = ObjectPooler::Instance();
  // The index is checked before the pool list is read; on failure the object stays switched off
  // and is not handed back.
  if (!pooler || id < 0 || id >= static_cast<int>(pooler->poolItems.size())) {
    Debug::LogWarning("AI = no pool " + std::to_string(id) + " to give " + go->Name() + " back to");
    return;
  }
  pooler->DropPooledObject(pooler->poolItems[static_cast<std::size_t>(id)], go);
}

void AI_Methods::EnemyDeactivate(SceneObject* go, int id, SceneObject* toParent, SceneObject* toUnparent) {
  if (!go) return;
  if (toParent) {
    // Done before the object goes back, so that it returns to the pool with this part attached.
    toParent->transform().SetParent(&go->transform());
    toParent->transform().SetLocalPosition(Vector3{});
  }
  // Must leave before RemoveFromPool: as a child it would be switched off, or even destroyed,
  // together with `go`.
  if (toUnparent) toUnparent->transform().SetParent(nullptr, true);
  RemoveFromPool(go, id);
}

}  // namespace peck
