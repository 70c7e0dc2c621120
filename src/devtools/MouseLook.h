#pragma once
// A marker component without behaviour, kept where desktop mouse-look was set up.

#include "platform/Component.h"

namespace peck {

/// Marks an object for developers; it does nothing.
class MouseLook : public Component {};

}  // namespace peck
