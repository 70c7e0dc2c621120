/*
 * Counts heap allocations for the benchmarks by replacing the global operator new and delete. Each
 * new form goes through one of two allocators, plain or aligned, which bump a shared counter
 * before asking the C library for memory; the throwing forms wrap these in a retry loop. Readers
 * take the count before and after a stretch of frames and work with the difference, since
 * allocations made before main are counted too.
 */
#include "support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/physics/PhysicsWorld.h"

namespace {

// Relaxed atomic: benchmarks are single-threaded, but library threads (if any) must not race.
std::atomic<std::uint64_t> allocationCount{0};

void* Allocate(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the retry loop would take for running out of memory.
  if (size == 0) size = 1;
  return std::malloc(size);
}

// Repeats until an attempt succeeds, and each attempt adds to the count. The handler is fetched
// anew every round because it may install another or remove itself; it has to free memory, throw
// or end the program, or the loop goes on.
void* AllocateOrThrow(std::size_t size) {
  for (;;) {
    if (void* p = Allocate(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  std::size_t alignment = static_cast<std::size_t>(align);
  // aligned_alloc may refuse alignments below a pointer's size, so with 8-byte pointers a request
  // for 4 becomes 8.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (size == 0) size = 1;
  // aligned_alloc wants the size to be a multiple of the alignment.
  size = (size + alignment - 1) / alignment * alignment;
  // With alignment 16, a size of 20 has become (20 + 15) / 16 * 16 = 32, and an empty request,
  // raised to 1, has become 16.
  return std::aligned_alloc(alignment, size);
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t align) {
  for (;;) {
    if (void* p = AllocateAligned(size, align)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace peck::bench {

// Bullet takes its blocks with malloc behind its own allocator, which the physics service counts; Detour,
// Recast and yaml-cpp allocate through operator new, counted here.
std::uint64_t AllocationCount() {
  return allocationCount.load(std::memory_order_relaxed) + PhysicsWorld::LibraryAllocations();
}

void ReportAllocsPerFrame(benchmark::State& state, std::uint64_t allocsBefore, std::int64_t frames) {
  // Subtracted as integers before the conversion, so large totals lose no precision: 720
  // allocations over 360 frames report 2.0.
  const double allocs = static_cast<double>(AllocationCount() - allocsBefore);
  state.counters["allocs_per_frame"] = frames > 0 ? allocs / static_cast<double>(frames) : allocs;
}

}  // namespace peck::bench

// Replaced global allocation functions. malloc and aligned_alloc memory are both released with free.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
// The nothrow forms skip the retry loop and hand a null from malloc straight back.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAlignedOrThrow(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAlignedOrThrow(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}

// Size and alignment arguments go unused because free needs the pointer alone, and free(nullptr)
// does nothing, as deleting null requires. A new form that took its memory elsewhere would break
// all of these.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
