/*
 * Passes screenshot requests to the backend held by the current world's Devices, logging a warning
 * and returning false when a step fails. The backend and size are checked before the folder is
 * made, so a request refused there leaves nothing on disk.
 */
#include "platform/devices/ScreenCapture.h"

#include <filesystem>
#include <system_error>

#include "platform/Log.h"
#include "platform/devices/Devices.h"

namespace peck {

bool ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  ScreenCaptureBackend* backend = Devices::Current().CaptureBackend();
  if (!backend) {
    Debug::LogWarning("ScreenCapture: no display to capture, \"" + path + "\" not written");
    return false;
  }
  if (superSize < 1) {
    Debug::LogWarning("ScreenCapture: size multiplier " + std::to_string(superSize) + " is below 1, \"" + path +
                      "\" not written");
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "shot.png" has no parent folder to create.
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
      Debug::LogWarning("ScreenCapture: cannot make folder \"" + folder.string() + "\": " + ec.message());
      return false;
    }
  }
  std::string error;
  if (!backend->Capture(path, superSize, error)) {
    Debug::LogWarning("ScreenCapture: \"" + path + "\" not written: " + error);
    return false;
  }
  return true;
}

void ScreenCapture::SetBackend(World& world, std::unique_ptr<ScreenCaptureBackend> backend) {
  world.Service<Devices>().SetCaptureBackend(std::move(backend));
}

}  // namespace peck
