// The aim cursor's highlight: own material copies, the highlight colour, and the flag on the renderer set.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/SkinnedMeshRenderer.h"
#include "player/Highlight.h"

namespace peck {
namespace {

class HighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Material m("peck/cursor");
    m.SetInt("_highlight", 0);
    m.SetColor("_highlightcolor", Color::White());
    // MakeRenderer puts this one library entry, with flag 0 and colour white, into every slot. A
    // cursor that wrote to it instead of to its own copies would change all those slots at once,
    // and the checks on `shared` would show it.
    shared = &AssetLibrary::Get().Add<Material>("HighlightTestShared", m);
  }
  template <class R>
  R* MakeRenderer(const char* name, int slots) {
    auto* r = SceneObject::Create(name)->AddComponent<R>();
    r->SetSharedMaterials(std::vector<Material*>(static_cast<std::size_t>(slots), shared));
    return r;
  }
  /// Makes the cursor on a switched-off object, so its creation runs after the fields are set.
  Highlight* MakeCursor(void (*setUp)(Highlight&)) {
    SceneObject* o = SceneObject::Create("cursor");
    o->SetActive(false);
    auto* h = o->AddComponent<Highlight>();
    setUp(*h);
    o->SetActive(true);
    return h;
  }
  World world;
  Material* shared = nullptr;
};

TEST_F(HighlightTest, SingleRendererGetsOwnCopiesTintedAndOnlyItsFirstMaterialFlagged) {
  // MakeCursor takes a plain function pointer, and a lambda converts to one only if it captures
  // nothing, so the tests pass values through static locals. Assign them before calling
  // MakeCursor, because the lambda reads them during that call.
  static MeshRenderer* target;
  target = MakeRenderer<MeshRenderer>("r", 2);
  MeshRenderer* r = target;
  auto* h = MakeCursor([](Highlight& c) {
    c.thisRenderer = target;
    c.highColor = Color(1, 0.5f, 0, 1);
  });
  ASSERT_EQ(r->sharedMaterials().size(), 2u);
  for (Material* m : r->sharedMaterials()) {
    EXPECT_TRUE(m->IsInstance()) << "every slot becomes a copy of its own";
    EXPECT_EQ(m->GetColor("_highlightcolor"), Color(1, 0.5f, 0, 1));
  }
  h->HighlightOn();
  EXPECT_EQ(r->sharedMaterials()[0]->GetInt("_highlight"), 1);
  EXPECT_EQ(r->sharedMaterials()[1]->GetInt("_highlight"), 0) << "only the first material of thisRenderer";
  h->HighlightOff();
  EXPECT_EQ(r->sharedMaterials()[0]->GetInt("_highlight"), 0);
  EXPECT_EQ(shared->GetInt("_highlight"), 0);
  EXPECT_EQ(shared->GetColor("_highlightcolor"), Color::White()) << "the shared material never changes";
}

TEST_F(HighlightTest, RendererSetFollowsTheTwoFlags) {
  static SkinnedMeshRenderer* skinned;
  static MeshRenderer* plain;
  skinned = MakeRenderer<SkinnedMeshRenderer>("skinned", 2);
  plain = MakeRenderer<MeshRenderer>("plain", 1);
  struct Case {
    bool normal;
    int skinnedFlag, plainFlag;
  };
  // Both lists are filled in both passes, so normalRenderers alone picks one: false flags the
  // skinned renderer, true the plain one. The passes share the renderers, so HighlightOff has to
  // bring the flag back to 0, or the second pass would find the skinned materials still at 1.
  for (const Case c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
    static bool normal;
    normal = c.normal;
    auto* h = MakeCursor([](Highlight& x) {
      x.multiHighLight = true;
      x.normalRenderers = normal;
      x.renderers = {skinned};
      x.rend = {plain};
    });
    h->HighlightOn();
    // In a set, each slot of the skinned renderer is flagged, unlike thisRenderer, where the
    // second slot stays at 0.
    for (Material* m : skinned->sharedMaterials()) EXPECT_EQ(m->GetInt("_highlight"), c.skinnedFlag) << c.normal;
    EXPECT_EQ(plain->sharedMaterials()[0]->GetInt("_highlight"), c.plainFlag) << c.normal;
    EXPECT_EQ(skinned->sharedMaterials()[0]->GetColor("_highlightcolor"), Color::White())
        << "a black highColor keeps the materials' own colour";
    h->HighlightOff();
  }
}

TEST_F(HighlightTest, OnlyOpaqueBlackKeepsTheMaterialsOwnColour) {
  struct Case {
    Color high;
    Color expected;
  };
  // Alpha counts in the comparison with black: (0, 0, 0, 1) leaves the material white, while (0,
  // 0, 0, 0.5) and fully clear are applied as they are. HighlightOn isn't called here, so the tint
  // must come from the cursor's creation.
  const Case cases[] = {
      {Color::Black(), Color::White()},
      {Color::Clear(), Color::Clear()},
      {Color(0, 0, 0, 0.5f), Color(0, 0, 0, 0.5f)},
      {Color(0.2f, 0, 0, 1), Color(0.2f, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    static MeshRenderer* target;
    static Color high;
    target = MakeRenderer<MeshRenderer>("r", 1);
    high = c.high;
    MakeCursor([](Highlight& h) {
      h.thisRenderer = target;
      h.highColor = high;
    });
    EXPECT_EQ(target->sharedMaterials()[0]->GetColor("_highlightcolor"), c.expected)
        << c.high.r << " " << c.high.a;
  }
}

TEST_F(HighlightTest, DestroyedRenderersInTheSetAreSkipped) {
  static SkinnedMeshRenderer* gone;
  gone = MakeRenderer<SkinnedMeshRenderer>("gone", 1);
  auto* h = MakeCursor([](Highlight& x) {
    x.multiHighLight = true;
    x.renderers = {gone};
  });
  // The cursor was created while the renderer was alive, so its set still holds the entry. The
  // frame lets the destruction finish before HighlightOn walks the set.
  SceneObject::Destroy(&gone->sceneObject());
  world.Frame(0.1f);
  h->HighlightOn();  // must not reach the destroyed renderer
  SUCCEED();
}

}  // namespace
}  // namespace peck
