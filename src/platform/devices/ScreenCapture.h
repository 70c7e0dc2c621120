#pragma once
// Screen capture to image files, behind a backend that only a program with a display provides.

#include <memory>
#include <string>

namespace peck {

class World;

/// What a display offers for screenshots. The viewer installs one; headless worlds have none.
class ScreenCaptureBackend {
 public:
  virtual ~ScreenCaptureBackend() = default;
  /// Writes the screen as it stands at the end of the current frame to the image file `path`, at
  /// `superSize` times the screen's resolution. Returns false and sets `error` when it cannot.
  virtual bool Capture(const std::string& path, int superSize, std::string& error) = 0;
};

/// Screenshots for game code, through the current world's backend.
class ScreenCapture {
 public:
  /// Asks the backend to write the screen to `path` at `superSize` (1 or more) times its resolution,
  /// creating missing folders on the way. Without a display, or on failure, it logs a warning and returns
  /// false. Returns true once the backend has accepted the request.
  static bool CaptureScreenshot(const std::string& path, int superSize = 1);
  /// Installs the capture backend of `world` (nullptr: no display).
  static void SetBackend(World& world, std::unique_ptr<ScreenCaptureBackend> backend);
};

}  // namespace peck
