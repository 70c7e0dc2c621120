#pragma once
// The run's preference store, reachable from game code without a world.

#include "platform/PreferenceStore.h"

namespace peck {

/// Process-wide access to the preference store of the run. The runner (or a test) installs the store it
/// opened; without one, a store kept at PreferenceStore::DefaultFile() is opened on first use.
class Preferences {
 public:
  /// The installed store, or the default-file store (opened once, on first use).
  static PreferenceStore& Store();
  /// Installs `store` as the run's store (not owned; nullptr goes back to the default-file store).
  /// The store must outlive its use through Store().
  static void SetStore(PreferenceStore* store);
};

}  // namespace peck
