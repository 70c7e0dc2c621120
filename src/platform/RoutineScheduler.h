#pragma once
// Keeps every started routine of a world, resumes them when their waits are over, stops them by rule.

#include <cstdint>
#include <vector>

#include "platform/Routine.h"
#include "platform/SlotTable.h"

namespace peck {

class Component;

/// Routine bookkeeping of one world. Routines resume in the order they were started.
class RoutineScheduler {
 public:
  enum class Wait : std::uint8_t { None, Frame, ScaledTime, RealTime, PhysicsStep, RoutineEnd };

  /// Room for this many routines at once is made up front; beyond it the tables double.
  static constexpr std::size_t kReserved = 1024;
  RoutineScheduler() {
    slots_.Reserve(kReserved);
    order_.reserve(kReserved);
  }

  Routine Start(Component& owner, Task task);
  void Stop(Routine routine);
  void StopAll(Component& owner);
  bool IsRunning(Routine routine) const;
  std::size_t LiveCount() const { return slots_.LiveCount(); }

  /// Called as a frame begins: waits made during frame N end in frame N+1 at the earliest.
  void BeginFrame(long frame) { frame_ = frame; }
  /// The routine phase of a frame: resumes frame waits and elapsed time waits.
  void ResumeFrameWaits(double scaledTime, double realTime);
  /// After a physics step: resumes physics-step waits.
  void ResumePhysicsWaits();

  // Called by the awaiters of the running routine.
  void SuspendCurrent(Wait wait, double until = 0);
  void SuspendCurrentOn(Routine awaited);

 private:
  struct Slot {
    Task::Handle handle;
    Component* owner = nullptr;
    Wait wait = Wait::None;
    bool running = false;   // inside resume() right now
    bool stopRequested = false;
    double until = 0;
    long since = 0;                   // frame (or physics phase) at suspension
    std::uint32_t awaitedIndex = 0;   // RoutineEnd: the awaited routine
    std::uint32_t awaitedGeneration = 0;
    std::uint32_t nextOfOwner = 0, prevOfOwner = 0;
  };
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
  };

  void Resume(std::uint32_t index);
  void Finish(std::uint32_t index);
  void Compact();

  bool Current(const Entry& e) const { return slots_.Holds(e.index, e.generation); }

  SlotTable<Slot> slots_;  // slot 0 is never used, so 0 can mean "none"
  std::vector<Entry> order_;
  std::size_t dead_ = 0;
  std::uint32_t current_ = 0;
  long frame_ = 0;
  long physicsPhase_ = 0;
  std::size_t endWaiters_ = 0;  // live routines waiting for another's end
};

}  // namespace peck
