#pragma once
#include <string>

// A record kept beside a test: text the program produces whose every line matters (stored
// settings, item dictionaries), compared with the committed file line by line so that a
// failure names the entry it belongs to. With the environment variable writeVariable set
// to 1 the test writes the file anew and skips.
//
// entryPrefix starts the line that names an entry ("id ", "type "); failures name the
// entry of the differing line.
void ExpectRecordFile(const std::string& actual, const std::string& path, const char* writeVariable,
                      const std::string& entryPrefix);
