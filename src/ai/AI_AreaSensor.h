#pragma once
// A trigger volume that counts the enemies, bread, treats and power-ups inside it.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Collider;
class SceneObject;

/// Lists every object whose collider is inside and counts them by tag. A count follows the tag an object
/// has when it enters and when it leaves, so an object whose tag changes inside can drive a count below 0.
class AI_AreaSensor : public Component {
 public:
  std::vector<Ref<SceneObject>> zoneElement;  ///< objects inside, once per collider, in the order they entered
  const std::string enemyTag = "enemy";
  int enemyCount = 0;
  const std::string breadTag = "bread";
  int breadCount = 0;
  const std::string treatTag = "treat";
  int treatCount = 0;
  const std::string powerUpTag = "powerup";
  int powerUpCount = 0;

  AI_AreaSensor();
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  // The count kept for `tag`, or nullptr for a tag that is not counted.
  int* CountOf(const std::string& tag);
};

}  // namespace peck
