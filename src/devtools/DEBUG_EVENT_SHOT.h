#pragma once
// A marker component without behaviour, placed on objects that debug screenshots are taken of.

#include "platform/Component.h"

namespace peck {

/// Marks an object for developers; it does nothing.
class DEBUG_EVENT_SHOT : public Component {};

}  // namespace peck
