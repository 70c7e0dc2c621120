#pragma once
// The bot player: a device driver that plays the game through the head and the controller alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Random.h"
#include "platform/devices/DeviceFrame.h"
#include "platform/devices/ViewQuery.h"

namespace peck {

class SceneObject;
class Transform;

/// Plays like a person wearing the headset. Each frame it looks through the head camera (the running main
/// camera) and sees what a player would see there (ViewQuery: objects in the view cone with a clear line of
/// sight, their kinds told apart by tag and name). It picks something worth pecking, turns the head toward it
/// no faster than `maxTurnRate`, snap-turns with the thumbstick when the thing lies too far to the side for
/// the neck (a thing hanging on the rig itself, which a snap turn carries along, is faced by turning the
/// head as far as it takes), holds the head still for a moment and thrusts it forward: the thrust is
/// reported as head acceleration (and the head position moves with it), so the game's own peck detector
/// decides whether it was a peck or a hard peck. Far things are walked to by pecking while nothing is in reach; with nothing
/// in view it looks around, turns or walks. Menu buttons are pecked wherever they are.
///
/// The thrust moves the head forward along the rig's level forward axis, whatever the head looks at, the
/// way a pigeon bobs its head; it lasts `peckTime` (`hardTime` for a hard one) and the head drifts back to
/// its rest position over `returnTime` with an acceleration too small to count. Every choice draws from the
/// bot's own generator, so the same seed and the same world give the same run.
class BotDriver : public DeviceDriver {
 public:
  /// A kind of thing the bot cares about: an object whose tag (or its root's tag) is one of `tags` or whose
  /// name contains one of `names` is of this kind. Higher `priority` wins; `menu` things are pecked at any
  /// distance (a menu never walks).
  struct Interest {
    std::string kind;
    std::vector<std::string> tags;
    std::vector<std::string> names;
    int priority = 0;
    bool menu = false;
  };

  /// What the bot has done so far (its own account; the game decides what came of it).
  struct Counts {
    int thrusts = 0;
    int hardThrusts = 0;
    int snapTurns = 0;
    int walks = 0;  ///< thrusts made with nothing in reach, meant as steps
  };

  explicit BotDriver(std::uint64_t seed = 1);

  std::vector<Interest> interests;  ///< by default buttons, bread and pickups, targets, pigeons
  /// Words in a name (of the object or any object above it) that mark what a player leaves alone: resets,
  /// cheats, quitting, the stereo switch.
  std::vector<std::string> avoid;
  /// Words in the name of a figure that holds things before it throws them (what it holds is not food yet).
  std::vector<std::string> holders;

  float maxTurnRate = 200;   ///< degrees per second the head turns at most
  float maxHeadYaw = 50;     ///< degrees left or right of the rig's forward before the bot snap-turns instead
  float maxPitch = 60;       ///< degrees the bot looks down or up at most
  float aimTolerance = 2;    ///< degrees of aim error accepted before a thrust
  float reach = 2.4f;        ///< metres within which a thing is pecked rather than walked to
  float peckPeak = 9;        ///< m/s², peak forward head acceleration of a peck
  float hardPeak = 25;       ///< m/s², of a hard peck; raised when a pressed button does not answer
  float peckTime = 0.11f;    ///< seconds of a peck's thrust
  float hardTime = 0.055f;   ///< seconds of a hard peck's thrust
  float returnTime = 0.5f;   ///< seconds the head takes to drift back after a thrust
  float settleTime = 0.04f;  ///< seconds the head holds still before a thrust
  float hardChance = 0.3f;   ///< share of pecks at things made hard
  float lookEvery = 0.05f;   ///< seconds between looks through the camera
  float glanceEvery = 4;     ///< seconds between glances up and ahead, on average; every third looks behind
  /// Levels to play in turn from the level selection, by number (a number may come more than once). The bot
  /// goes for the open pad that comes next in this list after the level it entered last, and moves on once a
  /// press has taken it into a level (the view goes black or the pad goes away). Pads of levels not in the
  /// list are pressed only when no listed one is open. Empty: the furthest open pad first, the next level a
  /// player would play.
  std::vector<int> levels;

  void Sample(long frame, DeviceFrame& out) override;

  const Counts& counts() const { return counts_; }
  /// What the latest look saw (kinds index `interests`; one past the end marks a thing left alone).
  const std::vector<VisibleObject>& Seen() const { return seen_; }
  /// The kind of the thing the bot is after, or "" while it has none.
  std::string_view Goal() const;
  /// The thing the bot is after (null while it has none).
  ObjectId GoalId() const { return goal_; }
  /// Whether the latest look saw the match's end sign on the head-locked display.
  bool MatchOver() const { return matchOver_; }
  /// Where the bot has got to in `levels`: the index of the entry it plays next.
  std::size_t LevelTurn() const { return levelTurn_; }

 private:
  enum class Phase { Aim, Settle, Thrust, Return };
  enum class Wander { None, Look, Walk, Turn };

  int Classify(const SceneObject& object) const;
  void Look(const Transform& eye);
  void Decide(const Transform& eye, float dt);
  void Wandering(const Transform& eye, float dt);
  void StartThrust(bool hard, bool walk, float dt);
  void Snap(int direction);
  bool Skipped(ObjectId id, int kind) const;
  int PressCount(const std::string& name) const;
  /// How many entries of `levels` from the current turn on the first one for `level` is (-1: not listed).
  int TurnsUntil(int level) const;
  void Entered(int level);
  bool ClearAim(Vector3 eye, const VisibleObject& goal, Vector3& aim) const;
  /// The kind given to things the bot leaves alone (one past the interests).
  int AvoidedKind() const { return static_cast<int>(interests.size()); }
  void FaceToward(const Transform& eye, Vector3 point);
  static bool RidesWithRig(const Transform& eye, const SceneObject& object);
  void TurnHead(float dt);

  RandomGenerator random_;
  ViewQuery view_;
  std::vector<VisibleObject> seen_;
  Counts counts_;

  bool started_ = false;
  Vector3 rest_;          // the head's rest position in the rig
  Vector3 lean_, wantLean_;  // how far the head leans from its rest position, and where it is leaning to
  float offset_ = 0;      // how far the head is ahead of its rest position, metres
  float speed_ = 0;       // forward speed of the head, m/s
  float yaw_ = 0, pitch_ = 0;          // the head's rotation in the rig, degrees
  float headYawLimit_ = 50;            // how far the head turns from the rig's forward for the current goal
  float wantYaw_ = 0, wantPitch_ = 0;  // where the head is turning to
  float yawRate_ = 0, pitchRate_ = 0;  // degrees per second this frame

  Phase phase_ = Phase::Aim;
  int phaseFrame_ = 0;
  int phaseLength_ = 0;
  int thrustLength_ = 0;
  float peak_ = 0;
  float lookTimer_ = 0;

  ObjectId goal_;
  int goalKind_ = -1;
  int goalThrusts_ = 0;                                // thrusts at the current goal so far
  std::vector<std::pair<ObjectId, float>> ignored_;   // things left alone for a while, seconds left
  std::vector<std::pair<ObjectId, float>> pressed_;   // buttons pressed lately, seconds left
  std::vector<std::pair<std::string, int>> pressCounts_;  // presses of buttons by name in this run
  std::vector<const VisibleObject*> candidates_;

  struct Memory {
    ObjectId id;
    int kind = -1;
    Vector3 point;
    float age = 0;  // seconds since last seen
  };
  std::vector<Memory> memory_;

  Vector3 eyeAt_;         // where the eye is this frame
  Vector3 thrustFrom_;    // where the eye was at the last thrust
  float thrustCheck_ = 0; // seconds until the bot looks whether that thrust carried it
  bool walksHere_ = false;  // a thrust has carried the player since the view was last black
  Vector3 pressedAt_;     // where the eye was at the last button press
  float pressCheck_ = 0;  // seconds until the bot looks whether that press walked instead
  float menuPause_ = 0;   // seconds left of leaving the buttons alone
  std::size_t levelTurn_ = 0;  // the entry of `levels` to play next
  ObjectId enteringPad_;       // the level pad pressed last, until its press has taken or been given up
  int enteringLevel_ = 0;      // its level
  float enteringLeft_ = 0;     // seconds left to see whether that press took

  int stick_ = 0;        // thumbstick direction being held (-1, 0, 1)
  int stickFrames_ = 0;  // frames left to hold it
  float turnPause_ = 0;  // seconds before the next snap-turn or look

  float glanceTimer_ = 2;  // seconds to the next glance
  float glanceLeft_ = 0;   // seconds left of the current glance
  int glances_ = 0;
  int turnAroundLeft_ = 0;  // snap-turns left of a look behind
  int turnAroundWay_ = 1;

  float aimTime_ = 0;       // seconds spent turning toward the current goal since the last thrust
  bool matchOver_ = false;  // the display shows the match's end sign
  bool covered_ = false;    // the display's black cover is drawn
  float sinceReveal_ = 0;   // seconds since the view last came out of black
  float blackFor_ = 0;      // seconds the view has been black
  Vector3 outOfWall_, wantOutOfWall_;  // how far the head has pulled back out of a wall, and where to
  int searchStep_ = 0;      // where the look round for the match screen's buttons has got to

  Wander wander_ = Wander::None;
  float wanderTime_ = 0;
};

}  // namespace peck
