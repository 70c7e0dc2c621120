#pragma once
// A trail left behind a moving object: points that age out after `time` seconds.

#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Renderer.h"

namespace peck {

/// Records the object's world position while `emitting` (a new point whenever it moved more than
/// `minVertexDistance` from the last), and drops points older than `time` scaled seconds. Shown while
/// enabled. Advanced by the rendering service; the point storage is made once, on creation.
class TrailRenderer : public Renderer {
 public:
  float time = 5;  ///< lifetime of a point, seconds
  bool emitting = true;
  float minVertexDistance = 0.1f;  ///< metres
  float startWidth = 1;
  float endWidth = 0;
  float widthMultiplier = 1;

  /// Most points a trail keeps; older points give way when it is full.
  static constexpr int kMaxPoints = 256;

  /// Removes every point.
  void Clear();
  int positionCount() const { return count_; }
  /// Point `index`, 0 the oldest.
  Vector3 GetPosition(int index) const;

  /// One step of `deltaTime` scaled seconds (the rendering service calls it).
  void Advance(float deltaTime);

  void OnCreate() override;
  void OnAttach() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted in its service's list, which keeps room for it
  struct Point {
    Vector3 position;
    float age = 0;
  };
  std::vector<Point> points_;  // ring buffer of kMaxPoints
  int first_ = 0;
  int count_ = 0;
};

}  // namespace peck
