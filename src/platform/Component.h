#pragma once
// Base of every component: the moments the frame scheduler calls, the enabled flag, routines.

#include <string_view>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

namespace peck {

class Transform;
class ComponentType;
class Collider;
struct Collision;

/// A behaviour attached to a scene object. Moments are called only while the object is active in the
/// hierarchy and the component is enabled, in creation order; creation runs once, on first activation.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  /// The registered type this component was made as.
  const ComponentType& Type() const { return *type_; }

  bool Enabled() const { return enabled_; }
  /// Enabling or disabling calls activation or deactivation when the object is active; routines go on.
  void SetEnabled(bool enabled);
  /// Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const { return active_; }

  // Moments, overridden by components that need them.
  /// Once, when the component is put on its object (scene data, a copy, AddComponent), active or not; and
  /// once when it is destroyed, whether or not it ever ran. For engine services that keep storage ready for
  /// every component there is, so that switching one on for the first time in play costs nothing.
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  /// Once, when the object is first active in the hierarchy.
  virtual void OnCreate() {}
  /// Each time the component starts to run (object active in the hierarchy and component enabled).
  virtual void OnActivate() {}
  /// Each time it stops running, and before destruction.
  virtual void OnDeactivate() {}
  /// Once, before the first per-frame call.
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnContactEnter(const Collision& /*contact*/) {}
  virtual void OnContactStay(const Collision& /*contact*/) {}
  virtual void OnContactExit(const Collision& /*contact*/) {}
  /// Once, when the component or its object is destroyed (only if creation ran).
  virtual void OnDestroy() {}

  // Routines owned by this component.
  /// Starts a routine; its first step runs inside this call, up to its first wait.
  Routine StartRoutine(Task task);
  /// Stops the routine if it still runs; the handle reads as not running afterwards.
  void StopRoutine(Routine& routine);
  void StopRoutine(const Routine& routine);
  void StopAllRoutines();

  // Shortcuts to the owning object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  std::string_view Name() const;

 private:
  friend class World;
  friend class SceneObject;
  friend class RoutineScheduler;

  enum MomentBits : std::uint8_t {
    kFrame = 1,
    kAfterFrame = 2,
    kPhysicsStep = 4,
    kTriggerMoments = 8,   // any of enter, stay, exit
    kContactMoments = 16,  // any of enter, stay, exit
    kTriggerStay = 32,
    kContactStay = 64,
  };

  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool active_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  bool destroyQueued_ = false;  // in the world's destroy queue
  std::uint8_t moments_ = 0;
  std::uint32_t listIndex_[3] = {0, 0, 0};
  int frameOrder_ = 0;  // the band of the world's lists it sits in
  std::uint32_t firstRoutine_ = 0;  // head of this component's routine list, 0 when none
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace peck
