#pragma once
// peck-view --xr: the viewer's scene drawn in stereo into an OpenXR headset, the window showing it too.

#include <memory>
#include <string>

struct SDL_Window;

namespace peck {
class World;
class OpenXRDriver;
}  // namespace peck

namespace peck::viewer {

class GlRenderer;

/// The headset's side of the viewer. It makes the OpenXR driver the world's device driver, bound to the
/// window's OpenGL context, and draws each frame the runtime asks for: once per eye from the head camera
/// moved to that eye, with the eye's own field of view, or, while the game's mono setting is on, once
/// from the centre of the head for both eyes.
class XrStereo {
 public:
  /// Connects to the runtime with the window's current context (X11 and GLX). Returns nullptr with a
  /// one-line reason when there is no runtime, no headset, or the window cannot be shared with one.
  static std::unique_ptr<XrStereo> Open(SDL_Window* window, World& world, std::string& error);
  ~XrStereo();
  XrStereo(const XrStereo&) = delete;
  XrStereo& operator=(const XrStereo&) = delete;

  /// Draws the world's current frame into the headset if the runtime shows this frame. Leaves the window's
  /// framebuffer bound.
  void Draw(GlRenderer& renderer, World& world);
  /// The runtime wants the viewer to close.
  bool Finished() const;
  /// The runtime's display period in seconds, 0 before its first frame.
  float FramePeriod() const;
  /// Frames drawn into the headset so far.
  long FramesShown() const { return shown_; }

 private:
  explicit XrStereo(OpenXRDriver& driver) : driver_(driver) {}

  OpenXRDriver& driver_;
  unsigned framebuffer_ = 0, depth_ = 0;
  int depthWidth_ = 0, depthHeight_ = 0;
  long shown_ = 0;
};

}  // namespace peck::viewer
