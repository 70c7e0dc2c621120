#pragma once
// The way out of a level shared by the match screen's leaving buttons.

#include <functional>

#include "platform/Routine.h"

namespace peck {

class Component;

/// Sends the level's match screen to its exit state, waits until `button` has shrunk away (its own x scale
/// reaches 0), destroys the screen's object and then calls `load` to ask for the next scene. With
/// `shrinkSelf` the button first shrinks itself along the screen's pop curve. Owned by `button`.
Task LeaveMatch(Component& button, bool shrinkSelf, std::function<void()> load);

}  // namespace peck
