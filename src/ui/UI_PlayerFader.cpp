#include "ui/UI_PlayerFader.h"

#include "audio/SoundManager.h"
#include "flow/LoadingManager.h"
#include "flow/SceneSetup.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {

namespace {
// The player's sounds for the cover opening and closing.
constexpr int kOpenSound = 4;
constexpr int kCloseSound = 5;

void PlayerSound(int index) {
  PlayerManager* hub = PlayerManager::Instance();
  if (SoundManager* sound = hub ? hub->sound.Get() : nullptr) sound->Play(index, 0);
}

void SetMode(PlayerManager::GameModes mode) {
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(mode);
}
}  // namespace

UI_PlayerFader* UI_PlayerFader::OfPlayer() {
  PlayerManager* hub = PlayerManager::Instance();
  PlayerUI* display = hub ? hub->ui.Get() : nullptr;
  return display ? display->fade.Get() : nullptr;
}

void UI_PlayerFader::SetCover(bool on) {
  if (Renderer* cover = rend.Get()) cover->SetEnabled(on);
}

// Each fade sets its clip's speed: room for both clips' speeds now, not at the first fade.
void UI_PlayerFader::OnCreate() {
  if (ClipPlayer* player = anim.Get()) player->ReserveClipSpeeds(2);
}

void UI_PlayerFader::FadeIn() {
  PlayerSound(kCloseSound);
  StartRoutine(Fade(inClip, false));
}

void UI_PlayerFader::FadeOut() {
  PlayerSound(kOpenSound);
  StartRoutine(Fade(outClip, true));
}

Task UI_PlayerFader::Fade(const AnimationClip* clip, bool disable) {
  SetMode(PlayerManager::GameModes::Locked);
  while (locked) co_await NextFrame{};
  ClipPlayer* player = anim.Get();
  if (player) {
    player->Stop();
    player->SetClipSpeed(clip, 1);
  }
  if (!disable) SetCover(true);
  if (player && clip) player->Play(clip);
  // Locked from the step that starts the clip, so a fade started later in this same frame waits too.
  while ((player = anim.Get()) && player->IsPlaying()) {
    locked = true;
    co_await NextFrame{};
  }
  locked = false;
  if (disable) SetCover(false);
  FadeMessage();
}

void UI_PlayerFader::SimpleFade(const AnimationClip* clip, bool force) {
  if (locked && !force) return;
  StartRoutine(Simple(clip));
}

Task UI_PlayerFader::Simple(const AnimationClip* clip) {
  SetCover(true);
  ClipPlayer* player = anim.Get();
  if (player) {
    player->Stop();
    player->Rewind();
    player->SetClipSpeed(clip, 1);
    if (clip) player->Play(clip);
  }
  PlayerSound(clip == outClip ? kOpenSound : kCloseSound);
  while ((player = anim.Get()) && player->IsPlaying()) co_await NextFrame{};
  if (clip == outClip) SetCover(false);
}

void UI_PlayerFader::ResetFrame(const AnimationClip* clip) {
  ClipPlayer* player = anim.Get();
  if (!player || !clip) return;
  player->SetClipSpeed(clip, 0);
  player->Play(clip);
}

void UI_PlayerFader::FadeMessage() { Dispatch(this); }

void UI_PlayerFader::Dispatch(UI_PlayerFader* fader) {
  LoadingManager* loader = LoadingManager::Instance();
  SceneSetup* setup = SceneSetup::Instance();
  if (loader && loader->loadNext) {
    loader->Load(loader->toLoad);
    return;
  }
  if (loader && loader->loading) {
    // Another tracked fade (a death, a wall) that ends while the scene is still loading reveals nothing:
    // the loader's own opening fade does, once the new scene is there.
    if (!loader->IsRevealing()) return;
    SetMode(PlayerManager::GameModes::Selection);
    loader->loading = false;
    if (setup) {
      setup->CallLoaded();
      Debug::Log("S C E N E = ready " + setup->sceneObject().Name());
    }
    return;
  }
  if (!setup) return;
  if (!setup->set) {
    setup->playerIn.Invoke();
    return;
  }
  setup->playerOut.Invoke();
  setup->set = false;
  if (fader) {
    fader->FadeOut();
  } else {
    Dispatch(nullptr);
  }
}

PECK_COMPONENT(UI_PlayerFader) {
  type.Field("anim", &UI_PlayerFader::anim)
      .Field("outClip", &UI_PlayerFader::outClip)
      .Field("inClip", &UI_PlayerFader::inClip)
      .Field("rend", &UI_PlayerFader::rend)
      .Field("locked", &UI_PlayerFader::locked)
      .Operation("FadeIn", &UI_PlayerFader::FadeIn)
      .Operation("FadeOut", &UI_PlayerFader::FadeOut)
      .Operation("FadeMessage", &UI_PlayerFader::FadeMessage);
}

}  // namespace peck
