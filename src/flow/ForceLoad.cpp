/*
 * Routes both entry points through one static call, so repeating it changes nothing.
 */
#include "flow/ForceLoad.h"

#include "platform/Log.h"
#include "platform/Registry.h"

namespace peck {

void ForceLoad::BeforeFirstScene() { Debug::SetEnabled(false); }

void ForceLoad::OnCreate() { BeforeFirstScene(); }

PECK_COMPONENT(ForceLoad) {}

}  // namespace peck
