/*
 * Maps the scene names used in scene data to their enum values, and does so during static
 * initialisation, before main runs any code that reads a scene.
 */
#include "flow/GameScenes.h"

#include "platform/Registry.h"

namespace peck {

void RegisterGameScenes() {
  RegisterEnum<GameScenes>("LoadingManager.GameScenes", {{"Splash", GameScenes::Splash},
                                                         {"Setup", GameScenes::Setup},
                                                         {"Title", GameScenes::Title},
                                                         {"LevelSelection", GameScenes::LevelSelection},
                                                         {"Level01", GameScenes::Level01},
                                                         {"Level02", GameScenes::Level02},
                                                         {"Level03", GameScenes::Level03},
                                                         {"Level04", GameScenes::Level04},
                                                         {"Level05", GameScenes::Level05}});
}

namespace {
// The comma operator runs the registration and yields true. Initialisation order across source
// files is unspecified, so components with GameScenes fields also call RegisterGameScenes
// themselves.
const bool registered = (RegisterGameScenes(), true);
}  // namespace

}  // namespace peck
