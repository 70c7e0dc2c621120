/*
 * Turns asset data or calls made in code into a controller whose transitions, conditions and exits
 * refer to states and parameters by index. LoadAsset reads parameters first, then states, then the
 * default state and transitions, because each later part looks up names in the earlier ones. In
 * code, AddParameter and AddState must likewise come before the When and AddTransition calls that
 * name them, while an exit state may be named early and is resolved by Finish. Stored indexes are
 * positions in the vectors, so entries are appended and must not be reordered or removed
 * afterwards.
 */
#include "platform/animation/AnimatorController.h"

#include <cassert>
#include <initializer_list>

#include "platform/UnknownName.h"
#include "platform/animation/AnimationClip.h"

namespace peck {

PECK_ASSET_KIND(AnimatorController);

// Scans in order, so with equal names the first entry wins. The match is exact, including case.
int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The returned index is the one conditions store, and it stays right as long as parameters are
// only appended.
int AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = std::move(name);
  p.type = type;
  parameters.push_back(std::move(p));
  return static_cast<int>(parameters.size()) - 1;
}

// The exit may name a state that is added later. AddState("A", 1, "B") leaves the pair {0, "B"}
// waiting; AddState("B") then becomes index 1, and its Finish call sets states[0].exitState to 1.
int AnimatorController::AddState(std::string name, float length, std::string_view exitState) {
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  states.push_back(std::move(s));
  const int index = static_cast<int>(states.size()) - 1;
  // Keeps the index, since growing the vector moves the states, and a copy of the name, since the
  // caller's text may not outlive this call.
  if (!exitState.empty()) pendingExits_.emplace_back(index, std::string(exitState));
  Finish();
  return index;
}

// Can be called any number of times: resolved exits leave the list, unresolved ones stay in it
// while their state keeps exitState -1.
void AnimatorController::Finish() {
  for (auto it = pendingExits_.begin(); it != pendingExits_.end();) {
    const int exit = FindState(it->second);
    if (exit >= 0) {
      states[static_cast<std::size_t>(it->first)].exitState = exit;
      // erase returns the entry after the removed one, so the iterator moves on by itself only in
      // the other branch.
      it = pendingExits_.erase(it);
    } else {
      ++it;
    }
  }
}

// The name is looked up now and only its index is kept, so the parameter must already exist.
AnimatorCondition AnimatorController::When(std::string_view parameter, AnimatorConditionMode mode,
                                           float threshold) const {
  const int index = FindParameter(parameter);
  assert(index >= 0 && "When() names a parameter the controller does not have");
  return {index, mode, threshold};
}

// Unlike exits, both state names are resolved at once, so the states must have been added before.
// An empty `from` becomes -1, the any-state mark.
void AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                       std::vector<AnimatorCondition> conditions) {
  AnimatorTransition t;
  t.from = from.empty() ? -1 : FindState(from);
  t.to = FindState(to);
  assert((from.empty() || t.from >= 0) && t.to >= 0 && "AddTransition names a state the controller does not have");
  t.conditions = std::move(conditions);
  transitions.push_back(std::move(t));
}

// ---- Loading ----

namespace {

// Checks that the node is a map with no key outside the list, and reports the first unknown one.
// Absent keys pass; callers test for those they require.
bool CheckKeys(const DataNode& node, std::initializer_list<std::string_view> keys, LoadContext& c,
               std::string_view what) {
  if (!node.IsMap()) {
    c.Error(node, "expected a map (" + std::string(what) + ")");
    return false;
  }
  for (const auto& [key, value] : node.entries) {
    bool known = false;
    for (std::string_view k : keys) known = known || k == key;
    if (!known) {
      c.Error(value, UnknownName("key", key, std::vector<std::string_view>(keys), what));
      return false;
    }
  }
  return true;
}

// `n` is the result of looking up `key` in `owner` and may be null. The error then goes to the
// owner, as there is no node of its own to point at.
bool NeedString(std::string& out, const DataNode* n, const DataNode& owner, std::string_view key, LoadContext& c) {
  if (!n) {
    c.Error(owner, "missing \"" + std::string(key) + "\"");
    return false;
  }
  return LoadString(out, *n, c);
}

// The type is settled before the default is read, because it decides which default field is filled
// and how the text is parsed.
bool LoadParameter(AnimatorControllerParameter& p, const DataNode& n, LoadContext& c) {
  if (!CheckKeys(n, {"name", "type", "default"}, c, "a parameter {name, type, default}")) return false;
  std::string type;
  if (!NeedString(p.name, n.Find("name"), n, "name", c) || !NeedString(type, n.Find("type"), n, "type", c))
    return false;
  static const std::pair<std::string_view, AnimatorControllerParameterType> kinds[] = {
      {"trigger", AnimatorControllerParameterType::Trigger},
      {"bool", AnimatorControllerParameterType::Bool},
      {"int", AnimatorControllerParameterType::Int},
      {"float", AnimatorControllerParameterType::Float}};
  bool found = false;
  for (const auto& [name, kind] : kinds)
    if (name == type) {
      p.type = kind;
      found = true;
    }
  if (!found) {
    // The type node can be dereferenced here: NeedString has already failed the load when it is
    // absent.
    c.Error(*n.Find("type"), "unknown parameter type \"" + type + "\" (trigger, bool, int or float)");
    return false;
  }
  const DataNode* d = n.Find("default");
  // Without a default the parameter starts at 0 or false, the values the struct begins with.
  if (!d) return true;
  switch (p.type) {
    // A trigger takes a bool default too, so it can start out set.
    case AnimatorControllerParameterType::Trigger:
    case AnimatorControllerParameterType::Bool:
      return LoadBool(p.defaultBool, *d, c);
    case AnimatorControllerParameterType::Int: {
      long long v = 0;
      if (!LoadInt(v, *d, c)) return false;
      p.defaultInt = static_cast<int>(v);
      return true;
    }
    case AnimatorControllerParameterType::Float: {
      double v = 0;
      if (!LoadFloat(v, *d, c)) return false;
      p.defaultFloat = static_cast<float>(v);
      return true;
    }
  }
  return true;
}

// Reads either a bare name or a map. `hit` becomes {index of hit, If}; `{parameter: hitCase,
// equals: 1}` becomes {index of hitCase, Equals, 1}. The parameters must be loaded already, since
// their types decide which forms are allowed.
bool LoadCondition(AnimatorController& ac, AnimatorCondition& cond, const DataNode& n, LoadContext& c) {
  // Reports an unknown name itself, so callers only have to stop on -1.
  auto parameterIndex = [&](const std::string& name, const DataNode& at) {
    const int index = ac.FindParameter(name);
    if (index < 0) {
      std::vector<std::string_view> names;
      for (const auto& p : ac.parameters) names.push_back(p.name);
      c.Error(at, UnknownName("parameter", name, names));
    }
    return index;
  };
  if (n.IsScalar()) {
    // A bare name: the trigger is set, or the bool is true.
    cond.parameter = parameterIndex(n.scalar, n);
    if (cond.parameter < 0) return false;
    const auto type = ac.parameters[static_cast<std::size_t>(cond.parameter)].type;
    if (type != AnimatorControllerParameterType::Trigger && type != AnimatorControllerParameterType::Bool) {
      c.Error(n, "\"" + n.scalar + "\" is not a trigger or bool: compare it with equals, greater or less");
      return false;
    }
    cond.mode = AnimatorConditionMode::If;
    return true;
  }
  if (!CheckKeys(n, {"parameter", "equals", "notEqual", "greater", "less"}, c,
                 "a condition {parameter, equals | notEqual | greater | less}"))
    return false;
  std::string name;
  if (!NeedString(name, n.Find("parameter"), n, "parameter", c)) return false;
  cond.parameter = parameterIndex(name, *n.Find("parameter"));
  if (cond.parameter < 0) return false;
  const auto type = ac.parameters[static_cast<std::size_t>(cond.parameter)].type;
  static const std::pair<std::string_view, AnimatorConditionMode> modes[] = {
      {"equals", AnimatorConditionMode::Equals},
      {"notEqual", AnimatorConditionMode::NotEqual},
      {"greater", AnimatorConditionMode::Greater},
      {"less", AnimatorConditionMode::Less}};
  int given = 0;
  // Goes through all four comparisons even after a match, to count them. {greater: 1, less: 5}
  // ends with given = 2 and is rejected; a range has to be written as two conditions in the list.
  for (const auto& [key, mode] : modes) {
    const DataNode* v = n.Find(key);
    if (!v) continue;
    ++given;
    cond.mode = mode;
    if (type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger) {
      bool b = false;
      // For bools and triggers only `equals` is accepted, and it is rewritten as If or IfNot, so
      // their threshold stays unused. The mode is tested first, so the value is not parsed for
      // another comparison.
      if (mode != AnimatorConditionMode::Equals || !LoadBool(b, *v, c)) {
        c.Error(*v, "a bool or trigger condition is written {parameter: " + name + ", equals: true|false}");
        return false;
      }
      cond.mode = b ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
    } else {
      double x = 0;
      if (!LoadFloat(x, *v, c)) return false;
      cond.threshold = static_cast<float>(x);
    }
  }
  // Also catches a map with just a parameter, where given is still 0.
  if (given != 1) {
    c.Error(n, "a condition has exactly one of equals, notEqual, greater, less");
    return false;
  }
  return true;
}

// Works in two passes: the first appends every state, the second resolves exits, so that an exit
// may name a later state or the state itself. exits[i] belongs to ac.states[i], which requires the
// state list to be empty on entry.
bool LoadStates(AnimatorController& ac, const DataNode& list, LoadContext& c) {
  if (!list.IsSequence()) {
    c.Error(list, "states are a list of {name, clip | length, exit, speed, loop}");
    return false;
  }
  std::vector<const DataNode*> exits;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DataNode& n = list.items[i];
    c.PushPath("states[" + std::to_string(i) + "]");
    AnimatorState s;
    bool ok = CheckKeys(n, {"name", "clip", "length", "exit", "speed", "loop"}, c, "a state") &&
              NeedString(s.name, n.Find("name"), n, "name", c);
    // The new state is not in the list yet, so a hit here is an earlier one of the same name.
    if (ok && ac.FindState(s.name) >= 0) {
      c.Error(n, "state \"" + s.name + "\" is defined twice");
      ok = false;
    }
    // The clip comes first because it supplies length and loop, which the state's own keys may
    // then override. With a clip of 2 seconds and `length: 1.5` the state lasts 1.5.
    if (ok && n.Find("clip")) {
      ok = FieldCodec<const AnimationClip*>::Load(s.clip, *n.Find("clip"), c);
      if (ok && s.clip) {
        s.length = s.clip->length;
        s.loop = s.clip->loop;
      }
    }
    if (ok && n.Find("length")) {
      double x = 0;
      ok = LoadFloat(x, *n.Find("length"), c);
      s.length = static_cast<float>(x);
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // rejected along with negative lengths.
      if (ok && !(s.length >= 0)) {
        c.Error(*n.Find("length"), "a state's length must be 0 or more seconds");
        ok = false;
      }
    }
    if (ok && n.Find("speed")) {
      double x = 0;
      ok = LoadFloat(x, *n.Find("speed"), c);
      s.speed = static_cast<float>(x);
    }
    if (ok && n.Find("loop")) ok = LoadBool(s.loop, *n.Find("loop"), c);
    // Popped before the failure return, so that the error path stays balanced either way.
    c.PopPath();
    if (!ok) return false;
    // Null when the state has no exit, but pushed all the same to keep the two lists in step.
    exits.push_back(n.Find("exit"));
    ac.states.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < exits.size(); ++i) {
    if (!exits[i]) continue;
    std::string name;
    if (!LoadString(name, *exits[i], c)) return false;
    ac.states[i].exitState = ac.FindState(name);
    if (ac.states[i].exitState < 0) {
      c.Error(*exits[i], "exit names an unknown state \"" + name + "\"");
      return false;
    }
    // Length 0 means the state has no end, so its exit could never be taken. The length is final
    // by now, whether it came from the clip or the key.
    if (ac.states[i].length <= 0) {
      c.Error(*exits[i], "state \"" + ac.states[i].name + "\" has an exit but no length or clip");
      return false;
    }
  }
  return true;
}

// Needs the states and parameters in place, as it resolves both kinds of name. Errors for unknown
// states list the known ones.
bool LoadTransition(AnimatorController& ac, AnimatorTransition& t, const DataNode& n, LoadContext& c) {
  if (!CheckKeys(n, {"from", "to", "when"}, c, "a transition {from, to, when}")) return false;
  auto state = [&](const DataNode& at, int& out) {
    std::string name;
    if (!LoadString(name, at, c)) return false;
    out = ac.FindState(name);
    if (out < 0) {
      std::vector<std::string_view> names;
      for (const auto& s : ac.states) names.push_back(s.name);
      c.Error(at, UnknownName("state", name, names));
      return false;
    }
    return true;
  };
  // Without `from` the transition keeps -1 and applies in any state.
  if (const DataNode* from = n.Find("from"); from && !state(*from, t.from)) return false;
  const DataNode* to = n.Find("to");
  if (!to) {
    c.Error(n, "a transition needs \"to\"");
    return false;
  }
  if (!state(*to, t.to)) return false;
  const DataNode* when = n.Find("when");
  // An empty list is refused because a transition fires when all its conditions hold, which would
  // be true at once with none.
  if (!when || !when->IsSequence() || when->items.empty()) {
    c.Error(when ? *when : n, "a transition needs \"when\": a list of one or more conditions");
    return false;
  }
  // Sized up front so each condition is filled in place, in the order written.
  t.conditions.resize(when->items.size());
  for (std::size_t i = 0; i < when->items.size(); ++i)
    if (!LoadCondition(ac, t.conditions[i], when->items[i], c)) return false;
  return true;
}

}  // namespace

// Stops at the first part that fails and returns false with the error in the context; `ac` then
// keeps what was read so far.
bool AnimatorController::LoadAsset(AnimatorController& ac, const DataNode& node, LoadContext& c) {
  if (!CheckKeys(node, {"parameters", "states", "defaultState", "transitions"}, c, "an animator controller"))
    return false;
  if (const DataNode* list = node.Find("parameters")) {
    if (!list->IsSequence()) {
      c.Error(*list, "parameters are a list of {name, type, default}");
      return false;
    }
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      AnimatorControllerParameter p;
      c.PushPath("parameters[" + std::to_string(i) + "]");
      bool ok = LoadParameter(p, list->items[i], c);
      // Tested before the append, so the parameter cannot match itself. Names must be unique
      // because conditions find parameters by name.
      if (ok && ac.FindParameter(p.name) >= 0) {
        c.Error(list->items[i], "parameter \"" + p.name + "\" is defined twice");
        ok = false;
      }
      c.PopPath();
      if (!ok) return false;
      ac.parameters.push_back(std::move(p));
    }
  }
  const DataNode* states = node.Find("states");
  if (!states) {
    c.Error(node, "an animator controller needs states");
    return false;
  }
  if (!LoadStates(ac, *states, c)) return false;
  // The default state is index 0 unless named, so there has to be at least one state for it to
  // refer to.
  if (ac.states.empty()) {
    c.Error(*states, "an animator controller needs at least one state");
    return false;
  }
  // Left out, the first state in the file is the default.
  if (const DataNode* d = node.Find("defaultState")) {
    std::string name;
    if (!LoadString(name, *d, c)) return false;
    ac.defaultState = ac.FindState(name);
    if (ac.defaultState < 0) {
      c.Error(*d, "defaultState names an unknown state \"" + name + "\"");
      return false;
    }
  }
  if (const DataNode* list = node.Find("transitions")) {
    if (!list->IsSequence()) {
      c.Error(*list, "transitions are a list of {from, to, when}");
      return false;
    }
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      AnimatorTransition t;
      c.PushPath("transitions[" + std::to_string(i) + "]");
      const bool ok = LoadTransition(ac, t, list->items[i], c);
      c.PopPath();
      if (!ok) return false;
      ac.transitions.push_back(std::move(t));
    }
  }
  return true;
}

}  // namespace peck
