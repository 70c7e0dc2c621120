#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/BlockPool.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

namespace {
// Bullet's blocks come from the physics service's pool (see detail/BlockPool.h), which also counts the heap
// blocks it takes, so that benchmarks see them.
void InstallLibraryAllocator() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(&detail::PoolAllocate, &detail::PoolFree);
    return true;
  }();
  (void)installed;
}
}  // namespace

std::uint64_t PhysicsWorld::LibraryAllocations() { return detail::PoolHeapBlocks(); }

PhysicsWorld::PhysicsWorld(World& world) : impl_((InstallLibraryAllocator(), std::make_unique<detail::PhysicsImpl>(world))) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhysicsStep(float fixedDeltaTime) { impl_->Step(fixedDeltaTime); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(false); }
int PhysicsWorld::ColliderCount() const { return impl_->ColliderCount(); }
int PhysicsWorld::BodyCount() const { return impl_->BodyCount(); }
int PhysicsWorld::PairCount() const { return impl_->PairCount(); }
void PhysicsWorld::SetExactSweeps(bool exact) { impl_->exactSweeps = exact; }
bool PhysicsWorld::ExactSweeps() const { return impl_->exactSweeps; }

namespace detail {

namespace {

// Spheres rolling over a mesh bump on the edges between its triangles; the mesh's edge information
// corrects those contact normals. Bullet calls this only for objects flagged for it (meshes).
bool AdjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                         const btCollisionObjectWrapper* w1, int partId1, int index1) {
  btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
  return true;
}

}  // namespace

bool ColliderState::IsDynamicSide() const { return body && !body->kinematic && !isTrigger; }

/// Keeps only pairs that can collide or report: the layers must collide, parts of one body never pair,
/// and one side must be a dynamic body, or one side a trigger and one side moving.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int body0 = o0->getUserIndex2(), body1 = o1->getUserIndex2();
    if (body0 != 0 && body0 == body1) return false;
    const int bits = o0->getUserIndex() | o1->getUserIndex();
    if (bits & kDynamic) return true;
    return (bits & kTrigger) && (bits & kMoving);
  }
};

namespace {

// A contact bounces by the bouncier side (Bullet's own rule multiplies, so a bouncy ball on a dead floor
// would never bounce).
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

}  // namespace

PhysicsImpl::PhysicsImpl(World& world) : world_(world) {
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<TriggerDispatcher>(configuration_.get(), *this);
  // The broadphase keeps each moving object's box this much larger than the object: a box that walks out
  // of its fat box is put back into the tree and looks its pairs up anew. Bullet's 5 cm is one step of a
  // walking pigeon; at 30 cm a crowd does that a sixth as often, for a few more candidate pairs.
  gDbvtMargin = 0.3f;
  pairCache_ = std::make_unique<ReservingPairCache>();
  broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
  // The trees' pair walks grow their stacks by doubling when a walk goes deeper than any before: grown
  // ahead, that never happens inside a step.
  for (btDbvt& tree : broadphase_->m_sets) tree.m_stkStack.reserve(1024);
  solver_ = std::make_unique<ReservingSolver>();
  dynamics_ = std::make_unique<ReservingDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        configuration_.get());
  filter_ = std::make_unique<PairFilter>();
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects keep their boxes; the ones that move are refreshed where they are moved.
  dynamics_->setForceUpdateAllAabbs(false);
  // Pairs are processed in the pair cache's order, which depends only on the order objects were added
  // (proxy ids, not addresses): the same scene built the same way steps the same. Bullet's sorted-pairs
  // option would copy the pair list each step, one heap block per step.
  dynamics_->getDispatchInfo().m_deterministicOverlappingPairs = false;
  gravity_ = world.settings().gravity;
  dynamics_->setGravity(ToBt(gravity_));
  layerMatrix_ = world.settings().layerCollision;
  gContactAddedCallback = &AdjustInternalEdges;
  queryObject_.setCollisionShape(&querySphere_);
  current_.reserve(256);
  GrowTriggerLists();
  next_.reserve(256);
  currentContacts_.reserve(256);
  nextContacts_.reserve(256);
  events_.reserve(256);
  exitScratch_.reserve(1024);  // the pairs of a leaving collider: a sensor in a crowd has hundreds
  queryHits_.reserve(64);
  startOverlaps_.reserve(32);
  startPoints_.reserve(32);
}

PhysicsImpl::~PhysicsImpl() {
  // Components are gone by now (the world frees objects before services): only Bullet is torn down.
  for (auto& b : bodies_)
    if (b->inWorld) dynamics_->removeRigidBody(b->body.get());
  for (auto& c : colliders_)
    if (c->inWorld) dynamics_->removeCollisionObject(c->object.get());
}

}  // namespace detail
}  // namespace peck
