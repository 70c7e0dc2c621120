// The physics service: bringing Bullet up to date with transforms and fields changed since the last look.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {
bool ScaleChanged(Vector3 now, Vector3 built) {
  constexpr float kRelative = 1e-5f;
  auto differs = [](float a, float b) { return std::fabs(a - b) > kRelative * std::max(1.0f, std::fabs(b)); };
  return differs(now.x, built.x) || differs(now.y, built.y) || differs(now.z, built.z);
}
}  // namespace

void PhysicsImpl::Sync(bool full) {
  if (full && world_.settings().layerCollision != layerMatrix_) {
    // Masks changed: every object goes back in with the new rows.
    layerMatrix_ = world_.settings().layerCollision;
    for (auto& c : colliders_)
      if (c->serial) {
        RemoveStandalone(*c);
        MarkForBuild(*c);
      }
    for (auto& b : bodies_)
      if (b->serial) RemoveBodyFromWorld(*b);
  }
  if (attachmentsDirty_) {
    attachmentsDirty_ = false;
    for (auto& c : colliders_)
      if (c->serial && !c->controller) Attach(*c, FindBody(*c->collider));
  }

  // A step looks at every collider (edits of shape fields and of the trigger flag have no change hook); a
  // query only at the colliders listed since the last look, in slot order as a step would take them.
  const bool anyMoved = full || Transform::ChangeCount() != syncedChanges_;
  syncedChanges_ = Transform::ChangeCount();
  if (!full) std::sort(changed_.begin(), changed_.end());
  const std::size_t walked = full ? colliders_.Size() : changed_.size();

  // Colliders: layer, trigger flag, shape and pose.
  for (std::size_t i = full ? 1 : 0; i < walked; ++i) {
    const std::uint32_t slot = full ? static_cast<std::uint32_t>(i) : changed_[i];
    Watch& w = watch_[slot];
    if (!w.transform) continue;
    if (!full && !w.dirty && w.version == w.transform->Version() && w.layer == w.object->Layer()) continue;
    ColliderState& c = *colliders_[slot];
    Collider& col = *c.collider;
    const Transform& t = col.transform();
    const std::uint32_t version = t.Version();
    bool moved = version != c.version;
    const int layer = col.sceneObject().Layer();
    const bool trigger = !c.controller && col.isTrigger;
    bool checkShape = full || c.needsBuild;
    if (layer != c.layer || trigger != c.isTrigger) {
      BodyState* body = c.body;
      if (body) Attach(c, nullptr);  // re-filed as solid or trigger below
      c.layer = layer;
      c.isTrigger = trigger;
      RemoveStandalone(c);
      MarkForBuild(c);
      if (body) Attach(c, body);
    }
    if (moved) {
      c.version = version;
      if (!c.controller) {
        BodyState* body = FindBody(col);
        if (body != c.body) Attach(c, body);
      }
      // The scale read back from a turning object's matrix wavers in its last bits: only a real change of
      // size rebuilds the shape (and a body's mass frame).
      const Vector3 scale = t.LossyScale();
      if (ScaleChanged(scale, c.scale)) {
        c.scale = scale;
        checkShape = true;
      }
    }
    if (checkShape) {
      ColliderShape d;
      col.Describe(d, c.scale);
      if (!(d == c.desc)) {
        c.desc = d;
        if (!c.needsBuild && ReshapeInPlace(c)) {
          // A new size of the same kind of shape (a scaling object): kept in place, no new Bullet objects.
          if (c.body && c.Solid()) c.body->massDirty = true;
          else moved = true;
        } else if (c.body) {
          MarkForBuild(c);
          if (c.Solid()) RemoveBodyFromWorld(*c.body);
          else RemoveStandalone(c);
        } else {
          MarkForBuild(c);
          RemoveStandalone(c);
        }
      }
      if (col.center != c.center) {
        c.center = col.center;
        moved = true;
      }
    }
    if (moved && !c.needsBuild) {
      if (c.body && c.Solid()) {
        BodyState& b = *c.body;
        // A body whose mass properties are redone below (a collider that scales with its object) gets its
        // centre of mass and its colliders' frames there, in place.
        if (!b.dirty && !b.massDirty && c.childIndex >= 0) {
          UpdateRelative(c);
          if (b.compound) {
            b.compound->updateChildTransform(c.childIndex, c.relative, true);
            if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
          } else if (!IsIdentity(c.relative)) {
            RemoveBodyFromWorld(b);  // moved off the body's centre of mass: rebuilt with a compound
          }
        }
      } else {
        if (c.body) UpdateRelative(c);
        PlaceStandalone(c);
      }
    }
    w.version = c.version;
    w.layer = c.layer;
    w.dirty = c.needsBuild;
  }

  // Bodies: kind and mass properties.
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.serial) continue;
    const Rigidbody& rb = *b.rb;
    if (rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity) {
      if (b.inWorld && !b.dirty && !b.massDirty) SwitchKindInPlace(b);
      else b.dirty = true;
    }
    if (std::max(rb.mass, 1e-7f) != b.mass || rb.massPropsDirty_) b.massDirty = true;
    if (b.dirty) RemoveBodyFromWorld(b);
  }
  // Shapes and standalone objects.
  for (std::size_t i = full ? 1 : 0; i < walked; ++i) {
    ColliderState& c = *colliders_[full ? static_cast<std::uint32_t>(i) : changed_[i]];
    if (!c.serial || !c.needsBuild) continue;
    RemoveStandalone(c);
    BuildShape(c);
    c.needsBuild = false;
    watch_[c.slot].dirty = false;
    if (!c.body || !c.Solid()) AddStandalone(c);
  }
  for (auto& bp : bodies_) {
    if (!bp->serial) continue;
    if (bp->dirty) RebuildBody(*bp);
    else if (bp->massDirty && bp->inWorld) UpdateBodyInPlace(*bp);
  }

  // Bodies whose transforms were set: placed there (a teleport; kinematic bodies keep no velocity from it).
  for (auto& bp : bodies_) {
    if (!anyMoved) break;
    BodyState& b = *bp;
    if (!b.serial || !b.inWorld) continue;
    const std::uint32_t version = b.rb->transform().Version();
    if (version == b.version) continue;
    const btTransform w = BodyFrame(b);
    b.body->setWorldTransform(w);
    b.body->setInterpolationWorldTransform(w);
    if (!b.kinematic) b.body->activate(true);
    dynamics_->updateSingleAabb(b.body.get());
    PlaceRidingTriggers(b);
    b.version = version;
  }
  ClearChanged();
}

}  // namespace peck::detail
