#pragma once
// The level's match screen: the start and exit buttons before the match, the exit button after it.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class BoxCollider;
class ParticleEffect;
class SceneObject;
class SoundManager;
class UI_SuperExitMatch;

/// A few peckable buttons floating in front of the player. Before the match it shows start and exit;
/// pecking start runs the HUD count-in and closes the screen; after the match the screen comes back,
/// turned to the player's heading, with its exit button; leaving closes it. It also holds the win and
/// lose feedback that the match manager plays. The show mode keeps the exit button hidden throughout.
class MatchUI : public Component {
 public:
  enum class UIStates { Init = 0, Start = 1, Stop = 2, Exit = 3 };

  /// Show mode: the exit button is hidden and not peckable in every state.
  bool festivalMode = false;
  /// The start button group.
  Ref<SceneObject> start;
  /// Makes the start button peckable.
  Ref<BoxCollider> startCollider;
  /// The exit button group.
  Ref<SceneObject> exit;
  Ref<BoxCollider> exitCollider;
  /// Pop-in and pop-out scale curve of the buttons.
  ValueCurve fade;
  /// Played by the match manager on a won match.
  Ref<ParticleEffect> confetti;
  /// Sound set: 2 the win sound, 3 the lose sound.
  Ref<SoundManager> audioManager;
  /// The final-exit button, whose target scene the match manager sets on the last level.
  Ref<UI_SuperExitMatch> superExit;
  /// Pause between the match end and the screen's return, scaled seconds.
  float endDelay = 0;
  /// `endDelay`, made on creation.
  WaitSeconds end;

  /// Switches the screen to a state.
  void UpdateUI(UIStates state);
  /// Under the HUD's turning anchor, start popped in, exit too unless in show mode.
  void OpenUI();
  /// Both buttons popped out, their colliders off.
  void CloseUI();
  /// Buttons that still show are popped out (left on at scale 0); colliders off.
  void KillUI();
  /// Starts the end routine, as the Stop state does.
  void EndUI();

  void OnCreate() override;
  void OnActivate() override;

 private:
  Task EndRoutine();
  void Pop(SceneObject* button, bool in, bool activation);
};

}  // namespace peck
