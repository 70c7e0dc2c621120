#pragma once
// The world: every scene object, the frame scheduler, time, random numbers, singletons and services.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"
#include "platform/ProjectSettings.h"
#include "platform/Random.h"
#include "platform/RoutineScheduler.h"
#include "platform/SlotTable.h"
#include "platform/Time.h"

namespace peck {

class Component;
class ComponentType;
class SceneObject;

/// A platform service living in the world (physics, navigation, devices, audio, scene loading).
/// The frame loop calls it at fixed points; each hook does nothing unless overridden.
class WorldService {
 public:
  virtual ~WorldService() = default;
  /// After the components' physics-step calls: simulate and deliver trigger and contact events.
  virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
  /// Refresh input and apply the tracked head pose, before first-frame and per-frame calls.
  virtual void OnInput(float /*unscaledDeltaTime*/) {}
  /// After the components' per-frame calls (agents, animators, audio playback).
  virtual void OnFrame(float /*deltaTime*/) {}
  /// After the after-frame calls: finish scene loads.
  virtual void OnEndOfFrame() {}
};

/// Per-frame time state of a world.
struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the physics accumulator takes
  double time = 0;          // scaled since start
  double unscaledTime = 0;  // real since start
  double fixedTime = 0;
  double accumulator = 0;
  long frameCount = 0;
  bool inPhysicsStep = false;
  int captureFramerate = 0;  // > 0: every frame lasts 1 / captureFramerate seconds, whatever it is given
};

/// Owns a run's objects and runs its frames. Exactly one world is current at a time; static accessors
/// (Time, Random, Debug frame numbers, singletons' Instance) read the current one.
class World {
 public:
  World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The current world; asserts that one exists.
  static World& Current();
  static World* CurrentOrNull();

  /// Runs one frame that lasted `unscaledDeltaTime` seconds.
  void Frame(float unscaledDeltaTime);
  /// Runs frames of 1/fps seconds until `seconds` of unscaled time have passed.
  void RunFor(double seconds, float fps = 72);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  RandomGenerator& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }

  // Objects.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent);
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  /// Destroys at once every object not marked to persist (stored templates stay). Used by scene loads.
  void DestroySceneObjects();
  /// Destroys an object tree at once, with its deactivation and destruction calls. For scene loads that
  /// fail half-way or swap scenes; game code uses the deferred `Destroy`.
  void DestroyImmediate(SceneObject& root);
  /// Root objects, in the order they became roots.
  const std::vector<SceneObject*>& Roots() const;
  /// First active object with this tag, or nullptr.
  SceneObject* FindWithTag(std::string_view tag) const;
  /// First active root (or descendant, by a "Root/Child" path) with this name, or nullptr.
  SceneObject* Find(std::string_view path) const;
  Object* Resolve(ObjectId id) const;

  /// While a construction is open, new objects stay dormant: nothing is called until the outermost
  /// construction closes, then the finished trees activate in creation order (scene loads, copies).
  void BeginConstruction();
  void EndConstruction();
  /// Makes `root` a stored template: dormant, never called, only copied; survives scene loads.
  void MarkTemplate(SceneObject& root);

  // Project settings: layer and tag names, layer collisions, gravity.
  ProjectSettings& settings() { return settings_; }
  const ProjectSettings& settings() const { return settings_; }
  const std::string& LayerName(int layer) const { return settings_.layerNames[static_cast<std::size_t>(layer)]; }
  /// Layer index by name, or -1.
  int LayerIndex(std::string_view name) const;

  // Singletons: one slot per class, read through the class's static Instance.
  Component* Singleton(std::type_index type) const;
  void SetSingleton(std::type_index type, Component* instance);

  // Services, made on first use and kept for the world's life.
  template <class S>
  S& Service() {
    auto it = services_.find(typeid(S));
    if (it != services_.end()) return static_cast<S&>(*it->second);
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    services_.emplace(typeid(S), owned.get());
    serviceOrder_.push_back(std::move(owned));
    return ref;
  }
  template <class S>
  S* FindService() const {
    auto it = services_.find(typeid(S));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second);
  }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  ObjectId Register(Object& object);
  void Unregister(Object& object);
  std::vector<Component*>& BandOf(int list, int order);
  void AddComponentToLists(Component& component);
  void RemoveComponentFromLists(Component& component);
  // Activation of a subtree after its own flag or an ancestor's changed.
  void RefreshActive(SceneObject& object);
  void RefreshComponent(Component& component);
  void Create(Component& component);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void FreeObject(SceneObject& object);
  void AddRoot(SceneObject& object);
  void RemoveRoot(SceneObject& object);
  void RunFirstFrames();
  void RunList(int list, void (Component::*moment)());
  void CompactLists();
  void PhysicsSteps();

  SlotTable<Object*> identities_;  // what ids resolve to

  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Roots in the order they became roots; a removed root leaves a hole (null) until the list is next read,
  // so that tearing down many roots stays linear.
  void CompactRoots() const;
  mutable std::vector<SceneObject*> roots_;
  mutable std::size_t rootHoles_ = 0;
  // Per moment (per-frame, after-frame, physics-step): bands of components by ascending frame order of
  // their types; within a band creation order, null = removed.
  struct Band {
    int order;
    std::vector<Component*> items;
  };
  std::vector<Band> lists_[3];
  bool listsDirty_ = false;
  // Queues keep ids, not pointers: an entry whose target was freed meanwhile (destroyed twice, or freed by
  // a scene swap) resolves to nothing and is passed over. The targets' marks keep each queued only once.
  std::vector<ObjectId> startQueue_;
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> componentDestroyQueue_;
  std::vector<ObjectId> componentDestroyBatch_;
  std::vector<ObjectId> constructed_;
  std::vector<ObjectId> constructedBatch_;
  std::vector<SceneObject*> batchRoots_;
  std::vector<SceneObject*> destroyScratch_;  // subtrees being torn down, nested ones behind
  int constructionDepth_ = 0;

  ProjectSettings settings_;
  std::unordered_map<std::type_index, ObjectId> singletons_;
  std::unordered_map<std::type_index, WorldService*> services_;
  std::vector<std::unique_ptr<WorldService>> serviceOrder_;

  TimeState time_;
  RandomGenerator random_;
  RoutineScheduler routines_;
  World* previous_ = nullptr;
};

/// The static `Instance` of a singleton class T, resolved through the current world.
template <class T>
T* InstanceOf() {
  World* w = World::CurrentOrNull();
  return w ? static_cast<T*>(w->Singleton(typeid(T))) : nullptr;
}
template <class T>
void SetInstanceOf(T* instance) {
  World::Current().SetSingleton(typeid(T), instance);
}

}  // namespace peck
