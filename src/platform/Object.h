#pragma once
// Generation-checked identities and references for everything that lives in a world.

#include <cassert>
#include <cstdint>
#include <functional>

namespace peck {

/// Identity of a live scene object or component: a slot in the world's table and the slot's generation.
/// A freed slot bumps its generation, so an old id never reaches a newer occupant. {0, 0} is null.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

/// Base of scene objects and components: carries the identity that references resolve through.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  ObjectId Id() const { return id_; }

 private:
  friend class World;
  ObjectId id_{};
};

/// Looks an id up in the current world; nullptr when the target was destroyed (or never existed).
Object* ResolveObject(ObjectId id);

/// A reference to a scene object or component that says whether its target still exists.
/// A destroyed target reads as missing, never as a dangling pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : id_(other.Id()) {}

  /// The target, or nullptr when it no longer exists.
  T* Get() const { return id_.IsNull() ? nullptr : static_cast<T*>(ResolveObject(id_)); }
  T* operator->() const {
    T* target = Get();
    assert(target && "dereferenced a reference whose target no longer exists; test it first");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  bool operator==(const T* target) const { return Get() == target; }

  ObjectId Id() const { return id_; }
  /// Used by the scene loader and template copies to point the reference at another target.
  void SetId(ObjectId id) { id_ = id; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_{};
};

/// Maps ids of an original tree to ids of its copy; ids not in the map stay as they are.
using RefRemap = std::function<ObjectId(ObjectId)>;

}  // namespace peck
