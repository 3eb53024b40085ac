#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

// What the objects of a document read as when it was opened from its file (every object
// just resolved, nothing changed yet): a save that keeps the file's bytes and appends what
// a run changed (GADocIncrementalWriter::AppendUpdate) learns from it which objects still
// read as the file has them, instead of reading the whole file a second time.
//
// An object counts as unchanged only when its PDF syntax is exactly what it was (values
// compared as the incremental writer compares them: references by object number,
// dictionaries without their null values) and, for a stream, its data are still the ones
// read from the file. Anything else (a changed object, one added since, a state not
// recorded) is left to the comparison with the file itself.
class GADocOpenState {
public:
    // The state of the document just read from the file at `path`; null when it is not
    // recorded (an encrypted document, more syntax than the state keeps, a failure).
    static std::shared_ptr<const GADocOpenState> Record(QPDF& q, const std::string& path);

    // Whether the file at the path is still the one the state was read from (same file,
    // size and modification time).
    bool SameFile(const std::string& path) const;
    // The syntax of the trailer entry at open ("null" when it had none).
    std::string TrailerEntry(const std::string& key) const;
    // True when the object reads exactly as it did at open; false when it does not or that
    // is not known.
    bool Unchanged(QPDFObjectHandle object) const;

    // The syntax an object is compared by (for tests: equal syntax means the incremental
    // writer's comparison finds the objects the same).
    static std::string Syntax(QPDFObjectHandle object);

private:
    // The objects by number (in order), each with its syntax as a stretch of fSyntax, where
    // the syntax of all objects lies one after the other (a large document has a great many
    // small objects: a text each would cost more than the syntax itself).
    struct Entry {
        QPDFObjGen object;
        size_t syntaxAt = 0;
        size_t syntaxSize = 0;
        // Streams: where the stream and its /Length were read, and the length.
        long long streamAt = -1;
        long long lengthAt = -1;
        long long length = -1;
    };
    std::vector<Entry> fObjects;
    std::string fSyntax;
    std::map<std::string, std::string> fTrailer;
    unsigned long long fDevice = 0, fInode = 0;
    long long fSize = -1, fModifiedSeconds = 0, fModifiedNanoseconds = 0;
};
