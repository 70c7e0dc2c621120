#pragma once
// Switches the headset's positional tracking on in the set-up scene.

#include "platform/Component.h"

namespace peck {

/// On its first frame, if `setup`, switches positional head tracking on.
class XRSetup : public Component {
 public:
  bool setup = true;  ///< switch positional tracking on

  void OnFirstFrame() override;
};

}  // namespace peck
