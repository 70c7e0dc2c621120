#include "platform/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

namespace {
World* currentWorld = nullptr;
}

Object* ResolveObject(ObjectId id) {
  return currentWorld ? currentWorld->Resolve(id) : nullptr;
}

World::World(std::uint64_t seed) : random_(seed) {
  previous_ = currentWorld;
  currentWorld = this;
  slots_.emplace_back();  // slot 0 is never handed out
}

World::~World() {
  // Tear down as a scene unload would, so every component sees its deactivation and destruction.
  for (auto& o : objects_) o->persistent_ = false;
  // Template roots are roots like any other: listing them twice would free them twice.
  std::vector<SceneObject*> roots = roots_;
  for (SceneObject* r : roots) {
    r->isTemplate_ = false;
    r->persistent_ = false;
  }
  DestroySceneObjects();
  objects_.clear();
  serviceOrder_.clear();
  currentWorld = previous_;
}

World& World::Current() {
  assert(currentWorld && "no world is current: make a World first");
  return *currentWorld;
}
World* World::CurrentOrNull() { return currentWorld; }

// ---- Identity table ----

ObjectId World::Register(Object& object) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = &object;
  object.id_ = {index, slots_[index].generation};
  return object.id_;
}

void World::Unregister(Object& object) {
  Slot& s = slots_[object.id_.index];
  s.object = nullptr;
  ++s.generation;
  freeSlots_.push_back(object.id_.index);
  object.id_ = {};
}

Object* World::Resolve(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

// ---- Objects ----

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* o = owned.get();
  Register(*o);
  o->storeIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (constructionDepth_ > 0) {
    o->inConstruction_ = true;
    constructed_.push_back(o);
  }
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
    if (parent->isTemplate_) o->isTemplate_ = true;
  } else {
    roots_.push_back(o);
  }
  RefreshActive(*o);
  return o;
}

void World::BeginConstruction() { ++constructionDepth_; }

void World::EndConstruction() {
  assert(constructionDepth_ > 0 && "EndConstruction without BeginConstruction");
  if (--constructionDepth_ > 0) return;
  std::vector<SceneObject*> batch;
  batch.swap(constructed_);
  for (SceneObject* o : batch) o->inConstruction_ = false;
  for (SceneObject* o : batch) {
    SceneObject* parent = o->Parent();
    if (!parent || parent->inConstruction_ || std::find(batch.begin(), batch.end(), parent) == batch.end())
      RefreshActive(*o);  // roots of the batch; their subtrees follow
  }
}

void World::MarkTemplate(SceneObject& root) {
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->isTemplate_ = true;
    for (Transform* c : o->transform_.children_) stack.push_back(&c->sceneObject());
  }
  RefreshActive(root);
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
  BeginConstruction();
  std::vector<std::pair<ObjectId, ObjectId>> map;  // original id -> copy id
  std::vector<Component*> copies;
  auto copyTree = [&](auto& self, const SceneObject& from, SceneObject* into) -> SceneObject* {
    SceneObject* o = CreateObject(from.name_, into);
    map.emplace_back(from.Id(), o->Id());
    o->tag_ = from.tag_;
    o->layer_ = from.layer_;
    o->activeSelf_ = from.activeSelf_;
    o->transform_.localPosition_ = from.transform_.localPosition_;
    o->transform_.localRotation_ = from.transform_.localRotation_;
    o->transform_.localScale_ = from.transform_.localScale_;
    o->transform_.MarkDirty();
    for (const auto& c : from.components_) {
      if (c->destroyed_) continue;
      const ComponentType& type = *c->type_;
      assert(type.create && "copied a component whose type cannot be made");
      Component* copy = o->Attach(type.create(), type, type.moments);
      copy->enabled_ = c->enabled_;
      for (const FieldInfo* f : type.AllFields()) f->copy(copy, c.get());
      map.emplace_back(c->Id(), copy->Id());
      copies.push_back(copy);
    }
    for (Transform* child : from.transform_.children_) self(self, child->sceneObject(), o);
    return o;
  };
  SceneObject* root = copyTree(copyTree, original, parent);
  const RefRemap remap = [&map](ObjectId id) {
    for (const auto& [from, to] : map)
      if (from == id) return to;
    return id;
  };
  for (Component* c : copies)
    for (const FieldInfo* f : c->type_->AllFields())
      if (f->remap) f->remap(c, remap);
  EndConstruction();
  return root;
}

void World::Destroy(SceneObject* object) {
  if (!object || object->destroyMarked_) return;
  object->destroyMarked_ = true;
  destroyQueue_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  componentDestroyQueue_.push_back(component);
}

void World::DestroySceneObjects() {
  std::vector<SceneObject*> doomed;
  for (SceneObject* r : roots_)
    if (!r->persistent_ && !r->isTemplate_) doomed.push_back(r);
  for (SceneObject* r : doomed) DestroyNow(*r);
}

void World::DestroyImmediate(SceneObject& root) { DestroyNow(root); }

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

SceneObject* World::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (SceneObject* r : roots_) {
    if (!r->activeInHierarchy_ || r->name_ != head) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return &t->sceneObject();
  }
  return nullptr;
}

int World::LayerIndex(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (!settings_.layerNames[static_cast<std::size_t>(i)].empty() && settings_.layerNames[static_cast<std::size_t>(i)] == name)
      return i;
  return -1;
}

Component* World::Singleton(std::type_index type) const {
  auto it = singletons_.find(type);
  return it == singletons_.end() ? nullptr : static_cast<Component*>(Resolve(it->second));
}

void World::SetSingleton(std::type_index type, Component* instance) {
  singletons_[type] = instance ? instance->Id() : ObjectId{};
}

// ---- Activation ----

void World::RefreshActive(SceneObject& o) {
  const SceneObject* parent = o.Parent();
  const bool should = o.activeSelf_ && !o.isTemplate_ && !o.inConstruction_ && !o.freed_ &&
                      (!parent || parent->activeInHierarchy_);
  if (should == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = should;
  // Components may be added by the calls below: walk by index.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (should && !c.created_ && !c.destroyed_) Create(c);
    RefreshComponent(c);
    if (!o.activeInHierarchy_) routines_.StopAll(c);
  }
  for (std::size_t i = 0; i < o.transform_.children_.size(); ++i)
    RefreshActive(o.transform_.children_[i]->sceneObject());
}

void World::Create(Component& c) {
  c.created_ = true;
  c.OnCreate();
}

void World::RefreshComponent(Component& c) {
  const bool should = c.enabled_ && c.created_ && !c.destroyed_ && c.owner_->activeInHierarchy_;
  if (should == c.active_) return;
  c.active_ = should;
  if (should) {
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
    c.OnActivate();
  } else {
    c.OnDeactivate();
  }
}

void World::AddComponentToLists(Component& c) {
  for (int list = 0; list < 3; ++list)
    if (c.moments_ & (1u << list)) {
      c.listIndex_[list] = static_cast<std::uint32_t>(lists_[list].size());
      lists_[list].push_back(&c);
    }
}

void World::RemoveComponentFromLists(Component& c) {
  for (int list = 0; list < 3; ++list)
    if (c.moments_ & (1u << list)) {
      lists_[list][c.listIndex_[list]] = nullptr;
      listsDirty_ = true;
    }
  if (c.startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), &c, static_cast<Component*>(nullptr));
}

void World::CompactLists() {
  for (int list = 0; list < 3; ++list) {
    auto& l = lists_[list];
    std::size_t kept = 0;
    for (Component* c : l)
      if (c) {
        c->listIndex_[list] = static_cast<std::uint32_t>(kept);
        l[kept++] = c;
      }
    l.resize(kept);
  }
  listsDirty_ = false;
}

// ---- Destruction ----

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.active_) {
    c.active_ = false;
    c.OnDeactivate();
  }
  routines_.StopAll(c);
  c.destroyed_ = true;
  if (c.created_) c.OnDestroy();
  RemoveComponentFromLists(c);
  for (auto& [type, id] : singletons_)
    if (id == c.Id()) id = {};
  SceneObject& o = *c.owner_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  std::unique_ptr<Component> owned = std::move(*it);
  o.components_.erase(it);
  Unregister(c);
}

void World::DestroyNow(SceneObject& root) {
  if (root.freed_) return;
  // Every object of the subtree, parents first.
  std::vector<SceneObject*> tree{&root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_.children_) tree.push_back(&child->sceneObject());
  // Deactivate (children see their deactivation as part of their parent's).
  for (SceneObject* o : tree) {
    o->freed_ = true;
    if (o->activeInHierarchy_) {
      o->activeInHierarchy_ = false;
      for (std::size_t i = 0; i < o->components_.size(); ++i) RefreshComponent(*o->components_[i]);
    }
    for (auto& c : o->components_) routines_.StopAll(*c);
  }
  for (SceneObject* o : tree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroyed_) continue;
      c.destroyed_ = true;
      if (c.created_) c.OnDestroy();
    }
  root.transform_.Detach();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) FreeObject(**it);
}

void World::FreeObject(SceneObject& o) {
  for (auto& c : o.components_) {
    routines_.StopAll(*c);  // a destruction call may have started one
    RemoveComponentFromLists(*c);
    for (auto& [type, id] : singletons_)
      if (id == c->Id()) id = {};
    Unregister(*c);
  }
  o.components_.clear();
  if (auto it = std::find(roots_.begin(), roots_.end(), &o); it != roots_.end()) roots_.erase(it);
  if (auto it = std::find(destroyQueue_.begin(), destroyQueue_.end(), &o); it != destroyQueue_.end()) *it = nullptr;
  if (o.inConstruction_) constructed_.erase(std::find(constructed_.begin(), constructed_.end(), &o));
  Unregister(o);
  const std::size_t index = o.storeIndex_;
  std::unique_ptr<SceneObject> owned = std::move(objects_[index]);
  if (index + 1 != objects_.size()) {
    objects_[index] = std::move(objects_.back());
    objects_[index]->storeIndex_ = index;
  }
  objects_.pop_back();
}

// ---- The frame ----

void World::RunList(int list, void (Component::*moment)()) {
  auto& l = lists_[list];
  const std::size_t count = l.size();  // components made during this pass start next frame
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = l[i];
    if (c && c->active_ && c->started_) (c->*moment)();
  }
}

void World::RunFirstFrames() {
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (c->active_ && !c->started_) {
      c->started_ = true;
      c->OnFirstFrame();
    }
  }
  startQueue_.clear();
}

void World::PhysicsSteps() {
  const float fixed = time_.fixedDeltaTime;
  time_.accumulator += std::min(time_.unscaledDeltaTime, time_.maximumDeltaTime) * time_.timeScale;
  const float frameDelta = time_.deltaTime;
  while (fixed > 0 && time_.accumulator >= fixed * (1.0 - 1e-5)) {
    time_.accumulator -= fixed;
    time_.fixedTime += fixed;
    time_.inPhysicsStep = true;
    time_.deltaTime = fixed;
    RunList(2, &Component::OnPhysicsStep);
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnPhysicsStep(fixed);
    routines_.ResumePhysicsWaits();
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
  }
}

void World::Frame(float unscaledDeltaTime) {
  assert(currentWorld == this && "ran a frame of a world that is not current");
  time_.unscaledDeltaTime = unscaledDeltaTime;
  time_.deltaTime = unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDeltaTime;
  ++time_.frameCount;
  routines_.BeginFrame(time_.frameCount);

  PhysicsSteps();
  // Index loops: a service hook may make another service on first use, which grows the list.
  for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnInput(unscaledDeltaTime);
  RunFirstFrames();
  RunList(0, &Component::OnFrame);
  for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnFrame(time_.deltaTime);
  routines_.ResumeFrameWaits(time_.time, time_.unscaledTime);
  RunList(1, &Component::OnAfterFrame);
  for (std::size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->OnEndOfFrame();

  // Destruction marked during the frame, including what destruction calls mark in turn.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> components;
    components.swap(componentDestroyQueue_);
    for (Component* c : components) DestroyComponentNow(*c);
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i)
      if (SceneObject* o = destroyQueue_[i]) DestroyNow(*o);
    destroyQueue_.clear();
  }
  if (listsDirty_) CompactLists();
}

void World::RunFor(double seconds, float fps) {
  const long frames = std::lround(seconds * fps);
  for (long i = 0; i < frames; ++i) Frame(1.0f / fps);
}

}  // namespace peck
