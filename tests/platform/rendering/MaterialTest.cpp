// Materials and renderers: shared materials, own copies, template copies, global values, material files.
#include <gtest/gtest.h>

#include "support/AssetLoadContext.h"

#include <filesystem>
#include <fstream>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Shader.h"
#include "platform/rendering/SkinnedMeshRenderer.h"

namespace peck {
namespace {

struct Renderers : ::testing::Test {
  World world;
  Material body{"peck/pigeon"};
  Material eyes{"peck/eyes"};
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
  void SetUp() override {
    body.SetInt("_flash", 0);
    a = SceneObject::Create("a")->AddComponent<MeshRenderer>();
    b = SceneObject::Create("b")->AddComponent<MeshRenderer>();
    // Slot 0 of both renderers is the same object, body. That shared slot is what lets the tests
    // tell a write to a private copy from a write that reaches the other renderer.
    a->SetSharedMaterials({&body, &eyes});
    b->SetSharedMaterial(&body);
  }
};

TEST_F(Renderers, OwnCopiesDoNotChangeTheSharedMaterial) {
  // Asking for materials() swaps each slot of this renderer for a private copy, so a now holds two
  // new materials while b still points at body.
  const std::vector<Material*>& own = a->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], &body);
  EXPECT_NE(own[1], &eyes);
  EXPECT_EQ(own[0]->shader, "peck/pigeon");
  EXPECT_EQ(own[0]->GetInt("_flash"), 0) << "a copy starts with the original's values";
  own[0]->SetInt("_flash", 1);
  EXPECT_EQ(body.GetInt("_flash"), 0);
  EXPECT_EQ(b->sharedMaterial()->GetInt("_flash"), 0);
  EXPECT_EQ(a->materials()[0], own[0]) << "copies are made once";
  EXPECT_EQ(a->sharedMaterials()[0], own[0]) << "after the copy, the copy is what the renderer holds";

  // A shared material changes for every renderer that shares it.
  body.SetFloat("_size", 2);
  EXPECT_EQ(b->sharedMaterial()->GetFloat("_size"), 2);
}

// The copy made for a is handed to b and must stay valid after a is gone, so its lifetime cannot
// be tied to the renderer that made it.
TEST_F(Renderers, OneCopySharedBetweenRenderersOutlivesItsMaker) {
  Material* copy = a->material();
  // The handle for slot 0 refers to the same copy that material() returned, so the 3 written
  // through copy below is read back through b.
  b->SetSharedMaterial(a->MaterialHandle(0));
  copy->SetInt("_randomcolor", 3);
  EXPECT_EQ(b->sharedMaterial()->GetInt("_randomcolor"), 3);
  SceneObject::Destroy(&a->sceneObject());
  // A frame runs between Destroy and the check, so a destruction put off until the end of the
  // frame has happened by then.
  world.Frame(0.1f);
  EXPECT_EQ(b->sharedMaterial()->GetInt("_randomcolor"), 3) << "the shared copy stays alive";
}

TEST_F(Renderers, ATemplateCopyMakesItsOwnCopiesAgain) {
  a->materials()[0]->SetInt("_flash", 1);
  SceneObject* clone = SceneObject::Instantiate(a->sceneObject());
  auto* c = clone->GetComponent<MeshRenderer>();
  EXPECT_EQ(c->sharedMaterials()[0], a->sharedMaterials()[0]) << "a copy first shares what the original held";
  // The clone holds a material that is already a private copy, but a's, so it has to copy once
  // more. If the clone wrote straight into the held material, a would read 0 below instead of 1.
  c->materials()[0]->SetInt("_flash", 0);
  EXPECT_EQ(a->sharedMaterials()[0]->GetInt("_flash"), 1);
}

TEST(Materials, ValuesReadBackAcrossNumberAndColourKinds) {
  Material m;
  m.SetFloat("_control", 0.75f);
  m.SetInt("_highlight", 1);
  m.SetColor("_highlightcolor", {1, 0.5f, 0, 1});
  // Reading a float as an int drops the fraction: 0.75 gives 0, not a rounded 1.
  EXPECT_EQ(m.GetInt("_control"), 0);
  EXPECT_FLOAT_EQ(m.GetFloat("_highlight"), 1);
  // A colour reads back as a vector with its components in the order red, green, blue, alpha.
  EXPECT_EQ(m.GetVector("_highlightcolor"), Vector4(1, 0.5f, 0, 1));
  EXPECT_TRUE(m.HasProperty("_highlight"));
  EXPECT_FALSE(m.HasProperty("_unlocked"));
  // An unset property reads as 0, the same as a stored zero, so HasProperty is the way to tell the
  // two apart.
  EXPECT_EQ(m.GetInt("_unlocked"), 0);
}

TEST(Materials, GlobalShaderValuesBelongToTheWorld) {
  {
    // The inner scope ends this world before the next one is built, so the two do not overlap and
    // the fresh one must start from zero values.
    World world;
    Shader::SetGlobalVector("_mainlightdirection", {0, -1, 0, 0});
    Shader::SetGlobalColor("_fogcolor", Color::Red());
    EXPECT_EQ(Shader::GetGlobalVector("_mainlightdirection"), Vector4(0, -1, 0, 0));
    EXPECT_EQ(Shader::GetGlobalColor("_fogcolor"), Color::Red());
  }
  World fresh;
  EXPECT_EQ(Shader::GetGlobalVector("_mainlightdirection"), Vector4::Zero());
}

TEST(Materials, MaterialFilesAndRendererFields) {
  World world;
  // Get() returns a library shared with other tests in the process, so it is emptied before the
  // load and again at the end.
  AssetLibrary::Get().Clear();
  const auto file = std::filesystem::path(::testing::TempDir()) / "peck_materials.yaml";
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before LoadFiles opens it.
  std::ofstream(file) << R"(
Material:
  cursor:
    shader: peck/cursor
    ints: {_highlight: 0}
    colors: {_highlightcolor: [1, 1, 0, 1]}
    textures: {_lightmap: level1}
Texture:
  level1: {width: 256, height: 256}
)";
  std::string error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFiles({file.string()}, error)) << error;
  Material* cursor = AssetLibrary::Get().Find<Material>("cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetColor("_highlightcolor"), Color(1, 1, 0, 1));
  EXPECT_EQ(cursor->GetTexture("_lightmap"), "level1");

  // Scene data names materials; skinned renderers are renderers.
  auto* skinned = SceneObject::Create("bomb")->AddComponent<SkinnedMeshRenderer>();
  const FieldInfo* field = TypeOf<SkinnedMeshRenderer>().AllFields()[0];
  // The field is picked by position, so its name is checked first. If the order of fields changes,
  // the test stops here instead of loading names into some other field.
  ASSERT_EQ(field->name, "materials");
  test::AssetLoadContext context;
  // One name given twice must fill two slots with the same material; repeated names are not
  // merged.
  ASSERT_TRUE(field->load(skinned, DataNode::Sequence({DataNode::Scalar("cursor"), DataNode::Scalar("cursor")}), context));
  EXPECT_EQ(skinned->sharedMaterials().size(), 2u);
  EXPECT_EQ(skinned->sharedMaterials()[1], cursor);
  EXPECT_TRUE(TypeOf<SkinnedMeshRenderer>().IsA(TypeOf<Renderer>()));
  // A misspelt name makes the load return false and leaves its message in the context.
  EXPECT_FALSE(field->load(skinned, DataNode::Sequence({DataNode::Scalar("cursr")}), context));
  EXPECT_NE(context.error.find("unknown Material \"cursr\""), std::string::npos) << context.error;
  AssetLibrary::Get().Clear();
}

}  // namespace
}  // namespace peck
