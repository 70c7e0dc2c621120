/*
 * Runs a state machine described by a controller: named parameters, states with a length, and
 * transitions guarded by conditions. Setters only store values; Advance later tests them, changes
 * state, moves the state's time and fires clip events. The controller is read, not changed, while
 * the current values, state and time live in the animator. Bind ties the two together lazily, so
 * methods that use the controller's states or parameter values call it first.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/ServiceCount.h"
#include "platform/World.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationService.h"

namespace peck {

namespace {
// Returned by reference when there is no controller or state, so they must outlive the call.
const std::vector<AnimatorControllerParameter> kNoParameters;
const std::string kNoState;
}  // namespace

// Rebuilds the runtime values when the controller differs from the one last bound, and otherwise
// costs one comparison. Returns false without a controller. Const readers call it too, so even a
// query may reset values and state after a controller swap.
bool Animator::Bind() const {
  if (bound_ == controller) return controller != nullptr;
  bound_ = controller;
  values_.assign(controller ? controller->parameters.size() : 0, Value{});
  if (!controller) {
    state_ = -1;
    return false;
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const auto& p = controller->parameters[i];
    values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  // -1 means no current state; callers test for it before indexing states.
  state_ = controller->states.empty() ? -1 : controller->defaultState;
  const_cast<Animator*>(this)->stateTime_ = 0;
  return true;
}

void Animator::Rebind() {
  // Forgetting the bound controller makes Bind see a change, so values, state and time restart
  // even with the same controller.
  bound_ = nullptr;
  Bind();
}

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  return controller ? controller->parameters : kNoParameters;
}

// Turns a name into an index shared by controller->parameters and values_, or -1. An unknown name
// or a wrong type logs a warning, while a missing controller gives -1 silently. Setters then do
// nothing and getters return false or 0.
int Animator::Parameter(std::string_view name, AnimatorControllerParameterType type, bool anyBool) const {
  if (!Bind()) return -1;
  const int index = controller->FindParameter(name);
  if (index < 0) {
    Debug::LogWarning("Animator on " + sceneObject().Name() + ": parameter '" + std::string(name) + "' does not exist");
    return -1;
  }
  const auto actual = controller->parameters[static_cast<std::size_t>(index)].type;
  const bool boolish = actual == AnimatorControllerParameterType::Bool || actual == AnimatorControllerParameterType::Trigger;
  // GetBool passes anyBool, so it can read a trigger as well as a bool.
  if (actual != type && !(anyBool && boolish)) {
    Debug::LogWarning("Animator on " + sceneObject().Name() + ": parameter '" + std::string(name) + "' has another type");
    return -1;
  }
  return index;
}

void Animator::SetTrigger(std::string_view name) {
  // The flag stays set until a transition that tests it fires, ResetTrigger clears it or the
  // animator rebinds.
  if (int i = Parameter(name, AnimatorControllerParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Parameter(name, AnimatorControllerParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = Parameter(name, AnimatorControllerParameterType::Trigger);
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Parameter(name, AnimatorControllerParameterType::Bool); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, AnimatorControllerParameterType::Bool, true);
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = Parameter(name, AnimatorControllerParameterType::Int); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = Parameter(name, AnimatorControllerParameterType::Int);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Parameter(name, AnimatorControllerParameterType::Float); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Parameter(name, AnimatorControllerParameterType::Float);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0;
}

bool Animator::IsInState(std::string_view stateName) const { return Bind() && state_ >= 0 && CurrentStateName() == stateName; }

const std::string& Animator::CurrentStateName() const {
  if (!Bind() || state_ < 0) return kNoState;
  return controller->states[static_cast<std::size_t>(state_)].name;
}

float Animator::CurrentStateNormalizedTime() const {
  if (!Bind() || state_ < 0) return 0;
  const float length = controller->states[static_cast<std::size_t>(state_)].length;
  // Time 0.5 in a state of length 2 gives 0.25. The test avoids dividing by a zero length.
  return length > 0 ? stateTime_ / length : 0;
}

// Jumps without testing transitions or clearing triggers. Naming the current state restarts it
// from 0.
bool Animator::Play(std::string_view stateName) {
  if (!Bind()) return false;
  const int s = controller->FindState(stateName);
  if (s < 0) {
    Debug::LogWarning("Animator on " + sceneObject().Name() + ": no state '" + std::string(stateName) + "'");
    return false;
  }
  Enter(s);
  return true;
}

// Fires no events itself. The time of 0 makes the next step's span start at 0, which lets an event
// placed there fire.
void Animator::Enter(int state) {
  state_ = state;
  stateTime_ = 0;
}

// Needs a completed Bind, because values_ is indexed by the controller's parameter numbers without
// a check.
bool Animator::Holds(const AnimatorCondition& c) const {
  const Value& v = values_[static_cast<std::size_t>(c.parameter)];
  const auto type = controller->parameters[static_cast<std::size_t>(c.parameter)].type;
  // Integers are compared as floats, exact up to 16777216 in size.
  const float x = type == AnimatorControllerParameterType::Float ? v.f : static_cast<float>(v.i);
  switch (c.mode) {
    case AnimatorConditionMode::If: return v.b;
    case AnimatorConditionMode::IfNot: return !v.b;
    case AnimatorConditionMode::Equals: return x == c.threshold;
    case AnimatorConditionMode::NotEqual: return x != c.threshold;
    case AnimatorConditionMode::Greater: return x > c.threshold;
    case AnimatorConditionMode::Less: return x < c.threshold;
  }
  return false;
}

void Animator::Advance(float deltaTime) {
  if (!Bind() || state_ < 0) return;
  // One transition a step: from any state first, then from the current state, each in the written order.
  const AnimatorTransition* fired = nullptr;
  for (int pass = 0; pass < 2 && !fired; ++pass) {
    for (const AnimatorTransition& t : controller->transitions) {
      // A negative from marks an any-state transition. In state 2, if both -1 to 3 and 2 to 1
      // hold, state 3 wins even when written later.
      if (pass == 0 ? t.from >= 0 : t.from != state_) continue;
      // A transition without conditions holds at once.
      bool all = true;
      for (const AnimatorCondition& c : t.conditions) all = all && Holds(c);
      if (all) {
        fired = &t;
        break;
      }
    }
  }
  if (fired) {
    // Only the triggers tested by the fired transition are used up; bools and other triggers keep
    // their values.
    for (const AnimatorCondition& c : fired->conditions)
      if (controller->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorControllerParameterType::Trigger)
        values_[static_cast<std::size_t>(c.parameter)].b = false;
    Enter(fired->to);
  }

  // Read after the transition, so a newly entered state already advances by this frame's time.
  const AnimatorState& s = controller->states[static_cast<std::size_t>(state_)];
  const float before = stateTime_;
  stateTime_ += deltaTime * speed * s.speed;
  // Fired before the time is wrapped or clamped, so that a looping clip sees how far the span ran
  // past its end. If an event calls Play, the time is back at 0 and the next test returns, which
  // keeps the new state.
  if (s.clip) FireAnimationEvents(sceneObject(), *s.clip, before, stateTime_);
  // A state of length 0 or less never ends by itself; a transition or Play must leave it.
  if (s.length <= 0 || stateTime_ < s.length) return;
  // An exit state takes precedence over looping, and the time beyond the end is dropped.
  if (s.exitState >= 0) {
    Enter(s.exitState);
  } else if (s.loop) {
    // Keeps the overshoot: time 2.3 with length 1 continues at 0.3.
    stateTime_ = std::fmod(stateTime_, s.length);
  } else {
    // Holds at the end until something leaves the state. The next span starts just after this
    // time, so an event placed exactly here does not repeat.
    stateTime_ = s.length;
  }
}

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void Animator::OnAttach() { counted_ = CountInService(*this, &AnimationService::animators); }
void Animator::OnDetach() { UncountInService(*this, &AnimationService::animators, counted_); }

// Bound to its controller as it is made, so that its first step in play makes no parameter values.
void Animator::OnCreate() { Bind(); }

void Animator::OnActivate() { sceneObject().world().Service<AnimationService>().animators.Add(this); }

void Animator::OnDeactivate() {
  // FindService avoids making a service only to remove from it.
  if (auto* service = sceneObject().world().FindService<AnimationService>()) service->animators.Remove(this);
  // A switched-off animator starts over, as pooled objects expect when they come back. The rebind waits for
  // the next use: at teardown the controller may be gone already.
  bound_ = nullptr;
}

// Current values, state and time are not registered as fields; Bind derives them from the
// controller.
PECK_COMPONENT(Animator) {
  type.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Operation("SetTrigger", &Animator::SetTrigger)
      .Operation("ResetTrigger", &Animator::ResetTrigger)
      .Operation("Play", &Animator::Play)
      .Operation("Rebind", &Animator::Rebind);
}

}  // namespace peck
