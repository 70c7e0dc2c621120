/*
 * Ties colliders to the physics service over their life and answers geometric questions about them
 * in world space. Those answers start the same way: Describe gives the shape scaled by the
 * object's lossy scale, Frame gives its world pose, and a switch on the kind does the rest. A
 * collider is counted when attached or created if a service exists, at the latest on activation,
 * and is added to the simulation only after that.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace peck {

Collider::~Collider() = default;

// Counted as soon as there is a physics service to count it (a copy made in a running level is counted as
// it is made, even switched off); the service is not made early for it.
void Collider::Count(bool makeService) {
  // Attach, create and activate come through here, so the flag keeps one collider from being
  // counted twice.
  if (counted_) return;
  PhysicsWorld* physics = makeService ? &PhysicsWorld::Of(sceneObject().world()) : sceneObject().world().FindService<PhysicsWorld>();
  if (!physics) return;
  counted_ = true;
  detail::PhysicsAccess::Of(*physics).ColliderMade();
}

void Collider::OnAttach() { Count(false); }
void Collider::OnCreate() { Count(false); }

// Balances the ColliderMade call: a collider that was not counted must not lower the count. The
// service is looked up, not made, during teardown.
void Collider::OnDetach() {
  if (!counted_) return;
  if (auto* physics = sceneObject().world().FindService<PhysicsWorld>()) detail::PhysicsAccess::Of(*physics).ColliderGone();
}

void Collider::OnActivate() {
  // Counting comes first because the service keeps a record ready for each counted collider, and
  // adding follows at once.
  Count(true);
  detail::PhysicsAccess::Of(sceneObject().world()).AddCollider(*this);
}

void Collider::OnDeactivate() {
  // Without a service nothing was registered, so there is nothing to remove.
  if (auto* physics = sceneObject().world().FindService<PhysicsWorld>())
    detail::PhysicsAccess::Of(*physics).RemoveCollider(*this);
}

void Collider::Frame(Vector3& position, Quaternion& rotation) const {
  position = transform().TransformPoint(center);
  rotation = transform().Rotation();
}

Rigidbody* Collider::attachedRigidbody() const {
  // A character controller belongs to no body, even when a Rigidbody sits above it.
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  if (!IsActiveAndEnabled()) return nullptr;
  // Walks from the collider's own object to the root and takes the first enabled body. A disabled
  // one is passed over, so switching off a child's body hands its colliders to an enabled body
  // further up.
  for (const SceneObject* o = &sceneObject(); o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

namespace {

// Any value other than 0 or 2 means y, the same fallback that CapsuleCollider::Describe uses.
Vector3 AxisVector(int axis) { return axis == 0 ? Vector3::Right() : axis == 2 ? Vector3::Forward() : Vector3::Up(); }

// Half the straight part of a capsule, along its axis in the collider's frame.
Vector3 CapsuleHalfSegment(const ColliderShape& d) {
  // Height 2 and radius 0.5 give 0.5 along the axis: a straight part of 1, with the caps adding
  // the rest. The clamp gives zero for a capsule no longer than its two caps, which then acts as a
  // sphere.
  return AxisVector(d.axis) * std::max(d.height * 0.5f - d.radius, 0.0f);
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  const Vector3 ab = b - a;
  const float len2 = ab.SqrMagnitude();
  // A segment of no length, such as a sphere's, would divide by zero below.
  if (len2 <= 0) return a;
  return a + ab * Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
}

// Closest point on triangle abc to p (regions of the triangle's Voronoi diagram).
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vector3 bp = p - b;
  const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are the unnormalised weights of c, b and a; one that is not positive puts p
  // beyond the edge opposite that corner. The d1 and d3 signs then check that p projects between
  // the edge's ends. d1 - d3 equals the squared length of ab, so the division gives the fraction
  // along it.
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  // For a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) and p (0.25, 0.25, 1) the weights are va 0.5, vb
  // 0.25, vc 0.25, so the result is (0.25, 0.25, 0), straight below p.
  return a + ab * (vb * denom) + ac * (vc * denom);
}

bool MeshUsable(const ColliderShape& d) {
  // ClosestPoint indexes the vertices unchecked after this test. An empty triangle list passes, so
  // a caller that needs a triangle tests for that itself.
  if (!d.vertices || !d.triangles || d.triangles->size() % 3 != 0) return false;
  for (int i : *d.triangles)
    if (i < 0 || i >= static_cast<int>(d.vertices->size())) return false;
  return true;
}

// Adds triangle (a, b, c) of `vertices`, wound so that its normal points away from `inside`.
void AddOutward(std::vector<Vector3>& vertices, std::vector<int>& indices, int a, int b, int c, Vector3 inside) {
  const Vector3 va = vertices[static_cast<std::size_t>(a)], vb = vertices[static_cast<std::size_t>(b)],
                vc = vertices[static_cast<std::size_t>(c)];
  const Vector3 n = Vector3::Cross(vb - va, vc - va);
  const Vector3 centroid = (va + vb + vc) / 3.0f;
  // A negative product means the normal points back at `inside`; swapping two corners reverses the
  // winding and with it the normal.
  if (Vector3::Dot(n, centroid - inside) < 0) std::swap(b, c);
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

}  // namespace

Bounds Collider::bounds() const {
  ColliderShape d;
  Describe(d, transform().LossyScale());
  Vector3 p;
  Quaternion q;
  Frame(p, q);
  // Starts as a point at the frame's position, which is also the result for a mesh without
  // vertices.
  struct {
    Vector3 min, max;
  } out{p, p};
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 ax = q * Vector3::Right(), ay = q * Vector3::Up(), az = q * Vector3::Forward();
      Vector3 e;
      // Each world axis gathers the share of every rotated half extent that falls on it, signs
      // dropped. Half extents (1, 1, 1) turned 45 degrees about z give e.x = 0.707 + 0.707 + 0 =
      // 1.414.
      for (int i = 0; i < 3; ++i)
        e[i] = std::fabs(ax[i]) * d.halfExtents.x + std::fabs(ay[i]) * d.halfExtents.y + std::fabs(az[i]) * d.halfExtents.z;
      out = {p - e, p + e};
      break;
    }
    case ColliderShape::Kind::Sphere: out = {p - Vector3::One() * d.radius, p + Vector3::One() * d.radius}; break;
    case ColliderShape::Kind::Capsule: {
      const Vector3 h = q * CapsuleHalfSegment(d);
      const Vector3 r = Vector3::One() * d.radius;
      out = {Vector3::Min(p - h, p + h) - r, Vector3::Max(p - h, p + h) + r};
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!d.vertices || d.vertices->empty()) break;
      bool first = true;
      // Covers vertices that no triangle uses as well. The first one replaces the start value,
      // since p itself need not lie on the mesh.
      for (const Vector3& v : *d.vertices) {
        const Vector3 w = p + q * Vector3::Scale(v, d.scale);
        out.min = first ? w : Vector3::Min(out.min, w);
        out.max = first ? w : Vector3::Max(out.max, w);
        first = false;
      }
      break;
    }
  }
  // Corners become centre and half size: 2 to 6 on an axis gives centre 4 and extent 2.
  return {(out.min + out.max) * 0.5f, (out.max - out.min) * 0.5f};
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  ColliderShape d;
  Describe(d, transform().LossyScale());
  Vector3 p;
  Quaternion q;
  Frame(p, q);
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      // In the box's own frame the nearest point is a clamp per axis, which leaves a point inside
      // unmoved.
      const Vector3 local = Quaternion::Inverse(q) * (point - p);
      const Vector3 clamped{Mathf::Clamp(local.x, -d.halfExtents.x, d.halfExtents.x),
                            Mathf::Clamp(local.y, -d.halfExtents.y, d.halfExtents.y),
                            Mathf::Clamp(local.z, -d.halfExtents.z, d.halfExtents.z)};
      return p + q * clamped;
    }
    case ColliderShape::Kind::Sphere: {
      const Vector3 off = point - p;
      const float len = off.Magnitude();
      // Past the first case len exceeds the radius, which is not negative, so the division is
      // never by zero.
      return len <= d.radius ? point : p + off * (d.radius / len);
    }
    case ColliderShape::Kind::Capsule: {
      const Vector3 h = q * CapsuleHalfSegment(d);
      // A capsule is everything within the radius of its core segment, so from s onwards this is
      // the sphere case.
      const Vector3 s = ClosestOnSegment(p - h, p + h, point);
      const Vector3 off = point - s;
      const float len = off.Magnitude();
      return len <= d.radius ? point : s + off * (d.radius / len);
    }
    case ColliderShape::Kind::Mesh: {
      // With no usable surface the frame's position is the answer.
      if (!MeshUsable(d) || d.triangles->empty()) return p;
      Vector3 best = p;
      float bestDist = Mathf::Infinity;
      const auto& v = *d.vertices;
      const auto& t = *d.triangles;
      for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        auto world = [&](int k) { return p + q * Vector3::Scale(v[static_cast<std::size_t>(k)], d.scale); };
        const Vector3 c = ClosestOnTriangle(point, world(t[i]), world(t[i + 1]), world(t[i + 2]));
        const float dist = (c - point).SqrMagnitude();
        if (dist < bestDist) {
          bestDist = dist;
          best = c;
        }
      }
      return best;
    }
  }
  return p;
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
  ColliderShape d;
  Describe(d, transform().LossyScale());
  Vector3 p;
  Quaternion q;
  Frame(p, q);
  // Taken before anything is added, so new indices count on from the caller's existing vertices.
  const int base = static_cast<int>(vertices.size());
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 e = d.halfExtents;
      for (int i = 0; i < 8; ++i)
        vertices.push_back(p + q * Vector3{(i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z});
      // Each face as two triangles over its four corners (corner bits: x 1, y 2, z 4).
      static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
      // Corners run around each face, so the two triangles meet on a diagonal. Their winding is
      // left to AddOutward, with the box centre as the inner point.
      for (const auto& f : kFaces) {
        AddOutward(vertices, indices, base + f[0], base + f[1], base + f[2], p);
        AddOutward(vertices, indices, base + f[0], base + f[2], base + f[3], p);
      }
      break;
    }
    case ColliderShape::Kind::Sphere:
    case ColliderShape::Kind::Capsule: {
      // Latitude rings from the top pole to the bottom one; a capsule's two halves are pushed apart
      // along its axis, with the equator ring doubled to make the straight band.
      constexpr int kSegments = 8;
      constexpr int kRings = 6;  // latitude steps from pole to pole (even: the equator is a ring)
      const int axis = d.kind == ColliderShape::Kind::Capsule ? d.axis : 1;
      const Vector3 a = AxisVector(axis);
      const Vector3 u = axis == 0 ? Vector3::Up() : Vector3::Right();
      const Vector3 w = axis == 2 ? Vector3::Up() : Vector3::Forward();
      const Vector3 half = d.kind == ColliderShape::Kind::Capsule ? CapsuleHalfSegment(d) : Vector3{};
      struct Ring {
        float polar;
        float shift;
      };
      Ring rings[kRings + 2];
      int ringCount = 0;
      for (int k = 1; k < kRings; ++k) {
        const float polar = Mathf::PI * static_cast<float>(k) / kRings;
        // Without a straight part the two rings would coincide and leave a band of triangles with
        // no area.
        if (k == kRings / 2 && half != Vector3{}) {
          rings[ringCount++] = {polar, 1};
          rings[ringCount++] = {polar, -1};
        } else {
          rings[ringCount++] = {polar, k < kRings / 2 ? 1.0f : -1.0f};
        }
      }
      auto world = [&](Vector3 local) { return p + q * local; };
      // The vertex order is fixed: top pole, rings from top to bottom, bottom pole; ringVertex and
      // `bottom` rely on it. A sphere adds 42 vertices and 80 triangles, a capsule with a straight
      // part 50 and 96.
      vertices.push_back(world(a * d.radius + half));  // top pole
      for (int r = 0; r < ringCount; ++r) {
        const float s = std::sin(rings[r].polar) * d.radius, c = std::cos(rings[r].polar) * d.radius;
        for (int k = 0; k < kSegments; ++k) {
          const float phi = 2 * Mathf::PI * static_cast<float>(k) / kSegments;
          vertices.push_back(world(a * c + u * (s * std::cos(phi)) + w * (s * std::sin(phi)) + half * rings[r].shift));
        }
      }
      vertices.push_back(world(-a * d.radius - half));  // bottom pole
      const int top = base, bottom = static_cast<int>(vertices.size()) - 1;
      // The modulo closes the ring: k = 8 comes back to its first vertex.
      auto ringVertex = [&](int r, int k) { return base + 1 + r * kSegments + (k % kSegments); };
      auto inside = [&](int i0, int i1, int i2) {
        // The nearest point of the axis segment: outward means away from it.
        const Vector3 centroid = (vertices[static_cast<std::size_t>(i0)] + vertices[static_cast<std::size_t>(i1)] +
                                  vertices[static_cast<std::size_t>(i2)]) / 3.0f;
        return ClosestOnSegment(world(-half), world(half), centroid);
      };
      for (int k = 0; k < kSegments; ++k) {
        int i0 = top, i1 = ringVertex(0, k), i2 = ringVertex(0, k + 1);
        AddOutward(vertices, indices, i0, i1, i2, inside(i0, i1, i2));
        i0 = bottom, i1 = ringVertex(ringCount - 1, k), i2 = ringVertex(ringCount - 1, k + 1);
        AddOutward(vertices, indices, i0, i1, i2, inside(i0, i1, i2));
      }
      // Each band between neighbouring rings is eight quads, split along the diagonal from a0 to
      // b1.
      for (int r = 0; r + 1 < ringCount; ++r)
        for (int k = 0; k < kSegments; ++k) {
          const int a0 = ringVertex(r, k), a1 = ringVertex(r, k + 1), b0 = ringVertex(r + 1, k), b1 = ringVertex(r + 1, k + 1);
          AddOutward(vertices, indices, a0, b0, b1, inside(a0, b0, b1));
          AddOutward(vertices, indices, a0, b1, a1, inside(a0, b1, a1));
        }
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!MeshUsable(d)) break;
      for (const Vector3& v : *d.vertices) vertices.push_back(p + q * Vector3::Scale(v, d.scale));
      for (int i : *d.triangles) indices.push_back(base + i);
      break;
    }
  }
}

// ---- Shapes ----

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

void BoxCollider::Describe(ColliderShape& out, Vector3 s) const {
  // A fresh struct matters because shapes compare field by field: a radius left from earlier use
  // would make equal boxes differ.
  out = ColliderShape{};
  out.kind = ColliderShape::Kind::Box;
  // Absolute values keep the extents from going negative under a mirrored scale: size.x 2 with
  // scale -3 gives 3.
  out.halfExtents = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
}

void SphereCollider::Describe(ColliderShape& out, Vector3 s) const {
  out = ColliderShape{};
  out.kind = ColliderShape::Kind::Sphere;
  // A sphere stays round, so the largest scale wins: radius 0.5 under (1, 2, -3) becomes 1.5.
  out.radius = std::fabs(radius) * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
}

void CapsuleCollider::Describe(ColliderShape& out, Vector3 s) const {
  out = ColliderShape{};
  out.kind = ColliderShape::Kind::Capsule;
  out.axis = direction == 0 || direction == 2 ? direction : 1;
  const float along = std::fabs(s[out.axis]);
  const float across = out.axis == 0 ? MaxAbs(s.y, s.z) : out.axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
  out.radius = std::fabs(radius) * across;
  // Height follows the axis scale but never drops below the two caps. Radius 0.5 and height 2
  // along y under scale (2, 1, 3) give radius 1.5 and height max(2, 3) = 3, a sphere.
  out.height = std::max(std::fabs(height) * along, 2 * out.radius);
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  // Describe hands out the addresses of these vectors, which stay the same here, so the revision
  // is what tells a new mesh of equal size from the old one.
  ++revision_;
}

void MeshCollider::Describe(ColliderShape& out, Vector3 s) const {
  out = ColliderShape{};
  out.kind = ColliderShape::Kind::Mesh;
  out.scale = s;
  // These pointers are borrowed: they hold only while this collider, or the shared mesh, is alive.
  out.vertices = sharedMesh ? &sharedMesh->vertices : &vertices;
  out.triangles = sharedMesh ? &sharedMesh->triangles : &triangles;
  out.meshRevision = revision_;
  // The counts let a comparison notice vectors resized in place without a call to MarkMeshChanged.
  out.vertexCount = static_cast<std::uint32_t>(out.vertices->size());
  out.indexCount = static_cast<std::uint32_t>(out.triangles->size());
}

// ---- Registration ----

PECK_COMPONENT(Collider) {
  type.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger).Field("bounciness", &Collider::bounciness);
}
PECK_COMPONENT(BoxCollider) { type.Base<Collider>().Field("size", &BoxCollider::size); }
PECK_COMPONENT(SphereCollider) { type.Base<Collider>().Field("radius", &SphereCollider::radius); }
PECK_COMPONENT(CapsuleCollider) {
  type.Base<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}
PECK_COMPONENT(MeshCollider) {
  type.Base<Collider>()
      .Field("sharedMesh", &MeshCollider::sharedMesh)
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles);
}

}  // namespace peck
