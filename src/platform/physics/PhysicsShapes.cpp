// The physics service: Bullet shapes and the standalone objects (static colliders, triggers, controllers).
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck::detail {

// Turns a collider's described fields into a Bullet shape, and puts colliders that need their own
// collision object (static ones, triggers, controllers) into the world. Sync takes such an object
// out, has the shape built and then adds the object again; that order matters, because the build
// destroys the shape the object points at. The ColliderState carries shape, object and the inWorld
// flag through these calls. Poses come from the collider's own frame or, when it rides a body,
// from the body's Bullet transform times a stored relative frame.
void PhysicsImpl::BuildShape(ColliderState& c) {
  c.collider->Describe(c.desc, c.scale);  // fields may have changed since the collider was registered
  c.center = c.collider->center;
  // The shape goes before the mesh interface and edge map, because a triangle shape keeps raw
  // pointers to both.
  c.shape.reset();
  c.sweepShape.reset();
  c.meshInterface.reset();
  c.triangleInfo.reset();
  // Stays false when a bad mesh returns early, and AddStandalone then leaves the collider out.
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
      // Bullet wants the cylinder's length without the caps: height 2 and radius 0.5 give 1, while
      // height 0.8 gives 0, in effect a sphere.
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
        // Logged once, not on each rebuild; a successful build clears the flag, so a later failure
        // is reported again.
        if (!c.warnedBadMesh)
          Debug::LogError("MeshCollider on \"" + c.collider->sceneObject().Name() + "\" " + problem +
                          "; it stays out of the simulation");
        c.warnedBadMesh = true;
        return;
      }
      // Bullet reads vertices and indices in place, so these scaled copies must live, unmoved, as
      // long as the shape.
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
      // AdjustInternalEdges needs this map to correct contact normals at shared edges.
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

// Inverse body frame times collider frame: unrotated, with the body at x = 3 and the collider at x
// = 5, this stores 2, so a body at 10 puts the collider at 12.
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
  // The world does not refresh all boxes by itself, so a moved object would keep pairing by its
  // old place.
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
    // Without kMoving, two static triggers make no pair: PairFilter wants a dynamic side, or a
    // trigger and a moving side.
    flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      bits = kTrigger;
    }
  }
  if (c.desc.kind == ColliderShape::Kind::Mesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  o.setCollisionFlags(flags);
  o.setUserIndex(bits);
  // PairFilter rejects pairs with equal nonzero serials, which keeps a riding trigger from pairing
  // with its own body.
  o.setUserIndex2(c.body ? static_cast<int>(c.body->serial) : 0);
  o.setUserIndex3(static_cast<int>(c.slot));
  o.setFriction(kFriction);
  o.setRestitution(Mathf::Clamp01(c.collider->bounciness));
  // The relative frame has to be fresh before PlaceStandalone multiplies by it.
  if (c.body) UpdateRelative(c);
  PlaceStandalone(c);
  const std::uint32_t group = 1u << c.layer;
  const std::uint32_t mask = layerMatrix_[static_cast<std::size_t>(c.layer)];
  dynamics_->addCollisionObject(&o, static_cast<int>(group), static_cast<int>(mask));
  // Forced, because the plain setter cannot leave DISABLE_DEACTIVATION, which a reused object may
  // still have.
  o.forceActivationState(activation);
  c.inWorld = true;
}

}  // namespace peck::detail
