/*
 * Connects an OpenXR headset to the viewer's GLX window and renders the scene into it. `Open`
 * collects the current context's GLX handles, opens the driver with them and passes its ownership
 * to the world's `Devices`, keeping just a reference for later calls. Each `Draw` acquires the eye
 * images, renders them through one framebuffer and depth buffer, then submits them. `Draw` and the
 * destructor make GL calls, so both need that context current.
 */
#include "app/viewer/XrStereo.h"

#include "app/viewer/GlRenderer.h"
#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/openxr/OpenXRDriver.h"

// Last: the window system's headers define macros (None, Status, ...) that clash with ordinary names.
#include <SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <SDL_syswm.h>

namespace peck::viewer {

std::unique_ptr<XrStereo> XrStereo::Open(SDL_Window* window, World& world, std::string& error) {
  SDL_SysWMinfo info;
  // SDL checks this version against the layout of `info`, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    error = "OpenXR: the headset needs the window on an X11 display (set DISPLAY)";
    return nullptr;
  }
  Display* display = info.info.x11.display;
  GLXContext context = glXGetCurrentContext();
  if (!context) {
    error = "OpenXR: the window's OpenGL context is not a GLX one";
    return nullptr;
  }
  // The context's frame-buffer configuration and visual, as the runtime needs them to share the context.
  int id = 0;
  glXQueryContext(display, context, GLX_FBCONFIG_ID, &id);
  // Choosing by configuration ID ignores other attributes, so the match is the context's own
  // configuration; `None` ends the list.
  const int attributes[] = {GLX_FBCONFIG_ID, id, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (!configs || count < 1) {
    if (configs) XFree(configs);
    error = "OpenXR: the window's GLX configuration cannot be found";
    return nullptr;
  }
  OpenXRGlxBinding glx;
  glx.display = display;
  glx.fbConfig = configs[0];
  glx.context = context;
  glx.drawable = glXGetCurrentDrawable();
  if (XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0])) {
    glx.visualId = static_cast<std::uint32_t>(visual->visualid);
    XFree(visual);
  }
  XFree(configs);

  OpenXRSettings settings;
  settings.glx = &glx;
  std::unique_ptr<OpenXRDriver> driver = OpenXRDriver::Open(settings, error);
  if (!driver) return nullptr;
  // Taken before the move, which leaves `driver` null; the reference holds only as long as
  // `Devices` keeps this driver.
  OpenXRDriver& ref = *driver;
  world.Service<Devices>().SetDriver(std::move(driver));
  return std::unique_ptr<XrStereo>(new XrStereo(ref));
}

XrStereo::~XrStereo() {
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

bool XrStereo::Finished() const { return driver_.Finished(); }

float XrStereo::FramePeriod() const { return driver_.FramePeriod(); }

void XrStereo::Draw(GlRenderer& renderer, World& world) {
  OpenXREyeImage eyes[2];
  Devices& devices = world.Service<Devices>();
  const bool mono = devices.monoscopic;
  // Without eye images nothing is bound, submitted or counted.
  if (!driver_.AcquireEyes(mono, eyes)) return;
  if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
  if (!depth_) glGenRenderbuffers(1, &depth_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

  // The head camera's view (its background, near and far planes, what hangs below it), moved to each eye.
  const HeadSample& head = devices.Readings().head;
  const View camera = GlRenderer::ViewOf(world, 1, head.position, head.rotation);
  for (int e = 0; e < (mono ? 1 : 2); ++e) {
    const OpenXREyeImage& eye = eyes[e];
    // The depth storage is remade only when the size changes, so eyes of equal size share it from
    // frame to frame.
    if (eye.width != depthWidth_ || eye.height != depthHeight_) {
      glBindRenderbuffer(GL_RENDERBUFFER, depth_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, eye.width, eye.height);
      glBindRenderbuffer(GL_RENDERBUFFER, 0);
      depthWidth_ = eye.width;
      depthHeight_ = eye.height;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);

    View view = camera;
    view.rotation = camera.rotation * eye.rotation;
    // The eye's offset is in head space, so the head's rotation turns it first. With an unrotated
    // head at (0, 1.6, 0), an offset of (0.03, 0, 0) gives (0.03, 1.6, 0).
    view.position = camera.position + camera.rotation * eye.position;
    view.view = Matrix4x4::TRS(view.position, view.rotation, Vector3::One()).Inverse();
    // The eye's own, usually lopsided, frustum; depth keeps the camera's near and far planes.
    const float width = eye.tanRight - eye.tanLeft, height = eye.tanUp - eye.tanDown;
    // With tangents -1 and 0.8 the width is 1.8, the scale 1.111 and the shift 0.111. At depth 1,
    // x = 0.8 then lands on 1 and x = -1 on -1, the image's two edges.
    view.projection(0, 0) = 2 / width;
    view.projection(0, 2) = -(eye.tanRight + eye.tanLeft) / width;
    view.projection(1, 1) = 2 / height;
    view.projection(1, 2) = -(eye.tanUp + eye.tanDown) / height;
    renderer.Draw(world, view, eye.width, eye.height);
  }
  // Lets go of the runtime's texture before the images are handed back.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  driver_.SubmitEyes();
  ++shown_;
}

}  // namespace peck::viewer
