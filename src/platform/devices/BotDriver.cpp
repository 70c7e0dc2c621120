#include "platform/devices/BotDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/rendering/Camera.h"

namespace peck {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180;
constexpr float kRadToDeg = 180 / kPi;
constexpr float kSnapAngle = 45;     // what one push of the stick turns the view by
constexpr float kStepLength = 5;     // how far a step by pecking carries, as a player learns soon
constexpr int kThrustsBeforeGivingUp = 12;
constexpr float kIgnoreTime = 6;     // seconds a thing that did not answer pecks is left alone
constexpr float kPressedTime = 4;    // seconds before a pressed button is pressed again
constexpr float kMenuPause = 8;      // seconds buttons are left alone after a press that walked instead
constexpr float kMemoryTime = 8;     // seconds a thing out of view is remembered
constexpr float kPressedMemory = 12; // seconds a pressed button is remembered as pressed
constexpr float kHardestPeak = 80;   // m/s², the hardest thrust the bot makes
constexpr float kAimClearance = 0.35f; // metres between the aim line and the edge of a thing left alone
constexpr float kAimTimeout = 2;     // seconds of turning toward a thing without getting it in aim
constexpr float kLanding = 1.2f;     // metres from a thing a step toward it aims to land (beside it, in reach)
constexpr float kStayTime = 60;      // seconds in a scene before a way out is taken while no match has ended
constexpr float kUnderFeet = 0.6f;   // metres from the eye, horizontally, within which a thing is under the feet
constexpr float kLeanSide = 0.25f;   // metres the head leans aside to see past a thing in the way
constexpr float kLeanUp = 0.12f;     // metres it rises on tiptoe
constexpr float kLeanSpeed = 0.4f;   // m/s of leaning, too slow to read as a thrust
constexpr float kEnterTime = 5;      // seconds a level pad's press has to take the player into the level
constexpr float kBlackTime = 4;      // seconds of black view after which it is no scene change but a wall
constexpr float kLeanOutEvery = 1.5f;  // seconds the head tries each way out of a wall
constexpr float kLeanBack = 0.4f;    // metres the head pulls back out of a wall

// The level a pad or level button stands for, read from the number in its label ("Pad3", "Level02Pad"),
// 0 for other buttons.
int LevelNumber(std::string_view name) {
  if (name.find("Pad") == std::string_view::npos && name.find("Level") == std::string_view::npos) return 0;
  int number = 0;
  bool inDigits = false;
  for (const char c : name) {
    if (c >= '0' && c <= '9') {
      number = (inDigits ? number * 10 : 0) + (c - '0');
      inDigits = true;
      if (number > 99) return 0;
    } else {
      inDigits = false;
    }
  }
  return number;
}

// A pad showing its lock: a player reads it as not open yet.
bool ShowsLock(const SceneObject& object) {
  for (const Transform* child : object.transform().Children())
    if (child->sceneObject().Name() == "Lock" && ViewQuery::ShowsItself(child->sceneObject())) return true;
  return false;
}

bool Lower(char c) { return c >= 'a' && c <= 'z'; }

// Whether `word` appears in `name` as a word of its own: "StartButton", "Start (1)" and "start" have
// "Start"/"start", "Player" does not have "Play", nor "Restart" "start".
bool HasWord(std::string_view name, std::string_view word) {
  for (std::size_t at = name.find(word); at != std::string_view::npos; at = name.find(word, at + 1)) {
    const bool starts = at == 0 || !Lower(word.front()) || !Lower(name[at - 1]);
    const std::size_t end = at + word.size();
    const bool ends = end == name.size() || !Lower(name[end]);
    if (starts && ends) return true;
  }
  return false;
}

int FramesOf(float seconds, float dt, int least) {
  return std::max(least, static_cast<int>(std::lround(seconds / dt)));
}

}  // namespace

BotDriver::BotDriver(std::uint64_t seed) : random_(seed) {
  // What a look and a choice fill, with room for a crowd in view, so that play does not grow them.
  seen_.reserve(view_.most);
  candidates_.reserve(view_.most);
  memory_.reserve(4 * view_.most);
  holders = {"Grandma"};
  avoid = {"Reset", "Cheat", "Wipe", "Delete", "Quit", "StereoMono", "Mono", "Stereo"};
  // Buttons by what their labels say: starting and going on first, leaving next, the rest after.
  interests = {
      {"start", {}, {"Start", "Play", "Next", "Continue"}, 6, true},
      {"leave", {}, {"Exit", "Back"}, 5, true},
      {"button", {}, {"Button", "button", "Pad", "LevelSelector", "Replay", "Retry"}, 4, true},
      {"bread", {"bread"}, {"Bread"}, 3, false},
      {"pickup", {"treat", "powerup"}, {"Clock", "PowerUp", "Turbo", "Hammer"}, 3, false},
      {"target", {}, {"Target"}, 3, false},
      {"pigeon", {"pigeon", "enemy"}, {}, 1, false},
  };
}

std::string_view BotDriver::Goal() const {
  if (goal_.IsNull() || goalKind_ < 0 || goalKind_ >= static_cast<int>(interests.size())) return {};
  return interests[static_cast<std::size_t>(goalKind_)].kind;
}

int BotDriver::Classify(const SceneObject& object) const {
  // Labels a player would not press: seen (so as not to peck them by mistake), never a goal.
  const Transform* root = &object.transform();
  for (;;) {
    for (const std::string& word : avoid)
      if (HasWord(root->sceneObject().Name(), word)) return AvoidedKind();
    if (!root->Parent()) break;
    root = root->Parent();
  }
  const std::string& rootTag = root->sceneObject().Tag();
  for (std::size_t i = 0; i < interests.size(); ++i) {
    const Interest& interest = interests[i];
    bool match = false;
    for (const std::string& tag : interest.tags) match = match || object.CompareTag(tag) || rootTag == tag;
    for (const std::string& name : interest.names) match = match || HasWord(object.Name(), name);
    if (!match) continue;
    // Something the grandma holds (in her hand, ready to throw) is hers until it comes loose.
    if (!interest.menu)
      for (const Transform* up = object.transform().Parent(); up; up = up->Parent())
        for (const std::string& holder : holders)
          if (HasWord(up->sceneObject().Name(), holder)) return -1;
    return static_cast<int>(i);
  }
  return -1;
}

void BotDriver::Sample(long /*frame*/, DeviceFrame& out) {
  const World* world = World::CurrentOrNull();
  float dt = world ? world->time().unscaledDeltaTime : 0;
  if (!(dt > 0)) dt = 1.0f / 72;

  const Camera* camera = Camera::Main();
  const Transform* eye = camera ? &camera->transform() : nullptr;
  if (!started_) {
    started_ = true;
    rest_ = eye ? eye->LocalPosition() : out.head.position;
  }

  out.worn = true;
  out.back = false;
  out.thumbstick = {stickFrames_ > 0 ? static_cast<float>(stick_) : 0.0f, 0};
  if (stickFrames_ > 0) --stickFrames_;
  turnPause_ -= dt;
  menuPause_ -= dt;
  if (pressCheck_ > 0 && (pressCheck_ -= dt) <= 0 && eye &&
      Vector3::Distance(eye->Position(), pressedAt_) > 1.0f)
    menuPause_ = kMenuPause;
  // Whether pecks walk in this scene (they do not in a menu): a thrust that carried the eye a good way.
  if (eye) eyeAt_ = eye->Position();
  if (thrustCheck_ > 0 && (thrustCheck_ -= dt) <= 0 && eye && Vector3::Distance(eyeAt_, thrustFrom_) > 1.0f)
    walksHere_ = true;
  for (auto* list : {&ignored_, &pressed_})
    for (auto it = list->begin(); it != list->end();) it = (it->second -= dt) <= 0 ? list->erase(it) : it + 1;
  // A level pad's press has taken once the view goes black for the scene change or the pad is gone with
  // the level selection.
  if (enteringLevel_ > 0) {
    if (covered_ || !ResolveObject(enteringPad_)) {
      Entered(enteringLevel_);
      enteringLevel_ = 0;
    } else if ((enteringLeft_ -= dt) <= 0) {
      enteringLevel_ = 0;
    }
  }

  float accel = 0;
  yawRate_ = pitchRate_ = 0;
  if (phase_ == Phase::Aim || phase_ == Phase::Return) {
    if (eye) {
      lookTimer_ -= dt;
      if (lookTimer_ <= 0) {
        Look(*eye);
        lookTimer_ = lookEvery;
      } else {
        // Between looks, what was seen may have been destroyed: it is no longer there to aim at.
        seen_.erase(std::remove_if(seen_.begin(), seen_.end(),
                                   [](const VisibleObject& v) { return ResolveObject(v.id) != v.object; }),
                    seen_.end());
      }
      sinceReveal_ = covered_ ? 0 : sinceReveal_ + dt;
      if (covered_) {
        walksHere_ = false;
        // The view is black (a scene changing): a player waits, head up, and turns nothing. Black for
        // longer than a scene change takes, the head is in a wall: the player pulls it back out, trying
        // back, back and aside, and up in turn.
        wantYaw_ = wantPitch_ = 0;
        goal_ = {};
        goalKind_ = -1;
        if ((blackFor_ += dt) > kBlackTime) {
          const Vector3 ways[] = {{0, 0, -kLeanBack}, {-kLeanSide, 0, -kLeanBack}, {kLeanSide, 0, -kLeanBack},
                                  {0, kLeanUp, -kLeanBack}};
          wantOutOfWall_ = ways[static_cast<int>((blackFor_ - kBlackTime) / kLeanOutEvery) % 4];
        }
      } else {
        // Out of a wall the head stays where it came out, or it would go straight back in; the next scene
        // puts the player somewhere new, and the head stands straight again.
        if (blackFor_ > 0 && blackFor_ <= kBlackTime) wantOutOfWall_ = {};
        blackFor_ = 0;
        Decide(*eye, dt);
      }
    }
    TurnHead(dt);
  }
  if (phase_ == Phase::Thrust || phase_ == Phase::Return)
    accel = peak_ * std::sin(2 * kPi * (static_cast<float>(phaseFrame_) + 0.5f) / static_cast<float>(phaseLength_));
  speed_ += accel * dt;
  offset_ += speed_ * dt;

  if (phase_ != Phase::Aim && ++phaseFrame_ >= phaseLength_) {
    if (phase_ == Phase::Settle) {
      phase_ = Phase::Thrust;
      phaseLength_ = thrustLength_;
    } else if (phase_ == Phase::Thrust) {
      // The head has come to rest ahead of where it was (the discrete sine leaves a little speed, dropped
      // here); it drifts back over one sine period of acceleration that brings it back exactly and is too
      // gentle for the detector to take as a thrust.
      phase_ = Phase::Return;
      phaseLength_ = FramesOf(returnTime, dt, 4);
      const float t = static_cast<float>(phaseLength_) * dt;
      speed_ = 0;
      peak_ = -offset_ * 2 * kPi / (t * t);
    } else {
      phase_ = Phase::Aim;
      speed_ = offset_ = 0;  // back at rest
    }
    phaseFrame_ = 0;
  }

  const Quaternion rotation = Quaternion::Euler(pitch_, yaw_, 0);
  out.head.rotation = rotation;
  if (phase_ == Phase::Aim) {
    // Leaning moves the head's rest position slowly; after a while the head stands straight again.
    const Vector3 toward = wantLean_ - lean_;
    const float step = kLeanSpeed * dt;
    lean_ = toward.Magnitude() <= step ? wantLean_ : lean_ + toward.Normalized() * step;
    const Vector3 pull = wantOutOfWall_ - outOfWall_;
    outOfWall_ = pull.Magnitude() <= step ? wantOutOfWall_ : outOfWall_ + pull.Normalized() * step;
  }
  out.head.position = rest_ + outOfWall_ + lean_ + Vector3::Forward() * offset_;
  // The head accelerates along the rig's forward axis; the headset reports that in its own axes, with z
  // toward the back of the head.
  const Vector3 local = Quaternion::Inverse(rotation) * (Vector3::Forward() * accel);
  out.head.acceleration = {local.x, local.y, -local.z};
  out.head.angularVelocity = {pitchRate_ * kDegToRad, yawRate_ * kDegToRad, 0};
}

namespace {

// Whether the head-locked display (what hangs on the eye) shows a piece of this name: the match's end sign
// ("Stop"), the black cover of a scene change ("Fader").
bool DisplayShows(const Transform& t, std::string_view name) {
  for (const Transform* child : t.Children()) {
    const SceneObject& o = child->sceneObject();
    if (!o.ActiveInHierarchy()) continue;
    const Vector3 scale = child->LossyScale();
    if (std::fabs(scale.x) < 0.01f || std::fabs(scale.y) < 0.01f) continue;
    if (o.Name() == name && ViewQuery::Shows(o)) return true;
    if (DisplayShows(*child, name)) return true;
  }
  return false;
}

}  // namespace

void BotDriver::Look(const Transform& eye) {
  matchOver_ = DisplayShows(eye, "Stop");
  covered_ = DisplayShows(eye, "Fader");
  view_.Look(eye, [this](const SceneObject& o) { return Classify(o); }, seen_);
  // Remember what was seen for a while, so that a thing walked past or turned away from is looked for
  // again; forget what should be in view now but is not (eaten, gone).
  for (Memory& m : memory_) m.age += lookEvery;
  const Vector3 from = eye.Position();
  const Vector3 forward = eye.Forward();
  memory_.erase(std::remove_if(memory_.begin(), memory_.end(),
                               [&](const Memory& m) {
                                 if (m.age > kMemoryTime) return true;
                                 const Vector3 toward = m.point - from;
                                 const bool inView = Vector3::Angle(forward, toward) < view_.halfAngle * 0.8f &&
                                                     toward.Magnitude() < view_.range;
                                 return inView && m.age > 0.5f * lookEvery + 1e-4f;
                               }),
                memory_.end());
  for (const VisibleObject& seen : seen_) {
    auto it = std::find_if(memory_.begin(), memory_.end(), [&](const Memory& m) { return m.id == seen.id; });
    if (it == memory_.end()) {
      memory_.push_back({seen.id, seen.kind, seen.point, 0});
    } else {
      it->point = seen.point;
      it->age = 0;
    }
  }
}

bool BotDriver::ClearAim(Vector3 eye, const VisibleObject& goal, Vector3& aim) const {
  // How far the line from the eye to `point` passes from the nearest thing left alone in front of the
  // goal, less that thing's own size.
  auto clearance = [&](Vector3 point) {
    const Vector3 line = (point - eye).Normalized();
    float least = 1e9f;
    for (const VisibleObject& seen : seen_) {
      if (seen.kind != AvoidedKind() || seen.distance > goal.distance + 0.5f) continue;
      const Vector3 v = seen.point - eye;
      const float along = Vector3::Dot(v, line);
      if (along <= 0) continue;
      const float size = std::max(seen.extents.x, seen.extents.z);
      least = std::min(least, (v - line * along).Magnitude() - size);
    }
    return least;
  };
  const Vector3 e = goal.extents * 0.7f;
  const Vector3 offsets[] = {{0, 0, 0},     {e.x, 0, 0},    {-e.x, 0, 0},    {0, 0, e.z},     {0, 0, -e.z},
                             {e.x, 0, e.z}, {e.x, 0, -e.z}, {-e.x, 0, e.z}, {-e.x, 0, -e.z}, {0, e.y, 0}};
  float best = -1e9f;
  for (const Vector3& offset : offsets) {
    const float c = clearance(goal.point + offset);
    if (c > best + 1e-3f) {
      best = c;
      aim = goal.point + offset;
    }
    if (c >= 1e8f) break;  // nothing left alone anywhere near: the centre will do
  }
  return best >= kAimClearance;
}

int BotDriver::PressCount(const std::string& name) const {
  for (const auto& [pressed, count] : pressCounts_)
    if (pressed == name) return count;
  return 0;
}

int BotDriver::TurnsUntil(int level) const {
  const std::size_t count = levels.size();
  for (std::size_t step = 0; step < count; ++step)
    if (levels[(levelTurn_ + step) % count] == level) return static_cast<int>(step);
  return -1;
}

void BotDriver::Entered(int level) {
  const int step = TurnsUntil(level);
  if (step >= 0) levelTurn_ = (levelTurn_ + static_cast<std::size_t>(step) + 1) % levels.size();
}

bool BotDriver::Skipped(ObjectId id, int kind) const {
  if (kind == AvoidedKind()) return true;
  if (interests[static_cast<std::size_t>(kind)].menu && menuPause_ > 0) return true;
  // After the match only the screen's buttons do anything.
  if (matchOver_ && !interests[static_cast<std::size_t>(kind)].menu) return true;
  // A player does not walk out of a level soon after arriving, unless its match is over (a level whose
  // match has no end is played a good while first).
  if (!matchOver_ && sinceReveal_ < kStayTime && interests[static_cast<std::size_t>(kind)].kind == "leave") return true;
  return std::any_of(ignored_.begin(), ignored_.end(), [&](const auto& i) { return i.first == id; });
}

bool BotDriver::RidesWithRig(const Transform& eye, const SceneObject& object) {
  const Transform* rig = eye.Parent();
  for (const Transform* t = object.transform().Parent(); rig && t; t = t->Parent())
    if (t == rig) return true;
  return false;
}

void BotDriver::FaceToward(const Transform& eye, Vector3 point) {
  const Transform* rig = eye.Parent();
  const Quaternion rigRotation = rig ? rig->Rotation() : Quaternion::Identity();
  const Vector3 v = Quaternion::Inverse(rigRotation) * (point - eye.Position());
  const float yaw = std::atan2(v.x, v.z) * kRadToDeg;
  const float pitch = std::atan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kRadToDeg;
  wantPitch_ = std::clamp(pitch, -maxPitch, maxPitch);
  if (std::fabs(yaw) > maxHeadYaw) {
    wantYaw_ = 0;
    if (phase_ == Phase::Aim && turnPause_ <= 0 && stickFrames_ == 0) Snap(yaw > 0 ? 1 : -1);
  } else {
    wantYaw_ = yaw;
  }
}

void BotDriver::Decide(const Transform& eye, float dt) {
  headYawLimit_ = maxHeadYaw;
  // Now and then a player looks up and ahead from what they are doing, and notices what has come up
  // (a menu after the match, a pickup); buttons then win over the task at hand.
  glanceTimer_ -= dt;
  if (glanceTimer_ <= 0 && phase_ == Phase::Aim) {
    glanceTimer_ = random_.Range(glanceEvery * 0.5f, glanceEvery * 1.5f);
    glanceLeft_ = 0.35f;
    // Every third glance is a look behind, unless the bot is busy with something: the view turns half round
    // and the bot carries on from there.
    if (++glances_ % 3 == 0 && goal_.IsNull()) {
      turnAroundLeft_ = static_cast<int>(180 / kSnapAngle);
      turnAroundWay_ = random_.Value() < 0.5f ? -1 : 1;
    }
  }
  if (turnAroundLeft_ > 0) {
    wantYaw_ = 0;
    wantPitch_ = 0;
    if (phase_ == Phase::Aim && stickFrames_ == 0 && turnPause_ <= 0) {
      Snap(turnAroundWay_);
      --turnAroundLeft_;
    }
    return;
  }
  if (glanceLeft_ > 0) {
    glanceLeft_ -= dt;
    wantYaw_ = 0;
    wantPitch_ = 0;
    lookTimer_ = std::min(lookTimer_, 0.0f);  // look as soon as the head is up
    if (std::fabs(pitch_) > 5 || std::fabs(yaw_) > 5 || glanceLeft_ > 0.2f) return;
    glanceLeft_ = 0;
  }
  // Choose: the current goal while it is in view and nothing more important is, else the most important
  // thing in view, nearest first, now and then another one of the same importance.
  // Among buttons of one importance, the ones pressed least often in this run come first (a level pad
  // played already waits behind the next one).
  // Level pads that show as open rank by their level, the furthest first (the next level to play); with
  // levels to play in turn, the pad whose turn comes soonest ranks above them all.
  auto rank = [&](const VisibleObject& seen) {
    const Interest& interest = interests[static_cast<std::size_t>(seen.kind)];
    if (!interest.menu) return interest.priority * 100000;
    const std::string& name = seen.object->Name();
    const int level = LevelNumber(name);
    const int turns = level > 0 ? TurnsUntil(level) : -1;
    const int order = turns >= 0 ? 10000 + (100 - std::min(turns, 99)) * 10 : level * 10;
    return interest.priority * 100000 + order - std::min(PressCount(name), 9);
  };
  // With levels to play in turn, a level pad's press is given time to take before another pad is pressed:
  // one that did not take is pressed again, harder, rather than its turn passed over.
  auto skipped = [&](const VisibleObject& seen) {
    if (Skipped(seen.id, seen.kind)) return true;  // also every kind left alone, which has no interest
    if (!interests[static_cast<std::size_t>(seen.kind)].menu) return false;
    return ShowsLock(*seen.object) || (!levels.empty() && enteringLevel_ > 0 && !(seen.id == enteringPad_) &&
                                       LevelNumber(seen.object->Name()) > 0);
  };
  const VisibleObject* best = nullptr;
  const VisibleObject* current = nullptr;
  int bestRank = -1;
  for (const VisibleObject& seen : seen_) {
    if (skipped(seen)) continue;
    const int r = rank(seen);
    if (seen.id == goal_) current = &seen;
    if (r > bestRank) {
      bestRank = r;
      best = &seen;
    }
  }
  const VisibleObject* goal = nullptr;
  if (current && rank(*current) >= bestRank) {
    goal = current;
  } else if (best) {
    goal = best;
    if (random_.Value() < 0.2f) {
      std::vector<const VisibleObject*>& same = candidates_;
      same.clear();
      for (const VisibleObject& seen : seen_)
        if (!skipped(seen) && rank(seen) == bestRank) same.push_back(&seen);
      goal = same[static_cast<std::size_t>(random_.Range(0, static_cast<int>(same.size())))];
    }
  }
  if (!goal) {
    goal_ = {};
    goalKind_ = -1;
    // Nothing in view: look for the most important thing seen lately, else wander.
    const Memory* recalled = nullptr;
    for (const Memory& m : memory_) {
      if (Skipped(m.id, m.kind)) continue;
      const int priority = interests[static_cast<std::size_t>(m.kind)].priority;
      if (!recalled || priority > interests[static_cast<std::size_t>(recalled->kind)].priority ||
          (priority == interests[static_cast<std::size_t>(recalled->kind)].priority && m.age < recalled->age))
        recalled = &m;
    }
    if (recalled) {
      wander_ = Wander::None;
      FaceToward(eye, recalled->point);
      return;
    }
    if (matchOver_) {
      // The match is over and no button is in view: look round for the screen without walking, left, right
      // and up, then turn the view and look again.
      wander_ = Wander::None;
      static constexpr float kSweep[][2] = {{-40, 10}, {40, 10}, {0, -25}, {0, 10}};
      const float* look = kSweep[searchStep_ % 4];
      wantYaw_ = look[0];
      wantPitch_ = look[1];
      if (phase_ == Phase::Aim && stickFrames_ == 0 && turnPause_ <= 0 && std::fabs(yaw_ - wantYaw_) < 2 &&
          std::fabs(pitch_ - wantPitch_) < 2) {
        if (++searchStep_ % 4 == 0) Snap(1);
        turnPause_ = 0.3f;
      }
      return;
    }
    Wandering(eye, dt);
    return;
  }
  if (!(goal->id == goal_)) {
    goalThrusts_ = 0;
    aimTime_ = 0;
  }
  // A thing the head does not get in aim for a while (right under the feet, where the view swings round at
  // every turn) is left for a while.
  if (phase_ == Phase::Aim && (aimTime_ += dt) > kAimTimeout) {
    ignored_.emplace_back(goal->id, kIgnoreTime);
    goal_ = {};
    goalKind_ = -1;
    aimTime_ = 0;
    return;
  }
  goal_ = goal->id;
  goalKind_ = goal->kind;
  wander_ = Wander::None;
  const Interest& interest = interests[static_cast<std::size_t>(goal->kind)];

  // The point to aim at: the goal's centre, or another part of it when the line to the centre passes
  // something the bot leaves alone (the peck goes to whatever the aim meets first). With no clear part,
  // the goal is left for a while.
  // A button half hidden behind one left alone is reached by leaning the head aside or up, as a player
  // leans round a thing in the way.
  const Transform* rigOfEye = eye.Parent();
  const Quaternion rigTurn = rigOfEye ? rigOfEye->Rotation() : Quaternion::Identity();
  Vector3 aim;
  if (!ClearAim(eye.Position(), *goal, aim)) {
    if (interest.menu && lean_ == wantLean_) {
      const Vector3 leans[] = {{0, kLeanUp, 0}, {kLeanSide, 0, 0}, {-kLeanSide, 0, 0}, {kLeanSide, kLeanUp, 0},
                               {-kLeanSide, kLeanUp, 0}};
      for (const Vector3& lean : leans) {
        if (lean == lean_) continue;
        if (ClearAim(eye.Position() + rigTurn * (lean - lean_), *goal, aim)) {
          wantLean_ = lean;
          return;
        }
      }
    }
    if (lean_ != wantLean_) return;  // still leaning over
    ignored_.emplace_back(goal_, kIgnoreTime);
    goal_ = {};
    goalKind_ = -1;
    wantLean_ = {};
    return;
  }
  if (!interest.menu) wantLean_ = {};
  if (lean_ != wantLean_) return;

  // Where the goal lies for the head: yaw and pitch in the rig, the head camera's parent.
  const Transform* rig = eye.Parent();
  const Quaternion rigRotation = rig ? rig->Rotation() : Quaternion::Identity();
  const Vector3 v = Quaternion::Inverse(rigRotation) * (aim - eye.Position());
  const float flat = std::sqrt(v.x * v.x + v.z * v.z);
  float yaw = std::atan2(v.x, v.z) * kRadToDeg;
  float pitch = std::atan2(-v.y, flat) * kRadToDeg;
  if (!interest.menu && flat < kUnderFeet) {
    // Right at the feet, where the neck cannot bend to it: step away and come back to it from there.
    wantYaw_ = yaw_;
    wantPitch_ = 0;
    if (phase_ == Phase::Aim && stickFrames_ == 0 && turnPause_ <= 0 && std::fabs(pitch_) < aimTolerance) {
      StartThrust(false, true, dt);
      aimTime_ = 0;
    }
    return;
  }
  // A button out of reach in a scene where pecks walk (an exit sign across the level) is walked to, unless it
  // hangs on the rig and comes along.
  const bool walk = (!interest.menu || (walksHere_ && !RidesWithRig(eye, *goal->object))) && goal->distance > reach;
  if (walk) {
    pitch = std::clamp(pitch, -10.0f, 25.0f);  // look ahead while walking, not at the feet
    // A step carries a fixed length: toward a thing nearer than that it is taken a little to one side, so
    // that it ends beside the thing, in reach, rather than on top of it or past it.
    const float cosine = (kStepLength * kStepLength + flat * flat - kLanding * kLanding) / (2 * kStepLength * flat);
    if (cosine < 1) {
      const float side = std::acos(std::max(cosine, -1.0f)) * kRadToDeg;
      yaw = std::fabs(yaw + side) < std::fabs(yaw - side) ? yaw + side : yaw - side;
    }
  }

  // A thing that hangs on the rig itself (a menu panel) turns along with a snap turn, so turning the view
  // never brings it ahead: the bot turns its head (and body) toward it as far as it takes.
  headYawLimit_ = RidesWithRig(eye, *goal->object) ? 180.0f : maxHeadYaw;
  if (std::fabs(yaw) > headYawLimit_) {
    // Too far to the side for the neck: face forward and turn the view.
    wantYaw_ = 0;
    wantPitch_ = std::clamp(pitch, -maxPitch, maxPitch);
    if (phase_ == Phase::Aim && turnPause_ <= 0) Snap(yaw > 0 ? 1 : -1);
    return;
  }
  wantYaw_ = yaw;
  wantPitch_ = std::clamp(pitch, -maxPitch, maxPitch);
  if (phase_ != Phase::Aim || stickFrames_ > 0 || turnPause_ > 0) return;
  const bool aimed = std::fabs(wantYaw_ - yaw_) < aimTolerance && std::fabs(wantPitch_ - pitch_) < aimTolerance;
  if (!aimed) return;
  if (++goalThrusts_ > kThrustsBeforeGivingUp) {
    ignored_.emplace_back(goal_, kIgnoreTime);
    goal_ = {};
    goalKind_ = -1;
    return;
  }
  const bool hard = !walk && (interest.menu || random_.Value() < hardChance);
  StartThrust(hard, walk, dt);
  aimTime_ = 0;
  if (interest.menu && !walk) {
    // A button still there after being pressed did not take the press: the next presses are harder, as a
    // player pecks harder at a menu that does not answer.
    const bool again = std::any_of(pressed_.begin(), pressed_.end(), [&](const auto& p) { return p.first == goal_; });
    if (again) hardPeak = std::min(hardPeak * 1.3f, kHardestPeak);
    pressed_.emplace_back(goal_, kPressedMemory);
    if (const SceneObject* button = goal->object) {
      auto it = std::find_if(pressCounts_.begin(), pressCounts_.end(),
                             [&](const auto& p) { return p.first == button->Name(); });
      if (it == pressCounts_.end())
        pressCounts_.emplace_back(button->Name(), 1);
      else
        ++it->second;
      if (const int level = LevelNumber(button->Name()); level > 0) {
        enteringPad_ = goal_;
        enteringLevel_ = level;
        enteringLeft_ = kEnterTime;
      }
    }
    // A pressed button has done its part; it is pressed again only if it is still there a while later.
    // If the press carried the player forward instead, the buttons are not live now: leave them for a while.
    ignored_.emplace_back(goal_, kPressedTime);
    pressedAt_ = eye.Position();
    pressCheck_ = 0.5f;
    goal_ = {};
    goalKind_ = -1;
  }
}

void BotDriver::Wandering(const Transform& eye, float dt) {
  wanderTime_ -= dt;
  if (wander_ == Wander::None || wanderTime_ <= 0) {
    const float roll = random_.Value();
    if (roll < 0.4f) {
      wander_ = Wander::Look;
      wantYaw_ = random_.Range(-maxHeadYaw, maxHeadYaw);
      wantPitch_ = random_.Range(-5.0f, 35.0f);
      wanderTime_ = random_.Range(0.3f, 0.9f);
    } else if (roll < 0.65f) {
      wander_ = Wander::Turn;
      wanderTime_ = 0.3f;
    } else {
      wander_ = Wander::Walk;
      wantYaw_ = 0;
      wantPitch_ = random_.Range(0.0f, 10.0f);
      wanderTime_ = 2;
    }
  }
  if (phase_ != Phase::Aim || stickFrames_ > 0 || turnPause_ > 0) return;
  if (wander_ == Wander::Turn) {
    Snap(random_.Value() < 0.5f ? -1 : 1);
    wander_ = Wander::None;
    return;
  }
  if (wander_ != Wander::Walk) return;
  if (std::fabs(wantYaw_ - yaw_) >= aimTolerance || std::fabs(wantPitch_ - pitch_) >= aimTolerance) return;
  // A player glances at the floor where the step would land: no floor there, or a wall in the way, and
  // the bot turns instead.
  const Transform* rig = eye.Parent();
  Vector3 ahead = (rig ? rig->Rotation() : Quaternion::Identity()) * Vector3::Forward();
  ahead.y = 0;
  ahead = ahead.Normalized();
  const Vector3 from = eye.Position();
  const Vector3 feet = from + Vector3::Down() * rest_.y;
  const Vector3 landing = feet + ahead * (kStepLength * 1.2f);
  RaycastHit hit;
  const bool blocked = Physics::Linecast(from, landing + Vector3::Up() * 0.3f, hit, LayerMask::Everything(),
                                         QueryTriggerInteraction::Ignore);
  const bool floor = Physics::Linecast(landing + Vector3::Up() * 0.3f, landing + Vector3::Down() * 1.0f, hit,
                                       LayerMask::Everything(), QueryTriggerInteraction::Ignore);
  if (blocked || !floor) {
    wander_ = Wander::Turn;
    return;
  }
  StartThrust(false, true, dt);
  wander_ = Wander::None;
}

void BotDriver::StartThrust(bool hard, bool walk, float dt) {
  phase_ = Phase::Settle;
  phaseFrame_ = -1;  // the frame of the decision is still too, but does not count
  phaseLength_ = FramesOf(settleTime, dt, 2);
  peak_ = hard ? hardPeak : peckPeak;
  thrustLength_ = FramesOf(hard ? hardTime : peckTime, dt, 2);
  wantYaw_ = yaw_;
  wantPitch_ = pitch_;
  thrustFrom_ = eyeAt_;
  thrustCheck_ = 0.6f;
  ++counts_.thrusts;
  if (hard) ++counts_.hardThrusts;
  if (walk) ++counts_.walks;
}

void BotDriver::Snap(int direction) {
  stick_ = direction;
  stickFrames_ = 2;
  turnPause_ = 0.25f;
  lookTimer_ = 0.05f;  // look again once the view has turned
  ++counts_.snapTurns;
}

void BotDriver::TurnHead(float dt) {
  // Straight toward where the head should point, at no more than the turn rate overall.
  const float dy = std::clamp(wantYaw_, -headYawLimit_, headYawLimit_) - yaw_;
  const float dp = std::clamp(wantPitch_, -maxPitch, maxPitch) - pitch_;
  const float distance = std::sqrt(dy * dy + dp * dp);
  const float step = maxTurnRate * dt;
  const float share = distance > step ? step / distance : 1.0f;
  yawRate_ = dy * share / dt;
  pitchRate_ = dp * share / dt;
  yaw_ += dy * share;
  pitch_ += dp * share;
}

}  // namespace peck
