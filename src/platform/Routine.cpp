#include "platform/Routine.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/Component.h"
#include "platform/RoutineScheduler.h"
#include "platform/World.h"

namespace peck {

// ---- Frame pool: coroutine frames come from size classes of 64 bytes and go back to free lists. ----
// A class's frames are carved from slabs: the first of 64 KiB (at least 8 frames), each later one as large as
// all the class's slabs so far. A level that starts more routines at once than ever before (a burst of
// sounds, each with its own routines) so reaches the heap once per doubling rather than once per routine.
namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled; larger ones use the heap
constexpr std::size_t kFirstSlabBytes = 64 * 1024;
struct FreeFrame {
  FreeFrame* next;
};
// Slabs are never given back; each begins with a link to the one made before, so that they stay reachable.
struct SlabHeader {
  SlabHeader* previous;
};
constexpr std::size_t kHeaderBytes = (sizeof(SlabHeader) + alignof(std::max_align_t) - 1) /
                                     alignof(std::max_align_t) * alignof(std::max_align_t);
FreeFrame* freeFrames[kClasses] = {};
std::size_t framesMade[kClasses] = {};
SlabHeader* lastSlab = nullptr;

bool GrowClass(std::size_t cls) {
  const std::size_t bytes = cls * kClassSize;
  const std::size_t count = framesMade[cls] ? framesMade[cls] : std::max<std::size_t>(kFirstSlabBytes / bytes, 8);
  auto* memory = static_cast<char*>(::operator new(kHeaderBytes + count * bytes, std::nothrow));
  if (!memory) return false;
  auto* header = reinterpret_cast<SlabHeader*>(memory);
  header->previous = lastSlab;
  lastSlab = header;
  char* frames = memory + kHeaderBytes;
  for (std::size_t i = count; i-- > 0;) {
    auto* f = reinterpret_cast<FreeFrame*>(frames + i * bytes);
    f->next = freeFrames[cls];
    freeFrames[cls] = f;
  }
  framesMade[cls] += count;
  return true;
}
}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
  const std::size_t cls = std::max<std::size_t>((size + kClassSize - 1) / kClassSize, 1);
  if (cls < kClasses) {
    if (!freeFrames[cls] && !GrowClass(cls)) throw std::bad_alloc();
    FreeFrame* f = freeFrames[cls];
    freeFrames[cls] = f->next;
    return f;
  }
  return ::operator new(size);
}

void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t cls = std::max<std::size_t>((size + kClassSize - 1) / kClassSize, 1);
  if (cls < kClasses) {
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[cls];
    freeFrames[cls] = f;
    return;
  }
  ::operator delete(frame);
}

void Task::promise_type::unhandled_exception() noexcept {
  std::fputs("peck: a routine threw; game code must not throw\n", stderr);
  std::abort();
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// ---- Awaiters ----

bool Routine::IsRunning() const {
  World* w = World::CurrentOrNull();
  return w && w->routines().IsRunning(*this);
}
void Routine::await_suspend(std::coroutine_handle<>) const noexcept {
  World::Current().routines().SuspendCurrentOn(*this);
}
void NextFrame::await_suspend(std::coroutine_handle<>) const noexcept {
  World::Current().routines().SuspendCurrent(RoutineScheduler::Wait::Frame);
}
void WaitSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
  World& w = World::Current();
  w.routines().SuspendCurrent(RoutineScheduler::Wait::ScaledTime, w.time().time + seconds);
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
  World& w = World::Current();
  w.routines().SuspendCurrent(RoutineScheduler::Wait::RealTime, w.time().unscaledTime + seconds);
}
void NextPhysicsStep::await_suspend(std::coroutine_handle<>) const noexcept {
  World::Current().routines().SuspendCurrent(RoutineScheduler::Wait::PhysicsStep);
}

// ---- Scheduler ----

Routine RoutineScheduler::Start(Component& owner, Task task) {
  Task::Handle handle = task.Release();
  assert(handle && "started an empty task");
  const std::uint32_t index = slots_.Acquire();
  Slot& s = slots_[index];
  s.handle = handle;
  s.owner = &owner;
  s.wait = Wait::None;
  s.running = false;
  s.stopRequested = false;
  s.awaitedIndex = 0;
  // Link into the owner's list, newest first.
  s.prevOfOwner = 0;
  s.nextOfOwner = owner.firstRoutine_;
  if (owner.firstRoutine_) slots_[owner.firstRoutine_].prevOfOwner = index;
  owner.firstRoutine_ = index;
  handle.promise().slot = index;
  const std::uint32_t generation = slots_.Generation(index);
  order_.push_back({index, generation});
  const Routine routine(index, generation);
  Resume(index);  // the first step runs inside the start call
  return routine;
}

bool RoutineScheduler::IsRunning(Routine r) const {
  return slots_.Contains(r.index_, r.generation_) && !slots_[r.index_].stopRequested;
}

void RoutineScheduler::Stop(Routine r) {
  if (!IsRunning(r)) return;
  Slot& s = slots_[r.index_];
  if (s.running) {
    // It is executing (it stopped itself, or something it called did): end it at its next wait.
    s.stopRequested = true;
    return;
  }
  Finish(r.index_);
}

void RoutineScheduler::StopAll(Component& owner) {
  std::uint32_t index = owner.firstRoutine_;
  while (index) {
    const std::uint32_t next = slots_[index].nextOfOwner;
    Stop(Routine(index, slots_.Generation(index)));
    index = next;
  }
}

void RoutineScheduler::SuspendCurrent(Wait wait, double until) {
  assert(current_ && "awaited a wait outside a routine");
  Slot& s = slots_[current_];
  s.wait = wait;
  s.until = until;
  s.since = wait == Wait::PhysicsStep ? physicsPhase_ : frame_;
}

void RoutineScheduler::SuspendCurrentOn(Routine awaited) {
  assert(current_ && "awaited a routine outside a routine");
  Slot& s = slots_[current_];
  s.wait = Wait::RoutineEnd;
  ++endWaiters_;
  s.awaitedIndex = awaited.index_;
  s.awaitedGeneration = awaited.generation_;
}

void RoutineScheduler::Resume(std::uint32_t index) {
  const std::uint32_t outer = current_;
  current_ = index;
  slots_[index].running = true;
  if (slots_[index].wait == Wait::RoutineEnd) --endWaiters_;
  slots_[index].wait = Wait::None;
  Task::Handle h = slots_[index].handle;
  h.resume();
  current_ = outer;
  // slots_ may have grown during the step: index again.
  Slot& s = slots_[index];
  s.running = false;
  if (h.done() || s.stopRequested) Finish(index);
}

void RoutineScheduler::Finish(std::uint32_t index) {
  Slot& s = slots_[index];
  const std::uint32_t generation = slots_.Generation(index);
  const bool natural = s.handle.done() && !s.stopRequested;
  Component* owner = s.owner;
  // Unlink from the owner's list.
  if (s.prevOfOwner) slots_[s.prevOfOwner].nextOfOwner = s.nextOfOwner;
  else owner->firstRoutine_ = s.nextOfOwner;
  if (s.nextOfOwner) slots_[s.nextOfOwner].prevOfOwner = s.prevOfOwner;
  if (s.wait == Wait::RoutineEnd) --endWaiters_;
  s.wait = Wait::None;
  Task::Handle h = s.handle;
  s.handle = nullptr;
  s.owner = nullptr;
  slots_.Release(index);
  ++dead_;
  h.destroy();
  // Wake the routines that waited for this one: at once when it returned, at the next routine phase when
  // it was stopped (a stop is often part of tearing the waiter down too).
  for (std::uint32_t i = 1; endWaiters_ > 0 && i < slots_.Size(); ++i) {
    Slot& w = slots_[i];
    if (!slots_.IsLive(i) || w.wait != Wait::RoutineEnd || w.awaitedIndex != index || w.awaitedGeneration != generation)
      continue;
    if (natural && !w.running) {
      Resume(i);
    } else {
      --endWaiters_;
      w.wait = Wait::Frame;
      w.since = frame_ - 1;
    }
  }
}

void RoutineScheduler::Compact() {
  std::size_t kept = 0;
  for (const Entry& e : order_)
    if (Current(e)) order_[kept++] = e;
  order_.resize(kept);
  dead_ = 0;
}

void RoutineScheduler::ResumeFrameWaits(double scaledTime, double realTime) {
  const std::size_t count = order_.size();  // routines started during this phase wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    const Entry e = order_[i];
    const Slot& s = slots_[e.index];
    if (!Current(e) || s.running || s.since >= frame_) continue;
    bool ready = false;
    switch (s.wait) {
      case Wait::Frame: ready = true; break;
      case Wait::ScaledTime: ready = scaledTime >= s.until; break;
      case Wait::RealTime: ready = realTime >= s.until; break;
      default: break;
    }
    if (ready) Resume(e.index);
  }
  if (dead_ > 64 && dead_ > order_.size() / 2) Compact();  // never while the order is being walked
}

void RoutineScheduler::ResumePhysicsWaits() {
  ++physicsPhase_;
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry e = order_[i];
    const Slot& s = slots_[e.index];
    if (Current(e) && !s.running && s.wait == Wait::PhysicsStep &&
        s.since < physicsPhase_)
      Resume(e.index);
  }
}

}  // namespace peck
