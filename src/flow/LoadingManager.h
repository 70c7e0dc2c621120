#pragma once
// The run-long scene loader: every scene change goes through it, hidden behind a fade to black and back.

#include "flow/GameScenes.h"
#include "platform/Component.h"

namespace peck {

class UI_PlayerFader;

/// One for the whole run, made by the set-up scene. `LoadNext` silences the pooled sounds and closes the
/// player's fader; the fader's end-of-fade step calls `Load`, which locks the player, loads the scene over
/// a few frames, resets the display and opens the fader again; the opening fade's end hands the new scene
/// its start (see UI_PlayerFader::FadeMessage). On its first frame the loader loads `toLoad` without a
/// fade to black. Without a fader (a scene that has no player rig) each fade counts as ended at once.
class LoadingManager : public Component {
 public:
  using GameScenes = peck::GameScenes;

  /// The live loader, or nullptr.
  static LoadingManager* Instance();

  bool loadNext = false;                    ///< a scene change waits for the fade to black to end
  bool loading = false;                     ///< a load has started and its scene is not revealed yet
  float loadProgress = 0;                   ///< 0-1, progress of the running load
  GameScenes activeScene = GameScenes::Setup;  ///< the scene most recently loaded
  GameScenes toLoad = GameScenes::Title;    ///< the scene to load next; on the first frame, the set-up's next scene

  /// The normal way to change scene: ignored while `loading`; otherwise remembers the scene, stops every
  /// pooled sound and starts the fade to black.
  void LoadNext(GameScenes scene);
  /// Starts the load routine for `scene` at once (the fader calls it when the fade to black has ended).
  void Load(GameScenes scene);
  /// Loads the active scene again, through `LoadNext`.
  void Reload();
  /// The load has finished and the opening fade that reveals its scene runs.
  bool IsRevealing() const { return loading && revealing_; }

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  Task LoadScene(GameScenes scene);
  bool IsLive() const;

  bool revealing_ = false;
};

}  // namespace peck
