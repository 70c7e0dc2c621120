#include "app/RunObserver.h"

#include <typeindex>

#include "platform/Component.h"
#include "platform/PreferenceStore.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/SceneManager.h"

namespace peck {

namespace {

// A public field of a component by its registered name, when it has the expected C++ type.
template <class V>
const V* FieldOf(const Component& component, std::string_view name) {
  const FieldInfo* field = component.Type().FindField(name);
  if (!field || field->valueType != std::type_index(typeid(V)) || !field->address) return nullptr;
  return static_cast<const V*>(field->address(const_cast<Component*>(&component)));
}

Component* FindComponentNamed(const SceneObject& object, std::string_view typeName) {
  if (!object.ActiveInHierarchy()) return nullptr;
  for (const auto& c : object.Components())
    if (c && c->Type().name == typeName) return c.get();
  for (const Transform* child : object.transform().Children())
    if (Component* found = FindComponentNamed(child->sceneObject(), typeName)) return found;
  return nullptr;
}

std::string Cell(const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; }

void JsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

template <class V>
void JsonValue(std::string& out, const std::optional<V>& v) {
  if (!v) {
    out += "null";
  } else if constexpr (std::is_same_v<V, bool>) {
    out += *v ? "true" : "false";
  } else if constexpr (std::is_same_v<V, double>) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *v);
    out += text;
  } else {
    out += std::to_string(*v);
  }
}

}  // namespace

void RunObserver::OnLog(std::string_view message) {
  if (levels_.empty()) levels_.push_back({});
  LevelRecord& r = levels_.back();
  if (message == "CALL PECK!!!") {
    ++r.pecks;
  } else if (message == "CALL HARD!!!") {
    ++r.pecks;
    ++r.hardPecks;
  } else if (message == "P L A Y E R = Dead") {
    ++r.deaths;
  } else if (message == "M A T C H = started") {
    ++r.matchesStarted;
  } else if (message == "M A T C H = ended") {
    ++r.matchesEnded;
  } else if (message == "NEW RECORD") {
    r.newRecord = true;
  } else if (message == "LEVEL UNLOCKED") {
    r.unlocked = true;
  }
}

void RunObserver::AfterFrame(World& world, float frameTime) {
  const SceneManager* scenes = world.FindService<SceneManager>();
  const std::string& name = scenes ? scenes->ActiveSceneName() : sceneSeen_;
  const int index = scenes ? scenes->ActiveSceneIndex() : -1;
  if (levels_.empty() || name != sceneSeen_ || index != indexSeen_) {
    sceneSeen_ = name;
    indexSeen_ = index;
    // Messages before the first scene shows belong to it.
    if (levels_.empty() || !levels_.back().scene.empty() || levels_.back().seconds > 0) levels_.push_back({});
    levels_.back().scene = name.empty() ? "(none)" : name;
    levels_.back().buildIndex = index;
    match_ = {};
    lookAgain_ = 0;
  }
  LevelRecord& r = levels_.back();
  r.seconds += frameTime;
  ReadMatch(world, r);
}

void RunObserver::ReadMatch(World& world, LevelRecord& record) {
  Component* match = match_.Get();
  if (!match && --lookAgain_ <= 0) {
    lookAgain_ = 30;  // the match manager comes with its scene; looking now and then is enough
    for (const SceneObject* root : world.Roots())
      if (!root->IsTemplate())
        if ((match = FindComponentNamed(*root, "MatchManager"))) break;
    match_ = match;
  }
  if (!match) return;
  if (const int* target = FieldOf<int>(*match, "matchTarget")) record.target = *target;
  const std::string* key = FieldOf<std::string>(*match, "saveRegister");
  if (key && !key->empty()) record.best = Preferences::Store().GetInt(*key, 0);
  const bool* running = FieldOf<bool>(*match, "matchRunning");
  const int* clock = FieldOf<int>(*match, "clock");
  const int* step = FieldOf<int>(*match, "timeStep");
  const int* start = FieldOf<int>(*match, "startTime");
  if (running && *running && clock && step && start && *step > 0)
    record.timeLeft = *start - static_cast<double>(*clock) / *step;
  if (record.score && record.target) record.won = *record.score >= *record.target;
}

void RunObserver::Finish(World& world) {
  if (levels_.empty()) return;
  Component* match = match_.Get();
  if (!match) return;
  const std::string* key = FieldOf<std::string>(*match, "saveRegister");
  if (key && !key->empty()) levels_.back().best = Preferences::Store().GetInt(*key, 0);
  (void)world;
}

std::string RunObserver::ProgressLine(double simulated, double real) const {
  char text[256];
  const LevelRecord* r = levels_.empty() ? nullptr : &levels_.back();
  char timeLeft[32] = "-";
  if (r && r->timeLeft) std::snprintf(timeLeft, sizeof timeLeft, "%.1f s", *r->timeLeft);
  std::snprintf(text, sizeof text, "%-16s time left %-8s score %-5s pecks %-5d sim %.1f s  real %.1f s",
                r ? r->scene.c_str() : "", timeLeft, r ? Cell(r->score).c_str() : "-", r ? r->pecks : 0, simulated,
                real);
  return text;
}

void RunObserver::PrintTable(std::FILE* out) const {
  std::fprintf(out, "%-16s %6s %6s %6s %-5s %6s %6s %6s %6s %8s\n", "scene", "score", "target", "best", "won",
               "pecks", "pigeon", "bread", "deaths", "seconds");
  for (const LevelRecord& r : levels_) {
    const char* won = r.won ? (*r.won ? "won" : "lost") : "-";
    std::fprintf(out, "%-16s %6s %6s %6s %-5s %6d %6s %6s %6d %8.1f\n", r.scene.c_str(), Cell(r.score).c_str(),
                 Cell(r.target).c_str(), Cell(r.best).c_str(), won, r.pecks, Cell(r.pigeonsHit).c_str(),
                 Cell(r.breadEaten).c_str(), r.deaths, r.seconds);
  }
}

std::string RunObserver::Json(double simulated) const {
  std::string out = "{\n  \"levels\": [";
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    const LevelRecord& r = levels_[i];
    out += i ? ",\n    {" : "\n    {";
    out += "\"scene\": ";
    JsonString(out, r.scene);
    out += ", \"buildIndex\": " + std::to_string(r.buildIndex);
    out += ", \"score\": ";
    JsonValue(out, r.score);
    out += ", \"target\": ";
    JsonValue(out, r.target);
    out += ", \"best\": ";
    JsonValue(out, r.best);
    out += ", \"won\": ";
    JsonValue(out, r.won);
    out += ", \"pecks\": " + std::to_string(r.pecks);
    out += ", \"hardPecks\": " + std::to_string(r.hardPecks);
    out += ", \"pigeonsHit\": ";
    JsonValue(out, r.pigeonsHit);
    out += ", \"breadEaten\": ";
    JsonValue(out, r.breadEaten);
    out += ", \"deaths\": " + std::to_string(r.deaths);
    out += ", \"matchesStarted\": " + std::to_string(r.matchesStarted);
    out += ", \"matchesEnded\": " + std::to_string(r.matchesEnded);
    out += std::string(", \"newRecord\": ") + (r.newRecord ? "true" : "false");
    out += std::string(", \"unlocked\": ") + (r.unlocked ? "true" : "false");
    out += ", \"seconds\": ";
    JsonValue(out, std::optional<double>(r.seconds));
    out += "}";
  }
  out += levels_.empty() ? "],\n" : "\n  ],\n";
  out += "  \"simulatedSeconds\": ";
  JsonValue(out, std::optional<double>(simulated));
  out += "\n}\n";
  return out;
}

}  // namespace peck
