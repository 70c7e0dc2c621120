/*
 * Runs the splash as one timed routine; the default waits add up to 0.35 s, besides the preload.
 */
#include "flow/SplashLoad.h"

#include "flow/GameScenes.h"
#include "platform/Registry.h"
#include "platform/scene/SceneManager.h"

namespace peck {

void SplashLoad::OnCreate() {
  // Both waits are fixed here, so changing the delay fields later does not affect them.
  sd = WaitSeconds{startDelay};
  md = WaitSeconds{microdelay};
  StartRoutine(LoadNext());
}

Task SplashLoad::LoadNext() {
  co_await md;
  SceneManager& scenes = SceneManager::Get();
  scenes.PreloadResources();
  co_await sd;
  scenes.LoadSceneAsync(static_cast<int>(GameScenes::Setup));
}

PECK_COMPONENT(SplashLoad) {
  type.Field("startDelay", &SplashLoad::startDelay).Field("microdelay", &SplashLoad::microdelay);
}

}  // namespace peck
