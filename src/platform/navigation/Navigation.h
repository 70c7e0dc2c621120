#pragma once
// The navigation service: the walkable surface of the loaded level, the agents walking it, the obstacles they
// steer around, and queries on the surface.

#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace peck {

class NavMeshAgent;
class NavMeshObstacle;
class NavigationSurface;

/// Result of a surface query. When nothing was found the position has +infinity components.
struct NavMeshHit {
  Vector3 position{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  /// Normal of the surface edge that was hit (horizontal), or zero.
  Vector3 normal{};
  /// Metres from the query's start to `position`.
  float distance = Mathf::Infinity;
  /// Area bit (1 << area) of the polygon at `position`, 0 when none.
  int mask = 0;
  /// Whether a surface point was found (sampling) or an edge cut the ray (raycast).
  bool hit = false;
};

/// One per world, made on first use. Bakes the surface a `NavigationSurface` asks for (lazily: at the next
/// frame or query), moves every `NavMeshAgent` each frame with the scaled frame time, and answers queries.
/// Area masks select area types by bit (kNavAllAreas for all).
class Navigation : public WorldService {
 public:
  explicit Navigation(World& world);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  /// The service of the current world.
  static Navigation& Current();

  // ---- The surface ----

  /// Bakes the surface from `geometry` now, replacing the current one, and places every agent again.
  /// On failure logs the reason, keeps no surface and returns false.
  bool Bake(const NavMeshBuilder& geometry, const NavMeshBuildSettings& settings);
  /// Removes the surface; agents are off it until the next bake.
  void Clear();
  /// Whether a surface exists (a pending bake runs first).
  bool HasSurface();
  /// Measurements of the current surface.
  const NavMeshBuildSettings& Settings() const;
  /// Polygons of the current surface (0 without one).
  int PolygonCount() const;
  /// Why the last bake failed, or "".
  const std::string& LastBakeError() const;

  /// Traversal cost per metre of an area type (default 1; at least 1 keeps paths shortest-first).
  void SetAreaCost(int area, float cost);
  float GetAreaCost(int area) const;

  // ---- Queries ----

  /// Finds the surface point nearest to `sourcePosition` within `maxDistance` metres on an area of `areaMask`.
  /// Returns false, with +infinity in `hit.position`, when there is none.
  bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  /// Traces a straight line over the surface (in the horizontal plane) from the surface point under
  /// `sourcePosition` toward `targetPosition`. Returns true when an edge of the surface (its border, a hole,
  /// or an area outside `areaMask`) cuts it; `hit` holds where. A start off the surface counts as cut there.
  bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshHit& hit);

  // ---- Frame ----

  /// Bakes a pending surface, places new or moved agents and obstacles, steps the crowd by `deltaTime`
  /// (scaled seconds) and writes the agents' poses to their objects.
  void OnFrame(float deltaTime) override;

  /// Agents and obstacle discs the crowd holds now (for benchmarks and tests).
  int CrowdSize() const;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  friend class NavigationSurface;

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  bool SetDestination(NavMeshAgent& agent, Vector3 target);
  bool Warp(NavMeshAgent& agent, Vector3 position);
  void ResetPath(NavMeshAgent& agent);
  bool IsOnSurface(NavMeshAgent& agent);
  bool PathPending(const NavMeshAgent& agent) const;
  float RemainingDistance(NavMeshAgent& agent);

  void AddObstacle(NavMeshObstacle& obstacle);
  void RemoveObstacle(NavMeshObstacle& obstacle);
  // Agents and obstacles that exist, switched on or not (from their attach moments): the lists and the crowd
  // keep room for all of them, so that switching one on in play grows nothing.
  void CountObstacle();
  void UncountObstacle();
  void CountAgent();
  void UncountAgent();

  void RequestBake(NavigationSurface& surface);
  void SurfaceGone(NavigationSurface& surface);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace peck
