// Rays, lines, sphere sweeps and overlaps: hits, misses, masks, triggers, nearest of several, all hits,
// queries that start inside a collider.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"

namespace peck::test {
namespace {

constexpr int kOther = 3;

// Along +z from the origin: a trigger ball at 2, a box on layer 3 at 3, a wall at 5, a far box at 10, and an
// object with two box colliders at 7 and 8.
class QueryTest : public PhysicsTest {
 protected:
  QueryTest() {
    Ball("Trigger", {0, 0, 2}, 0.5f, 0, true);
    Box("Other", {0, 0, 3}, {1, 1, 1}, kOther);
    Box("Wall", {0, 0, 5}, {4, 4, 0.5f});
    Box("Far", {0, 0, 10}, {4, 4, 1});
    SceneObject* pair = Object("Pair", {0, 0, 7.5f});
    pair->AddComponent<BoxCollider>()->center = {0, 0, -0.5f};
    pair->GetComponent<BoxCollider>()->size = {1, 1, 0.2f};
    auto* second = pair->AddComponent<BoxCollider>();
    second->center = {0, 0, 0.5f};
    second->size = {1, 1, 0.2f};
  }
  static std::string NameOf(const RaycastHit& h) {
    Collider* c = h.collider.Get();
    return c ? c->sceneObject().Name() : "";
  }
};

constexpr LayerMask kDefault{1u << 0};
constexpr LayerMask kAll{0xffffffffu};
constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
constexpr auto kCollide = QueryTriggerInteraction::Collide;

struct RayCase {
  const char* what;
  Vector3 origin, direction;
  float maxDistance;
  LayerMask mask;
  QueryTriggerInteraction triggers;
  const char* expected;  // "" for a miss
  float distance;
};

TEST_F(QueryTest, RaycastCases) {
  const RayCase cases[] = {
      {"nearest solid on the mask", {0, 0, 0}, {0, 0, 1}, 100, kDefault, kIgnore, "Wall", 4.75f},
      {"mask adds layer 3", {0, 0, 0}, {0, 0, 1}, 100, kAll, kIgnore, "Other", 2.5f},
      {"triggers included", {0, 0, 0}, {0, 0, 1}, 100, kDefault, kCollide, "Trigger", 1.5f},
      {"direction is normalised", {0, 0, 0}, {0, 0, 7}, 100, kDefault, kIgnore, "Wall", 4.75f},
      {"miss behind", {0, 0, 0}, {0, 0, -1}, 100, kAll, kCollide, "", 0},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4.5f, kDefault, kIgnore, "", 0},
      {"mask excludes everything", {0, 0, 0}, {0, 0, 1}, 100, LayerMask{1u << 7}, kCollide, "", 0},
      {"start inside the wall hits what lies beyond", {0, 0, 5}, {0, 0, 1}, 100, kDefault, kIgnore, "Pair", 1.9f},
      {"infinite length", {0, 0, 0}, {0, 0, 1}, Mathf::Infinity, kDefault, kIgnore, "Wall", 4.75f},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(found, c.expected[0] != 0);
    EXPECT_EQ(NameOf(hit), c.expected);
    if (found) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
      EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    }
  }
}

TEST_F(QueryTest, GlobalTriggerChoiceAndLinecast) {
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault));
  EXPECT_EQ(NameOf(hit), "Trigger");  // triggers count by default
  Physics::SetQueriesHitTriggers(false);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault));
  EXPECT_EQ(NameOf(hit), "Wall");
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, kCollide));
  EXPECT_EQ(NameOf(hit), "Trigger");

  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, hit, kDefault, kIgnore));
  EXPECT_FALSE(hit.collider);
  EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 6}, hit, kDefault, kIgnore));
  EXPECT_EQ(NameOf(hit), "Wall");
  EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
}

TEST_F(QueryTest, RaycastAllListsEachColliderOnceNearestFirst) {
  std::vector<RaycastHit> hits;
  ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100, kAll, kCollide), 6);
  const char* order[] = {"Trigger", "Other", "Wall", "Pair", "Pair", "Far"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NameOf(hits[static_cast<std::size_t>(i)]), order[i]) << i;
  EXPECT_NE(hits[3].collider.Get(), hits[4].collider.Get());
}

struct SweepCase {
  const char* what;
  Vector3 origin;
  float radius;
  LayerMask mask;
  QueryTriggerInteraction triggers;
  const char* expected;
  float distance;
  float pointZ;  // where the sphere touches
};

TEST_F(QueryTest, SphereCastCases) {
  const SweepCase cases[] = {
      {"nearest solid", {0, 0, 0}, 0.5f, kDefault, kIgnore, "Wall", 4.25f, 4.75f},
      {"trigger in the way", {0, 0, 0}, 0.5f, kDefault, kCollide, "Trigger", 1.0f, 1.5f},
      {"the sphere meets an edge that the ray passes", {0.8f, 0, 0}, 0.5f, kAll, kIgnore, "Other", 2.1f, 2.5f},
      {"start overlapping the wall: beyond it", {0, 0, 4.5f}, 0.5f, kDefault, kIgnore, "Pair", 1.9f, 6.9f},
      {"start overlapping the far box: nothing", {0, 0, 10}, 0.5f, kDefault, kIgnore, "", 0, 0},
      {"mask picks layer 3 only", {0, 0, 0}, 0.5f, LayerMask{1u << kOther}, kIgnore, "Other", 2.0f, 2.5f},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool found = Physics::SphereCast(c.origin, c.radius, {0, 0, 1}, hit, 20, c.mask, c.triggers);
    EXPECT_EQ(found, c.expected[0] != 0);
    EXPECT_EQ(NameOf(hit), c.expected);
    if (found) {
      EXPECT_NEAR(hit.distance, c.distance, 5e-3f);  // box edges are rounded by 5 mm
      EXPECT_LT(hit.normal.z, -0.5f);
      EXPECT_NEAR(hit.normal.Magnitude(), 1, 1e-3f);
      EXPECT_NEAR(hit.point.z, c.pointZ, 5e-3f);
    }
  }
}

// Sweeps test boxes, spheres and capsules exactly; Bullet's general sweep is the reference. Over many sweeps
// through turned, scaled and offset shapes, some on bodies, the nearest hit and the list of all hits agree
// with the general sweep's: the same colliders, at the same distances, points and normals.
TEST_F(PhysicsTest, SweepsAgreeWithTheGeneralSweepOnEveryPrimitive) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> where(-6, 6), size(0.2f, 2.5f), turn(0, 360), unit(-1, 1), radius(0.05f, 1);
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = Object("Shape", {where(rng), where(rng) * 0.3f, where(rng)});
    o->transform().SetRotation(Quaternion::Euler(turn(rng), turn(rng), turn(rng)));
    if (i % 5 == 0) o->transform().SetLocalScale({1.5f, 0.5f, 1});  // scale baked into the shape
    switch (i % 3) {
      case 0: o->AddComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)}; break;
      case 1: o->AddComponent<SphereCollider>()->radius = size(rng) * 0.5f; break;
      default: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->radius = size(rng) * 0.3f;
        c->height = size(rng) * 2;
        c->direction = i % 4 == 3 ? 2 : i % 4;
        c->center = {0.2f, 0, -0.1f};
      }
    }
    if (i % 7 == 0) o->AddComponent<Rigidbody>()->isKinematic = true;  // swept as a body's own shape or compound
  }
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  auto find = [](const std::vector<RaycastHit>& list, const RaycastHit& h) -> const RaycastHit* {
    for (const RaycastHit& x : list)
      if (x.collider == h.collider) return &x;
    return nullptr;
  };
  // Only a grazing touch may be found by one sweep and missed by the other: its normal is square to the sweep.
  auto grazing = [](const RaycastHit& h, Vector3 direction) { return std::fabs(Vector3::Dot(h.normal, direction)) < 0.1f; };
  auto expectSame = [](const RaycastHit& a, const RaycastHit& b) {
    EXPECT_NEAR(a.distance, b.distance, 2e-2f);  // box edges are rounded by 5 mm in Bullet
    if (a.collider == b.collider) {
      EXPECT_LT(Vector3::Distance(a.point, b.point), 5e-2f);
      EXPECT_GT(Vector3::Dot(a.normal, b.normal), 0.9f);
    }
  };
  int comparedNearest = 0, comparedAll = 0;
  std::vector<RaycastHit> all, reference;
  for (int k = 0; k < 600; ++k) {
    const Vector3 origin{where(rng) * 1.5f, where(rng) * 0.5f, where(rng) * 1.5f};
    const Vector3 direction = Vector3{unit(rng), unit(rng) * 0.5f, unit(rng)}.Normalized();
    const float r = radius(rng);
    SCOPED_TRACE("sweep " + std::to_string(k));
    physics.SetExactSweeps(false);
    Physics::SphereCastAll(origin, r, direction, reference, 15);
    physics.SetExactSweeps(true);
    RaycastHit nearest;
    const bool found = Physics::SphereCast(origin, r, direction, nearest, 15);
    Physics::SphereCastAll(origin, r, direction, all, 15);

    // The nearest sweep passes over start overlaps, which the list gives at distance 0.
    const RaycastHit* first = nullptr;
    for (const RaycastHit& h : reference)
      if (h.distance > 0) {
        first = &h;
        break;
      }
    if (found != (first != nullptr)) {
      EXPECT_TRUE(grazing(found ? nearest : *first, direction)) << (found ? "found a miss" : "missed a hit");
    } else if (found) {
      ++comparedNearest;
      expectSame(nearest, *first);
      EXPECT_NEAR(nearest.normal.Magnitude(), 1, 1e-3f);
      EXPECT_LE(Vector3::Dot(nearest.normal, direction), 1e-3f) << "the normal faces the sweep";
    }

    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].distance, all[i].distance) << "sorted";
    for (const RaycastHit& h : reference) {
      const RaycastHit* mine = find(all, h);
      if (!mine) {
        EXPECT_TRUE(grazing(h, direction)) << "missed a hit at " << h.distance;
        continue;
      }
      ++comparedAll;
      expectSame(*mine, h);
    }
    for (const RaycastHit& h : all) {
      if (!find(reference, h)) {
        EXPECT_TRUE(grazing(h, direction)) << "found a miss at " << h.distance;
      }
      EXPECT_NEAR(h.normal.Magnitude(), 1, 1e-3f);
      if (h.distance > 0) {
        EXPECT_LE(Vector3::Dot(h.normal, direction), 1e-3f) << "the normal faces the sweep";
      }
    }
  }
  EXPECT_GT(comparedNearest, 150);
  EXPECT_GT(comparedAll, 300);
}

TEST_F(QueryTest, SphereCastAllSortsByDistanceWithStartOverlapsFirst) {
  std::vector<RaycastHit> hits;
  hits.reserve(16);
  const RaycastHit* storage = hits.data();
  ASSERT_EQ(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, hits, 20, kAll, kCollide), 6);
  const char* order[] = {"Trigger", "Other", "Wall", "Pair", "Pair", "Far"};
  const float distances[] = {1.0f, 2.0f, 4.25f, 6.4f, 7.4f, 9.0f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(NameOf(hits[static_cast<std::size_t>(i)]), order[i]) << i;
    EXPECT_NEAR(hits[static_cast<std::size_t>(i)].distance, distances[i], 2e-3f) << i;
  }
  EXPECT_NE(hits[3].collider.Get(), hits[4].collider.Get());  // two colliders of one object, each listed

  // From inside the wall: the wall comes first at distance 0, facing back along the sweep.
  ASSERT_EQ(Physics::SphereCastAll({0, 0, 5}, 0.5f, {0, 0, 1}, hits, 20, kDefault, kIgnore), 4);
  EXPECT_EQ(NameOf(hits[0]), "Wall");
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[0].normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(hits[0].point, (Vector3{0, 0, 5}));  // the origin lies inside the wall
  EXPECT_EQ(NameOf(hits[1]), "Pair");
  EXPECT_EQ(hits.data(), storage);  // the caller's buffer is reused
}

TEST_F(QueryTest, OverlapSphereListsEachColliderOnce) {
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 7.5f}, 1.0f, found, kAll, kCollide), 2);  // both colliders of "Pair"
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, found, kAll, kCollide), 2);
  EXPECT_EQ(found[0]->sceneObject().Name(), "Trigger");  // in registration order
  EXPECT_EQ(found[1]->sceneObject().Name(), "Other");
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, found, kAll, kIgnore), 1);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, found, kDefault, kIgnore), 0);
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 5.3f}, 0.1f, kDefault));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5.6f}, 0.1f, kDefault));
}

TEST_F(QueryTest, QueriesFollowMovedAndSwitchedColliders) {
  SceneObject* wall = world.Find("Wall");
  wall->transform().SetPosition({0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, kIgnore));
  EXPECT_NEAR(hit.distance, 0.75f, 1e-3f);
  wall->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, kIgnore));
  EXPECT_EQ(NameOf(hit), "Pair");
  wall->SetActive(true);
  wall->SetLayer(kOther);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, kIgnore));
  EXPECT_EQ(NameOf(hit), "Pair");
  wall->transform().SetLocalScale({1, 1, 4});  // 2 m thick now: its front face comes to 0
  ASSERT_TRUE(Physics::Raycast({0, 0, -1}, {0, 0, 1}, hit, 100, kAll, kIgnore));
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

// Between steps a query brings only the colliders that changed up to date: every collider beneath a moved
// object must still follow it, whichever of an object's several colliders was switched off or on.
TEST_F(PhysicsTest, QueriesFollowEveryColliderBeneathAMovedObject) {
  SceneObject* rig = Object("Rig", {0, 0, 0});
  SceneObject* arm = Object("Arm", {0, 0, 0}, 0, rig);
  Collider* parts[4];
  for (int i = 0; i < 3; ++i) {
    auto* box = arm->AddComponent<BoxCollider>();
    box->center = {0, 0, 3.0f * static_cast<float>(i)};
    parts[i] = box;
  }
  SceneObject* hand = Object("Hand", {0, 0, 9}, 0, arm);
  parts[3] = hand->AddComponent<SphereCollider>();
  parts[3]->GetComponent<SphereCollider>()->radius = 0.5f;

  // Which of the parts a ray from above finds at x, each at its own z (default layer only).
  auto found = [&](float x) {
    std::string seen;
    for (int i = 0; i < 4; ++i) {
      RaycastHit hit;
      const bool any = Physics::Raycast({x, 5, 3.0f * static_cast<float>(i)}, {0, -1, 0}, hit, 10, kDefault);
      seen += any && hit.collider.Get() == parts[i] && std::fabs(hit.distance - 4.5f) < 1e-3f ? '1' : '0';
    }
    return seen;
  };
  EXPECT_EQ(found(0), "1111");

  struct Case {
    const char* what;
    const char* switchOff;  // part indices
    const char* switchOn;
    const char* expected;
  };
  const Case cases[] = {
      {"all follow the root", "", "", "1111"},
      {"the middle one of the object's three off", "1", "", "1011"},
      {"the last made off as well", "2", "", "1001"},
      {"both on again", "", "12", "1111"},
      {"the first made off", "0", "", "0111"},
      {"the child's own off, the first on again", "3", "0", "1110"},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* p = c.switchOff; *p; ++p) parts[*p - '0']->SetEnabled(false);
    for (const char* p = c.switchOn; *p; ++p) parts[*p - '0']->SetEnabled(true);
    x += 10;
    rig->transform().SetPosition({x, 0, 0});
    EXPECT_EQ(found(x), c.expected);
  }
  parts[3]->SetEnabled(true);

  // A layer belongs to its own object: the arm's colliders leave the default mask, the hand's stays.
  arm->SetLayer(3);
  EXPECT_EQ(found(x), "0001");
  arm->SetLayer(0);
  EXPECT_EQ(found(x), "1111");

  // A destroyed child's slot taken by a collider elsewhere: the rig's colliders still follow, the newcomer
  // stays where it was made.
  SceneObject::Destroy(hand);
  Steps(1);
  Collider* newcomer = Box("Newcomer", {-20, 0, 0}, {1, 1, 1});
  rig->transform().SetPosition({x + 10, 0, 0});
  EXPECT_EQ(found(x + 10).substr(0, 3), "111");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-20, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider.Get(), newcomer);
}

TEST_F(QueryTest, HitRecordForgetsADestroyedCollider) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, kIgnore));
  SceneObject::Destroy(world.Find("Wall"));
  Steps(1);
  EXPECT_FALSE(hit.collider);
  EXPECT_EQ(hit.transform(), nullptr);
}

TEST_F(PhysicsTest, MeshColliderIsHitFromBothSidesAndBadMeshesStayOut) {
  auto* mesh = Object("Ground", {0, 0, 0})->AddComponent<MeshCollider>();
  mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({1, -2, 1}, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.distance, 2, 1e-3f);
  ASSERT_TRUE(Physics::SphereCast({1, 5, 1}, 0.5f, {0, -1, 0}, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);

  // A mesh asset instead of the collider's own lists.
  const Mesh plane = Mesh::Plane({4, 4});
  auto* shared = Object("Shelf", {10, 1, 0})->AddComponent<MeshCollider>();
  shared->sharedMesh = &plane;
  ASSERT_TRUE(Physics::Raycast({10.5f, 5, 0.5f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_EQ(hit.collider.Get(), shared);

  std::vector<std::string> errors;
  Debug::SetCapture([&](long, LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) errors.emplace_back(m);
  });
  auto* bad = Object("Broken", {20, 0, 0})->AddComponent<MeshCollider>();
  bad->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}}, {0, 1, 7});
  EXPECT_FALSE(Physics::Raycast({20, 5, 0}, {0, -1, 0}, hit));
  Debug::SetCapture(nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Broken"), std::string::npos);
}

// Every shape's triangles lie on its surface, inside its bounds, and face outwards.
TEST_F(PhysicsTest, WorldTrianglesBoundsAndClosestPointsAgree) {
  SceneObject* o = Object("Shapes", {1, 2, 3});
  o->transform().SetRotation(Quaternion::Euler(10, 30, 50));
  o->transform().SetLocalScale({2, 1, 1});
  auto* box = o->AddComponent<BoxCollider>();
  box->size = {1, 2, 3};
  box->center = {0.5f, 0, 0};
  auto* ball = o->AddComponent<SphereCollider>();
  ball->radius = 0.5f;
  auto* capsule = o->AddComponent<CapsuleCollider>();
  capsule->direction = 2;
  capsule->height = 3;
  capsule->radius = 0.25f;
  const Collider* shapes[] = {box, ball, capsule};
  const std::size_t triangleCounts[] = {12, 0, 0};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const Collider& c = *shapes[s];
    std::vector<Vector3> vertices{{0, 0, 0}};  // indices must count from what is already there
    std::vector<int> indices;
    c.AppendWorldTriangles(vertices, indices);
    ASSERT_EQ(indices.size() % 3, 0u);
    if (triangleCounts[s]) {
      EXPECT_EQ(indices.size() / 3, triangleCounts[s]);
    }
    EXPECT_GE(indices.size() / 3, 12u);
    const Bounds b = c.bounds();
    Vector3 p;
    Quaternion q;
    c.Frame(p, q);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
      ASSERT_GE(indices[i], 1);
      const Vector3 v0 = vertices[static_cast<std::size_t>(indices[i])], v1 = vertices[static_cast<std::size_t>(indices[i + 1])],
                    v2 = vertices[static_cast<std::size_t>(indices[i + 2])];
      for (Vector3 v : {v0, v1, v2}) {
        EXPECT_LT(Vector3::Distance(c.ClosestPoint(v), v), 1e-3f);  // on or in the shape
        EXPECT_TRUE(Bounds({b.center, b.extents + Vector3::One() * 1e-3f}).Contains(v));
      }
      const Vector3 centroid = (v0 + v1 + v2) / 3.0f;
      EXPECT_GT(Vector3::Dot(Vector3::Cross(v1 - v0, v2 - v0), centroid - p), 0) << "triangle " << i / 3;
    }
  }
  // A point outside the box lands on its surface; one inside stays where it is.
  const Vector3 inside = box->ClosestPoint(o->transform().TransformPoint({0.5f, 0, 0}));
  EXPECT_LT(Vector3::Distance(inside, o->transform().TransformPoint({0.5f, 0, 0})), 1e-4f);
  EXPECT_NEAR(Vector3::Distance(ball->ClosestPoint({50, 2, 3}), {1, 2, 3}), 1.0f, 1e-4f);  // radius 0.5 × scale 2
}

TEST_F(PhysicsTest, StaticGeometryGathersSolidStaticCollidersOnTheMask) {
  Floor();
  Box("Trigger", {0, 1, 0}, {1, 1, 1}, 0, true);
  Box("Elsewhere", {5, 1, 0}, {1, 1, 1}, 4);
  Body("Body", {0, 3, 0}, 0.5f);
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  Physics::AppendStaticGeometry(vertices, indices, LayerMask{1u});
  EXPECT_EQ(indices.size(), 36u);  // the floor's 12 triangles only
  Physics::AppendStaticGeometry(vertices, indices);
  EXPECT_EQ(indices.size(), 36u * 3);
}

}  // namespace
}  // namespace peck::test
