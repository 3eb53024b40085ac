#pragma once
#include <cstddef>

// On a virtual machine the first touch of each page of memory is a trap that costs tens of
// microseconds, which is most of what a short job pays; the kernel maps a whole range in one
// call for a small part of that. These functions map, in one call each, the memory a worker
// process is about to touch page by page: the heap (with room to grow into) and, in a child
// just forked, its own copies of the pages it shares with its parent.
//
// Both are best effort and change nothing that a program can observe but time and resident
// memory (the room is a few hundred kilobytes): where the system cannot, they do nothing.
namespace TW_MemoryWarmup {
// Lets the heap grow by `room` bytes now, keeps that room free for the allocations to come,
// and maps every page of the heap.
void PrepareHeap(size_t room);
// For a child just forked: as PrepareHeap, and also maps its own copies of the program's
// writable data, which the child would otherwise copy from its parent a page at a time.
void PrepareChild(size_t room);
}  // namespace TW_MemoryWarmup
