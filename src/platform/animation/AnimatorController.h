#pragma once
// Animation controllers: parameters with defaults, and one layer of named states joined by transitions
// on parameter conditions. The `Animator` component runs one.

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Assets.h"

namespace peck {

class AnimationClip;

/// Kinds of controller parameters. A trigger is a bool that the transition it fires clears again.
enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

/// One parameter: its name, kind and starting value.
struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

/// How a condition compares its parameter. `If` means a trigger is set or a bool is true.
enum class AnimatorConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

/// One condition of a transition; all conditions of a transition must hold.
struct AnimatorCondition {
  int parameter = 0;  ///< index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;  ///< ints and floats compare against it; bools use If/IfNot
};

/// A named state. A state with a length (its own, or its clip's) moves to `exitState` once its time is over;
/// without an exit state a looping state wraps and any other holds its last frame.
struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;
  float length = 0;  ///< seconds at speed 1; 0 = no end
  float speed = 1;
  bool loop = false;
  int exitState = -1;  ///< index of the state entered when the time is over, -1 for none
};

/// A move from one state (or from any state) to another when every condition holds.
struct AnimatorTransition {
  int from = -1;  ///< -1: from any state (to the target itself too: a trigger restarts it)
  int to = 0;
  std::vector<AnimatorCondition> conditions;
};

/// The controller asset. Asset files write:
///
///   AnimatorController:
///     pigeon:
///       parameters: [{name: walk, type: trigger}, {name: hitCase, type: int, default: 0}, {name: fly, type: bool}]
///       defaultState: Idle
///       states:
///         - {name: Idle, clip: pigeon_idle}
///         - {name: Scritch, length: 1.5, exit: Idle}
///       transitions:
///         - {to: Scritch, when: [scritch]}                         # from any state; trigger set
///         - {from: Idle, to: Walk, when: [walk]}
///         - {to: Hit, when: [hit, {parameter: hitCase, equals: 1}]}  # also notEqual, greater, less
///
/// Transitions are tried in the order written, from-any-state ones first.
class AnimatorController {
 public:
  static constexpr std::string_view kAssetKind = "AnimatorController";
  static bool LoadAsset(AnimatorController& controller, const DataNode& node, LoadContext& context);

  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  /// Index of a parameter or state by name, -1 when there is none.
  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;

  // Building in code (tests, tools). Each returns the new entry's index.
  int AddParameter(std::string name, AnimatorControllerParameterType type);
  int AddState(std::string name, float length = 0, std::string_view exitState = {});
  /// Adds a transition on one trigger or bool parameter (`from` empty: any state).
  void AddTransition(std::string_view from, std::string_view to, std::vector<AnimatorCondition> conditions);
  /// A condition on the named parameter.
  AnimatorCondition When(std::string_view parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                         float threshold = 0) const;
  /// Resolves exit state names given to AddState once every state exists.
  void Finish();

 private:
  std::vector<std::pair<int, std::string>> pendingExits_;
};

}  // namespace peck
