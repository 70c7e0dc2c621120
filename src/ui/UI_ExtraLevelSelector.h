#pragma once
// The bonus pad of the level selection: open once a level's best score reaches a target.

#include <cstdint>

#include "flow/GameScenes.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class Collider;
class Renderer;

/// Hidden while its level is locked; shown, but peckable only once the level's best score has reached
/// `targetScore`. A peck bumps it, loads `extraScene` and switches the pad's collider off.
class UI_ExtraLevelSelector : public Component {
 public:
  std::int32_t level = 0;                    ///< index into the level selection's level list
  std::int32_t targetScore = 0;              ///< best score of that level that opens the pad
  GameScenes extraScene = GameScenes::Level05;  ///< the bonus scene
  Ref<Renderer> rend;                        ///< the pad; integer "_unlocked"
  Ref<Collider> coll;                        ///< the peck target
  ValueCurve bump;                           ///< bump when pecked

  /// A peck on the pad (wired to its Hit hook).
  void CallHit();

  void OnFirstFrame() override;
};

}  // namespace peck
