#pragma once
// Building scene objects from scene files: objects, components and their fields, references, hooks,
// template placements with overrides. A file loads as a whole or not at all.
//
// A scene file:
//
//   objects:
//     - name: Player                    # default "Object"
//       id: player                      # for references; default: parent's id + "/" + name (a root: its name)
//       tag: player                     # one of the project's tags
//       layer: Player                   # a layer name (or 0-31)
//       active: true
//       transform: {position: [0, 1, 0], rotation: [0, 90, 0], scale: 1}   # local; Euler degrees
//       components:                     # a map by type name, or a list of one-entry maps for repeats
//         Rigidbody: {mass: 2, enabled: false}
//         Follower: {target: {object: pigeon1, component: Rigidbody}, mask: [Default, Walls]}
//       children:
//         - name: Head
//     - template: Pigeon                # a placement: a copy of content/templates/Pigeon.yaml
//       id: pigeon1
//       transform: {position: [2, 0, 0]}
//       components: {Health: {hp: 5}}   # overrides on the copy's root (adds a component it lacks)
//       overrides:                      # overrides of objects inside the copy, by path ("." is the root)
//         Body/Beak: {active: false, components: {Collider: {radius: 0.1}}}
//
// References are written as an id ("player", "player/Head"), as {object: id, component: Type}, or as
// {template: Name} for a stored template that code copies at run time. A component reference written as
// an id picks the object's first component of the field's type.

#include <string>
#include <string_view>
#include <vector>

#include "platform/DataNode.h"

namespace peck {

class SceneObject;
class World;

/// What a load built, or why it built nothing.
struct SceneLoadResult {
  bool ok = false;
  /// The first problem, one line: "file:line:column: element/path: message" (with "(and N more)").
  std::string error;
  /// Every problem found, in file order.
  std::vector<std::string> errors;
  /// The file's root objects, in file order.
  std::vector<SceneObject*> roots;
  explicit operator bool() const { return ok; }
};

/// Builds scene files into a world. Stored templates are kept per world and reused by later loads.
class SceneLoader {
 public:
  /// Templates are read from `contentFolder`/templates/<Name>.yaml.
  SceneLoader(World& world, std::string contentFolder);

  /// Reads a scene file and adds its objects to the world. They are built in one construction: nothing is
  /// called until all exist and every reference is set. On any problem nothing is added.
  SceneLoadResult LoadFile(const std::string& path);
  /// The same for text (tests, tools); `fileName` appears in messages.
  SceneLoadResult LoadText(std::string_view text, const std::string& fileName);
  /// The same for data already parsed.
  SceneLoadResult LoadData(const DataNode& root, const std::string& fileName);

  /// The stored template of a name (dormant, copied with SceneObject::Instantiate), read on first use;
  /// nullptr with `error` set when it cannot be loaded.
  SceneObject* Template(const std::string& name, std::string& error);
  /// Path of a template's file.
  std::string TemplateFile(const std::string& name) const;

  World& world() const { return *world_; }

 private:
  World* world_;
  std::string contentFolder_;
};

}  // namespace peck
