// A small OpenXR runtime for the tests: loaded by the system's loader through a manifest
// (XR_RUNTIME_JSON), it offers a headless session (XR_MND_headless) on a simulated 90 Hz clock, a head
// that moves as the test scripts it, and a pair of touch controllers whose thumbstick, back key and
// trigger the test sets (see TestRuntimeScript.h). It checks call order and arguments the way a real
// runtime would, so a client that gets them wrong fails here as it would on a headset.
//
// With XR_KHR_opengl_enable it also takes an application's GLX context: swapchain images are plain GL
// textures made on the application's thread with its context current, and the images of the last
// projection layer submitted are written as PPM files when PECK_TESTRT_CAPTURE names a path prefix
// ("<prefix>-left.ppm", "<prefix>-right.ppm"). PECK_TESTRT_QUIT_AT_FRAME=N stops the session for good at
// frame N, as a player leaving from the runtime's menu would.
#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <openxr/openxr_reflection.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestRuntimeScript.h"

// The loader-runtime negotiation; no installed header declares it.
enum XrLoaderInterfaceStructs {
  // The loader fills these in from its own definitions, so the numbers and the layout of the two
  // structs below have to agree with it. Numbering starts at 0 and follows the order of the list:
  // moving or removing an entry would change the values after it.
  XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
  XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
  XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_CREATE_INFO,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_NEXT_INFO
};
// What the loader offers: a range of interface versions and a range of API versions. The
// negotiation at the end accepts the offer when version 1 of the interface and
// XR_CURRENT_API_VERSION both fall inside them.
struct XrNegotiateLoaderInfo {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t minInterfaceVersion, maxInterfaceVersion;
  XrVersion minApiVersion, maxApiVersion;
};
// Used in two directions. The first three fields come from the loader and are checked; the last
// three are the runtime's answer. The one function pointer handed over is getInstanceProcAddr,
// through which the loader looks up the other entry points by name.
struct XrNegotiateRuntimeRequest {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t runtimeInterfaceVersion;
  XrVersion runtimeApiVersion;
  PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

namespace {

// ---- small quaternion maths (x, y, z, w; right-handed) ----

XrQuaternionf Mul(const XrQuaternionf& a, const XrQuaternionf& b) {
  // The order of the factors matters: used as a rotation, the product turns by b first and then by
  // a. Compose and HeadPose rely on this when they put the outer or later rotation on the left.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// For a unit quaternion the conjugate is also the inverse, which is how Rotate and Inverse use it.
// A pose given by the application is not normalised on the way in, so it has to be a unit
// quaternion already.
XrQuaternionf Conj(const XrQuaternionf& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Computes q * v * conj(q), with v as a quaternion whose w is 0. A quarter turn about y, q = (0,
// 0.707, 0, 0.707), takes the forward direction (0, 0, -1) to (-1, 0, 0), which is a turn to the
// left.
XrVector3f Rotate(const XrQuaternionf& q, const XrVector3f& v) {
  const XrQuaternionf r = Mul(Mul(q, {v.x, v.y, v.z, 0}), Conj(q));
  return {r.x, r.y, r.z};
}
XrVector3f Add(XrVector3f a, XrVector3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
XrVector3f Scale(XrVector3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// Rotation by the angle |w| about w (a rotation vector).
XrQuaternionf FromRotationVector(XrVector3f w) {
  // The length of w is the angle in radians and its direction is the axis. Dividing by the length
  // makes the axis a unit vector, so a vector of almost no length returns the identity instead.
  // For w = (0, 1, 0) the result is (0, sin 0.5, 0, cos 0.5), about (0, 0.479, 0, 0.878).
  const float angle = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  if (angle < 1e-9f) return {0, 0, 0, 1};
  const float s = std::sin(angle / 2) / angle;
  return {w.x * s, w.y * s, w.z * s, std::cos(angle / 2)};
}
// Takes b, given in the frame of a, into the frame in which a itself is given: b's position is
// turned by a and then moved by it. With an unturned a at (0, -1.5, 0) and b at (0, 1, 0), the
// result lies at (0, -0.5, 0).
XrPosef Compose(const XrPosef& a, const XrPosef& b) {  // a * b
  return {Mul(a.orientation, b.orientation), Add(a.position, Rotate(a.orientation, b.position))};
}
// Composing this with p gives the identity. Negating the position is not enough when p is turned;
// it has to be expressed in p's own axes as well, hence the rotation by the conjugate. An unturned
// pose at (0, -1.5, 0) has its inverse at (0, 1.5, 0).
XrPosef Inverse(const XrPosef& p) {
  const XrQuaternionf c = Conj(p.orientation);
  return {c, Scale(Rotate(c, p.position), -1)};
}
constexpr XrPosef kIdentity{{0, 0, 0, 1}, {0, 0, 0}};
// The LOCAL origin sits at this height above the STAGE floor.
constexpr float kLocalHeight = 1.5f;

// ---- runtime state: one instance (and one session) at a time, as the loader allows ----

struct Segment {
  // One stretch of constant motion, which lasts from this time to the start of the next segment,
  // or without end if it is the last. The velocities are per second, and angular is a rotation
  // vector, as HeadPose multiplies both by a time in seconds.
  XrTime from;
  XrVector3f linear, angular;
};

struct Action;
// Holds plain pointers to its actions, which Instance::actions owns; CreateAction, DestroyAction
// and DestroyActionSet keep the two lists in step. Once attached is true, no action can be added
// to the set and no bindings can be suggested for its actions.
struct ActionSet {
  std::string name;
  bool attached = false;
  std::vector<Action*> actions;
};
// The state is that of the last SyncActions, and the GetActionState calls return it without
// looking at the controllers again. One value type serves three kinds of action: a boolean is 0 or
// 1 in x, a float is x, and a two-axis input uses both.
struct Action {
  ActionSet* set = nullptr;
  std::string name;
  XrActionType type{};
  std::vector<XrPath> bindings;  // of the profile in use, after attaching
  XrVector2f value{};            // synced state
  bool active = false, changed = false;
  XrTime lastChange = 0;
};

// A fixed offset from the origin of a reference space. The origin is worked out for each query by
// PoseInLocal, so a VIEW space follows the head though nothing stored here changes.
struct Space {
  bool reference = true;
  XrReferenceSpaceType type{};
  XrPosef pose = kIdentity;
};

// A ring of textures that the application takes through acquire, wait and release. Several images
// may be acquired ahead, and they are released oldest first. `waited` refers to the oldest
// acquired image, which is why a release sets it back to false.
struct Swapchain {
  std::vector<GLuint> images;
  int64_t format = 0;
  uint32_t width = 0, height = 0;
  uint32_t next = 0;           // image the next acquire hands out
  std::deque<uint32_t> acquired;
  bool waited = false;
  int64_t lastReleased = -1;   // image released last, -1 before the first
  long releasedInFrame = 0;    // the frame (count of frames waited for) it was released in
};

// `current` and `queued` can differ: a new state is first put in the event queue, and becomes
// current when PollEvent hands that event out. Checks on what the application may do look at
// `current`, while code that picks the next state goes on from `queued`. Mixing them up would skip
// or repeat states when events are still waiting.
struct Session {
  XrSessionState current = XR_SESSION_STATE_UNKNOWN;
  XrSessionState queued = XR_SESSION_STATE_UNKNOWN;  // the last state handed to the event queue
  bool running = false;
  bool exitRequested = false;
  long framesWaited = 0;
  bool frameBegun = false;
  // The display time promised by the last WaitFrame, 0 before the first. EndFrame must be given
  // this very value back, and it also serves as the time stamp of state events and action changes.
  XrTime lastPredicted = 0;
  bool attached = false;
  bool graphics = false;  // bound to an OpenGL context: frames are shown
  std::vector<std::unique_ptr<Swapchain>> swapchains;
  long layersSubmitted = 0;
};


// Holds the whole state of the runtime, so deleting it drops the session, spaces, actions and
// waiting events together. Handles given to the application are the addresses of objects kept here
// behind unique_ptr; the vectors may grow and move their pointers without making a handle stale.
struct Instance {
  bool gl = false;
  bool graphicsRequirementsQueried = false;
  bool headless = false;
  bool script = false;
  std::vector<std::string> paths;  // XrPath n is paths[n - 1]
  std::deque<XrEventDataBuffer> events;
  std::unique_ptr<Session> session;
  std::vector<std::unique_ptr<Space>> spaces;
  std::vector<std::unique_ptr<ActionSet>> sets;
  std::vector<std::unique_ptr<Action>> actions;
  std::map<XrPath, std::vector<XrActionSuggestedBinding>> suggested;
  XrPath profile = XR_NULL_PATH;  // current interaction profile
  // In order of start time, which ScriptHeadMotion enforces and HeadPose needs. Empty means that
  // the head rests at the LOCAL origin.
  std::vector<Segment> head;
  XrVector2f stick{};
  bool back = false, select = false;
  bool worn = true;
};

// Set by CreateInstance and cleared by DestroyInstance. QueueState, HeadPose, InputValue and
// PathString read through it without a check, so they may be called only after an entry point has
// validated its handle.
Instance* g_instance = nullptr;

// A handle is the object's address under another type. The lookups below compare that address with
// the objects that are alive before anything is read through it, so a handle that matches none of
// them gives null, which the entry points turn into XR_ERROR_HANDLE_INVALID.
template <class H, class T>
H Handle(T* p) {
  return reinterpret_cast<H>(p);
}

bool ValidInstance(XrInstance i) { return g_instance && reinterpret_cast<Instance*>(i) == g_instance; }
Session* SessionOf(XrSession s) {
  return g_instance && g_instance->session && reinterpret_cast<Session*>(s) == g_instance->session.get()
             ? g_instance->session.get()
             : nullptr;
}
Space* SpaceOf(XrSpace s) {
  if (!g_instance) return nullptr;
  for (auto& sp : g_instance->spaces)
    if (reinterpret_cast<Space*>(s) == sp.get()) return sp.get();
  return nullptr;
}
ActionSet* SetOf(XrActionSet s) {
  if (!g_instance) return nullptr;
  for (auto& set : g_instance->sets)
    if (reinterpret_cast<ActionSet*>(s) == set.get()) return set.get();
  return nullptr;
}
Action* ActionOf(XrAction a) {
  if (!g_instance) return nullptr;
  for (auto& act : g_instance->actions)
    if (reinterpret_cast<Action*>(a) == act.get()) return act.get();
  return nullptr;
}

// strncpy leaves out the terminating zero when the text fills the space, so the last byte is set
// by hand. Longer text is cut off: in a buffer of 4, "Peck" becomes "Pec".
void CopyString(char* out, std::size_t capacity, const std::string& s) {
  std::strncpy(out, s.c_str(), capacity - 1);
  out[capacity - 1] = '\0';
}

// Writes a two-call string or array result.
template <class T>
XrResult TwoCall(uint32_t capacity, uint32_t* count, T* out, const std::vector<T>& items) {
  // The count is written before the capacity is looked at, so the caller learns the size it needs
  // even when its array is too small. With 3 items, capacity 0 gives count 3 and success, capacity
  // 2 gives count 3 and an error with nothing copied, and capacity 3 or more copies the items.
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = static_cast<uint32_t>(items.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < items.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  std::copy(items.begin(), items.end(), out);
  return XR_SUCCESS;
}

// ---- session states ----

void QueueState(XrSessionState state) {
  // Needs a live session. The event is built inside the general buffer type because the queue
  // holds elements of one size, which PollEvent copies out whole. Remembering the state as
  // `queued` lets the next step be chosen before the application has polled this one.
  Session& s = *g_instance->session;
  XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
  auto* e = reinterpret_cast<XrEventDataSessionStateChanged*>(&buffer);
  e->type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
  e->next = nullptr;
  e->session = Handle<XrSession>(&s);
  e->state = state;
  e->time = s.lastPredicted;
  g_instance->events.push_back(buffer);
  s.queued = state;
}

// From a running state (synchronized, visible or focused) towards the one the headset's wearer allows.
void QueueRunningStates() {
  // Two separate ifs in each branch, not an else-if: QueueState updates `queued`, so the second
  // test sees the result of the first and both steps go out in one call. A worn headset in
  // SYNCHRONIZED gets VISIBLE and then FOCUSED. When `queued` is another state, such as IDLE or
  // STOPPING, nothing happens.
  Session& s = *g_instance->session;
  const bool worn = g_instance->worn;
  if (worn) {
    if (s.queued == XR_SESSION_STATE_SYNCHRONIZED) QueueState(XR_SESSION_STATE_VISIBLE);
    if (s.queued == XR_SESSION_STATE_VISIBLE) QueueState(XR_SESSION_STATE_FOCUSED);
  } else {
    if (s.queued == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
    if (s.queued == XR_SESSION_STATE_VISIBLE) QueueState(XR_SESSION_STATE_SYNCHRONIZED);
  }
}

// ---- the scripted head ----

// The VIEW pose in LOCAL at `time`, and the velocities in effect then.
XrPosef HeadPose(XrTime time, XrVector3f* linear, XrVector3f* angular) {
  // Adds up the segments that began before `time`, with the one in progress cut off at `time`.
  // Take 0.5 m/s along x from second 1 and standing still from second 3: at second 2 the head is
  // at x = 0.5, and at second 5 it is at x = 1. Before the first segment the pose is the identity
  // and both velocities are zero.
  XrPosef pose = kIdentity;
  *linear = {0, 0, 0};
  *angular = {0, 0, 0};
  const std::vector<Segment>& head = g_instance->head;
  for (std::size_t i = 0; i < head.size() && head[i].from < time; ++i) {
    const XrTime end = i + 1 < head.size() ? std::min(head[i + 1].from, time) : time;
    // The difference is taken in whole nanoseconds and turned into a float afterwards. Converting
    // the absolute times first would lose small differences, since a float keeps about seven
    // digits.
    const float dt = static_cast<float>(end - head[i].from) * 1e-9f;
    pose.position = Add(pose.position, Scale(head[i].linear, dt));
    // The new turn goes on the left, so the angular velocity is about the fixed axes of LOCAL and
    // not about the axes of the head as it has turned so far.
    pose.orientation = Mul(FromRotationVector(Scale(head[i].angular, dt)), pose.orientation);
    *linear = head[i].linear;
    *angular = head[i].angular;
  }
  return pose;
}

// A space's pose in LOCAL.
XrPosef PoseInLocal(const Space& space, XrTime time, XrVector3f* linear, XrVector3f* angular) {
  *linear = {0, 0, 0};
  *angular = {0, 0, 0};
  // LOCAL keeps the identity, since poses are expressed in it. STAGE has its origin 1.5 lower, so
  // a head resting at the LOCAL origin is found at height 1.5 in STAGE. The velocities stay zero
  // for these two, and the space's own offset is applied last, in the axes of its origin.
  XrPosef origin = kIdentity;
  if (space.type == XR_REFERENCE_SPACE_TYPE_VIEW) origin = HeadPose(time, linear, angular);
  if (space.type == XR_REFERENCE_SPACE_TYPE_STAGE) origin.position.y = -kLocalHeight;
  return Compose(origin, space.pose);
}

// ---- controllers ----

struct Profile {
  const char* path;
  std::vector<std::string> inputs;  // bindable paths below /user/hand/left and /user/hand/right
};
// Built on the first call and shared afterwards. The list decides what
// SuggestInteractionProfileBindings accepts: a profile or an input that is not here is refused as
// unsupported. Being listed does not mean that an input gives values; that is up to InputValue,
// which knows just a few of these paths.
const std::vector<Profile>& Profiles() {
  static const std::vector<Profile> profiles = {
      {"/interaction_profiles/khr/simple_controller",
       {"/input/select/click", "/input/menu/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
      {"/interaction_profiles/oculus/touch_controller",
       {"/input/x/click", "/input/y/click", "/input/a/click", "/input/b/click", "/input/menu/click",
        "/input/squeeze/value", "/input/trigger/value", "/input/trigger/touch", "/input/thumbstick",
        "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click", "/input/grip/pose",
        "/input/aim/pose", "/output/haptic"}},
      {"/interaction_profiles/valve/index_controller",
       {"/input/a/click", "/input/b/click", "/input/system/click", "/input/trigger/click", "/input/trigger/value",
        "/input/thumbstick", "/input/thumbstick/x", "/input/thumbstick/y", "/input/thumbstick/click",
        "/input/squeeze/value", "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
      {"/interaction_profiles/htc/vive_controller",
       {"/input/menu/click", "/input/trigger/click", "/input/trigger/value", "/input/squeeze/click",
        "/input/trackpad", "/input/trackpad/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
      {"/interaction_profiles/microsoft/motion_controller",
       {"/input/menu/click", "/input/trigger/value", "/input/squeeze/click", "/input/thumbstick",
        "/input/thumbstick/click", "/input/trackpad", "/input/grip/pose", "/input/aim/pose", "/output/haptic"}},
  };
  return profiles;
}
const Profile* FindProfile(const std::string& path) {
  for (const Profile& p : Profiles())
    if (path == p.path) return &p;
  return nullptr;
}
// Splits the binding into the hand and the rest, and looks for the rest in the one list that both
// hands share: "/user/hand/right/input/a/click" is looked up as "/input/a/click". The rest has to
// match in full, so "/input/thumbstick" and "/input/thumbstick/x" need an entry each. A path that
// starts with neither hand is refused.
bool ProfileHasBinding(const Profile& profile, const std::string& binding) {
  for (const char* hand : {"/user/hand/left", "/user/hand/right"}) {
    if (binding.rfind(hand, 0) != 0) continue;
    const std::string rest = binding.substr(std::strlen(hand));
    return std::find(profile.inputs.begin(), profile.inputs.end(), rest) != profile.inputs.end();
  }
  return false;
}

// The value a bound input path reads from the controllers the runtime holds (touch or simple ones).
XrVector2f InputValue(const std::string& binding) {
  // Inputs with one dimension come back in x with y at 0, so SyncActions can compare and store
  // them in the same way as a thumbstick. A path that is not handled here reads as zero, which is
  // the same as an input at rest.
  const Instance& in = *g_instance;
  if (binding == "/user/hand/right/input/thumbstick") return in.stick;
  if (binding == "/user/hand/right/input/thumbstick/x") return {in.stick.x, 0};
  if (binding == "/user/hand/right/input/thumbstick/y") return {in.stick.y, 0};
  if (binding == "/user/hand/left/input/menu/click") return {in.back ? 1.0f : 0.0f, 0};
  if (binding == "/user/hand/right/input/trigger/value" || binding == "/user/hand/right/input/select/click")
    return {in.select ? 1.0f : 0.0f, 0};
  return {0, 0};
}

const std::string& PathString(XrPath path) {
  static const std::string none;
  // An XrPath is a position in the list counted from 1, because 0 is XR_NULL_PATH. Null and
  // out-of-range paths give the static empty string, so the returned reference is good in both
  // cases and callers can test it with empty().
  return path >= 1 && path <= g_instance->paths.size() ? g_instance->paths[path - 1] : none;
}

// ---- entry points ----

XRAPI_ATTR XrResult XRAPI_CALL GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function);

XRAPI_ATTR XrResult XRAPI_CALL EnumerateInstanceExtensionProperties(const char* layerName, uint32_t capacity,
                                                                     uint32_t* count,
                                                                     XrExtensionProperties* properties) {
  if (layerName) return XR_ERROR_API_LAYER_NOT_PRESENT;
  // The elements are made with their structure type already set and then filled in by index. A
  // further extension needs a larger count here and a branch in CreateInstance, which refuses
  // names it does not know.
  std::vector<XrExtensionProperties> items(3, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES});
  CopyString(items[2].extensionName, XR_MAX_EXTENSION_NAME_SIZE, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
  items[2].extensionVersion = XR_KHR_opengl_enable_SPEC_VERSION;
  CopyString(items[0].extensionName, XR_MAX_EXTENSION_NAME_SIZE, XR_MND_HEADLESS_EXTENSION_NAME);
  items[0].extensionVersion = XR_MND_headless_SPEC_VERSION;
  CopyString(items[1].extensionName, XR_MAX_EXTENSION_NAME_SIZE, XR_PECKTEST_HEAD_SCRIPT_EXTENSION_NAME);
  items[1].extensionVersion = 1;
  return TwoCall(capacity, count, properties, items);
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateApiLayerProperties(uint32_t capacity, uint32_t* count,
                                                            XrApiLayerProperties* properties) {
  return TwoCall(capacity, count, properties, std::vector<XrApiLayerProperties>{});
}

// The new instance stays in a unique_ptr until its extensions have been checked, so an unknown
// name returns without leaving a half-made g_instance behind. A second instance is refused while
// one is alive, because the lookups work on the one global.
XRAPI_ATTR XrResult XRAPI_CALL CreateInstance(const XrInstanceCreateInfo* info, XrInstance* instance) {
  if (!info || !instance || info->type != XR_TYPE_INSTANCE_CREATE_INFO) return XR_ERROR_VALIDATION_FAILURE;
  if (g_instance) return XR_ERROR_LIMIT_REACHED;
  auto created = std::make_unique<Instance>();
  for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
    const std::string name = info->enabledExtensionNames[i];
    if (name == XR_MND_HEADLESS_EXTENSION_NAME)
      created->headless = true;
    else if (name == XR_PECKTEST_HEAD_SCRIPT_EXTENSION_NAME)
      created->script = true;
    else if (name == XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)
      created->gl = true;
    else if (name != XR_EXT_DEBUG_UTILS_EXTENSION_NAME)  // the loader serves that one
      return XR_ERROR_EXTENSION_NOT_PRESENT;
  }
  g_instance = created.release();
  *instance = Handle<XrInstance>(g_instance);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroyInstance(XrInstance instance) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  delete g_instance;
  g_instance = nullptr;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetInstanceProperties(XrInstance instance, XrInstanceProperties* properties) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
  CopyString(properties->runtimeName, XR_MAX_RUNTIME_NAME_SIZE, "Peck test runtime");
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL ResultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
// The list macro from the OpenXR reflection header expands this once per value of the enum, so the
// switch follows the installed header without a table kept by hand. The macro returns from the
// function, so no case falls through.
#define PECK_RESULT_CASE(name, number) \
  case name:                          \
    CopyString(buffer, XR_MAX_RESULT_STRING_SIZE, #name); \
    return XR_SUCCESS;
  switch (value) {
    XR_LIST_ENUM_XrResult(PECK_RESULT_CASE);
    default:
      // A value outside the list gets its number appended, and the sign tells failures from
      // successes: -9999 becomes "XR_UNKNOWN_FAILURE_-9999".
      CopyString(buffer, XR_MAX_RESULT_STRING_SIZE, (value < 0 ? "XR_UNKNOWN_FAILURE_" : "XR_UNKNOWN_SUCCESS_") +
                                                        std::to_string(static_cast<int>(value)));
      return XR_SUCCESS;
  }
#undef PECK_RESULT_CASE
}

XRAPI_ATTR XrResult XRAPI_CALL StructureTypeToString(XrInstance, XrStructureType value,
                                                      char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
#define PECK_TYPE_CASE(name, number) \
  case name:                        \
    CopyString(buffer, XR_MAX_STRUCTURE_NAME_SIZE, #name); \
    return XR_SUCCESS;
  switch (value) {
    XR_LIST_ENUM_XrStructureType(PECK_TYPE_CASE);
    default:
      CopyString(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_UNKNOWN_STRUCTURE_TYPE_" + std::to_string(static_cast<int>(value)));
      return XR_SUCCESS;
  }
#undef PECK_TYPE_CASE
}

// There is one system, and its id starts at 1 because 0 is XR_NULL_SYSTEM_ID.
constexpr XrSystemId kSystem = 1;

XRAPI_ATTR XrResult XRAPI_CALL GetSystem(XrInstance instance, const XrSystemGetInfo* info, XrSystemId* system) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY) return XR_ERROR_FORM_FACTOR_UNAVAILABLE;
  *system = kSystem;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetSystemProperties(XrInstance instance, XrSystemId system,
                                                    XrSystemProperties* properties) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != kSystem) return XR_ERROR_SYSTEM_INVALID;
  properties->systemId = kSystem;
  properties->vendorId = 0;
  CopyString(properties->systemName, XR_MAX_SYSTEM_NAME_SIZE, "Peck scripted headset");
  properties->graphicsProperties = {1, 1, 0};
  properties->trackingProperties = {XR_TRUE, XR_TRUE};
  return XR_SUCCESS;
}

// The kind of session follows from `next`. Nothing there asks for a headless session, which needs
// the headless extension. Otherwise it has to be the GLX binding, which needs the OpenGL extension
// and an earlier call of GetOpenGLGraphicsRequirements. The checks come before the session is
// made, so a refused call leaves no session behind.
XRAPI_ATTR XrResult XRAPI_CALL CreateSession(XrInstance instance, const XrSessionCreateInfo* info,
                                              XrSession* session) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (info->systemId != kSystem) return XR_ERROR_SYSTEM_INVALID;
  bool graphics = false;
  if (info->next == nullptr) {
    if (!g_instance->headless) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
  } else {
    const auto* binding = static_cast<const XrGraphicsBindingOpenGLXlibKHR*>(info->next);
    if (!g_instance->gl || binding->type != XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    if (!g_instance->graphicsRequirementsQueried) return XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING;
    // The context must be the application's current one: swapchain images are made in it.
    if (!binding->xDisplay || !binding->glxContext || binding->glxContext != glXGetCurrentContext())
      return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    graphics = true;
  }
  if (g_instance->session) return XR_ERROR_LIMIT_REACHED;
  g_instance->session = std::make_unique<Session>();
  g_instance->session->graphics = graphics;
  *session = Handle<XrSession>(g_instance->session.get());
  // Both events are queued at once, but BeginSession looks at the current state, which moves on
  // with polling. The application therefore has to poll as far as READY before it can begin.
  QueueState(XR_SESSION_STATE_IDLE);
  QueueState(XR_SESSION_STATE_READY);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroySession(XrSession session) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  // The session's spaces go with it; action sets stay with the instance.
  auto& spaces = g_instance->spaces;
  spaces.clear();
  // Deleting textures needs a GL context, so without a current one that step is left out and the
  // bookkeeping is dropped all the same. The event queue is emptied below because its events may
  // carry the handle of the session that is going away.
  if (glXGetCurrentContext())
    for (auto& sc : g_instance->session->swapchains)
      glDeleteTextures(static_cast<GLsizei>(sc->images.size()), sc->images.data());
  g_instance->session.reset();
  g_instance->events.clear();
  return XR_SUCCESS;
}

// Queues the whole way up in one go: SYNCHRONIZED, VISIBLE and FOCUSED when the headset is worn,
// SYNCHRONIZED alone when it is not. The session counts as running from here on, before the
// application has polled those events.
XRAPI_ATTR XrResult XRAPI_CALL BeginSession(XrSession session, const XrSessionBeginInfo* info) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->running) return XR_ERROR_SESSION_RUNNING;
  if (s->current != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
  if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
    return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  s->running = true;
  QueueState(XR_SESSION_STATE_SYNCHRONIZED);
  QueueRunningStates();
  return XR_SUCCESS;
}

// Goes down one state at a time, so a focused application sees VISIBLE, then SYNCHRONIZED, then
// STOPPING. The session keeps running until the application has polled STOPPING and called
// EndSession, which reads exitRequested to choose EXITING over READY.
XRAPI_ATTR XrResult XRAPI_CALL RequestExitSession(XrSession session) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  s->exitRequested = true;
  if (s->queued == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
  if (s->queued == XR_SESSION_STATE_VISIBLE) QueueState(XR_SESSION_STATE_SYNCHRONIZED);
  QueueState(XR_SESSION_STATE_STOPPING);
  return XR_SUCCESS;
}

// STOPPING must have been polled, not just queued. A frame that was begun and not ended is
// forgotten here; otherwise the first BeginFrame after a restart would be refused as out of order.
XRAPI_ATTR XrResult XRAPI_CALL EndSession(XrSession session) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  if (s->current != XR_SESSION_STATE_STOPPING) return XR_ERROR_SESSION_NOT_STOPPING;
  s->running = false;
  s->frameBegun = false;
  QueueState(XR_SESSION_STATE_IDLE);
  if (s->exitRequested)
    QueueState(XR_SESSION_STATE_EXITING);
  else
    QueueState(XR_SESSION_STATE_READY);  // stopped by the runtime for a while: ready again
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL PollEvent(XrInstance instance, XrEventDataBuffer* event) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (event->type != XR_TYPE_EVENT_DATA_BUFFER) return XR_ERROR_VALIDATION_FAILURE;
  // XR_EVENT_UNAVAILABLE is one of OpenXR's success codes, so a client that empties the queue in a
  // loop has to compare with XR_SUCCESS and not just test for failure.
  if (g_instance->events.empty()) return XR_EVENT_UNAVAILABLE;
  *event = g_instance->events.front();
  g_instance->events.pop_front();
  // A state is current once the application has seen it.
  if (event->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED && g_instance->session)
    g_instance->session->current = reinterpret_cast<XrEventDataSessionStateChanged*>(event)->state;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateReferenceSpaces(XrSession session, uint32_t capacity, uint32_t* count,
                                                         XrReferenceSpaceType* spaces) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  // PECK_TESTRT_NO_STAGE: a headset without a measured floor (seated set-ups, some standalone runtimes).
  std::vector<XrReferenceSpaceType> types{XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL};
  if (!std::getenv("PECK_TESTRT_NO_STAGE")) types.push_back(XR_REFERENCE_SPACE_TYPE_STAGE);
  return TwoCall(capacity, count, spaces, types);
}

XRAPI_ATTR XrResult XRAPI_CALL CreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info,
                                                     XrSpace* space) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  // STAGE is refused under the same variable that hides it from EnumerateReferenceSpaces, so a
  // client that creates it without asking first gets an error.
  if (info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_VIEW &&
      info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_LOCAL &&
      (info->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_STAGE || std::getenv("PECK_TESTRT_NO_STAGE")))
    return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
  auto created = std::make_unique<Space>();
  created->type = info->referenceSpaceType;
  created->pose = info->poseInReferenceSpace;
  *space = Handle<XrSpace>(created.get());
  g_instance->spaces.push_back(std::move(created));
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroySpace(XrSpace space) {
  Space* s = SpaceOf(space);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  auto& spaces = g_instance->spaces;
  spaces.erase(std::remove_if(spaces.begin(), spaces.end(), [&](auto& p) { return p.get() == s; }), spaces.end());
  return XR_SUCCESS;
}

// Places both spaces in LOCAL at the same time and then takes the base out. For VIEW located in
// STAGE with the head at rest, the base lies at (0, -1.5, 0), its inverse at (0, 1.5, 0), and the
// head is reported 1.5 above the floor. Times of 0 or less are refused.
XRAPI_ATTR XrResult XRAPI_CALL LocateSpace(XrSpace space, XrSpace base, XrTime time, XrSpaceLocation* location) {
  Space* s = SpaceOf(space);
  Space* b = SpaceOf(base);
  if (!s || !b) return XR_ERROR_HANDLE_INVALID;
  if (location->type != XR_TYPE_SPACE_LOCATION) return XR_ERROR_VALIDATION_FAILURE;
  if (time <= 0) return XR_ERROR_TIME_INVALID;
  XrVector3f linear, angular, baseLinear, baseAngular;
  const XrPosef inLocal = PoseInLocal(*s, time, &linear, &angular);
  const XrPosef baseInLocal = PoseInLocal(*b, time, &baseLinear, &baseAngular);
  location->pose = Compose(Inverse(baseInLocal), inLocal);
  location->locationFlags = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                            XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
  // Velocity is asked for through a struct chained on `next`. Structs of other types in the chain
  // are passed over and left as they are.
  for (auto* next = static_cast<XrBaseOutStructure*>(location->next); next; next = next->next) {
    if (next->type != XR_TYPE_SPACE_VELOCITY) continue;
    auto* velocity = reinterpret_cast<XrSpaceVelocity*>(next);
    // Velocities are known relative to a base that does not move or turn (LOCAL and STAGE).
    if (b->type == XR_REFERENCE_SPACE_TYPE_VIEW) {
      velocity->velocityFlags = 0;
      continue;
    }
    // The scripted velocities are given in LOCAL's axes. The application may have created the base
    // with a turned pose, so they are turned by the inverse of the base's orientation to express
    // them in the base's axes.
    const XrQuaternionf toBase = Conj(baseInLocal.orientation);
    velocity->linearVelocity = Rotate(toBase, linear);
    velocity->angularVelocity = Rotate(toBase, angular);
    velocity->velocityFlags = XR_SPACE_VELOCITY_LINEAR_VALID_BIT | XR_SPACE_VELOCITY_ANGULAR_VALID_BIT;
  }
  return XR_SUCCESS;
}

// The runtime ends a running session on its own (its menu, standby).
void StopRunning(Session& s, bool exit) {
  // Takes the same way down as RequestExitSession. With exit false the session can run again,
  // because EndSession then queues READY and not EXITING. Both callers have checked that the
  // session is running.
  s.exitRequested = exit;
  if (s.queued == XR_SESSION_STATE_FOCUSED) QueueState(XR_SESSION_STATE_VISIBLE);
  if (s.queued == XR_SESSION_STATE_VISIBLE) QueueState(XR_SESSION_STATE_SYNCHRONIZED);
  QueueState(XR_SESSION_STATE_STOPPING);
}

XRAPI_ATTR XrResult XRAPI_CALL WaitFrame(XrSession session, const XrFrameWaitInfo*, XrFrameState* state) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  // Time is simulated: the call returns without sleeping, and frame n is shown at n times the
  // frame period, so the times do not depend on the speed of the machine. The counter is raised
  // first, which gives the first frame the time of one period and not 0, a time that LocateSpace
  // refuses.
  ++s->framesWaited;
  s->lastPredicted = s->framesWaited * kTestRuntimeFramePeriod;
  // For runs without a script (the runner, the viewer): the player quits from the runtime at frame N.
  if (const char* quitAt = std::getenv("PECK_TESTRT_QUIT_AT_FRAME"); quitAt && std::atol(quitAt) == s->framesWaited)
    StopRunning(*s, true);
  state->predictedDisplayTime = s->lastPredicted;
  state->predictedDisplayPeriod = kTestRuntimeFramePeriod;
  // Headless, nothing is shown; with graphics, whatever is visible.
  state->shouldRender = s->graphics && (s->current == XR_SESSION_STATE_VISIBLE || s->current == XR_SESSION_STATE_FOCUSED);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL BeginFrame(XrSession session, const XrFrameBeginInfo*) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  // A frame needs a WaitFrame before it, and a second begin is refused until EndFrame has closed
  // the first. EndSession also resets frameBegun.
  if (s->framesWaited == 0 || s->frameBegun) return XR_ERROR_CALL_ORDER_INVALID;
  s->frameBegun = true;
  return XR_SUCCESS;
}

Swapchain* SwapchainOf(XrSwapchain handle) {
  Session* s = g_instance && g_instance->session ? g_instance->session.get() : nullptr;
  if (!s) return nullptr;
  for (auto& sc : s->swapchains)
    if (reinterpret_cast<Swapchain*>(handle) == sc.get()) return sc.get();
  return nullptr;
}

// Reads the texture through the GL context current on this thread, so it works when EndFrame is
// called on the application's GL thread. Four bytes per pixel are read and the first three
// written, which drops alpha. Afterwards no 2D texture is bound, whatever was bound before. If the
// file cannot be opened, the frame goes on without it.
void WritePpm(const std::string& path, const Swapchain& sc, GLuint texture) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(sc.width) * sc.height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::fprintf(out, "P6\n%u %u\n255\n", sc.width, sc.height);
  // y is tested and then lowered, so the body sees height - 1 down to 0: for 80 rows, 79 to 0. A
  // condition of y >= 0 would not end the loop, as y is unsigned.
  for (uint32_t y = sc.height; y-- > 0;)  // GL rows run bottom-up; PPM rows top-down
    for (uint32_t x = 0; x < sc.width; ++x) std::fwrite(&rgba[(static_cast<std::size_t>(y) * sc.width + x) * 4], 1, 3, out);
  std::fclose(out);
}

// A projection layer must show two views, each from a swapchain image the application has released.
XrResult CheckLayer(const Session& s, const XrCompositionLayerBaseHeader* layer) {
  // The views are checked and captured one after the other, so the left picture may already be
  // written when the right view is refused. A later frame overwrites the files of an earlier one.
  // When the capture variable is not set, nothing is read back from GL.
  if (!layer || layer->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) return XR_ERROR_LAYER_INVALID;
  const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(layer);
  if (projection->viewCount != 2) return XR_ERROR_VALIDATION_FAILURE;
  Space* space = SpaceOf(projection->space);
  if (!space) return XR_ERROR_HANDLE_INVALID;
  const char* capture = std::getenv("PECK_TESTRT_CAPTURE");
  for (uint32_t v = 0; v < 2; ++v) {
    const XrCompositionLayerProjectionView& view = projection->views[v];
    if (view.type != XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW) return XR_ERROR_VALIDATION_FAILURE;
    Swapchain* sc = SwapchainOf(view.subImage.swapchain);
    if (!sc) return XR_ERROR_HANDLE_INVALID;
    // Each swapchain shown must have had a picture drawn and released for this very frame.
    if (sc->lastReleased < 0 || sc->releasedInFrame != s.framesWaited) return XR_ERROR_LAYER_INVALID;
    const XrRect2Di& r = view.subImage.imageRect;
    // Negative offsets and empty extents are ruled out first, so the sums below can be compared as
    // unsigned numbers. In a 96 wide image, offset 48 with extent 48 reaches 96 and fits; extent
    // 49 does not.
    if (r.offset.x < 0 || r.offset.y < 0 || r.extent.width <= 0 || r.extent.height <= 0 ||
        static_cast<uint32_t>(r.offset.x + r.extent.width) > sc->width ||
        static_cast<uint32_t>(r.offset.y + r.extent.height) > sc->height)
      return XR_ERROR_SWAPCHAIN_RECT_INVALID;
    if (capture)
      WritePpm(std::string(capture) + (v == 0 ? "-left.ppm" : "-right.ppm"), *sc,
               sc->images[static_cast<std::size_t>(sc->lastReleased)]);
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetOpenGLGraphicsRequirements(XrInstance instance, XrSystemId system,
                                                              XrGraphicsRequirementsOpenGLKHR* requirements) {
  if (!ValidInstance(instance) || !g_instance->gl) return XR_ERROR_HANDLE_INVALID;
  if (system != kSystem) return XR_ERROR_SYSTEM_INVALID;
  requirements->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
  requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
  // CreateSession refuses an OpenGL binding until this flag is set. OpenXR demands the call first
  // so that an application can compare its context's version with the range given here.
  g_instance->graphicsRequirementsQueried = true;
  return XR_SUCCESS;
}

// The size recommended for one eye's picture. XrViewTest expects captured pictures of 96 by 80 and
// takes column 48 as the middle, so a change here has to be made there as well.
constexpr uint32_t kEyeWidth = 96, kEyeHeight = 80;
// In metres, so the eyes are 0.064 apart.
constexpr float kHalfEyeDistance = 0.032f;

XRAPI_ATTR XrResult XRAPI_CALL EnumerateViewConfigurations(XrInstance instance, XrSystemId system, uint32_t capacity,
                                                            uint32_t* count, XrViewConfigurationType* types) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != kSystem) return XR_ERROR_SYSTEM_INVALID;
  return TwoCall(capacity, count, types, std::vector<XrViewConfigurationType>{XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO});
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateViewConfigurationViews(XrInstance instance, XrSystemId system,
                                                                XrViewConfigurationType type, uint32_t capacity,
                                                                uint32_t* count, XrViewConfigurationView* views) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != kSystem) return XR_ERROR_SYSTEM_INVALID;
  if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  // The same values serve both eyes, so one view is filled in and returned twice. Index 0 is the
  // left eye and 1 the right, the order that LocateViews and CheckLayer also use.
  XrViewConfigurationView view{XR_TYPE_VIEW_CONFIGURATION_VIEW};
  view.recommendedImageRectWidth = kEyeWidth;
  view.recommendedImageRectHeight = kEyeHeight;
  view.maxImageRectWidth = 1024;
  view.maxImageRectHeight = 1024;
  view.recommendedSwapchainSampleCount = view.maxSwapchainSampleCount = 1;
  return TwoCall(capacity, count, views, std::vector<XrViewConfigurationView>{view, view});
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateEnvironmentBlendModes(XrInstance instance, XrSystemId system,
                                                               XrViewConfigurationType, uint32_t capacity,
                                                               uint32_t* count, XrEnvironmentBlendMode* modes) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != kSystem) return XR_ERROR_SYSTEM_INVALID;
  return TwoCall(capacity, count, modes, std::vector<XrEnvironmentBlendMode>{XR_ENVIRONMENT_BLEND_MODE_OPAQUE});
}

XRAPI_ATTR XrResult XRAPI_CALL LocateViews(XrSession session, const XrViewLocateInfo* info, XrViewState* state,
                                            uint32_t capacity, uint32_t* count, XrView* views) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (info->viewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  Space* base = SpaceOf(info->space);
  if (!base) return XR_ERROR_HANDLE_INVALID;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = 2;
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
  XrVector3f linear, angular;
  // A temporary VIEW space without an offset stands for the head, so PoseInLocal places the head
  // and the base in the same way and at the same time. Both calls write to linear and angular,
  // which are not used here.
  Space view;
  view.type = XR_REFERENCE_SPACE_TYPE_VIEW;
  const XrPosef headInBase = Compose(Inverse(PoseInLocal(*base, info->displayTime, &linear, &angular)),
                                     PoseInLocal(view, info->displayTime, &linear, &angular));
  for (uint32_t v = 0; v < 2; ++v) {
    // The offset is along the head's own x axis. As the right-hand factor in Compose it turns with
    // the head: with the head turned a quarter to the left, the left eye's offset (-0.032, 0, 0)
    // becomes (0, 0, 0.032).
    const XrPosef eye{{0, 0, 0, 1}, {v == 0 ? -kHalfEyeDistance : kHalfEyeDistance, 0, 0}};
    views[v].pose = Compose(headInBase, eye);
    // Each eye sees a little further outwards than inwards, as headset lenses do.
    const float outer = 0.8f, inner = 0.7f;
    // Angles in radians in the order left, right, up, down. The left eye sees from -0.8 to 0.7 and
    // the right eye from -0.7 to 0.8, so the two are mirror images.
    views[v].fov = {v == 0 ? -outer : -inner, v == 0 ? inner : outer, 0.75f, -0.75f};
  }
  state->viewStateFlags = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT |
                          XR_VIEW_STATE_POSITION_TRACKED_BIT | XR_VIEW_STATE_ORIENTATION_TRACKED_BIT;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateSwapchainFormats(XrSession session, uint32_t capacity, uint32_t* count,
                                                          int64_t* formats) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  // The order tells the application which format is preferred, here sRGB. CreateSwapchain accepts
  // these two formats and no others, so the two places have to be changed together.
  return TwoCall(capacity, count, formats, std::vector<int64_t>{0x8C43 /* GL_SRGB8_ALPHA8 */, GL_RGBA8});
}

XRAPI_ATTR XrResult XRAPI_CALL CreateSwapchain(XrSession session, const XrSwapchainCreateInfo* info,
                                                XrSwapchain* swapchain) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->graphics) return XR_ERROR_FEATURE_UNSUPPORTED;
  if (info->format != GL_RGBA8 && info->format != 0x8C43) return XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED;
  // 1024 is the same maximum that EnumerateViewConfigurationViews reports. The counts have to be 1
  // because the images are made below as plain 2D textures with one level.
  if (info->width == 0 || info->height == 0 || info->width > 1024 || info->height > 1024 || info->sampleCount != 1 ||
      info->arraySize != 1 || info->mipCount != 1 || info->faceCount != 1)
    return XR_ERROR_VALIDATION_FAILURE;
  auto created = std::make_unique<Swapchain>();
  created->format = info->format;
  created->width = info->width;
  created->height = info->height;
  created->images.resize(3);
  // These calls go to the context current on the calling thread, so the application must have its
  // own context current here, as it had in CreateSession. No pixels are supplied, which leaves the
  // contents undefined until the application draws.
  glGenTextures(3, created->images.data());
  for (GLuint texture : created->images) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->format), static_cast<GLsizei>(info->width),
                 static_cast<GLsizei>(info->height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter reads mip levels, which these textures do not have. With it
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  *swapchain = Handle<XrSwapchain>(created.get());
  s->swapchains.push_back(std::move(created));
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroySwapchain(XrSwapchain swapchain) {
  Swapchain* sc = SwapchainOf(swapchain);
  if (!sc) return XR_ERROR_HANDLE_INVALID;
  if (glXGetCurrentContext()) glDeleteTextures(static_cast<GLsizei>(sc->images.size()), sc->images.data());
  auto& list = g_instance->session->swapchains;
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == sc; }), list.end());
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL EnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                                         XrSwapchainImageBaseHeader* images) {
  Swapchain* sc = SwapchainOf(swapchain);
  if (!sc) return XR_ERROR_HANDLE_INVALID;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = static_cast<uint32_t>(sc->images.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < sc->images.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
  for (std::size_t i = 0; i < sc->images.size(); ++i) {
    // The application has to set the type of every element before the call, since the array
    // arrives under the general header type. A wrong type ends the call there, with the elements
    // before it already filled in.
    if (gl[i].type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR) return XR_ERROR_VALIDATION_FAILURE;
    gl[i].image = sc->images[i];
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL AcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*,
                                                      uint32_t* index) {
  Swapchain* sc = SwapchainOf(swapchain);
  if (!sc) return XR_ERROR_HANDLE_INVALID;
  // With three images a fourth acquire is refused until one has been released. The index handed
  // out runs 0, 1, 2, 0 and so on, whatever has been released in between.
  if (sc->acquired.size() >= sc->images.size()) return XR_ERROR_CALL_ORDER_INVALID;
  *index = sc->next;
  sc->acquired.push_back(sc->next);
  sc->next = (sc->next + 1) % static_cast<uint32_t>(sc->images.size());
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL WaitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo*) {
  Swapchain* sc = SwapchainOf(swapchain);
  if (!sc) return XR_ERROR_HANDLE_INVALID;
  // One wait covers the oldest acquired image, and a second wait is refused until that image has
  // been released.
  if (sc->acquired.empty() || sc->waited) return XR_ERROR_CALL_ORDER_INVALID;
  sc->waited = true;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL ReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*) {
  Swapchain* sc = SwapchainOf(swapchain);
  if (!sc) return XR_ERROR_HANDLE_INVALID;
  if (sc->acquired.empty() || !sc->waited) return XR_ERROR_CALL_ORDER_INVALID;
  // The image released is the oldest one acquired. The frame number noted with it is what lets
  // CheckLayer refuse a picture left over from an earlier frame.
  sc->lastReleased = sc->acquired.front();
  sc->releasedInFrame = g_instance->session->framesWaited;
  sc->acquired.pop_front();
  sc->waited = false;
  return XR_SUCCESS;
}

// The checks return before frameBegun is cleared, so a refused call leaves the frame open and can
// be made again with other arguments. A frame without layers is valid, and it is the one kind that
// a headless session can end.
XRAPI_ATTR XrResult XRAPI_CALL EndFrame(XrSession session, const XrFrameEndInfo* info) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  if (!s->frameBegun) return XR_ERROR_CALL_ORDER_INVALID;
  if (info->displayTime != s->lastPredicted) return XR_ERROR_TIME_INVALID;
  if (info->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE) return XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED;
  if (info->layerCount != 0 && !s->graphics) return XR_ERROR_LAYER_INVALID;  // a headless session has no swapchains
  for (uint32_t i = 0; i < info->layerCount; ++i) {
    const XrResult checked = CheckLayer(*s, info->layers[i]);
    if (checked != XR_SUCCESS) return checked;
  }
  if (info->layerCount > 0) ++s->layersSubmitted;
  s->frameBegun = false;
  return XR_SUCCESS;
}

// ---- actions ----

XRAPI_ATTR XrResult XRAPI_CALL StringToPath(XrInstance instance, const char* text, XrPath* path) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  const std::string s = text;
  if (s.empty() || s[0] != '/' || s.back() == '/') return XR_ERROR_PATH_FORMAT_INVALID;
  auto& paths = g_instance->paths;
  // Looked up before it is added, so the same text gives the same path each time. Paths are not
  // removed while the instance lives, so a number once handed out keeps its meaning; the first
  // text gets 1, the second 2.
  auto found = std::find(paths.begin(), paths.end(), s);
  if (found == paths.end()) found = paths.insert(paths.end(), s);
  *path = static_cast<XrPath>(found - paths.begin() + 1);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL PathToString(XrInstance instance, XrPath path, uint32_t capacity, uint32_t* count,
                                             char* buffer) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  const std::string& s = PathString(path);
  if (s.empty()) return XR_ERROR_PATH_INVALID;
  // The terminating zero is part of the count, so "/user" needs a capacity of 6.
  std::vector<char> chars(s.begin(), s.end());
  chars.push_back('\0');
  return TwoCall(capacity, count, buffer, chars);
}

XRAPI_ATTR XrResult XRAPI_CALL CreateActionSet(XrInstance instance, const XrActionSetCreateInfo* info,
                                                XrActionSet* set) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (info->actionSetName[0] == '\0') return XR_ERROR_NAME_INVALID;
  for (auto& existing : g_instance->sets)
    if (existing->name == info->actionSetName) return XR_ERROR_NAME_DUPLICATED;
  auto created = std::make_unique<ActionSet>();
  created->name = info->actionSetName;
  *set = Handle<XrActionSet>(created.get());
  g_instance->sets.push_back(std::move(created));
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroyActionSet(XrActionSet set) {
  ActionSet* s = SetOf(set);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  auto& actions = g_instance->actions;
  // The actions go together with their set. Left behind, they would hold a pointer to a set that
  // has been freed, and DestroyAction and the state calls read through that pointer.
  actions.erase(std::remove_if(actions.begin(), actions.end(), [&](auto& a) { return a->set == s; }), actions.end());
  auto& sets = g_instance->sets;
  sets.erase(std::remove_if(sets.begin(), sets.end(), [&](auto& p) { return p.get() == s; }), sets.end());
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL CreateAction(XrActionSet set, const XrActionCreateInfo* info, XrAction* action) {
  ActionSet* s = SetOf(set);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
  if (info->actionName[0] == '\0') return XR_ERROR_NAME_INVALID;
  for (Action* a : s->actions)
    if (a->name == info->actionName) return XR_ERROR_NAME_DUPLICATED;
  auto created = std::make_unique<Action>();
  created->set = s;
  created->name = info->actionName;
  created->type = info->actionType;
  // The set gets a plain pointer and the instance becomes the owner two lines below. Moving the
  // unique_ptr does not move the Action, so both this pointer and the handle stay good.
  s->actions.push_back(created.get());
  *action = Handle<XrAction>(created.get());
  g_instance->actions.push_back(std::move(created));
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL DestroyAction(XrAction action) {
  Action* a = ActionOf(action);
  if (!a) return XR_ERROR_HANDLE_INVALID;
  // Taken out of its set's list before it is freed, because SyncActions walks that list and reads
  // through the pointers.
  auto& list = a->set->actions;
  list.erase(std::remove(list.begin(), list.end(), a), list.end());
  auto& actions = g_instance->actions;
  actions.erase(std::remove_if(actions.begin(), actions.end(), [&](auto& p) { return p.get() == a; }), actions.end());
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL SuggestInteractionProfileBindings(
    XrInstance instance, const XrInteractionProfileSuggestedBinding* suggested) {
  if (!ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  const Profile* profile = FindProfile(PathString(suggested->interactionProfile));
  if (!profile) return XR_ERROR_PATH_UNSUPPORTED;
  // Bindings are collected on the side and stored after the loop, so one bad entry fails the call
  // and leaves an earlier suggestion for this profile in place. A call that succeeds replaces the
  // earlier suggestion as a whole and does not add to it.
  std::vector<XrActionSuggestedBinding> bindings;
  for (uint32_t i = 0; i < suggested->countSuggestedBindings; ++i) {
    const XrActionSuggestedBinding& b = suggested->suggestedBindings[i];
    Action* a = ActionOf(b.action);
    if (!a) return XR_ERROR_HANDLE_INVALID;
    if (a->set->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    if (!ProfileHasBinding(*profile, PathString(b.binding))) return XR_ERROR_PATH_UNSUPPORTED;
    bindings.push_back(b);
  }
  g_instance->suggested[suggested->interactionProfile] = bindings;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL AttachSessionActionSets(XrSession session, const XrSessionActionSetsAttachInfo* info) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (s->attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
  for (uint32_t i = 0; i < info->countActionSets; ++i) {
    ActionSet* set = SetOf(info->actionSets[i]);
    if (!set) return XR_ERROR_HANDLE_INVALID;
    set->attached = true;
  }
  s->attached = true;
  // The runtime holds touch controllers; an application that suggested nothing for them gets the simple
  // profile's bindings if it has those.
  XrPath chosen = XR_NULL_PATH;
  // The names are tried in order of preference, and the test for XR_NULL_PATH keeps the first hit.
  // Suggestions for both touch and simple controllers give touch. Suggestions for the index
  // controller alone give no profile, and the actions then have no bindings and stay inactive.
  for (const char* name : {"/interaction_profiles/oculus/touch_controller", "/interaction_profiles/khr/simple_controller"}) {
    for (auto& [profile, bindings] : g_instance->suggested)
      if (PathString(profile) == name && chosen == XR_NULL_PATH) chosen = profile;
  }
  g_instance->profile = chosen;
  if (chosen != XR_NULL_PATH) {
    // The action is looked up again because it may have been destroyed since its bindings were
    // suggested. One that is bound to several inputs collects a path for each, and SyncActions
    // chooses between them.
    for (const XrActionSuggestedBinding& b : g_instance->suggested[chosen])
      if (Action* a = ActionOf(b.action); a && a->set->attached) a->bindings.push_back(b.binding);
    XrEventDataBuffer buffer{XR_TYPE_EVENT_DATA_BUFFER};
    auto* e = reinterpret_cast<XrEventDataInteractionProfileChanged*>(&buffer);
    e->type = XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED;
    e->next = nullptr;
    e->session = session;
    g_instance->events.push_back(buffer);
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetCurrentInteractionProfile(XrSession session, XrPath topLevelUserPath,
                                                             XrInteractionProfileState* state) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
  const std::string& user = PathString(topLevelUserPath);
  if (user != "/user/hand/left" && user != "/user/hand/right") return XR_ERROR_PATH_UNSUPPORTED;
  // Both hands report the same profile, which is XR_NULL_PATH when neither touch nor simple
  // bindings were suggested.
  state->interactionProfile = g_instance->profile;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL SyncActions(XrSession session, const XrActionsSyncInfo* info) {
  Session* s = SessionOf(session);
  if (!s) return XR_ERROR_HANDLE_INVALID;
  if (!s->attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
  // Input reaches only the focused application.
  const bool focused = s->current == XR_SESSION_STATE_FOCUSED;
  for (uint32_t i = 0; i < info->countActiveActionSets; ++i) {
    ActionSet* set = SetOf(info->activeActionSets[i].actionSet);
    if (!set) return XR_ERROR_HANDLE_INVALID;
    if (!set->attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    for (Action* a : set->actions) {
      XrVector2f v{0, 0};
      for (XrPath binding : a->bindings) {
        const XrVector2f input = InputValue(PathString(binding));
        // Of several bound inputs, the one that is pushed furthest wins.
        if (input.x * input.x + input.y * input.y > v.x * v.x + v.y * v.y) v = input;
      }
      // A boolean action counts as pressed when x is above one half: a stick pushed to 0.6 in x
      // reads as 1, and 0.5 reads as 0. y plays no part in the result.
      if (a->type == XR_ACTION_TYPE_BOOLEAN_INPUT) v = {v.x > 0.5f ? 1.0f : 0.0f, 0};
      const bool active = focused && !a->bindings.empty();
      if (!active) v = {0, 0};
      // A change needs the action to have been active at the last sync as well, so gaining focus
      // with a button held down is not reported as a change. The comparison has to come before
      // `active` and `value` are overwritten.
      a->changed = active && a->active && (v.x != a->value.x || v.y != a->value.y);
      if (a->changed) a->lastChange = s->lastPredicted;
      a->active = active;
      a->value = v;
    }
  }
  // XR_SESSION_NOT_FOCUSED is a success code: the sync took place and left the actions of the
  // given sets inactive and at zero.
  return focused ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// The chain stops at the first failure, which keeps a null `a` from being read, and goes from
// handle to set to type. The result is null exactly when *error is not XR_SUCCESS, so the callers
// test the pointer and return the error.
Action* ActionOfType(const XrActionStateGetInfo* info, XrActionType type, XrResult* error) {
  Action* a = ActionOf(info->action);
  *error = !a ? XR_ERROR_HANDLE_INVALID
              : !a->set->attached ? XR_ERROR_ACTIONSET_NOT_ATTACHED
              : a->type != type ? XR_ERROR_ACTION_TYPE_MISMATCH
                                : XR_SUCCESS;
  return *error == XR_SUCCESS ? a : nullptr;
}

XRAPI_ATTR XrResult XRAPI_CALL GetActionStateBoolean(XrSession session, const XrActionStateGetInfo* info,
                                                      XrActionStateBoolean* state) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  XrResult error;
  Action* a = ActionOfType(info, XR_ACTION_TYPE_BOOLEAN_INPUT, &error);
  if (!a) return error;
  state->currentState = a->value.x > 0.5f;
  state->changedSinceLastSync = a->changed;
  state->lastChangeTime = a->lastChange;
  state->isActive = a->active;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetActionStateFloat(XrSession session, const XrActionStateGetInfo* info,
                                                    XrActionStateFloat* state) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  XrResult error;
  Action* a = ActionOfType(info, XR_ACTION_TYPE_FLOAT_INPUT, &error);
  if (!a) return error;
  state->currentState = a->value.x;
  state->changedSinceLastSync = a->changed;
  state->lastChangeTime = a->lastChange;
  state->isActive = a->active;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetActionStateVector2f(XrSession session, const XrActionStateGetInfo* info,
                                                       XrActionStateVector2f* state) {
  if (!SessionOf(session)) return XR_ERROR_HANDLE_INVALID;
  XrResult error;
  Action* a = ActionOfType(info, XR_ACTION_TYPE_VECTOR2F_INPUT, &error);
  if (!a) return error;
  state->currentState = a->value;
  state->changedSinceLastSync = a->changed;
  state->lastChangeTime = a->lastChange;
  state->isActive = a->active;
  return XR_SUCCESS;
}

// ---- the script extension ----

XRAPI_ATTR XrResult XRAPI_CALL ScriptHeadMotion(XrInstance instance, XrTime from, const XrVector3f* linear,
                                                 const XrVector3f* angular) {
  if (!ValidInstance(instance) || !g_instance->script) return XR_ERROR_HANDLE_INVALID;
  // Keeps the list in order of time, which HeadPose needs. An equal start time is allowed: the
  // earlier segment then lasts no time at all and the later one takes over.
  if (!g_instance->head.empty() && from < g_instance->head.back().from) return XR_ERROR_VALIDATION_FAILURE;
  g_instance->head.push_back({from, *linear, *angular});
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL SetController(XrInstance instance, const XrVector2f* stick, XrBool32 back,
                                              XrBool32 select) {
  if (!ValidInstance(instance) || !g_instance->script) return XR_ERROR_HANDLE_INVALID;
  // Replaces the whole raw state of the controllers. Actions do not see it until the next
  // SyncActions, and then only while the session is focused.
  g_instance->stick = *stick;
  g_instance->back = back;
  g_instance->select = select;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL SetWorn(XrInstance instance, XrBool32 worn) {
  if (!ValidInstance(instance) || !g_instance->script) return XR_ERROR_HANDLE_INVALID;
  // Kept even when no session runs, and BeginSession then takes it into account. With a focused
  // session, taking the headset off queues VISIBLE and SYNCHRONIZED, and putting it on again
  // queues the way back up.
  g_instance->worn = worn;
  Session* s = g_instance->session.get();
  if (s && s->running && !s->exitRequested) QueueRunningStates();
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL StopSession(XrInstance instance, XrBool32 exit) {
  if (!ValidInstance(instance) || !g_instance->script) return XR_ERROR_HANDLE_INVALID;
  Session* s = g_instance->session.get();
  if (!s || !s->running) return XR_ERROR_SESSION_NOT_RUNNING;
  // `exit` decides how the stop ends: true leads to EXITING after EndSession, false to READY, from
  // where the session can begin again.
  StopRunning(*s, exit);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL GetInstanceProcAddr(XrInstance instance, const char* name,
                                                    PFN_xrVoidFunction* function) {
  struct Entry {
    const char* name;
    PFN_xrVoidFunction fn;
    bool global;  // callable without an instance
  };
#define PECK_ENTRY(api, impl, global) {api, reinterpret_cast<PFN_xrVoidFunction>(impl), global}
  // A function that is not in this table cannot be reached by the loader, so a new entry point
  // needs a line here. The flag at the end marks those that may be looked up before an instance
  // exists.
  static const Entry entries[] = {
      PECK_ENTRY("xrGetInstanceProcAddr", GetInstanceProcAddr, true),
      PECK_ENTRY("xrEnumerateInstanceExtensionProperties", EnumerateInstanceExtensionProperties, true),
      PECK_ENTRY("xrEnumerateApiLayerProperties", EnumerateApiLayerProperties, true),
      PECK_ENTRY("xrCreateInstance", CreateInstance, true),
      PECK_ENTRY("xrDestroyInstance", DestroyInstance, false),
      PECK_ENTRY("xrGetInstanceProperties", GetInstanceProperties, false),
      PECK_ENTRY("xrResultToString", ResultToString, false),
      PECK_ENTRY("xrStructureTypeToString", StructureTypeToString, false),
      PECK_ENTRY("xrGetSystem", GetSystem, false),
      PECK_ENTRY("xrGetSystemProperties", GetSystemProperties, false),
      PECK_ENTRY("xrCreateSession", CreateSession, false),
      PECK_ENTRY("xrDestroySession", DestroySession, false),
      PECK_ENTRY("xrBeginSession", BeginSession, false),
      PECK_ENTRY("xrRequestExitSession", RequestExitSession, false),
      PECK_ENTRY("xrEndSession", EndSession, false),
      PECK_ENTRY("xrPollEvent", PollEvent, false),
      PECK_ENTRY("xrEnumerateReferenceSpaces", EnumerateReferenceSpaces, false),
      PECK_ENTRY("xrCreateReferenceSpace", CreateReferenceSpace, false),
      PECK_ENTRY("xrDestroySpace", DestroySpace, false),
      PECK_ENTRY("xrLocateSpace", LocateSpace, false),
      PECK_ENTRY("xrWaitFrame", WaitFrame, false),
      PECK_ENTRY("xrBeginFrame", BeginFrame, false),
      PECK_ENTRY("xrEndFrame", EndFrame, false),
      PECK_ENTRY("xrStringToPath", StringToPath, false),
      PECK_ENTRY("xrPathToString", PathToString, false),
      PECK_ENTRY("xrCreateActionSet", CreateActionSet, false),
      PECK_ENTRY("xrDestroyActionSet", DestroyActionSet, false),
      PECK_ENTRY("xrCreateAction", CreateAction, false),
      PECK_ENTRY("xrDestroyAction", DestroyAction, false),
      PECK_ENTRY("xrSuggestInteractionProfileBindings", SuggestInteractionProfileBindings, false),
      PECK_ENTRY("xrAttachSessionActionSets", AttachSessionActionSets, false),
      PECK_ENTRY("xrGetCurrentInteractionProfile", GetCurrentInteractionProfile, false),
      PECK_ENTRY("xrSyncActions", SyncActions, false),
      PECK_ENTRY("xrGetActionStateBoolean", GetActionStateBoolean, false),
      PECK_ENTRY("xrGetActionStateFloat", GetActionStateFloat, false),
      PECK_ENTRY("xrGetActionStateVector2f", GetActionStateVector2f, false),
      PECK_ENTRY("xrGetOpenGLGraphicsRequirementsKHR", GetOpenGLGraphicsRequirements, false),
      PECK_ENTRY("xrEnumerateViewConfigurations", EnumerateViewConfigurations, false),
      PECK_ENTRY("xrEnumerateViewConfigurationViews", EnumerateViewConfigurationViews, false),
      PECK_ENTRY("xrEnumerateEnvironmentBlendModes", EnumerateEnvironmentBlendModes, false),
      PECK_ENTRY("xrLocateViews", LocateViews, false),
      PECK_ENTRY("xrEnumerateSwapchainFormats", EnumerateSwapchainFormats, false),
      PECK_ENTRY("xrCreateSwapchain", CreateSwapchain, false),
      PECK_ENTRY("xrDestroySwapchain", DestroySwapchain, false),
      PECK_ENTRY("xrEnumerateSwapchainImages", EnumerateSwapchainImages, false),
      PECK_ENTRY("xrAcquireSwapchainImage", AcquireSwapchainImage, false),
      PECK_ENTRY("xrWaitSwapchainImage", WaitSwapchainImage, false),
      PECK_ENTRY("xrReleaseSwapchainImage", ReleaseSwapchainImage, false),
      PECK_ENTRY("xrScriptHeadMotionPECKTEST", ScriptHeadMotion, false),
      PECK_ENTRY("xrSetControllerPECKTEST", SetController, false),
      PECK_ENTRY("xrSetWornPECKTEST", SetWorn, false),
      PECK_ENTRY("xrStopSessionPECKTEST", StopSession, false),
  };
#undef PECK_ENTRY
  if (!function || !name) return XR_ERROR_VALIDATION_FAILURE;
  *function = nullptr;
  // A null instance passes this test because the loader needs some functions before there is an
  // instance; the check inside the loop then refuses the entries that are not marked global. A
  // name that is not found leaves *function null.
  if (instance != XR_NULL_HANDLE && !ValidInstance(instance)) return XR_ERROR_HANDLE_INVALID;
  for (const Entry& e : entries) {
    if (std::strcmp(e.name, name) != 0) continue;
    if (instance == XR_NULL_HANDLE && !e.global) return XR_ERROR_HANDLE_INVALID;
    *function = e.fn;
    return XR_SUCCESS;
  }
  return XR_ERROR_FUNCTION_UNSUPPORTED;
}

}  // namespace

// The loader looks this function up by its name in the library, hence the C linkage and the
// default visibility; the code above sits in an unnamed namespace and is reached through the
// pointer returned here.
extern "C" __attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(
    const XrNegotiateLoaderInfo* loaderInfo, XrNegotiateRuntimeRequest* request) {
  // Types, versions and sizes are compared before the answer is written, so a loader with other
  // struct layouts is turned away. Interface version 1 has to lie in the loader's range: 1 to 3
  // passes, 2 to 3 does not. The API version is tested against its range in the same way.
  if (!loaderInfo || !request || loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
      loaderInfo->structVersion != 1 || loaderInfo->structSize != sizeof(XrNegotiateLoaderInfo) ||
      request->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST || request->structVersion != 1 ||
      request->structSize != sizeof(XrNegotiateRuntimeRequest) || loaderInfo->minInterfaceVersion > 1 ||
      loaderInfo->maxInterfaceVersion < 1 || loaderInfo->minApiVersion > XR_CURRENT_API_VERSION ||
      loaderInfo->maxApiVersion < XR_CURRENT_API_VERSION)
    return XR_ERROR_INITIALIZATION_FAILED;
  request->runtimeInterfaceVersion = 1;
  request->runtimeApiVersion = XR_CURRENT_API_VERSION;
  request->getInstanceProcAddr = GetInstanceProcAddr;
  return XR_SUCCESS;
}
