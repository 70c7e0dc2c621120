#pragma once
// Keeps its scene object across scene loads.

#include "platform/Component.h"

namespace peck {

/// On creation marks its object (its whole tree, from the root) to persist across scene loads. No
/// singleton check: every copy stays.
class DontDestroy : public Component {
 public:
  void OnCreate() override;
};

}  // namespace peck
