// Prints the folder GExecutableFolder names in this process (ExecutableFolderTest starts it
// from other places, through links and as a copy).
#include <iostream>

#include "GExecutableFolder.h"

int main() {
    std::cout << GExecutableFolder().string() << '\n';
    return 0;
}
