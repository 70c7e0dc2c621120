#pragma once
// Small components for the scene-loading tests, registered in SceneTestComponents.cpp.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Registry.h"
#include "platform/assets/ValueCurve.h"

namespace peck::scenetest {

struct Counter : Component {
  int hits = 0;
  std::string said;
  void Add(int n) { hits += n; }
  void Say(std::string s) { said = std::move(s); }
};

struct Special : Counter {};

struct Mover : Component {
  float speed = 1;
  std::string label;
  Vector3 offset;
  LayerMask mask;
  Ref<SceneObject> target;
  Ref<Counter> counter;
  Ref<Counter> firstCounter;
  Ref<Special> special;
  Ref<SceneObject> prefab;
  ValueCurve curve;
  ValueCurve namedCurve;
  Hook onHit;
  // What creation saw: references are set before any creation call runs.
  bool targetSetAtCreate = false;
  void OnCreate() override { targetSetAtCreate = static_cast<bool>(target); }
};

}  // namespace peck::scenetest
