#pragma once
// Private to the physics service: the Bullet world and the records that tie colliders and bodies to it.
// Only the physics sources include this header.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/SlotTable.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

namespace peck::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// Shared by the physics sources.

// Points closer than this count as touching. A little above zero, so that resting contacts whose
// separation jitters around zero do not flicker between exit and enter.
inline constexpr float kTouchDistance = 0.005f;
inline constexpr float kFriction = 0.6f;
inline constexpr float kBoxMargin = 0.005f;

inline btTransform ObjectPose(const Transform& t) { return ToBt(t.Position(), t.Rotation()); }

inline bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-10f && std::fabs(t.getRotation().w()) > 1.0f - 1e-6f;
}

inline float ShapeVolume(const ColliderShape& d) {
  switch (d.kind) {
    case ColliderShape::Kind::Box: return 8 * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
    case ColliderShape::Kind::Sphere: return 4.18879f * d.radius * d.radius * d.radius;
    case ColliderShape::Kind::Capsule: {
      const float cyl = std::max(d.height - 2 * d.radius, 0.0f);
      return Mathf::PI * d.radius * d.radius * cyl + 4.18879f * d.radius * d.radius * d.radius;
    }
    case ColliderShape::Kind::Mesh: return 0;  // filled from the bounding box by the caller
  }
  return 0;
}

// Damping that keeps max(0, 1 - drag * dt) of the velocity per step: Bullet keeps (1 - damping)^dt.
inline float DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  if (keep <= 0) return 1;
  return Mathf::Clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

/// Bits kept in btCollisionObject::m_userIndex, read by the pair filter and the event walk.
enum ObjectBits : int {
  kMoving = 1,      // dynamic or kinematic body, a trigger riding on one, or a controller
  kDynamic = 2,     // a dynamic body's compound
  kTrigger = 4,     // a trigger volume
  kController = 8,  // a character controller's capsule
  kBodyObject = 16, // user pointer is a BodyState (else a ColliderState)
};

struct BodyState;
struct ColliderState;

/// A collider's shape where the step has put it, worked out once per step for all its trigger pairs, with
/// what the pair test reads of the collider: kept by collider slot in one list, whose entries a step's
/// pairs reach straight from Bullet's objects (their third user index holds the slot).
struct PlacedShape {
  std::uint64_t step = 0;  // the step it was placed for
  const ColliderState* state = nullptr;
  std::uint32_t serial = 0, slot = 0;
  int layer = 0;
  bool isTrigger = false;
  const btConvexShape* convex = nullptr;  // nullptr: a mesh, left to Bullet's narrowphase
  btTransform pose;
  int kind = 0;      // SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE
  btVector3 p0, p1;  // sphere: its centre (both); capsule: the ends of its core segment
  btScalar radius = 0;
};


/// One registered collider (enabled, on an active object).
struct ColliderState {
  Collider* collider = nullptr;
  CharacterController* controller = nullptr;  // when the collider is one
  std::uint32_t serial = 0;                   // unique per registration; 0 marks a free slot
  std::uint32_t slot = 0;
  BodyState* body = nullptr;  // the body it is attached to, or nullptr (static or controller)

  // Bullet side.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionShape> sweepShape;  // controllers: the capsule grown by the skin width
  float sweepRadius = 0, sweepCylinder = 0;
  std::vector<float> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btTriangleInfoMap> triangleInfo;
  std::unique_ptr<btCollisionObject> object;  // standalone objects: static, triggers, controllers
  bool inWorld = false;
  int childIndex = -1;          // position in the body's compound
  btTransform relative;         // attached: frame relative to the body's centre-of-mass frame

  // What the Bullet side was built from.
  ColliderShape desc;
  Vector3 scale{1, 1, 1};
  Vector3 center{};
  int layer = 0;
  bool isTrigger = false;
  std::uint32_t version = 0;
  bool needsBuild = true;  // shape or object must be (re)made
  bool buildable = false;  // the shape could be made (bad meshes stay out)
  bool warnedBadMesh = false;

  bool Solid() const { return !isTrigger; }
  bool IsDynamicSide() const;
};

/// One registered body (enabled, on an active object).
struct BodyState {
  Rigidbody* rb = nullptr;
  std::uint32_t serial = 0;
  std::uint32_t slot = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderState*> solids;    // solid colliders attached, by serial
  std::vector<ColliderState*> children;  // the solids in the compound, in child order
  std::vector<ColliderState*> triggers;  // triggers riding on the body (standalone objects)
  bool inWorld = false;
  bool dirty = true;       // compound or kind must be rebuilt (out of the world until then)
  bool massDirty = false;  // sizes or mass changed: mass properties are redone in place
  bool kinematic = false;
  bool wasActive = false;
  float mass = 1, drag = 0, angularDrag = 0;
  bool useGravity = true;
  std::uint32_t version = 0;
  btTransform comFrame = btTransform::getIdentity();  // object pose -> centre-of-mass frame
  btVector3 inertia{0, 0, 0};                          // as the last build worked it out
  float smallest = 0;                                  // the smallest half size of its colliders
  Vector3 lastVelocity{}, lastAngular{};               // as last exchanged with the fields
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};   // before the step, for relative speeds
  std::uint32_t group = 0, mask = 0;
};

/// A touching pair after a step. `a` has the lower serial. Kept small: a crowd's sensors make tens of
/// thousands of them, sorted every step; contact points live beside them in the step's contact list.
struct PairRecord {
  std::uint64_t key = 0;
  std::uint32_t slotA = 0, slotB = 0;
  std::uint32_t serialA = 0, serialB = 0;
  bool trigger = false;
  bool heard = false;                       // a component on either side listens to this kind of moment
  bool heardStay = false;                   // ... and to its stay moment
  bool enteredA = false, enteredB = false;  // each side has had its enter
  std::uint8_t contactCount = 0;
  std::uint32_t firstContact = 0;  // into the step's contact list; normals point towards a
  Vector3 relativeVelocity{};      // b's minus a's
};

/// A trigger pair that touches, kept from step to step on the broadphase pair it belongs to: a crowd's
/// sensor volumes touch tens of thousands of colliders, and only the pairs that begin or end touching need
/// more than a stamp. What every step reads is kept here, small; the pair's record lies beside it.
struct TriggerLink {
  std::uint64_t key = 0;                      // the pair's key; 0 marks a free link
  const btBroadphaseProxy* proxy0 = nullptr;  // the broadphase pair it hangs on
  std::uint32_t touched = 0;                  // the step it last touched in (the step count's low bits)
  std::uint32_t next = 0;                     // the next link of the same broadphase pair (index + 1); 0 ends
  std::uint32_t listeners = 0;                // SceneObject::ListenerChanges() when `heard` was worked out
  bool fresh = false;                         // began touching this step: its enter is due
  bool heardStay = false;
};

/// One hit gathered by a query.
struct QueryHit {
  ColliderState* state = nullptr;
  float fraction = 0;
  Vector3 point{}, normal{};
};

class PairFilter;
class PhysicsImpl;

/// Bullet's dispatcher, tied to the service so that the step's pair walk can hand trigger pairs to it, with
/// its manifold list grown ahead.
class TriggerDispatcher : public btCollisionDispatcher {
 public:
  TriggerDispatcher(btCollisionConfiguration* configuration, PhysicsImpl& impl);
  void Reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
  PhysicsImpl& impl;
};

/// Bullet's solver with its work arrays grown ahead: they would otherwise grow inside a step, by a heap
/// block, the first time a step meets more bodies or contacts than any step before.
class ReservingSolver : public btSequentialImpulseConstraintSolver {
 public:
  void Reserve(int bodies, int contacts) {
    m_tmpSolverBodyPool.reserve(bodies);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(2 * contacts);
  }
};

/// Bullet's pair cache with room for a number of pairs made ahead: it would otherwise grow its pair array
/// and hash table inside a step, the first time a step meets more overlapping pairs than any before.
class ReservingPairCache : public btHashedOverlappingPairCache {
 public:
  void Reserve(int pairs);
};

/// Bullet's world with room in its object, moving-body and predictive-contact lists, solving its islands
/// through an island callback of its own: Bullet's callback gathers islands into arrays out of reach, which
/// would grow inside a step. Solves exactly as Bullet's own does.
class ReservingDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void Reserve(int objects, int manifolds);
  /// Bullet steps only the bodies it listed as moving when they joined, and a body of no mass (a
  /// kinematic one) joins as static: a body switched between the two in place is listed anew.
  void ListMoving(btRigidBody& body, bool moving) {
    const int at = m_nonStaticRigidBodies.findLinearSearch(&body);
    const bool listed = at < m_nonStaticRigidBodies.size();
    if (moving && !listed) m_nonStaticRigidBodies.push_back(&body);
    if (!moving && listed) m_nonStaticRigidBodies.remove(&body);
  }

 protected:
  void solveConstraints(btContactSolverInfo& info) override;

 private:
  // Hands islands to the solver, gathering small ones into batches.
  struct IslandSolver : btSimulationIslandManager::IslandCallback {
    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btTypedConstraint** constraints = nullptr;  // sorted by island
    int constraintCount = 0;
    btIDebugDraw* debugDrawer = nullptr;
    btDispatcher* dispatcher = nullptr;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> batchConstraints;

    void processIsland(btCollisionObject** islandBodies, int bodyCount, btPersistentManifold** islandManifolds,
                       int manifoldCount, int islandId) override;
    void SolveBatch();
  };
  IslandSolver islandSolver_;
};

/// The simulation behind PhysicsWorld.
class PhysicsImpl {
 public:
  explicit PhysicsImpl(World& world);
  ~PhysicsImpl();

  World& world() { return world_; }

  // Registration (from the components' activation moments).
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  // Bodies and colliders made or destroyed, switched on or not: each has a record ready before it first joins.
  void BodyMade();
  void BodyGone() { --madeBodies_; }
  void ColliderMade();
  void ColliderGone() { --madeColliders_; }
  void ReserveSolverFor(int bodies);

  /// Brings Bullet up to date. `full`: also shape fields, body fields, forces and velocities (steps only).
  void Sync(bool full);
  void Step(float dt);

  // Queries (see Physics.h); the result buffers belong to the caller.
  bool RayNearest(Vector3 from, Vector3 to, std::uint32_t mask, bool triggers, RaycastHit& hit);
  int RayAll(Vector3 from, Vector3 to, std::uint32_t mask, bool triggers, std::vector<RaycastHit>& out);
  bool SphereNearest(Vector3 from, Vector3 to, float radius, std::uint32_t mask, bool triggers, RaycastHit& hit);
  int SphereAll(Vector3 from, Vector3 to, float radius, std::uint32_t mask, bool triggers,
                std::vector<RaycastHit>& out);
  int Overlap(Vector3 center, float radius, std::uint32_t mask, bool triggers, std::vector<Collider*>& out);
  void AppendStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices, std::uint32_t mask);

  CollisionFlags MoveController(CharacterController& cc, Vector3 motion);

  int ColliderCount() const { return colliderCount_; }
  int BodyCount() const { return bodyCount_; }
  int PairCount() const { return static_cast<int>(current_.size()) + liveLinks_; }
  bool queriesHitTriggers = true;
  std::vector<Collider*> checkScratch;  // CheckSphere's unused result list

  /// Colliders a sphere overlaps (touching counts), into the start-overlap list; sets the query sphere.
  void GatherStartOverlaps(Vector3 center, float radius, std::uint32_t mask, bool triggers);
  ColliderState* Lookup(const btCollisionObject* object, int childIndex) const;
  bool Accept(const ColliderState* c, std::uint32_t mask, bool triggers) const;
  /// Whether a component on the collider's object, or on its body's, listens to trigger (contact) moments;
  /// `stay`: to their stay moment.
  bool Heard(const ColliderState& c, bool trigger, bool stay = false) const;
  /// A broadphase pair with a trigger on one side, met by the step's pair walk: tests the pair's shapes
  /// for overlap itself and records what touches. False when a side's shape needs Bullet's own
  /// narrowphase (meshes), whose manifolds the pair walk then reads.
  bool TouchTrigger(btBroadphasePair& pair);
  /// What a controller never collides with: itself, triggers, its own object's colliders and those below it.
  bool IgnoredByController(const ColliderState& cc, const ColliderState& other) const;

 private:
  friend class PairFilter;

  ColliderState& NewColliderState();
  void MakeColliderRecord(std::uint32_t slot);  // the record and its entries in the side tables
  void MarkForBuild(ColliderState& c);
  BodyState& NewBodyState();
  BodyState* FindBody(const Collider& collider) const;
  void Attach(ColliderState& c, BodyState* body);
  void BuildShape(ColliderState& c);
  void RemoveStandalone(ColliderState& c);
  void AddStandalone(ColliderState& c);
  void PlaceStandalone(ColliderState& c);
  void RemoveBodyFromWorld(BodyState& b);
  void RebuildBody(BodyState& b);
  void ApplyKind(BodyState& b);   // flags, mass, gravity and sweeps of its kind (kinematic or dynamic)
  void StartKind(BodyState& b);   // activation and velocities, once it is in the world
  void SwitchKindInPlace(BodyState& b);
  btVector3 MassProperties(BodyState& b);
  void UpdateBodyInPlace(BodyState& b);
  bool ReshapeInPlace(ColliderState& c);
  btTransform BodyFrame(const BodyState& b) const;
  btTransform ColliderFrame(const ColliderState& c) const;
  void UpdateRelative(ColliderState& c);
  void PlaceRidingTriggers(BodyState& b);
  void RecordVersions(BodyState& b);
  void ApplyFieldsBeforeStep(BodyState& b, float dt);
  void WriteBack(BodyState& b);
  void CollectPairs();
  void DeliverEvents();
  void SendExitsOf(ColliderState& c);
  bool Valid(std::uint32_t slot, std::uint32_t serial) const;
  void Deliver(const PairRecord& pair, int kind);  // kind: 0 enter, 1 stay, 2 exit
  void DeliverSide(Collider& self, Rigidbody* selfBody, Collider& other, Rigidbody* otherBody, const PairRecord& pair,
                   bool selfIsA, int kind);
  PairRecord* FindCurrent(std::uint64_t key);

  // Controllers.
  struct SweepResult {
    bool hit = false;
    float fraction = 1;
    Vector3 point{}, normal{};
    ColliderState* state = nullptr;
  };
  SweepResult SweepController(ColliderState& cc, Vector3 from, Vector3 to, std::uint32_t row);
  Vector3 Depenetrate(ColliderState& cc, Vector3 center, std::uint32_t row);
  bool SurfaceWalkable(ColliderState& cc, Vector3 from, Vector3 to, std::uint32_t row, float cosLimit);

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<TriggerDispatcher> dispatcher_;
  std::unique_ptr<ReservingPairCache> pairCache_;  // outlives the broadphase that uses it
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<ReservingSolver> solver_;
  int reservedBodies_ = 0;  // the solver's arrays are grown for this many bodies
  std::unique_ptr<ReservingDynamicsWorld> dynamics_;
  std::unique_ptr<PairFilter> filter_;
  btEmptyShape emptyShape_;
  btSphereShape querySphere_{0.5f};
  btCollisionObject queryObject_;

  // Records stay allocated in their slots when freed (serial 0) and are reused by the next registration.
  SlotTable<std::unique_ptr<ColliderState>> colliders_;
  // What a query's sync looks at for every collider, side by side with `colliders_` (same slots).
  struct Watch {
    const Transform* transform = nullptr;  // nullptr: free slot
    const SceneObject* object = nullptr;
    std::uint32_t version = 0;
    int layer = 0;
    bool dirty = true;
  };
  std::vector<Watch> watch_{1};
  SlotTable<std::unique_ptr<BodyState>> bodies_;
  std::uint32_t nextSerial_ = 1;
  int colliderCount_ = 0, bodyCount_ = 0;
  int madeColliders_ = 0, madeBodies_ = 0;
  bool attachmentsDirty_ = false;
  std::uint64_t syncedChanges_ = 0;    // Transform::ChangeCount() at the last sync
  Vector3 gravity_{0, -9.81f, 0};
  std::array<std::uint32_t, 32> layerMatrix_{};
  std::vector<float> scratchVolumes_;
  std::vector<btTransform> scratchFrames_;
  float lastDt_ = 0.02f;

  std::vector<PairRecord> current_;  // touching pairs after the last step, sorted by key
  std::vector<PairRecord> next_;     // being gathered
  std::vector<ContactPoint> currentContacts_, nextContacts_;  // their contact points
  bool stepping_ = false;            // inside Bullet's step: trigger pairs are being gathered
  std::uint64_t stepCount_ = 0;
  std::vector<PlacedShape> placed_{1};     // by collider slot
  std::vector<TriggerLink> triggerLinks_;  // trigger pairs; the broadphase pair holds its first link's index + 1
  std::vector<PairRecord> triggerPairs_;   // beside `triggerLinks_`: their records
  std::vector<std::uint32_t> freeLinks_;
  std::vector<std::uint32_t> linkExits_, linkEnters_;  // scratch of CollectTriggerLinks
  std::uint64_t pairsStep_ = 0;                        // Bullet's pair array as the step walks it
  const btBroadphasePair* pairsBegin_ = nullptr;
  const btBroadphasePair* pairsEnd_ = nullptr;
  int liveLinks_ = 0;
  void GrowTriggerLists();
  std::uint32_t NewLink();
  void FreeLink(std::uint32_t index);
  /// The collider's shape placed where `object` has it in this step: its standalone object, or (`child`)
  /// the body whose compound holds it.
  const PlacedShape* PlaceForStep(ColliderState& c, const btCollisionObject& object, bool child);
  void CollectTriggerLinks();
  struct Event {
    std::uint64_t key;
    int kind;  // 0 enter, 1 stay, 2 exit
    PairRecord pair;
    std::uint32_t link;  // a trigger link's index + 1, or 0 for a pair of `current_`
    // Colliders are destroyed only at the end of a frame, so these outlive the delivery.
    Collider* colliderA;
    Collider* colliderB;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
  };
  std::vector<Event> events_;
  std::vector<PairRecord> exitScratch_;  // exits of removed colliders; nested removals append behind

  std::vector<QueryHit> queryHits_;
  std::vector<ColliderState*> startOverlaps_;
  std::vector<Vector3> startPoints_;

  // ---- Sphere sweeps ----
 public:
  /// Boxes, spheres and capsules are swept exactly; off, every shape takes Bullet's general sweep.
  bool exactSweeps = true;

 private:
  // ---- Step arrays grown ahead ----
  /// Grows Bullet's pair and island arrays with the colliders and bodies made, by doubling, so that steps
  /// never grow them.
  void ReserveStepArrays();
  int reservedObjects_ = 0;

  // ---- Change list: what a query's sync looks at ----
  // Every registered collider's transform is watched. A change of its placement (its own pose, an
  // ancestor's, its layer) or of the collider itself (registration, a build) lists its slot, once; a query
  // brings only the listed colliders up to date, so colliders that stay put cost it nothing.
  struct ChangeHook final : TransformWatcher {
    explicit ChangeHook(PhysicsImpl& owner) : impl(owner) {}
    void OnPlacementChanged(std::uint32_t slot) override;
    PhysicsImpl& impl;
  };
  struct Link {
    std::uint32_t next = 0;  // the next collider slot on the same transform; 0 ends the chain
    bool listed = false;     // in `changed_`
  };
  void StartWatching(ColliderState& c);
  void StopWatching(ColliderState& c);
  void ListChanged(std::uint32_t slot);
  /// Empties the change list after a sync, keeping colliders that still wait for a build.
  void ClearChanged();
  ChangeHook changeHook_{*this};
  std::vector<Link> links_{1};          // by collider slot; a watched transform's tag is the head of its chain
  std::vector<std::uint32_t> changed_;  // collider slots listed since the last sync
};

/// How the physics sources reach the simulation behind a world's physics service.
struct PhysicsAccess {
  static PhysicsImpl& Of(PhysicsWorld& physics) { return *physics.impl_; }
  static PhysicsImpl& Of(World& world) { return *PhysicsWorld::Of(world).impl_; }
};

}  // namespace peck::detail
