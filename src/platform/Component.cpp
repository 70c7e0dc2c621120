/*
 * Passes a component's requests on to its owning object and to that object's world, which keeps
 * the routine scheduler. All of it needs an attached owner.
 */
#include "platform/Component.h"

#include <cassert>

#include "platform/Log.h"
#include "platform/World.h"

namespace peck {

Component::~Component() {
  assert(firstRoutine_ == 0 && "a component was freed while it still owned routines");
}

Transform& Component::transform() const { return owner_->transform(); }

std::string_view Component::Name() const { return owner_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The refresh receives only the component, so the new flag must be stored before this call.
  owner_->world().RefreshComponent(*this);
}

Routine Component::StartRoutine(Task task) {
  assert(owner_ && "StartRoutine on a component that is not attached");
  if (!owner_->ActiveInHierarchy() || destroyed_) {
    // A switched-off object runs no routines; its deactivation would stop them anyway.
    Debug::LogWarning("routine not started: \"" + owner_->Name() + "\" is not active");
    return {};
  }
  return owner_->world().routines().Start(*this, std::move(task));
}

void Component::StopRoutine(Routine& routine) {
  owner_->world().routines().Stop(routine);
  // Clearing the caller's handle makes it read as not running; the const overload has to leave it
  // as it is.
  routine = {};
}

void Component::StopRoutine(const Routine& routine) { owner_->world().routines().Stop(routine); }

void Component::StopAllRoutines() { owner_->world().routines().StopAll(*this); }

}  // namespace peck
