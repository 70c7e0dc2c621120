#pragma once
// Small scenes for the physics tests: a world, shapes placed by one call, steps of exactly one physics step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace peck::test {

/// Writes every trigger and contact moment it hears as "<own object> <moment> <other object>".
struct EventLog : Component {
  std::vector<std::string>* log = nullptr;
  Collision last;
  void Add(const char* what, const Collider& other) {
    if (log) log->push_back(sceneObject().Name() + " " + what + " " + other.sceneObject().Name());
  }
  void OnTriggerEnter(Collider& o) override { Add("trigger-enter", o); }
  void OnTriggerStay(Collider& o) override { Add("trigger-stay", o); }
  void OnTriggerExit(Collider& o) override { Add("trigger-exit", o); }
  void OnContactEnter(const Collision& c) override {
    last = c;
    Add("contact-enter", *c.collider);
  }
  void OnContactStay(const Collision& c) override {
    last = c;
    Add("contact-stay", *c.collider);
  }
  void OnContactExit(const Collision& c) override { Add("contact-exit", *c.collider); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { world.settings().gravity = {0, -9.81f, 0}; }
  ~PhysicsTest() override = default;

  SceneObject* Object(const char* name, Vector3 position, int layer = 0, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->transform().SetPosition(position);
    o->SetLayer(layer);
    return o;
  }
  BoxCollider* Box(const char* name, Vector3 position, Vector3 size, int layer = 0, bool trigger = false) {
    auto* b = Object(name, position, layer)->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return b;
  }
  SphereCollider* Ball(const char* name, Vector3 position, float radius, int layer = 0, bool trigger = false) {
    auto* s = Object(name, position, layer)->AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return s;
  }
  /// A dynamic sphere body.
  Rigidbody* Body(const char* name, Vector3 position, float radius, int layer = 0) {
    SphereCollider* s = Ball(name, position, radius, layer);
    return s->sceneObject().AddComponent<Rigidbody>();
  }
  /// A 40 × 1 × 40 m floor whose top is at y = 0.
  BoxCollider* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(world.time().fixedDeltaTime);
  }

  std::vector<std::string> log;  // before the world: tearing the world down still sends exits
  World world;
};

}  // namespace peck::test
