#pragma once
// The player's head-locked display: the match counters, bar and signs, the power-up logos and hints, and
// the watch that darkens the view while the headset is off.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class ClipPlayer;
class DisableOnStop;
class MeshFilter;
class MeshRenderer;
class UI_FillBar;
class UI_FlashScreen;
class UI_MeshNumbers;
class UI_PlayerFader;
class UI_Scaler;

/// One per player rig, for the whole run. Holds the display pieces other components reach (the counters,
/// the bar, the fader, the flash, the radar root, the sky renderers) and runs the match count-in: ready,
/// music out, the match starts, go, then the counters pop in. Pieces pop in and out along the scale curves
/// on the shared scaling component, switched on first and off at the end.
class PlayerUI : public Component {
 public:
  Ref<SceneObject> uiRotator;     ///< turns with the view; menus and match panels hang below it
  Ref<SceneObject> cam;           ///< the head camera
  Ref<UI_PlayerFader> fade;       ///< the screen fader
  Ref<UI_FlashScreen> flash;      ///< the knock-away flash
  Ref<UI_MeshNumbers> timer;      ///< match time
  Ref<UI_MeshNumbers> points;     ///< score; thresholds 1 and 2 are set at each match start
  Ref<SceneObject> animeSpeed;    ///< the speed-lines effect
  Ref<ClipPlayer> animeSpeedAnimation;  ///< plays the effect's clips
  Ref<DisableOnStop> animeSpeedStop;    ///< switches the effect off one clip length after it is enabled
  Ref<UI_Scaler> kickLogo;        ///< hammer power-up logo
  Ref<UI_Scaler> punchLogo;       ///< turbo power-up logo
  Ref<MeshRenderer> kickRenderer;  ///< the hammer hint; its material's integer "_shake" says ready
  Ref<MeshFilter> kickMesh;       ///< shows `kick` or `kickArrow`
  const Mesh* kick = nullptr;     ///< hint shape while the hammer is ready
  const Mesh* kickArrow = nullptr;  ///< hint shape otherwise
  Ref<MeshRenderer> backButton;   ///< back-button sign
  Ref<SceneObject> record;        ///< new best score sign
  Ref<SceneObject> level;         ///< level unlocked sign
  Ref<UI_FillBar> bar;            ///< score bar; its maxIn is the match target
  Ref<MeshRenderer> flare;        ///< sky pieces, switched and tinted by the scene lighting
  Ref<MeshRenderer> skybox;
  Ref<MeshRenderer> skyStars;
  Ref<SceneObject> inGame;        ///< root of the in-match display
  Ref<SceneObject> ready;         ///< count-in signs
  Ref<SceneObject> go;
  Ref<SceneObject> stop;
  float delayTime = 0;            ///< seconds before "ready"
  float readyTime = 0;            ///< seconds "ready" stays
  float goTime = 0;               ///< seconds "go" stays
  float pauseDelay = 0.7f;        ///< seconds; only makes a wait on creation
  Ref<SceneObject> radar;         ///< radar root; markers hang below it
  float radarAngle = 90;          ///< degrees, the radar's field of view
  float radarHeight = 4;          ///< metres of height difference beyond which a marker shows over or under
  float radarScaling = 3;         ///< marker scale numerator, divided by distance
  ValueCurve counterCurve;        ///< pop of the signs and the radar
  ValueCurve interfaceCurve;      ///< pop of timer, points and bar
  ValueCurve powerUpCurve;        ///< not read
  bool playerInside = true;       ///< the headset was last seen worn
  bool hif = false;               ///< the last worn reading

  PlayerUI();

  /// Hides every match piece: counters to 0 without a bump, then all at scale 0 and switched off.
  void ResetInGame();
  /// Starts the count-in that ends with the counters shown; a count-in still running is replaced.
  void StartInGame();
  /// Shows the in-match root at once, without the count-in.
  void FlashOnly();
  /// Pops the radar in (true) or out and off (false).
  void ScaleRadar(bool direction);
  /// Pops the timer out and the stop sign in (true) or out (false).
  void StopInGame(bool direction);
  /// Pops the new best score sign in.
  void Record();
  /// Pops the level unlocked sign in.
  void LevelUnlocked();
  /// Pops a power-up logo in or out.
  void SetPowerUp(UI_Scaler* powerup, bool active);
  /// Shows the speed lines.
  void StartAnimeSpeed();
  /// Plays the speed lines' closing clip; the effect switches off one clip length later.
  void StopAnimeSpeed();
  /// The hammer hint: the kick shape and "_shake" 1 while ready, the arrow and 0 otherwise.
  void SetKickShake(bool value);

  void OnCreate() override;

 private:
  Task CountIn();
  Task WatchHeadset();
  void Pop(SceneObject* piece, const ValueCurve& curve, bool forward);
  void PlaySound(int index) const;

  WaitSeconds delayWait_, readyWait_, goWait_, pauseWait_;
  WaitSeconds watchWait_;
  Routine countIn_;
};

}  // namespace peck
