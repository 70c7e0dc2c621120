#pragma once
// A small head-locked display built in code: the shared scaling component, a player hub with its sound
// set (sounds played are read back by number), and helpers for counters and frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "flow/LoadingManager.h"
#include "common/GenericScripts.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/MeshRenderer.h"
#include "player/PlayerManager.h"
#include "support/SoundSet.h"
#include "ui/PlayerUI.h"
#include "ui/UI_MeshNumbers.h"
#include "ui/UI_PlayerFader.h"

namespace peck::testing {

inline constexpr float kHudDt = 1.0f / 50;  // exactly representable sums over whole seconds are not needed

class HudFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
    SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
    SceneObject* player = SceneObject::Create("Player");
    hub = player->AddComponent<PlayerManager>();
    sound = test::MakeSoundSet(player, 6, &clip);
    hub->sound = sound;
  }
  void TearDown() override { Debug::SetCapture({}); }

  /// The scene loader behind the player's fader, whose closing fade lasts a second: a scene asked for
  /// shows as the loader's `toLoad` with `loadNext` set while the view closes. The loader's own first load
  /// is refused. Call while a construction is open, then RunLoaderFirstFrame() after it closes.
  LoadingManager* AddLoader(PlayerUI& ui) {
    SceneObject* cover = SceneObject::Create("Fader", &ui.sceneObject());
    ClipPlayer* clips = cover->AddComponent<ClipPlayer>();
    clips->playAutomatically = false;
    UI_PlayerFader* fader = cover->AddComponent<UI_PlayerFader>();
    fader->anim = clips;
    fader->inClip = &closingClip;
    fader->outClip = &closingClip;
    ui.fade = fader;
    hub->ui = &ui;
    loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
    loader->loading = true;
    return loader;
  }
  void RunLoaderFirstFrame() {
    Frames(1);
    loader->loading = false;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kHudDt);
  }
  /// Sound numbers played since the last call, "0,2,".
  std::string Played() {
    std::string played;
    for (std::size_t i = 0; i < sound->audios.size(); ++i) {
      if (sound->audios[i].sourceOut) played += std::to_string(i) + ",";
      sound->audios[i].sourceOut.Reset();
    }
    return played;
  }

  /// A counter with `count` digit positions 0.1 m apart under a row object, digit meshes named by their
  /// characters ("0"-"9", "-"), the comma, and a material.
  UI_MeshNumbers* Counter(int count, bool hasDecimal) {
    SceneObject* root = SceneObject::Create("Counter");
    UI_MeshNumbers* c = root->AddComponent<UI_MeshNumbers>();
    SceneObject* row = SceneObject::Create("Row", root);
    c->offset = row;
    for (int i = 0; i < count; ++i) {
      SceneObject* p = SceneObject::Create("Digit" + std::to_string(i), row);
      p->transform().SetLocalPosition({-0.1f * static_cast<float>(i), 0, 0});
      p->AddComponent<MeshRenderer>()->materialSlots.Resize(1);
      c->positions.push_back(p->AddComponent<MeshFilter>());
    }
    c->commaMesh = SceneObject::Create("Comma", row)->AddComponent<MeshRenderer>();
    for (const Mesh& m : digits) c->numbers.push_back(&m);
    c->hasDecimal = hasDecimal;
    return c;
  }
  /// What each position shows, units first: a digit, "-", or "_" for the empty mesh.
  std::string Shown(const UI_MeshNumbers& c) const {
    std::string s;
    for (const Ref<MeshFilter>& p : c.positions) {
      const Mesh* m = p->mesh;
      char ch = '?';
      if (m == &c.swap) ch = '_';
      for (std::size_t i = 0; i < digits.size(); ++i)
        if (m == &digits[i]) ch = i == 10 ? '-' : static_cast<char>('0' + i);
      s += ch;
    }
    return s;
  }

  World world;
  AudioClip clip{"tick", 0.5f};
  const AnimationClip closingClip{"close", 1};
  LoadingManager* loader = nullptr;
  std::vector<Mesh> digits = std::vector<Mesh>(11);
  PlayerManager* hub = nullptr;
  SoundManager* sound = nullptr;
  std::vector<std::string> logs;
};

}  // namespace peck::testing
