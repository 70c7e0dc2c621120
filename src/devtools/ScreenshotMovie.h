#pragma once
// Records every frame as a numbered image, at a fixed game frame rate.

#include <string>

#include "platform/Component.h"

namespace peck {

/// On activation fixes the game's frame rate to `frameRate` (each frame then advances time by 1 /
/// frameRate) and picks the output folder: `folder`, or the first of `folder`1, `folder`2, … that does not
/// exist yet, which it creates. Each frame writes the screen to "<realFolder>/shot NNNN.png", NNNN the
/// frame number since start, and logs the file name. Switching it off gives frames their own time again.
class ScreenshotMovie : public Component {
 public:
  std::string folder = "ScreenshotMovieOutput";  ///< base name of the output folder
  int frameRate = 25;                            ///< frames per second of game time while recording
  int sizeMultiplier = 1;                        ///< no effect
  std::string realFolder;                        ///< the folder actually written

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  std::string name_;  // reused file-name storage
};

}  // namespace peck
