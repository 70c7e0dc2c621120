#pragma once
// Routines: behaviour that spans frames, written as C++20 coroutines owned by a component.
//
//   Task Door::Open() {
//     co_await openWait;            // a WaitSeconds made once from a tuning field
//     co_await NextFrame{};
//     co_await StartRoutine(Slide());   // waits for another routine's end
//   }
//   openRoutine = StartRoutine(Open());

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace peck {

class Component;

/// The return type of a routine body. Its frame comes from the scheduler's pool, so starting routines
/// in a running level allocates nothing once the pool has grown to the level's needs.
class Task {
 public:
  struct promise_type {
    std::uint32_t slot = 0;  // scheduler slot, set when the routine is started
    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  ~Task();

  /// Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  Handle handle_;
};

/// Handle of a started routine. Reads as not running once the routine has ended or was stopped.
class Routine {
 public:
  Routine() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const Routine&) const = default;

  // Awaiting a routine waits for its end.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  Routine(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// Wait until the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

/// Wait a number of scaled seconds: stops while the time scale is 0. Made once and reused.
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

/// Wait a number of real (unscaled) seconds: goes on whatever the time scale.
struct WaitRealSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

/// Wait until after the next physics step (simulation and its events).
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace peck
