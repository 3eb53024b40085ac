#pragma once
#include <cstddef>

// The framework's process environment.

// Prepares the process environment for the framework: numbers are formatted and read
// with the "C" conventions whatever the user's locale, and a temporary folder is known
// ("TMPDIR", set to /tmp when unset or not a folder). Returns false when no usable
// temporary folder exists.
bool QX_EnvironmentSetup();

// Writes the name of the environment variable that holds the product's client root
// ("QX_CLIENT_ROOT") into buffer, NUL-terminated and cut to size - 1 bytes.
// Returns the full length of the name (so a result >= size means it was cut).
size_t Product_GetTreeName(char* buffer, size_t size);
