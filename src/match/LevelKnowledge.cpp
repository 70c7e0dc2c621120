/*
 * Keeps each player's score and countdown, and ranks the throw zones by what their sensors hold.
 * The first frame builds a record for the player from the match settings; after that, Find gives
 * access to it, and points, bonuses and clock ticks fed into it are passed on to that player's
 * HUD. Records and zoneExtremes point straight into throwZones, so that vector must not be resized
 * or reordered once either is filled.
 */
#include "match/LevelKnowledge.h"

#include <string_view>

#include "ai/AI_Target.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_MeshNumbers.h"

namespace peck {

namespace {

// The player's head-locked display, or nullptr.
PlayerUI* Hud(const Ref<PlayerManager>& pm) {
  const PlayerManager* hub = pm.Get();
  return hub ? hub->ui.Get() : nullptr;
}

// Shows a value on one of the HUD's number counters, with its bump.
void ShowNumber(UI_MeshNumbers* counter, float value) {
  if (counter) counter->SetValue(value, false);
}

// How many objects list `list` of a zone's sensor holds; 0 without a sensor or such a list.
int SensorCount(const LevelKnowledge::ThrowZone& zone, std::size_t list) {
  const AI_Target* sensor = zone.target.Get();
  if (!sensor || list >= sensor->targetElements.size()) return 0;
  return static_cast<int>(sensor->targetElements[list].elements.size());
}

// Without a player object the distance is measured from the world origin.
float DistanceTo(const SceneObject* player, const LevelKnowledge::ThrowZone& zone) {
  const Vector3 from = player ? player->transform().Position() : Vector3{};
  return Vector3::Distance(from, zone.Center());
}

}  // namespace

Vector3 LevelKnowledge::ThrowZone::Center() const {
  const AI_Target* sensor = target.Get();
  return sensor ? sensor->transform().Position() : Vector3{};
}

void LevelKnowledge::ThrowZone::Describe(RecordBuilder<ThrowZone>& record) {
  record.Field("radius", &ThrowZone::radius).Field("target", &ThrowZone::target);
}

// Seconds become ticks here: t = 60, ts = 10 and tpp = 5 give maxTime 600 and timePerPoint 50.
// floatTime stays 0 until the first UpdateTime.
LevelKnowledge::Players::Players(SceneObject* pl, int sc, int t, int ts, int tpp, const std::vector<ThrowZone>& tz) {
  tzDistance.reserve(tz.size());
  player = pl;
  playerManager = pl ? pl->GetComponent<PlayerManager>() : nullptr;
  score = sc;
  timePerPoint = ts * tpp;
  timeStep = ts;
  time = maxTime = t * ts;
  decimalTime = static_cast<float>(t);
  active = true;
  // Stores the address of the caller's zone, not a copy, so `tz` must outlive the record.
  for (const ThrowZone& zone : tz) tzDistance.push_back({DistanceTo(pl, zone), &zone});
}

void LevelKnowledge::Players::UpdateTime(int clock) {
  // The clock counts up and is clamped at the end: with maxTime 600, clock 590 leaves 10 ticks and
  // clock 615 leaves 0.
  time = clock < maxTime ? maxTime - clock : 0;
  floatTime = static_cast<float>(time);
  // Both sides are converted before dividing to keep the fraction: 15 ticks at 10 per second show
  // as 1.5.
  decimalTime = timeStep != 0 ? static_cast<float>(time) / static_cast<float>(timeStep) : 0;
  PlayerUI* hud = Hud(playerManager);
  ShowNumber(hud ? hud->timer.Get() : nullptr, decimalTime);
  // The timer has already been given its 0 by now. Every further call at 0 repeats the lock and
  // the stop sign.
  if (time != 0) return;
  active = false;
  if (PlayerManager* hub = playerManager.Get()) {
    hub->ModeUpdate(PlayerManager::GameModes::Locked);
    if (PlayerUI* display = hub->ui.Get()) display->StopInGame(true);
  }
}

void LevelKnowledge::Players::AddScore(int points) {
  // Booked before the HUD check, so a player without a display still scores.
  score += points;
  PlayerUI* hud = Hud(playerManager);
  if (!hud) return;
  ShowNumber(hud->points.Get(), static_cast<float>(score));
  if (UI_FillBar* bar = hud->bar.Get()) bar->SetValue(static_cast<float>(score));
}

void LevelKnowledge::Players::AddTime(int points) {
  // Only the limit moves; `time` and the shown number follow at the next UpdateTime. Two points at
  // 50 ticks each add 100.
  maxTime += points * timePerPoint;
  PlayerUI* hud = Hud(playerManager);
  if (UI_MeshNumbers* timer = hud ? hud->timer.Get() : nullptr) timer->Bump();
}

void LevelKnowledge::Players::UpdateThrowPositionDistance() {
  const SceneObject* self = player.Get();
  for (ThrowZoneDistance& entry : tzDistance)
    if (entry.throwZone) entry = ThrowZoneDistance{DistanceTo(self, *entry.throwZone), entry.throwZone};
}

// tzDistance is not registered; the constructor fills it from the live zones.
void LevelKnowledge::Players::Describe(RecordBuilder<Players>& record) {
  record.Field("player", &Players::player)
      .Field("playerManager", &Players::playerManager)
      .Field("score", &Players::score)
      .Field("active", &Players::active)
      .Field("time", &Players::time)
      .Field("maxTime", &Players::maxTime)
      .Field("decimalTime", &Players::decimalTime)
      .Field("timePerPoint", &Players::timePerPoint)
      .Field("timeStep", &Players::timeStep)
      .Field("floatTime", &Players::floatTime);
}

LevelKnowledge* LevelKnowledge::Instance() { return InstanceOf<LevelKnowledge>(); }

void LevelKnowledge::OnCreate() { SetInstanceOf(this); }

void LevelKnowledge::OnFirstFrame() {
  PlayerManager* hub = PlayerManager::Instance();
  MatchManager* match = MatchManager::Instance();
  if (!hub || !match) {
    // The player is checked first, so when both are absent only that message appears.
    Debug::LogError(!hub ? "L E V E L = no player to register" : "L E V E L = no match manager: no player registered");
    return;
  }
  AddPlayer(&hub->sceneObject(), match->startTime, match->timeStep, match->timePerPoint);
}

void LevelKnowledge::AddPlayer(SceneObject* playerObject, int startTime, int timeStep, int timePerPoint) {
  // Growing the vector can move the records, so a pointer from Find must not be kept across this
  // call. Adding the same object twice makes two records, of which Find returns the first.
  players.emplace_back(playerObject, 0, startTime, timeStep, timePerPoint, throwZones);
}

// The null test matters because a record whose own player reference is empty would otherwise match
// a null argument.
LevelKnowledge::Players* LevelKnowledge::Find(const SceneObject* player) {
  for (Players& record : players)
    if (player && record.player.Get() == player) return &record;
  return nullptr;
}

void LevelKnowledge::GetZonesExtremes() {
  // Starting from the opposite limits lets the first zone take all four places, and the strict
  // comparisons below then keep the earlier zone on a tie.
  int minEnemies = std::numeric_limits<int>::max();
  int maxEnemies = std::numeric_limits<int>::min();
  int minItems = std::numeric_limits<int>::max();
  int maxItems = std::numeric_limits<int>::min();
  ZoneExtremes found;
  for (const ThrowZone& zone : throwZones) {
    const int enemies = SensorCount(zone, 1) + SensorCount(zone, 2);
    // With the default factor of 5, two breads, one object in list 4 and three in list 6 count as
    // 10 + 1 + 0 + 3 = 14.
    const int items = breadZoneFactor * SensorCount(zone, 3) + SensorCount(zone, 4) + SensorCount(zone, 5) +
                      SensorCount(zone, 6);
    if (enemies < minEnemies) {
      minEnemies = enemies;
      found.minEnemies = &zone;
    }
    // Tested separately from the minimum, since one zone can be both, as the first one always is.
    if (enemies > maxEnemies) {
      maxEnemies = enemies;
      found.maxEnemies = &zone;
    }
    if (items < minItems) {
      minItems = items;
      found.minItems = &zone;
    }
    if (items > maxItems) {
      maxItems = items;
      found.maxItems = &zone;
    }
  }
  // Replaced in one step after the scan. A level without zones gets a set value holding four null
  // pointers, which differs from the unset state before the first call.
  zoneExtremes = found;
}

PECK_COMPONENT(LevelKnowledge) {
  type.Field("players", &LevelKnowledge::players)
      .Field("throwZones", &LevelKnowledge::throwZones)
      .Field("breadZoneFactor", &LevelKnowledge::breadZoneFactor)
      .Operation("GetZonesExtremes", &LevelKnowledge::GetZonesExtremes);
}

}  // namespace peck
