#include "TarvexTaskEntry.h"

int main(int argc, char** argv, char** envp) {
    return RunProcess(argc, argv, envp);
}
