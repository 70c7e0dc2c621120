#pragma once
// What a run showed, level by level: the runner's account for the progress line and the summary.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"


namespace peck {

class World;

/// The figures of one visit to a scene. Figures the game did not show in that scene stay empty.
struct LevelRecord {
  std::string scene;
  int buildIndex = -1;
  double seconds = 0;          ///< simulated (unscaled) seconds spent in the scene
  int pecks = 0;               ///< pecks the detector reported, hard ones included
  int hardPecks = 0;
  int deaths = 0;
  int matchesStarted = 0;
  int matchesEnded = 0;
  bool newRecord = false;
  bool unlocked = false;
  std::optional<int> score;
  std::optional<int> target;
  std::optional<int> best;
  std::optional<bool> won;
  std::optional<int> pigeonsHit;   ///< hits the player landed on pigeons
  std::optional<int> breadEaten;   ///< bites the player took of bread (a hit point each)
  std::optional<double> timeLeft;  ///< match seconds left when last seen

  /// A scene with a match in it (the table lists these first-class).
  bool IsLevel() const { return target.has_value() || matchesStarted > 0; }
};

/// Watches a run from outside the game: the log lines it writes (pecks, match start and end, records,
/// deaths), the scene it shows, the match figures of the level's match manager and player record (score,
/// target, time left), the stored best scores, and the hits the player lands on bread (bites) and pigeons,
/// read from their hit records as the hits arrive.
class RunObserver {
 public:
  /// Feeds one log message of the game.
  void OnLog(std::string_view message);
  /// Looks at the world after a frame: a new scene starts a new record; the match figures are refreshed.
  void AfterFrame(World& world, float frameTime);
  /// Reads the final figures (best scores after the last save).
  void Finish(World& world);

  const std::vector<LevelRecord>& Levels() const { return levels_; }
  /// One line for a terminal: scene, match time left, score, simulated and real seconds.
  std::string ProgressLine(double simulated, double real) const;
  /// The visits that count as levels played: those with a match; without any, every scene visited.
  std::vector<const LevelRecord*> Played() const;
  /// The scenes visited, then the summary table, one row per level played.
  void PrintTable(std::FILE* out) const;
  /// The summary as JSON: {"levels": [{scene, score, target, best, won, ...}], "scenes": [every scene
  /// visited, in order], "simulatedSeconds": ...}.
  /// Nothing in it depends on the machine, so the same run gives the same text.
  std::string Json(double simulated) const;

  /// One hit by the player on bread (a bite) or on a pigeon, in the current scene.
  void CountHit(bool bread);

 private:
  void ReadMatch(World& world, LevelRecord& record);
  void WatchHits(World& world);

  std::vector<LevelRecord> levels_;
  std::string sceneSeen_;
  int indexSeen_ = -2;
  int lookAgain_ = 0;
  ObjectId matchSeen_;  // the match manager of the current visit
};

}  // namespace peck
