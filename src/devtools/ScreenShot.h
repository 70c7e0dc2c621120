#pragma once
// A screenshot on request.

#include "platform/Component.h"

namespace peck {

/// DoScreenShot() (wired by scene data) writes the screen to "./Screenshots/shot NNNN.png" at `superSize`
/// times the screen's resolution, numbering the files from `index`. Without a display nothing is written
/// and a warning says so; the number advances either way.
class ScreenShot : public Component {
 public:
  int superSize = 2;  ///< resolution multiplier
  int index = 0;      ///< number of the next image

  /// Captures the screen to the next numbered file.
  void DoScreenShot();
};

}  // namespace peck
