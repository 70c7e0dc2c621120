/*
 * Plays the shared curve pop on its own object at each activation.
 */
#include "ui/UI_Title.h"

#include "platform/Registry.h"
#include "ui/CurvePop.h"

namespace peck {

void UI_Title::OnActivate() { CurvePop(&sceneObject(), fade, true); }

PECK_COMPONENT(UI_Title) { type.Field("fade", &UI_Title::fade); }

}  // namespace peck
