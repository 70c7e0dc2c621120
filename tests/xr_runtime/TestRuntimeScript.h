#pragma once
// The test runtime's own instance extension: what a test scripts the headset and controllers with.
//
// A client enables XR_PECKTEST_head_script at xrCreateInstance and fetches these functions through
// xrGetInstanceProcAddr; they pass through the loader and through API layers like any other extension.

#include <openxr/openxr.h>

#define XR_PECKTEST_HEAD_SCRIPT_EXTENSION_NAME "XR_PECKTEST_head_script"

/// The runtime's frame period: xrWaitFrame predicts frame n (counted from 1) at n times this.
inline constexpr XrDuration kTestRuntimeFramePeriod = 11111111;  // 90 Hz

/// From `from` on, the head moves with these velocities (LOCAL space, m/s and rad/s) until the next
/// segment. The head starts at the LOCAL origin facing -z at rest. Segments come in increasing time;
/// an earlier one returns XR_ERROR_VALIDATION_FAILURE.
typedef XrResult(XRAPI_PTR* PFN_xrScriptHeadMotionPECKTEST)(XrInstance instance, XrTime from,
                                                            const XrVector3f* linearVelocity,
                                                            const XrVector3f* angularVelocity);
/// The controllers the runtime holds, read at the next xrSyncActions: the right thumbstick, the left menu
/// button (the back key) and the right trigger (select).
typedef XrResult(XRAPI_PTR* PFN_xrSetControllerPECKTEST)(XrInstance instance, const XrVector2f* thumbstick,
                                                         XrBool32 back, XrBool32 select);
/// Takes the headset off (false: a running session drops to SYNCHRONIZED) or puts it on (back to FOCUSED).
typedef XrResult(XRAPI_PTR* PFN_xrSetWornPECKTEST)(XrInstance instance, XrBool32 worn);
/// The runtime stops the running session, as when the player leaves the game from the runtime's own menu
/// (`exit` true: the session then exits) or the headset goes to standby (false: once the application has
/// ended the session the runtime makes it ready again at once).
typedef XrResult(XRAPI_PTR* PFN_xrStopSessionPECKTEST)(XrInstance instance, XrBool32 exit);
