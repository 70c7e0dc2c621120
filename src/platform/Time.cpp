/*
 * Forwards every clock read and write to the time record of the world that is current when the
 * call is made. Nothing is kept here, so values change as soon as another world becomes current,
 * and a world must exist before the first call.
 */
#include "platform/Time.h"

#include <cassert>

#include "platform/World.h"

namespace peck {

float Time::DeltaTime() { return World::Current().time().deltaTime; }
float Time::UnscaledDeltaTime() { return World::Current().time().unscaledDeltaTime; }
double Time::TimeSinceStart() { return World::Current().time().time; }
double Time::RealTimeSinceStart() { return World::Current().time().unscaledTime; }
float Time::TimeScale() { return World::Current().time().timeScale; }
void Time::SetTimeScale(float scale) {
  assert(scale >= 0 && "the time scale cannot be negative");
  World::Current().time().timeScale = scale;
}
float Time::FixedDeltaTime() { return World::Current().time().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  assert(seconds > 0 && "the physics step must be longer than 0");
  // The frame's physics loop copies this length before its first step, so a change made during a
  // step counts from the next frame.
  World::Current().time().fixedDeltaTime = seconds;
}
long Time::FrameCount() { return World::Current().time().frameCount; }
bool Time::InPhysicsStep() { return World::Current().time().inPhysicsStep; }
int Time::CaptureFramerate() { return World::Current().time().captureFramerate; }
void Time::SetCaptureFramerate(int framesPerSecond) {
  World::Current().time().captureFramerate = framesPerSecond > 0 ? framesPerSecond : 0;
}

}  // namespace peck
