/*
 * Provides a linear range mapping.
 */
#include "common/ExtensionMethods.h"

#include "platform/Log.h"

namespace peck {

float ExtensionMethods::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
  if (fromMax == fromMin) {
    Debug::LogError("REMAP IS DIVIDING BY 0");
    return 0;
  }
  // Remap(5, 0, 10, 0, 1) gives 0.5, and 15 in place of 5 gives 1.5.
  return (from - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
}

}  // namespace peck
