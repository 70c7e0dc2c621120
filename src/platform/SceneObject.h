#pragma once
// Scene objects: name, tag, layer, active flags, transform, and the components they carry.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Object.h"
#include "platform/Transform.h"
#include "platform/TypeInfo.h"

namespace peck {

class Component;
class ComponentType;
class World;

/// An entity of the scene. Owned by its world; made with `Create` or copied with `Instantiate`,
/// removed with `Destroy` (deferred to the end of the frame).
class SceneObject : public Object {
 public:
  /// Makes an object in the current world, as a child of `parent` when given.
  static SceneObject* Create(std::string name = "Object", SceneObject* parent = nullptr);
  /// Copies an object tree with its components and their fields; references inside the tree point at the copy.
  static SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  static SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                  SceneObject* parent = nullptr);
  /// Marks the object (and its subtree) for destruction at the end of the frame.
  static void Destroy(SceneObject* object);
  /// Marks one component for destruction at the end of the frame.
  static void Destroy(Component* component);

  explicit SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Layer 0-31.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  /// The object's own flag.
  bool ActiveSelf() const { return activeSelf_; }
  /// Own flag and every ancestor's (and not a stored template).
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  /// Keeps the object's root alive across scene loads.
  void MarkPersistent();
  bool IsPersistent() const;
  /// A stored template: never active, never called, only copied.
  bool IsTemplate() const { return isTemplate_; }
  bool IsMarkedForDestruction() const { return destroyMarked_; }

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  /// Adds a component of a registered type by its type record (used by the scene loader).
  Component* AddComponent(const ComponentType& type);
  /// First component of exactly this registered type or a type registered as derived from it.
  Component* GetComponent(const ComponentType& type) const;
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  SceneObject* Parent() const;
  SceneObject& Root();

  /// Whether a component here overrides a trigger (contact) moment: the physics service reports each
  /// step's touching pairs only to objects that listen.
  bool ListensToTriggers() const { return triggerListeners_ > 0; }
  bool ListensToContacts() const { return contactListeners_ > 0; }
  /// Whether a component here takes the stay moment of triggers (contacts), sent each step a pair touches.
  bool ListensToTriggerStays() const { return triggerStayListeners_ > 0; }
  bool ListensToContactStays() const { return contactStayListeners_ > 0; }
  /// Counts changes of any object's listeners: whoever keeps what they found out may look again.
  static std::uint32_t ListenerChanges() { return listenerChanges_; }

 private:
  friend class World;
  friend class Transform;
  Component* Attach(std::unique_ptr<Component> component, const ComponentType& type, std::uint8_t moments);
  void OnParentChanged(bool wasRoot);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool isTemplate_ = false;
  bool destroyMarked_ = false;
  bool inConstruction_ = false;
  bool freed_ = false;          // being torn down
  std::size_t storeIndex_ = 0;  // position in the world's object store
  std::size_t rootIndex_ = static_cast<std::size_t>(-1);
  // Attached components that override those moments.
  std::uint16_t triggerListeners_ = 0, contactListeners_ = 0;
  std::uint16_t triggerStayListeners_ = 0, contactStayListeners_ = 0;
  static inline std::uint32_t listenerChanges_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
concept ComponentClass = std::is_base_of_v<Component, T>;

// The templates below name Component only through T, so this header needs no more than its name; the
// caller, which knows T, has Component complete.

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(ComponentClass<T>, "AddComponent needs a component class");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T*>(Attach(std::move(component), TypeOf<T>(), MomentsOf<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* found = dynamic_cast<T*>(c.get()); found && !found->Component::destroyed_) return found;
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* found = dynamic_cast<T*>(c.get()); found && !found->Component::destroyed_) out.push_back(found);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (Transform* child : transform_.Children())
    if (T* found = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->Parent())
    if (T* found = o->GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace peck
