#pragma once
// A sensor volume that keeps, per kind of object, the list of objects inside it.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class Collider;
class SceneObject;

/// Sits on an object with a trigger collider. Each entry of `targetElements` collects the objects of one
/// kind (layer and tag) that enter, in the order they entered; an object with several colliders inside is
/// listed once per collider. Objects switched off or destroyed inside stay listed until they leave or the
/// sensor is switched off: readers skip missing and switched-off entries.
class AI_Target : public Component {
 public:
  /// One kind of object the sensor collects.
  struct SensorTarget {
    std::vector<Ref<SceneObject>> elements;  ///< the objects of this kind inside, in the order they entered
    LayerMask mask;                          ///< layers of this kind
    std::string tag;                         ///< tag of this kind

    /// Appends `go` when its layer is in `mask` and it has the tag `tag` (no duplicate check).
    void TestAdd(SceneObject* go);
    /// Removes the first occurrence of `go` when its layer is in `mask`.
    void TestRemove(SceneObject* go);

    static void Describe(RecordBuilder<SensorTarget>& record);
  };

  std::vector<SensorTarget> targetElements;  ///< one entry per kind collected
  Ref<SceneObject> toAvoid;                  ///< never collected (normally the sensor's own character)

  void OnCreate() override;
  /// Switching the sensor on or off empties its lists; what is inside is found anew at the next physics step.
  void OnActivate() override;
  void OnDeactivate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace peck
