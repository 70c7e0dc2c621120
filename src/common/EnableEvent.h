#pragma once
// A hook fired each time an object is switched on.

#include "platform/Component.h"
#include "platform/Hook.h"

namespace peck {

/// Invokes `enable` on every activation.
class EnableEvent : public Component {
 public:
  Hook enable;  ///< invoked on every activation

  void OnActivate() override;
};

}  // namespace peck
