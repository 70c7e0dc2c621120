/*
 * Marks its object persistent at creation, before a later scene load could remove it.
 */
#include "flow/DontDestroy.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void DontDestroy::OnCreate() { sceneObject().MarkPersistent(); }

PECK_COMPONENT(DontDestroy) {}

}  // namespace peck
