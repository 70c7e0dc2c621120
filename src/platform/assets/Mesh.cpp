/*
 * Builds triangle meshes, either from shape functions called in code or from scene data. Loading
 * checks the map's keys, then takes one of three routes: a primitive shape, a join of boxes, or
 * listed vertices and triangles. The shape helpers append a vertex and its normal together, so one
 * index serves both arrays, and they add triangles last because winding is decided from those
 * normals. Every route that succeeds has recomputed the bounds after its last vertex.
 */
#include "platform/assets/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/UnknownName.h"

namespace peck {

// Runs during static initialisation, so the loader is in the kind table before main starts.
PECK_ASSET_KIND(Mesh);

// The surface counts as inside: with centre 0 and extents 0.5, x = 0.5 is contained.
bool Bounds::Contains(Vector3 p) const {
  const Vector3 d = p - center;
  return std::fabs(d.x) <= extents.x && std::fabs(d.y) <= extents.y && std::fabs(d.z) <= extents.z;
}

// The empty case must return first, because front() on an empty vector is undefined. Points (0, 0,
// 0) and (2, 4, 0) give centre (1, 2, 0) and extents (1, 2, 0).
Bounds Bounds::Of(const std::vector<Vector3>& points) {
  if (points.empty()) return {};
  Vector3 lo = points.front(), hi = points.front();
  for (const Vector3& p : points) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

namespace {

// Adds a triangle wound so that its face (Cross(b - a, c - a)) points along the vertices' normals; skips
// triangles without area (the poles of a sphere).
void AddTriangle(Mesh& m, int a, int b, int c) {
  const Vector3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
  const Vector3 face = Vector3::Cross(pb - pa, pc - pa);
  // The cross product is twice the triangle's area long, so this drops slivers too: legs of 0.0005
  // give 2.5e-7, squared 6.25e-14.
  if (face.SqrMagnitude() < 1e-12f) return;
  const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
  // Swapping two corners reverses the cross product, so callers may pass corners in either order.
  // The normals of all three must already be stored.
  if (Vector3::Dot(face, n) < 0) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

int AddVertex(Mesh& m, Vector3 p, Vector3 n) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  return static_cast<int>(m.vertices.size()) - 1;
}

// One flat face: corner + u and v spanning it.
void AddFace(Mesh& m, Vector3 corner, Vector3 u, Vector3 v, Vector3 normal) {
  // Each face gets four vertices of its own. Sharing corners with a neighbouring face would force
  // one normal on both and lose the flat look.
  const int a = AddVertex(m, corner, normal);
  const int b = AddVertex(m, corner + u, normal);
  const int c = AddVertex(m, corner + u + v, normal);
  const int d = AddVertex(m, corner + v, normal);
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

// Rows of rings from top to bottom: each row is (latitude in radians from the top, y offset of its centre).
Mesh RoundMesh(float radius, int segments, const std::vector<std::pair<float, float>>& rows) {
  Mesh m;
  // One extra column repeats the first position at the end of each row, so a quad can use s + 1
  // without wrapping round. 16 segments give 17 columns. `segments` must not be 0, as the
  // longitude divides by it.
  const int columns = segments + 1;
  for (const auto& [lat, offset] : rows)
    for (int s = 0; s < columns; ++s) {
      const float lon = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      // Latitude 0 points up, PI / 2 sideways and PI down. The vector has unit length, so it
      // serves both as normal and, scaled by the radius, as offset from the row's centre.
      const Vector3 n{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
      AddVertex(m, Vector3{0, offset, 0} + n * radius, n);
    }
  for (int r = 0; r + 1 < static_cast<int>(rows.size()); ++r)
    for (int s = 0; s < segments; ++s) {
      // Corners of the quad between two rows: with 17 columns, r = 1 and s = 2 give a = 19, b =
      // 20, c = 36, d = 37.
      const int a = r * columns + s, b = a + 1, c = a + columns, d = c + 1;
      // At the top pole a and b coincide, so this triangle is dropped and the next kept; at the
      // bottom pole c and d coincide and it is the other way round.
      AddTriangle(m, a, b, d);
      AddTriangle(m, a, d, c);
    }
  m.RecalculateBounds();
  return m;
}

}  // namespace

Mesh Mesh::Box(Vector3 size) {
  Mesh m;
  const Vector3 h = size * 0.5f;
  const Vector3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
  // Each face starts at its lowest corner and spans two full edges. A size of 0 along x still
  // gives 24 vertices, but only the left and right faces keep triangles.
  AddFace(m, {h.x, -h.y, -h.z}, y, z, Vector3::Right());
  AddFace(m, {-h.x, -h.y, -h.z}, y, z, Vector3::Left());
  AddFace(m, {-h.x, h.y, -h.z}, x, z, Vector3::Up());
  AddFace(m, {-h.x, -h.y, -h.z}, x, z, Vector3::Down());
  AddFace(m, {-h.x, -h.y, h.z}, x, y, Vector3::Forward());
  AddFace(m, {-h.x, -h.y, -h.z}, x, y, Vector3::Back());
  m.RecalculateBounds();
  return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  std::vector<std::pair<float, float>> rows;
  // Both ends are included, so 8 rings make 9 rows, 22.5 degrees apart.
  for (int r = 0; r <= rings; ++r) rows.emplace_back(Mathf::PI * static_cast<float>(r) / static_cast<float>(rings), 0.0f);
  return RoundMesh(radius, segments, rows);
}

Mesh Mesh::Capsule(float radius, float height, int segments, int capRings) {
  // Distance from the middle to each cap's centre: height 2 and radius 0.5 give 0.5. A height
  // below twice the radius is clamped to 0, which yields a sphere of that radius.
  const float half = Mathf::Max(0.0f, height * 0.5f - radius);
  std::vector<std::pair<float, float>> rows;
  for (int r = 0; r <= capRings; ++r)
    rows.emplace_back(0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(capRings), half);
  // The equator is emitted twice, once at each cap's centre, and the strip between those two rows
  // forms the straight side. When `half` is 0 the rows coincide and AddTriangle drops the strip.
  for (int r = 0; r <= capRings; ++r)
    rows.emplace_back(0.5f * Mathf::PI * (1 + static_cast<float>(r) / static_cast<float>(capRings)), -half);
  return RoundMesh(radius, segments, rows);
}

Mesh Mesh::Plane(Vector2 size) {
  Mesh m;
  AddFace(m, {-size.x * 0.5f, 0, -size.y * 0.5f}, {size.x, 0, 0}, {0, 0, size.y}, Vector3::Up());
  m.RecalculateBounds();
  return m;
}

Mesh Mesh::Quad(Vector2 size) {
  Mesh m;
  AddFace(m, {-size.x * 0.5f, -size.y * 0.5f, 0}, {size.x, 0, 0}, {0, size.y, 0}, Vector3::Back());
  m.RecalculateBounds();
  return m;
}

namespace {

// A missing key keeps the caller's default and counts as success. After a false return `v` must
// not be used.
bool ReadFloat(float& v, const DataNode* n, LoadContext& c, std::string_view key) {
  if (!n) return true;
  c.PushPath(key);
  double x = 0;
  const bool ok = LoadFloat(x, *n, c);
  c.PopPath();
  if (ok && x <= 0) {
    // The key was already popped, so it is pushed again for the error to carry its path.
    c.PushPath(key);
    c.Error(*n, "must be greater than 0");
    c.PopPath();
    return false;
  }
  v = static_cast<float>(x);
  return ok;
}

bool ReadCount(int& v, const DataNode* n, LoadContext& c, std::string_view key, int least) {
  if (!n) return true;
  c.PushPath(key);
  // Read wide and range-checked before narrowing, so a huge number is refused instead of wrapping
  // into range. The cap holds a sphere to 257 × 257 = 66049 vertices.
  long long x = 0;
  bool ok = LoadInt(x, *n, c);
  if (ok && (x < least || x > 256)) {
    c.Error(*n, "must be from " + std::to_string(least) + " to 256");
    ok = false;
  }
  c.PopPath();
  v = static_cast<int>(x);
  return ok;
}

// Leaves `v` at its default when the key is missing; the path is popped whether or not the codec
// succeeds.
template <class V>
bool ReadVector(V& v, const DataNode* n, LoadContext& c, std::string_view key) {
  if (!n) return true;
  c.PushPath(key);
  const bool ok = FieldCodec<V>::Load(v, *n, c);
  c.PopPath();
  return ok;
}

bool LoadListedMesh(Mesh& mesh, const DataNode& node, LoadContext& c) {
  const DataNode* vertices = node.Find("vertices");
  const DataNode* triangles = node.Find("triangles");
  if (!vertices || !triangles) {
    c.Error(node, "a listed mesh needs vertices and triangles");
    return false;
  }
  if (!ReadVector(mesh.vertices, vertices, c, "vertices") || !ReadVector(mesh.triangles, triangles, c, "triangles"))
    return false;
  c.PushPath("triangles");
  // Pops the path on every return below, including the early ones.
  struct Pop {
    LoadContext& c;
    ~Pop() { c.PopPath(); }
  } pop{c};
  if (mesh.triangles.size() % 3 != 0) {
    c.Error(*triangles, "needs three vertex indices per triangle, found " + std::to_string(mesh.triangles.size()));
    return false;
  }
  // Must finish before the normals are summed, since that loop indexes the vertices unchecked.
  // With 4 vertices, indices 0 to 3 pass.
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i)
    if (mesh.triangles[i] < 0 || mesh.triangles[i] >= static_cast<int>(mesh.vertices.size())) {
      c.Error(triangles->items[i], "vertex index " + std::to_string(mesh.triangles[i]) + " is out of range (the mesh has " +
                                       std::to_string(mesh.vertices.size()) + " vertices)");
      return false;
    }
  // Vertex normals: the sum of the faces that use each vertex.
  mesh.normals.assign(mesh.vertices.size(), Vector3::Zero());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const int a = mesh.triangles[t], b = mesh.triangles[t + 1], d = mesh.triangles[t + 2];
    // Left unnormalised, so larger faces weigh more in the sum. The listed winding is kept and
    // decides which way the normals point, unlike in the primitives.
    const Vector3 face = Vector3::Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[d] - mesh.vertices[a]);
    for (int i : {a, b, d}) mesh.normals[i] += face;
  }
  for (Vector3& n : mesh.normals) n = n.Normalized();
  mesh.RecalculateBounds();
  return true;
}

// A mesh made of boxes, each `{center: [x, y, z], size: [x, y, z]}` (the display's digits and letters).
bool LoadBoxesMesh(Mesh& mesh, const DataNode& node, LoadContext& c) {
  // Dereferenced without a check: the caller comes here only after finding the key.
  const DataNode& boxes = *node.Find("boxes");
  if (!boxes.IsSequence() || boxes.items.empty()) {
    c.Error(boxes, "expected a list of boxes: [{center: [x, y, z], size: [x, y, z]}, ...]");
    return false;
  }
  mesh = Mesh{};
  for (std::size_t i = 0; i < boxes.items.size(); ++i) {
    const DataNode& box = boxes.items[i];
    c.PushPath("boxes[" + std::to_string(i) + "]");
    // Declared inside the loop, so each box's path is popped before the next is pushed.
    struct Pop {
      LoadContext& c;
      ~Pop() { c.PopPath(); }
    } pop{c};
    if (!box.IsMap()) {
      c.Error(box, "expected a box: {center: [x, y, z], size: [x, y, z]}");
      return false;
    }
    for (const auto& [key, value] : box.entries)
      if (key != "center" && key != "size") {
        c.Error(value, UnknownName("key", key, {"center", "size"}, "a box"));
        return false;
      }
    Vector3 center{}, size{1, 1, 1};
    if (!ReadVector(center, box.Find("center"), c, "center") || !ReadVector(size, box.Find("size"), c, "size"))
      return false;
    const Mesh part = Mesh::Box(size);
    // Taken before this box's vertices are appended, so its indices can be shifted past the
    // earlier ones: in the second box base is 24 and index 3 becomes 27.
    const int base = static_cast<int>(mesh.vertices.size());
    for (const Vector3& v : part.vertices) mesh.vertices.push_back(v + center);
    mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
    for (int t : part.triangles) mesh.triangles.push_back(base + t);
  }
  mesh.RecalculateBounds();
  return true;
}

}  // namespace

bool Mesh::LoadAsset(Mesh& mesh, const DataNode& node, LoadContext& c) {
  if (!node.IsMap()) {
    c.Error(node, "expected a mesh: {primitive: box|sphere|capsule|plane|quad, ...}, {vertices, triangles} or {boxes}");
    return false;
  }
  const DataNode* primitive = node.Find("primitive");
  const bool boxed = node.Find("boxes") != nullptr;
  // Checked before any value is read, so a misspelt key is an error and not a silent default.
  // `primitive` wins the choice of list, so a map that also has `boxes` is refused here.
  for (const auto& [key, value] : node.entries) {
    static const std::vector<std::string_view> listed{"vertices", "triangles"};
    static const std::vector<std::string_view> shaped{"primitive", "size", "radius", "height", "segments", "rings"};
    static const std::vector<std::string_view> boxes{"boxes"};
    const auto& allowed = primitive ? shaped : boxed ? boxes : listed;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      c.Error(value, UnknownName("key", key, allowed, "a mesh"));
      return false;
    }
  }
  if (boxed) return LoadBoxesMesh(mesh, node, c);
  if (!primitive) return LoadListedMesh(mesh, node, c);
  if (!primitive->IsScalar()) {
    c.Error(*primitive, "expected a primitive name: box, sphere, capsule, plane or quad");
    return false;
  }
  const std::string& shape = primitive->scalar;
  float radius = 0.5f, height = 2;
  int segments = 16, rings = 8;
  // All four are read whatever the shape, so a radius of 0 fails even a box.
  if (!ReadFloat(radius, node.Find("radius"), c, "radius") || !ReadFloat(height, node.Find("height"), c, "height") ||
      !ReadCount(segments, node.Find("segments"), c, "segments", 3) || !ReadCount(rings, node.Find("rings"), c, "rings", 2))
    return false;
  if (shape == "box") {
    Vector3 size{1, 1, 1};
    if (!ReadVector(size, node.Find("size"), c, "size")) return false;
    mesh = Box(size);
  } else if (shape == "sphere") {
    mesh = Sphere(radius, segments, rings);
  } else if (shape == "capsule") {
    // `rings` covers both caps, so each gets half, rounded down: 8 gives 4 and 3 gives 1.
    mesh = Capsule(radius, height, segments, Mathf::Max(1, rings / 2));
  } else if (shape == "plane" || shape == "quad") {
    Vector2 size = shape == "plane" ? Vector2{10, 10} : Vector2{1, 1};
    if (!ReadVector(size, node.Find("size"), c, "size")) return false;
    mesh = shape == "plane" ? Plane(size) : Quad(size);
  } else {
    c.Error(*primitive, UnknownName("primitive", shape, {"box", "sphere", "capsule", "plane", "quad"}));
    return false;
  }
  return true;
}

}  // namespace peck
