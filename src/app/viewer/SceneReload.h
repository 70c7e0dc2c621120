#pragma once
// F5: the current scene file read again from disk, so a level author sees an edit at once.

#include <string>

namespace peck {
class SceneManager;
}

namespace peck::viewer {

/// Reloads the scene being played: `sceneFile` when the viewer was given one, else the scene list's file
/// of the active scene. A file that fails to load leaves the running scene as it is. Returns whether it
/// loaded; `message` says what was reloaded or, located by file, line and column, why not.
bool ReloadScene(SceneManager& scenes, const std::string& sceneFile, std::string& message);

}  // namespace peck::viewer
