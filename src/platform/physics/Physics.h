#pragma once
// Queries against the current world's colliders: rays, lines, sphere sweeps and sphere overlaps.

#include <vector>

#include "platform/Math.h"
#include "platform/LayerMask.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class Collider;

/// Static queries of the current world's physics. Each takes a layer mask (colliders on other layers are
/// not seen) and a choice about trigger volumes. Queries see every collider where its transform is now and
/// on its current layer; new colliders are seen at once; edits of a collider's shape fields (size, radius,
/// ...) or trigger flag while it stays where it is are seen from the next physics step (or its next move).
/// Box edges are rounded by 5 mm (Bullet's collision margin), which shows in sweeps that meet an edge.
///
/// Start inside: a ray or line starting inside a box, sphere or capsule does not hit it (it hits a mesh
/// surface it crosses). A sphere sweep does not report colliders that the sphere already overlaps at its
/// start (`SphereCast`); `SphereCastAll` lists them first, at distance 0 with the normal facing back along
/// the sweep and the point on the collider nearest to the sweep's origin (or the origin when that lies
/// inside). "All" queries write into caller-owned vectors (cleared first; no allocation once they have
/// grown), one entry per collider, sorted by distance (nearest first, ties in a stable order).
class Physics {
 public:
  /// Largest distance a query reaches (rays with an infinite length stop here), metres.
  static constexpr float kMaxDistance = 100000.0f;

  /// Whether queries with QueryTriggerInteraction::UseGlobal hit triggers (default true). Per world.
  static bool QueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  /// The world's gravity (from its project settings), m/s².
  static Vector3 Gravity();
  static void SetGravity(Vector3 gravity);

  /// Nearest hit of the ray from `origin` along `direction` (normalised here) within `maxDistance`.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      LayerMask layerMask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      LayerMask layerMask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider the ray crosses, nearest first; returns the count.
  static int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& results,
                        float maxDistance = Mathf::Infinity, LayerMask layerMask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Nearest hit on the straight line from `start` to `end`.
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask layerMask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(Vector3 start, Vector3 end, LayerMask layerMask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Nearest hit of a sphere of `radius` swept from `origin` along `direction` up to `maxDistance`.
  /// `hit.point` is where the sphere touches the collider; `hit.distance` how far the sphere's centre travelled.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, LayerMask layerMask = LayerMask::Everything(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every collider the swept sphere touches, one entry per collider, nearest first; returns the count.
  static int SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& results,
                           float maxDistance = Mathf::Infinity, LayerMask layerMask = LayerMask::Everything(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Every collider that overlaps the sphere (touching counts), once each, in a stable order; returns the count.
  static int OverlapSphere(Vector3 position, float radius, std::vector<Collider*>& results,
                           LayerMask layerMask = LayerMask::Everything(),
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Whether any collider overlaps the sphere.
  static bool CheckSphere(Vector3 position, float radius, LayerMask layerMask = LayerMask::Everything(),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Appends the world triangles of every enabled, solid, static collider on the layers of `layerMask`
  /// (see Collider::AppendWorldTriangles): the level geometry, for baking walkable surfaces.
  static void AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices,
                                   LayerMask layerMask = LayerMask::Everything());
};

}  // namespace peck
