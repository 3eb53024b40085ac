#pragma once
#include <string>

// Rebuilds a damaged PDF from the objects that can still be found in its bytes, for files
// that the PDF library's own repair gives up on: a file cut off before its cross-reference
// stream, or one whose cross-reference stream is broken, keeps most objects inside object
// streams, which a scan for "n g obj" alone does not see. The rebuilt file holds every
// object found (the last definition of each number wins; objects of object streams
// included) with a new cross-reference table and a trailer naming the catalog.
class GADocRecovery {
public:
    // False when the bytes hold no catalog, or the file is encrypted (its object streams
    // cannot be read without the key).
    static bool Rebuild(const std::string& bytes, std::string& rebuilt);
};
