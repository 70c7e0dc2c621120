/*
 * Stores each pose as local values and derives the world matrix and rotation on demand. Setters
 * convert world input through the parent, write the local values and then call MarkDirty, which
 * invalidates the subtree. The next read goes through LocalToWorld, which climbs only as far as
 * the nearest clean ancestor. Code that writes local values or parent links directly must mark the
 * transform dirty afterwards, or reads keep returning the old cache.
 */
#include "platform/Transform.h"

#include <algorithm>

#include "platform/SceneObject.h"

namespace peck {

void Transform::MarkDirty() {
  // Children inherit the change of the world pose; a subtree already dirty still bumps its versions.
  dirty_ = true;
  ++version_;
  ++changes_;
  // Runs before the children are marked, so a child's world values read from inside this call can
  // still be the old ones.
  TellWatcher();
  for (Transform* child : children_) child->MarkDirty();
}

// A clean transform has only clean ancestors, because marking reaches the whole subtree; the cache
// can therefore be returned without checking the parents.
const Matrix4x4& Transform::LocalToWorld() const {
  if (dirty_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      localToWorld_ = parent_->LocalToWorld() * local;
      // The rotation is cached apart from the matrix, where it is mixed with scale. Normalizing
      // keeps rounding errors from growing down a deep chain.
      worldRotation_ = (parent_->Rotation() * localRotation_).Normalized();
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return localToWorld_;
}

void Transform::SetLocalPosition(Vector3 position) {
  localPosition_ = position;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion rotation) {
  localRotation_ = rotation.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 scale) {
  localScale_ = scale;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
  localPosition_ = position;
  localRotation_ = rotation.Normalized();
  MarkDirty();
}

Vector3 Transform::Position() const { return LocalToWorld().GetPosition(); }

Quaternion Transform::Rotation() const {
  // Called for its side effect: it refreshes worldRotation_.
  LocalToWorld();
  return worldRotation_;
}

Vector3 Transform::LossyScale() const {
  // Scale of the world matrix with the world rotation taken out.
  const Matrix4x4& m = LocalToWorld();
  const Quaternion inv = Quaternion::Inverse(Rotation());
  const Vector3 x = inv * m.MultiplyVector(Vector3::Right());
  const Vector3 y = inv * m.MultiplyVector(Vector3::Up());
  const Vector3 z = inv * m.MultiplyVector(Vector3::Forward());
  // Each world axis, turned back by the inverse rotation, should lie on its own axis with the
  // scale as its length. What skewing parents add off that axis is dropped.
  return {x.x, y.y, z.z};
}

void Transform::SetPosition(Vector3 position) {
  // The inverse includes the parent's scale: under an unrotated parent at x = 10 with scale 2,
  // world x = 14 becomes local x = 2.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
  MarkDirty();
}

void Transform::SetRotation(Quaternion rotation) {
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * rotation).Normalized() : rotation.Normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(position);
    localRotation_ = (Quaternion::Inverse(parent_->Rotation()) * rotation).Normalized();
  } else {
    localPosition_ = position;
    localRotation_ = rotation.Normalized();
  }
  MarkDirty();
}

void Transform::Translate(Vector3 offset, Space space) {
  // TransformDirection only rotates, so the distance moved is in world units whatever the object's
  // scale.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  const Vector3 forward = worldPoint - Position();
  // A target at the object's own position gives no direction, so the rotation is left as it is.
  if (forward.SqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// Unlinks both sides and keeps the order of the remaining siblings. It does not mark the subtree
// dirty; SetParent does that once the new link is in place.
void Transform::Detach() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // While a subtree is torn down its objects are already marked: a destruction call (a hook, a clean-up)
  // that hangs something under one of them, or moves one of them elsewhere, would leave a pointer to freed
  // memory behind.
  if (sceneObject().freed_ || (parent && parent->sceneObject().freed_)) return;
  // The world pose must be read before Detach, while the old parent chain still defines it.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();
  SceneObject& o = sceneObject();
  World& world = o.world();
  const bool wasRoot = parent_ == nullptr;
  Detach();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent ? parent->InverseTransformPoint(position) : position;
    localRotation_ = parent ? (Quaternion::Inverse(parent->Rotation()) * rotation).Normalized() : rotation;
    if (parent) {
      const Vector3 ps = parent->LossyScale();
      // World scale 6 under a parent scale of 2 becomes local 3; an axis the parent flattens to 0
      // gets 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0, ps.z != 0 ? scale.z / ps.z : 0};
    } else {
      localScale_ = scale;
    }
  }
  // Needed even when the local values are kept, since the new parent changes the world pose.
  MarkDirty();
  o.OnParentChanged(wasRoot);
  (void)world;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Each path part matches direct children only. When several share a name, a failed search below
// one goes on with the next, so "Head/Camera" can be found under a second "Head".
Transform* Transform::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->sceneObject().Name() != head) continue;
    if (slash == std::string_view::npos) return child;
    if (Transform* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace peck
