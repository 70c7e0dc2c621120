/*
 * Bakes a Recast/Detour surface, runs a Detour crowd on it and answers nearest-point and ray
 * queries. A requested bake is only noted; the next frame or surface query runs it, which builds
 * mesh, query and crowd in that order. Each frame then takes in hand-made moves, changed agent
 * settings and obstacle positions, steps the crowd, and writes the results back to the transforms.
 * Agents and obstacle discs share one slot-indexed crowd, so replacing the crowd makes stored
 * indices worthless: FreeCrowd resets them and RebuildCrowd places everyone again. An agent's
 * crowdIndex_ of -1 means it is registered but off the surface.
 */
#include "platform/navigation/Navigation.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationSurface.h"

namespace peck {

namespace {

// Detour and Recast allocate through the global operator new, so allocation counts see them too.
void* LibraryAlloc(size_t size, dtAllocHint) { return ::operator new(size, std::nothrow); }
void* RecastAlloc(size_t size, rcAllocHint) { return ::operator new(size, std::nothrow); }
// One release function serves both libraries because both allocation hooks draw from the same
// global operator new.
void LibraryFree(void* ptr) { ::operator delete(ptr); }

constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPoints = 256;
constexpr int kMaxRayPolys = 256;
// Must not exceed the length of NavMeshObstacle::discs_, which SyncObstacle fills up to this
// count.
constexpr int kMaxObstacleDiscs = 8;
constexpr int kInitialCrowdCapacity = 64;
// Doubles as the 16-bit limit on area masks: a mask of -1 is cut to 0xffff before it reaches a
// Detour filter.
constexpr unsigned short kAllFlags = 0xffff;
// Obstacle avoidance and separation are missing on purpose: Flags adds them per agent from the
// ranks of its neighbours.
constexpr std::uint8_t kBaseFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

// Keeps NaN and infinity out of Detour's searches. The infinite position of a failed query is
// turned away here too if a caller passes it back in.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

// Keeps the surface point nearest to a position among the polygons a box query touches.
class NearestPolygon : public dtPolyQuery {
 public:
  // Holds the pointer and the query reference without copying, so both must outlive the search.
  NearestPolygon(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}
  // Detour may hand over the polygons in several batches, so the best result lives in members and
  // carries over between calls. The strict comparison keeps the first of two equally near
  // polygons.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float closest[3];
      if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, closest, nullptr))) continue;
      const float d = dtVdistSqr(center_, closest);
      if (d < bestDistanceSqr) {
        bestDistanceSqr = d;
        best = refs[i];
        dtVcopy(point, closest);
      }
    }
  }
  // Stays 0 when no polygon was touched; callers test this before they read the point.
  dtPolyRef best = 0;
  float point[3] = {0, 0, 0};
  float bestDistanceSqr = FLT_MAX;

 private:
  const dtNavMeshQuery& query_;
  const float* center_;
};

// Who holds a crowd slot: an agent, or one disc of an obstacle's footprint.
struct CrowdUser {
  // Both pointers null marks a free slot; otherwise exactly one of them is set.
  NavMeshAgent* agent = nullptr;
  NavMeshObstacle* obstacle = nullptr;
};

}  // namespace

struct Navigation::Impl {
  explicit Impl(World& w) : world(w) { std::fill(std::begin(areaCost), std::end(areaCost), 1.0f); }
  // Freeing the crowd writes to the registered agents and obstacles, so those still in the lists
  // must be alive at this point.
  ~Impl() { FreeSurface(); }

  World& world;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int crowdCapacity = 0;
  int crowdUsed = 0;
  // Sized to the crowd's capacity, so an index handed out by the crowd can be used here directly.
  std::vector<CrowdUser> users;  // by crowd index

  NavMeshBuildSettings settings;
  int polygons = 0;
  std::string lastError;
  NavigationSurface* surface = nullptr;
  bool bakePending = false;

  float areaCost[kNavAreaCount];
  // Slot 0 admits all areas and is the fallback once the slots run out, so it must keep that
  // meaning.
  unsigned short filterFlags[DT_CROWD_MAX_QUERY_FILTER_TYPE] = {kAllFlags};
  int filterCount = 1;
  bool filterWarned = false;

  std::vector<NavMeshAgent*> agents;
  std::vector<NavMeshObstacle*> obstacles;
  // Agents and obstacles that exist, switched on or not: the lists and the crowd keep room for all of them.
  std::size_t agentsCounted = 0, obstaclesCounted = 0;

  // Takes the larger of registered and counted, and assumes the full eight discs per obstacle. Ten
  // agents and seven obstacles need 10 + 7 * 8 = 66 slots, which doubles a crowd of 64 to 128.
  int CrowdNeed() const {
    return static_cast<int>(std::max(agents.size(), agentsCounted) +
                            std::max(obstacles.size(), obstaclesCounted) * kMaxObstacleDiscs);
  }
  // Grows the crowd now (as objects are made) to hold every agent and obstacle disc there may be.
  void FitCrowd() {
    // Without a crowd there is nothing to grow: the next bake picks its capacity from the same
    // CrowdNeed.
    if (!crowd || CrowdNeed() <= crowdCapacity) return;
    int capacity = crowdCapacity;
    while (capacity < CrowdNeed()) capacity *= 2;
    RebuildCrowd(capacity);
  }
  // Starts at 1 so that a remainingEpoch_ of 0 can mean "not measured" and force a fresh
  // measurement.
  std::uint64_t epoch = 1;  // grows with every crowd step; remaining distances are measured once per step
  // Scratch space shared by all agents and rays, so path measurements and raycasts must not run at
  // the same time on several threads.
  float straight[kMaxStraightPoints * 3];
  dtPolyRef rayPolys[kMaxRayPolys];

  // ---- Filters ----

  void ApplyCosts(dtQueryFilter& filter) const {
    for (int a = 0; a < kNavAreaCount; ++a) filter.setAreaCost(a, areaCost[a]);
  }
  // Builds the filter from the current costs on each call, so a cost change reaches surface
  // queries without further work; only the crowd's own filters need to be updated.
  dtQueryFilter MakeFilter(int areaMask) const {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & kAllFlags));
    ApplyCosts(filter);
    return filter;
  }
  // Crowd filter slot for an area mask; slots are handed out once per distinct mask.
  int FilterSlot(int areaMask) {
    // Masks are compared after the cut to 16 bits, so two masks that differ only in higher bits
    // share a slot. Slots are not given back when agents leave.
    const unsigned short flags = static_cast<unsigned short>(areaMask & kAllFlags);
    for (int i = 0; i < filterCount; ++i)
      if (filterFlags[i] == flags) return i;
    if (filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
      if (!filterWarned)
        Debug::LogWarning("Navigation: more than 16 different agent area masks; extra masks walk all areas");
      filterWarned = true;
      return 0;
    }
    filterFlags[filterCount] = flags;
    // With no crowd yet the mask is just remembered, and RebuildCrowd configures the slot later.
    if (crowd) ConfigureFilter(filterCount);
    return filterCount++;
  }
  void ConfigureFilter(int slot) {
    dtQueryFilter* f = crowd->getEditableFilter(slot);
    f->setIncludeFlags(filterFlags[slot]);
    f->setExcludeFlags(0);
    ApplyCosts(*f);
  }

  // ---- Surface and crowd lifetime ----

  void FreeCrowd() {
    // Destinations are left untouched here, which lets RebuildCrowd request them again. Zeroing
    // discCount_ makes SyncObstacle add the discs afresh instead of moving slots that no longer
    // exist.
    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
    crowdCapacity = crowdUsed = 0;
    users.clear();
    for (NavMeshAgent* a : agents) {
      a->crowdIndex_ = -1;
      a->velocity_ = {};
    }
    for (NavMeshObstacle* o : obstacles) o->discCount_ = 0;
  }
  void FreeSurface() {
    // The crowd and the query both point into the mesh, so the mesh has to go last.
    FreeCrowd();
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
  }

  // Makes a crowd with room for `capacity` slots and puts every agent and obstacle in it again.
  void RebuildCrowd(int capacity) {
    // Capacity should cover everyone registered, because the loops at the end put all of them back
    // through AddToCrowd.
    FreeCrowd();
    crowd = dtAllocCrowd();
    // The crowd's proximity grid takes cells of three times this radius. Cells of about the neighbour
    // query's reach (8 radii) keep each query to a few cells: agent-sized cells made the grid walk a third
    // of a crowd frame.
    const float maxRadius = std::max(settings.agentRadius, 0.1f) * 4;
    if (!crowd || !crowd->init(capacity, maxRadius, mesh)) {
      Debug::LogError("Navigation: could not make a crowd of " + std::to_string(capacity) + " agents");
      if (crowd) dtFreeCrowd(crowd);
      // Leaves a plain null behind, which the entry points test before they touch the crowd.
      crowd = nullptr;
      return;
    }
    crowdCapacity = capacity;
    users.assign(static_cast<std::size_t>(capacity), CrowdUser{});
    // Starts from Detour's own values for set 0 and changes only four of them. MakeParams gives
    // agents avoidance type 0, so this one set governs all their steering.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;  // one refinement: pigeons need no finer steering, and sampling dominated
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    // A new crowd has default filters. The slots must get their masks back before agents that
    // refer to them by number walk again.
    for (int i = 0; i < filterCount; ++i) ConfigureFilter(i);
    for (NavMeshAgent* a : agents) PlaceAgent(*a, a->transform().Position(), true);
    for (NavMeshObstacle* o : obstacles) SyncObstacle(*o);
  }

  // Makes sure one more slot is free, growing the crowd when needed.
  bool ReserveSlot() {
    if (!crowd) return false;
    if (crowdUsed < crowdCapacity) return true;
    // Growing replaces the whole crowd, so slot indices and dtCrowdAgent pointers read before this
    // call no longer hold.
    RebuildCrowd(crowdCapacity * 2);
    return crowd && crowdUsed < crowdCapacity;
  }

  int AddToCrowd(const float* pos, const dtCrowdAgentParams& params, CrowdUser user) {
    if (!ReserveSlot()) return -1;
    const int idx = crowd->addAgent(pos, &params);
    if (idx < 0) return -1;
    users[static_cast<std::size_t>(idx)] = user;
    ++crowdUsed;
    return idx;
  }
  // Accepts -1 as nothing to do. The caller must clear its own copy of the index, since removing
  // the same slot twice would lower crowdUsed twice.
  void RemoveFromCrowd(int idx) {
    if (!crowd || idx < 0) return;
    crowd->removeAgent(idx);
    users[static_cast<std::size_t>(idx)] = {};
    --crowdUsed;
  }

  void RunPendingBake() {
    if (!bakePending) return;
    // Cleared before the bake, so a surface query made while baking does not start it again and a
    // failed bake is not retried every frame.
    bakePending = false;
    if (surface) surface->Bake();
  }

  // ---- Agents ----

  Vector3 FeetOf(const NavMeshAgent& a, Vector3 objectPosition) const { return objectPosition - Vector3(0, a.baseOffset, 0); }

  // The surface point an agent standing at `feet` would be placed on; 0 when none is near enough.
  dtPolyRef FindPlacement(const NavMeshAgent& a, Vector3 feet, float* point) const {
    // On a result of 0 the point may be unset, so callers must check the result before using it.
    if (!query || !Finite(feet)) return 0;
    const float r = std::max(a.radius, 0.05f);
    // These are half extents. An agent of radius 0.5 and height 2 is searched for within 1 m to
    // each side and 1 m up and down; very small agents still get 0.5 m.
    const float ext[3] = {std::max(2 * r, 0.5f), std::max(0.5f * a.height, 0.5f), std::max(2 * r, 0.5f)};
    const dtQueryFilter filter = MakeFilter(a.areaMask);
    dtPolyRef ref = 0;
    const float p[3] = {feet.x, feet.y, feet.z};
    // A failed search still reports success with ref 0 and leaves the point alone.
    if (dtStatusFailed(query->findNearestPoly(p, ext, &filter, &ref, point))) return 0;
    return ref;
  }

  std::uint8_t Flags(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0) return kBaseFlags | DT_CROWD_OBSTACLE_AVOIDANCE;
    // Detour has no priorities: an agent whose every neighbour ranks below it keeps its line (no avoidance),
    // one with a higher-ranked neighbour also steers apart (separation), so the lower rank gives way.
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    // Neighbours are those found by the last crowd step; with none, the agent does not lead and
    // keeps avoidance on. With priorities 10 and 50 side by side, the 10 leads and drops
    // avoidance, while the 50 gets avoidance and separation. Equal priorities both avoid and
    // neither yields.
    bool leads = ag->nneis > 0, yields = false;
    for (int i = 0; i < ag->nneis; ++i) {
      const CrowdUser& u = users[static_cast<std::size_t>(ag->neis[i].idx)];
      if (!u.agent) {
        leads = false;  // obstacles are always avoided
        continue;
      }
      if (u.agent->avoidancePriority <= a.avoidancePriority) leads = false;
      if (u.agent->avoidancePriority < a.avoidancePriority) yields = true;
    }
    std::uint8_t flags = kBaseFlags;
    if (!leads) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (yields) flags |= DT_CROWD_SEPARATION;
    return flags;
  }

  float MaxSpeed(const NavMeshAgent& a) const {
    // Stopping only brings the top speed to zero, so the target and path stay in the crowd and the
    // agent walks on once isStopped is cleared.
    return a.isStopped ? 0.0f : std::min(std::max(a.speed, 0.0f), a.speedCap_);
  }

  dtCrowdAgentParams MakeParams(NavMeshAgent& a, std::uint8_t flags) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = MaxSpeed(a);
    // With a radius of 0.5 this looks 4 m around for neighbours, and the next line lets path
    // shortcuts reach 15 m.
    p.collisionQueryRange = p.radius * 8.0f;  // neighbours within 8 radii are steered around
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = flags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(FilterSlot(a.areaMask));
    // Apart from the speed, the raw fields are remembered rather than the clamped ones, because
    // SyncParams compares against raw fields. A radius of 0 stored as 0.01 would look changed on
    // every frame.
    a.appliedSpeed_ = p.maxSpeed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedAreaMask_ = a.areaMask;
    a.appliedFlags_ = flags;
    return p;
  }

  // Hands changed fields to the crowd.
  void SyncParams(NavMeshAgent& a) {
    // The agent must hold a slot here. Flags is worked out first because a change among the
    // neighbours alone is reason enough to send new parameters.
    const std::uint8_t flags = Flags(a);
    if (a.appliedSpeed_ == MaxSpeed(a) && a.appliedAcceleration_ == a.acceleration && a.appliedRadius_ == a.radius &&
        a.appliedHeight_ == a.height && a.appliedAreaMask_ == a.areaMask && a.appliedFlags_ == flags)
      return;
    const dtCrowdAgentParams p = MakeParams(a, flags);
    crowd->updateAgentParameters(a.crowdIndex_, &p);
  }

  void WritePose(NavMeshAgent& a, const float* feet) {
    Transform& t = a.transform();
    t.SetPosition(Vector3(feet[0], feet[1] + a.baseOffset, feet[2]));
    // Read after the position is set, so the service's own write is not taken for a move by hand
    // in FollowManualMove.
    a.poseVersion_ = t.Version();
  }

  // Puts the agent on the surface near `where` (its object's position), or leaves it off when nothing is near.
  bool PlaceAgent(NavMeshAgent& a, Vector3 where, bool keepDestination) {
    if (a.crowdIndex_ >= 0) RemoveFromCrowd(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.velocity_ = {};
    a.remainingEpoch_ = 0;
    // Recorded even if placement fails below, so an agent far from the surface is not searched for
    // every frame, only after its object moves again.
    a.poseVersion_ = a.transform().Version();
    float point[3];
    if (!crowd || !FindPlacement(a, FeetOf(a, where), point)) return false;
    // A fresh slot has no neighbours yet, so avoidance starts switched on and SyncParams refines
    // the flags later.
    const dtCrowdAgentParams p = MakeParams(a, kBaseFlags | DT_CROWD_OBSTACLE_AVOIDANCE);
    const int idx = AddToCrowd(point, p, CrowdUser{&a, nullptr});
    if (idx < 0) return false;
    a.crowdIndex_ = idx;
    WritePose(a, point);
    // A destination with no surface point near it any more is dropped, while the agent itself
    // stays placed.
    if (keepDestination && a.hasDestination_ && !RequestTarget(a, a.destination_)) a.hasDestination_ = false;
    return true;
  }

  // Notices an object moved by hand since the service last placed it, and places the agent there.
  void FollowManualMove(NavMeshAgent& a) {
    // Placement gives the agent a new slot, so its path is planned anew from where the object was
    // put.
    if (a.transform().Version() != a.poseVersion_) PlaceAgent(a, a.transform().Position(), true);
  }

  bool RequestTarget(NavMeshAgent& a, Vector3 target) {
    const float r = std::max(a.radius, 0.05f);
    // Wider than the placement box, so a target slightly off the surface still counts: radius 0.5
    // and height 2 search 2 m sideways and 4 m up and down.
    const float ext[3] = {std::max(4 * r, 2.0f), std::max(2 * a.height, 4.0f), std::max(4 * r, 2.0f)};
    const dtQueryFilter filter = MakeFilter(a.areaMask);
    const float p[3] = {target.x, target.y, target.z};
    dtPolyRef ref = 0;
    float point[3];
    // Detour can report success without finding a polygon, so the reference is checked as well as
    // the status.
    if (dtStatusFailed(query->findNearestPoly(p, ext, &filter, &ref, point)) || !ref) return false;
    // A slot just added has target state NONE, so after a re-placement the check below lets the
    // request through even though hasDestination_ is still set. The squared limit of 1e-4 treats
    // points within 1 cm as the same.
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    // Asking again for the same point keeps the path in hand instead of planning it anew.
    const bool same = a.hasDestination_ && ag->targetRef == ref && dtVdistSqr(ag->targetPos, point) < 1e-4f &&
                      ag->targetState != DT_CROWDAGENT_TARGET_FAILED && ag->targetState != DT_CROWDAGENT_TARGET_NONE;
    if (!same && !crowd->requestMoveTarget(a.crowdIndex_, ref, point)) return false;
    a.hasDestination_ = true;
    // Keeps the point on the surface rather than the one asked for, so later re-placements search
    // from a spot known to have been on it.
    a.destination_ = ToVector(point);
    // Lifts the braking cap left from the previous destination; UpdateBraking sets a new one after
    // a later step.
    a.speedCap_ = Mathf::Infinity;
    a.remainingEpoch_ = 0;
    return true;
  }

  bool Pending(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !a.hasDestination_ || !crowd) return false;
    const unsigned char s = crowd->getAgent(a.crowdIndex_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
  }

  // Length of the straight path through the agent's corridor to its end.
  float MeasureRemaining(NavMeshAgent& a) {
    // Several callers may ask within one step, UpdateBraking and RemainingDistance among them;
    // only the first pays for the path search. An infinite result is remembered too.
    if (a.remainingEpoch_ == epoch) return a.remaining_;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    float length = Mathf::Infinity;
    const int n = ag->corridor.getPathCount();
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && n > 0) {
      const float* start = ag->corridor.getPos();
      const float* end = ag->corridor.getTarget();
      int count = 0;
      const dtStatus status = query->findStraightPath(start, end, ag->corridor.getPath(), n, straight, nullptr,
                                                      nullptr, &count, kMaxStraightPoints);
      if (dtStatusFailed(status) || count == 0) {
        // When no corner list can be had, the straight distance stands in; it may be shorter than
        // the real way.
        length = dtVdist(start, end);
      } else {
        length = 0;
        const float* prev = start;
        for (int i = 0; i < count; ++i) {
          length += dtVdist(prev, &straight[i * 3]);
          prev = &straight[i * 3];
        }
        length += dtVdist(prev, end);  // nonzero only when the buffer ran out
      }
    }
    a.remaining_ = length;
    a.remainingEpoch_ = epoch;
    return length;
  }

  // Caps the speed of an agent near its destination so that, braking at its acceleration, it comes to rest
  // just inside its stopping distance.
  void UpdateBraking(NavMeshAgent& a) {
    // Uses v = sqrt(2 * a * s). With speed 4, acceleration 8 and stopping distance 1, braking
    // starts to matter within 1 + 16 / 16 = 2 m. At 1.5 m left the slack is 0.5 and the cap about
    // 2.83; at 1 m or less it is 0.
    float cap = Mathf::Infinity;
    // A stopping distance of zero, or a path still being planned, leaves the cap infinite.
    if (a.hasDestination_ && a.stoppingDistance > 0 && !Pending(a)) {
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
      const float accel = std::max(a.acceleration, 0.01f);
      const float reach = a.stoppingDistance + a.speed * a.speed / (2 * accel);
      // The straight line is never longer than the path: measure the path only when it can matter.
      if (dtVdist(ag->npos, ag->corridor.getTarget()) <= reach) {
        const float slack = MeasureRemaining(a) - a.stoppingDistance;
        // A small least speed makes sure the agent gets inside rather than creeping up to the line.
        cap = slack <= 0 ? 0.0f : std::max(std::sqrt(2 * accel * slack), 0.1f);
      }
    }
    if (cap != a.speedCap_) {
      // Sends the new cap to the crowd at once, ready for its next step.
      a.speedCap_ = cap;
      SyncParams(a);
    }
  }

  void Steer(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    // The crowd sets this state when an agent no longer stands on a valid polygon. The agent gives
    // up its slot and stays off the surface until it is placed again, for instance after its
    // object is moved.
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
      RemoveFromCrowd(a.crowdIndex_);
      a.crowdIndex_ = -1;
      a.velocity_ = {};
      return;
    }
    a.velocity_ = ToVector(ag->vel);
    Transform& t = a.transform();
    if (a.updateRotation && dt > 0) {
      const Vector3 flat{ag->vel[0], 0, ag->vel[2]};
      // The limit is a squared speed, so below 0.01 m/s the agent keeps its facing instead of
      // turning after a direction that is mostly noise.
      if (flat.SqrMagnitude() > 1e-4f) {
        const Quaternion goal = Quaternion::LookRotation(flat);
        t.SetRotation(Quaternion::RotateTowards(t.Rotation(), goal, std::max(a.angularSpeed, 0.0f) * dt));
      }
    }
    // Comes after the rotation, so the version recorded covers both changes.
    WritePose(a, ag->npos);
  }

  // ---- Obstacles ----

  // Covers the obstacle's horizontal footprint with up to eight discs and keeps them where the object is.
  void SyncObstacle(NavMeshObstacle& o) {
    if (!crowd) return;
    const Transform& t = o.transform();
    const Vector3 c = t.TransformPoint(o.center);
    const Vector3 scale = t.LossyScale();
    float halfLong, halfShort, height;
    Vector3 longAxis{1, 0, 0};
    if (o.shape == NavMeshObstacleShape::Cylinder) {
      halfLong = halfShort = std::abs(o.radius) * std::max(std::abs(scale.x), std::abs(scale.z));
      height = std::abs(o.height * scale.y);
    } else {
      const float hx = std::abs(o.size.x * scale.x) * 0.5f, hz = std::abs(o.size.z * scale.z) * 0.5f;
      Vector3 right = t.Rotation() * Vector3::Right(), forward = t.Rotation() * Vector3::Forward();
      // Flattening to the ground plane lets a tilted box still give a horizontal direction. If the
      // long axis points almost straight up, nearly nothing is left of it and the fallback below
      // is used.
      right.y = forward.y = 0;
      if (hx >= hz) {
        halfLong = hx, halfShort = hz, longAxis = right;
      } else {
        halfLong = hz, halfShort = hx, longAxis = forward;
      }
      longAxis = longAxis.SqrMagnitude() > 1e-8f ? longAxis.Normalized() : Vector3::Right();
      height = std::abs(o.size.y * scale.y);
    }
    // Keeps the division below finite for an obstacle of no width.
    halfShort = std::max(halfShort, 0.01f);
    // A box of 4 by 1 m has halves 2 and 0.5, so four discs. The small subtraction stops rounding
    // noise in an exact ratio from adding a fifth. Longer shapes stop at eight discs, each
    // covering a longer piece.
    const int count = std::clamp(static_cast<int>(std::ceil(halfLong / halfShort - 1e-3f)), 1, kMaxObstacleDiscs);
    const float piece = halfLong / static_cast<float>(count);
    // Half the diagonal of one piece, so the disc reaches its corners: pieces of half length 0.5
    // and half width 0.5 give about 0.707.
    const float discRadius = std::sqrt(halfShort * halfShort + piece * piece);
    // With an unchanged count the slots are kept and only moved, so an obstacle that merely moves
    // does not churn the crowd.
    if (count != o.discCount_) {
      RemoveDiscs(o);
      for (int i = 0; i < count; ++i) {
        dtCrowdAgentParams p{};
        p.radius = discRadius;
        p.height = std::max(height, 0.01f);
        p.collisionQueryRange = discRadius;
        p.pathOptimizationRange = discRadius;
        const float pos[3] = {c.x, c.y, c.z};
        const int idx = AddToCrowd(pos, p, CrowdUser{nullptr, &o});
        // What was added so far stays in use. The count then differs from the wanted one, so the
        // next sync tries again.
        if (idx < 0) break;
        o.discs_[o.discCount_++] = idx;
      }
    }
    // Discs never walk: as stranded crowd members they stay where they are put, and walking agents
    // avoid and collide with them. Neighbour tests compare feet heights, so the disc stands as far below
    // its centre as a walking agent's feet are below the agent's centre.
    const float feetOffset = 0.5f * std::max(settings.agentHeight, 0.01f);
    for (int i = 0; i < o.discCount_; ++i) {
      dtCrowdAgent* ag = crowd->getEditableAgent(o.discs_[i]);
      // Centres lie at the middle of each piece: for half length 2 and four pieces of half length
      // 0.5 they fall at -1.5, -0.5, 0.5 and 1.5 along the axis.
      const Vector3 p = c + longAxis * (-halfLong + piece * static_cast<float>(2 * i + 1));
      dtVset(ag->npos, p.x, p.y - feetOffset, p.z);
      // Zero velocities make steering treat the disc as standing still, even while its object
      // moves.
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      ag->state = DT_CROWDAGENT_STATE_INVALID;
      // Written straight into the slot, so a change of size or scale takes effect without taking
      // new slots.
      ag->params.radius = discRadius;
      ag->params.height = std::max(height, 0.01f);
    }
  }
  void RemoveDiscs(NavMeshObstacle& o) {
    for (int i = 0; i < o.discCount_; ++i) RemoveFromCrowd(o.discs_[i]);
    o.discCount_ = 0;
  }
};

// ---------------------------------------------------------------------------------------------------------

Navigation::Navigation(World& world) : impl_(std::make_unique<Impl>(world)) {
  // A function-local static runs this once per process. It has to come before the first library
  // allocation, or memory from the default allocator would be released through the wrong function.
  static const bool allocatorsSet = [] {
    dtAllocSetCustom(&LibraryAlloc, &LibraryFree);
    rcAllocSetCustom(&RecastAlloc, &LibraryFree);
    return true;
  }();
  (void)allocatorsSet;
  impl_->agents.reserve(64);
  impl_->obstacles.reserve(16);
}

Navigation::~Navigation() = default;

Navigation& Navigation::Current() { return World::Current().Service<Navigation>(); }

bool Navigation::Bake(const NavMeshBuilder& geometry, const NavMeshBuildSettings& settings) {
  Impl& m = *impl_;
  // Drops a waiting request, so it cannot replace this surface on the next frame.
  m.bakePending = false;
  // The old surface goes before the new one is made, so a failed bake leaves agents off the
  // surface rather than on the old one.
  m.FreeSurface();
  navdetail::BakeOutput out = navdetail::BakeNavMesh(geometry, settings);
  if (!out.mesh) {
    m.lastError = out.error;
    Debug::LogError("Navigation: the walkable surface was not baked: " + out.error);
    return false;
  }
  m.lastError.clear();
  // From here on FreeSurface is responsible for the mesh.
  m.mesh = out.mesh;
  m.settings = settings;
  m.polygons = out.polygons;
  m.query = dtAllocNavMeshQuery();
  if (!m.query || dtStatusFailed(m.query->init(m.mesh, kQueryNodes))) {
    m.lastError = "out of memory for surface queries";
    Debug::LogError("Navigation: " + m.lastError);
    m.FreeSurface();
    return false;
  }
  const int needed = m.CrowdNeed();
  int capacity = kInitialCrowdCapacity;
  while (capacity < needed) capacity *= 2;
  m.RebuildCrowd(capacity);
  return m.crowd != nullptr;
}

void Navigation::Clear() {
  // Without this the next frame or query would bake the surface straight back.
  impl_->bakePending = false;
  impl_->FreeSurface();
}

bool Navigation::HasSurface() {
  impl_->RunPendingBake();
  return impl_->mesh != nullptr;
}

const NavMeshBuildSettings& Navigation::Settings() const { return impl_->settings; }
int Navigation::PolygonCount() const { return impl_->polygons; }
const std::string& Navigation::LastBakeError() const { return impl_->lastError; }
int Navigation::CrowdSize() const { return impl_->crowdUsed; }

void Navigation::SetAreaCost(int area, float cost) {
  // Written as a negated comparison so that a NaN cost is refused too.
  if (area < 0 || area >= kNavAreaCount || !(cost > 0)) {
    Debug::LogWarning("Navigation: SetAreaCost needs an area 0.." + std::to_string(kNavAreaCount - 1) +
                      " and a positive cost");
    return;
  }
  Impl& m = *impl_;
  // The crowd's filters hold their own copies of the costs, so each slot in use is filled again.
  m.areaCost[area] = cost;
  if (m.crowd)
    for (int i = 0; i < m.filterCount; ++i) m.ConfigureFilter(i);
}

float Navigation::GetAreaCost(int area) const {
  return area >= 0 && area < kNavAreaCount ? impl_->areaCost[area] : 0.0f;
}

bool Navigation::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  Impl& m = *impl_;
  m.RunPendingBake();
  if (!m.query || !Finite(sourcePosition) || !(maxDistance >= 0)) return false;
  // An infinite distance is allowed and becomes a box of a thousand kilometres, which keeps the
  // box arithmetic finite.
  const float d = std::min(maxDistance, 1e6f);
  const float center[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
  const float ext[3] = {d, d, d};
  const dtQueryFilter filter = m.MakeFilter(areaMask);
  NearestPolygon nearest(*m.query, center);
  m.query->queryPolygons(center, ext, &filter, &nearest);
  // The box reaches further at its corners than the distance asked for: with 1 m, a corner is
  // about 1.73 m away. Such points are discarded here.
  if (!nearest.best || nearest.bestDistanceSqr > d * d) return false;
  unsigned char area = 0;
  m.mesh->getPolyArea(nearest.best, &area);
  hit.position = ToVector(nearest.point);
  hit.normal = Vector3::Up();
  hit.distance = std::sqrt(nearest.bestDistanceSqr);
  // Turns an area number into its mask bit, so area 3 gives 8.
  hit.mask = 1 << area;
  hit.hit = true;
  return true;
}

bool Navigation::Raycast(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshHit& hit) {
  hit = NavMeshHit{};
  Impl& m = *impl_;
  m.RunPendingBake();
  if (!m.query || !Finite(sourcePosition) || !Finite(targetPosition)) {
    // A position that is not finite is not copied; the result then keeps its infinite default.
    if (Finite(sourcePosition)) hit.position = sourcePosition;
    hit.distance = 0;
    hit.hit = true;
    return true;
  }
  const dtQueryFilter filter = m.MakeFilter(areaMask);
  const float src[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
  const float r = std::max(m.settings.agentRadius, 0.1f);
  const float ext[3] = {r, std::max(m.settings.agentHeight, 0.5f), r};
  NearestPolygon start(*m.query, src);
  m.query->queryPolygons(src, ext, &filter, &start);
  // A start with no allowed polygon nearby is reported as cut at once, with mask 0 and distance 0.
  if (!start.best) {
    hit.position = sourcePosition;
    hit.distance = 0;
    hit.hit = true;
    return true;
  }
  const float end[3] = {targetPosition.x, targetPosition.y, targetPosition.z};
  dtRaycastHit ray{};
  ray.path = m.rayPolys;
  ray.maxPath = kMaxRayPolys;
  if (dtStatusFailed(m.query->raycast(start.best, start.point, end, &filter, 0, &ray))) {
    hit.position = ToVector(start.point);
    hit.distance = 0;
    hit.hit = true;
    return true;
  }
  const dtPolyRef last = ray.pathCount > 0 ? ray.path[ray.pathCount - 1] : start.best;
  float point[3];
  // Detour leaves t at FLT_MAX when the ray reaches its end uncut; otherwise t is the fraction
  // travelled, so 0.25 of an 8 m ray stops at 2 m.
  if (ray.t == FLT_MAX) {
    dtVcopy(point, end);
  } else {
    dtVlerp(point, start.point, end, ray.t);
    hit.normal = ToVector(ray.hitNormal);
    hit.hit = true;
  }
  float h = 0;
  // The ray runs in the horizontal plane, so the height comes from the last polygon crossed. If
  // that fails, the height computed above stays.
  if (dtStatusSucceed(m.query->getPolyHeight(last, point, &h))) point[1] = h;
  unsigned char area = 0;
  m.mesh->getPolyArea(last, &area);
  hit.position = ToVector(point);
  // Measured from the snapped start on the surface, not from the position passed in.
  hit.distance = dtVdist(start.point, point);
  hit.mask = 1 << area;
  return hit.hit;
}

void Navigation::OnFrame(float deltaTime) {
  Impl& m = *impl_;
  m.RunPendingBake();
  if (!m.crowd) return;
  // Moves by hand come before the settings, because a re-placed agent already received its current
  // settings with its new slot.
  for (std::size_t i = 0; i < m.agents.size(); ++i) {
    NavMeshAgent& a = *m.agents[i];
    m.FollowManualMove(a);
    if (a.crowdIndex_ >= 0) m.SyncParams(a);
  }
  for (NavMeshObstacle* o : m.obstacles) m.SyncObstacle(*o);
  // With time standing still, objects moved by hand are still placed and obstacles updated, but
  // nobody walks.
  if (deltaTime <= 0) return;
  m.crowd->update(deltaTime, nullptr);
  // Must follow the step, so distances measured before it are not reused for the new positions.
  ++m.epoch;
  for (std::size_t i = 0; i < m.agents.size(); ++i) {
    NavMeshAgent& a = *m.agents[i];
    if (a.crowdIndex_ < 0) continue;
    m.Steer(a, deltaTime);
    // Checked again because Steer may just have taken the slot away.
    if (a.crowdIndex_ >= 0) m.UpdateBraking(a);
  }
}

// ---- Agents ----

void Navigation::AddAgent(NavMeshAgent& agent) {
  Impl& m = *impl_;
  m.agents.push_back(&agent);
  agent.registered_ = true;
  agent.hasDestination_ = false;
  agent.speedCap_ = Mathf::Infinity;
  // With a bake waiting, placement is left to RebuildCrowd; placing now would use the surface
  // about to be replaced.
  if (!m.bakePending) m.PlaceAgent(agent, agent.transform().Position(), false);
}

void Navigation::RemoveAgent(NavMeshAgent& agent) {
  Impl& m = *impl_;
  if (agent.crowdIndex_ >= 0) m.RemoveFromCrowd(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agent.registered_ = false;
  agent.hasDestination_ = false;
  agent.velocity_ = {};
  auto it = std::find(m.agents.begin(), m.agents.end(), &agent);
  if (it != m.agents.end()) m.agents.erase(it);
}

bool Navigation::IsOnSurface(NavMeshAgent& agent) {
  Impl& m = *impl_;
  if (!agent.registered_) return false;
  m.RunPendingBake();
  // More than a plain question: it may run a bake and re-place the agent. The methods below rely
  // on it to leave crowdIndex_ valid for the crowd.
  if (m.crowd) m.FollowManualMove(agent);
  return agent.crowdIndex_ >= 0;
}

bool Navigation::SetDestination(NavMeshAgent& agent, Vector3 target) {
  // The surface check comes first because RequestTarget uses the query, crowd and slot without
  // testing them.
  if (!IsOnSurface(agent) || !Finite(target)) return false;
  return impl_->RequestTarget(agent, target);
}

bool Navigation::Warp(NavMeshAgent& agent, Vector3 position) {
  Impl& m = *impl_;
  if (!agent.registered_) return false;
  m.RunPendingBake();
  float point[3];
  // Tried before anything changes, so a warp to a place without surface leaves the agent where it
  // was, with its destination intact.
  if (!m.crowd || !m.FindPlacement(agent, m.FeetOf(agent, position), point)) return false;
  agent.hasDestination_ = false;
  agent.speedCap_ = Mathf::Infinity;
  return m.PlaceAgent(agent, position, false);
}

void Navigation::ResetPath(NavMeshAgent& agent) {
  Impl& m = *impl_;
  if (agent.crowdIndex_ >= 0 && m.crowd) m.crowd->resetMoveTarget(agent.crowdIndex_);
  agent.hasDestination_ = false;
  agent.speedCap_ = Mathf::Infinity;
  agent.remainingEpoch_ = 0;
}

bool Navigation::PathPending(const NavMeshAgent& agent) const { return impl_->Pending(agent); }

float Navigation::RemainingDistance(NavMeshAgent& agent) {
  if (!IsOnSurface(agent)) return Mathf::Infinity;
  if (!agent.hasDestination_) return 0;
  // Infinity while planning keeps a caller that compares the distance with a small limit from
  // taking the agent as arrived too early.
  if (impl_->Pending(agent)) return Mathf::Infinity;
  return impl_->MeasureRemaining(agent);
}

// ---- Obstacles ----

void Navigation::AddObstacle(NavMeshObstacle& obstacle) {
  Impl& m = *impl_;
  m.obstacles.push_back(&obstacle);
  obstacle.registered_ = true;
  // Indices from an earlier registration are not reused; SyncObstacle takes new slots, or none
  // until a crowd exists.
  obstacle.discCount_ = 0;
  m.SyncObstacle(obstacle);
}

void Navigation::CountObstacle() {
  Impl& m = *impl_;
  ++m.obstaclesCounted;
  // Grows at least twofold, so making many obstacles one by one moves the list rarely: the 17th,
  // with room for 16, reserves 32.
  if (m.obstacles.capacity() < m.obstaclesCounted) m.obstacles.reserve(std::max(m.obstaclesCounted, 2 * m.obstacles.capacity()));
  m.FitCrowd();
}

void Navigation::UncountObstacle() {
  // The count is unsigned, so it stops at zero instead of wrapping round. List and crowd keep
  // their size.
  if (impl_->obstaclesCounted > 0) --impl_->obstaclesCounted;
}

void Navigation::CountAgent() {
  Impl& m = *impl_;
  ++m.agentsCounted;
  if (m.agents.capacity() < m.agentsCounted) m.agents.reserve(std::max(m.agentsCounted, 2 * m.agents.capacity()));
  m.FitCrowd();
}

void Navigation::UncountAgent() {
  if (impl_->agentsCounted > 0) --impl_->agentsCounted;
}

void Navigation::RemoveObstacle(NavMeshObstacle& obstacle) {
  Impl& m = *impl_;
  // Must happen while the obstacle still exists, or the crowd's users would keep a pointer to it.
  m.RemoveDiscs(obstacle);
  obstacle.registered_ = false;
  auto it = std::find(m.obstacles.begin(), m.obstacles.end(), &obstacle);
  if (it != m.obstacles.end()) m.obstacles.erase(it);
}

// ---- Surfaces ----

void Navigation::RequestBake(NavigationSurface& surface) {
  Impl& m = *impl_;
  if (m.surface && m.surface != &surface)
    Debug::LogWarning("Navigation: a second walkable surface (" + std::string(surface.Name()) +
                      ") replaces the one of " + std::string(m.surface->Name()));
  m.surface = &surface;
  // Several requests before the next frame or query lead to one bake, of the surface named last.
  m.bakePending = true;
}

void Navigation::SurfaceGone(NavigationSurface& surface) {
  Impl& m = *impl_;
  // A surface that was already replaced may go without touching the one now in use.
  if (m.surface != &surface) return;
  m.surface = nullptr;
  m.bakePending = false;
  m.FreeSurface();
}

}  // namespace peck
