/*
 * Loads animation clips from data nodes and calls the operations their events name. LoadAsset
 * checks the fields and sorts the events by time, and FireSpan depends on that order to stop
 * early. FireAnimationEvents cuts a span that runs past a looping clip's end into pieces within
 * the clip and hands them to FireSpan in playing order.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

PECK_ASSET_KIND(AnimationClip);

void AnimationEvent::Describe(RecordBuilder<AnimationEvent>& b) {
  b.Field("time", &AnimationEvent::time).Field("function", &AnimationEvent::function);
}

void AnimationClip::Describe(RecordBuilder<AnimationClip>& b) {
  b.Field("name", &AnimationClip::name)
      .Field("length", &AnimationClip::length)
      .Field("loop", &AnimationClip::loop)
      .Field("events", &AnimationClip::events);
}

bool AnimationClip::LoadAsset(AnimationClip& clip, const DataNode& node, LoadContext& c) {
  if (!node.IsMap()) {
    c.Error(node, "an animation clip is a map: {length: seconds, loop: bool, events: [...]}");
    return false;
  }
  if (!LoadFields(RecordFields<AnimationClip>(), &clip, node, c, "AnimationClip")) return false;
  // Written as a negation so that NaN is refused too. The default of 1 passes, so a failure means
  // the node held a length for Find to return.
  if (!(clip.length >= 0)) {
    c.Error(*node.Find("length"), "a clip's length must be 0 or more seconds");
    return false;
  }
  for (const AnimationEvent& e : clip.events)
    if (e.function.empty()) {
      c.Error(node, "an animation event needs a function");
      return false;
    }
  // Stable, so events with equal times fire in the order they were written.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return true;
}


namespace {

void FireSpan(SceneObject& target, const AnimationClip& clip, float from, float to) {
  for (const AnimationEvent& e : clip.events) {
    if (e.time <= from) continue;
    if (e.time > to) break;
    bool received = false;
    for (const auto& c : target.Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      // An operation that takes an argument does not count as a receiver: an event has no value to
      // pass.
      if (const OperationInfo* op = c->Type().FindOperation(e.function); op && op->argument == ArgKind::None) {
        op->invoke(*c, HookArgument{});
        received = true;
      }
    }
    if (!received) Debug::LogWarning("AnimationEvent '" + e.function + "' on clip '" + clip.Name() + "' has no receiver");
  }
}

}  // namespace

void FireAnimationEvents(SceneObject& target, const AnimationClip& clip, float from, float to) {
  if (clip.events.empty() || to == from) return;
  if (clip.loop && clip.length > 0 && to > clip.length) {
    // The span crossed the loop's end (possibly several times in a long frame).
    FireSpan(target, clip, from, clip.length);
    // With length 1, from 0.9 and to 2.3, the tail is (0.9, 1], rest starts at 1.3, one whole pass
    // leaves 0.3, and the head ends there. Starting these passes at -1 lets them include an event
    // at 0.
    float rest = to - clip.length;
    while (rest > clip.length) {
      FireSpan(target, clip, -1, clip.length);
      rest -= clip.length;
    }
    FireSpan(target, clip, -1, rest);
    return;
  }
  // The first frame of a play starts at 0 and fires an event placed at 0.
  FireSpan(target, clip, from == 0 ? -1.0f : from, to);
}

}  // namespace peck
