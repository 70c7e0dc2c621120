// What the viewer draws a renderer as: colours from the material's shader values, or from what the
// object is when it has no material.

#include <gtest/gtest.h>

#include "app/viewer/MaterialLook.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/ShaderProperties.h"

namespace peck {
namespace {

using viewer::DrawMode;

// Checks the colour and draw mode the viewer picks for an object, first from a material and its
// shader, then from the object alone. The first test is a table: a shader name, a small function
// that sets values on a fresh Material, and the look LookOf must return for it, with one shared
// object and one set of global shader properties. The second test has no material, so ObjectLook
// is asked about a tagged object, its untagged child and two objects told apart by name. There the
// colours are compared with one another, not with fixed values.
TEST(MaterialLookTest, ShaderValuesTheGameSetsChangeTheLook) {
  World world;
  SceneObject* object = world.CreateObject("Thing");
  ShaderProperties globals;
  // This colour sits in the globals and not on a material. The level-ground row sets nothing on
  // its material and still expects 0.2, 0.6, 0.1 back, so it shows that LookOf reads the globals.
  globals.SetColor("_floorcolor", {0.2f, 0.6f, 0.1f, 1});
  struct Case {
    const char* what;
    const char* shader;
    void (*set)(Material&);
    Color color;
    DrawMode mode;
  };
  const Case cases[] = {
      {"digits in their colour", "peck/digits", [](Material& m) { m.SetColor("_color", {1, 0.3f, 0.2f, 1}); },
       {1, 0.3f, 0.2f, 1}, DrawMode::Unlit},
      {"the night sky", "peck/sky", [](Material& m) { m.SetInt("_nightsky", 1); }, viewer::NightSky(), DrawMode::Sky},
      {"the day sky", "peck/sky", [](Material& m) { m.SetInt("_nightsky", 0); }, viewer::DaySky(), DrawMode::Sky},
      {"a hit pigeon flashes white", "peck/pigeon", [](Material& m) { m.SetInt("_flash", 1); }, Color::White(),
       DrawMode::Unlit},
      {"an unlocked pad", "peck/pad", [](Material& m) { m.SetInt("_unlocked", 1); }, {0.35f, 0.8f, 0.35f, 1},
       DrawMode::Lit},
      {"a locked pad", "peck/pad", [](Material& m) { m.SetInt("_locked", 1); }, {0.45f, 0.45f, 0.5f, 1},
       DrawMode::Lit},
      {"level ground takes the floor colour", "peck/level", [](Material&) {}, {0.2f, 0.6f, 0.1f, 1}, DrawMode::Lit},
      {"the cover is see-through black", "peck/fader", [](Material& m) { m.SetColor("_color", {0, 0, 0, 1}); },
       Color::Black(), DrawMode::Blend},
  };
  for (const Case& c : cases) {
    Material material(c.shader);
    c.set(material);
    const viewer::Look look = viewer::LookOf(&material, *object, globals);
    EXPECT_EQ(look.color, c.color) << c.what;
    EXPECT_EQ(look.mode, c.mode) << c.what;
  }
}

TEST(MaterialLookTest, WithoutAMaterialTheObjectSaysWhatItIs) {
  World world;
  SceneObject* bread = world.CreateObject("Loaf");
  bread->SetTag("bread");
  SceneObject* crust = world.CreateObject("Crust", bread);
  SceneObject* pigeon = world.CreateObject("Pigeon(Clone)");
  SceneObject* button = world.CreateObject("StartButton");
  const Color crustColor = viewer::ObjectLook(*crust).color;
  EXPECT_EQ(crustColor, viewer::ObjectLook(*bread).color) << "a part of the bread looks like bread";
  EXPECT_NE(crustColor, viewer::ObjectLook(*pigeon).color);
  EXPECT_NE(viewer::ObjectLook(*pigeon).color, viewer::ObjectLook(*button).color);
  EXPECT_NE(viewer::ObjectLook(*button).color, crustColor);
}

}  // namespace
}  // namespace peck
