// The physics service: Bullet's per-step work arrays grown ahead as colliders and bodies register, so that a
// step meeting more pairs, contacts or bodies than any step before takes no heap block.
#include <algorithm>
#include <vector>

#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

namespace {

// Bullet keeps the island manager's arrays private and offers no way to grow them. An explicit
// instantiation may name a private member (access is not checked there): `Expose` hands out the
// member pointers of the two arrays through a friend function declared in each tag.
template <class Tag, typename Tag::Member M>
struct Expose {
  friend typename Tag::Member MemberOf(Tag) { return M; }
};
struct IslandManifolds {
  using Member = btAlignedObjectArray<btPersistentManifold*> btSimulationIslandManager::*;
  friend Member MemberOf(IslandManifolds);
};
struct IslandBodies {
  using Member = btAlignedObjectArray<btCollisionObject*> btSimulationIslandManager::*;
  friend Member MemberOf(IslandBodies);
};
template struct Expose<IslandManifolds, &btSimulationIslandManager::m_islandmanifold>;
template struct Expose<IslandBodies, &btSimulationIslandManager::m_islandBodies>;

// Overlapping pairs per registered object held room for: a body in a pile meets its neighbours and the
// ground; static objects pair only with moving ones.
constexpr int kPairsPerObject = 4;

}  // namespace

void ReservingPairCache::Reserve(int pairs) {
  btBroadphasePairArray& array = getOverlappingPairArray();
  // A ghost callback would hear of the stand-in pairs below (none is set here).
  if (array.capacity() >= pairs || m_ghostPairCallback) return;
  // The cache sizes its hash table by its pair array and grows both together when a pair finds the array
  // full. Growing it the same way keeps them in step: pairs of stand-in proxies, which belong to no object,
  // are added until the array has the room, then taken out again last first, so that the pairs already there
  // keep their places (pairs are processed in array order).
  int side = 2;
  while (side * (side - 1) / 2 < pairs) ++side;
  std::vector<btBroadphaseProxy> standIns(static_cast<std::size_t>(side));
  for (int i = 0; i < side; ++i) {
    btBroadphaseProxy& p = standIns[static_cast<std::size_t>(i)];
    p.m_uniqueId = -1 - i;  // real proxies count up from 1
    p.m_collisionFilterGroup = p.m_collisionFilterMask = -1;
  }
  btOverlapFilterCallback* filter = getOverlapFilterCallback();
  setOverlapFilterCallback(nullptr);  // the filter reads the objects behind proxies
  int added = 0;
  for (int i = 0; i < side && array.capacity() < pairs; ++i)
    for (int j = i + 1; j < side && array.capacity() < pairs; ++j) {
      addOverlappingPair(&standIns[static_cast<std::size_t>(i)], &standIns[static_cast<std::size_t>(j)]);
      ++added;
    }
  for (; added > 0; --added) {
    const btBroadphasePair& last = array[array.size() - 1];
    removeOverlappingPair(last.m_pProxy0, last.m_pProxy1, nullptr);
  }
  setOverlapFilterCallback(filter);
}

void PhysicsImpl::ReserveStepArrays() {
  // Every collider and body that exists has a record, switched on or not (pooled copies join later).
  const int objects = static_cast<int>(colliders_.Size() + bodies_.Size()) - 2;
  if (objects <= reservedObjects_) return;
  reservedObjects_ = std::max(2 * objects, 64);
  const int pairs = kPairsPerObject * reservedObjects_;
  pairCache_->Reserve(pairs);
  dispatcher_->Reserve(pairs);
  dynamics_->Reserve(reservedObjects_, pairs);
  btSimulationIslandManager& islands = *dynamics_->getSimulationIslandManager();
  (islands.*MemberOf(IslandManifolds{})).reserve(pairs);
  (islands.*MemberOf(IslandBodies{})).reserve(reservedObjects_);
  // The union-find is reset to the object count at every step: sized up and back, it keeps the room.
  btUnionFind& unionFind = islands.getUnionFind();
  const int elements = unionFind.getNumElements();
  unionFind.allocate(reservedObjects_);
  unionFind.allocate(elements);
}

void ReservingDynamicsWorld::Reserve(int objects, int manifolds) {
  m_collisionObjects.reserve(objects);
  m_nonStaticRigidBodies.reserve(objects);
  m_predictiveManifolds.reserve(objects);
  islandSolver_.bodies.reserve(objects);
  islandSolver_.manifolds.reserve(manifolds);
}

namespace {

int IslandOf(const btTypedConstraint* c) {
  const btCollisionObject& a = c->getRigidBodyA();
  const btCollisionObject& b = c->getRigidBodyB();
  return a.getIslandTag() >= 0 ? a.getIslandTag() : b.getIslandTag();
}

struct ByIsland {
  bool operator()(const btTypedConstraint* lhs, const btTypedConstraint* rhs) const { return IslandOf(rhs) > IslandOf(lhs); }
};

}  // namespace

// The same steps as Bullet's own, with this world's island callback.
void ReservingDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
  m_sortedConstraints.quickSort(ByIsland());
  IslandSolver& s = islandSolver_;
  s.info = &info;
  s.solver = m_constraintSolver;
  s.constraints = m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr;
  s.constraintCount = m_sortedConstraints.size();
  s.debugDrawer = getDebugDrawer();
  s.dispatcher = getDispatcher();
  s.bodies.resize(0);
  s.manifolds.resize(0);
  s.batchConstraints.resize(0);
  m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
  m_islandManager->buildAndProcessIslands(getDispatcher(), this, &s);
  s.SolveBatch();
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

void ReservingDynamicsWorld::IslandSolver::processIsland(btCollisionObject** islandBodies, int bodyCount,
                                                         btPersistentManifold** islandManifolds, int manifoldCount,
                                                         int islandId) {
  if (islandId < 0) {  // islands not split: everything at once
    solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, constraints, constraintCount, *info,
                       debugDrawer, dispatcher);
    return;
  }
  // The island's joints: a run of the sorted constraints.
  btTypedConstraint** first = nullptr;
  int count = 0;
  int i = 0;
  for (; i < constraintCount; ++i)
    if (IslandOf(constraints[i]) == islandId) {
      first = &constraints[i];
      break;
    }
  for (; i < constraintCount; ++i)
    if (IslandOf(constraints[i]) == islandId) ++count;
  if (info->m_minimumSolverBatchSize <= 1) {
    solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, first, count, *info, debugDrawer,
                       dispatcher);
    return;
  }
  for (int k = 0; k < bodyCount; ++k) bodies.push_back(islandBodies[k]);
  for (int k = 0; k < manifoldCount; ++k) manifolds.push_back(islandManifolds[k]);
  for (int k = 0; k < count; ++k) batchConstraints.push_back(first[k]);
  if (batchConstraints.size() + manifolds.size() > info->m_minimumSolverBatchSize) SolveBatch();
}

void ReservingDynamicsWorld::IslandSolver::SolveBatch() {
  solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                     manifolds.size(), batchConstraints.size() ? &batchConstraints[0] : nullptr,
                     batchConstraints.size(), *info, debugDrawer, dispatcher);
  bodies.resize(0);
  manifolds.resize(0);
  batchConstraints.resize(0);
}

}  // namespace peck::detail
