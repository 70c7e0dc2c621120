#include "flow/LoadingManager.h"

#include <string>

#include "audio/SoundPooler.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_PlayerFader.h"

namespace peck {

namespace {
PlayerUI* Display() {
  PlayerManager* hub = PlayerManager::Instance();
  return hub ? hub->ui.Get() : nullptr;
}

void LockPlayer() {
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Locked);
}
}  // namespace

LoadingManager* LoadingManager::Instance() { return InstanceOf<LoadingManager>(); }

bool LoadingManager::IsLive() const { return Instance() == this; }

void LoadingManager::OnCreate() {
  if (Instance()) {
    SceneObject::Destroy(&sceneObject());
    return;
  }
  SetInstanceOf<LoadingManager>(this);
  sceneObject().MarkPersistent();
}

void LoadingManager::OnFirstFrame() {
  // A later copy is destroyed at the end of this frame and must not start a load of its own.
  if (IsLive()) Load(toLoad);
}

void LoadingManager::LoadNext(GameScenes scene) {
  if (loading) return;
  toLoad = scene;
  // A second request while the cover is closing only changes where it goes: a second closing fade would
  // end after the load has started and reveal the old scene as if the new one were ready.
  if (loadNext) return;
  loadNext = true;
  if (SoundPooler* pooler = SoundPooler::Instance()) pooler->StopAll();
  if (UI_PlayerFader* fader = UI_PlayerFader::OfPlayer()) {
    fader->FadeIn();
  } else {
    UI_PlayerFader::Dispatch(nullptr);
  }
}

void LoadingManager::Load(GameScenes scene) { StartRoutine(LoadScene(scene)); }

void LoadingManager::Reload() { LoadNext(activeScene); }

Task LoadingManager::LoadScene(GameScenes scene) {
  if (loading) {
    Debug::LogError("S C E N E = ALREADY LOADING!");
    co_return;
  }
  loadNext = false;
  loading = true;
  revealing_ = false;
  SceneManager& scenes = SceneManager::Get();
  scenes.CollectMemory();
  const AsyncLoad& load = scenes.LoadSceneAsync(static_cast<int>(scene));
  LockPlayer();
  while (!load.isDone) {
    loadProgress = load.progress;
    co_await NextFrame{};
  }
  loadProgress = load.progress;
  // A scene that failed to load leaves the running one in place (the scene manager reported why); the
  // cover still opens on it, so the player is not left locked in the dark.
  if (load.failed) {
    const SceneEntry* entry = scenes.Scenes().Find(static_cast<int>(scene));
    Debug::LogError("S C E N E = " + (entry ? entry->name : std::to_string(static_cast<int>(scene))) +
                    " did not load; the scene stays");
  }

  // The display starts the new scene empty: no match pieces, nothing left hanging on its rotator.
  if (PlayerUI* display = Display()) {
    display->ResetInGame();
    if (SceneObject* rotator = display->uiRotator.Get())
      for (Transform* child : rotator->transform().Children()) SceneObject::Destroy(&child->sceneObject());
  }
  if (!load.failed) activeScene = scene;
  revealing_ = true;
  if (UI_PlayerFader* fader = UI_PlayerFader::OfPlayer()) {
    fader->FadeOut();
  } else {
    UI_PlayerFader::Dispatch(nullptr);
  }
}

PECK_COMPONENT(LoadingManager) {
  RegisterGameScenes();
  type.Field("loadNext", &LoadingManager::loadNext)
      .Field("loading", &LoadingManager::loading)
      .Field("loadProgress", &LoadingManager::loadProgress)
      .Field("activeScene", &LoadingManager::activeScene)
      .Field("toLoad", &LoadingManager::toLoad)
      .Operation("LoadNext", &LoadingManager::LoadNext)
      .Operation("Load", &LoadingManager::Load)
      .Operation("Reload", &LoadingManager::Reload);
}

}  // namespace peck
