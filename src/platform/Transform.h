#pragma once
// Position, rotation and scale of a scene object, local to its parent, with cached world values.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace peck {

class SceneObject;

enum class Space { World, Self };

/// Told when a watched transform's placement changes: its world pose (its own write, an ancestor's, a new
/// parent) or its object's layer. The physics service watches the transforms its colliders sit on, so that
/// its queries look only at the colliders that changed.
class TransformWatcher {
 public:
  /// `tag` is the one the watcher was set with.
  virtual void OnPlacementChanged(std::uint32_t tag) = 0;

 protected:
  ~TransformWatcher() = default;
};

/// The transform of one scene object. World values are derived from the parent chain on demand and cached;
/// any write marks the subtree dirty and bumps its version, which physics uses to follow moved objects.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& sceneObject() const { return owner_; }

  // Local values, relative to the parent.
  Vector3 LocalPosition() const { return localPosition_; }
  Quaternion LocalRotation() const { return localRotation_; }
  Vector3 LocalScale() const { return localScale_; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vector3 position);
  void SetLocalRotation(Quaternion rotation);
  void SetLocalScale(Vector3 scale);
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

  // World values.
  Vector3 Position() const;
  Quaternion Rotation() const;
  /// World scale as far as it can be expressed per axis (exact without skewing parents).
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  /// World axes of the object: +z, +y and +x of its rotation.
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  /// Turns the object so that its forward axis points along `forward`.
  void SetForward(Vector3 forward) { SetRotation(Quaternion::LookRotation(forward)); }

  const Matrix4x4& LocalToWorld() const;
  Matrix4x4 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint3x4(world); }
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(Rotation()) * world; }
  Vector3 TransformVector(Vector3 local) const { return LocalToWorld().MultiplyVector(local); }

  void Translate(Vector3 offset, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::Up());

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local values are.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[static_cast<std::size_t>(index)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  /// Makes room for `more` children beyond the room there is, so that hanging them here later (in play)
  /// takes no allocation.
  void ReserveChildren(std::size_t more) { children_.reserve(children_.capacity() + more); }
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;
  /// Finds a descendant by a slash-separated path of names ("Head/Camera").
  Transform* Find(std::string_view path) const;
  int SiblingIndex() const;

  /// Grows by one with every change of this transform's world pose (own or an ancestor's).
  std::uint32_t Version() const { return version_; }
  /// Grows with every change of any transform's pose and any object's layer, in every world: while it
  /// stands still, nothing that places colliders has changed (the physics queries skip their walk).
  static std::uint64_t ChangeCount() { return changes_; }

  /// One watcher per transform, told with `tag` at every change of placement; nullptr stops watching.
  void SetWatcher(TransformWatcher* watcher, std::uint32_t tag) {
    watcher_ = watcher;
    watchTag_ = tag;
  }
  TransformWatcher* Watcher() const { return watcher_; }
  std::uint32_t WatchTag() const { return watchTag_; }

 private:
  friend class SceneObject;
  friend class World;
  void MarkDirty();
  void Detach();
  void TellWatcher() {
    if (watcher_) watcher_->OnPlacementChanged(watchTag_);
  }

  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 localToWorld_ = Matrix4x4::Identity();
  mutable Quaternion worldRotation_{};
  mutable bool dirty_ = true;
  std::uint32_t version_ = 0;
  std::uint32_t watchTag_ = 0;
  TransformWatcher* watcher_ = nullptr;
  static inline std::uint64_t changes_ = 0;
};

}  // namespace peck
