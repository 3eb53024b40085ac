#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GPathName.h"
#include "GStream.h"

// The file of a document (GADoc::GetFile): the file it was last saved to, or else the file
// it was opened from. Reads from any offset; writes bytes in place (used to fill fields
// whose size was reserved when the document was saved).
class GAPDFFile {
public:
    GAPDFFile() = default;
    explicit GAPDFFile(const GPathName& path) : fPath(path) {}

    bool IsValid() const { return !fPath.IsEmpty(); }
    const GPathName& GetPathName() const { return fPath; }
    // The current length in bytes; raises kGErrFileRead when the file cannot be read.
    int64_t GetLength() const;
    // An input stream over the bytes from the offset to the end.
    std::unique_ptr<GInStream> CreateInStream(int64_t offset = 0) const;
    // Where the next Write puts its bytes.
    void SetWritePosition(int64_t offset) { fWritePosition = offset; }
    // Writes over the bytes at the write position and moves it on; the file is not
    // truncated. Raises kGErrFileWrite.
    void Write(const GBuffer& data);

    // The lengths of the file's sections: the original file and each incremental update,
    // each ending with an end-of-file marker.
    std::vector<int64_t> GetUpdateSizes() const;

private:
    GPathName fPath;
    int64_t fWritePosition = 0;
};
