// The physics service: colliders and bodies joining and leaving, and the records that tie them to Bullet.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/BlockPool.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {
// Colliders a body record has room for before its lists grow.
constexpr std::size_t kAttachedRoom = 8;

std::unique_ptr<BodyState> MakeBodyRecord() {
  auto b = std::make_unique<BodyState>();
  b->solids.reserve(kAttachedRoom);
  b->children.reserve(kAttachedRoom);
  b->triggers.reserve(kAttachedRoom);
  return b;
}
}  // namespace

void PhysicsImpl::MakeColliderRecord(std::uint32_t slot) {
  colliders_[slot] = std::make_unique<ColliderState>();
  watch_.emplace_back();
  links_.emplace_back();
  placed_.emplace_back();
  // Each slot is listed at most once, so the list never grows inside a frame.
  if (changed_.capacity() < links_.size()) changed_.reserve(2 * links_.size());
}

ColliderState& PhysicsImpl::NewColliderState() {
  const std::uint32_t slot = colliders_.Acquire();
  if (!colliders_[slot]) MakeColliderRecord(slot);
  ColliderState& c = *colliders_[slot];
  c.slot = slot;
  c.serial = nextSerial_++;
  return c;
}

BodyState& PhysicsImpl::NewBodyState() {
  const std::uint32_t slot = bodies_.Acquire();
  if (!bodies_[slot]) bodies_[slot] = MakeBodyRecord();
  BodyState& b = *bodies_[slot];
  b.slot = slot;
  b.serial = nextSerial_++;
  return b;
}

// A pooled copy is made switched on and put away at once, so that it joins while the table has free slots;
// switched on again in play, with more copies out than ever before, it would need a new record. There is
// therefore a record for every collider and body that exists, made when the component is.
void PhysicsImpl::ColliderMade() {
  ++madeColliders_;
  while (colliders_.Size() - 1 < static_cast<std::size_t>(madeColliders_)) MakeColliderRecord(colliders_.AddFree());
  ReserveStepArrays();
}

void PhysicsImpl::BodyMade() {
  ++madeBodies_;
  while (bodies_.Size() - 1 < static_cast<std::size_t>(madeBodies_)) bodies_[bodies_.AddFree()] = MakeBodyRecord();
  ReserveStepArrays();
  ReserveSolverFor(madeBodies_);
  // A body switched on gets a Bullet body from the block pool: blocks for every one that may be (Bullet
  // asks for room to align the block as well).
  // Bodies that joined before the service counted them may be live: never a negative count.
  PoolReserve(sizeof(btRigidBody) + sizeof(void*) + 15, static_cast<std::size_t>(std::max(madeBodies_ - bodyCount_, 0)));
}

void PhysicsImpl::ReserveSolverFor(int bodies) {
  // Bodies register as a level is made (pools included): the solver grows its arrays then, not in a step.
  if (bodies <= reservedBodies_) return;
  reservedBodies_ = std::max(2 * bodies, 64);
  constexpr int kContactsPerBody = 8;  // a box resting on two others keeps up to eight points
  solver_->Reserve(reservedBodies_ + 1, kContactsPerBody * reservedBodies_);
}

BodyState* PhysicsImpl::FindBody(const Collider& collider) const {
  for (const SceneObject* o = &collider.sceneObject(); o; o = o->Parent())
    for (const auto& component : o->Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->state_) return rb->state_;
  return nullptr;
}

void PhysicsImpl::Attach(ColliderState& c, BodyState* body) {
  if (c.body == body) return;
  if (c.body) {
    BodyState& old = *c.body;
    if (c.Solid()) RemoveBodyFromWorld(old);  // its compound holds this collider's shape
    auto drop = [&](std::vector<ColliderState*>& list) { list.erase(std::remove(list.begin(), list.end(), &c), list.end()); };
    drop(old.solids);
    drop(old.triggers);
    old.dirty = true;
  }
  RemoveStandalone(c);
  c.body = body;
  if (body) {
    auto& list = c.Solid() ? body->solids : body->triggers;
    auto at = std::lower_bound(list.begin(), list.end(), &c,
                               [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
    list.insert(at, &c);
    body->dirty = true;
  }
  MarkForBuild(c);
}

void PhysicsImpl::AddCollider(Collider& collider) {
  if (collider.state_) return;
  ColliderState& c = NewColliderState();
  c.collider = &collider;
  c.controller = dynamic_cast<CharacterController*>(&collider);
  c.layer = collider.sceneObject().Layer();
  c.isTrigger = !c.controller && collider.isTrigger;
  c.center = collider.center;
  c.scale = collider.transform().LossyScale();
  c.version = collider.transform().Version();
  collider.Describe(c.desc, c.scale);
  MarkForBuild(c);
  c.buildable = false;
  c.warnedBadMesh = false;
  c.body = nullptr;
  c.childIndex = -1;
  collider.state_ = &c;
  watch_[c.slot] = {&collider.transform(), &collider.sceneObject(), 0, 0, true};
  StartWatching(c);
  ++colliderCount_;
  ReserveStepArrays();
  if (!c.controller) Attach(c, FindBody(collider));
}

void PhysicsImpl::RemoveCollider(Collider& collider) {
  ColliderState* cp = collider.state_;
  if (!cp) return;
  ColliderState& c = *cp;
  collider.state_ = nullptr;
  Rigidbody* body = c.body ? c.body->rb : nullptr;
  // Out of Bullet first, so that nothing the exits below set off can still meet it.
  Attach(c, nullptr);
  RemoveStandalone(c);
  const std::uint32_t serial = c.serial;
  const std::size_t start = exitScratch_.size();
  for (const PairRecord& p : current_)
    if (p.serialA == serial || p.serialB == serial) exitScratch_.push_back(p);
  current_.erase(std::remove_if(current_.begin(), current_.end(),
                                [serial](const PairRecord& p) { return p.serialA == serial || p.serialB == serial; }),
                 current_.end());
  for (std::uint32_t i = 0; i < triggerLinks_.size(); ++i)
    if (const std::uint64_t key = triggerLinks_[i].key;
        key != 0 && (static_cast<std::uint32_t>(key >> 32) == serial || static_cast<std::uint32_t>(key) == serial)) {
      exitScratch_.push_back(triggerPairs_[i]);
      FreeLink(i);
    }
  const std::size_t end = exitScratch_.size();
  // Free the record before delivering: handlers may register colliders that reuse the slot.
  StopWatching(c);
  c.serial = 0;
  c.collider = nullptr;
  c.controller = nullptr;
  c.shape.reset();
  c.sweepShape.reset();
  c.meshInterface.reset();
  c.triangleInfo.reset();
  c.meshVertices.clear();
  c.meshIndices.clear();
  watch_[c.slot] = {};
  colliders_.Release(c.slot);
  --colliderCount_;
  for (std::size_t i = start; i < end; ++i) {
    const PairRecord p = exitScratch_[i];  // copied: nested removals append to the scratch
    const bool removedIsA = p.serialA == serial;
    const std::uint32_t otherSlot = removedIsA ? p.slotB : p.slotA;
    const std::uint32_t otherSerial = removedIsA ? p.serialB : p.serialA;
    const bool removedEntered = removedIsA ? p.enteredA : p.enteredB;
    const bool otherEntered = removedIsA ? p.enteredB : p.enteredA;
    if (!Valid(otherSlot, otherSerial)) continue;
    ColliderState& other = *colliders_[otherSlot];
    Rigidbody* otherBody = other.body ? other.body->rb : nullptr;
    if (removedEntered) DeliverSide(collider, body, *other.collider, otherBody, p, removedIsA, 2);
    if (otherEntered && Valid(otherSlot, otherSerial))
      DeliverSide(*other.collider, otherBody, collider, body, p, !removedIsA, 2);
  }
  exitScratch_.resize(start);
}

void PhysicsImpl::AddBody(Rigidbody& rb) {
  if (rb.state_) return;
  BodyState& b = NewBodyState();
  b.rb = &rb;
  b.dirty = true;
  b.inWorld = false;
  b.solids.clear();
  b.triggers.clear();
  b.children.clear();
  b.kinematic = rb.isKinematic;
  rb.state_ = &b;
  ++bodyCount_;
  ReserveStepArrays();
  ReserveSolverFor(bodyCount_);
  attachmentsDirty_ = true;
}

void PhysicsImpl::RemoveBody(Rigidbody& rb) {
  BodyState* bp = rb.state_;
  if (!bp) return;
  BodyState& b = *bp;
  rb.state_ = nullptr;
  RemoveBodyFromWorld(b);
  // Its colliders become static, or join a body further up, at the next sync.
  for (ColliderState* c : b.solids) {
    c->body = nullptr;
    MarkForBuild(*c);
  }
  for (ColliderState* c : b.triggers) {
    RemoveStandalone(*c);
    c->body = nullptr;
    MarkForBuild(*c);
  }
  b.solids.clear();
  b.triggers.clear();
  b.children.clear();
  b.body.reset();
  b.rb = nullptr;
  // A body switched off and on again (a pooled object handed out anew) starts at rest.
  rb.velocity = rb.angularVelocity = {};
  rb.force_ = rb.torque_ = {};
  rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  b.serial = 0;
  bodies_.Release(b.slot);
  --bodyCount_;
  attachmentsDirty_ = true;
}

void PhysicsImpl::MarkForBuild(ColliderState& c) {
  c.needsBuild = true;
  if (c.slot < watch_.size()) watch_[c.slot].dirty = true;
  ListChanged(c.slot);
}

void PhysicsImpl::ChangeHook::OnPlacementChanged(std::uint32_t slot) {
  for (; slot; slot = impl.links_[slot].next) impl.ListChanged(slot);
}

void PhysicsImpl::StartWatching(ColliderState& c) {
  Transform& t = c.collider->transform();
  assert((!t.Watcher() || t.Watcher() == &changeHook_) && "a transform has one watcher");
  links_[c.slot].next = t.Watcher() == &changeHook_ ? t.WatchTag() : 0;
  t.SetWatcher(&changeHook_, c.slot);
}

void PhysicsImpl::StopWatching(ColliderState& c) {
  Transform& t = c.collider->transform();
  Link& link = links_[c.slot];
  if (t.Watcher() == &changeHook_) {
    if (t.WatchTag() == c.slot) {
      t.SetWatcher(link.next ? &changeHook_ : nullptr, link.next);
    } else {
      for (std::uint32_t s = t.WatchTag(); s; s = links_[s].next)
        if (links_[s].next == c.slot) {
          links_[s].next = link.next;
          break;
        }
    }
  }
  link.next = 0;  // `listed` stays: the slot is still in the list, and a sync passes over a freed one
}

void PhysicsImpl::ListChanged(std::uint32_t slot) {
  Link& link = links_[slot];
  if (link.listed) return;
  link.listed = true;
  changed_.push_back(slot);
}

void PhysicsImpl::ClearChanged() {
  std::size_t kept = 0;
  for (const std::uint32_t slot : changed_) {
    const ColliderState& c = *colliders_[slot];
    if (c.serial && c.needsBuild) changed_[kept++] = slot;
    else links_[slot].listed = false;
  }
  changed_.resize(kept);
}

bool PhysicsImpl::Valid(std::uint32_t slot, std::uint32_t serial) const {
  return colliders_.IsLive(slot) && serial != 0 && colliders_[slot]->serial == serial;
}

ColliderState* PhysicsImpl::Lookup(const btCollisionObject* object, int childIndex) const {
  if (object->getUserIndex() & kBodyObject) {
    const auto* b = static_cast<const BodyState*>(object->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
      return b->children[static_cast<std::size_t>(childIndex)];
    return b->children.front();
  }
  return static_cast<ColliderState*>(object->getUserPointer());
}

}  // namespace peck::detail
