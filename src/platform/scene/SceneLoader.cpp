/*
 * Turns a parsed data tree into objects in a World, all or nothing. Each file gets its own
 * FileBuild, which works in two passes: BuildObject walks the tree depth first, making objects and
 * filling components while references are only queued, then ResolveReferences looks them up among
 * the ids gathered on the way. Problems are collected in a list, and a load succeeds only if that
 * list is empty at the end. Placements and template references go through LoadTemplate, which runs
 * a nested FileBuild and keeps the result per world. Building, resolving and any clean-up happen
 * inside one open world construction.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/UnknownName.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/DataFile.h"

namespace peck {

namespace {

// Stored templates of a world, by name; they outlive scene loads.
class TemplateStore : public WorldService {
 public:
  explicit TemplateStore(World&) {}
  // Held as Ref so that LoadTemplate can notice a stored template that no longer exists, drop the
  // entry and read the file again.
  std::unordered_map<std::string, Ref<SceneObject>> stored;
  // LoadTemplate pushes a name before it builds and pops it after references are resolved, so a
  // cycle through {template: Name} is caught as well as one through placements.
  std::vector<std::string> building;  // names being read, outermost first: a repeat is a cycle
};

// The build of one file: its ids, its deferred references, its messages.
class FileBuild final : public LoadContext {
 public:
  // Keeps a reference to fileName and, in the queued references, pointers into the data tree, so
  // both must outlive the build.
  FileBuild(SceneLoader& loader, const std::string& fileName)
      : loader_(loader), world_(loader.world()), fileName_(fileName) {}

  // ---- LoadContext ----
  void Error(const DataNode& at, std::string message) override {
    // Joins file position and element path, as in "Player/Rigidbody.mass"; the path part is left
    // out when no scope is open.
    const std::string path = Path();
    errors.push_back(DataLocation(fileName_, at) + path + (path.empty() ? "" : ": ") + message);
  }
  // Only queues the reference, because the object it names may come later in the file. The path is
  // copied now, since the scopes that make it up are gone by the time Resolve reports a problem.
  void Refer(const DataNode& at, const ComponentType* expected, std::function<void(ObjectId)> assign) override {
    refs_.push_back({&at, expected, std::move(assign), path_});
  }
  int LayerIndex(std::string_view name) const override { return world_.LayerIndex(name); }
  const void* FindAsset(std::string_view kind, std::string_view name) const override {
    return AssetLibrary::Get().FindRaw(kind, name);
  }
  void PushPath(std::string_view piece) override {
    // An index joins without a separator and a name with a dot: "mask" then "[1]" reads "mask[1]".
    // The piece must not be empty, as its first character is read.
    path_.push_back({piece.front() == '[' ? "" : ".", std::string(piece)});
  }
  void PopPath() override { path_.pop_back(); }

  // ---- Building ----
  /// Builds one object (or placement) and its subtree; nullptr when it could not be made at all.
  SceneObject* BuildObject(const DataNode& node, SceneObject* parent, const std::string& parentId,
                           const std::string& defaultName);
  /// Sets every reference; run once every object of the file exists.
  void ResolveReferences();
  /// Destroys what this build made (the load failed).
  void DestroyBuilt() {
    // Only parentless objects are listed in roots; the others were created beneath one of them.
    // Both callers run this before they close the construction, so a failed build does not wake.
    for (SceneObject* r : roots)
      if (r) world_.DestroyImmediate(*r);
    roots.clear();
  }

  // Doubles as the failure flag: code that reports a problem goes on where it can, and the callers
  // test whether this is empty.
  std::vector<std::string> errors;
  std::vector<SceneObject*> roots;

 private:
  struct PathPiece {
    std::string separator;
    std::string text;
  };
  struct PendingRef {
    const DataNode* at;
    // Null for a field that holds a plain object; otherwise the component type that the target has
    // to provide.
    const ComponentType* expected;
    std::function<void(ObjectId)> assign;
    std::vector<PathPiece> path;
  };
  struct IdEntry {
    Ref<SceneObject> object;
    // Read only for the "first used at line" message, which needs an explicit entry, so default
    // entries may point at a node without a position.
    const DataNode* at = nullptr;
    bool explicitId = false;
    bool ambiguous = false;
  };
  // Holds a path piece for the length of a block, so early returns still pop it. Scopes must end
  // in the reverse order of their start, as the destructor removes whatever piece is last.
  struct PathScope {
    FileBuild& b;
    PathScope(FileBuild& build, std::string separator, std::string text) : b(build) {
      b.path_.push_back({std::move(separator), std::move(text)});
    }
    ~PathScope() { b.path_.pop_back(); }
  };

  std::string Path() const {
    std::string s;
    for (const PathPiece& p : path_) {
      if (!s.empty()) s += p.separator;
      s += p.text;
    }
    return s;
  }
  // C++17 builds the returned scope directly in the caller's variable; a copied one would pop
  // twice. The result must be given a name, or its piece is popped again at once.
  PathScope Scope(std::string text) { return PathScope(*this, "/", std::move(text)); }
  PathScope Key(std::string text) { return PathScope(*this, ".", std::move(text)); }

  bool RegisterId(const std::string& id, SceneObject& object, const DataNode& at, bool explicitId);
  void RegisterCopyIds(SceneObject& object, const std::string& id);
  bool CheckKeys(const DataNode& node, std::initializer_list<std::string_view> allowed, std::string_view what);
  void ApplyObjectKeys(SceneObject& object, const DataNode& node, const std::string& id, bool modify);
  void ApplyTransform(SceneObject& object, const DataNode& node);
  void ApplyComponents(SceneObject& object, const DataNode& node, bool modify);
  void ApplyComponent(SceneObject& object, const std::string& typeName, const DataNode& fields, bool modify);
  void ApplyOverrides(SceneObject& root, const DataNode& node, const std::string& rootId);
  SceneObject* Place(const DataNode& node, SceneObject* parent, const std::string& parentId);
  void Resolve(PendingRef& ref);
  SceneObject* UseTemplate(const std::string& name, const DataNode& at);

  SceneLoader& loader_;
  World& world_;
  const std::string& fileName_;
  std::vector<PathPiece> path_;
  std::vector<PendingRef> refs_;
  std::unordered_map<std::string, IdEntry> ids_;
};

const std::initializer_list<std::string_view> kObjectKeys = {"name",      "id",         "tag",      "layer",
                                                                  "active",    "transform",  "components", "children"};
const std::initializer_list<std::string_view> kPlacementKeys = {
    "template", "name", "id", "tag", "layer", "active", "transform", "components", "children", "overrides"};
// Overrides accept no "id": objects inside a copy keep the path ids that RegisterCopyIds gives
// them.
const std::initializer_list<std::string_view> kOverrideKeys = {"name",      "tag",        "layer",   "active",
                                                                   "transform", "components", "children"};

// Declared ahead because the two sides call each other: a build asks for templates, and loading a
// template runs a build. The located flag tells whether error already carries its own file
// position.
SceneObject* LoadTemplate(SceneLoader& loader, const std::string& name, std::string& error, bool& located);

// Adds one message when the template fails, however many problems its file has, since LoadTemplate
// hands back only the first.
SceneObject* FileBuild::UseTemplate(const std::string& name, const DataNode& at) {
  std::string problem;
  bool located = false;
  SceneObject* stored = LoadTemplate(loader_, name, problem, located);
  if (stored) return stored;
  // A problem inside the template's file already names that file, line and element: keep it as it is.
  if (located) errors.push_back(problem);
  else Error(at, problem);
  return nullptr;
}

// Reports every unknown key instead of stopping at the first. The value's node supplies the
// position, as keys are plain text.
bool FileBuild::CheckKeys(const DataNode& node, std::initializer_list<std::string_view> allowed, std::string_view what) {
  bool ok = true;
  for (const auto& [key, value] : node.entries)
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      Error(value, UnknownName("key", key, std::vector<std::string_view>(allowed), what));
      ok = false;
    }
  return ok;
}

// An explicit id clashes only with another explicit one; a default id, made from names, gives way
// to it whichever comes first. Two roots that both default to "Object" share one entry, which is
// marked ambiguous; a third with the explicit id "Object" then claims the entry and clears the
// mark.
bool FileBuild::RegisterId(const std::string& id, SceneObject& object, const DataNode& at, bool explicitId) {
  auto [it, fresh] = ids_.try_emplace(id);
  IdEntry& e = it->second;
  if (fresh) {
    e = {&object, &at, explicitId, false};
    return true;
  }
  if (explicitId && e.explicitId) {
    Error(at, "duplicate id \"" + id + "\" (first used at line " + std::to_string(e.at->line) + ")");
    return false;
  }
  if (explicitId) {
    // An explicit id wins over a default one; the object that only had the default loses it.
    e = {&object, &at, true, false};
  } else if (!e.explicitId) {
    e.ambiguous = true;  // two objects share a name path: only an error if something refers to it
  }
  return true;
}

// Gives every descendant of a copy a default id by name path, so the file can refer into it: a
// copy with id "pigeon1" yields "pigeon1/Body" and "pigeon1/Body/Beak".
void FileBuild::RegisterCopyIds(SceneObject& object, const std::string& id) {
  for (Transform* child : object.transform().Children()) {
    SceneObject& c = child->sceneObject();
    const std::string childId = id + "/" + c.Name();
    // Static because the id entries keep its address after this call returns.
    static const DataNode none;
    RegisterId(childId, c, none, false);
    RegisterCopyIds(c, childId);
  }
}

// Children are reached through ApplyObjectKeys, which calls back here with this object's id as
// parentId: under an explicit id "player", a child "Head" gets "player/Head".
SceneObject* FileBuild::BuildObject(const DataNode& node, SceneObject* parent, const std::string& parentId,
                                    const std::string& defaultName) {
  if (!node.IsMap()) {
    Error(node, "expected an object: a map with name, components, children, ... or a template placement");
    return nullptr;
  }
  if (node.Find("template")) return Place(node, parent, parentId);
  std::string name = defaultName;
  // An unreadable name gives up the object and its whole subtree, since both its error path and
  // its default id are made from the name.
  if (const DataNode* n = node.Find("name"); n && !LoadString(name, *n, *this)) return nullptr;
  auto scope = Scope(name);
  CheckKeys(node, kObjectKeys, "an object");
  SceneObject* object = world_.CreateObject(name, parent);
  if (!parent) roots.push_back(object);
  std::string id = parentId.empty() ? name : parentId + "/" + name;
  const DataNode* idNode = node.Find("id");
  if (idNode && LoadString(id, *idNode, *this) && id.empty()) Error(*idNode, "an id cannot be empty");
  RegisterId(id, *object, idNode ? *idNode : node, idNode != nullptr);
  ApplyObjectKeys(*object, node, id, false);
  return object;
}

// Copies the stored template, then applies the placement's own keys to the root, then the
// overrides. With this order an override for "." has the last word over the same key on the
// placement.
SceneObject* FileBuild::Place(const DataNode& node, SceneObject* parent, const std::string& parentId) {
  const DataNode& templateNode = *node.Find("template");
  std::string templateName;
  if (!LoadString(templateName, templateNode, *this) || templateName.empty()) {
    if (templateName.empty() && templateNode.IsScalar()) Error(templateNode, "a placement names its template");
    return nullptr;
  }
  // The template's name is used here for the error path only. Without a "name" key the copy keeps
  // the name Instantiate gave it, and the default id is built from that.
  std::string name = templateName;
  if (const DataNode* n = node.Find("name"); n && !LoadString(name, *n, *this)) return nullptr;
  auto scope = Scope(name);
  CheckKeys(node, kPlacementKeys, "a template placement");
  SceneObject* stored = UseTemplate(templateName, templateNode);
  if (!stored) return nullptr;
  SceneObject* copy = world_.Instantiate(*stored, parent);
  if (!parent) roots.push_back(copy);
  if (node.Find("name")) copy->SetName(name);
  std::string id = parentId.empty() ? copy->Name() : parentId + "/" + copy->Name();
  const DataNode* idNode = node.Find("id");
  if (idNode && LoadString(id, *idNode, *this) && id.empty()) Error(*idNode, "an id cannot be empty");
  RegisterId(id, *copy, idNode ? *idNode : node, idNode != nullptr);
  // Must come before ApplyObjectKeys: children added by the placement register themselves, and
  // walking the copy afterwards would register them again and mark them ambiguous. It also means
  // that a rename in the overrides leaves the ids unchanged.
  RegisterCopyIds(*copy, id);
  ApplyObjectKeys(*copy, node, id, true);
  if (const DataNode* overrides = node.Find("overrides")) ApplyOverrides(*copy, *overrides, id);
  return copy;
}

// Entries are independent: a wrong path or value is reported and the remaining entries are still
// applied.
void FileBuild::ApplyOverrides(SceneObject& root, const DataNode& node, const std::string& rootId) {
  if (node.IsNull()) return;
  auto key = Key("overrides");
  if (!node.IsMap()) {
    Error(node, "expected a map of overrides by object path (\".\" for the copy's root)");
    return;
  }
  for (const auto& [path, override] : node.entries) {
    SceneObject* target = &root;
    if (path != "." && !path.empty()) {
      Transform* found = root.transform().Find(path);
      if (!found) {
        // Name the nearest existing path for the message.
        std::vector<std::string> paths;
        // Takes itself as a parameter because a lambda cannot name itself. It lists the path of
        // each descendant, such as "Body" and "Body/Beak".
        auto collect = [&](auto& self, const Transform& t, const std::string& prefix) -> void {
          for (Transform* c : t.Children()) {
            const std::string p = prefix.empty() ? c->sceneObject().Name() : prefix + "/" + c->sceneObject().Name();
            paths.push_back(p);
            self(self, *c, p);
          }
        };
        collect(collect, root.transform(), "");
        // The views point into paths, so they are made only once it has stopped growing.
        std::vector<std::string_view> views(paths.begin(), paths.end());
        auto at = Key(path);
        Error(override, "the template has no object \"" + path + "\"" + DidYouMean(path, views));
        continue;
      }
      target = &found->sceneObject();
    }
    auto scope = Key(path);
    if (!override.IsMap()) {
      if (!override.IsNull()) Error(override, "expected an override: a map with active, transform, components, ...");
      continue;
    }
    CheckKeys(override, kOverrideKeys, "an override");
    // Children added by an override get ids below the path as written: a new "Hat" under "Body" of
    // "pigeon1" becomes "pigeon1/Body/Hat".
    const std::string targetId = target == &root ? rootId : rootId + "/" + path;
    ApplyObjectKeys(*target, override, targetId, true);
  }
}

// Shared by new objects, placements and overrides. An absent key leaves the object's value alone,
// which is how a copy keeps its template's settings. modify is true for objects that came from a
// template; it allows renaming and makes components be reused.
void FileBuild::ApplyObjectKeys(SceneObject& object, const DataNode& node, const std::string& id, bool modify) {
  if (const DataNode* n = node.Find("tag")) {
    auto key = Key("tag");
    std::string tag;
    if (LoadString(tag, *n, *this)) {
      const auto& tags = world_.settings().tags;
      if (std::find(tags.begin(), tags.end(), tag) == tags.end())
        Error(*n, UnknownName("tag", tag, std::vector<std::string_view>(tags.begin(), tags.end())) +
                      "; tags are listed in the project settings");
      else
        object.SetTag(tag);
    }
  }
  if (const DataNode* n = node.Find("layer")) {
    auto key = Key("layer");
    long long index = -1;
    // An unquoted value that starts with a digit is a number and any other scalar is a name, so
    // "3" in quotes looks for a layer called 3. A value of 40 fails the range check and is set
    // back to -1, which skips SetLayer. The cast is needed because isdigit is undefined for
    // negative char values.
    if (n->IsScalar() && !n->quoted && !n->scalar.empty() && std::isdigit(static_cast<unsigned char>(n->scalar[0]))) {
      if (LoadInt(index, *n, *this) && (index < 0 || index > 31)) {
        Error(*n, "a layer number is 0-31");
        index = -1;
      }
    } else if (n->IsScalar()) {
      index = world_.LayerIndex(n->scalar);
      if (index < 0) {
        std::vector<std::string_view> names;
        for (const std::string& l : world_.settings().layerNames)
          if (!l.empty()) names.push_back(l);
        Error(*n, UnknownName("layer", n->scalar, names));
      }
    } else {
      Error(*n, "expected a layer name");
    }
    if (index >= 0) object.SetLayer(static_cast<int>(index));
  }
  if (const DataNode* n = node.Find("active")) {
    auto key = Key("active");
    bool active = true;
    if (LoadBool(active, *n, *this)) object.SetActive(active);
  }
  // A new object got its name when it was created, so only a copy's objects are renamed here.
  if (modify) {
    if (const DataNode* n = node.Find("name")) {
      std::string name;
      if (LoadString(name, *n, *this) && !name.empty()) object.SetName(name);
    }
  }
  if (const DataNode* n = node.Find("transform")) ApplyTransform(object, *n);
  if (const DataNode* n = node.Find("components")) ApplyComponents(object, *n, modify);
  if (const DataNode* n = node.Find("children"); n && !n->IsNull()) {
    if (!n->IsSequence()) {
      auto key = Key("children");
      Error(*n, "expected a list of child objects");
    } else {
      // The returned pointer is dropped: a child that could not be made does not stop its
      // siblings.
      for (const DataNode& child : n->items) BuildObject(child, &object, id, "Object");
    }
  }
}

// Each part is read into a local and set only if it loads, and a part not given keeps its value: a
// placement with just a position keeps the template's rotation and scale.
void FileBuild::ApplyTransform(SceneObject& object, const DataNode& node) {
  auto key = Key("transform");
  if (node.IsNull()) return;
  if (!node.IsMap()) {
    Error(node, "expected {position: [x, y, z], rotation: [x, y, z] (Euler degrees), scale: s or [x, y, z]}");
    return;
  }
  CheckKeys(node, {"position", "rotation", "scale"}, "a transform");
  Transform& t = object.transform();
  if (const DataNode* n = node.Find("position")) {
    auto k = Key("position");
    Vector3 p;
    if (FieldCodec<Vector3>::Load(p, *n, *this)) t.SetLocalPosition(p);
  }
  if (const DataNode* n = node.Find("rotation")) {
    auto k = Key("rotation");
    Quaternion q;
    if (FieldCodec<Quaternion>::Load(q, *n, *this)) t.SetLocalRotation(q);
  }
  if (const DataNode* n = node.Find("scale")) {
    auto k = Key("scale");
    if (n->IsScalar()) {
      // One number scales all axes alike: 2 becomes (2, 2, 2).
      double s = 1;
      if (LoadFloat(s, *n, *this)) t.SetLocalScale(Vector3::One() * static_cast<float>(s));
    } else {
      Vector3 s;
      // LoadFloats writes three floats in a row from s.x, so x, y and z must lie next to each
      // other in Vector3.
      if (LoadFloats(&s.x, 3, *n, *this, "a scale: a number or [x, y, z]")) t.SetLocalScale(s);
    }
  }
}

void FileBuild::ApplyComponents(SceneObject& object, const DataNode& node, bool modify) {
  if (node.IsNull()) return;
  if (node.IsMap()) {
    for (const auto& [type, fields] : node.entries) ApplyComponent(object, type, fields, modify);
    return;
  }
  if (node.IsSequence()) {
    for (const DataNode& item : node.items) {
      if (!item.IsMap() || item.entries.size() != 1) {
        // The "components" piece is added only for problems with the list itself; inside a
        // component the path goes straight to the type name, as in "Player/Rigidbody".
        auto key = Key("components");
        Error(item, "each entry of a component list is one {TypeName: {fields}}");
        continue;
      }
      ApplyComponent(object, item.entries.front().first, item.entries.front().second, modify);
    }
    return;
  }
  auto key = Key("components");
  Error(node, "expected components: a map {TypeName: {fields}} or a list of such maps");
}

void FileBuild::ApplyComponent(SceneObject& object, const std::string& typeName, const DataNode& fields, bool modify) {
  auto scope = Scope(typeName);
  const ComponentType* type = Registry::Get().Find(typeName);
  if (!type) {
    Error(fields, UnknownName("component", typeName, Registry::Get().Names()));
    return;
  }
  if (!type->create) {
    Error(fields, "component " + typeName + " cannot be made from scene data (it has no default constructor)");
    return;
  }
  Component* component = nullptr;
  // On a copy the first component of exactly this type is changed, and one is added only if there
  // is none; a derived type does not count. On a new object each entry adds a component, so a list
  // with two Collider entries makes two.
  if (modify)
    for (const auto& c : object.Components())
      if (&c->Type() == type) {
        component = c.get();
        break;
      }
  if (!component) component = object.AddComponent(*type);
  // With no fields the work is done: a new component keeps its defaults, an existing one its
  // values.
  if (fields.IsNull()) return;
  if (!fields.IsMap()) {
    Error(fields, "expected a map of fields of " + typeName);
    return;
  }
  for (const auto& [key, value] : fields.entries) {
    const FieldInfo* field = type->FindField(key);
    // "enabled" is a setting of every component and not a registered field, so it is let through
    // by name. If a type does have a field called that, the field is used instead.
    if (!field && key != "enabled") {
      std::vector<std::string_view> names{"enabled"};
      for (const FieldInfo* f : type->AllFields()) names.push_back(f->name);
      Error(value, UnknownName("field", key, names, typeName));
      continue;
    }
    auto k = Key(key);
    if (!field) {
      bool enabled = true;
      if (LoadBool(enabled, value, *this)) component->SetEnabled(enabled);
      continue;
    }
    // Fields receive the component as its base pointer, as template copies pass it.
    field->load(static_cast<void*>(component), value, *this);
  }
}

// A template loaded on the way has its own FileBuild and queue, so loading one does not change the
// list walked here.
void FileBuild::ResolveReferences() {
  for (PendingRef& ref : refs_) Resolve(ref);
  refs_.clear();
}

// Sorts out the form of the reference, finds the target object, then narrows it to a component if
// the field holds one. Every failure returns without calling assign.
void FileBuild::Resolve(PendingRef& ref) {
  std::vector<PathPiece> saved;
  saved.swap(path_);
  path_ = ref.path;
  // Puts the path back on every return. It is declared after saved so that it is destroyed first,
  // while saved still exists.
  struct Restore {
    FileBuild& b;
    std::vector<PathPiece>& saved;
    ~Restore() { b.path_.swap(saved); }
  } restore{*this, saved};

  const DataNode& at = *ref.at;
  const DataNode* objectNode = nullptr;
  const DataNode* templateNode = nullptr;
  const DataNode* componentNode = nullptr;
  if (at.IsScalar()) {
    objectNode = &at;
  } else if (at.IsMap()) {
    for (const auto& [key, value] : at.entries) {
      if (key == "object") objectNode = &value;
      else if (key == "template") templateNode = &value;
      else if (key == "component") componentNode = &value;
      else {
        Error(value, UnknownName("key", key, {"object", "component", "template"}, "a reference"));
        return;
      }
    }
    // True when both are given or neither is, so {component: Rigidbody} alone fails just as naming
    // an object and a template together does.
    if ((objectNode != nullptr) == (templateNode != nullptr)) {
      Error(at, "a reference names either an object or a template: {object: id, component: Type}");
      return;
    }
  } else {
    Error(at, "expected a reference: an object id, {object: id, component: Type} or {template: Name}");
    return;
  }

  SceneObject* target = nullptr;
  if (objectNode) {
    if (!objectNode->IsScalar()) {
      Error(*objectNode, "expected an object id");
      return;
    }
    const std::string& id = objectNode->scalar;
    auto it = ids_.find(id);
    // An id whose object has since been destroyed counts as missing too.
    if (it == ids_.end() || !it->second.object) {
      std::vector<std::string_view> known;
      for (const auto& [k, e] : ids_) known.push_back(k);
      // An unordered_map has no fixed order; sorting keeps the suggestion from depending on it.
      std::sort(known.begin(), known.end());
      Error(*objectNode, "missing reference: no object with id \"" + id + "\" in this file" + DidYouMean(id, known));
      return;
    }
    if (it->second.ambiguous) {
      Error(*objectNode, "ambiguous reference: several objects have the path \"" + id + "\"; give the one meant an id");
      return;
    }
    target = it->second.object.Get();
  } else {
    std::string name;
    if (!LoadString(name, *templateNode, *this)) return;
    // May read and build the template right now. The template is stored separately from this
    // build, so it stays in the world even if the file that asked for it fails.
    target = UseTemplate(name, *templateNode);
    if (!target) return;
  }

  const ComponentType* wanted = ref.expected;
  if (componentNode) {
    if (!componentNode->IsScalar()) {
      Error(*componentNode, "expected a component type name");
      return;
    }
    const ComponentType* named = Registry::Get().Find(componentNode->scalar);
    if (!named) {
      Error(*componentNode, UnknownName("component", componentNode->scalar, Registry::Get().Names()));
      return;
    }
    if (!ref.expected) {
      Error(*componentNode, "this field refers to an object, not to a component");
      return;
    }
    // The named type may be the field's type or one derived from it, and then takes its place in
    // the search below.
    if (!named->IsA(*ref.expected)) {
      Error(*componentNode, "a " + named->name + " is not a " + ref.expected->name + ", which this field holds");
      return;
    }
    wanted = named;
  }
  if (!wanted) {
    ref.assign(target->Id());
    return;
  }
  Component* component = target->GetComponent(*wanted);
  if (!component) {
    Error(at, "missing reference: object \"" + target->Name() + "\" has no " + wanted->name);
    return;
  }
  ref.assign(component->Id());
}

}  // namespace

// The world is kept as a pointer so that a loader can be assigned over, as
// SceneManager::SetContentFolder does.
SceneLoader::SceneLoader(World& world, std::string contentFolder)
    : world_(&world), contentFolder_(std::move(contentFolder)) {}

std::string SceneLoader::TemplateFile(const std::string& name) const {
  return contentFolder_ + "/templates/" + name + ".yaml";
}

SceneLoadResult SceneLoader::LoadFile(const std::string& path) {
  DataNode root;
  SceneLoadResult result;
  if (!ReadDataFile(path, root, result.error)) {
    // A file that cannot be read gives a single problem, put in both members so that callers can
    // use either.
    result.errors.push_back(result.error);
    return result;
  }
  return LoadData(root, path);
}

SceneLoadResult SceneLoader::LoadText(std::string_view text, const std::string& fileName) {
  DataNode root;
  SceneLoadResult result;
  if (!ParseDataText(text, fileName, root, result.error)) {
    result.errors.push_back(result.error);
    return result;
  }
  return LoadData(root, fileName);
}

// Wrong keys at the top do not stop the build, so their messages come together with those about
// the objects. A null root or a null "objects" is a valid scene with no roots.
SceneLoadResult SceneLoader::LoadData(const DataNode& root, const std::string& fileName) {
  SceneLoadResult result;
  FileBuild build(*this, fileName);
  const DataNode* objects = nullptr;
  if (root.IsMap()) {
    for (const auto& [key, value] : root.entries) {
      if (key == "objects") objects = &value;
      else build.Error(value, UnknownName("key", key, {"objects"}, "a scene file"));
    }
  } else if (!root.IsNull()) {
    build.Error(root, "a scene file is a map with a list of objects: \"objects: [...]\"");
  }
  World& world = *world_;
  // Stays open until the objects are either complete or destroyed, because creation calls start
  // once it closes.
  world.BeginConstruction();
  if (objects && !objects->IsNull()) {
    if (!objects->IsSequence()) build.Error(*objects, "expected a list of objects");
    else
      for (const DataNode& node : objects->items) build.BuildObject(node, nullptr, "", "Object");
  }
  // Skipped after any error: objects that could not be made would turn references to them into
  // misleading "missing reference" messages.
  if (build.errors.empty()) build.ResolveReferences();
  if (!build.errors.empty()) build.DestroyBuilt();
  world.EndConstruction();

  result.errors = std::move(build.errors);
  result.ok = result.errors.empty();
  if (!result.ok) {
    result.error = result.errors.front();
    // Three problems read as the first one followed by "(and 2 more)".
    if (result.errors.size() > 1) result.error += " (and " + std::to_string(result.errors.size() - 1) + " more)";
  } else {
    result.roots = std::move(build.roots);
  }
  return result;
}

// Puts the template's file in front of a message that has no position; one from inside the file
// names it already.
SceneObject* SceneLoader::Template(const std::string& name, std::string& error) {
  bool located = false;
  SceneObject* stored = LoadTemplate(*this, name, error, located);
  if (!stored && !located) error = TemplateFile(name) + ": " + error;
  return stored;
}

namespace {

// Returns the kept template if it is still alive, else reads, builds and stores it. A failure
// stores nothing, so the next request tries the file again.
SceneObject* LoadTemplate(SceneLoader& loader, const std::string& name, std::string& error, bool& located) {
  World& world = loader.world();
  TemplateStore& store = world.Service<TemplateStore>();
  located = false;
  if (auto it = store.stored.find(name); it != store.stored.end()) {
    if (SceneObject* kept = it->second.Get()) return kept;
    store.stored.erase(it);
  }
  // With A and then B being read and A asked for again, the message ends in "A -> B -> A".
  if (std::find(store.building.begin(), store.building.end(), name) != store.building.end()) {
    std::string chain;
    for (const std::string& n : store.building) chain += n + " -> ";
    error = "template cycle: " + chain + name;
    return nullptr;
  }
  const std::string file = loader.TemplateFile(name);
  DataNode root;
  if (!ReadDataFile(file, root, error)) {
    // A missing file means an unknown name; a malformed one already names its line.
    located = error.rfind(file + ":", 0) == 0 && error.size() > file.size() + 1 &&
              std::isdigit(static_cast<unsigned char>(error[file.size() + 1]));
    if (!located) error = "unknown template \"" + name + "\" (no file " + file + ")";
    return nullptr;
  }
  // There must be no return between here and pop_back: a name left in the list would make later
  // requests for it look like a cycle.
  store.building.push_back(name);
  FileBuild build(loader, file);
  world.BeginConstruction();
  // The file holds one object, named after the template unless it says otherwise. It may itself be
  // a placement, which makes this template an altered copy of another.
  SceneObject* object = build.BuildObject(root, nullptr, "", name);
  if (build.errors.empty()) build.ResolveReferences();
  if (!build.errors.empty() || !object) {
    build.DestroyBuilt();
    object = nullptr;
    located = !build.errors.empty();
    error = located ? build.errors.front() : "the template could not be built";
  } else {
    world.MarkTemplate(*object);  // before the construction closes, so it never wakes
    // Looked up again by name, because nested loads may have changed the map since the search
    // above.
    store.stored[name] = object;
  }
  world.EndConstruction();
  store.building.pop_back();
  return object;
}

}  // namespace

}  // namespace peck
