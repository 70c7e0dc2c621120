// Trigger and contact moments: enter once, stay while touching, exit on parting, switching off and
// destruction; both the collider's object and its body's object hear them.

#include <algorithm>
#include <functional>

#include "platform/Random.h"

#include "platform/physics/PhysicsFixture.h"

namespace peck::test {
namespace {

// Collapses runs of the same line: "A trigger-stay B" × 5 becomes "A trigger-stay B ×5".
std::vector<std::string> Runs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  int count = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ++count;
    if (i + 1 == lines.size() || lines[i + 1] != lines[i]) {
      out.push_back(count > 1 ? lines[i] + " x" + std::to_string(count) : lines[i]);
      count = 0;
    }
  }
  return out;
}

class EventTest : public PhysicsTest {
 protected:
  EventLog* Listen(SceneObject& o) {
    auto* l = o.AddComponent<EventLog>();
    l->log = &log;
    return l;
  }
  // Only the lines heard by `who`.
  std::vector<std::string> Heard(const std::string& who) {
    std::vector<std::string> out;
    for (const std::string& l : log)
      if (l.rfind(who + " ", 0) == 0) out.push_back(l);
    return Runs(out);
  }
  // A gravity-free ball that flies through a 1 m trigger box at the origin at 10 m/s.
  Rigidbody* Flyer(const char* name = "Ball") {
    Rigidbody* rb = Body(name, {-2, 0, 0}, 0.25f);
    rb->useGravity = false;
    rb->velocity = {10, 0, 0};
    return rb;
  }
};

TEST_F(EventTest, TriggerEntersOnceStaysWhileInsideAndExitsOnLeaving) {
  Listen(Box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true)->sceneObject());
  Rigidbody* ball = Flyer();
  Listen(ball->sceneObject());
  Steps(30);
  // In from x = -0.75 to 0.75 (ball edge to zone edge): 1.5 m at 0.2 m per step.
  const std::vector<std::string> zone = Heard("Zone");
  ASSERT_EQ(zone.size(), 3u) << ::testing::PrintToString(zone);
  EXPECT_EQ(zone[0], "Zone trigger-enter Ball");
  EXPECT_EQ(zone[1].rfind("Zone trigger-stay Ball x", 0), 0u);
  const int stays = std::stoi(zone[1].substr(zone[1].find('x') + 1));
  EXPECT_GE(stays, 5);
  EXPECT_LE(stays, 8);
  EXPECT_EQ(zone[2], "Zone trigger-exit Ball");
  const std::vector<std::string> ball_ = Heard("Ball");
  ASSERT_EQ(ball_.size(), 3u);
  EXPECT_EQ(ball_[0], "Ball trigger-enter Zone");
  EXPECT_EQ(ball_[2], "Ball trigger-exit Zone");
}

TEST_F(EventTest, ExitsAreSentWhenEitherSideIsSwitchedOffOrDestroyed) {
  struct Case {
    const char* what;
    int action;  // 0 ball object off, 1 ball collider disabled, 2 ball destroyed, 3 zone off, 4 zone collider disabled
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"ball object switched off", 0, {"Zone trigger-exit Ball"}},
      {"ball collider disabled", 1, {"Zone trigger-exit Ball", "Ball trigger-exit Zone"}},
      {"ball destroyed", 2, {"Zone trigger-exit Ball"}},
      {"zone object switched off", 3, {"Ball trigger-exit Zone"}},
      {"zone collider disabled", 4, {"Zone trigger-exit Ball", "Ball trigger-exit Zone"}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    x += 10;
    log.clear();
    BoxCollider* zone = Box("Zone", {x, 0, 0}, {2, 2, 2}, 0, true);
    Listen(zone->sceneObject());
    Rigidbody* ball = Body("Ball", {x, 0, 0}, 0.25f);
    ball->useGravity = false;
    Listen(ball->sceneObject());
    Steps(3);
    ASSERT_EQ(Heard("Zone").front(), "Zone trigger-enter Ball");
    log.clear();
    switch (c.action) {
      case 0: ball->sceneObject().SetActive(false); break;
      case 1: ball->GetComponent<SphereCollider>()->SetEnabled(false); break;
      case 2: SceneObject::Destroy(&ball->sceneObject()); break;
      case 3: zone->sceneObject().SetActive(false); break;
      case 4: zone->SetEnabled(false); break;
    }
    if (c.action == 2) Steps(1);  // destruction happens at the end of the frame (after this frame's step)
    std::vector<std::string> exits;
    for (const std::string& l : log)
      if (l.find("exit") != std::string::npos) exits.push_back(l);
    std::sort(exits.begin(), exits.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(exits, expected);
    log.clear();
    Steps(3);
    for (const std::string& l : log) EXPECT_EQ(l.find("exit"), std::string::npos) << l;  // none twice
    SceneObject::Destroy(&zone->sceneObject());
    if (c.action != 2) SceneObject::Destroy(&ball->sceneObject());
    Steps(1);
  }
}

TEST_F(EventTest, SwitchingBackOnEntersAgain) {
  Listen(Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true)->sceneObject());
  Rigidbody* ball = Body("Ball", {0, 0, 0}, 0.25f);
  ball->useGravity = false;
  Steps(2);
  ball->sceneObject().SetActive(false);
  Steps(2);
  ball->sceneObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(Heard("Zone"), (std::vector<std::string>{"Zone trigger-enter Ball", "Zone trigger-stay Ball",
                                                      "Zone trigger-exit Ball", "Zone trigger-enter Ball"}));
}

TEST_F(EventTest, MomentsReachTheColliderObjectAndItsBodyObject) {
  Listen(Box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true)->sceneObject());
  SceneObject* root = Object("Root", {-2, 0, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->velocity = {10, 0, 0};
  SceneObject* part = Object("Part", {-2, 0, 0}, 0, root);
  part->AddComponent<SphereCollider>()->radius = 0.25f;
  Listen(*root);
  Listen(*part);
  auto* quiet = part->AddComponent<EventLog>();
  quiet->log = &log;
  quiet->SetEnabled(false);  // disabled components hear nothing
  Steps(30);
  EXPECT_EQ(Heard("Root").front(), "Root trigger-enter Zone");
  EXPECT_EQ(Heard("Part").front(), "Part trigger-enter Zone");
  EXPECT_EQ(Heard("Root").size(), 3u);
  EXPECT_EQ(Heard("Part").size(), 3u);  // the disabled log added nothing
  EXPECT_EQ(Heard("Zone").front(), "Zone trigger-enter Part");
  EXPECT_EQ(part->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
}

TEST_F(EventTest, ContactEntersOnLandingStaysAtRestAndExitsWhenLifted) {
  Listen(Floor()->sceneObject());
  Rigidbody* box = Body("Box", {0, 1.25f, 0}, 0.25f);  // falls 1 m
  EventLog* heard = Listen(box->sceneObject());
  Steps(100);
  std::vector<std::string> lines = Heard("Box");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Box contact-enter Floor");
  EXPECT_EQ(lines[1].rfind("Box contact-stay Floor x", 0), 0u);
  EXPECT_EQ(heard->last.collider->sceneObject().Name(), "Floor");
  EXPECT_EQ(heard->last.rigidbody, nullptr);
  EXPECT_EQ(heard->last.thisCollider, box->GetComponent<Collider>());
  ASSERT_GE(heard->last.contactCount, 1);
  EXPECT_NEAR(heard->last.Normal().y, 1, 1e-2f);  // from the floor towards the ball
  EXPECT_NEAR(heard->last.Point().y, 0, 0.02f);
  EXPECT_EQ(Heard("Floor")[0], "Floor contact-enter Box");

  box->transform().SetPosition({0, 5, 0});
  box->isKinematic = true;
  Steps(2);
  lines = Heard("Box");
  EXPECT_EQ(lines.back(), "Box contact-exit Floor");
  EXPECT_EQ(Heard("Floor").back(), "Floor contact-exit Box");
}

TEST_F(EventTest, ContactCarriesTheImpactSpeed) {
  Floor();
  Rigidbody* ball = Body("Ball", {0, 3, 0}, 0.25f);
  ball->useGravity = false;
  ball->velocity = {0, -8, 0};
  EventLog* heard = Listen(ball->sceneObject());
  for (int i = 0; i < 40 && heard->last.contactCount == 0; ++i) Steps(1);
  ASSERT_GT(heard->last.contactCount, 0);
  EXPECT_NEAR(heard->last.relativeVelocity.y, 8, 0.5f);  // the floor seen from the ball rushes up
  EXPECT_NEAR(heard->last.RelativeSpeed(), 8, 0.5f);
}

TEST_F(EventTest, PairsNeedABodyOrAControllerOnOneSide) {
  Listen(Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true)->sceneObject());
  Box("StaticBox", {0, 0, 0}, {0.5f, 0.5f, 0.5f});                       // static in a static trigger: nothing
  Box("ZoneB", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, true);                 // trigger in a trigger: nothing
  BoxCollider* kinematic = Box("Kinematic", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
  kinematic->sceneObject().AddComponent<Rigidbody>()->isKinematic = true;  // a kinematic body is seen
  Steps(2);
  EXPECT_EQ(Heard("Zone"), (std::vector<std::string>{"Zone trigger-enter Kinematic", "Zone trigger-stay Kinematic"}));
}

TEST_F(EventTest, LayersThatDoNotCollideMakeNoPairs) {
  world.settings().SetLayerCollision(0, 5, false);
  Listen(Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true)->sceneObject());
  Rigidbody* ball = Body("Ball", {0, 0, 0}, 0.25f, 5);
  ball->useGravity = false;
  Steps(2);
  EXPECT_TRUE(log.empty());
  ball->sceneObject().SetLayer(6);
  Steps(1);
  EXPECT_EQ(Heard("Zone"), (std::vector<std::string>{"Zone trigger-enter Ball"}));
}

TEST_F(EventTest, ControllersEnterTriggers) {
  Floor();
  Listen(Box("Zone", {3, 1, 0}, {1, 2, 1}, 0, true)->sceneObject());
  SceneObject* player = Object("Player", {0, 1.1f, 0});
  player->AddComponent<CharacterController>();
  Listen(*player);
  for (int i = 0; i < 60; ++i) {
    player->GetComponent<CharacterController>()->Move({0.1f, -0.05f, 0});
    Steps(1);
  }
  const std::vector<std::string> zone = Heard("Zone");
  ASSERT_EQ(zone.size(), 3u) << ::testing::PrintToString(zone);
  EXPECT_EQ(zone[0], "Zone trigger-enter Player");
  EXPECT_EQ(zone[2], "Zone trigger-exit Player");
  EXPECT_EQ(Heard("Player")[0], "Player trigger-enter Zone");
}

TEST_F(EventTest, HandlersMaySwitchOffWhatTheyHear) {
  // A zone that switches off whatever enters it: the ball hears its enter and then nothing more, and the
  // zone hears its own exit, sent at the switch-off.
  struct Eater : EventLog {
    void OnTriggerEnter(Collider& o) override {
      EventLog::OnTriggerEnter(o);
      o.sceneObject().SetActive(false);
    }
  };
  auto* eater = Box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true)->sceneObject().AddComponent<Eater>();
  eater->log = &log;
  Rigidbody* a = Flyer("A");
  Listen(a->sceneObject());
  Steps(30);
  EXPECT_EQ(Heard("Zone"), (std::vector<std::string>{"Zone trigger-enter A", "Zone trigger-exit A"}));
  EXPECT_EQ(Heard("A"), (std::vector<std::string>{}));  // the zone hears first and switches A off at once
  EXPECT_FALSE(a->sceneObject().ActiveSelf());
}

// A trigger's pairs are tested by their shapes alone: random placements of a trigger and a kinematic body
// of every round and box shape, each pair entering exactly when the shapes come within the touch distance.
// The reference is the sphere query, on the spheres that make up the round side (a capsule is the union of
// spheres along its core); placements within a centimetre of touching are left out.
TEST_F(EventTest, TriggersEnterExactlyWhenTheirShapesTouch) {
  enum Shape { kSphere, kCapsule, kBox };
  struct Case {
    Shape trigger, other;
  };
  constexpr int kRound = 5, kTarget = 6;  // the round side's layer, and the layer the query looks at
  const Case cases[] = {{kSphere, kSphere}, {kSphere, kCapsule}, {kSphere, kBox}, {kCapsule, kSphere},
                        {kCapsule, kCapsule}, {kCapsule, kBox}, {kBox, kSphere}, {kBox, kCapsule}};
  RandomGenerator random(5);
  int touched = 0, apart = 0;
  for (const Case& c : cases)
    for (int i = 0; i < 60; ++i) {
      struct Placed {
        SceneObject* object;
        float radius;
        Vector3 end0, end1;  // a round shape's core
      };
      auto make = [&](Shape shape, const char* name, Vector3 at, bool trigger, int layer) {
        SceneObject* o = Object(name, at, layer);
        o->transform().SetRotation(random.Rotation());
        Placed p{o, 0, at, at};
        Collider* collider = nullptr;
        if (shape == kSphere) {
          auto* s = o->AddComponent<SphereCollider>();
          s->radius = p.radius = random.Range(0.1f, 0.6f);
          collider = s;
        } else if (shape == kCapsule) {
          auto* s = o->AddComponent<CapsuleCollider>();
          s->radius = p.radius = random.Range(0.1f, 0.4f);
          s->height = 2 * s->radius + random.Range(0.0f, 1.0f);
          s->direction = random.Range(0, 3);
          Vector3 axis{};
          (s->direction == 0 ? axis.x : s->direction == 1 ? axis.y : axis.z) = s->height * 0.5f - s->radius;
          p.end0 = o->transform().TransformPoint(axis);
          p.end1 = o->transform().TransformPoint(-axis);
          collider = s;
        } else {
          auto* b = o->AddComponent<BoxCollider>();
          b->size = {random.Range(0.2f, 1.2f), random.Range(0.2f, 1.2f), random.Range(0.2f, 1.2f)};
          collider = b;
        }
        collider->isTrigger = trigger;
        if (!trigger) o->AddComponent<Rigidbody>()->isKinematic = true;
        return p;
      };
      // The round side is the one the query is made of; with two round shapes, the trigger.
      const bool triggerRound = c.trigger != kBox;
      const Vector3 offset = random.OnUnitSphere() * random.Range(0.2f, 1.6f);
      Placed trigger = make(c.trigger, "Zone", {0, 10, 0}, true, triggerRound ? kRound : kTarget);
      Placed other = make(c.other, "Thing", Vector3{0, 10, 0} + offset, false, triggerRound ? kTarget : kRound);
      EventLog* zone = Listen(*trigger.object);
      const Placed& round = triggerRound ? trigger : other;
      auto overlaps = [&](float grow) {
        for (int k = 0; k <= 200; ++k)
          if (Physics::CheckSphere(Vector3::Lerp(round.end0, round.end1, k / 200.0f), round.radius + grow,
                                   LayerMask::Of({kTarget}), QueryTriggerInteraction::Collide))
            return true;
        return false;
      };
      world.Frame(0);  // the new colliders join the simulation
      const bool surely = overlaps(-0.01f), maybe = overlaps(0.01f);
      log.clear();
      Steps(1);
      const bool entered = std::find(log.begin(), log.end(), "Zone trigger-enter Thing") != log.end();
      if (surely || !maybe) {
        EXPECT_EQ(entered, surely) << "case " << c.trigger << "/" << c.other << " #" << i << ", offset "
                                   << offset.Magnitude();
        (surely ? touched : apart) += 1;
      }
      (void)zone;
      SceneObject::Destroy(trigger.object);
      SceneObject::Destroy(other.object);
      Steps(1);
    }
  EXPECT_GT(touched, 80);
  EXPECT_GT(apart, 80);
}

// A body taken out of the simulation and put back (it turns dynamic, as a hit pigeon does) keeps touching
// the trigger it stands in: no exit and no second enter.
TEST_F(EventTest, ABodyRebuiltInsideATriggerStaysInIt) {
  Listen(Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true)->sceneObject());
  Rigidbody* rb = Body("Ball", {0, 0, 0}, 0.25f);
  rb->isKinematic = true;
  rb->useGravity = false;
  Steps(3);
  rb->isKinematic = false;
  Steps(3);
  rb->isKinematic = true;
  Steps(3);
  EXPECT_EQ(Heard("Zone"), (std::vector<std::string>{"Zone trigger-enter Ball", "Zone trigger-stay Ball x8"}));
}

}  // namespace
}  // namespace peck::test
