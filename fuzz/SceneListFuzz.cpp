// The scene list (scenes.yaml): all or nothing; what loads is found again by index, name and file.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/scene/SceneList.h"

using namespace peck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression in a static initialiser calls Silence on the first input only, not on
  // later ones.
  static const bool quiet = (fuzz::Silence(), true);
  (void)quiet;
  const std::string file = (fuzz::Scratch() / "scenes.yaml").string();
  fuzz::WriteFile(file, data, size);
  SceneList list;
  std::string error;
  if (!list.Load(file, (fuzz::Scratch() / "content").string(), error)) {
    if (error.empty()) fuzz::Fail("a refused scene list says nothing");
    if (list.Count() != 0) fuzz::Fail("a refused scene list kept entries");
    return 0;
  }
  for (const SceneEntry& e : list.Entries()) {
    // Compares addresses, so two entries that share a build index fail too: one lookup can return
    // only one of them.
    if (list.Find(e.buildIndex) != &e) fuzz::Fail("a scene is not found by its build index");
    if (list.Find(e.name) != &e) fuzz::Fail("a scene is not found by its name \"" + e.name + "\"");
    if (!list.FindFile(e.path)) fuzz::Fail("a scene is not found by its file " + e.path);
  }
  // Indexes run from 0 to Count() - 1; for an empty list Count() is 0, so Find(0) must find
  // nothing.
  if (list.Find(-1) || list.Find(list.Count())) fuzz::Fail("a build index out of the list finds a scene");
  return 0;
}
