#pragma once
// Frame time as the game reads it. Values belong to the current world.

namespace peck {

/// Clocks of the current world. "Real" time is the unscaled time the world has been stepped with: in the
/// headless runner and in tests that is simulated time, so runs are fast and reproducible.
class Time {
 public:
  /// Scaled seconds of this frame (the fixed step while a physics step runs).
  static float DeltaTime();
  /// Unscaled seconds of this frame.
  static float UnscaledDeltaTime();
  /// Scaled seconds since the world started.
  static double TimeSinceStart();
  /// Unscaled ("real") seconds since the world started.
  static double RealTimeSinceStart();
  static float TimeScale();
  /// 0 stops scaled waits and physics steps; real-time waits go on.
  static void SetTimeScale(float scale);
  /// Length of one physics step in scaled seconds.
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  /// Number of the current frame, from 1 on the first frame.
  static long FrameCount();
  /// True while the world runs physics-step calls.
  static bool InPhysicsStep();
  /// Frames per second of image-sequence capture: above 0, every frame advances time by exactly
  /// 1 / rate (unscaled), whatever the real frame time; 0 (the default) lets frames take their own time.
  static int CaptureFramerate();
  static void SetCaptureFramerate(int framesPerSecond);
};

}  // namespace peck
