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
}

World::~World() {
  // Tear down as a scene unload would, so every component sees its deactivation and destruction.
  for (auto& o : objects_) o->persistent_ = false;
  // Template roots are roots like any other: listing them twice would free them twice.
  for (SceneObject* r : roots_)
    if (r) {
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
  const std::uint32_t index = identities_.Acquire();
  identities_[index] = &object;
  object.id_ = {index, identities_.Generation(index)};
  return object.id_;
}

void World::Unregister(Object& object) {
  identities_[object.id_.index] = nullptr;
  identities_.Release(object.id_.index);
  object.id_ = {};
}

Object* World::Resolve(ObjectId id) const {
  Object* const* found = identities_.Find({id.index, id.generation});
  return found ? *found : nullptr;
}

// ---- Roots ----

void World::AddRoot(SceneObject& o) {
  // A full list with holes left by removed roots is closed up rather than grown: an object taken off its
  // parent and put back again and again would otherwise grow it without end.
  if (roots_.size() == roots_.capacity() && rootHoles_ > 0) CompactRoots();
  o.rootIndex_ = roots_.size();
  roots_.push_back(&o);
}

void World::RemoveRoot(SceneObject& o) {
  if (o.rootIndex_ == static_cast<std::size_t>(-1)) return;
  roots_[o.rootIndex_] = nullptr;
  o.rootIndex_ = static_cast<std::size_t>(-1);
  ++rootHoles_;
}

void World::CompactRoots() const {
  std::size_t kept = 0;
  for (SceneObject* r : roots_)
    if (r) {
      r->rootIndex_ = kept;
      roots_[kept++] = r;
    }
  roots_.resize(kept);
  rootHoles_ = 0;
}

const std::vector<SceneObject*>& World::Roots() const {
  if (rootHoles_ > 0) CompactRoots();
  return roots_;
}

// ---- Objects ----

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* o = owned.get();
  Register(*o);
  o->storeIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  // Any object may become a root (taken off its parent in play): room for all of them, and the holes that
  // removed roots leave until the list is compacted, is made as objects are.
  if (roots_.capacity() < 2 * objects_.size()) roots_.reserve(4 * objects_.size());
  // A destruction walks a subtree in this list, and the end of a frame destroys what was queued: room for
  // every object in both.
  if (destroyScratch_.capacity() < objects_.size()) destroyScratch_.reserve(2 * objects_.size());
  if (destroyQueue_.capacity() < objects_.size()) destroyQueue_.reserve(2 * objects_.size());
  if (constructionDepth_ > 0) {
    o->inConstruction_ = true;
    constructed_.push_back(o->Id());
  }
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
    if (parent->isTemplate_) o->isTemplate_ = true;
  } else {
    AddRoot(*o);
  }
  RefreshActive(*o);
  return o;
}

void World::BeginConstruction() { ++constructionDepth_; }

void World::EndConstruction() {
  assert(constructionDepth_ > 0 && "EndConstruction without BeginConstruction");
  if (--constructionDepth_ > 0) return;
  // Objects freed while under construction resolve to nothing. The batch's roots are the objects whose
  // parent is not in the batch (every object in construction is): their subtrees follow.
  constructedBatch_.swap(constructed_);
  constructed_.clear();
  batchRoots_.clear();
  for (ObjectId id : constructedBatch_)
    if (auto* o = static_cast<SceneObject*>(Resolve(id))) {
      const SceneObject* parent = o->Parent();
      if (!parent || !parent->inConstruction_) batchRoots_.push_back(o);
    }
  for (ObjectId id : constructedBatch_)
    if (auto* o = static_cast<SceneObject*>(Resolve(id))) o->inConstruction_ = false;
  constructedBatch_.clear();
  // Activation calls may construct and destroy in turn: walk a list of ids of their own.
  std::vector<ObjectId> roots;
  roots.reserve(batchRoots_.size());
  for (SceneObject* r : batchRoots_) roots.push_back(r->Id());
  batchRoots_.clear();
  for (ObjectId id : roots)
    if (auto* o = static_cast<SceneObject*>(Resolve(id))) RefreshActive(*o);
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
  if (!object || object->destroyMarked_ || object->freed_) return;
  object->destroyMarked_ = true;
  destroyQueue_.push_back(object->Id());
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_ || component->destroyQueued_) return;
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(component->Id());
}

void World::DestroySceneObjects() {
  std::vector<ObjectId> doomed;
  doomed.reserve(roots_.size());
  for (SceneObject* r : roots_)
    if (r && !r->persistent_ && !r->isTemplate_) doomed.push_back(r->Id());
  // A destruction call may free other roots first: those resolve to nothing.
  for (ObjectId id : doomed)
    if (auto* r = static_cast<SceneObject*>(Resolve(id))) DestroyNow(*r);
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
    if (!r || !r->activeInHierarchy_ || r->name_ != head) continue;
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
      startQueue_.push_back(c.Id());
    }
    c.OnActivate();
  } else {
    c.OnDeactivate();
  }
}

std::vector<Component*>& World::BandOf(int list, int order) {
  auto& bands = lists_[list];
  auto at = std::lower_bound(bands.begin(), bands.end(), order, [](const Band& b, int o) { return b.order < o; });
  if (at == bands.end() || at->order != order) at = bands.insert(at, Band{order, {}});
  return at->items;
}

void World::AddComponentToLists(Component& c) {
  c.frameOrder_ = c.type_->frameOrder;
  for (int list = 0; list < 3; ++list)
    if (c.moments_ & (1u << list)) {
      std::vector<Component*>& band = BandOf(list, c.frameOrder_);
      c.listIndex_[list] = static_cast<std::uint32_t>(band.size());
      band.push_back(&c);
    }
}

void World::RemoveComponentFromLists(Component& c) {
  for (int list = 0; list < 3; ++list)
    if (c.moments_ & (1u << list)) {
      BandOf(list, c.frameOrder_)[c.listIndex_[list]] = nullptr;
      listsDirty_ = true;
    }
}

void World::CompactLists() {
  for (int list = 0; list < 3; ++list)
    for (Band& band : lists_[list]) {
      auto& l = band.items;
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
  c.OnDetach();
  RemoveComponentFromLists(c);
  SceneObject& o = *c.owner_;
  if (c.moments_ & Component::kTriggerMoments) --o.triggerListeners_;
  if (c.moments_ & Component::kContactMoments) --o.contactListeners_;
  if (c.moments_ & Component::kTriggerStay) --o.triggerStayListeners_;
  if (c.moments_ & Component::kContactStay) --o.contactStayListeners_;
  if (c.moments_ & (Component::kTriggerMoments | Component::kContactMoments)) ++SceneObject::listenerChanges_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  std::unique_ptr<Component> owned = std::move(*it);
  o.components_.erase(it);
  Unregister(c);
}

void World::DestroyNow(SceneObject& root) {
  if (root.freed_) return;
  // Every object of the subtree, parents first, gathered at the end of a scratch list that nested
  // destructions (from the calls below) extend and give back in turn.
  const std::size_t first = destroyScratch_.size();
  destroyScratch_.push_back(&root);
  for (std::size_t i = first; i < destroyScratch_.size(); ++i)
    for (Transform* child : destroyScratch_[i]->transform_.children_) destroyScratch_.push_back(&child->sceneObject());
  const std::size_t last = destroyScratch_.size();
  // Marked first, so that a call below that destroys part of this subtree at once leaves it to this pass.
  for (std::size_t t = first; t < last; ++t) destroyScratch_[t]->freed_ = true;
  // Deactivate (children see their deactivation as part of their parent's).
  for (std::size_t t = first; t < last; ++t) {
    SceneObject* o = destroyScratch_[t];
    if (o->activeInHierarchy_) {
      o->activeInHierarchy_ = false;
      for (std::size_t i = 0; i < o->components_.size(); ++i) RefreshComponent(*o->components_[i]);
    }
    for (auto& c : o->components_) routines_.StopAll(*c);
  }
  for (std::size_t t = first; t < last; ++t) {
    SceneObject* o = destroyScratch_[t];
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroyed_) continue;
      c.destroyed_ = true;
      if (c.created_) c.OnDestroy();
      c.OnDetach();
    }
  }
  root.transform_.Detach();
  for (std::size_t t = last; t-- > first;) FreeObject(*destroyScratch_[t]);
  destroyScratch_.resize(first);
}

void World::FreeObject(SceneObject& o) {
  for (auto& c : o.components_) {
    routines_.StopAll(*c);  // a destruction call may have started one
    RemoveComponentFromLists(*c);
    Unregister(*c);
  }
  o.components_.clear();
  // Queued ids of the object and its components go stale with their unregistration.
  RemoveRoot(o);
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
  auto& bands = lists_[list];
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const int order = bands[b].order;
    const std::size_t count = bands[b].items.size();  // components made during this pass start next frame
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = bands[b].items[i];
      if (c && c->active_ && c->started_) (c->*moment)();
    }
    // A call may have opened a band of a new order before this one: go on after this band wherever it is.
    while (bands[b].order != order) ++b;
  }
}

void World::RunFirstFrames() {
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    auto* c = static_cast<Component*>(Resolve(startQueue_[i]));
    if (!c) continue;  // destroyed before its first frame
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
  // Recording image sequences: game time steps by the capture rate, however long the frame really took.
  if (time_.captureFramerate > 0) unscaledDeltaTime = 1.0f / static_cast<float>(time_.captureFramerate);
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
    componentDestroyBatch_.swap(componentDestroyQueue_);
    for (ObjectId id : componentDestroyBatch_)
      if (auto* c = static_cast<Component*>(Resolve(id))) DestroyComponentNow(*c);
    componentDestroyBatch_.clear();
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i)
      if (auto* o = static_cast<SceneObject*>(Resolve(destroyQueue_[i]))) DestroyNow(*o);
    destroyQueue_.clear();
  }
  if (listsDirty_) CompactLists();
}

void World::RunFor(double seconds, float fps) {
  const long frames = std::lround(seconds * fps);
  for (long i = 0; i < frames; ++i) Frame(1.0f / fps);
}

}  // namespace peck
