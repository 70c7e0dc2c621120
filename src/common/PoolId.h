#pragma once
// The pool registration carried by every pooled scene object.

#include "platform/Component.h"

namespace peck {

/// Names the pool an object came from, so that whoever is done with it can give it back without
/// knowing where it came from.
class PoolId : public Component {
 public:
  /// Position of the owning pool in ObjectPooler::poolItems; -1 when the object is not registered.
  int poolId = -1;

  /// Warns that an unregistered object is being destroyed, and destroys the object carrying this id.
  void DestroyError();
};

}  // namespace peck
