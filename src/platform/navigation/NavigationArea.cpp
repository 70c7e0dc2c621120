/*
 * Registers the component with one field, `area`, so the registry knows it.
 */
#include "platform/navigation/NavigationArea.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(NavigationArea) { type.Field("area", &NavigationArea::area); }

}  // namespace peck
