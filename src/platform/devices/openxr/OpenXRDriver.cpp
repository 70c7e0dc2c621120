#include "platform/devices/openxr/OpenXRDriver.h"

#include <openxr/openxr.h>
#include <openxr/openxr_reflection.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace peck {

namespace {

// Name of a result without an instance (xrResultToString needs one).
std::string ResultName(XrResult result) {
#define PECK_RESULT_NAME(name, number) \
  case name:                          \
    return #name;
  switch (result) {
    XR_LIST_ENUM_XrResult(PECK_RESULT_NAME);
    default:
      return "XrResult " + std::to_string(static_cast<int>(result));
  }
#undef PECK_RESULT_NAME
}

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
Quaternion ToRig(const XrQuaternionf& q) { return Quaternion(-q.x, -q.y, q.z, q.w).Normalized(); }

// Plain (handedness-free) quaternion maths on the runtime's own values.
Vector3 Vec(const XrVector3f& v) { return {v.x, v.y, v.z}; }
Quaternion Quat(const XrQuaternionf& q) { return Quaternion(q.x, q.y, q.z, q.w).Normalized(); }

// Suggested bindings for one interaction profile: action name and input path pairs.
struct ProfileBindings {
  const char* profile;
  std::vector<std::pair<const char*, const char*>> bindings;
};

const std::vector<ProfileBindings>& SuggestedBindings() {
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

struct OpenXRDriver::Impl {
  XrInstance instance = XR_NULL_HANDLE;
  XrSystemId system = XR_NULL_SYSTEM_ID;
  XrSession session = XR_NULL_HANDLE;
  XrSpace base = XR_NULL_HANDLE;
  XrSpace view = XR_NULL_HANDLE;
  bool stage = false;
  float eyeHeight = 0;
  XrActionSet actionSet = XR_NULL_HANDLE;
  XrAction thumbstick = XR_NULL_HANDLE;
  XrAction back = XR_NULL_HANDLE;
  XrAction select = XR_NULL_HANDLE;
  bool exitRequested = false;
  // The previous located frame, for the acceleration.
  bool haveVelocity = false;
  XrVector3f previousVelocity{};
  XrTime previousTime = 0;

  // Runs `call`; on failure writes "OpenXR: <what> failed: <result>" to `error`.
  bool Check(XrResult result, const char* what, std::string& error) const {
    if (XR_SUCCEEDED(result)) return true;
    error = std::string("OpenXR: ") + what + " failed: " + ResultName(result);
    return false;
  }
  XrPath Path(const char* text) const {
    XrPath path = XR_NULL_PATH;
    xrStringToPath(instance, text, &path);
    return path;
  }
  bool MakeAction(const char* name, const char* label, XrActionType type, XrAction& out, std::string& error) {
    XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
    std::strncpy(info.actionName, name, XR_MAX_ACTION_NAME_SIZE - 1);
    std::strncpy(info.localizedActionName, label, XR_MAX_LOCALIZED_ACTION_NAME_SIZE - 1);
    info.actionType = type;
    return Check(xrCreateAction(actionSet, &info, &out), "xrCreateAction", error);
  }
  XrAction ActionNamed(const char* name) const {
    if (std::strcmp(name, "thumbstick") == 0) return thumbstick;
    if (std::strcmp(name, "back") == 0) return back;
    return select;
  }
};

OpenXRDriver::OpenXRDriver() : impl_(std::make_unique<Impl>()) {}

OpenXRDriver::~OpenXRDriver() { Close(); }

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
  XrResult result = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
  if (quietLoader) unsetenv("XR_LOADER_DEBUG");
  if (result == XR_ERROR_RUNTIME_UNAVAILABLE || result == XR_ERROR_RUNTIME_FAILURE) {
    error = "OpenXR: no runtime is available (" + ResultName(result) +
            "); install one and make it active, or name its manifest in XR_RUNTIME_JSON";
    return nullptr;
  }
  if (!x.Check(result, "xrEnumerateInstanceExtensionProperties", error)) return nullptr;
  std::vector<XrExtensionProperties> offered(count, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
  if (!x.Check(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, offered.data()),
               "xrEnumerateInstanceExtensionProperties", error))
    return nullptr;
  auto isOffered = [&](const std::string& name) {
    for (const XrExtensionProperties& e : offered)
      if (name == e.extensionName) return true;
    return false;
  };
  std::vector<std::string> wanted = {XR_MND_HEADLESS_EXTENSION_NAME};
  wanted.insert(wanted.end(), settings.extensions.begin(), settings.extensions.end());
  for (const std::string& name : wanted)
    if (!isOffered(name)) {
      error = "OpenXR: the runtime does not offer the extension " + name;
      return nullptr;
    }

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
  if (XR_SUCCEEDED(xrGetInstanceProperties(x.instance, &properties))) driver->runtimeName_ = properties.runtimeName;

  XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
  systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
  result = xrGetSystem(x.instance, &systemInfo, &x.system);
  if (result == XR_ERROR_FORM_FACTOR_UNAVAILABLE) {
    error = "OpenXR: " + driver->runtimeName_ + " has no headset connected";
    return nullptr;
  }
  if (!x.Check(result, "xrGetSystem", error)) return nullptr;

  XrSessionCreateInfo sessionInfo{XR_TYPE_SESSION_CREATE_INFO};
  sessionInfo.systemId = x.system;
  if (!x.Check(xrCreateSession(x.instance, &sessionInfo, &x.session), "xrCreateSession", error)) return nullptr;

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
  x.eyeHeight = x.stage ? 0 : settings.eyeHeight;
  XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
  spaceInfo.poseInReferenceSpace.orientation.w = 1;
  spaceInfo.referenceSpaceType = x.stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
  if (!x.Check(xrCreateReferenceSpace(x.session, &spaceInfo, &x.base), "xrCreateReferenceSpace", error))
    return nullptr;
  spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
  if (!x.Check(xrCreateReferenceSpace(x.session, &spaceInfo, &x.view), "xrCreateReferenceSpace", error))
    return nullptr;

  // Controller actions, with bindings suggested for the common controllers. A runtime that does not know
  // a profile refuses its suggestion; the others still count.
  XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
  std::strncpy(setInfo.actionSetName, "gameplay", XR_MAX_ACTION_SET_NAME_SIZE - 1);
  std::strncpy(setInfo.localizedActionSetName, "Gameplay", XR_MAX_LOCALIZED_ACTION_SET_NAME_SIZE - 1);
  if (!x.Check(xrCreateActionSet(x.instance, &setInfo, &x.actionSet), "xrCreateActionSet", error)) return nullptr;
  if (!x.MakeAction("thumbstick", "Turn", XR_ACTION_TYPE_VECTOR2F_INPUT, x.thumbstick, error) ||
      !x.MakeAction("back", "Back", XR_ACTION_TYPE_BOOLEAN_INPUT, x.back, error) ||
      !x.MakeAction("select", "Select", XR_ACTION_TYPE_BOOLEAN_INPUT, x.select, error))
    return nullptr;
  int accepted = 0;
  for (const ProfileBindings& p : SuggestedBindings()) {
    std::vector<XrActionSuggestedBinding> bindings;
    for (const auto& [action, path] : p.bindings) bindings.push_back({x.ActionNamed(action), x.Path(path)});
    XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
    suggested.interactionProfile = x.Path(p.profile);
    suggested.countSuggestedBindings = static_cast<uint32_t>(bindings.size());
    suggested.suggestedBindings = bindings.data();
    if (XR_SUCCEEDED(xrSuggestInteractionProfileBindings(x.instance, &suggested))) ++accepted;
  }
  if (accepted == 0) Debug::LogWarning("OpenXR: the runtime took none of the controller bindings; no controller input");
  XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
  attach.countActionSets = 1;
  attach.actionSets = &x.actionSet;
  if (!x.Check(xrAttachSessionActionSets(x.session, &attach), "xrAttachSessionActionSets", error)) return nullptr;
  return driver;
}

const char* OpenXRDriver::BaseSpaceName() const { return impl_->stage ? "STAGE" : "LOCAL"; }

std::uint64_t OpenXRDriver::InstanceHandle() const {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(impl_->instance));
}

void OpenXRDriver::Fail(const std::string& what) {
  Debug::LogError(what);
  finished_ = true;
  running_ = false;
}

void OpenXRDriver::PollEvents() {
  Impl& x = *impl_;
  if (x.instance == XR_NULL_HANDLE) return;
  while (true) {
    XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
    const XrResult result = xrPollEvent(x.instance, &event);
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
        if (changed.state == XR_SESSION_STATE_READY && !x.exitRequested) {
          XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
          begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
          if (x.Check(xrBeginSession(x.session, &begin), "xrBeginSession", error))
            running_ = true;
          else
            Fail(error);
        } else if (changed.state == XR_SESSION_STATE_STOPPING) {
          running_ = false;
          if (!x.Check(xrEndSession(x.session), "xrEndSession", error)) Fail(error);
        } else if (changed.state == XR_SESSION_STATE_EXITING || changed.state == XR_SESSION_STATE_LOSS_PENDING) {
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
    impl_->haveVelocity = false;
  }
  out.worn = state_ == SessionState::Visible || state_ == SessionState::Focused;
}

void OpenXRDriver::RunFrame(DeviceFrame& out) {
  Impl& x = *impl_;
  std::string error;
  XrFrameWaitInfo waitInfo{XR_TYPE_FRAME_WAIT_INFO};
  XrFrameState frame{XR_TYPE_FRAME_STATE};
  if (!x.Check(xrWaitFrame(x.session, &waitInfo, &frame), "xrWaitFrame", error)) return Fail(error);
  XrFrameBeginInfo beginInfo{XR_TYPE_FRAME_BEGIN_INFO};
  if (!x.Check(xrBeginFrame(x.session, &beginInfo), "xrBeginFrame", error)) return Fail(error);
  displayTime_ = frame.predictedDisplayTime;
  framePeriod_ = static_cast<float>(frame.predictedDisplayPeriod) * 1e-9f;

  XrSpaceVelocity velocity{XR_TYPE_SPACE_VELOCITY};
  XrSpaceLocation location{XR_TYPE_SPACE_LOCATION, &velocity};
  if (x.Check(xrLocateSpace(x.view, x.base, frame.predictedDisplayTime, &location), "xrLocateSpace", error)) {
    const Quaternion viewInBase = Quat(location.pose.orientation);
    const Quaternion toView = Quaternion::Inverse(viewInBase);
    if (location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT)
      out.head.rotation = ToRig(location.pose.orientation);
    if (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT)
      out.head.position = ToRig(location.pose.position) + Vector3{0, x.eyeHeight, 0};

    const bool linear = velocity.velocityFlags & XR_SPACE_VELOCITY_LINEAR_VALID_BIT;
    Vector3 acceleration{};
    if (linear && x.haveVelocity && frame.predictedDisplayTime > x.previousTime) {
      const float dt = static_cast<float>(frame.predictedDisplayTime - x.previousTime) * 1e-9f;
      acceleration = toView * ((Vec(velocity.linearVelocity) - Vec(x.previousVelocity)) / dt);
    }
    out.head.acceleration = acceleration;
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
  XrActiveActionSet active{x.actionSet, XR_NULL_PATH};
  XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
  sync.countActiveActionSets = 1;
  sync.activeActionSets = &active;
  const XrResult synced = xrSyncActions(x.session, &sync);
  if (synced == XR_SUCCESS) {
    XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
    get.action = x.thumbstick;
    XrActionStateVector2f stick{XR_TYPE_ACTION_STATE_VECTOR2F};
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

  XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
  end.displayTime = frame.predictedDisplayTime;
  end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  end.layerCount = 0;
  if (!x.Check(xrEndFrame(x.session, &end), "xrEndFrame", error)) return Fail(error);
}

void OpenXRDriver::RequestExit() {
  Impl& x = *impl_;
  if (!running_ || x.exitRequested) return;
  x.exitRequested = true;
  std::string error;
  if (!x.Check(xrRequestExitSession(x.session), "xrRequestExitSession", error)) Fail(error);
}

bool OpenXRDriver::Close() {
  if (closed_) return state_ == SessionState::Exiting || state_ == SessionState::Unknown;
  closed_ = true;
  Impl& x = *impl_;
  bool clean = true;
  if (x.session != XR_NULL_HANDLE && !finished_) {
    PollEvents();
    if (running_) RequestExit();
    // A runtime may need frames while it winds the session down; a bounded number of them, so that a
    // runtime that never answers cannot hang the game on its way out.
    DeviceFrame scratch;
    for (int i = 0; i < 1000 && !finished_ && (running_ || x.exitRequested); ++i) {
      if (running_) RunFrame(scratch);
      PollEvents();
    }
    clean = state_ == SessionState::Exiting || !x.exitRequested;
  } else if (x.session != XR_NULL_HANDLE) {
    clean = state_ == SessionState::Exiting;
  }
  if (x.actionSet != XR_NULL_HANDLE) xrDestroyActionSet(x.actionSet);
  if (x.view != XR_NULL_HANDLE) xrDestroySpace(x.view);
  if (x.base != XR_NULL_HANDLE) xrDestroySpace(x.base);
  if (x.session != XR_NULL_HANDLE) xrDestroySession(x.session);
  if (x.instance != XR_NULL_HANDLE) xrDestroyInstance(x.instance);
  x = Impl{};
  running_ = false;
  return clean;
}

}  // namespace peck
