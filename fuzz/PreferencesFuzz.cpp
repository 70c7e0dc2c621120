// The preference-store file: any bytes open without losing them. A damaged file is moved aside, and what
// the store writes back opens again without a problem.

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/PreferenceStore.h"

using namespace peck;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::Silence(), true);
  (void)quiet;
  const fs::path folder = fuzz::Scratch() / "prefs";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path file = folder / "preferences";
  fuzz::WriteFile(file, data, size);
  {
    PreferenceStore store(file);
    if (!store.LastProblem().empty()) {
      // The damaged bytes are kept beside the store, whole.
      const fs::path aside = folder / "preferences.damaged-1";
      if (!fs::exists(aside)) fuzz::Fail("a damaged file was not kept: " + store.LastProblem());
      if (fs::file_size(aside) != size) fuzz::Fail("the damaged file kept is not the file read");
    }
  }
  if (fs::exists(file)) {
    PreferenceStore again(file);
    if (!again.LastProblem().empty()) fuzz::Fail("a file the store wrote does not read back: " + again.LastProblem());
  }
  return 0;
}
