// Assets by name: value curves, meshes, and kinds registered by other sources read from asset files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/Assets.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/ValueCurve.h"

namespace peck {
namespace {

TEST(ValueCurveTest, EvaluatesCubicHermiteBetweenKeysAndClampsOutside) {
  // Each key is time, value, incoming tangent and outgoing tangent. Zero tangents at both ends
  // give the smooth step curve used in the first cases.
  const ValueCurve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  const ValueCurve line = ValueCurve::Linear(0, 0, 2, 4);
  // Differs from ease in the outgoing tangent of its first key, so a lost or swapped tangent shows
  // up as 0.5 instead of 0.75 at the midpoint.
  const ValueCurve steep({{0, 0, 0, 2}, {1, 1, 0, 0}});
  // The keys are unevenly spaced to check that time is scaled by the length of each segment. At t
  // = 2 the segment runs from 1 to 3, so s = 0.5 and the value is halfway between 10 and 0.
  const ValueCurve three({{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 0, 0, 0}});
  struct Case {
    // Held by reference, so the curves above have to outlive the table.
    const ValueCurve& curve;
    float time, value;
  } cases[] = {
      {ease, 0.5f, 0.5f},   {ease, 0.25f, 0.15625f},  // 3s² - 2s³
      {ease, -1, 0},        {ease, 5, 1},             // flat outside the keys
      {line, 0.5f, 1},      {line, 1.5f, 3},          // tangents equal to the slope give a straight line
      {steep, 0.5f, 0.75f},                           // h10 · dt · 2 + h01 = 0.25 + 0.5
      {three, 1, 10},       {three, 2, 5},            {three, 3, 0}, {three, 0.5f, 5},
  };
  // Worked for ease at 0.25: 3 · 0.0625 - 2 · 0.015625 = 0.1875 - 0.03125 = 0.15625.
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-5) << "t = " << c.time;
  EXPECT_FLOAT_EQ(three.Length(), 3);
  // With no keys the value is 0. With one key the curve is constant, so the key at time 2 also
  // gives its 7 at time 0.
  EXPECT_EQ(ValueCurve().Evaluate(1), 0);
  EXPECT_EQ(ValueCurve({{2, 7, 0, 0}}).Evaluate(0), 7);
}

TEST(MeshTest, PrimitivesHaveTheirSizeAndFaceOutwards) {
  struct Case {
    const char* name;
    Mesh mesh;
    Vector3 size;
  } cases[] = {
      {"box", Mesh::Box({1, 2, 3}), {1, 2, 3}},
      {"sphere", Mesh::Sphere(0.5f), {1, 1, 1}},
      {"capsule", Mesh::Capsule(0.5f, 2), {1, 2, 1}},
      {"plane", Mesh::Plane({10, 10}), {10, 0, 10}},
      {"quad", Mesh::Quad({1, 1}), {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capsule's second argument is its full height with the caps included: radius 0.5 and
    // height 2 give bounds of 1 by 2 by 1.
    const Vector3 size = c.mesh.bounds.Size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4);
    EXPECT_NEAR(size.y, c.size.y, 1e-4);
    EXPECT_NEAR(size.z, c.size.z, 1e-4);
    ASSERT_GT(c.mesh.TriangleCount(), 0);
    // One normal belongs to each vertex, so the two arrays must have the same length.
    ASSERT_EQ(c.mesh.normals.size(), c.mesh.vertices.size());
    // Indexes come in threes, and t is the first index of a triangle, hence t / 3 in the failure
    // message.
    for (std::size_t t = 0; t < c.mesh.triangles.size(); t += 3) {
      const Vector3 a = c.mesh.vertices[c.mesh.triangles[t]], b = c.mesh.vertices[c.mesh.triangles[t + 1]],
                    d = c.mesh.vertices[c.mesh.triangles[t + 2]];
      // The cross product of two edges points to the side given by the winding order, so this
      // tests the order of the indexes and not the stored normals.
      const Vector3 face = Vector3::Cross(b - a, d - a);
      // For a solid around the origin, the triangle's centre points outwards. That fails for flat
      // shapes, whose centres lie in their own plane and give a dot product of 0, so the plane is
      // compared with up and the quad with back.
      const Vector3 out = c.size.y == 0 ? Vector3::Up() : c.size.z == 0 ? Vector3::Back() : (a + b + d) / 3.0f;
      ASSERT_GT(Vector3::Dot(face, out), 0) << "triangle " << t / 3 << " faces inwards";
    }
  }
}

// A kind registered from a source file of its own, as the media kinds are.
struct TestClip {
  // The top-level key under which asset files list this kind, as in the texts written by the tests
  // below.
  static constexpr std::string_view kAssetKind = "TestClip";
  // Both keys are required. Each value is loaded with its key pushed on the context's path, which
  // is how an error comes to read TestClip.Good.mesh, and each push is matched by a pop even when
  // the value fails to load.
  static bool LoadAsset(TestClip& clip, const DataNode& node, LoadContext& context) {
    const DataNode* length = node.Find("length");
    const DataNode* mesh = node.Find("mesh");
    if (!length || !mesh) {
      context.Error(node, "a test clip needs length and mesh");
      return false;
    }
    context.PushPath("length");
    const bool ok = FieldCodec<float>::Load(clip.length, *length, context);
    context.PopPath();
    context.PushPath("mesh");
    // Runs even if length failed, so both results are collected before they are combined. The mesh
    // is given by name and resolves to the library's own Mesh, so the clip stores a pointer and no
    // copy.
    const bool meshOk = FieldCodec<const Mesh*>::Load(clip.mesh, *mesh, context);
    context.PopPath();
    return ok && meshOk;
  }
  float length = 0;
  const Mesh* mesh = nullptr;
};
PECK_ASSET_KIND(TestClip);

class AssetFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    folder = std::filesystem::temp_directory_path() / ("peck-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Writing to an existing name replaces its text, which lets one test reuse b.yaml for every
  // case. The temporary stream has closed by the time the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path folder;
  AssetLibrary library;
};

TEST_F(AssetFilesTest, KindsRegisteredElsewhereLoadAndMayNameAssetsOfLaterFiles) {
  // This file is listed first but names Tri from the second one, so a name has to resolve across
  // the whole set of files and not just those already read.
  const std::string clips = Write("a.yaml", "TestClip:\n  Walk: {length: 1.5, mesh: Tri}\n");
  const std::string meshes = Write("b.yaml",
                                   "Mesh:\n  Tri: {vertices: [[0, 0, 0], [0, 1, 0], [1, 0, 0]], triangles: [0, 1, 2]}\n"
                                   "  Ball: {primitive: sphere, radius: 2}\n"
                                   "  Bars: {boxes: [{center: [1, 0, 0], size: [2, 1, 1]}, {center: [0, 3, 0]}]}\n"
                                   "ValueCurve:\n  Ramp: [[0, 0], [1, 2]]\n");
  std::string error;
  ASSERT_TRUE(library.LoadFiles({clips, meshes}, error)) << error;
  const TestClip* walk = library.Find<TestClip>("Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FLOAT_EQ(walk->length, 1.5f);
  EXPECT_EQ(walk->mesh, library.Find<Mesh>("Tri"));
  EXPECT_EQ(walk->mesh->TriangleCount(), 1);
  EXPECT_NEAR(library.Find<Mesh>("Ball")->bounds.Size().x, 4, 1e-4);
  const Mesh* bars = library.Find<Mesh>("Bars");
  // Two boxes of six faces with two triangles each make 24.
  EXPECT_EQ(bars->TriangleCount(), 24);
  // The second box gives no size and gets 1 on each axis, so around (0, 3, 0) it spans x from -0.5
  // to 0.5 and y up to 3.5. The first spans x from 0 to 2 and y down to -0.5. The bounds are the
  // union of both.
  EXPECT_EQ(bars->bounds.Min(), Vector3(-0.5f, -0.5f, -0.5f));
  EXPECT_EQ(bars->bounds.Max(), Vector3(2, 3.5f, 0.5f));
  EXPECT_FLOAT_EQ(library.Find<ValueCurve>("Ramp")->Evaluate(1), 2);
}

TEST_F(AssetFilesTest, ABadAssetFileAddsNothingAndNamesFileLineAndAsset) {
  struct Case {
    const char* text;
    // Line and column point at the faulty value itself. In the first case a single vertex makes
    // index 0 valid, so column 47 is where the 1 stands.
    const char* message;
  } cases[] = {
      {"Mesh:\n  Good: {primitive: box}\n  Bad: {vertices: [[0, 0, 0]], triangles: [0, 1, 2]}\n",
       "b.yaml:3:47: Mesh.Bad.triangles: vertex index 1 is out of range"},
      {"Mesh:\n  Good: {primitive: box}\nMeshes:\n  Other: {primitive: box}\n", "b.yaml:4:3: unknown asset kind \"Meshes\" (did you mean \"Mesh\"?)"},
      {"Mesh:\n  Good: {primitive: bx}\n", "b.yaml:2:21: Mesh.Good: unknown primitive \"bx\" (did you mean \"box\"?)"},
      {"Mesh:\n  Good: {primitive: box}\n  Bad: {boxes: [{center: [0, 0, 0]}, {centre: [1, 0, 0]}]}\n",
       "Mesh.Bad.boxes[1]: unknown key \"centre\""},
      {"ValueCurve:\n  Good: [[0, 0]]\n  Bad: [[1, 0], [0, 1]]\n", "b.yaml:3:17: ValueCurve.Bad[1]: key times must increase: 0 follows 1"},
      {"TestClip:\n  Good: {length: 1, mesh: Nothing}\n", "b.yaml:2:27: TestClip.Good.mesh: unknown Mesh \"Nothing\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(library.LoadFiles({Write("b.yaml", c.text)}, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Several texts put a valid Good ahead of the faulty entry, so finding it here would mean that
    // part of a failed file had been kept. The library is shared by all cases, which makes a
    // leftover visible.
    EXPECT_EQ(library.Find<Mesh>("Good"), nullptr) << c.text;
    EXPECT_EQ(library.Find<ValueCurve>("Good"), nullptr) << c.text;
  }
}

}  // namespace
}  // namespace peck
