#pragma once
// A piece of bread placed in a scene: eaten bite by bite, worth nothing, never pooled.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/assets/Mesh.h"

namespace peck {

class ClipPlayer;
class Collider;
class MeshFilter;
class RayHit;
class Renderer;
class Rigidbody;
class SoundManager;

/// Keeps its own hit points, never restored. Pecks of the player and non-attacking pecks of pigeons eat it;
/// eaten up, it stays where it is without its collider.
class SimpleBread : public Component {
 public:
  /// The piece's look per hit-point value.
  std::vector<const Mesh*> breadLevels;
  /// Remaining hit points.
  int hp = 3;
  Ref<ClipPlayer> crumbAnim;
  Ref<Renderer> crumbMesh;
  Ref<MeshFilter> rend;
  Ref<Collider> coll;
  Ref<RayHit> rayHit;
  /// Sound set: 0 impact (by speed), 1 peck.
  Ref<SoundManager> sound;
  Ref<Rigidbody> rigid;
  /// The crumb clip's length, made on creation.
  WaitSeconds cac;

  /// A delivered peck (wired to the RayHit's Hit hook).
  void CallHit();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnContactEnter(const Collision& contact) override;

 private:
  void CrumbAnim();
  void ShowLevel();
  Task SparkDelay();
};

}  // namespace peck
