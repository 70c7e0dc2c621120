#pragma once
// Private to the physics service: where Bullet's heap blocks come from.

#include <cstddef>
#include <cstdint>

namespace peck::detail {

/// Bullet takes and gives back small blocks whenever a collider is switched on or off (broadphase proxies,
/// tree nodes, shapes, collision objects). Blocks up to 8 KiB come from slabs of their size class and go back
/// to that class's free list, so switching pooled objects on and off reaches the heap only while the pools
/// grow. Larger blocks, and every block in sanitizer builds (which must see each block's lifetime), use
/// malloc. A block given back that no slab holds (taken before the pool was installed) goes to free().
void* PoolAllocate(std::size_t size);
void PoolFree(void* block);
/// Grows the size class of `size` until it holds at least `count` free blocks (no-op for large blocks and
/// in sanitizer builds).
void PoolReserve(std::size_t size, std::size_t count);

/// Heap blocks taken for Bullet so far: slabs and large blocks.
std::uint64_t PoolHeapBlocks();

}  // namespace peck::detail
