#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

namespace {
std::atomic<std::uint64_t> libraryAllocations{0};
void* CountedAlloc(std::size_t size) {
  libraryAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void CountedFree(void* p) { std::free(p); }
// Bullet allocates with malloc behind its own aligned allocator; counting there lets benchmarks see it.
// Blocks taken before the switch are freed by the same free(), so switching at any time is safe.
void CountLibraryAllocations() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(&CountedAlloc, &CountedFree);
    return true;
  }();
  (void)installed;
}
}  // namespace

std::uint64_t PhysicsWorld::LibraryAllocations() { return libraryAllocations.load(std::memory_order_relaxed); }

PhysicsWorld::PhysicsWorld(World& world) : impl_((CountLibraryAllocations(), std::make_unique<detail::PhysicsImpl>(world))) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhysicsStep(float fixedDeltaTime) { impl_->Step(fixedDeltaTime); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(false); }
int PhysicsWorld::ColliderCount() const { return impl_->ColliderCount(); }
int PhysicsWorld::BodyCount() const { return impl_->BodyCount(); }
int PhysicsWorld::PairCount() const { return impl_->PairCount(); }

namespace detail {

namespace {

// Points closer than this count as touching. A little above zero, so that resting contacts whose
// separation jitters around zero do not flicker between exit and enter.
constexpr float kTouchDistance = 0.005f;
constexpr float kFriction = 0.6f;
constexpr float kBoxMargin = 0.005f;

// Spheres rolling over a mesh bump on the edges between its triangles; the mesh's edge information
// corrects those contact normals. Bullet calls this only for objects flagged for it (meshes).
bool AdjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                         const btCollisionObjectWrapper* w1, int partId1, int index1) {
  btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
  return true;
}

btTransform ObjectPose(const Transform& t) { return ToBt(t.Position(), t.Rotation()); }

bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-10f && std::fabs(t.getRotation().w()) > 1.0f - 1e-6f;
}

float ShapeVolume(const ColliderShape& d) {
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
float DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  if (keep <= 0) return 1;
  return Mathf::Clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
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

PhysicsImpl::PhysicsImpl(World& world) : world_(world) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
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
  next_.reserve(256);
  events_.reserve(256);
  exitScratch_.reserve(64);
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

// ---- Registration ----

ColliderState& PhysicsImpl::NewColliderState() {
  const std::uint32_t slot = colliders_.Acquire();
  if (!colliders_[slot]) {
    colliders_[slot] = std::make_unique<ColliderState>();
    watch_.emplace_back();
  }
  ColliderState& c = *colliders_[slot];
  c.slot = slot;
  c.serial = nextSerial_++;
  return c;
}

BodyState& PhysicsImpl::NewBodyState() {
  const std::uint32_t slot = bodies_.Acquire();
  if (!bodies_[slot]) bodies_[slot] = std::make_unique<BodyState>();
  BodyState& b = *bodies_[slot];
  b.slot = slot;
  b.serial = nextSerial_++;
  return b;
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
  ++colliderCount_;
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
  const std::size_t end = exitScratch_.size();
  // Free the record before delivering: handlers may register colliders that reuse the slot.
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

// ---- Bullet objects ----

void PhysicsImpl::BuildShape(ColliderState& c) {
  c.collider->Describe(c.desc, c.scale);  // fields may have changed since the collider was registered
  c.center = c.collider->center;
  c.shape.reset();
  c.sweepShape.reset();
  c.meshInterface.reset();
  c.triangleInfo.reset();
  c.buildable = false;
  const ColliderShape& d = c.desc;
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      c.shape = std::make_unique<btBoxShape>(
          btVector3(std::max(d.halfExtents.x, kMin), std::max(d.halfExtents.y, kMin), std::max(d.halfExtents.z, kMin)));
      // Bullet rounds a box's edges by its margin (4 cm by default); keep them nearly sharp for queries.
      c.shape->setMargin(std::min(kBoxMargin, std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z}) * 0.5f));
      break;
    case ColliderShape::Kind::Sphere: c.shape = std::make_unique<btSphereShape>(std::max(d.radius, kMin)); break;
    case ColliderShape::Kind::Capsule: {
      const float r = std::max(d.radius, kMin);
      const float cyl = std::max(d.height - 2 * r, 0.0f);
      if (d.axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (d.axis == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      const auto* verts = d.vertices;
      const auto* tris = d.triangles;
      const char* problem = nullptr;
      if (!verts || !tris || tris->empty()) problem = "has no triangles";
      else if (tris->size() % 3 != 0) problem = "has a triangle list whose length is not a multiple of 3";
      else
        for (int i : *tris)
          if (i < 0 || i >= static_cast<int>(verts->size())) {
            problem = "has a triangle index outside its vertex list";
            break;
          }
      if (problem) {
        if (!c.warnedBadMesh)
          Debug::LogError("MeshCollider on \"" + c.collider->sceneObject().Name() + "\" " + problem +
                          "; it stays out of the simulation");
        c.warnedBadMesh = true;
        return;
      }
      c.meshVertices.resize(verts->size() * 3);
      for (std::size_t i = 0; i < verts->size(); ++i) {
        const Vector3 v = Vector3::Scale((*verts)[i], d.scale);
        c.meshVertices[i * 3] = v.x;
        c.meshVertices[i * 3 + 1] = v.y;
        c.meshVertices[i * 3 + 2] = v.z;
      }
      c.meshIndices.assign(tris->begin(), tris->end());
      btIndexedMesh mesh;
      mesh.m_numTriangles = static_cast<int>(c.meshIndices.size() / 3);
      mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.meshIndices.data());
      mesh.m_triangleIndexStride = 3 * sizeof(int);
      mesh.m_numVertices = static_cast<int>(verts->size());
      mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(c.meshVertices.data());
      mesh.m_vertexStride = 3 * sizeof(float);
      mesh.m_indexType = PHY_INTEGER;
      mesh.m_vertexType = PHY_FLOAT;
      c.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
      c.meshInterface->addIndexedMesh(mesh, PHY_INTEGER);
      auto shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
      c.triangleInfo = std::make_unique<btTriangleInfoMap>();
      btGenerateInternalEdgeInfo(shape.get(), c.triangleInfo.get());
      c.shape = std::move(shape);
      break;
    }
  }
  c.shape->setUserPointer(&c);
  c.buildable = true;
  c.warnedBadMesh = false;
}

btTransform PhysicsImpl::ColliderFrame(const ColliderState& c) const {
  Vector3 p;
  Quaternion q;
  c.collider->Frame(p, q);
  return ToBt(p, q);
}

btTransform PhysicsImpl::BodyFrame(const BodyState& b) const { return ObjectPose(b.rb->transform()) * b.comFrame; }

void PhysicsImpl::UpdateRelative(ColliderState& c) { c.relative = BodyFrame(*c.body).inverse() * ColliderFrame(c); }

void PhysicsImpl::RemoveStandalone(ColliderState& c) {
  if (!c.inWorld) return;
  dynamics_->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

void PhysicsImpl::PlaceStandalone(ColliderState& c) {
  if (!c.object) return;
  btTransform w;
  if (c.body) {
    if (!c.body->inWorld) return;  // placed when the body is rebuilt
    w = c.body->body->getWorldTransform() * c.relative;
  } else {
    w = ColliderFrame(c);
  }
  c.object->setWorldTransform(w);
  c.object->setInterpolationWorldTransform(w);
  if (c.inWorld) dynamics_->updateSingleAabb(c.object.get());
}

void PhysicsImpl::AddStandalone(ColliderState& c) {
  if (!c.buildable || c.inWorld) return;
  if (c.body && !c.body->inWorld) return;  // riding triggers join with their body
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c);
  int flags = 0, bits = 0, activation = ISLAND_SLEEPING;
  if (c.controller) {
    flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    bits = kMoving | kController;
    activation = DISABLE_DEACTIVATION;
  } else if (c.body) {
    flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    bits = kMoving | kTrigger;
    activation = DISABLE_DEACTIVATION;
  } else {
    flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      bits = kTrigger;
    }
  }
  if (c.desc.kind == ColliderShape::Kind::Mesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  o.setCollisionFlags(flags);
  o.setUserIndex(bits);
  o.setUserIndex2(c.body ? static_cast<int>(c.body->serial) : 0);
  o.setFriction(kFriction);
  o.setRestitution(0);
  if (c.body) UpdateRelative(c);
  PlaceStandalone(c);
  const std::uint32_t group = 1u << c.layer;
  const std::uint32_t mask = layerMatrix_[static_cast<std::size_t>(c.layer)];
  dynamics_->addCollisionObject(&o, static_cast<int>(group), static_cast<int>(mask));
  o.forceActivationState(activation);
  c.inWorld = true;
}

void PhysicsImpl::RemoveBodyFromWorld(BodyState& b) {
  if (b.inWorld) {
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  if (b.body) b.body->setCollisionShape(&emptyShape_);
  b.compound.reset();
  b.children.clear();
  for (ColliderState* c : b.solids) c->childIndex = -1;
  b.dirty = true;
}

btVector3 PhysicsImpl::MassProperties(BodyState& b) {
  // From the solid colliders, each weighing by its volume; values set on the Rigidbody win.
  Rigidbody& rb = *b.rb;
  const btTransform toObject = ObjectPose(rb.transform()).inverse();
  const std::size_t n = b.children.size();
  scratchVolumes_.clear();
  scratchFrames_.clear();
  btVector3 com(0, 0, 0);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  btQuaternion principal = btQuaternion::getIdentity();
  btVector3 inertia(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);  // a sphere of 0.5 m when there is no shape
  btVector3 singleInertia(0, 0, 0);
  if (n > 0) {
    float volumes = 0;
    for (ColliderState* c : b.children) {
      float v = ShapeVolume(c->desc);
      if (c->desc.kind == ColliderShape::Kind::Mesh) {
        btVector3 lo, hi;
        c->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 s = hi - lo;
        v = s.x() * s.y() * s.z();
      }
      v = std::max(v, 1e-9f);
      scratchVolumes_.push_back(v);
      scratchFrames_.push_back(toObject * ColliderFrame(*c));
      volumes += v;
    }
    for (std::size_t i = 0; i < n; ++i) com += scratchFrames_[i].getOrigin() * (b.mass * scratchVolumes_[i] / volumes);
    com /= b.mass;
    for (std::size_t i = 0; i < n; ++i) {
      const float m = b.mass * scratchVolumes_[i] / volumes;
      btVector3 local;
      const ColliderShape& d = b.children[i]->desc;
      if (d.kind == ColliderShape::Kind::Mesh) {
        btVector3 lo, hi;
        b.children[i]->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 s = hi - lo;
        local = btVector3(s.y() * s.y() + s.z() * s.z(), s.x() * s.x() + s.z() * s.z(), s.x() * s.x() + s.y() * s.y()) *
                (m / 12.0f);
      } else {
        b.children[i]->shape->calculateLocalInertia(m, local);
      }
      singleInertia = local;
      const btMatrix3x3& r = scratchFrames_[i].getBasis();
      const btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      btMatrix3x3 child = r * diag * r.transpose();
      const btVector3 d3 = scratchFrames_[i].getOrigin() - com;
      const float dd = d3.dot(d3);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          child[row][col] += m * ((row == col ? dd : 0.0f) - d3[row] * d3[col]);
      tensor = tensor + child;
    }
    if (n == 1) {
      // One shape: its own axes are principal (a cube's or a sphere's tensor would give any axes at all).
      inertia = singleInertia;
      principal = scratchFrames_[0].getRotation();
    } else {
      btMatrix3x3 axes;
      axes.setIdentity();
      tensor.diagonalize(axes, 1e-5f, 20);
      inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
      axes.getRotation(principal);
    }
  }
  if (rb.customCenterOfMass_) com = ToBt(rb.centerOfMass_);
  else rb.centerOfMass_ = FromBt(com);
  if (rb.customInertia_) {
    inertia = ToBt(rb.inertiaTensor_);
    principal = ToBt(rb.inertiaRotation_);
  } else {
    rb.inertiaTensor_ = FromBt(inertia);
    rb.inertiaRotation_ = FromBt(principal);
  }
  b.comFrame = btTransform(principal, com);
  return inertia;
}

void PhysicsImpl::UpdateBodyInPlace(BodyState& b) {
  // The same children with new sizes or mass: new mass properties without taking the body out of the
  // world (that would cost new Bullet objects).
  b.massDirty = false;
  Rigidbody& rb = *b.rb;
  b.mass = std::max(rb.mass, 1e-7f);
  rb.massPropsDirty_ = false;
  const btVector3 inertia = MassProperties(b);
  const btTransform fromCom = b.comFrame.inverse();
  if (!b.compound && !b.children.empty() && !IsIdentity(fromCom * scratchFrames_[0])) {
    RebuildBody(b);  // the collider left the centre of mass: it needs a compound now
    return;
  }
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    ColliderState& c = *b.children[i];
    c.relative = fromCom * scratchFrames_[i];
    if (b.compound) b.compound->updateChildTransform(static_cast<int>(i), c.relative, false);
  }
  if (b.compound) b.compound->recalculateLocalAabb();
  btRigidBody& body = *b.body;
  if (!b.kinematic) {
    body.setMassProps(b.mass, inertia);
    body.updateInertiaTensor();
    body.activate(true);
  }
  const btTransform world = BodyFrame(b);
  body.setWorldTransform(world);
  body.setInterpolationWorldTransform(world);
  dynamics_->updateSingleAabb(&body);
  PlaceRidingTriggers(b);
  RecordVersions(b);
}

bool PhysicsImpl::ReshapeInPlace(ColliderState& c) {
  if (!c.shape || !c.buildable) return false;
  const ColliderShape& d = c.desc;
  constexpr float kMin = 1e-4f;
  btCollisionShape* shape = c.shape.get();
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
      auto* box = static_cast<btBoxShape*>(shape);
      const btVector3 half(std::max(d.halfExtents.x, kMin), std::max(d.halfExtents.y, kMin), std::max(d.halfExtents.z, kMin));
      std::destroy_at(box);
      std::construct_at(box, half);
      box->setMargin(std::min(kBoxMargin, std::min({half.x(), half.y(), half.z()}) * 0.5f));
      break;
    }
    case ColliderShape::Kind::Sphere:
      if (shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
      static_cast<btSphereShape*>(shape)->setUnscaledRadius(std::max(d.radius, kMin));
      break;
    case ColliderShape::Kind::Capsule: {
      if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
      auto* capsule = static_cast<btCapsuleShape*>(shape);
      if (capsule->getUpAxis() != d.axis) return false;
      const float r = std::max(d.radius, kMin);
      const float cyl = std::max(d.height - 2 * r, 0.0f);
      // Same class as before (the axis decides it), rebuilt in the same storage.
      std::destroy_at(capsule);
      if (d.axis == 0) std::construct_at(static_cast<btCapsuleShapeX*>(capsule), r, cyl);
      else if (d.axis == 2) std::construct_at(static_cast<btCapsuleShapeZ*>(capsule), r, cyl);
      else std::construct_at(capsule, r, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: return false;
  }
  shape->setUserPointer(&c);
  return true;
}

void PhysicsImpl::RebuildBody(BodyState& b) {
  RemoveBodyFromWorld(b);
  Rigidbody& rb = *b.rb;
  b.kinematic = rb.isKinematic;
  b.mass = std::max(rb.mass, 1e-7f);
  b.useGravity = rb.useGravity;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  rb.massPropsDirty_ = false;

  for (ColliderState* c : b.solids)
    if (c->buildable && c->shape) b.children.push_back(c);
  const std::size_t n = b.children.size();
  const btVector3 inertia = MassProperties(b);
  const btTransform objectPose = ObjectPose(rb.transform());

  std::uint32_t group = 0, mask = 0;
  btCollisionShape* shape = &emptyShape_;
  float smallest = 0;
  if (n > 0) {
    const btTransform fromCom = b.comFrame.inverse();
    // One collider centred on the centre of mass (the usual pickup or ball) is the body's shape itself:
    // Bullet makes new contact pairs of compounds with heap arrays, of plain shapes from its pools.
    const bool direct = n == 1 && IsIdentity(fromCom * scratchFrames_[0]);
    if (!direct) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
      ColliderState& c = *b.children[i];
      c.relative = fromCom * scratchFrames_[i];
      c.childIndex = static_cast<int>(i);
      if (!direct) b.compound->addChildShape(c.relative, c.shape.get());
      group |= 1u << c.layer;
      mask |= layerMatrix_[static_cast<std::size_t>(c.layer)];
      btVector3 lo, hi;
      c.shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 s = (hi - lo) * 0.5f;
      const float e = std::min({s.x(), s.y(), s.z()});
      smallest = i == 0 ? e : std::min(smallest, e);
    }
    shape = direct ? b.children[0]->shape.get() : b.compound.get();
  } else {
    const int layer = rb.sceneObject().Layer();
    group = 1u << layer;
    mask = layerMatrix_[static_cast<std::size_t>(layer)];
  }
  b.group = group;
  b.mask = mask;

  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
  } else {
    b.body->setCollisionShape(shape);
  }
  btRigidBody& body = *b.body;
  body.setUserPointer(&b);
  body.setUserIndex(kBodyObject | kMoving | (b.kinematic ? 0 : kDynamic));
  body.setUserIndex2(static_cast<int>(b.serial));
  body.setFriction(kFriction);
  body.setRestitution(0);
  body.setSleepingThresholds(0.15f, 0.15f);
  if (b.kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(b.mass, inertia);
  }
  if (b.useGravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setDamping(DampingFor(b.drag, lastDt_), DampingFor(b.angularDrag, lastDt_));
  // Fast small bodies: a swept sphere keeps them from passing through thin walls within one step.
  if (!b.kinematic && smallest > 0) {
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
  }
  const btTransform world = objectPose * b.comFrame;
  body.setWorldTransform(world);
  body.setInterpolationWorldTransform(world);
  dynamics_->addRigidBody(&body, static_cast<int>(group), static_cast<int>(mask));
  b.inWorld = true;
  if (b.kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.velocity = {};
    rb.angularVelocity = {};
  } else {
    body.updateInertiaTensor();
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    body.setLinearVelocity(ToBt(rb.velocity));
    body.setAngularVelocity(ToBt(rb.angularVelocity));
  }
  b.lastVelocity = rb.velocity;
  b.lastAngular = rb.angularVelocity;
  PlaceRidingTriggers(b);
  RecordVersions(b);
  b.dirty = false;
  b.massDirty = false;
}

void PhysicsImpl::PlaceRidingTriggers(BodyState& b) {
  for (ColliderState* c : b.triggers) {
    if (c->needsBuild) continue;
    if (!c->inWorld) {
      AddStandalone(*c);
    } else {
      PlaceStandalone(*c);
    }
  }
}

void PhysicsImpl::RecordVersions(BodyState& b) {
  b.version = b.rb->transform().Version();
  for (ColliderState* c : b.solids) c->version = watch_[c->slot].version = c->collider->transform().Version();
  for (ColliderState* c : b.triggers) c->version = watch_[c->slot].version = c->collider->transform().Version();
}

// ---- Keeping Bullet up to date ----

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

  // Colliders: layer, trigger flag, shape and pose.
  for (std::uint32_t slot = 1; slot < colliders_.Size(); ++slot) {
    // Queries run often: between steps only colliders that moved, changed layer or wait for a build are
    // looked at closely (from a compact list); edits of shape fields (size, radius, ...) and of the
    // trigger flag of colliders that stay put reach the simulation at the next step.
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
      const Vector3 scale = t.LossyScale();
      if (scale != c.scale) {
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
        if (!b.dirty && c.childIndex >= 0) {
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
    if (rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity) b.dirty = true;
    if (std::max(rb.mass, 1e-7f) != b.mass || rb.massPropsDirty_) b.massDirty = true;
    if (b.dirty) RemoveBodyFromWorld(b);
  }
  // Shapes and standalone objects.
  for (auto& cp : colliders_) {
    ColliderState& c = *cp;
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
}

void PhysicsImpl::ApplyFieldsBeforeStep(BodyState& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != lastDt_) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    body.setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
  }
  if (b.kinematic) {
    rb.force_ = rb.torque_ = {};
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
      const Transform& t = rb.transform();
      const Vector3 p = rb.hasMovePosition_ ? rb.movePosition_ : t.Position();
      const Quaternion q = rb.hasMoveRotation_ ? rb.moveRotation_ : t.Rotation();
      // Only the world transform: the step derives the body's velocity from where it was.
      body.setWorldTransform(ToBt(p, q) * b.comFrame);
      dynamics_->updateSingleAabb(&body);
    }
    rb.sleepRequest_ = rb.wakeRequest_ = false;
    return;
  }
  if (rb.wakeRequest_) body.activate(true);
  if (rb.velocity != b.lastVelocity) {
    body.activate(true);
    body.setLinearVelocity(ToBt(rb.velocity));
  }
  if (rb.angularVelocity != b.lastAngular) {
    body.activate(true);
    body.setAngularVelocity(ToBt(rb.angularVelocity));
  }
  if (rb.force_ != Vector3{}) {
    body.activate(true);
    body.applyCentralForce(ToBt(rb.force_));
  }
  if (rb.torque_ != Vector3{}) {
    body.activate(true);
    body.applyTorque(ToBt(rb.torque_));
  }
  rb.force_ = rb.torque_ = {};
  if (rb.sleepRequest_) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    body.setActivationState(ISLAND_SLEEPING);
  }
  rb.sleepRequest_ = rb.wakeRequest_ = false;
}

void PhysicsImpl::WriteBack(BodyState& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool moveTarget = b.kinematic && (rb.hasMovePosition_ || rb.hasMoveRotation_);
  if (moveTarget || (!b.kinematic && (b.wasActive || body.isActive()))) {
    const btTransform pose = body.getWorldTransform() * b.comFrame.inverse();
    rb.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    PlaceRidingTriggers(b);
    RecordVersions(b);
  }
  rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  rb.velocity = FromBt(body.getLinearVelocity());
  rb.angularVelocity = FromBt(body.getAngularVelocity());
  b.lastVelocity = rb.velocity;
  b.lastAngular = rb.angularVelocity;
}

void PhysicsImpl::Step(float dt) {
  if (world_.settings().gravity != gravity_) {
    gravity_ = world_.settings().gravity;
    dynamics_->setGravity(ToBt(gravity_));
  }
  Sync(true);
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.serial || !b.inWorld) continue;
    ApplyFieldsBeforeStep(b, dt);
    b.wasActive = b.body->isActive();
    b.preLinear = b.body->getLinearVelocity();
    b.preAngular = b.body->getAngularVelocity();
  }
  lastDt_ = dt;
  dynamics_->stepSimulation(dt, 0, dt);  // exactly one step of dt, no interpolation
  for (auto& bp : bodies_)
    if (bp->serial && bp->inWorld) WriteBack(*bp);
  // A body under another body was carried along by its ancestor's write: put it where Bullet has it.
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.serial || !b.inWorld || b.kinematic || b.rb->transform().Version() == b.version) continue;
    const btTransform pose = b.body->getWorldTransform() * b.comFrame.inverse();
    b.rb->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    PlaceRidingTriggers(b);
    RecordVersions(b);
  }
  CollectPairs();
  DeliverEvents();
}

// ---- Trigger and contact moments ----

namespace {
Vector3 VelocityAt(const ColliderState& c, const btVector3& point) {
  if (c.controller) return c.controller->velocity();
  if (!c.body || !c.body->inWorld) return {};
  const BodyState& b = *c.body;
  const btVector3 r = point - b.body->getCenterOfMassPosition();
  return FromBt(b.preLinear + b.preAngular.cross(r));
}
}  // namespace

void PhysicsImpl::CollectPairs() {
  next_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const std::size_t first = next_.size();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kTouchDistance) continue;
      ColliderState* c0 = Lookup(o0, p.m_index0);
      ColliderState* c1 = Lookup(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // A body's compound collides by the union of its colliders' layers; moments keep to each pair's own.
      if (!((layerMatrix_[static_cast<std::size_t>(c0->layer)] >> c1->layer) & 1u)) continue;
      const bool flip = c0->serial > c1->serial;
      ColliderState* a = flip ? c1 : c0;
      ColliderState* b = flip ? c0 : c1;
      const std::uint64_t key = (static_cast<std::uint64_t>(a->serial) << 32) | b->serial;
      PairRecord* rec = nullptr;
      for (std::size_t k = first; k < next_.size(); ++k)
        if (next_[k].key == key) rec = &next_[k];
      const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      if (!rec) {
        rec = &next_.emplace_back();
        rec->key = key;
        rec->slotA = a->slot;
        rec->slotB = b->slot;
        rec->serialA = a->serial;
        rec->serialB = b->serial;
        rec->trigger = a->isTrigger || b->isTrigger;
        rec->enteredA = rec->enteredB = false;
        rec->contactCount = 0;
        rec->relativeVelocity = VelocityAt(*b, point) - VelocityAt(*a, point);
      }
      if (rec->contactCount < Collision::kMaxContacts) {
        // The manifold's normal points from body1 towards body0.
        const Vector3 n = FromBt(p.m_normalWorldOnB);
        rec->contacts[static_cast<std::size_t>(rec->contactCount++)] = {FromBt(point), flip ? -n : n, p.getDistance()};
      }
    }
  }
  std::sort(next_.begin(), next_.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  // One record per pair: several manifolds of one pair (a compound against a mesh) fold together.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < next_.size(); ++i) {
    if (kept > 0 && next_[kept - 1].key == next_[i].key) {
      PairRecord& into = next_[kept - 1];
      for (int k = 0; k < next_[i].contactCount && into.contactCount < Collision::kMaxContacts; ++k)
        into.contacts[static_cast<std::size_t>(into.contactCount++)] = next_[i].contacts[static_cast<std::size_t>(k)];
      continue;
    }
    if (kept != i) next_[kept] = next_[i];
    ++kept;
  }
  next_.resize(kept);

  // Compare with the last step's pairs: new ones enter, kept ones stay, missing ones exit.
  events_.clear();
  auto push = [&](const PairRecord& p, int kind) {
    ColliderState& a = *colliders_[p.slotA];
    ColliderState& b = *colliders_[p.slotB];
    events_.push_back({p.key, kind, p, a.collider, b.collider, a.body ? a.body->rb : nullptr,
                       b.body ? b.body->rb : nullptr});
  };
  std::size_t i = 0, j = 0;
  while (i < current_.size() || j < next_.size()) {
    if (j == next_.size() || (i < current_.size() && current_[i].key < next_[j].key)) {
      push(current_[i], 2);
      ++i;
    } else if (i == current_.size() || next_[j].key < current_[i].key) {
      push(next_[j], 0);
      ++j;
    } else {
      next_[j].enteredA = current_[i].enteredA;
      next_[j].enteredB = current_[i].enteredB;
      push(next_[j], 1);
      ++i;
      ++j;
    }
  }
  current_.swap(next_);
}

PairRecord* PhysicsImpl::FindCurrent(std::uint64_t key) {
  auto it = std::lower_bound(current_.begin(), current_.end(), key,
                             [](const PairRecord& p, std::uint64_t k) { return p.key < k; });
  return it != current_.end() && it->key == key ? &*it : nullptr;
}

void PhysicsImpl::DeliverEvents() {
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    const PairRecord& p = e.pair;
    if (e.kind == 2) {
      // A side that was switched off meanwhile no longer hears anything; the other still hears the exit.
      if (p.enteredA && Valid(p.slotA, p.serialA))
        DeliverSide(*e.colliderA, e.bodyA, *e.colliderB, e.bodyB, p, true, 2);
      if (p.enteredB && Valid(p.slotB, p.serialB))
        DeliverSide(*e.colliderB, e.bodyB, *e.colliderA, e.bodyA, p, false, 2);
      continue;
    }
    // Enter and stay need both sides alive; a removal meanwhile has taken the pair out and sent its exits.
    auto live = [&]() -> PairRecord* {
      if (!Valid(p.slotA, p.serialA) || !Valid(p.slotB, p.serialB)) return nullptr;
      return FindCurrent(e.key);
    };
    PairRecord* cur = live();
    if (!cur) continue;
    if (e.kind == 0) cur->enteredA = true;
    DeliverSide(*e.colliderA, e.bodyA, *e.colliderB, e.bodyB, p, true, e.kind);
    cur = live();
    if (!cur) continue;
    if (e.kind == 0) cur->enteredB = true;
    DeliverSide(*e.colliderB, e.bodyB, *e.colliderA, e.bodyA, p, false, e.kind);
  }
  events_.clear();
}

namespace {
template <class Fn>
void CallOn(SceneObject& o, Fn&& fn) {
  if (!o.ActiveInHierarchy()) return;
  for (std::size_t i = 0; i < o.Components().size(); ++i) {
    Component* c = o.Components()[i].get();
    if (c->IsActiveAndEnabled()) fn(*c);
    if (!o.ActiveInHierarchy()) return;
  }
}
}  // namespace

void PhysicsImpl::DeliverSide(Collider& self, Rigidbody* selfBody, Collider& other, Rigidbody* otherBody,
                              const PairRecord& pair, bool selfIsA, int kind) {
  SceneObject& own = self.sceneObject();
  SceneObject* bodyObject = selfBody && &selfBody->sceneObject() != &own ? &selfBody->sceneObject() : nullptr;
  if (pair.trigger) {
    auto call = [&](Component& c) {
      if (kind == 0) c.OnTriggerEnter(other);
      else if (kind == 1) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    };
    CallOn(own, call);
    if (bodyObject) CallOn(*bodyObject, call);
    return;
  }
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = otherBody;
  collision.thisCollider = &self;
  if (kind != 2) {
    collision.relativeVelocity = selfIsA ? pair.relativeVelocity : -pair.relativeVelocity;
    collision.contactCount = pair.contactCount;
    for (int k = 0; k < pair.contactCount; ++k) {
      ContactPoint cp = pair.contacts[static_cast<std::size_t>(k)];
      if (!selfIsA) cp.normal = -cp.normal;
      collision.contacts[static_cast<std::size_t>(k)] = cp;
    }
  }
  auto call = [&](Component& c) {
    if (kind == 0) c.OnContactEnter(collision);
    else if (kind == 1) c.OnContactStay(collision);
    else c.OnContactExit(collision);
  };
  CallOn(own, call);
  if (bodyObject) CallOn(*bodyObject, call);
}

}  // namespace detail
}  // namespace peck
