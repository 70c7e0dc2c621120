#pragma once
// The level's holder of way-point loops, from which each pigeon takes one to roam along.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class SceneObject;

/// One per level; the newest one created is the live one. Pigeons read `paths` when they are switched on,
/// so the manager must be created before the first pigeon and hold at least one loop.
class AI_PathManager : public Component {
 public:
  /// A closed loop of way points (the last joins the first), walked in index order.
  struct PathList {
    std::vector<Ref<SceneObject>> wayPoints;

    static void Describe(RecordBuilder<PathList>& record);
  };

  AI_PathManager();

  /// The live manager, or nullptr.
  static AI_PathManager* Instance();

  std::vector<PathList> paths;  ///< the level's loops
  std::vector<Color> colors;    ///< six colours for drawing the loops in tools

  void OnCreate() override;
};

}  // namespace peck
