#pragma once
// The toolbox that every computer-controlled character shares: walking on the navigation surface, way-point
// loops, sight, hits and blasts, carrying food, the hit flash and going back to a pool.

#include <span>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "match/Item.h"

namespace peck {

class Animator;
class NavMeshAgent;
class Renderer;
class Rigidbody;
class RayHit;
class SceneObject;
class ValueCurve;

/// Stateless operations on what they are given. All positions are world positions, angles are degrees and
/// "horizontal" is the x-z plane. Operations that take an agent do nothing while it is off the walkable
/// surface. Missing objects are skipped. Nothing here allocates once its scratch buffers have grown.
class AI_Methods {
 public:
  AI_Methods() = delete;

  // ---- Movement on the walkable surface ----

  /// Sends the agent to `destination`, letting it steer the body's rotation; false (and nothing done) while
  /// the agent is off the surface.
  static bool MoveTo(Vector3 destination, NavMeshAgent* agent);
  /// Stops the agent and its steering of the rotation (on the surface only).
  static void StopWalk(NavMeshAgent* agent);
  /// Whether the rest of the path is shorter than the stopping distance × `multiplicator`, no path is being
  /// computed and the agent is on the surface.
  static bool HasReached(NavMeshAgent* agent, float multiplicator);
  /// A random surface point near `root`: inside a horizontal circle of `radius`, pushed away from `own` along
  /// both horizontal axes when nearer than `minimum`, then moved to the nearest point of the areas in `mask`.
  /// The sample is not checked: a failed one has +infinity components.
  static Vector3 GetRandomPosition(SceneObject* root, SceneObject* own, float radius, float minimum, int mask);
  /// A random surface point within `radius` of `own`; `own`'s position when none is found.
  static Vector3 GetRandomPositionSimple(SceneObject* own, float radius, int mask);
  /// Whether any component is +infinity (the surface sampler's "nothing found").
  static bool V3NaNInfTest(Vector3 v);
  /// Places `walkPivot` beside `own` (`walkDistance` ± `walkRange`/2 along world x) and hangs `walkTarget`,
  /// at `own`'s position, under it; `walkDirection` becomes +1 or -1 at random.
  static void SetCircleWalk(SceneObject* walkTarget, SceneObject* walkPivot, SceneObject* own, float walkDistance,
                            float walkRange, int& walkDirection);
  /// Turns the pivot by `walkDirection` × `degrees` about the world vertical, carrying the target round the
  /// circle, and walks to the surface point nearest the target (within `navRange`).
  static void DoCircleWalk(SceneObject* walkpivot, SceneObject* walkTarget, float degrees, int walkDirection,
                           float navRange, NavMeshAgent* agent);
  /// One frame of turning `own` toward facing `target`, by the fraction frame time × `speed`.
  static void LookAtTarget(SceneObject* target, SceneObject* own, float speed);
  /// One frame of turning a tumbled body upright about `rotationCenter`; true once within 1 degree of its
  /// pure vertical-axis turn (which it then takes exactly).
  static bool ReturnStraight(SceneObject* own, float speed, Vector3 rotationCenter);

  // ---- Way-point loops (indexes wrap at both ends) ----

  /// Index of the way point nearest to `own` (the first of equals); -1 for an empty loop.
  static int GetNearestWaypoint(std::span<const Ref<SceneObject>> wayPoints, SceneObject* own);
  /// Makes the stretch next to way point `indexA` lead to its nearer neighbour: `direction` false walks up to
  /// `indexB` = `indexA`+1, true walks down to the new `indexA` (ties go down).
  static void GetDirection(std::span<const Ref<SceneObject>> wayPoints, int& indexA, int& indexB, SceneObject* own,
                           bool& direction);
  /// Position of the goal: way point `indexA` when `direction` is true, else `indexB`.
  static Vector3 WalkDirection(bool direction, std::span<const Ref<SceneObject>> wayPoints, int indexA, int indexB);
  /// Moves the stretch on by one point when the agent has reached its goal.
  static void PathCheck(std::span<const Ref<SceneObject>> wayPoints, int& indexA, int& indexB, bool direction,
                        SceneObject* own, NavMeshAgent* agent);
  /// While the agent walks: whether way point `aPointId` lies further from the bearing of `runObject` than
  /// `bPointId` (true: run to `aPointId`). Once arrived: `pathDirection`.
  static bool RunDirectionCheck(SceneObject* runObject, std::span<const Ref<SceneObject>> wayPoints, SceneObject* own,
                                int aPointId, int bPointId, bool pathDirection, NavMeshAgent* agent);
  /// (`start` + `next` + `lenght`) modulo `lenght`.
  static int NextInRange(int start, int next, int lenght);

  // ---- Perception and choice ----

  /// Whether `target` lies less than `fov`/2 off `own`'s forward axis.
  static bool ConeVisibility(SceneObject* target, float fov, SceneObject* own);
  /// A view cone of `fov` degrees along `forward`, for testing many directions against it.
  struct Cone {
    Cone(Vector3 forward, float fov);
    /// Whether `toward` lies less than half the cone's angle off its axis (as Vector3::Angle measures).
    bool Holds(Vector3 toward) const;
    Vector3 forward;
    float sinHalf = 0, cosHalf = 1;
    bool none = false, all = false;  // a cone of no angle, or wider than every direction
  };
  /// The object nearest to `ownPosition` among those strictly nearer than `minimumDistance` (the earlier of
  /// equals); nullptr when none is.
  static SceneObject* GetNearestObject(Vector3 ownPosition, std::span<const Ref<SceneObject>> objects,
                                       float minimumDistance);
  /// The same choice among eating places, measured to each one's `slot`.
  static Item::RadialSlot* GetNearestRadialSlot(Vector3 ownPosition, std::span<Item::RadialSlot> objects,
                                                float minimumDistance);
  /// Aims `rotator` away from `escapeObject`, weaving with time; when the walkable surface ends within
  /// `farTest` × the marker's reach, turns it a further -85 degrees and returns whether the surface also
  /// ends within `nearTest` × that reach. `vector` is the marker ahead of `rotator`.
  static bool EscapeDirection(SceneObject* escapeObject, SceneObject* own, SceneObject* rotator, SceneObject* vector,
                              float sineAngle, float sineSpeed, float farTest, float nearTest);
  /// A percent roll: a random integer 0-99 at or below `percent`.
  static bool Dice(int percent);
  /// Adds `timeStep` to `counter`; whether it now is at least `time`.
  static bool Timer(float timeStep, float& counter, float time);
  /// Whether the current state of layer 0 is named `name`.
  static bool IsAnimating(Animator* animator, std::string_view name);

  // ---- Animation and display ----

  /// Resets every trigger of the controller, then sets `triggerName`.
  static void AnimationTrigger(std::string_view triggerName, Animator* anim);
  /// The hit flash: "_flash" 1 on the first renderer's materials (and the spark shown, sized 5 / (`hp` + 1))
  /// for `flashTime` seconds of frames, then back to 0. Start it on the component that owns it.
  static Task ShaderFlash(float flashTime, std::span<const Ref<Renderer>> renderers, Ref<Renderer> spark, int hp);
  /// Makes the own material copies that the hit flash writes to, so that the first hit in play makes none.
  /// Called on creation by the flash's owners.
  static void PrepareFlash(std::span<const Ref<Renderer>> renderers, const Ref<Renderer>& spark);

  // ---- Hits ----

  /// Delivers an attack to `selectedActor`'s hit record (only a switched-on actor whose `RayHit` is on a
  /// switched-on object): point at the actor, normal from `own` to the actor.
  static void HitTarget(SceneObject* selectedActor, float strenght, SceneObject* own, int damage);
  /// Launches `rigid` by a received hit: horizontally along the hit, upward by `vertical`, × the strength.
  /// An empty ray normal is repaired in the record first.
  static void GotHit(RayHit* rayHit, Rigidbody* rigid, float vertical);
  /// A blast at `position`: every collider of `mask` within `radius` that no `floorMask` collider shields
  /// gets a forced attack whose strength falls off by `explosionDecay`; a player caught in it slows time.
  static void Explosion(SceneObject* go, Vector3 position, float radius, float strenght, LayerMask mask,
                        LayerMask floorMask, const ValueCurve& explosionDecay, int explosionDamage,
                        float verticalOffset);

  // ---- Carrying and clean-up ----

  /// `caller` takes the item `selectedObject`, which is hung under `root` at its origin.
  static void GrabItem(SceneObject* caller, SceneObject* selectedObject, SceneObject* root);
  /// Lets go of the item, which becomes a top-level object where it is.
  static void DropItem(SceneObject* selectedObject);
  /// Switches `go` off and gives it back to pool `id`; an unpooled one (-1) is destroyed with a warning.
  static void RemoveFromPool(SceneObject* go, int id);
  /// Hangs `toParent` back under `go` (at its origin), detaches `toUnparent`, then RemoveFromPool.
  static void EnemyDeactivate(SceneObject* go, int id, SceneObject* toParent, SceneObject* toUnparent);
};

}  // namespace peck
