// Cost of the viewer's drawing: the match test level in play (bread on pedestals, the match screen, the
// head-locked display with its counters and bar) drawn at 1280x720 with Mesa's software renderer, the game
// frame run before each drawing or the world held still. Without a display it draws offscreen (EGL).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

#include "app/viewer/GlRenderer.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;
constexpr int kWidth = 1280, kHeight = 720;

// Owns the SDL window and its GL context. Open fills the members in order and may stop halfway;
// the destructor releases whatever was reached.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool Open(std::string& error) {
    // The final 0 keeps a driver already chosen in the environment. This has to precede SDL_Init,
    // which picks the driver.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return error = SDL_GetError(), false;
    // Attributes apply to windows and contexts created afterwards, so they are set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return error = SDL_GetError(), false;
    context = SDL_GL_CreateContext(window);
    if (!context) return error = SDL_GetError(), false;
    return true;
  }
  ~Window() {
    // The context goes before the window it was created for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void Run(benchmark::State& state, bool runGame) {
  // Declared first and so destroyed last: the GL context outlives the renderer below.
  Window window;
  std::string error;
  if (!window.Open(error)) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  Debug::SetEnabled(false);
  World world;
  // The null device reads as empty and discards writes, so no run depends on values kept by an
  // earlier one.
  world.Service<Preferences>().Open("/dev/null");
  SceneManager& scenes = world.Service<SceneManager>();
  scenes.SetContentFolder(PECK_CONTENT_DIR);
  // Stops at the first step that fails, so the error reported is that step's.
  if (!LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error) ||
      !AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error) ||
      !InstallHeadTrace(world, PECK_TEST_DATA_DIR "/traces/match-six-bites.csv", kDt, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (SceneLoadResult r = scenes.LoadScene(std::string(PECK_CONTENT_DIR "/test/match-level.yaml")); !r) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  viewer::GlRenderer renderer;
  // Into the match: started, counters showing, bread being eaten.
  for (int i = 0; i < 420; ++i) world.Frame(kDt);
  // The cast avoids integer division, which would give 1 instead of about 1.78.
  const float aspect = static_cast<float>(kWidth) / kHeight;
  auto draw = [&] {
    // Read at each drawing, since a game frame in between may have moved the head.
    const DeviceFrame& head = world.Service<Devices>().Readings();
    renderer.Draw(world, viewer::GlRenderer::ViewOf(world, aspect, head.head.position, head.head.rotation), kWidth,
                  kHeight);
    // Waits until GL has carried out every command, so the time includes the rasterising and not
    // just the queueing.
    glFinish();
  };
  for (int i = 0; i < 30; ++i) draw();
  bench::AllocScope scope(state);
  for (auto _ : state) {
    // Outside the scope's Frame: the game frame adds to the measured time but not to
    // allocs_per_frame, which covers the drawing alone.
    if (runGame) world.Frame(kDt);
    scope.Frame(draw);
  }
  state.counters["meshes"] = renderer.Stats().meshes + renderer.Stats().headLocked;
}

void BM_ViewerDrawMatch(benchmark::State& state) { Run(state, false); }
void BM_ViewerFrameAndDrawMatch(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_ViewerDrawMatch)->Unit(benchmark::kMillisecond);
// Every iteration moves the match on, so the fixed count makes each run cover the same stretch:
// 400 / 72, about 5.6 s of play after the warm-up.
BENCHMARK(BM_ViewerFrameAndDrawMatch)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
