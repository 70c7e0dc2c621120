#pragma once
// Puffs of cloud left behind a fast-moving body.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class Rigidbody;

/// While the watched body is dynamic and faster than `cloudSpeed`, places cloud puffs from pool 5 at
/// `center`, spaced in time by speed / `cloudSpacingFactor` seconds and sized by speed /
/// `cloudScalingFactor` with a random spread (about half of them come out at scale 0). Runs while active.
class BurstClouds : public Component {
 public:
  Ref<Rigidbody> rigid;          ///< the watched body
  Ref<SceneObject> center;       ///< where clouds appear
  float cloudSpeed = 0;          ///< m/s, speed above which clouds appear
  float cloudScalingFactor = 1;  ///< speed per unit of cloud scale
  float cloudSpacingFactor = 1;  ///< speed per second of wait between clouds
  float cloudRandomScale = 0;    ///< bound of the random enlargement
  float cloudMaxScale = 1;       ///< largest cloud scale
  Ref<SceneObject> cloud;        ///< the last cloud placed
  float cs = 0;                  ///< its scale
  Vector3 scale{}, position{};   ///< the next cloud's scale and place
  float nexttime = 0;            ///< not read at run time
  float waitTime = 0;            ///< seconds left before the next cloud

  /// The trail routine, started on activation.
  Task Trail();

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void PlaceCloud();
  Routine trail_;
};

}  // namespace peck
