/*
 * Runs the game in an SDL window: RunViewer routes log output and calls RunWith, which sets up
 * window, world, input, sound and capture, then loops. Each pass gathers input, advances the world
 * by one frame, draws it, writes requested screenshots, lays the overlay on top and swaps. Game
 * time moves by a set step per frame, while the wall clock decides only when an interactive frame
 * is shown. Order matters within a pass: screenshots are read after the world is drawn and before
 * the overlay, so they show the game alone.
 */
#include "app/viewer/Viewer.h"

#include <epoxy/gl.h>
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/devices/DesktopDriver.h"
#include "app/GameStart.h"
#include "app/viewer/GlRenderer.h"
#include "app/viewer/InputScript.h"
#include "app/viewer/OpenAlAudio.h"
#include "app/viewer/SceneReload.h"
#include "app/viewer/XrStereo.h"
#include "devtools/DebugGraphLine.h"
#include "devtools/ToggleDebugUI.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioService.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/devices/ScreenCapture.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck::viewer {

namespace {

// Prints the reason and yields exit code 1, so a setup step can report and leave in one return
// statement.
int Fail(const std::string& reason) {
  std::fprintf(stderr, "peck-view: %s\n", reason.c_str());
  return 1;
}

// Creates the target's folder first; a bare name such as "shot.png" has no parent and skips that.
// A folder that cannot be made is not reported by itself: `ec` is ignored and the PNG write then
// fails with `error` set. `rgba` must hold width * height * 4 bytes, in rows without padding.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG file";
    return false;
  }
  return true;
}

// Screenshots the game asks for: kept until the frame has been drawn, then written from the picture.
class PngCapture : public ScreenCaptureBackend {
 public:
  // One picture still to be written; a `superSize` of 1 or less means the window's own size.
  struct Request {
    std::string path;
    int superSize;
  };
  // Only queues the request, so success here means accepted, not written. A failed write shows up
  // later in the frame loop, which reports it there.
  bool Capture(const std::string& path, int superSize, std::string& /*error*/) override {
    requests.push_back({path, superSize});
    return true;
  }
  // Read and emptied by the frame loop after the world is drawn.
  std::vector<Request> requests;
};

// Draws the world into an offscreen framebuffer of the given size and reads it back.
bool DrawOffscreen(GlRenderer& renderer, World& world, const View& view, int width, int height,
                   std::vector<std::uint8_t>& rgba) {
  // Renderbuffers suffice because the picture is read back with ReadPixels and not sampled as a
  // texture.
  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // A size beyond what the driver supports can leave the framebuffer incomplete; then nothing is
  // drawn, `rgba` keeps its old contents and the caller gets false.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    renderer.Draw(world, view, width, height);
    GlRenderer::ReadPixels(width, height, rgba);
  }
  // The window's framebuffer is bound again before the deletes, on success and failure alike, so
  // later drawing lands in the window.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &colour);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &fbo);
  return complete;
}

// Walks the hierarchy depth first with its own stack instead of recursion. Template roots are left
// out together with everything below them. Inactive objects are visited too, so a caller that
// wants active ones must test for that itself. Children are read after `f` has run on their
// parent.
template <class F>
void ForEachObject(const World& world, F&& f) {
  std::vector<const SceneObject*> stack;
  for (const SceneObject* root : world.Roots())
    if (root && !root->IsTemplate()) stack.push_back(root);
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    f(*o);
    for (const Transform* child : o->transform().Children()) stack.push_back(&child->sceneObject());
  }
}

// SDL names keys like "Left Shift"; lower case gives the form passed to KeyIndex, here "left
// shift". The cast to unsigned char is needed because tolower is undefined for negative values
// other than EOF.
std::string KeyNameOf(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The developer tools' debug display: every ToggleDebugUI's display goes on or off with the overlay.
void ToggleDebugDisplays(World& world, bool on) {
  ForEachObject(world, [on](const SceneObject& o) {
    if (auto* toggle = o.GetComponent<ToggleDebugUI>()) {
      if (SceneObject* ui = toggle->debugUI.Get()) ui->SetActive(on);
      toggle->toggle = on;
    }
  });
}

// Figures for the debug panel. `allocsPerFrame` is the latest frame's count, not a mean, and
// `pigeons` is refreshed every sixteenth frame while the panel is open.
struct Stats {
  std::deque<float> frameMs;  // the last seconds of wall-clock frame times
  float allocsPerFrame = 0;
  int pigeons = 0;
};

// Builds up to two independent ImGui windows: the stats panel when `debug` is set and the status
// line when there is text. It must run between ImGui::NewFrame and ImGui::Render.
void DrawOverlay(World& world, const Stats& stats, const DrawStats& draw, const std::string& sceneName, bool debug,
                 const std::string& status) {
  if (debug) {
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("Peck", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    const float last = stats.frameMs.empty() ? 0 : stats.frameMs.back();
    ImGui::Text("scene %s, frame %ld, %.1f s", sceneName.c_str(), world.time().frameCount, world.time().unscaledTime);
    ImGui::Text("frame time %.2f ms", static_cast<double>(last));
    // PlotLines wants one contiguous array, which a deque does not offer, hence the copy. The
    // graph's scale is fixed at 0 to 30 ms, so its height can be compared from frame to frame.
    std::vector<float> times(stats.frameMs.begin(), stats.frameMs.end());
    if (!times.empty()) ImGui::PlotLines("##frame", times.data(), static_cast<int>(times.size()), 0, nullptr, 0, 30, {260, 40});
    ImGui::Text("pigeons %d", stats.pigeons);
    ImGui::Text("allocations per frame %.1f", static_cast<double>(stats.allocsPerFrame));
    ImGui::Text("meshes %d, display %d, lines %d, particles %d", draw.meshes, draw.headLocked, draw.lines, draw.particles);
    // The developer tools' value graphs.
    ForEachObject(world, [](const SceneObject& o) {
      if (!o.ActiveInHierarchy()) return;
      // FLT_MAX for both limits lets ImGui fit the scale to the points of each graph.
      if (const auto* graph = o.GetComponent<DebugGraphLine>(); graph && !graph->points.empty())
        ImGui::PlotLines(o.Name().c_str(), graph->points.data(), static_cast<int>(graph->points.size()), 0, nullptr,
                         FLT_MAX, FLT_MAX, {260, 40});
    });
    ImGui::End();
  }
  if (!status.empty()) {
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot {0, 1} pins the window's lower left corner, so a taller message grows upward from
    // 10 pixels above the bottom edge.
    ImGui::SetNextWindowPos({10, io.DisplaySize.y - 10}, ImGuiCond_Always, {0, 1});
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    ImGui::TextUnformatted(status.c_str());
    ImGui::End();
  }
}

int CountPigeons(const World& world) {
  int n = 0;
  ForEachObject(world, [&n](const SceneObject& o) { n += o.ActiveInHierarchy() && o.CompareTag("pigeon") ? 1 : 0; });
  return n;
}

// Owns the SDL and ImGui state, so each early return in RunWith cleans up whatever exists by then.
// The order is fixed: the ImGui backends free their GL objects while the context is alive, the
// context goes before its window, and SDL_Quit comes last.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool imgui = false;
  ~SdlSession() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// Sets everything up, plays the frames and returns the exit code. Options and input files are
// checked before the window opens, so bad arguments fail without a flash of a window.
int RunWith(const ViewerOptions& options) {
  if (!std::filesystem::is_directory(options.content)) return Fail(options.content + ": no such content folder");
  InputScript script;
  std::string error;
  if (!options.inputScript.empty() && !script.Load(options.inputScript, error)) return Fail(error);
  // The recording is written at the end; a place it cannot go is found out before anything is played.
  std::ofstream recordFile;
  // Opening for append tests that the path is writable without losing an earlier trace; a missing
  // file is created empty. The old contents go only when SaveRecording reopens the file with
  // trunc, so a run that fails during setup leaves them alone.
  if (!options.record.empty()) {
    if (std::filesystem::is_directory(options.record)) return Fail(options.record + ": is a folder, not a trace file");
    recordFile.open(options.record, std::ios::binary | std::ios::app);  // a file already there stays until the end
    if (!recordFile) return Fail(options.record + ": cannot write the head-motion trace");
    recordFile.close();
  }

  // A scripted run needs no screen: without a display server it draws offscreen (EGL), unless told otherwise.
  if (options.frames > 0 && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Declared ahead of the world, headset and renderer on purpose: locals are destroyed in reverse
  // order, so those go while the GL context still exists.
  SdlSession sdl;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail(std::string("no display: ") + SDL_GetError());
  // The attributes have to be set before the window and context are created, since SDL reads them
  // at that point.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl.window = SDL_CreateWindow("Peck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!sdl.window) return Fail(std::string("cannot open a window: ") + SDL_GetError());
  sdl.context = SDL_GL_CreateContext(sdl.window);
  if (!sdl.context) return Fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(sdl.window, sdl.context);
  // Zero frames means a person is playing. Sound, mouse capture and wall-clock pacing hang on
  // this; a run with a frame count goes without them.
  const bool interactive = options.frames == 0;
  SDL_GL_SetSwapInterval(0);  // the wall clock paces frames, not the display

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from loading or writing its imgui.ini, so the panel layout starts the same in each
  // run.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(sdl.window, sdl.context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // Set once both backends are up, because the destructor shuts both of them down when it sees
  // this flag.
  sdl.imgui = true;

  // These defaults are put in place before the world is built and its content loaded.
  SceneManager::SetDefaultContentFolder(options.content);
  if (!options.prefs.empty()) Preferences::SetDefaultFile(options.prefs);
  World world(options.seed);
  if (!LoadGameContent(world, options.content, error)) return Fail(error);
  SceneManager& scenes = world.Service<SceneManager>();

  // Length of one frame in seconds, about 0.0139 at 72 fps. It serves as the game's step and as
  // the pacing interval.
  const float frameTime = 1.0f / options.fps;
  // Stays null when a head trace or a headset drives the game; the loop tests it before it touches
  // mouse and keyboard input.
  DesktopDriver* desktop = nullptr;
  HeadTrace recording;
  recording.name = options.record;
  if (!options.headTrace.empty()) {
    if (!InstallHeadTrace(world, options.headTrace, frameTime, error)) return Fail(error);
  } else {
    desktop = &world.Service<Devices>().UseDriver<DesktopDriver>(frameTime);
    if (!options.record.empty()) desktop->Record(&recording);
  }
  // Written once, when the run ends (also when it ends on a failed screenshot), so the game played is kept.
  bool saved = options.record.empty();
  // Runs at most once, as `saved` is set before writing; without a recording it starts out true
  // and the call does nothing. The replay length is rows divided by fps, so 720 rows at 72 fps
  // give "--seconds 10". The result is false when the file could not be opened or written.
  auto SaveRecording = [&]() -> bool {
    if (saved) return true;
    saved = true;
    recordFile.open(options.record, std::ios::binary | std::ios::trunc);
    // How to replay it, as a comment the trace reader skips.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9g", static_cast<double>(recording.rows.size()) / options.fps);
    recordFile << "# recorded by peck-view: " << recording.rows.size() << " frames at " << options.fps
               << " Hz; replay with\n"
               << "# peck" << (options.scene.empty() ? std::string() : " --scene " + options.scene) << " --seed "
               << options.seed << " --fps " << options.fps << " --seconds " << seconds << " --head-trace "
               << options.record << "\n"
               << FormatHeadTrace(recording);
    recordFile.close();
    return static_cast<bool>(recordFile);
  };
  // The headset, when asked for, takes over the devices from the mouse and keyboard.
  std::unique_ptr<XrStereo> headset;
  // When no headset opens, `desktop` keeps its value and the game goes on with mouse and keyboard.
  if (options.xr) {
    headset = XrStereo::Open(sdl.window, world, error);
    if (headset)
      desktop = nullptr;
    else
      std::fprintf(stderr, "peck-view: %s; showing the game in the window only\n", error.c_str());
  }
  auto capture = std::make_unique<PngCapture>();
  // Taken before the move, which hands over the pointer and not the object, so the loop can still
  // reach the queue inside the backend.
  PngCapture& captures = *capture;
  ScreenCapture::SetBackend(world, std::move(capture));
  // Scripted runs (--frames) are for tests and captures and play no sound.
  if (!options.mute && interactive) {
    if (auto device = OpenAlDevice::OpenDefault(error))
      world.Service<AudioService>().SetBackend(std::make_unique<OpenAlAudio>(std::move(device)));
    else
      std::fprintf(stderr, "peck-view: playing without sound: %s\n", error.c_str());
  }

  if (!StartGame(world, options.scene, options.content, error)) return Fail(error);

  GlRenderer renderer;
  SDL_SetWindowTitle(sdl.window, ("Peck - " + scenes.ActiveSceneName()).c_str());
  if (interactive) SDL_SetRelativeMouseMode(SDL_TRUE);
  std::string shownScene = scenes.ActiveSceneName();
  bool debug = false;
  std::string status;
  double statusUntil = 0;
  Stats stats;
  std::vector<std::uint8_t> pixels;
  const auto started = std::chrono::steady_clock::now();
  auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  // The time at which the current frame should end; it moves on by one frame time per pass.
  auto next = std::chrono::steady_clock::now();
  bool running = true;
  // Ends on a closed window, the frame count, a quit asked for by the game or a finished headset
  // session, whichever comes first.
  for (long frame = 0; running && (options.frames == 0 || frame < options.frames) && !scenes.QuitRequested() &&
                      !(headset && headset->Finished());
       ++frame) {
    // Start of the measured frame time, which covers input, game, drawing and swap but not the
    // pacing sleep at the end.
    const auto frameStart = std::chrono::steady_clock::now();
    // Desktop input since the last frame.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) running = false;
      // ImGui and the quit event are served above in any case. Past this point live keys and mouse
      // are dropped if something else drives the head or a script supplies the input.
      if (!desktop || !options.inputScript.empty()) continue;
      DesktopInput& in = desktop->input;
      switch (event.type) {
        case SDL_MOUSEMOTION:
          // Several motion events can arrive between two frames, so their offsets are summed.
          in.mouse = in.mouse + Vector2{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)};
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (event.button.button == SDL_BUTTON_LEFT) in.peck = event.type == SDL_MOUSEBUTTONDOWN;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const bool down = event.type == SDL_KEYDOWN;
          const SDL_Keycode key = event.key.keysym.sym;
          if (key == SDLK_SPACE) in.peck = down;
          if (key == SDLK_LEFT || key == SDLK_q) in.stickLeft = down;
          if (key == SDLK_RIGHT || key == SDLK_e) in.stickRight = down;
          if (key == SDLK_ESCAPE) in.back = down;
          // KeyIndex gives a negative number for a name it has no index for; such a key is
          // skipped, as it cannot address a bit.
          if (const int index = KeyIndex(KeyNameOf(key)); index >= 0) in.keys.set(static_cast<std::size_t>(index), down);
          // Repeats are filtered out here, or holding F1 would flip the display on and off at the
          // keyboard's repeat rate.
          if (down && !event.key.repeat && key == SDLK_F1) in.debugPressed = true;
          if (down && !event.key.repeat && key == SDLK_F2 && interactive)
            SDL_SetRelativeMouseMode(SDL_GetRelativeMouseMode() ? SDL_FALSE : SDL_TRUE);
          if (down && key == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) running = false;
          if (down && !event.key.repeat && key == SDLK_F5) in.reloadPressed = true;
          break;
        }
        default: break;
      }
    }
    // Applied after the event loop and keyed by frame number, so the same script acts on the same
    // frames however fast they are drawn.
    if (desktop && !options.inputScript.empty()) script.Apply(frame, desktop->input);
    if (desktop && desktop->input.debugPressed) {
      debug = !debug;
      ToggleDebugDisplays(world, debug);
    }
    // Runs before world.Frame, so the reload is asked for between two game frames. The message
    // stays on screen for six seconds whether it worked or not.
    if (desktop && desktop->input.reloadPressed) {
      if (!ReloadScene(scenes, options.scene, status)) std::fprintf(stderr, "peck-view: %s\n", status.c_str());
      statusUntil = wall() + 6;
    }
    // Both are one-shot requests; left set, they would toggle the display and reload the scene
    // again on the next frame.
    if (desktop) desktop->input.debugPressed = desktop->input.reloadPressed = false;

    // The scripted capture goes through the same screen capture as the developer tools' screenshots.
    const bool last = options.frames > 0 && frame + 1 == options.frames;
    // Asked for before the frame is played and written after it is drawn, so the picture shows
    // this last frame; with 10 frames that is frame index 9. The comma expression saves the
    // recording first and returns the code from Fail.
    if (last && !options.screenshot.empty() && !ScreenCapture::CaptureScreenshot(options.screenshot, 1))
      return SaveRecording(), Fail(options.screenshot + ": the screenshot was refused");
    const std::uint64_t allocsBefore = options.allocationCount ? options.allocationCount() : 0;
    // A headset shows a frame every display period of its runtime: the game's frames last that long too.
    world.Frame(headset && headset->FramePeriod() > 0 ? headset->FramePeriod() : frameTime);
    // The scene can change inside world.Frame, so the name is compared afterwards and title and
    // log follow on the same frame.
    if (scenes.ActiveSceneName() != shownScene) {
      shownScene = scenes.ActiveSceneName();
      if (options.log) std::fprintf(stdout, "%ld scene %s\n", world.time().frameCount, shownScene.c_str());
      SDL_SetWindowTitle(sdl.window, ("Peck - " + shownScene).c_str());
    }
    if (headset) headset->Draw(renderer, world);

    int width = 0, height = 0;
    // Asked anew each frame because the window can be resized. The lower bound of 1 keeps the
    // aspect ratio from dividing by zero when the window has no height.
    SDL_GL_GetDrawableSize(sdl.window, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Read after world.Frame, so the view uses the head pose of the frame just played.
    const DeviceFrame& head = world.Service<Devices>().Readings();
    const View view = GlRenderer::ViewOf(world, aspect, head.head.position, head.head.rotation);
    renderer.Draw(world, view, width, height);
    // The game's frame and its drawing; the overlay itself is not counted.
    if (options.allocationCount) stats.allocsPerFrame = static_cast<float>(options.allocationCount() - allocsBefore);

    // Screenshots of this frame: the picture as drawn, or drawn again at a multiple of the window's size.
    for (const PngCapture::Request& r : captures.requests) {
      std::string why;
      bool ok = true;
      // The back buffer still holds the plain game picture here. A larger request is drawn anew:
      // in a 1280x720 window a `superSize` of 2 gives a 2560x1440 image with the same aspect.
      if (r.superSize <= 1) {
        GlRenderer::ReadPixels(width, height, pixels);
        ok = WritePng(r.path, width, height, pixels, why);
      } else if (!DrawOffscreen(renderer, world, GlRenderer::ViewOf(world, aspect, head.head.position, head.head.rotation),
                                width * r.superSize, height * r.superSize, pixels)) {
        ok = false;
        why = "the graphics driver cannot draw at " + std::to_string(r.superSize) + " times the window's size";
      } else {
        ok = WritePng(r.path, width * r.superSize, height * r.superSize, pixels, why);
        // Draws the window's picture again, so the renderer's last draw, whose stats the overlay
        // shows, is the window's and not the enlarged one.
        renderer.Draw(world, view, width, height);
      }
      if (!ok) {
        // The screenshot from the options is the purpose of the run, so its failure ends it with
        // an error; a picture the game asked for costs just a warning.
        if (last && r.path == options.screenshot) return SaveRecording(), Fail(why);
        Debug::LogWarning("ScreenCapture: \"" + r.path + "\" not written: " + why);
      }
    }
    captures.requests.clear();
    if (status.size() && wall() > statusUntil) status.clear();
    if (debug || !status.empty()) {
      // Counting walks the whole world, so it happens on frames 0, 16, 32 and so on, and only with
      // the panel open.
      if (debug && (frame & 15) == 0) stats.pigeons = CountPigeons(world);
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      DrawOverlay(world, stats, renderer.Stats(), shownScene, debug, status);
      ImGui::Render();
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    SDL_GL_SwapWindow(sdl.window);

    stats.frameMs.push_back(static_cast<float>(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count()));
    // Keeps the newest 144 values, two seconds at 72 fps.
    if (stats.frameMs.size() > 144) stats.frameMs.pop_front();
    if (interactive && !headset) {  // a headset's runtime paces its frames itself
      // Fixed frames paced by the wall clock; a late frame does not make the next ones hurry.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frameTime));
      const auto now = std::chrono::steady_clock::now();
      // At 72 fps a frame done in 5 ms sleeps for about 9 more. One that took 30 ms is past its
      // deadline, so the deadline moves to the present and the lost time is dropped.
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;
    }
  }

  // The normal end of a run; a trace that cannot be written turns a finished game into exit code
  // 1.
  if (!SaveRecording()) return Fail(options.record + ": cannot write the head-motion trace");
  return 0;
}

}  // namespace

// Installs the message handlers around RunWith and takes them out afterwards, so messages during
// setup are covered too. Captured messages go to stdout when logging is on, problems go to stderr.
int RunViewer(const ViewerOptions& options) {
  const bool log = options.log;
  if (log) Debug::SetEnabled(false);
  Debug::SetCapture([log](long frame, LogLevel level, std::string_view message) {
    if (!log) return;
    const std::string_view word = LogLevelName(level);
    // A string_view need not end in a zero byte, so each text is printed with an explicit length.
    std::fprintf(stdout, "%ld %.*s %.*s\n", frame, static_cast<int>(word.size()), word.data(),
                 static_cast<int>(message.size()), message.data());
  });
  Debug::SetProblemSink([](LogLevel, std::string_view message) {
    std::fprintf(stderr, "peck-view: %.*s\n", static_cast<int>(message.size()), message.data());
  });
  const int code = RunWith(options);
  std::fflush(stdout);
  Debug::SetCapture({});
  Debug::SetProblemSink({});
  return code;
}

}  // namespace peck::viewer
