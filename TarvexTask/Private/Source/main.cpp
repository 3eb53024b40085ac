#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "TarvexTaskEntry.h"

// The settings of the worker's allocator (jemalloc, where it is linked in; see
// cmake/Dependencies.cmake). Its thread cache keeps freed blocks of each size class up to
// 32 KB for the next request of the same class, so a block of 8 KB freed is not reused for
// one of 12 KB: a small job, which makes few blocks of each such size, faults in fresh pages
// for almost every one (some 50 of a small job's 1,200 page faults, each costing more than
// the allocation). Cached up to 4 KB only, larger blocks go back to the arena and are reused
// across sizes; the small blocks that make up most of a job's allocations stay cached.
// Pages freed and not reused within a tenth of a second go back to the system (by default
// they stay for ten seconds, longer than most jobs last): a large document reads its pages
// one after the other, and what one page's reading freed and the next did not take would
// otherwise count in the job's memory to its end (some 3 MB of a 2,000-page job), at no
// measurable cost in time.
// Address space whose pages went back to the system is given back as well, not kept for the
// next extents: kept, it made the peak of a 2,000-page job with its fonts not embedded about
// 1 MB larger (an input's child takes its extents from a region of its own, ChildHeap.h).
// One arena: the worker does its work on one thread, and the allocator's control interface
// (which an input's child uses, ChildHeap.h) sets up statistics for every arena there may be
// at its first use (32 by default on eight cores): with one, the child of a one-page job
// faults in some 28 pages fewer.
// MALLOC_CONF in the environment still overrides this.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:1,tcache_max:4096,dirty_decay_ms:100,retain:false";
}

int main(int argc, char** argv, char** envp) {
    // The worker runs the one job it is given and ends (below, without the destructors of
    // static objects): stops that would only give memory back are skipped.
    SetProcessEndsAfterJob();
    const int code = RunProcess(argc, argv, envp);
    // Every job's files are written and closed and the layers are finalised by now; what is
    // left is giving back memory and unmapping libraries one by one, which the process end
    // does at once. Buffered output is written first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if !defined(__SANITIZE_ADDRESS__)
    ::_exit(code);
#endif
    return code;
}
