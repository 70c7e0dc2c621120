#pragma once
// What a player sees: the scene objects inside the head camera's view cone that nothing hides.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class SceneObject;
class Transform;

/// One object in view.
struct VisibleObject {
  ObjectId id;
  const SceneObject* object = nullptr;  ///< valid for the frame of the query
  int kind = -1;                        ///< what the classifier called it
  Vector3 point;                        ///< the object's centre as seen (its first collider's bounds, else its pivot)
  Vector3 extents;                      ///< half the size of those bounds (zero without a collider)
  float distance = 0;                   ///< from the eye, metres
  float angle = 0;                      ///< from the eye's forward axis, degrees
};

/// Looks from an eye along its forward axis and lists what a player there would see: the objects that the
/// classifier gives a kind and that show themselves (a shown renderer or a solid collider, on them or below;
/// a switched-off sign or a trigger volume alone is not seen), not shrunk to nothing,
/// whose centre lies within `halfAngle` degrees of the view axis and `range`
/// metres, with a clear line of sight from the eye (a line that meets no solid collider other than the
/// object's own before it reaches the centre, or a point near one of the edges of its bounds: a thing partly
/// hidden still shows). What the player carries (the eye's own root and the roots tagged "player") never
/// blocks the view, and the eye's own children (a cursor) are not listed, but menus
/// and display pieces hanging on the player's rig are seen like anything else. A classified object's
/// children are not looked at again, so a pigeon made of parts shows once. Of a crowd, only the nearest
/// `most` things that show are listed: lines of sight are tried nearest first, and the search stops there.
class ViewQuery {
 public:
  /// Gives a kind for an object from its name and tag (and its root's tag), or -1 when it is of no interest.
  using Classifier = std::function<int(const SceneObject& object)>;

  ViewQuery();

  float halfAngle = 50;  ///< degrees off the view axis still in view
  float range = 40;      ///< metres
  std::size_t most = 48;  ///< things listed at most, the nearest

  /// Fills `out` (cleared first) with what the eye sees, nearest first. Reuses `out`'s storage.
  void Look(const Transform& eye, const Classifier& classify, std::vector<VisibleObject>& out);

  /// Whether the object itself (not its children) can be seen: it is active with a shown renderer or an
  /// enabled solid collider.
  static bool ShowsItself(const SceneObject& object);
  /// Whether the object or anything below it shows itself.
  static bool Shows(const SceneObject& object);

 private:
  bool IsOwn(const Transform& t) const;
  bool Clear(const SceneObject& object, Vector3 point);
  void Visit(const SceneObject& object, const Classifier& classify);

  Vector3 eyePosition_;
  Vector3 eyeForward_;
  const SceneObject* eye_ = nullptr;
  const SceneObject* eyeRoot_ = nullptr;
  std::uint32_t blockMask_ = 0;
  std::vector<RaycastHit> hits_;
  std::vector<VisibleObject> candidates_;  // in the cone and range, before the lines of sight
};

}  // namespace peck
