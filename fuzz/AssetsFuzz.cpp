// Asset files: the input is an asset file loaded beside the project's own assets (which it may name).
// All or nothing: a refused file leaves the library as it was.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/assets/Assets.h"

using namespace peck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AssetLibrary base = [] {
    fuzz::Silence();
    AssetLibrary library;
    std::string error;
    if (!library.LoadFolder(fuzz::ContentFolder() + "/assets", error)) fuzz::Fail(error);
    return library;
  }();
  static const std::string file = (fuzz::Scratch() / "fuzzed.yaml").string();
  fuzz::WriteFile(file, data, size);
  AssetLibrary library = base;
  std::string error;
  if (!library.LoadFiles({file}, error)) {
    if (error.empty()) fuzz::Fail("refused assets say nothing");
    if (library.WasLoaded(file)) fuzz::Fail("a refused asset file counts as loaded");
  }
  return 0;
}
