#pragma once
// Heap allocation counter for benchmarks. Linking AllocCounter.cpp replaces the global operator new
// and delete (every form) so each heap allocation made by the program bumps one counter.
//
// Usage in a benchmark:
//
//   static void BM_Frame(benchmark::State& state) {
//     World world = MakeWorld();
//     for (int i = 0; i < 60; ++i) world.Step();          // warm-up: buffers reach their size
//     const std::uint64_t before = peck::bench::AllocationCount();
//     std::int64_t frames = 0;
//     for (auto _ : state) { world.Step(); ++frames; }
//     peck::bench::ReportAllocsPerFrame(state, before, frames);
//   }
//
// or, with the scope helper, which reports when it goes out of scope:
//
//   peck::bench::AllocScope scope(state);                 // after warm-up
//   for (auto _ : state) { world.Step(); scope.CountFrame(); }
//
// or, counting only what the frame itself allocates (preferred):
//
//   for (auto _ : state) scope.Frame([&] { world.Step(); });

#include <benchmark/benchmark.h>

#include <cstdint>

namespace peck::bench {

/// Number of heap allocations since the program started: calls of any operator new, and the blocks the
/// physics library takes through its own allocator.
std::uint64_t AllocationCount();

/// Sets the counter "allocs_per_frame" of `state` to the heap allocations made since
/// `allocsBefore` divided by `frames` (simulated frames run in that time; 0 reports the raw count).
void ReportAllocsPerFrame(benchmark::State& state, std::uint64_t allocsBefore, std::int64_t frames);

/// Takes the allocation count on construction and reports allocations per counted frame
/// on destruction. Construct it after warm-up, call CountFrame() once per simulated frame.
class AllocScope {
 public:
  explicit AllocScope(benchmark::State& state) : state_(state), before_(AllocationCount()) {}
  AllocScope(const AllocScope&) = delete;
  AllocScope& operator=(const AllocScope&) = delete;
  ~AllocScope() {
    if (exact_) {
      state_.counters["allocs_per_frame"] = frames_ ? static_cast<double>(inside_) / static_cast<double>(frames_) : 0.0;
    } else {
      ReportAllocsPerFrame(state_, before_, frames_);
    }
  }

  /// Counts one simulated frame.
  void CountFrame() { ++frames_; }
  /// Runs one simulated frame and counts only the allocations made inside it, so that the benchmark
  /// library's own bookkeeping around the loop does not show up in the figure.
  template <class F>
  void Frame(F&& frame) {
    const std::uint64_t start = AllocationCount();
    frame();
    inside_ += AllocationCount() - start;
    ++frames_;
    exact_ = true;
  }
  /// Counts `n` simulated frames at once.
  void CountFrames(std::int64_t n) { frames_ += n; }

 private:
  benchmark::State& state_;
  std::uint64_t before_;
  std::int64_t frames_ = 0;
  std::uint64_t inside_ = 0;
  bool exact_ = false;
};

}  // namespace peck::bench
