#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "TarvexTaskEntry.h"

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
