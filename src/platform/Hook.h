#pragma once
// Event hooks: lists of wired calls to public operations, invoked in wiring order.

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace peck {

class SceneObject;
class ComponentType;
struct OperationInfo;

/// What a wired operation takes as its constant argument.
enum class ArgKind { None, Bool, Int, Float, String, Object, Enum };

/// The constant argument of one wired call.
struct HookArgument {
  ArgKind kind = ArgKind::None;
  bool boolValue = false;
  int intValue = 0;  // also an enum's value
  float floatValue = 0;
  std::string stringValue;
  Ref<SceneObject> objectValue;

  static HookArgument None() { return {}; }
  static HookArgument Bool(bool v) { HookArgument a; a.kind = ArgKind::Bool; a.boolValue = v; return a; }
  static HookArgument Int(int v) { HookArgument a; a.kind = ArgKind::Int; a.intValue = v; return a; }
  static HookArgument Enum(int v) { HookArgument a; a.kind = ArgKind::Enum; a.intValue = v; return a; }
  static HookArgument Float(float v) { HookArgument a; a.kind = ArgKind::Float; a.floatValue = v; return a; }
  static HookArgument String(std::string v) { HookArgument a; a.kind = ArgKind::String; a.stringValue = std::move(v); return a; }
  static HookArgument Object(SceneObject* v);
};

/// One wired call: an operation of a component type (or of the scene object itself) on a target object.
struct HookCall {
  Ref<SceneObject> target;
  const ComponentType* component = nullptr;  // nullptr: an operation of the scene object itself
  const OperationInfo* operation = nullptr;
  HookArgument argument;
  std::function<void()> listener;  // a call wired in code instead (tests, tools)
};

/// A list of wired calls. Invoking runs them in order; a call whose target no longer exists, or whose
/// target lacks the component, is skipped. Invoking allocates nothing.
class Hook {
 public:
  void Invoke() const;
  /// Wires an operation by names, as scene data does; returns false when the type or operation is unknown
  /// or the argument does not fit the operation.
  bool AddCall(SceneObject* target, std::string_view componentType, std::string_view operation,
               HookArgument argument = {});
  void AddCall(HookCall call) { calls_.push_back(std::move(call)); }
  /// Wires a plain function (for tests and tools).
  void AddListener(std::function<void()> listener);
  void Clear() { calls_.clear(); }
  std::size_t Count() const { return calls_.size(); }
  const std::vector<HookCall>& Calls() const { return calls_; }
  std::vector<HookCall>& Calls() { return calls_; }

 private:
  std::vector<HookCall> calls_;
};

}  // namespace peck
