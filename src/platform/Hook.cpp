/*
 * Checks calls as they are wired and runs them in order when the hook fires. Names are resolved to
 * registry entries once, in AddCall, so Invoke needs no name lookups and only finds the target and
 * its component.
 */
#include "platform/Hook.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

HookArgument HookArgument::Object(SceneObject* v) {
  HookArgument a;
  a.kind = ArgKind::Object;
  a.objectValue = v;
  return a;
}

void Hook::Invoke() const {
  // Index loop: a called operation may wire more calls onto this hook.
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    const HookCall& call = calls_[i];
    if (call.listener) {
      call.listener();
      continue;
    }
    SceneObject* target = call.target.Get();
    if (!target || !call.operation) continue;
    if (!call.component) {
      call.operation->invoke(*target, call.argument);
      continue;
    }
    if (Component* c = target->GetComponent(*call.component)) call.operation->invoke(*c, call.argument);
  }
}

bool Hook::AddCall(SceneObject* target, std::string_view componentType, std::string_view operation,
                   HookArgument argument) {
  HookCall call;
  call.target = target;
  // The component pointer stays null here, which is how Invoke knows to run the operation on the
  // object itself.
  if (componentType == "SceneObject") {
    call.operation = Registry::Get().FindObjectOperation(operation);
  } else {
    call.component = Registry::Get().Find(componentType);
    if (!call.component) return false;
    call.operation = call.component->FindOperation(operation);
  }
  if (!call.operation) return false;
  const ArgKind want = call.operation->argument;
  const bool fits = want == argument.kind || (want == ArgKind::Enum && argument.kind == ArgKind::Int) ||
                    (want == ArgKind::Float && argument.kind == ArgKind::Int);
  if (!fits) return false;
  // An Int argument of 3 wired to a Float operation is stored as 3.0f, so Invoke never converts.
  if (want == ArgKind::Float && argument.kind == ArgKind::Int) argument = HookArgument::Float(float(argument.intValue));
  // An Int given for an Enum only needs the new kind, since both keep their number in intValue.
  argument.kind = want;
  call.argument = std::move(argument);
  calls_.push_back(std::move(call));
  return true;
}

void Hook::AddListener(std::function<void()> listener) {
  HookCall call;
  call.listener = std::move(listener);
  calls_.push_back(std::move(call));
}

}  // namespace peck
