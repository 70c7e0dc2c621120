/*
 * Turns the title layout to the player's view on creation, then on CallLoaded either shows the
 * calibration object or skips it. The choice rests on a flag kept on the hub, so it outlasts this
 * manager for as long as that hub lives.
 */
#include "flow/TitleManager.h"

#include "flow/LoadingManager.h"
#include "platform/Hook.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/rendering/Camera.h"
#include "player/PlayerManager.h"
#include "ui/UI_CalibrationBread.h"

namespace peck {

TitleManager* TitleManager::Instance() { return InstanceOf<TitleManager>(); }

void TitleManager::OnCreate() {
  SetInstanceOf<TitleManager>(this);
  SceneObject* rotator = sceneRotator.Get();
  Camera* camera = Camera::Main();
  // Only the yaw is taken: a camera at (20, 90, 5) gives (0, 90, 0), so the layout stays level
  // when the head is tilted.
  if (rotator && camera) rotator->transform().SetEulerAngles({0, camera->transform().EulerAngles().y, 0});
}

void TitleManager::CallLoaded() {
  PlayerManager* hub = PlayerManager::Instance();
  if (hub) hub->ModeUpdate(PlayerManager::GameModes::Action);
  // True means the calibration was already offered under this hub: the first call finds false,
  // shows it and sets the flag, and later calls come in here.
  if (hub && hub->firstTimeTitle) {
    CallCalibrated();
    // The calibration is skipped: its done hook runs all the same.
    SceneObject* bread = calibrationBread.Get();
    if (UI_CalibrationBread* calibration = bread ? bread->GetComponent<UI_CalibrationBread>() : nullptr)
      calibration->Free.Invoke();
    return;
  }
  if (hub) hub->firstTimeTitle = true;
  // Also reached without a hub, where nothing can remember an earlier visit, so the calibration
  // shows on each call.
  if (SceneObject* bread = calibrationBread.Get()) bread->SetActive(true);
}

void TitleManager::CallCalibrated() {
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Action);
}

void TitleManager::CallNextScene() {
  if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(LoadingManager::GameScenes::LevelSelection);
}

PECK_COMPONENT(TitleManager) {
  type.Field("sceneRotator", &TitleManager::sceneRotator)
      .Field("calibrationBread", &TitleManager::calibrationBread)
      .Field("credits", &TitleManager::credits)
      .Field("title", &TitleManager::title)
      .Operation("CallLoaded", &TitleManager::CallLoaded)
      .Operation("CallCalibrated", &TitleManager::CallCalibrated)
      .Operation("CallNextScene", &TitleManager::CallNextScene);
}

}  // namespace peck
