#pragma once
// The pooled bread the grandma throws: eaten bite by bite, worth points to the player.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/assets/Mesh.h"

namespace peck {

class ClipPlayer;
class Collider;
class Item;
class MeshFilter;
class RayHit;
class Renderer;
class Rigidbody;
class TrailRenderer;

/// Works with the Item on the same object (hit points, held flags, arrow, radar) and the RayHit through
/// which pecks arrive. Each accepted peck takes hit points off, shows a smaller piece and scatters crumbs;
/// at zero the piece plays its last crumbs and goes back to its pool. The player earns `points` per hit
/// point eaten while a match runs; pigeons eat the same way and earn nothing.
class Bread : public Component {
 public:
  /// Show the pointer arrow by itself once the piece has popped in (bread not thrown by the grandma).
  bool forceArrow = false;
  /// The piece's look per hit-point value: entry n shows while the item has n hit points.
  std::vector<const Mesh*> breadLevels;
  /// The crumb burst of each peck; its clip's length is the time the last crumbs need.
  Ref<ClipPlayer> crumbAnim;
  /// The crumbs' renderer, hidden on activation and deactivation.
  Ref<Renderer> crumbMesh;
  /// The piece's mesh filter, whose mesh follows the hit points.
  Ref<MeshFilter> rend;
  Ref<Item> item;
  /// Points per hit point eaten by the player.
  int points = 1;
  /// The flight trail; may be empty.
  Ref<TrailRenderer> trail;
  /// Set from activation and from a grab by the grandma until the next drop: that drop shows the trail.
  bool firstThrow = false;
  Ref<Rigidbody> rigid;
  Ref<Collider> coll;
  Ref<RayHit> rayHit;
  /// The crumb clip's length, made on creation.
  WaitSeconds cac;
  /// 1.5 trail lifetimes, made on creation when there is a trail.
  WaitSeconds trt;
  /// The item's pop-in time, made on creation.
  WaitSeconds scl;

  /// A delivered peck (wired to the RayHit's Hit hook).
  void CallHit();
  /// After every grab of the item: a grab by the grandma readies the trail for her throw.
  void Grab();
  /// After every drop of the item: the grandma's throw lights the trail.
  void Drop();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnContactEnter(const Collision& contact) override;

 private:
  /// Turns the crumb burst to a random heading and plays it from its start.
  void CrumbAnim();
  void ShowLevel(int hp);
  /// Eaten up: last crumbs, then back to the pool.
  Task SparkDelay();
  Task WaitForArrow();
  Task TrailDestroyer();
};

}  // namespace peck
