#pragma once
// The aim ray on the player's head: what a peck would touch, and which object is in focus.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/LayerMask.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class Collider;
class Highlight;

/// Sweeps a sphere forward from the head each frame, decides whether a peckable object is in reach
/// (`hasTarget`), keeps that sweep's result (`castInfo`) and tells objects when they gain and lose the aim
/// focus through their RayHit's InFocus and OutFocus hooks. On request it also sweeps a wider area for the
/// turbo power (AreaCast). Every collider on the play, front and menu layers must carry a RayHit.
class RayCaster : public Component {
 public:
  /// Frame order of the aim sweep: before the components of order 0 (the peck detector among them).
  static constexpr int kFrameOrder = -100;

  RayCaster();

  bool locked = true;           ///< no sweeping; focus is released
  bool menuMode = false;        ///< menus: sweep `menuMask`, no fallback sweep, terrain never blocks
  float castRadius = 0.8f;      ///< metres, radius of the aim sweep
  float maxLenght = 3;          ///< metres, length of the aim and fallback sweeps (set per game mode)
  float turboLenght = 5;        ///< metres, length of the area sweep
  float turboRadius = 2;        ///< metres, radius of the area sweep
  LayerMask playMask;           ///< what the aim and area sweeps hit in play
  LayerMask frontMask;          ///< what the fallback sweep hits
  LayerMask menuMask;           ///< what the aim sweep hits in menus
  LayerMask terrainMask;        ///< blocks the line of sight; skipped by the area sweep
  bool hasTarget = false;       ///< a peckable object is in reach this frame
  Ref<Highlight> cursor;        ///< the aim cursor
  Ref<SceneObject> frontColl;   ///< origin and direction of the fallback sweep
  float frontCastRadius = 0.8f; ///< metres, radius of the fallback sweep
  RaycastHit castInfo;          ///< this frame's aim (or fallback) sweep
  Ref<SceneObject> simpleFocus; ///< the object in focus
  bool isHighlight = false;     ///< enables sweeping and focus tracking while unlocked
  std::vector<RaycastHit> areaInfo;               ///< last area sweep, nearest first
  std::vector<Ref<SceneObject>> areaColliderList; ///< objects found by the last area sweep, once per collider

  /// Sweeps the turbo area ahead of the head and lists what it found in `areaColliderList`.
  void AreaCast();

  void OnFrame() override;

 private:
  void SimpleCast();
  bool TouchingCast(Vector3 origin, Vector3 forward, LayerMask mask);
  void SimpleHighlightTest();
  void ReleaseFocus();
  void CursorOff();

  std::vector<Collider*> touching_;  // colliders the aim sphere already overlaps at the head
};

}  // namespace peck
