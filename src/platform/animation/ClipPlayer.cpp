/*
 * Keeps a clock for one current clip and moves it on each Advance, firing the clip's events for
 * the span covered and then wrapping or stopping at the end. All Play overloads end in the one
 * taking a clip, which resets the clock and caches that clip's own speed. Activation puts the
 * player in the animation service's list and deactivation takes it out.
 */
#include "platform/animation/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/ServiceCount.h"
#include "platform/World.h"
#include "platform/animation/AnimationService.h"

namespace peck {

// The default clip is tried before the list, and null entries are skipped.
const AnimationClip* ClipPlayer::Find(std::string_view clipName) const {
  if (clip && clip->Name() == clipName) return clip;
  for (const AnimationClip* c : clips)
    if (c && c->Name() == clipName) return c;
  return nullptr;
}

bool ClipPlayer::Play() {
  if (!clip) return false;
  return Play(clip);
}

bool ClipPlayer::Play(std::string_view clipName) {
  const AnimationClip* c = Find(clipName);
  if (!c) {
    Debug::LogWarning("ClipPlayer on " + sceneObject().Name() + ": no clip '" + std::string(clipName) + "'");
    return false;
  }
  return Play(c);
}

// Restarts the clip even if it is already playing. A new clip joins the list so that it can later
// be found by name.
bool ClipPlayer::Play(const AnimationClip* c) {
  if (!c) return false;
  if (c != clip && std::find(clips.begin(), clips.end(), c) == clips.end()) clips.push_back(c);
  current_ = c;
  time_ = 0;
  playing_ = true;
  currentSpeed_ = ClipSpeed(c);
  // The first step may fire events placed at 0; a clip of no length ends in that step.
  return true;
}

void ClipPlayer::Stop() {
  playing_ = false;
  time_ = 0;
}

bool ClipPlayer::IsPlaying(std::string_view clipName) const {
  return playing_ && current_ && current_->Name() == clipName;
}

// Leaves the cached speed alone: Advance does nothing until the next Play, which looks it up
// again.
void ClipPlayer::Sample(const AnimationClip* c, float seconds) {
  current_ = c;
  time_ = seconds;
  playing_ = false;
}

// The cached speed has to follow a change to the current clip, as Advance reads only the cache.
void ClipPlayer::SetClipSpeed(const AnimationClip* c, float clipSpeed) {
  for (ClipSpeedEntry& e : clipSpeeds_)
    if (e.clip == c) {
      e.speed = clipSpeed;
      if (c == current_) currentSpeed_ = clipSpeed;
      return;
    }
  clipSpeeds_.push_back({c, clipSpeed});
  if (c == current_) currentSpeed_ = clipSpeed;
}

float ClipPlayer::ClipSpeed(const AnimationClip* c) const {
  for (const ClipSpeedEntry& e : clipSpeeds_)
    if (e.clip == c) return e.speed;
  return 1;
}

// Events get the end time before it is wrapped, so the span never runs backwards. At rate 1, a
// looping clip of length 1 at 0.9 stepped by 0.3 fires events for 0.9 to 1.2 and then continues
// from 0.2.
void ClipPlayer::Advance(float deltaTime) {
  if (!playing_ || !current_) return;
  const float before = time_;
  time_ += deltaTime * speed * currentSpeed_;
  FireAnimationEvents(sceneObject(), *current_, before, time_);
  if (time_ < current_->length) return;
  // A looping clip of length 0 takes the stopping branch, since fmod by 0 gives NaN.
  if (current_->loop && current_->length > 0) {
    time_ = std::fmod(time_, current_->length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void ClipPlayer::OnAttach() { counted_ = CountInService(*this, &AnimationService::clipPlayers); }
void ClipPlayer::OnDetach() { UncountInService(*this, &AnimationService::clipPlayers, counted_); }

void ClipPlayer::OnActivate() {
  sceneObject().world().Service<AnimationService>().clipPlayers.Add(this);
  if (playAutomatically && clip) Play(clip);
}

void ClipPlayer::OnDeactivate() {
  // The service may be absent here, in which case there is no list to leave.
  if (auto* service = sceneObject().world().FindService<AnimationService>()) service->clipPlayers.Remove(this);
  playing_ = false;
}

// Play is overloaded, so the casts pick which overload each operation name calls.
PECK_COMPONENT(ClipPlayer) {
  type.Field("clip", &ClipPlayer::clip)
      .Field("clips", &ClipPlayer::clips)
      .Field("playAutomatically", &ClipPlayer::playAutomatically)
      .Field("speed", &ClipPlayer::speed)
      .Operation("Play", static_cast<bool (ClipPlayer::*)()>(&ClipPlayer::Play))
      .Operation("PlayClip", static_cast<bool (ClipPlayer::*)(std::string_view)>(&ClipPlayer::Play))
      .Operation("Stop", &ClipPlayer::Stop);
}

}  // namespace peck
