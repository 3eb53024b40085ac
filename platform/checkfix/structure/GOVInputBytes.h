#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "GNonCopyable.h"
#include "GOVStandardCheck.h"

class GODocument;

// The byte classes of PDF syntax that the checks of a file's bytes read by.
namespace GOVPDFBytes {
inline bool IsEOL(char c) {
    return c == '\r' || c == '\n';
}
inline bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace GOVPDFBytes

// The bytes of the file a document was read from, for checks of the file's own syntax
// (header, trailer, keywords, offsets). A document read from memory gives the bytes it holds;
// one read from a file gives the file mapped read-only (nothing is copied). New documents
// have no bytes (IsValid false). The bytes are those of the input, not of later saves.
class GOVInputBytes : GNonCopyable {
public:
    explicit GOVInputBytes(const GODocument& document);
    ~GOVInputBytes();

    bool IsValid() const { return fValid; }
    std::string_view View() const { return fView; }

private:
    std::shared_ptr<const std::string> fMemory;
    void* fMap = nullptr;
    size_t fMapSize = 0;
    std::string_view fView;
    bool fValid = false;
};

// A standard check of the file's bytes. Where the job keeps the input (a run that edits
// nothing), Visit reads the bytes of the document's input and hands them to VisitBytes; a
// document without input bytes gives no findings. Where the run edits the document, the job
// writes it anew (GAIsSavedAnew): the check judges what that save writes instead, in
// VisitWritten, since faults of the input's bytes do not reach the written file.
class GOVInputBytesCheck : public GOVStandardCheck {
public:
    using GOVStandardCheck::GOVStandardCheck;
    void Visit(GODocument& document) override;
    virtual void VisitBytes(std::string_view bytes) = 0;
    // The file the save writes: header at the start, one end-of-line after the end marker.
    // By default nothing to report.
    virtual void VisitWritten(GODocument& document) { (void)document; }
};

// True when the job writes the document anew (see GAIsSavedAnew).
bool GOVIsSavedAnew(const GODocument& document);
