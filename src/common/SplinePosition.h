#pragma once
// An object that rides on a four-point curve.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class SimpleSpline;

/// Each frame, and on UpdatePosition(), places itself at parameter `position` of `spline` (the curve's
/// point minus the spline object's world position) and, when `oriented`, looks at `target` with `normal`
/// as the up hint, turned further by `correction` about its own axes.
class SplinePosition : public Component {
 public:
  float position = 0;         ///< curve parameter, 0 to 1
  bool oriented = false;      ///< also turn toward `target`
  Ref<SimpleSpline> spline;   ///< the curve; nothing happens while it is missing
  Ref<SceneObject> target;    ///< looked at when oriented
  Vector3 normal{};           ///< world up hint of the look
  Vector3 correction{};       ///< Euler degrees, extra turn about its own axes
  Vector3 pos{};              ///< last placed world position

  /// Places the rider now.
  void UpdatePosition();

  void OnFrame() override;
};

}  // namespace peck
