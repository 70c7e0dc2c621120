/*
 * Ties a recording to the component's active time: activation fixes the time step and settles the
 * folder, and the frames after it write there.
 */
#include "devtools/ScreenshotMovie.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/devices/ScreenCapture.h"

namespace peck {

void ScreenshotMovie::OnActivate() {
  Time::SetCaptureFramerate(frameRate);
  realFolder = folder;
  std::error_code ec;
  // Appends 1, 2, … to the base name, not to the last try: with "Out" and "Out1" present it ends
  // at "Out2". A failing check returns false and ends the search.
  for (int i = 1; std::filesystem::exists(realFolder, ec); ++i) realFolder = folder + std::to_string(i);
  std::filesystem::create_directory(realFolder, ec);
  if (ec) Debug::LogWarning("ScreenshotMovie: cannot make folder \"" + realFolder + "\": " + ec.message());
}

void ScreenshotMovie::OnDeactivate() { Time::SetCaptureFramerate(0); }

void ScreenshotMovie::OnFrame() {
  char number[24];
  std::snprintf(number, sizeof number, "/shot %04ld.png", Time::FrameCount());
  // Reuses the string's storage from frame to frame.
  name_.assign(realFolder).append(number);
  ScreenCapture::CaptureScreenshot(name_);
  Debug::Log(name_);
}

PECK_COMPONENT(ScreenshotMovie) {
  type.Field("folder", &ScreenshotMovie::folder)
      .Field("frameRate", &ScreenshotMovie::frameRate)
      .Field("sizeMultiplier", &ScreenshotMovie::sizeMultiplier)
      .Field("realFolder", &ScreenshotMovie::realFolder);
}

}  // namespace peck
