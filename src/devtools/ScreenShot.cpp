/*
 * Builds a file name from a running index and passes it to the screen capture with the size
 * multiplier.
 */
#include "devtools/ScreenShot.h"

#include <cstdio>
#include <string>

#include "platform/Registry.h"
#include "platform/devices/ScreenCapture.h"

namespace peck {

void ScreenShot::DoScreenShot() {
  char name[64];
  // Pads to four digits: index 7 gives "shot 0007.png".
  std::snprintf(name, sizeof name, "./Screenshots/shot %04d.png", index);
  ScreenCapture::CaptureScreenshot(name, superSize);
  ++index;
}

PECK_COMPONENT(ScreenShot) {
  type.Field("superSize", &ScreenShot::superSize)
      .Field("index", &ScreenShot::index)
      .Operation("DoScreenShot", &ScreenShot::DoScreenShot);
}

}  // namespace peck
