// The project-settings file sets layer and tag names, layer collisions, gravity and the physics step.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/ProjectSettingsFile.h"

namespace peck {
namespace {

TEST(ProjectSettingsFileTest, TheProjectsFileSetsNamesCollisionsAndTheStep) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  // Layers are looked up by name, so the test does not depend on the numbers the file gives them.
  const int player = world.LayerIndex("Player"), head = world.LayerIndex("PlayerHead"), walls = world.LayerIndex("Walls");
  // An unknown name gives -1, so this stops the test before the index is used for the collision
  // lookups.
  ASSERT_GE(player, 0);
  EXPECT_EQ(world.LayerIndex("Default"), 0);
  EXPECT_FALSE(world.settings().LayersCollide(player, head));
  EXPECT_FALSE(world.settings().LayersCollide(head, player)) << "pairs hold both ways";
  EXPECT_TRUE(world.settings().LayersCollide(player, walls));
  for (const char* tag : {"Untagged", "player", "pigeon", "enemy", "bread", "treat", "powerup"})
    EXPECT_NE(std::find(world.settings().tags.begin(), world.settings().tags.end(), tag), world.settings().tags.end()) << tag;
  EXPECT_FLOAT_EQ(world.settings().gravity.y, -9.81f);
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);
}

TEST(ProjectSettingsFileTest, ABadSettingChangesNothingAndIsLocated) {
  // The first case has a valid layer and a valid step around one bad pair. Neither may take
  // effect: the layer must stay unknown and the step must stay 0.02, not 0.01.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"layers: {8: Player}\nignoreCollisions: [[Player, Wall]]\nfixedTimestep: 0.01\n",
       "settings.yaml:2:29: ignoreCollisions[0]: unknown layer \"Wall\""},
      {"layers: {8: Player, 40: Far}\n", "settings.yaml:1:25: layers: layer indexes are 0-31"},
      {"fixedTimestep: 0\n", "settings.yaml:1:16: fixedTimestep: the physics step"},
      {"gravty: [0, -1, 0]\n", "unknown setting \"gravty\" (did you mean \"gravity\"?)"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new world, so the checks below compare against untouched settings.
    World world;
    DataNode root;
    std::string error;
    // The text must parse, which makes sure that the failure below comes from applying the
    // settings and not from the YAML syntax.
    ASSERT_TRUE(ParseDataText(c.text, "settings.yaml", root, error)) << error;
    EXPECT_FALSE(ApplyProjectSettings(root, "settings.yaml", world, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(world.LayerIndex("Player"), -1) << "nothing applied: " << c.text;
    EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.02f);
  }
}

}  // namespace
}  // namespace peck
