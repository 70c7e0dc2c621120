/*
 * Keeps one record per scene visit and turns the records into a progress line, a table or JSON.
 * Log messages raise counters through OnLog, AfterFrame opens records and pulls match figures out
 * of the world, and listeners placed on hit records call CountHit. All three paths write to the
 * last element of levels_, so a hit or message belongs to whichever visit is current when it
 * arrives. Finish has to run before the reports if a best score saved late is to show in them.
 */
#include "app/RunObserver.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "match/Bread.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/Component.h"
#include "platform/PreferenceStore.h"
#include "player/RayHit.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/SceneManager.h"

namespace peck {

namespace {

std::string Cell(const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; }

void JsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // An escape is six characters and the terminator, so eight bytes are enough.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// An empty optional becomes null, which keeps "not shown" apart from 0 or false. The bool case has
// to come before the last branch, where std::to_string would print 1 or 0. Doubles get three
// decimals: 12.3456 becomes 12.346.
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
  // A message may arrive before the first AfterFrame. It then gets a record without a scene name,
  // which AfterFrame fills in later.
  if (levels_.empty()) levels_.push_back({});
  LevelRecord& r = levels_.back();
  // Messages are compared as whole strings, so a changed wording in the game stops its count
  // without any error. A hard peck raises both counters.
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
  // Without a scene manager the last name is kept and the index is -1. As indexSeen_ starts at -2,
  // the first frame counts as a change even then.
  const std::string& name = scenes ? scenes->ActiveSceneName() : sceneSeen_;
  const int index = scenes ? scenes->ActiveSceneIndex() : -1;
  // A level played again (reloaded) has the same name but a new match manager.
  const MatchManager* match = MatchManager::Instance();
  const ObjectId matchId = match ? match->Id() : ObjectId{};
  // A replay needs two known managers with different ids. A manager that turns up some frames
  // after its scene finds matchSeen_ null, so it is adopted without starting a second record.
  const bool replayed = !matchId.IsNull() && !matchSeen_.IsNull() && !(matchId == matchSeen_);
  if (!matchId.IsNull()) matchSeen_ = matchId;
  if (levels_.empty() || name != sceneSeen_ || index != indexSeen_ || replayed) {
    // Matters when the new scene has no manager yet: the old id is forgotten, so the manager that
    // appears later is not taken for a replay.
    if (!replayed) matchSeen_ = matchId;
    sceneSeen_ = name;
    indexSeen_ = index;
    // Messages before the first scene shows belong to it.
    if (levels_.empty() || !levels_.back().scene.empty() || levels_.back().seconds > 0) levels_.push_back({});
    // The placeholder keeps a named record from having an empty scene, which is the mark of one
    // still waiting for its name.
    levels_.back().scene = name.empty() ? "(none)" : name;
    levels_.back().buildIndex = index;
    // Makes ReadMatch look for hit records in this same frame instead of waiting out the
    // countdown.
    lookAgain_ = 0;
  }
  LevelRecord& r = levels_.back();
  r.seconds += frameTime;
  ReadMatch(world, r);
}

void RunObserver::ReadMatch(World& world, LevelRecord& record) {
  if (--lookAgain_ <= 0) {
    lookAgain_ = 36;  // pools fill at level start and new copies come now and then: a look twice a second
    WatchHits(world);
  }
  const MatchManager* match = MatchManager::Instance();
  // With no active match manager the figures stay as last read, and in a scene that never had one
  // they stay empty.
  if (!match || !match->sceneObject().ActiveInHierarchy()) return;
  record.target = match->matchTarget;
  if (!match->saveRegister.empty()) record.best = Preferences::Store().GetInt(match->saveRegister, 0);
  const LevelKnowledge* know = LevelKnowledge::Instance();
  if (know && !know->players.empty()) {
    const LevelKnowledge::Players& player = know->players.front();
    record.score = player.score;
    // Read only while the match runs, so after the end the record keeps the last running value.
    if (match->matchRunning) record.timeLeft = player.decimalTime;
  }
  // Decided once the end of the match has been logged, and worked out again on each call so that
  // points booked late still count. Reaching the target is enough: 20 points against a target of
  // 20 is a win.
  if (record.matchesEnded > 0 && record.score) record.won = *record.score >= match->matchTarget;
}

namespace {

// Counts the hits the player delivers to one pecked thing, read from the thing's hit record as the hit
// arrives (the record names who delivered it).
struct HitCounter {
  // A plain pointer without ownership: the observer has to outlive the hit records that carry this
  // listener.
  RunObserver* observer;
  Ref<RayHit> record;
  bool bread;
  void operator()() const {
    const RayHit* r = record.Get();
    const SceneObject* by = r ? r->caller.Get() : nullptr;
    if (by && by->CompareTag("player")) observer->CountHit(bread);
  }
};

// Walks the active part of a tree. Bread is known by a component on the object itself, a pigeon by
// the tag of its topmost ancestor, so a hit record on a body part counts too. Inactive branches
// are left out and found by a later look once they are active.
void CollectWatched(const SceneObject& object, std::vector<std::pair<RayHit*, bool>>& out) {
  if (!object.ActiveInHierarchy()) return;
  if (RayHit* record = object.GetComponent<RayHit>()) {
    const Transform* root = &object.transform();
    while (root->Parent()) root = root->Parent();
    if (object.GetComponent<Bread>())
      out.emplace_back(record, true);
    else if (root->sceneObject().CompareTag("pigeon"))
      out.emplace_back(record, false);
  }
  for (const Transform* child : object.transform().Children()) CollectWatched(child->sceneObject(), out);
}

}  // namespace

void RunObserver::WatchHits(World& world) {
  std::vector<std::pair<RayHit*, bool>> found;
  for (const SceneObject* root : world.Roots())
    if (!root->IsTemplate()) CollectWatched(*root, found);
  for (auto [record, bread] : found) {
    // Finding one such thing turns the empty count into 0, which lets the reports tell "none hit"
    // from "nothing there to hit". This is done for things already watched as well, because a new
    // visit starts with empty counts.
    LevelRecord& r = levels_.back();
    (bread ? r.breadEaten : r.pigeonsHit) = (bread ? r.breadEaten : r.pigeonsHit).value_or(0);
    const auto& calls = record->Hit.Calls();
    // Looks for a listener of this type before adding one. Without the test each look would add
    // another, and one bite would count several times.
    const bool watched = std::any_of(calls.begin(), calls.end(), [](const HookCall& c) {
      return c.listener && c.listener.target_type() == typeid(HitCounter);
    });
    if (!watched) record->Hit.AddListener(HitCounter{this, record, bread});
  }
}

void RunObserver::CountHit(bool bread) {
  if (levels_.empty()) return;
  LevelRecord& r = levels_.back();
  std::optional<int>& count = bread ? r.breadEaten : r.pigeonsHit;
  count = count.value_or(0) + 1;
}

// Adds no time and opens no record, so the seconds remain the sum of the frames given to
// AfterFrame.
void RunObserver::Finish(World& world) {
  if (levels_.empty()) return;
  ReadMatch(world, levels_.back());
}

std::string RunObserver::ProgressLine(double simulated, double real) const {
  char text[256];
  const LevelRecord* r = levels_.empty() ? nullptr : &levels_.back();
  char timeLeft[32] = "-";
  if (r && r->timeLeft) std::snprintf(timeLeft, sizeof timeLeft, "%.1f s", *r->timeLeft);
  // A long scene name is cut at the buffer's end by snprintf. The strings made by Cell live until
  // the call returns, so their c_str pointers are valid here.
  std::snprintf(text, sizeof text, "%-16s time left %-8s score %-5s pecks %-5d sim %.1f s  real %.1f s",
                r ? r->scene.c_str() : "", timeLeft, r ? Cell(r->score).c_str() : "-", r ? r->pecks : 0, simulated,
                real);
  return text;
}

// The pointers lead into levels_ and hold only until the next record is added.
std::vector<const LevelRecord*> RunObserver::Played() const {
  std::vector<const LevelRecord*> played;
  for (const LevelRecord& r : levels_)
    if (r.IsLevel()) played.push_back(&r);
  if (played.empty())
    for (const LevelRecord& r : levels_) played.push_back(&r);
  return played;
}

void RunObserver::PrintTable(std::FILE* out) const {
  std::string visited;
  for (const LevelRecord& r : levels_) visited += (visited.empty() ? "" : ", ") + r.scene;
  std::fprintf(out, "scenes visited: %s\n", visited.c_str());
  // The column widths here and in the row format below have to change together.
  std::fprintf(out, "%-16s %6s %6s %6s %-5s %6s %6s %6s %6s %8s\n", "level", "score", "target", "best", "won",
               "pecks", "pigeon", "bread", "deaths", "seconds");
  for (const LevelRecord* level : Played()) {
    const LevelRecord& r = *level;
    const char* won = r.won ? (*r.won ? "won" : "lost") : "-";
    std::fprintf(out, "%-16s %6s %6s %6s %-5s %6d %6s %6s %6d %8.1f\n", r.scene.c_str(), Cell(r.score).c_str(),
                 Cell(r.target).c_str(), Cell(r.best).c_str(), won, r.pecks, Cell(r.pigeonsHit).c_str(),
                 Cell(r.breadEaten).c_str(), r.deaths, r.seconds);
  }
}

std::string RunObserver::Json(double simulated) const {
  const std::vector<const LevelRecord*> played = Played();
  std::string out = "{\n  \"levels\": [";
  for (std::size_t i = 0; i < played.size(); ++i) {
    const LevelRecord& r = *played[i];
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
  out += played.empty() ? "],\n" : "\n  ],\n";
  out += "  \"scenes\": [";
  // Goes through all visits, not just the played ones, so a level played twice is listed twice.
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (i) out += ", ";
    JsonString(out, levels_[i].scene);
  }
  out += "],\n";
  out += "  \"simulatedSeconds\": ";
  JsonValue(out, std::optional<double>(simulated));
  out += "\n}\n";
  return out;
}

}  // namespace peck
