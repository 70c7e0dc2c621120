/*
 * Creates, copies and destroys scene objects by handing the work to their world, and keeps the
 * per-object state the world relies on: layer, own active flag, persistence, listener counts and
 * the component list. Both ways of adding a component end in Attach, which fills in the component
 * before the world sees it. Changes to the active flag or the parent end in the world's
 * RefreshActive, which gets the object to work from.
 */
#include "platform/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/Registry.h"
#include "platform/World.h"

namespace peck {

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  return World::Current().CreateObject(std::move(name), parent);
}

SceneObject* SceneObject::Instantiate(const SceneObject& original, SceneObject* parent) {
  return World::Current().Instantiate(original, parent);
}

SceneObject* SceneObject::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                      SceneObject* parent) {
  World& world = World::Current();
  // Place the copy before it activates, so creation calls see the final pose.
  world.BeginConstruction();
  SceneObject* copy = world.Instantiate(original, parent);
  copy->transform().SetPositionAndRotation(position, rotation);
  world.EndConstruction();
  return copy;
}

void SceneObject::Destroy(SceneObject* object) {
  if (object) object->world_.Destroy(object);
}

void SceneObject::Destroy(Component* component) {
  if (component) component->sceneObject().world_.Destroy(component);
}

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// Setting the layer it already has returns early, so neither the shared change counter nor the
// watcher reacts.
void SceneObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "layers are 0-31");
  if (layer_ == layer) return;
  ++Transform::changes_;
  layer_ = layer;
  transform_.TellWatcher();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.RefreshActive(*this);
}

// The flag lives on the root alone, so marking a grandchild marks the whole tree. An object later
// moved under another root answers with that root's flag.
void SceneObject::MarkPersistent() { Root().persistent_ = true; }

bool SceneObject::IsPersistent() const {
  const SceneObject* o = this;
  while (o->Parent()) o = o->Parent();
  return o->persistent_;
}

SceneObject* SceneObject::Parent() const {
  return transform_.parent_ ? &transform_.parent_->sceneObject() : nullptr;
}

SceneObject& SceneObject::Root() { return transform_.Root().sceneObject(); }

// Owner, type and moments must be set before Register. OnAttach runs even on an inactive object,
// whereas Create and RefreshComponent are skipped here until it is active.
Component* SceneObject::Attach(std::unique_ptr<Component> owned, const ComponentType& type, std::uint8_t moments) {
  Component* c = owned.get();
  c->owner_ = this;
  c->type_ = &type;
  c->moments_ = moments;
  if (moments & Component::kTriggerMoments) ++triggerListeners_;
  if (moments & Component::kContactMoments) ++contactListeners_;
  if (moments & Component::kTriggerStay) ++triggerStayListeners_;
  if (moments & Component::kContactStay) ++contactStayListeners_;
  if (moments & (Component::kTriggerMoments | Component::kContactMoments)) ++listenerChanges_;
  world_.Register(*c);
  components_.push_back(std::move(owned));
  world_.AddComponentToLists(*c);
  c->OnAttach();
  if (activeInHierarchy_) {
    world_.Create(*c);
    world_.RefreshComponent(*c);
  }
  return c;
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  assert(type.create && "this component type cannot be made from data");
  return Attach(type.create(), type, type.moments);
}

// Searches in the order of attachment and passes over destroyed components still in the list.
Component* SceneObject::GetComponent(const ComponentType& type) const {
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type_->IsA(type)) return c.get();
  return nullptr;
}

void SceneObject::OnParentChanged(bool wasRoot) {
  const bool isRoot = transform_.parent_ == nullptr;
  if (wasRoot && !isRoot) world_.RemoveRoot(*this);
  if (!wasRoot && isRoot) world_.AddRoot(*this);
  // Needed even when the root list is unchanged, since the new ancestors may differ in their
  // active flags.
  world_.RefreshActive(*this);
}

}  // namespace peck
