// The navigation service: baking, agents walking, priorities, obstacles, and surface queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSurface.h"

namespace peck {
namespace {

// A float on purpose: 1 / kFps is then about 0.0167 s, where an int would divide to 0 and give
// frames of no length.
constexpr float kFps = 60;

// Each test gets a fresh fixture and so its own world. The usual order is to fill a builder, bake
// it, spawn an agent, give it a destination and then run frames: a destination set before the
// agent stands on a surface is refused. Tests that loop over cases with several bodies make a
// local world per case instead, so that walkers of one case cannot disturb the next.
class NavigationTest : public ::testing::Test {
 protected:
  Navigation& nav() { return world.Service<Navigation>(); }

  // A 20 m x 20 m floor around the origin.
  static void AddFloor(NavMeshBuilder& b, int area = kNavWalkableArea) { b.AddQuad({0, 0, 0}, {20, 20}, area); }

  // Returns void because the ASSERT macros require it. A failed bake is reported with its reason
  // and ends this helper, not the test that called it.
  void Bake(const NavMeshBuilder& b) { ASSERT_TRUE(nav().Bake(b, NavMeshBuildSettings{})) << nav().LastBakeError(); }

  // The position is set before the agent component is added, so the agent starts out at the given
  // place. That place may lie off the surface; whether the agent joined is for the test to check.
  NavMeshAgent* Spawn(Vector3 at, int priority = 50) {
    SceneObject* o = SceneObject::Create("Walker");
    o->transform().SetPosition(at);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->avoidancePriority = priority;
    return a;
  }

  // Runs frames until `done` holds (checked after each frame) or `seconds` pass; returns whether it held.
  template <class F>
  bool RunUntil(F done, float seconds = 20) {
    // The time limit becomes a whole number of frames: the default 20 s gives 1200. At least one
    // frame runs before the first check.
    for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
      world.Frame(1 / kFps);
      if (done()) return true;
    }
    return false;
  }

  // Remaining distance is 0 without a path, so an idle agent on the surface counts as arrived too;
  // use this only after SetDestination has succeeded. The comparison is strict, so a stopping
  // distance of 0 could never be met.
  static bool Arrived(NavMeshAgent& a) {
    return a.isOnNavMesh() && !a.pathPending() && a.remainingDistance() < a.stoppingDistance;
  }

  World world;
};

// ---- Walking ----

TEST_F(NavigationTest, AgentWalksAroundWallAndReportsArrival) {
  NavMeshBuilder b;
  AddFloor(b);
  b.AddBox({0, 1, 0}, {12, 2, 0.5f});  // wall across the middle, open at both ends (|x| > 6)
  Bake(b);
  NavMeshAgent* agent = Spawn({0, 0, -5});
  agent->stoppingDistance = 0.5f;
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));

  // The path has to be planned in a frame first; while it is pending the remaining distance is
  // infinite.
  world.Frame(1 / kFps);
  // Around a wall end: at least twice the diagonal to (6, 0, 0), well above the straight 10 m.
  EXPECT_GT(agent->remainingDistance(), 15.0f);
  // The straight diagonals alone give 2 * sqrt(36 + 25), about 15.6 m. Rounding the wall end at
  // the agent radius brings it to about 17 m, so 18 leaves a little room but rules out a long
  // detour.
  EXPECT_LT(agent->remainingDistance(), 18.0f);

  float topSpeed = 0;
  bool crossedWall = false;
  // Position and speed are sampled after every frame, since the end state alone could not tell a
  // walk round the wall from one through it. The box tested is the wall's own footprint: 0.25 m
  // either side of z = 0 and 6 m either side of x = 0.
  const bool arrived = RunUntil([&] {
    const Vector3 p = agent->transform().Position();
    if (std::abs(p.z) < 0.25f && std::abs(p.x) < 6.0f) crossedWall = true;
    topSpeed = std::max(topSpeed, agent->velocity().Magnitude());
    return Arrived(*agent);
  });
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(crossedWall);
  EXPECT_LE(topSpeed, agent->speed + 0.01f);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), {0, 0, 5}), agent->stoppingDistance + 0.05f);
  // Braking inside the stopping distance: it comes to rest there instead of creeping on to the point.
  world.RunFor(2, kFps);
  EXPECT_LT(agent->velocity().Magnitude(), 0.01f);
  EXPECT_TRUE(Arrived(*agent));
  EXPECT_GT(Vector3::Distance(agent->transform().Position(), {0, 0, 5}), 0.2f);
}

TEST_F(NavigationTest, AgentTurnsItsObjectOnlyWhenAskedTo) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  // Both agents walk along +x, in lanes 4 m apart because the first stays in the world. An object
  // that is not turned still faces +z, so the two dot products tell the cases apart: 0.99 allows
  // about 8 degrees of error, 0.999 under 3.
  for (bool steer : {true, false}) {
    NavMeshAgent* agent = Spawn({-5, 0, steer ? 2.0f : -2.0f});
    agent->updateRotation = steer;
    ASSERT_TRUE(agent->SetDestination(agent->transform().Position() + Vector3(10, 0, 0)));
    world.RunFor(1, kFps);
    const Vector3 forward = agent->transform().Forward();
    if (steer)
      EXPECT_GT(Vector3::Dot(forward, Vector3::Right()), 0.99f);
    else
      EXPECT_GT(Vector3::Dot(forward, Vector3::Forward()), 0.999f);
  }
}

TEST_F(NavigationTest, PathIsPendingOnlyUntilTheCrowdHasPlannedIt) {
  // A switchback of walls makes a long path of many polygons.
  NavMeshBuilder b;
  b.AddQuad({0, 0, 0}, {40, 40});
  // The walls stand at z = -15, -9, -3, 3, 9 and 15. Even ones cover x from -20 to 14 and odd ones
  // from -14 to 20, so the 6 m gaps alternate between the two sides and force a full crossing
  // between walls.
  for (int i = 0; i < 6; ++i) {
    const float z = -15.0f + 6.0f * static_cast<float>(i);
    b.AddBox({i % 2 ? 3.0f : -3.0f, 1, z}, {34, 2, 0.5f});
  }
  Bake(b);
  NavMeshAgent* agent = Spawn({0, 0, -18});
  agent->stoppingDistance = 0.3f;
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);

  ASSERT_TRUE(agent->SetDestination({0, 0, 18}));
  // No frame has run since SetDestination, so the request is only queued. The infinite distance
  // keeps code that merely compares it with the stopping distance from seeing an arrival here.
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), Mathf::Infinity);

  // Together these flags check that pending turns false once and never comes back while the agent
  // replans corners along the way.
  bool becameReady = false, pendingAgain = false;
  // The path is over 180 m long, so this run gets 120 s instead of the default 20.
  RunUntil([&] {
    if (!agent->pathPending()) {
      if (!becameReady) {
        becameReady = true;
        EXPECT_GT(agent->remainingDistance(), 6 * 30.0f);  // six switchbacks of about 30 m
      }
      EXPECT_LT(agent->remainingDistance(), Mathf::Infinity);
    } else if (becameReady) {
      pendingAgain = true;
    }
    return Arrived(*agent);
  }, 120);
  EXPECT_TRUE(becameReady);
  EXPECT_FALSE(pendingAgain);
  EXPECT_TRUE(Arrived(*agent));
}

TEST_F(NavigationTest, AgentOffTheSurfaceSaysSoAndIgnoresDestinations) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  struct Case {
    const char* name;
    Vector3 at;
  };
  // One start is 5 m over the floor, the other 20 m past its edge at x = 10.
  for (const Case& c : {Case{"above", {0, 5, 0}}, Case{"beside", {30, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    NavMeshAgent* agent = Spawn(c.at);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({3, 0, 3}));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    world.RunFor(0.5f, kFps);
    // Compared exactly: an agent off the surface must not write to its object's position at all.
    EXPECT_EQ(agent->transform().Position(), c.at);
    EXPECT_FALSE(agent->isOnNavMesh());

    // Put on the surface by hand (as a pool hands an object out), it joins and walks.
    agent->transform().SetPosition({-3, 0, -3});
    // No frame runs between the move and this check, so the query itself has to notice the new
    // position.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({3, 0, -3}));
    world.RunFor(0.5f, kFps);
    EXPECT_GT(agent->transform().Position().x, -2.5f);
  }
}

TEST_F(NavigationTest, DisabledAgentLeavesTheSurfaceAndWarpPlacesIt) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  NavMeshAgent* agent = Spawn({0, 0, 0});
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  // No frame has passed since the destination was accepted, so the agent still stands at the
  // origin and any later movement would come from the disabled agent.
  agent->SetEnabled(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
  world.RunFor(0.5f, kFps);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), {0, 0, 0}), 0.01f);

  agent->SetEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());  // enabling starts without a path
  // A warp to a point with no surface near it fails and leaves the agent where it was. The one
  // below succeeds from 0.3 m up and lands on the floor at y = 0.
  EXPECT_FALSE(agent->Warp({40, 0, 0}));
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), {0, 0, 0}), 0.01f);
  EXPECT_TRUE(agent->Warp({-4, 0.3f, 4}));
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), {-4, 0, 4}), 0.05f);
}

TEST_F(NavigationTest, StoppedAgentHoldsItsPathAndResumes) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  NavMeshAgent* agent = Spawn({-8, 0, 0});
  agent->stoppingDistance = 0.3f;
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  world.RunFor(1, kFps);
  // The agent needs time to brake, so the position it must hold is recorded a second later.
  agent->isStopped = true;
  world.RunFor(1, kFps);
  const Vector3 held = agent->transform().Position();
  world.RunFor(1, kFps);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), held), 0.01f);
  EXPECT_LT(agent->velocity().Magnitude(), 0.01f);
  EXPECT_TRUE(agent->hasPath());
  // The path runs straight along x to 8, so the distance left is simply 8 - held.x.
  EXPECT_NEAR(agent->remainingDistance(), 8 - held.x, 0.05f);

  // No new destination is given: the agent must go on along the path it kept.
  agent->isStopped = false;
  EXPECT_TRUE(RunUntil([&] { return Arrived(*agent); }));
}

TEST_F(NavigationTest, ResetPathDropsTheDestination) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  NavMeshAgent* agent = Spawn({-8, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  world.RunFor(1, kFps);
  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
  world.RunFor(2, kFps);
  EXPECT_LT(agent->velocity().Magnitude(), 0.01f);
  // Starting from x = -8, an agent that had kept its destination would have gone on toward x = 8;
  // this one must come to rest in the near half.
  EXPECT_LT(agent->transform().Position().x, 0.0f);
}

// ---- Avoidance ----

TEST_F(NavigationTest, InACorridorTheLowerPriorityGivesWay) {
  struct Case {
    int priorityA, priorityB;
  };
  for (const Case& c : {Case{10, 90}, Case{90, 10}, Case{50, 50}}) {
    SCOPED_TRACE(testing::Message() << "priorities " << c.priorityA << " / " << c.priorityB);
    World local;
    NavMeshBuilder b;
    b.AddQuad({0, 0, 0}, {30, 4});  // 4 m wide: 3 m to walk in once shrunk by the radius
    ASSERT_TRUE(local.Service<Navigation>().Bake(b, NavMeshBuildSettings{}));
    auto spawn = [](Vector3 at, int priority) {
      SceneObject* o = SceneObject::Create("Walker");
      o->transform().SetPosition(at);
      auto* a = o->AddComponent<NavMeshAgent>();
      a->avoidancePriority = priority;
      a->stoppingDistance = 0.3f;
      return a;
    };
    NavMeshAgent* a = spawn({-12, 0, 0}, c.priorityA);
    NavMeshAgent* bAgent = spawn({12, 0, 0}, c.priorityB);
    ASSERT_TRUE(a->SetDestination({12, 0, 0}));
    // Both walk the line z = 0 toward each other, so the largest |z| of each is how far it
    // swerved.
    ASSERT_TRUE(bAgent->SetDestination({-12, 0, 0}));
    float swerveA = 0, swerveB = 0, closest = 100;
    for (int i = 0; i < 20 * kFps && !(Arrived(*a) && Arrived(*bAgent)); ++i) {
      local.Frame(1 / kFps);
      const Vector3 pa = a->transform().Position(), pb = bAgent->transform().Position();
      swerveA = std::max(swerveA, std::abs(pa.z));
      swerveB = std::max(swerveB, std::abs(pb.z));
      closest = std::min(closest, Vector3::Distance(pa, pb));
    }
    EXPECT_TRUE(Arrived(*a));
    EXPECT_TRUE(Arrived(*bAgent));
    EXPECT_GT(closest, 0.8f);  // they pass, not through each other
    if (c.priorityA == c.priorityB) {  // equals share the way
      EXPECT_NEAR(swerveA, swerveB, 0.2f);
      EXPECT_GT(std::min(swerveA, swerveB), 0.3f);
    } else {
      // For priorities 90 and 10 the leader is B: it must stay within 0.3 m of the line while A
      // moves out by more than 0.7 m.
      const float leader = c.priorityA < c.priorityB ? swerveA : swerveB;
      const float yielder = c.priorityA < c.priorityB ? swerveB : swerveA;
      EXPECT_LT(leader, 0.3f);
      EXPECT_GT(yielder, 0.7f);
    }
  }
}

TEST_F(NavigationTest, AgentsSteerAroundEnabledObstaclesOnly) {
  struct Case {
    const char* name;
    NavMeshObstacleShape shape;
    bool enabled;
    float minClearance, maxClearance;  // nearest approach of agent centre to obstacle axis
  };
  // Clearance starts at 100, so a maximum of 100 sets no limit. The disabled obstacle must be
  // ignored: the agent walks the line x = 0.05 and passes within 0.3 m of the centre.
  const Case cases[] = {
      {"cylinder", NavMeshObstacleShape::Cylinder, true, 1.1f, 100},
      {"box", NavMeshObstacleShape::Box, true, 1.1f, 100},
      {"disabled", NavMeshObstacleShape::Cylinder, false, 0, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World local;
    NavMeshBuilder b;
    AddFloor(b);
    ASSERT_TRUE(local.Service<Navigation>().Bake(b, NavMeshBuildSettings{}));
    SceneObject* block = SceneObject::Create("Block");
    auto* obstacle = block->AddComponent<NavMeshObstacle>();
    // Radius and size are both filled in whatever the shape, so one setup serves the cylinder and
    // the box.
    obstacle->shape = c.shape;
    obstacle->radius = 0.7f;
    obstacle->size = {1.2f, 1, 1.2f};
    obstacle->height = 1;
    obstacle->center = {0, 0.5f, 0};
    obstacle->SetEnabled(c.enabled);
    SceneObject* o = SceneObject::Create("Walker");
    // Slightly off the axis, so the approach is not perfectly head-on.
    o->transform().SetPosition({0.05f, 0, -6});
    auto* agent = o->AddComponent<NavMeshAgent>();
    agent->stoppingDistance = 0.3f;
    ASSERT_TRUE(agent->SetDestination({0.05f, 0, 6}));
    float clearance = 100;
    for (int i = 0; i < 20 * kFps && !Arrived(*agent); ++i) {
      local.Frame(1 / kFps);
      Vector3 p = o->transform().Position();
      // Clearance is measured on the ground plane from the origin, where the block stands.
      p.y = 0;
      clearance = std::min(clearance, p.Magnitude());
    }
    EXPECT_TRUE(Arrived(*agent));
    EXPECT_GE(clearance, c.minClearance);
    EXPECT_LE(clearance, c.maxClearance);
  }
}

// Switched-off obstacles made while an agent walks (a pool filled mid-level) grow the crowd at once, to hold
// their discs for when they are switched on: the walking agent keeps its path and arrives, and the
// obstacles, switched on later, are steered around.
TEST_F(NavigationTest, ObstaclesMadeSwitchedOffGrowTheCrowdWithoutLosingAWalkersPath) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  NavMeshAgent* agent = Spawn({0.05f, 0, -8});
  agent->stoppingDistance = 0.3f;
  ASSERT_TRUE(agent->SetDestination({0.05f, 0, 8}));
  // Lets the walker get its path and set off first, so that the crowd grows while a path is in
  // use.
  world.RunFor(0.5f, kFps);
  std::vector<SceneObject*> blocks;
  for (int i = 0; i < 40; ++i) {  // 40 x 8 discs: far beyond the first crowd's room
    SceneObject* block = SceneObject::Create("Block");
    // Switched off before the obstacle component is added, so the obstacle never exists in an
    // active state here.
    block->SetActive(false);
    // Only the first block stands in the walker's way, at (0, 0, 2). The rest line up at x = 9,
    // from z = -8.6 to 6.6, well clear of its route.
    block->transform().SetPosition({i == 0 ? 0.0f : 9.0f, 0, i == 0 ? 2.0f : -9.0f + 0.4f * static_cast<float>(i)});
    auto* obstacle = block->AddComponent<NavMeshObstacle>();
    obstacle->radius = 0.7f;
    obstacle->height = 1;
    blocks.push_back(block);
  }
  // Obstacles that are switched off do not count: only the walker does.
  EXPECT_EQ(nav().CrowdSize(), 1);
  for (SceneObject* block : blocks) block->SetActive(true);
  float clearance = 100;
  const bool arrived = RunUntil([&] {
    // Taken relative to the first block, so the length below is the distance to its axis.
    Vector3 p = agent->transform().Position() - Vector3{0, 0, 2};
    p.y = 0;
    clearance = std::min(clearance, p.Magnitude());
    return Arrived(*agent);
  });
  EXPECT_TRUE(arrived);
  EXPECT_GE(clearance, 1.1f);
  // The walker and at least one entry for each of the 40 blocks.
  EXPECT_GT(nav().CrowdSize(), 40);
}

// ---- Queries ----

TEST_F(NavigationTest, SamplePositionFindsTheNearestWalkablePoint) {
  NavMeshBuilder b;
  AddFloor(b);
  Bake(b);
  // The floor ends at |x| = 10; its walkable part ends the agent radius (0.5 m) plus up to a cell (0.25 m) inside.
  struct Case {
    const char* name;
    Vector3 from;
    float range;
    bool found;
    Vector3 expected;
  };
  // For the second case the walkable edge lies between x = 9.25 and 9.5, so 9.4 with the 0.2 m
  // tolerance covers it. It is about 2.6 m from the start, inside the range of 5; the third start
  // is some 20 m away with a range of 2.
  const Case cases[] = {
      {"inside", {2, 0.3f, 3}, 1, true, {2, 0, 3}},
      {"outside within range", {12, 0, 1}, 5, true, {9.4f, 0, 1}},
      {"outside out of range", {30, 0, 0}, 2, false, {}},
      {"not a number", {std::nanf(""), 0, 0}, 5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshHit hit;
    EXPECT_EQ(nav().SamplePosition(c.from, hit, c.range, kNavAllAreas), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (c.found) {
      EXPECT_LT(Vector3::Distance(hit.position, c.expected), 0.2f);
      // The distance includes height: the first case starts 0.3 m above its point and reports
      // about 0.3.
      EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, hit.position), 1e-4f);
      // The mask holds the area as a bit, not as its number.
      EXPECT_EQ(hit.mask, 1 << kNavWalkableArea);
    } else {
      // A miss gives an infinite position, which cannot be mistaken for a real point such as the
      // origin.
      EXPECT_EQ(hit.position.x, Mathf::Infinity);
      EXPECT_EQ(hit.position.y, Mathf::Infinity);
      EXPECT_EQ(hit.position.z, Mathf::Infinity);
    }
  }
}

TEST_F(NavigationTest, SurfaceRayReportsEdgesAndHoles) {
  // Floor with a real 2 m x 2 m hole at (0, 0, 5), and a cut-out slab at (0, 0, -5) lying on it.
  NavMeshBuilder b;
  // The four floor pieces meet around the hole: this one covers z from -10 to 4, the next 6 to 10,
  // and the last two fill z from 4 to 6 except for x between -1 and 1.
  b.AddQuad({0, 0, -3}, {20, 14});
  b.AddQuad({0, 0, 8}, {20, 4});
  b.AddQuad({-5.5f, 0, 5}, {9, 2});
  b.AddQuad({5.5f, 0, 5}, {9, 2});
  // Lies on floor that is already there; the not-walkable area wins over it.
  b.AddQuad({0, 0, -5}, {2, 2}, kNavNotWalkableArea);
  Bake(b);
  struct Case {
    const char* name;
    Vector3 from, to;
    bool cut;
    float cutX;  // where the ray along +x is cut: the agent radius plus up to a cell before the edge
  };
  const Case cases[] = {
      {"open", {-6, 0, 0}, {6, 0, 0}, false, 0},
      {"edge of the surface", {0, 0, 0}, {15, 0, 0}, true, 9.4f},
      {"hole", {-6, 0, 5}, {6, 0, 5}, true, -1.6f},
      {"cut-out area", {-6, 0, -5}, {6, 0, -5}, true, -1.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshHit hit;
    // True means the ray was cut, not that the end was reached. An uncut ray reports its end point
    // as the position.
    EXPECT_EQ(nav().Raycast(c.from, c.to, kNavAllAreas, hit), c.cut);
    EXPECT_EQ(hit.hit, c.cut);
    if (c.cut) {
      EXPECT_NEAR(hit.position.x, c.cutX, 0.2f);
      EXPECT_LT(hit.normal.x, -0.9f);  // the edge faces back along the ray
    } else {
      EXPECT_LT(Vector3::Distance(hit.position, c.to), 0.01f);
    }
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, hit.position), 0.05f);
  }
}

TEST_F(NavigationTest, AreaMasksExcludeAnArea) {
  // A strip of area 3 across the floor (z in [-1, 1]) with walkable gaps at both ends (|x| > 8).
  constexpr int kStrip = 3;
  // Clears bit 3 and leaves every other area allowed.
  constexpr int kWithoutStrip = kNavAllAreas & ~(1 << kStrip);
  NavMeshBuilder b;
  AddFloor(b);
  b.AddQuad({0, 0, 0}, {16, 2}, kStrip);
  Bake(b);

  NavMeshHit hit;
  ASSERT_TRUE(nav().SamplePosition({0, 0, 0.2f}, hit, 3, kNavAllAreas));
  EXPECT_EQ(hit.mask, 1 << kStrip);
  // The same point now has to skip the strip it stands on, so the answer moves to the strip's
  // border near z = 1.
  ASSERT_TRUE(nav().SamplePosition({0, 0, 0.2f}, hit, 3, kWithoutStrip));
  EXPECT_EQ(hit.mask, 1 << kNavWalkableArea);
  EXPECT_NEAR(std::abs(hit.position.z), 1.0f, 0.3f);
  // Nothing was baked with area 5, so nothing is found even directly on the floor.
  EXPECT_FALSE(nav().SamplePosition({0, 0, 0.2f}, hit, 3, 1 << 5));

  EXPECT_FALSE(nav().Raycast({0, 0, -4}, {0, 0, 4}, kNavAllAreas, hit));
  EXPECT_TRUE(nav().Raycast({0, 0, -4}, {0, 0, 4}, kWithoutStrip, hit));
  // The cut is at the strip's border itself. Between two walkable areas no agent radius is taken
  // off, unlike at the hole or the cut-out slab.
  EXPECT_NEAR(hit.position.z, -1.0f, 0.3f);

  // An agent barred from the strip walks round through a gap; one allowed on it walks straight over.
  for (int mask : {kWithoutStrip, kNavAllAreas}) {
    NavMeshAgent* agent = Spawn({mask == kNavAllAreas ? 2.0f : -2.0f, 0, -5});
    agent->areaMask = mask;
    agent->stoppingDistance = 0.3f;
    ASSERT_TRUE(agent->SetDestination(agent->transform().Position() + Vector3(0, 0, 10)));
    bool onStrip = false;
    EXPECT_TRUE(RunUntil([&] {
      const Vector3 p = agent->transform().Position();
      // The limits sit 0.1 m inside the strip's real edges at 1 and 8, so walking along its border
      // does not count as stepping on it.
      onStrip = onStrip || (std::abs(p.z) < 0.9f && std::abs(p.x) < 7.9f);
      return Arrived(*agent);
    }));
    EXPECT_EQ(onStrip, mask == kNavAllAreas);
  }
}

// ---- Surfaces from scene data ----

TEST_F(NavigationTest, SurfaceComponentBakesAtTheNextFrameAndTakesItsSurfaceAlong) {
  SceneObject* level = SceneObject::Create("Level");
  auto* surface = level->AddComponent<NavigationSurface>();
  AddFloor(surface->extraGeometry);
  // Spawned before any surface exists; the agent has to join by itself once the bake has happened.
  NavMeshAgent* agent = Spawn({0, 0, 0});
  EXPECT_EQ(nav().PolygonCount(), 0);  // nothing baked until a frame or a query needs it
  world.Frame(1 / kFps);
  EXPECT_GT(nav().PolygonCount(), 0);
  EXPECT_TRUE(agent->isOnNavMesh());

  SceneObject::Destroy(level);
  // The surface is gone after the frame that follows Destroy, and the agent, which still exists,
  // is left off the mesh.
  world.Frame(1 / kFps);
  EXPECT_FALSE(nav().HasSurface());
  EXPECT_FALSE(agent->isOnNavMesh());
  NavMeshHit hit;
  EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, hit, 5, kNavAllAreas));
}

TEST_F(NavigationTest, FailedBakeSaysWhy) {
  NavMeshBuilder b;
  // Shrinking by the agent radius of 0.5 m on each side leaves nothing of a 0.5 m square.
  b.AddQuad({0, 0, 0}, {0.5f, 0.5f});  // narrower than the agent
  EXPECT_FALSE(nav().Bake(b, NavMeshBuildSettings{}));
  EXPECT_NE(nav().LastBakeError().find("walkable"), std::string::npos);
  EXPECT_FALSE(nav().HasSurface());
  // An empty builder fails for a different reason than geometry that leaves no room to walk, and
  // the error text must tell the two apart.
  EXPECT_FALSE(nav().Bake(NavMeshBuilder{}, NavMeshBuildSettings{}));
  EXPECT_NE(nav().LastBakeError().find("no geometry"), std::string::npos);
}

}  // namespace
}  // namespace peck
