// The OpenXR driver's share of a frame, through the system's loader and the project's test runtime (a
// headless session on its simulated 90 Hz clock, the head turning and the controllers synced every frame):
// the driver's sample alone, and whole frames of the rig's test scene driven by it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/openxr/OpenXRDriver.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace {

using namespace peck;

constexpr float kDt = 1.0f / 90;

std::unique_ptr<OpenXRDriver> OpenTestRuntime(benchmark::State& state) {
  setenv("XR_RUNTIME_JSON", PECK_XR_TEST_RUNTIME, 1);
  std::string error;
  std::unique_ptr<OpenXRDriver> driver = OpenXRDriver::Open({}, error);
  if (!driver) state.SkipWithError(error.c_str());
  return driver;
}

void BM_OpenXRSample(benchmark::State& state) {
  World world;
  std::unique_ptr<OpenXRDriver> driver = OpenTestRuntime(state);
  if (!driver) return;
  DeviceFrame readings;
  long frame = 0;
  for (int i = 0; i < 90; ++i) driver->Sample(++frame, readings);  // the session reaches focus
  bench::AllocScope scope(state);
  for (auto _ : state) scope.Frame([&] { driver->Sample(++frame, readings); });
}
BENCHMARK(BM_OpenXRSample);

void BM_OpenXRRigFrame(benchmark::State& state) {
  Debug::SetEnabled(false);
  Preferences::SetDefaultFile("/dev/null");
  World world;
  if (!bench::LoadContent(state, world)) return;
  if (!bench::LoadScene(state, world, "test/peck-target.yaml")) return;
  std::unique_ptr<OpenXRDriver> driver = OpenTestRuntime(state);
  if (!driver) return;
  world.Service<Devices>().SetDriver(std::move(driver));
  for (int i = 0; i < 90; ++i) world.Frame(kDt);
  bench::AllocScope scope(state);
  for (auto _ : state) scope.Frame([&] { world.Frame(kDt); });
}
BENCHMARK(BM_OpenXRRigFrame);

}  // namespace

BENCHMARK_MAIN();
