#pragma once
// A level pad of the level selection: locked or open, its best score or the score that opens it.

#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class BillboardOnce;
class Collider;
class LevelSelectionManager;
class Material;
class MeshRenderer;
class UI_MeshNumbers;

/// Set up once on creation from the level list of the level selection: an open pad shows its best score
/// (a fresh best with its announcement, which marks it seen), a locked one its lock and, when the level
/// that opens it is open itself, the score needed there. A peck on an open pad bumps it and loads its
/// level, once.
class UI_LevelSelector : public Component {
 public:
  std::int32_t level = 0;            ///< index into the level list
  Ref<MeshRenderer> rend;            ///< the pad; every material gets the integer "_unlocked"
  Ref<Collider> coll;                ///< the peck target
  Ref<UI_MeshNumbers> numbers;       ///< the best score, or the unlock target
  Ref<BillboardOnce> highScore;      ///< holder of the score display
  Ref<MeshRenderer> highStar;        ///< star beside the score; "_highlight" marks a fresh best
  Ref<MeshRenderer> hsText;          ///< "new best" text, off unless a fresh best shows
  Ref<MeshRenderer> selectionDots;   ///< dots towards the unlock target, off unless it shows
  Ref<SceneObject> targetScorePosition;  ///< where the unlock target shows
  Ref<MeshRenderer> lockSymbol;      ///< the lock sign
  Ref<MeshRenderer> flag;            ///< the flag; integer "_locked"
  Material* lockedNumbersMat = nullptr;  ///< digits of the unlock target
  Material* numbersMat = nullptr;        ///< digits of the best score
  float scaleDivider = 2;            ///< the score holder shrinks by this for a seen best and an unlock target
  ValueCurve bumpCurve;              ///< bump when pecked
  bool hit = false;                  ///< pecked already in this visit
  Ref<LevelSelectionManager> man;    ///< the level selection, fetched on creation

  /// A peck on the pad (wired to its Hit hook).
  void CallHit();

  void OnCreate() override;

 private:
  void Shrink() const;
};

}  // namespace peck
