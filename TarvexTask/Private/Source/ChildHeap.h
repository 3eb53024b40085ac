#pragma once
#include <cstddef>

// The memory an input's child (InputProcess) takes anew comes from huge pages where the
// system gives them on request: each fresh page of 4 KB costs a page fault, and the child of
// a one-page job faults in some 450 of them (nearly 2 MB of document, profile, findings and
// report), a fifth of the job's time, a third where its fonts are not embedded; a huge page
// costs one fault. The child allocates from an arena of its own (jemalloc, where the worker
// is linked with it), which takes its extents from one region reserved for them and marked
// for huge pages; the child allocates nothing from the free places the worker's arena held
// when the child was made (their pages are shared with the worker, and the child's first
// write to each would copy it), and the free extents that arena keeps go back to the system
// in the child. Once the region is used up, new memory comes in pages of 4 KB again. Without
// jemalloc, or where the system has no huge pages to give on request, nothing changes.
class ChildHeap {
public:
    // The size of the region (address space; only what is used becomes memory).
    static constexpr size_t kRegionBytes = size_t(32) << 20;

    // Called once in the child, before it allocates; true when the region is in use.
    static bool UseHugePages();
};
