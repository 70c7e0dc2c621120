/*
 * Hands out small blocks from per-size free lists carved out of malloc'd slabs, and passes larger
 * requests straight to malloc. PoolFree gets no size, so it looks the address up in a sorted slab
 * table to find the list a block belongs to. Slabs are kept for the life of the process, so freed
 * blocks are reused only within their own size class. The lists and the table have no lock, only
 * the heap counter is atomic, so callers must not enter the pool from two threads at once.
 */
#include "platform/physics/detail/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer each block comes from malloc on its own, so the tool can track its bounds
// and lifetime.
#define PECK_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PECK_POOL_BLOCKS 0
#endif
#endif
#ifndef PECK_POOL_BLOCKS
#define PECK_POOL_BLOCKS 1
#endif

namespace peck::detail {

namespace {

std::atomic<std::uint64_t> heapBlocks{0};

#if PECK_POOL_BLOCKS
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kLargest = 8192;
// Classes: multiples of 16 bytes up to 512, then 1, 2, 4 and 8 KiB.
constexpr int kClasses = 32 + 4;

int ClassOf(std::size_t size) {
  // Rounds up to the next 16 bytes: 0 and 16 give class 0, 17 gives class 1, 512 gives class 31.
  if (size <= 512) return static_cast<int>((std::max<std::size_t>(size, 1) + 15) / 16) - 1;
  if (size <= 1024) return 32;
  if (size <= 2048) return 33;
  if (size <= 4096) return 34;
  return 35;
}
std::size_t BytesOf(int cls) { return cls < 32 ? static_cast<std::size_t>(cls + 1) * 16 : std::size_t(1024) << (cls - 32); }

struct FreeBlock {
  FreeBlock* next;
};
struct Slab {
  char* begin;
  char* end;
  int cls;
};

FreeBlock* freeLists[kClasses] = {};
std::size_t freeCounts[kClasses] = {};
std::vector<Slab>& Slabs() {
  // Sorted by address. Never destroyed: Bullet objects of static lifetime may give blocks back at exit.
  static auto* slabs = new std::vector<Slab>;
  return *slabs;
}

bool Grow(int cls) {
  const std::size_t bytes = BytesOf(cls);
  // 48-byte blocks come 1365 to a slab; 8192-byte blocks come exactly 8, which is also the
  // minimum.
  const std::size_t count = std::max<std::size_t>(kSlabBytes / bytes, 8);
  auto* memory = static_cast<char*>(std::malloc(bytes * count));
  if (!memory) return false;
  heapBlocks.fetch_add(1, std::memory_order_relaxed);
  std::vector<Slab>& slabs = Slabs();
  const Slab slab{memory, memory + bytes * count, cls};
  slabs.insert(std::upper_bound(slabs.begin(), slabs.end(), slab, [](const Slab& a, const Slab& b) { return a.begin < b.begin; }),
               slab);
  // Threads the blocks from last to first, so the list hands them out in ascending address order.
  for (std::size_t i = count; i-- > 0;) {
    auto* block = reinterpret_cast<FreeBlock*>(memory + i * bytes);
    block->next = freeLists[cls];
    freeLists[cls] = block;
  }
  freeCounts[cls] += count;
  return true;
}

// The result points into the slab table, so it is valid only until the next Grow inserts an entry.
const Slab* SlabOf(const void* block) {
  const std::vector<Slab>& slabs = Slabs();
  const char* p = static_cast<const char*>(block);
  // Finds the first slab that begins after p; the one before it is the only candidate, and p must
  // also lie below its end.
  auto it = std::upper_bound(slabs.begin(), slabs.end(), p, [](const char* x, const Slab& s) { return x < s.begin; });
  if (it == slabs.begin()) return nullptr;
  --it;
  return p < it->end ? &*it : nullptr;
}
#endif

}  // namespace

void* PoolAllocate(std::size_t size) {
#if PECK_POOL_BLOCKS
  if (size <= kLargest) {
    const int cls = ClassOf(size);
    if (!freeLists[cls] && !Grow(cls)) return nullptr;
    FreeBlock* block = freeLists[cls];
    freeLists[cls] = block->next;
    --freeCounts[cls];
    return block;
  }
#endif
  heapBlocks.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

void PoolFree(void* block) {
  if (!block) return;
#if PECK_POOL_BLOCKS
  // An address in no slab came directly from malloc and goes back through free below.
  if (const Slab* slab = SlabOf(block)) {
    auto* given = static_cast<FreeBlock*>(block);
    given->next = freeLists[slab->cls];
    freeLists[slab->cls] = given;
    ++freeCounts[slab->cls];
    return;
  }
#endif
  std::free(block);
}

void PoolReserve(std::size_t size, std::size_t count) {
#if PECK_POOL_BLOCKS
  if (size > kLargest) return;
  const int cls = ClassOf(size);
  // Counts blocks already free and adds whole slabs: 1000 blocks of 100 bytes use the 112-byte
  // class at 585 a slab, so an empty list grows twice to 1170. If malloc fails, the loop stops
  // short without reporting it.
  while (freeCounts[cls] < count && Grow(cls)) {
  }
#else
  (void)size;
  (void)count;
#endif
}

// A slab counts once however many blocks it holds, so a steady value means that requests are being
// met from the free lists.
std::uint64_t PoolHeapBlocks() { return heapBlocks.load(std::memory_order_relaxed); }

}  // namespace peck::detail
