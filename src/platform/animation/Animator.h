#pragma once
// The animation-controller component: parameter values, the current state on layer 0 and its time.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/animation/AnimatorController.h"

namespace peck {

/// Runs an `AnimatorController` on its object. The animation service advances it once a frame, after the
/// components' per-frame calls, by the scaled frame time times `speed`: the first transition whose
/// conditions hold moves it (from-any-state transitions first) and clears the triggers it tested; a state
/// whose time is over moves to its exit state. Switching the object off rewinds it to the default state and
/// the parameters to their defaults.
class Animator : public Component {
 public:
  const AnimatorController* controller = nullptr;
  float speed = 1;  ///< playback rate; 0 holds the current state

  /// The controller's parameters with their names and kinds (empty without a controller).
  const std::vector<AnimatorControllerParameter>& parameters() const;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  /// Whether a trigger is set and waits for a transition to use it.
  bool IsTriggerSet(std::string_view name) const;

  /// Whether the current state of layer 0 has this name.
  bool IsInState(std::string_view stateName) const;
  /// Name of the current state of layer 0 ("" without a controller).
  const std::string& CurrentStateName() const;
  /// Seconds spent in the current state, at the state's and the animator's speed.
  float CurrentStateTime() const { return stateTime_; }
  /// The current state's time over its length (0 for a state without length).
  float CurrentStateNormalizedTime() const;
  /// Enters a state by name at once, from its start; false when there is no such state.
  bool Play(std::string_view stateName);
  /// Back to the default state, with every parameter at its default.
  void Rebind();

  /// One step of `deltaTime` scaled seconds (the animation service calls it).
  void Advance(float deltaTime);

  void OnAttach() override;
  void OnCreate() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted in its service's list, which keeps room for it
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  // Makes the values follow a controller set or replaced since the last call.
  bool Bind() const;
  // Index of a parameter of the wanted kind, or -1 after a warning.
  int Parameter(std::string_view name, AnimatorControllerParameterType type, bool anyBool = false) const;
  bool Holds(const AnimatorCondition& condition) const;
  void Enter(int state);

  mutable const AnimatorController* bound_ = nullptr;
  mutable std::vector<Value> values_;
  mutable int state_ = -1;
  float stateTime_ = 0;
};

}  // namespace peck
