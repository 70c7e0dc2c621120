/*
 * Drives a headset through OpenXR: it opens a session and turns the runtime's frames into a head
 * pose and controller input for the game. Open builds the handles, but frames start only once
 * PollEvents sees the READY event. Sample drains the events, then RunFrame ends any frame still
 * open, begins the next and fills the DeviceFrame. With a GLX context that frame stays open for
 * AcquireEyes and SubmitEyes; headless, RunFrame ends it itself. The flags running_, frameOpen_
 * and eyesAcquired_ keep these calls in order, finished_ marks the end, and Close winds the
 * session down and frees the handles.
 */
#include "platform/devices/openxr/OpenXRDriver.h"

// The OpenGL binding's types come from the window system's headers, which openxr_platform.h expects first.
#include <X11/Xlib.h>
#include <GL/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <openxr/openxr_reflection.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace peck {

namespace {

// Name of a result without an instance (xrResultToString needs one).
std::string ResultName(XrResult result) {
// Makes one case per entry of the reflection header's result list; #name turns the enumerator into
// its text, so the names follow the header without a table here.
#define PECK_RESULT_NAME(name, number) \
  case name:                          \
    return #name;
  switch (result) {
    XR_LIST_ENUM_XrResult(PECK_RESULT_NAME);
    // Codes the header does not list still come out readable, as "XrResult " and the number.
    default:
      return "XrResult " + std::to_string(static_cast<int>(result));
  }
#undef PECK_RESULT_NAME
}

// Translates the runtime's session state into the driver's own enum. A value outside the eight
// listed becomes Unknown.
OpenXRDriver::SessionState StateOf(XrSessionState s) {
  using S = OpenXRDriver::SessionState;
  switch (s) {
    case XR_SESSION_STATE_IDLE: return S::Idle;
    case XR_SESSION_STATE_READY: return S::Ready;
    case XR_SESSION_STATE_SYNCHRONIZED: return S::Synchronized;
    case XR_SESSION_STATE_VISIBLE: return S::Visible;
    case XR_SESSION_STATE_FOCUSED: return S::Focused;
    case XR_SESSION_STATE_STOPPING: return S::Stopping;
    case XR_SESSION_STATE_LOSS_PENDING: return S::LossPending;
    case XR_SESSION_STATE_EXITING: return S::Exiting;
    default: return S::Unknown;
  }
}

// OpenXR spaces are right-handed with -z forward; the rig is left-handed with +z forward. Mirroring z
// turns one into the other: positions flip z, rotations flip their x and y parts.
Vector3 ToRig(const XrVector3f& p) { return {p.x, p.y, -p.z}; }
// A mirror keeps the turn about its own axis and reverses the other two: a quarter turn about y,
// (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Normalizing removes rounding drift in the
// runtime's value.
Quaternion ToRig(const XrQuaternionf& q) { return Quaternion(-q.x, -q.y, q.z, q.w).Normalized(); }

// Plain (handedness-free) quaternion maths on the runtime's own values.
Vector3 Vec(const XrVector3f& v) { return {v.x, v.y, v.z}; }
// No mirroring here: AcquireEyes and RunFrame do their relative maths in OpenXR's axes, and
// AcquireEyes flips only the finished result.
Quaternion Quat(const XrQuaternionf& q) { return Quaternion(q.x, q.y, q.z, q.w).Normalized(); }

// Suggested bindings for one interaction profile: action name and input path pairs.
struct ProfileBindings {
  // These pointers refer to string literals, which live as long as the program, so nothing here
  // owns or copies text.
  const char* profile;
  std::vector<std::pair<const char*, const char*>> bindings;
};

// Each action name must be one that Impl::ActionNamed knows. Listing an action for both hands lets
// either hand drive it, as the action is read without a hand filter.
const std::vector<ProfileBindings>& SuggestedBindings() {
  // Built once, at the first call, and shared afterwards. Where a boolean action is bound to a
  // trigger/value path, the runtime turns the analogue value into pressed or released.
  static const std::vector<ProfileBindings> profiles = {
      {"/interaction_profiles/khr/simple_controller",
       {{"back", "/user/hand/left/input/menu/click"},
        {"back", "/user/hand/right/input/menu/click"},
        {"select", "/user/hand/left/input/select/click"},
        {"select", "/user/hand/right/input/select/click"}}},
      {"/interaction_profiles/oculus/touch_controller",
       {{"thumbstick", "/user/hand/left/input/thumbstick"},
        {"thumbstick", "/user/hand/right/input/thumbstick"},
        {"back", "/user/hand/left/input/menu/click"},
        {"select", "/user/hand/left/input/trigger/value"},
        {"select", "/user/hand/right/input/trigger/value"}}},
      {"/interaction_profiles/valve/index_controller",
       {{"thumbstick", "/user/hand/left/input/thumbstick"},
        {"thumbstick", "/user/hand/right/input/thumbstick"},
        {"back", "/user/hand/left/input/b/click"},
        {"back", "/user/hand/right/input/b/click"},
        {"select", "/user/hand/left/input/trigger/click"},
        {"select", "/user/hand/right/input/trigger/click"}}},
      {"/interaction_profiles/htc/vive_controller",
       {{"thumbstick", "/user/hand/left/input/trackpad"},
        {"thumbstick", "/user/hand/right/input/trackpad"},
        {"back", "/user/hand/left/input/menu/click"},
        {"back", "/user/hand/right/input/menu/click"},
        {"select", "/user/hand/left/input/trigger/click"},
        {"select", "/user/hand/right/input/trigger/click"}}},
      {"/interaction_profiles/microsoft/motion_controller",
       {{"thumbstick", "/user/hand/left/input/thumbstick"},
        {"thumbstick", "/user/hand/right/input/thumbstick"},
        {"back", "/user/hand/left/input/menu/click"},
        {"back", "/user/hand/right/input/menu/click"},
        {"select", "/user/hand/left/input/trigger/value"},
        {"select", "/user/hand/right/input/trigger/value"}}},
  };
  return profiles;
}

}  // namespace

// Holds the OpenXR handles and the data one call leaves for the next. Handles start out null,
// which is how Close tells what was really created when Open stopped half way.
struct OpenXRDriver::Impl {
  // One eye's images and the view it was drawn with. In mono only the first eye's swapchain is
  // used, but both eyes still get a view.
  struct Eye {
    XrSwapchain swapchain = XR_NULL_HANDLE;
    std::vector<XrSwapchainImageOpenGLKHR> images;
    int width = 0, height = 0;
    // Index into `images` given by the latest acquire; it picks the texture that is handed to the
    // game.
    uint32_t acquired = 0;
    // Kept from AcquireEyes to EndFrame, because the runtime must be told the very pose and field
    // of view the picture was drawn for.
    XrView view{XR_TYPE_VIEW};
  };
  XrInstance instance = XR_NULL_HANDLE;
  // Fixed in Open by whether GLX settings were given. False means a headless session: no
  // swapchains, and AcquireEyes refuses.
  bool graphics = false;
  Eye eyes[2];
  // Predicted display time of the current frame. The eye views are located for it and xrEndFrame
  // repeats it, so the picture and its timing agree.
  XrTime frameTime = 0;
  // Head pose in the base space, in OpenXR's own axes and without `eyeHeight`, so it can be
  // compared directly with the eye poses from xrLocateViews.
  XrPosef head{{0, 0, 0, 1}, {0, 0, 0}};
  XrSystemId system = XR_NULL_SYSTEM_ID;
  XrSession session = XR_NULL_HANDLE;
  XrSpace base = XR_NULL_HANDLE;
  XrSpace view = XR_NULL_HANDLE;
  bool stage = false;
  // Added to the head's height in RunFrame; zero in a STAGE space, whose origin is already on the
  // floor.
  float eyeHeight = 0;
  XrActionSet actionSet = XR_NULL_HANDLE;
  XrAction thumbstick = XR_NULL_HANDLE;
  XrAction back = XR_NULL_HANDLE;
  XrAction select = XR_NULL_HANDLE;
  // Set once by RequestExit. From then on a READY event does not begin the session again, and the
  // stop and close messages are left out, since the game asked for them.
  bool exitRequested = false;
  // The previous located frame, for the acceleration.
  bool haveVelocity = false;
  // In the base space's axes, not the head's, so that two frames can be subtracted even if the
  // head turned between them.
  XrVector3f previousVelocity{};
  XrTime previousTime = 0;

  // Runs `call`; on failure writes "OpenXR: <what> failed: <result>" to `error`.
  bool Check(XrResult result, const char* what, std::string& error) const {
    // XR_SUCCEEDED also accepts qualified successes, which are positive codes such as
    // XR_SESSION_NOT_FOCUSED; a caller that must tell them apart has to look at the result itself.
    // On success `error` is left as it was.
    if (XR_SUCCEEDED(result)) return true;
    error = std::string("OpenXR: ") + what + " failed: " + ResultName(result);
    return false;
  }
  XrPath Path(const char* text) const {
    // Paths are numbers that belong to the instance, so this can only be used after
    // xrCreateInstance.
    XrPath path = XR_NULL_PATH;
    xrStringToPath(instance, text, &path);
    return path;
  }
  // Needs `actionSet` to exist, and must run before the set is attached to the session, because
  // OpenXR then allows no more actions in it.
  bool MakeAction(const char* name, const char* label, XrActionType type, XrAction& out, std::string& error) {
    XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
    // The braces above zeroed the struct, so copying at most size - 1 characters leaves a final
    // zero; a longer name is cut short.
    std::strncpy(info.actionName, name, XR_MAX_ACTION_NAME_SIZE - 1);
    std::strncpy(info.localizedActionName, label, XR_MAX_LOCALIZED_ACTION_NAME_SIZE - 1);
    info.actionType = type;
    return Check(xrCreateAction(actionSet, &info, &out), "xrCreateAction", error);
  }
  // Any name other than the first two yields `select`, so a new action in the binding table needs
  // its own line here.
  XrAction ActionNamed(const char* name) const {
    if (std::strcmp(name, "thumbstick") == 0) return thumbstick;
    if (std::strcmp(name, "back") == 0) return back;
    return select;
  }
};

OpenXRDriver::OpenXRDriver() : impl_(std::make_unique<Impl>()) {}

// Close does its work only once, so an explicit Close before destruction is fine.
OpenXRDriver::~OpenXRDriver() { Close(); }

// Each step depends on the handles of the one before. Returning nullptr at any point destroys
// `driver`, whose destructor calls Close, and so frees whatever had been created by then.
std::unique_ptr<OpenXRDriver> OpenXRDriver::Open(const OpenXRSettings& settings, std::string& error) {
  std::unique_ptr<OpenXRDriver> driver(new OpenXRDriver());
  Impl& x = *driver->impl_;

  // Which extensions the runtime offers; the loader answers "runtime unavailable" when none is installed.
  // The loader writes its own error lines to stderr unless told otherwise; it reads its switch once, at
  // its first call, so the driver's one-line reports stay the only ones. Setting XR_LOADER_DEBUG
  // brings the loader's messages back.
  const bool quietLoader = std::getenv("XR_LOADER_DEBUG") == nullptr;
  if (quietLoader) setenv("XR_LOADER_DEBUG", "none", 1);
  uint32_t count = 0;
  // OpenXR's two-call pattern: a capacity of 0 asks only for the count, then a second call fills
  // an array of that size. The later enumerations do the same.
  XrResult result = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
  if (quietLoader) unsetenv("XR_LOADER_DEBUG");
  if (result == XR_ERROR_RUNTIME_UNAVAILABLE || result == XR_ERROR_RUNTIME_FAILURE) {
    error = "OpenXR: no runtime is available (" + ResultName(result) +
            "); install one and make it active, or name its manifest in XR_RUNTIME_JSON";
    return nullptr;
  }
  if (!x.Check(result, "xrEnumerateInstanceExtensionProperties", error)) return nullptr;
  // Each element must carry its type before the runtime fills it; the runtime reads that field to
  // know the struct.
  std::vector<XrExtensionProperties> offered(count, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
  if (!x.Check(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, offered.data()),
               "xrEnumerateInstanceExtensionProperties", error))
    return nullptr;
  auto isOffered = [&](const std::string& name) {
    for (const XrExtensionProperties& e : offered)
      if (name == e.extensionName) return true;
    return false;
  };
  x.graphics = settings.glx != nullptr;
  // Drawing needs the OpenGL extension; without a GLX context the headless one allows a session
  // with no graphics binding at all.
  std::vector<std::string> wanted = {x.graphics ? XR_KHR_OPENGL_ENABLE_EXTENSION_NAME : XR_MND_HEADLESS_EXTENSION_NAME};
  wanted.insert(wanted.end(), settings.extensions.begin(), settings.extensions.end());
  // Checked by hand first so that the error names the extension; xrCreateInstance would only
  // report that one is not present.
  for (const std::string& name : wanted)
    if (!isOffered(name)) {
      error = "OpenXR: the runtime does not offer the extension " + name;
      return nullptr;
    }

  // These arrays borrow the characters of `wanted` and `settings.apiLayers`, so neither may change
  // before xrCreateInstance has read them.
  std::vector<const char*> extensionNames;
  for (const std::string& name : wanted) extensionNames.push_back(name.c_str());
  std::vector<const char*> layerNames;
  for (const std::string& name : settings.apiLayers) layerNames.push_back(name.c_str());
  XrInstanceCreateInfo create{XR_TYPE_INSTANCE_CREATE_INFO};
  std::strncpy(create.applicationInfo.applicationName, settings.applicationName.c_str(),
               XR_MAX_APPLICATION_NAME_SIZE - 1);
  std::strncpy(create.applicationInfo.engineName, "Peck", XR_MAX_ENGINE_NAME_SIZE - 1);
  create.applicationInfo.applicationVersion = 1;
  create.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
  create.enabledExtensionCount = static_cast<uint32_t>(extensionNames.size());
  create.enabledExtensionNames = extensionNames.data();
  create.enabledApiLayerCount = static_cast<uint32_t>(layerNames.size());
  create.enabledApiLayerNames = layerNames.data();
  if (!x.Check(xrCreateInstance(&create, &x.instance), "xrCreateInstance", error)) return nullptr;

  XrInstanceProperties properties{XR_TYPE_INSTANCE_PROPERTIES};
  // The name serves only messages and callers, so failing to get it does not stop the opening.
  if (XR_SUCCEEDED(xrGetInstanceProperties(x.instance, &properties))) driver->runtimeName_ = properties.runtimeName;

  XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
  systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
  result = xrGetSystem(x.instance, &systemInfo, &x.system);
  // Told apart from other failures because it is an ordinary situation, a runtime with no headset
  // plugged in, and deserves a plain message.
  if (result == XR_ERROR_FORM_FACTOR_UNAVAILABLE) {
    error = "OpenXR: " + driver->runtimeName_ + " has no headset connected";
    return nullptr;
  }
  if (!x.Check(result, "xrGetSystem", error)) return nullptr;

  XrSessionCreateInfo sessionInfo{XR_TYPE_SESSION_CREATE_INFO};
  sessionInfo.systemId = x.system;
  // Declared outside the block below because sessionInfo.next points to it until xrCreateSession
  // returns.
  XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
  if (x.graphics) {
    // The runtime must be asked for its OpenGL requirements before a session is made.
    PFN_xrGetOpenGLGraphicsRequirementsKHR requirements = nullptr;
    if (!x.Check(xrGetInstanceProcAddr(x.instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                       reinterpret_cast<PFN_xrVoidFunction*>(&requirements)),
                 "xrGetInstanceProcAddr(xrGetOpenGLGraphicsRequirementsKHR)", error))
      return nullptr;
    XrGraphicsRequirementsOpenGLKHR needs{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    if (!x.Check(requirements(x.instance, x.system, &needs), "xrGetOpenGLGraphicsRequirementsKHR", error))
      return nullptr;
    // Refuses a minimum above 3.3: 3.2 and 3.3 pass, 4.0 fails on the major number.
    if (XR_VERSION_MAJOR(needs.minApiVersionSupported) > 3 ||
        (XR_VERSION_MAJOR(needs.minApiVersionSupported) == 3 && XR_VERSION_MINOR(needs.minApiVersionSupported) > 3)) {
      error = "OpenXR: the runtime needs OpenGL " + std::to_string(XR_VERSION_MAJOR(needs.minApiVersionSupported)) +
              "." + std::to_string(XR_VERSION_MINOR(needs.minApiVersionSupported)) + "; the game draws with 3.3";
      return nullptr;
    }
    binding.xDisplay = static_cast<Display*>(settings.glx->display);
    binding.visualid = settings.glx->visualId;
    binding.glxFBConfig = static_cast<GLXFBConfig>(settings.glx->fbConfig);
    binding.glxDrawable = settings.glx->drawable;
    binding.glxContext = static_cast<GLXContext>(settings.glx->context);
    sessionInfo.next = &binding;
  }
  if (!x.Check(xrCreateSession(x.instance, &sessionInfo, &x.session), "xrCreateSession", error)) return nullptr;
  // Comes after the session, which owns the swapchains and lists the formats they may have.
  if (x.graphics && !driver->MakeSwapchains(error)) return nullptr;

  // The floor-level STAGE space when the runtime has one; otherwise LOCAL, with the floor assumed
  // `eyeHeight` below the head's starting point.
  uint32_t spaceCount = 0;
  if (!x.Check(xrEnumerateReferenceSpaces(x.session, 0, &spaceCount, nullptr), "xrEnumerateReferenceSpaces", error))
    return nullptr;
  std::vector<XrReferenceSpaceType> spaces(spaceCount);
  if (!x.Check(xrEnumerateReferenceSpaces(x.session, spaceCount, &spaceCount, spaces.data()),
               "xrEnumerateReferenceSpaces", error))
    return nullptr;
  for (XrReferenceSpaceType type : spaces)
    if (type == XR_REFERENCE_SPACE_TYPE_STAGE) x.stage = true;
  // With LOCAL and an eyeHeight of 1.6, a head reported at y = 0.1 is placed at 1.7; with STAGE
  // the runtime's 1.7 is used unchanged.
  x.eyeHeight = x.stage ? 0 : settings.eyeHeight;
  XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
  // The rest of the pose is zero, so w = 1 makes it the identity. An all-zero quaternion is no
  // rotation, and the runtime would refuse it.
  spaceInfo.poseInReferenceSpace.orientation.w = 1;
  spaceInfo.referenceSpaceType = x.stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
  if (!x.Check(xrCreateReferenceSpace(x.session, &spaceInfo, &x.base), "xrCreateReferenceSpace", error))
    return nullptr;
  // The VIEW space moves with the head, so locating it in the base space gives the head's pose.
  spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
  if (!x.Check(xrCreateReferenceSpace(x.session, &spaceInfo, &x.view), "xrCreateReferenceSpace", error))
    return nullptr;

  // Controller actions, with bindings suggested for the common controllers. A runtime that does not know
  // a profile refuses its suggestion; the others still count.
  XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
  std::strncpy(setInfo.actionSetName, "gameplay", XR_MAX_ACTION_SET_NAME_SIZE - 1);
  std::strncpy(setInfo.localizedActionSetName, "Gameplay", XR_MAX_LOCALIZED_ACTION_SET_NAME_SIZE - 1);
  if (!x.Check(xrCreateActionSet(x.instance, &setInfo, &x.actionSet), "xrCreateActionSet", error)) return nullptr;
  // The || stops at the first failure, so `error` describes that one.
  if (!x.MakeAction("thumbstick", "Turn", XR_ACTION_TYPE_VECTOR2F_INPUT, x.thumbstick, error) ||
      !x.MakeAction("back", "Back", XR_ACTION_TYPE_BOOLEAN_INPUT, x.back, error) ||
      !x.MakeAction("select", "Select", XR_ACTION_TYPE_BOOLEAN_INPUT, x.select, error))
    return nullptr;
  int accepted = 0;
  for (const ProfileBindings& p : SuggestedBindings()) {
    std::vector<XrActionSuggestedBinding> bindings;
    // Swaps the table's names for this instance's action handles and path numbers.
    for (const auto& [action, path] : p.bindings) bindings.push_back({x.ActionNamed(action), x.Path(path)});
    XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
    suggested.interactionProfile = x.Path(p.profile);
    suggested.countSuggestedBindings = static_cast<uint32_t>(bindings.size());
    suggested.suggestedBindings = bindings.data();
    if (XR_SUCCEEDED(xrSuggestInteractionProfileBindings(x.instance, &suggested))) ++accepted;
  }
  if (accepted == 0) Debug::LogWarning("OpenXR: the runtime took none of the controller bindings; no controller input");
  // Must follow all the actions and suggestions: a session accepts this call once, and afterwards
  // OpenXR refuses further suggestions.
  XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
  attach.countActionSets = 1;
  attach.actionSets = &x.actionSet;
  if (!x.Check(xrAttachSessionActionSets(x.session, &attach), "xrAttachSessionActionSets", error)) return nullptr;
  // The session exists here but is not running; PollEvents begins it when the runtime reports
  // READY.
  return driver;
}

// Creates one swapchain per eye at the runtime's recommended size and lists its OpenGL textures.
// Needs the session and the system; swapchains made before a failure are left for Close.
bool OpenXRDriver::MakeSwapchains(std::string& error) {
  Impl& x = *impl_;
  uint32_t count = 0;
  if (!x.Check(xrEnumerateViewConfigurationViews(x.instance, x.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                                 &count, nullptr),
               "xrEnumerateViewConfigurationViews", error))
    return false;
  // The eye arrays here and in AcquireEyes have exactly two entries.
  if (count != 2) {
    error = "OpenXR: the headset has " + std::to_string(count) + " views, not two";
    return false;
  }
  std::vector<XrViewConfigurationView> views(2, XrViewConfigurationView{XR_TYPE_VIEW_CONFIGURATION_VIEW});
  if (!x.Check(xrEnumerateViewConfigurationViews(x.instance, x.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2,
                                                 &count, views.data()),
               "xrEnumerateViewConfigurationViews", error))
    return false;
  if (!x.Check(xrEnumerateSwapchainFormats(x.session, 0, &count, nullptr), "xrEnumerateSwapchainFormats", error))
    return false;
  std::vector<int64_t> formats(count);
  if (!x.Check(xrEnumerateSwapchainFormats(x.session, count, &count, formats.data()), "xrEnumerateSwapchainFormats",
               error))
    return false;
  // The game's colours are written as they are, like into the window: a plain 8-bit format first.
  constexpr int64_t kRgba8 = 0x8058, kSrgb8Alpha8 = 0x8C43;
  int64_t format = 0;
  // The outer loop runs over the game's preference, so the runtime's own order does not matter:
  // offered 0x8C43 and then 0x8058, it still takes 0x8058. The test for 0 keeps the first match.
  for (int64_t wanted : {kRgba8, kSrgb8Alpha8})
    for (int64_t f : formats)
      if (f == wanted && format == 0) format = f;
  if (format == 0) {
    error = "OpenXR: the runtime offers no 8-bit RGBA swapchain format";
    return false;
  }
  for (int e = 0; e < 2; ++e) {
    Impl::Eye& eye = x.eyes[e];
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    // The game draws into the image as a colour attachment; the second flag allows it to be read
    // as a texture as well.
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    info.format = format;
    info.sampleCount = 1;
    info.width = views[static_cast<std::size_t>(e)].recommendedImageRectWidth;
    info.height = views[static_cast<std::size_t>(e)].recommendedImageRectHeight;
    info.faceCount = info.arraySize = info.mipCount = 1;
    if (!x.Check(xrCreateSwapchain(x.session, &info, &eye.swapchain), "xrCreateSwapchain", error)) return false;
    eye.width = static_cast<int>(info.width);
    eye.height = static_cast<int>(info.height);
    if (!x.Check(xrEnumerateSwapchainImages(eye.swapchain, 0, &count, nullptr), "xrEnumerateSwapchainImages", error))
      return false;
    // `count` is reused from the call above, and as before every element needs its type set before
    // the second call.
    eye.images.assign(count, XrSwapchainImageOpenGLKHR{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    if (!x.Check(xrEnumerateSwapchainImages(eye.swapchain, count, &count,
                                            reinterpret_cast<XrSwapchainImageBaseHeader*>(eye.images.data())),
                 "xrEnumerateSwapchainImages", error))
      return false;
  }
  return true;
}

// Lends the game one texture per eye of the open frame, with its pose relative to the head. Call
// it after Sample and follow it with SubmitEyes. On false nothing may be drawn; a frame that is
// still open gets ended without pictures by the next RunFrame.
bool OpenXRDriver::AcquireEyes(bool mono, OpenXREyeImage (&eyes)[2]) {
  Impl& x = *impl_;
  // The last test stops a second acquire in the same frame, before the first images were released.
  if (!x.graphics || !frameOpen_ || !shouldRender_ || eyesAcquired_) return false;
  XrViewLocateInfo locate{XR_TYPE_VIEW_LOCATE_INFO};
  locate.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  locate.displayTime = x.frameTime;
  locate.space = x.base;
  XrViewState state{XR_TYPE_VIEW_STATE};
  XrView views[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};
  uint32_t count = 0;
  std::string error;
  // `error` is filled only if the call itself failed; a wrong count or an orientation not yet
  // tracked returns false without a log line.
  if (!x.Check(xrLocateViews(x.session, &locate, &state, 2, &count, views), "xrLocateViews", error) || count != 2 ||
      !(state.viewStateFlags & XR_VIEW_STATE_ORIENTATION_VALID_BIT)) {
    if (!error.empty()) Debug::LogWarning(error);
    return false;
  }
  if (mono) {
    // One picture from the centre of the head, wide enough for both eyes, shown to both.
    XrView centre{XR_TYPE_VIEW};
    centre.pose = x.head;
    // Left and down angles are normally negative, so min gives the widest there and max on the
    // other sides. Eyes spanning -0.9 to 0.7 and -0.7 to 0.9 share a picture from -0.9 to 0.9.
    centre.fov = {std::min(views[0].fov.angleLeft, views[1].fov.angleLeft),
                  std::max(views[0].fov.angleRight, views[1].fov.angleRight),
                  std::max(views[0].fov.angleUp, views[1].fov.angleUp),
                  std::min(views[0].fov.angleDown, views[1].fov.angleDown)};
    views[0] = views[1] = centre;
  }
  // Takes directions from the base space into the head's axes.
  const Quaternion toHead = Quaternion::Inverse(Quat(x.head.orientation));
  const int images = mono ? 1 : 2;
  for (int e = 0; e < 2; ++e) {
    // In mono the second eye points at the first one's swapchain and image, yet still stores its
    // own view for EndFrame.
    Impl::Eye& eye = x.eyes[e < images ? e : 0];
    x.eyes[e].view = views[e];
    if (e < images) {
      XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
      XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
      // Acquiring only names an image; the wait returns once the runtime has stopped reading it,
      // and drawing earlier could spoil a picture still being shown.
      wait.timeout = XR_INFINITE_DURATION;
      if (!x.Check(xrAcquireSwapchainImage(eye.swapchain, &acquire, &eye.acquired), "xrAcquireSwapchainImage", error) ||
          !x.Check(xrWaitSwapchainImage(eye.swapchain, &wait), "xrWaitSwapchainImage", error)) {
        Fail(error);
        return false;
      }
    }
    // The eye relative to the head, mirrored into the game's axes like the head itself.
    const Quaternion rotation = toHead * Quat(views[e].pose.orientation);
    // For a head at (0, 1.6, 0) turned a quarter left, a right eye at (0, 1.6, -0.032) comes out
    // as (0.032, 0, 0), to the head's right. In mono the view is the head's own, so the offset is
    // zero.
    const Vector3 offset = toHead * (Vec(views[e].pose.position) - Vec(x.head.position));
    OpenXREyeImage& out = eyes[e];
    out.texture = eye.images[eye.acquired].image;
    out.width = eye.width;
    out.height = eye.height;
    out.position = {offset.x, offset.y, -offset.z};
    out.rotation = Quaternion(-rotation.x, -rotation.y, rotation.z, rotation.w).Normalized();
    // Tangents keep their sign, so an angle of -0.785 gives about -1. Multiplied by the near
    // distance they are the edges of an off-centre projection.
    out.tanLeft = std::tan(views[e].fov.angleLeft);
    out.tanRight = std::tan(views[e].fov.angleRight);
    out.tanUp = std::tan(views[e].fov.angleUp);
    out.tanDown = std::tan(views[e].fov.angleDown);
  }
  // Set only once all needed images are held, as EndFrame relies on it to decide what to release.
  eyesAcquired_ = true;
  mono_ = mono;
  return true;
}

// Does nothing without a successful AcquireEyes, and is the one caller that passes true, so
// EndFrame has filled the layer whenever it is sent.
void OpenXRDriver::SubmitEyes() {
  if (eyesAcquired_) EndFrame(true);
}

// Closes the open frame, with the eye pictures or with nothing. Without an open frame it returns
// at once, so callers need not check. A failure is reported through Fail, and so shows up as
// running_ turning false.
void OpenXRDriver::EndFrame(bool withEyes) {
  Impl& x = *impl_;
  if (!frameOpen_) return;
  frameOpen_ = false;
  std::string error;
  XrCompositionLayerProjectionView views[2] = {{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW},
                                               {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW}};
  XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
  const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
  // Runs even when `withEyes` is false: images that were acquired but never submitted must still
  // go back to the runtime before the next acquire.
  if (eyesAcquired_) {
    eyesAcquired_ = false;
    const int images = mono_ ? 1 : 2;
    for (int e = 0; e < images; ++e) {
      XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
      if (!x.Check(xrReleaseSwapchainImage(x.eyes[e].swapchain, &release), "xrReleaseSwapchainImage", error))
        return Fail(error);
    }
    for (int e = 0; e < 2; ++e) {
      // In mono both views show the first swapchain's picture, the one image that was drawn.
      const Impl::Eye& eye = x.eyes[e < images ? e : 0];
      views[e].pose = x.eyes[e].view.pose;
      views[e].fov = x.eyes[e].view.fov;
      views[e].subImage.swapchain = eye.swapchain;
      views[e].subImage.imageRect = {{0, 0}, {eye.width, eye.height}};
      views[e].subImage.imageArrayIndex = 0;
    }
    // Must be the space the views were located in, or the runtime would place their poses wrongly.
    layer.space = x.base;
    layer.viewCount = 2;
    layer.views = views;
  }
  XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
  end.displayTime = x.frameTime;
  end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  // Zero layers is a valid end of frame; OpenXR wants each begun frame ended even if there is
  // nothing to show.
  end.layerCount = withEyes ? 1 : 0;
  end.layers = withEyes ? layers : nullptr;
  if (!x.Check(xrEndFrame(x.session, &end), "xrEndFrame", error)) Fail(error);
}

const char* OpenXRDriver::BaseSpaceName() const { return impl_->stage ? "STAGE" : "LOCAL"; }

// The handle as a plain number, usable without OpenXR's types. It refers to a live instance only
// until Close.
std::uint64_t OpenXRDriver::InstanceHandle() const {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(impl_->instance));
}

// Gives up on the session without freeing anything: with running_ false Sample makes no more
// frames, and with finished_ set Close skips the orderly exit and goes on to destroy the handles.
void OpenXRDriver::Fail(const std::string& what) {
  Debug::LogError(what);
  finished_ = true;
  running_ = false;
}

void OpenXRDriver::PollEvents() {
  Impl& x = *impl_;
  // True after Close has reset the handles, so a late Sample finds no events.
  if (x.instance == XR_NULL_HANDLE) return;
  while (true) {
    // A new buffer each round, because the runtime overwrites the type field that the next call
    // needs set.
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    const XrResult result = xrPollEvent(x.instance, &event);
    // An empty queue is a success code, not a failure, so it needs this test of its own; it is the
    // normal way out of the loop.
    if (result == XR_EVENT_UNAVAILABLE) return;
    if (XR_FAILED(result)) {
      Fail("OpenXR: xrPollEvent failed: " + ResultName(result));
      return;
    }
    switch (event.type) {
      case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED: {
        const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(event);
        state_ = StateOf(changed.state);
        std::string error;
        // Only READY permits xrBeginSession. The session can stop and become ready again later,
        // and then this runs once more.
        if (changed.state == XR_SESSION_STATE_READY && !x.exitRequested) {
          XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
          begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
          if (x.Check(xrBeginSession(x.session, &begin), "xrBeginSession", error))
            running_ = true;
          else
            Fail(error);
        } else if (changed.state == XR_SESSION_STATE_STOPPING) {
          if (!x.exitRequested) Debug::Log("OpenXR: the runtime stopped the session");
          // The open frame is ended while the session still runs, because xrEndSession comes next
          // and frame calls are refused after it.
          EndFrame(false);
          running_ = false;
          if (!x.Check(xrEndSession(x.session), "xrEndSession", error)) Fail(error);
        } else if (changed.state == XR_SESSION_STATE_EXITING || changed.state == XR_SESSION_STATE_LOSS_PENDING) {
          if (!x.exitRequested)
            Debug::Log(changed.state == XR_SESSION_STATE_EXITING ? "OpenXR: the runtime asked the game to close"
                                                                 : "OpenXR: the session is lost (the headset is gone)");
          running_ = false;
          finished_ = true;
        }
        break;
      }
      case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
        running_ = false;
        finished_ = true;
        break;
      case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED: {
        XrInteractionProfileState profile{XR_TYPE_INTERACTION_PROFILE_STATE};
        profile_.clear();
        // Asks the right hand first and the left only if the right has no profile. With neither,
        // profile_ stays empty.
        for (const char* hand : {"/user/hand/right", "/user/hand/left"}) {
          if (XR_FAILED(xrGetCurrentInteractionProfile(x.session, x.Path(hand), &profile)) ||
              profile.interactionProfile == XR_NULL_PATH)
            continue;
          char text[XR_MAX_PATH_LENGTH];
          uint32_t length = 0;
          if (XR_SUCCEEDED(xrPathToString(x.instance, profile.interactionProfile, sizeof text, &length, text)))
            profile_ = text;
          break;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Events come first, as they can start or stop the session. The second test is not an else:
// RunFrame itself can fail and clear running_, and the input must then be released in the same
// call.
void OpenXRDriver::Sample(long /*frame*/, DeviceFrame& out) {
  PollEvents();
  if (running_) RunFrame(out);
  if (!running_) {
    // No frames: the head holds its pose and stops, and the controllers are let go.
    out.head.acceleration = {};
    out.head.angularVelocity = {};
    out.thumbstick = {};
    out.back = false;
    out.fire = false;
    // Otherwise the first frame after a pause would measure its acceleration across the whole gap.
    impl_->haveVelocity = false;
  }
  // In these two states the runtime shows the game's pictures; Synchronized has frames running but
  // nothing visible.
  out.worn = state_ == SessionState::Visible || state_ == SessionState::Focused;
}

// Waits for and begins one frame, then samples head and controllers for the moment it will be
// displayed. A failed wait or begin stops the driver; failures to locate the head or sync input
// are only logged.
void OpenXRDriver::RunFrame(DeviceFrame& out) {
  Impl& x = *impl_;
  EndFrame(false);  // a frame nobody drew is ended without pictures
  // Ending the old frame may have failed and stopped the session.
  if (!running_) return;
  std::string error;
  XrFrameWaitInfo waitInfo{XR_TYPE_FRAME_WAIT_INFO};
  XrFrameState frame{XR_TYPE_FRAME_STATE};
  // Blocks until the runtime wants the next frame, which paces the caller to the headset.
  if (!x.Check(xrWaitFrame(x.session, &waitInfo, &frame), "xrWaitFrame", error)) return Fail(error);
  XrFrameBeginInfo beginInfo{XR_TYPE_FRAME_BEGIN_INFO};
  if (!x.Check(xrBeginFrame(x.session, &beginInfo), "xrBeginFrame", error)) return Fail(error);
  displayTime_ = frame.predictedDisplayTime;
  // Nanoseconds to seconds: 11,111,111 becomes about 0.0111, a 90 Hz display.
  framePeriod_ = static_cast<float>(frame.predictedDisplayPeriod) * 1e-9f;
  x.frameTime = frame.predictedDisplayTime;
  frameOpen_ = true;
  // False means drawing would be wasted; AcquireEyes then refuses, but the frame still has to be
  // ended.
  shouldRender_ = frame.shouldRender;

  XrSpaceVelocity velocity{XR_TYPE_SPACE_VELOCITY};
  // Chaining `velocity` as the next struct makes the one xrLocateSpace call fill both pose and
  // velocity.
  XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, &velocity};
  if (x.Check(xrLocateSpace(x.view, x.base, frame.predictedDisplayTime, &location), "xrLocateSpace", error)) {
    x.head = location.pose;
    const Quaternion viewInBase = Quat(location.pose.orientation);
    // Velocities arrive in the base space's axes; this turns them into the head's.
    const Quaternion toView = Quaternion::Inverse(viewInBase);
    if (location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT)
      out.head.rotation = ToRig(location.pose.orientation);
    // When a valid bit is missing, `out` keeps the value the caller passed in, so the head holds
    // its last place.
    if (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT)
      out.head.position = ToRig(location.pose.position) + Vector3{0, x.eyeHeight, 0};

    const bool linear = velocity.velocityFlags & XR_SPACE_VELOCITY_LINEAR_VALID_BIT;
    Vector3 acceleration{};
    // Needs two velocities in a row and a later time, which also rules out dividing by zero;
    // otherwise the acceleration is zero.
    if (linear && x.haveVelocity && frame.predictedDisplayTime > x.previousTime) {
      // The times are subtracted as 64-bit integers before the conversion, since a float's seven
      // or so digits would lose a few milliseconds in a large nanosecond count. Going from 0.5 to
      // 0.6 m/s in 0.0111 s gives about 9 m/s².
      const float dt = static_cast<float>(frame.predictedDisplayTime - x.previousTime) * 1e-9f;
      acceleration = toView * ((Vec(velocity.linearVelocity) - Vec(x.previousVelocity)) / dt);
    }
    out.head.acceleration = acceleration;
    // A frame without a valid velocity breaks the chain, so the next valid one only serves as a
    // new starting point.
    x.haveVelocity = linear;
    x.previousVelocity = velocity.linearVelocity;
    x.previousTime = frame.predictedDisplayTime;
    out.head.angularVelocity = velocity.velocityFlags & XR_SPACE_VELOCITY_ANGULAR_VALID_BIT
                                   ? toView * Vec(velocity.angularVelocity)
                                   : Vector3{};
  } else {
    Debug::LogWarning(error);
  }

  // Controllers: input reaches only a focused session; otherwise everything reads released.
  out.thumbstick = {};
  out.back = false;
  out.fire = false;
  // The null path means no filter by hand: both hands' bindings feed the action.
  XrActiveActionSet active{x.actionSet, XR_NULL_PATH};
  XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
  sync.countActiveActionSets = 1;
  sync.activeActionSets = &active;
  const XrResult synced = xrSyncActions(x.session, &sync);
  // Not XR_SUCCEEDED: an unfocused session answers with the success code XR_SESSION_NOT_FOCUSED,
  // which should neither read input nor log a warning.
  if (synced == XR_SUCCESS) {
    XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
    get.action = x.thumbstick;
    XrActionStateVector2f stick{XR_TYPE_ACTION_STATE_VECTOR2F};
    // isActive is false when no connected controller is bound to the action; the stick then stays
    // at zero.
    if (XR_SUCCEEDED(xrGetActionStateVector2f(x.session, &get, &stick)) && stick.isActive)
      out.thumbstick = {std::clamp(stick.currentState.x, -1.0f, 1.0f), std::clamp(stick.currentState.y, -1.0f, 1.0f)};
    XrActionStateBoolean button{XR_TYPE_ACTION_STATE_BOOLEAN};
    get.action = x.back;
    if (XR_SUCCEEDED(xrGetActionStateBoolean(x.session, &get, &button)) && button.isActive)
      out.back = button.currentState;
    get.action = x.select;
    if (XR_SUCCEEDED(xrGetActionStateBoolean(x.session, &get, &button)) && button.isActive)
      out.fire = button.currentState;
  } else if (XR_FAILED(synced)) {
    Debug::LogWarning("OpenXR: xrSyncActions failed: " + ResultName(synced));
  }

  // A headless session shows nothing: its frame ends here. A graphics session's frame stays open for
  // the eyes to be drawn.
  if (!x.graphics) EndFrame(false);
}

// Only asks. The runtime answers later with STOPPING and EXITING events, so the caller must keep
// sampling until PollEvents has handled them.
void OpenXRDriver::RequestExit() {
  Impl& x = *impl_;
  // OpenXR accepts the request only for a running session, and asking once is enough.
  if (!running_ || x.exitRequested) return;
  x.exitRequested = true;
  std::string error;
  if (!x.Check(xrRequestExitSession(x.session), "xrRequestExitSession", error)) Fail(error);
}

// Ends the session in order if it still can, destroys everything, and returns whether it ended
// cleanly. A repeated call only reports from the last state.
bool OpenXRDriver::Close() {
  if (closed_) return state_ == SessionState::Exiting || state_ == SessionState::Unknown;
  closed_ = true;
  Impl& x = *impl_;
  bool clean = true;
  if (x.session != XR_NULL_HANDLE && !finished_) {
    // Catches up first, since a waiting event may already have started, stopped or finished the
    // session.
    PollEvents();
    if (running_) RequestExit();
    // A runtime may need frames while it winds the session down; a bounded number of them, so that a
    // runtime that never answers cannot hang the game on its way out.
    DeviceFrame scratch;
    // Once STOPPING clears running_, exitRequested keeps the loop polling until EXITING sets
    // finished_. A session that never ran skips the loop. At 90 Hz, 1000 running frames last about
    // 11 seconds.
    for (int i = 0; i < 1000 && !finished_ && (running_ || x.exitRequested); ++i) {
      if (running_) RunFrame(scratch);
      PollEvents();
    }
    // Clean if the runtime confirmed the exit, or if there was nothing to ask for because the
    // session was not running.
    clean = state_ == SessionState::Exiting || !x.exitRequested;
  } else if (x.session != XR_NULL_HANDLE) {
    // The session was over before Close; a final state other than EXITING, as after a loss, does
    // not count as clean.
    clean = state_ == SessionState::Exiting;
  }
  EndFrame(false);
  // Children go before their parents: swapchains, actions and spaces first, then the session, and
  // the instance last.
  for (Impl::Eye& eye : x.eyes)
    if (eye.swapchain != XR_NULL_HANDLE) xrDestroySwapchain(eye.swapchain);
  if (x.actionSet != XR_NULL_HANDLE) xrDestroyActionSet(x.actionSet);
  if (x.view != XR_NULL_HANDLE) xrDestroySpace(x.view);
  if (x.base != XR_NULL_HANDLE) xrDestroySpace(x.base);
  if (x.session != XR_NULL_HANDLE) xrDestroySession(x.session);
  if (x.instance != XR_NULL_HANDLE) xrDestroyInstance(x.instance);
  // Back to null handles, so later calls cannot reach the destroyed objects.
  x = Impl{};
  running_ = false;
  return clean;
}

}  // namespace peck
