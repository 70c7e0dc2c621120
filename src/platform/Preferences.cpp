#include "platform/Preferences.h"

#include <memory>

namespace peck {

namespace {
PreferenceStore* installed = nullptr;
}  // namespace

PreferenceStore& Preferences::Store() {
  if (installed) return *installed;
  // Opened lazily so that a run that installs its own store never touches the user's default file.
  static std::unique_ptr<PreferenceStore> fallback;
  if (!fallback) fallback = std::make_unique<PreferenceStore>(PreferenceStore::DefaultFile());
  return *fallback;
}

void Preferences::SetStore(PreferenceStore* store) { installed = store; }

}  // namespace peck
