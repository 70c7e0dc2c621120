#pragma once
// The level's registry of the players in the match and of its throw zones.

#include <limits>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class AI_Target;
class PlayerManager;
class SceneObject;

/// One per level scene, reached through Instance(). Keeps a record per player (score, remaining match time
/// in ticks, still in play, distance to each throw zone) and works out which throw zone holds the fewest and
/// the most enemies and pickups. The match manager advances the records' time and books their points; the
/// grandma reads the records and the zone figures to choose where to throw.
class LevelKnowledge : public Component {
 public:
  /// A place on the ground with a radius, watched by a sensor volume whose scene object is its centre.
  class ThrowZone {
   public:
    /// The throw area around the centre, metres.
    float radius = 0;
    /// The sensor volume; its lists 1 and 2 are enemies, 3 (bread) to 6 pickups.
    Ref<AI_Target> target;

    /// The zone's centre: the position of the sensor's scene object (the origin without one).
    Vector3 Center() const;
    static void Describe(RecordBuilder<ThrowZone>& record);
  };

  /// One player's match record. Time is counted in ticks of 1/`timeStep` real seconds.
  class Players {
   public:
    /// A measured distance from the player to one zone. Replaced, never edited.
    class ThrowZoneDistance {
     public:
      float distance = 0;
      const ThrowZone* throwZone = nullptr;
    };

    /// The player's scene object: the key by which points and time are booked.
    Ref<SceneObject> player;
    /// The hub on that object; its display is the player's HUD.
    Ref<PlayerManager> playerManager;
    int score = 0;
    /// True while the player's time has not run out.
    bool active = false;
    /// Remaining time, ticks.
    int time = 0;
    /// Start time plus all time bonuses, ticks.
    int maxTime = 0;
    /// Remaining time, seconds.
    float decimalTime = 0;
    /// Time bonus per bonus point, ticks.
    int timePerPoint = 0;
    /// Ticks per second.
    int timeStep = 0;
    /// Remaining time as a float, ticks.
    float floatTime = 0;
    /// One entry per throw zone, in the order of the zones.
    std::vector<ThrowZoneDistance> tzDistance;

    Players() = default;
    /// `pl` the player's object, `sc` the starting score, `t` the start time in seconds, `ts` ticks per
    /// second, `tpp` the time bonus per point in seconds, `tz` the level's throw zones.
    Players(SceneObject* pl, int sc, int t, int ts, int tpp, const std::vector<ThrowZone>& tz);

    /// Remaining time from the match clock (ticks since the start); at 0 the player's match is over:
    /// inactive, locked, and the HUD shows the stop sign.
    void UpdateTime(int clock);
    /// Adds points and shows them on the HUD counter and score bar.
    void AddScore(int points);
    /// Adds `points` time bonuses to the player's time and bumps the HUD timer.
    void AddTime(int points);
    /// Re-measures the distance to every zone from the player's current position.
    void UpdateThrowPositionDistance();

    static void Describe(RecordBuilder<Players>& record);
  };

  /// The zones with the fewest and most enemies and pickups; empty zones when the level has none.
  class ZoneExtremes {
   public:
    const ThrowZone* minEnemies = nullptr;
    const ThrowZone* maxEnemies = nullptr;
    const ThrowZone* minItems = nullptr;
    const ThrowZone* maxItems = nullptr;
  };

  /// The live registry, or nullptr.
  static LevelKnowledge* Instance();

  /// One record per player, in the order they were added.
  std::vector<Players> players;
  /// The level's throw zones, in scene-data order.
  std::vector<ThrowZone> throwZones;
  /// The figures of the last GetZonesExtremes; empty until the first call.
  std::optional<ZoneExtremes> zoneExtremes;
  /// Weight of one bread when counting the pickups in a zone.
  int breadZoneFactor = 5;

  /// Appends a record for `playerObject` with the match settings (seconds, ticks per second, seconds per
  /// bonus point).
  void AddPlayer(SceneObject* playerObject, int startTime, int timeStep, int timePerPoint);
  /// Recomputes `zoneExtremes` from what the zones' sensors hold now. Among equal counts the zone listed
  /// first wins.
  void GetZonesExtremes();
  /// The record of `player`'s scene object, or nullptr.
  Players* Find(const SceneObject* player);

  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace peck
