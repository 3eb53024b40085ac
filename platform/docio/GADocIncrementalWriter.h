#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"

// Writes a document as an incremental update: the bytes of the file as it was opened,
// unchanged, followed by an update section with the document's objects, a cross-reference
// table and a trailer that points back to the previous one.
class GADocIncrementalWriter {
public:
    // original: the file the document came from, or the bytes of an in-memory document.
    GADocIncrementalWriter(const GADoc& doc, const GPathName& originalPath, const GBuffer& originalBytes);
    void Write(const std::string& outPath);
    // Writes the bytes of the file the document was opened from (not encrypted) as they
    // are, followed, when objects changed or were added since, by an update section with
    // just those. Returns false, and writes nothing, when no update can be appended (the
    // file cannot be read again, or its newest cross-reference data are a stream); the
    // caller saves in full then.
    bool AppendUpdate(const std::string& outPath);
    // The objects the last write put into its update section.
    std::vector<QPDFObjGen> GetWritten() const;
    // Where each object's header begins in the written file.
    const std::map<QPDFObjGen, int64_t>& GetOffsets() const { return fOffsets; }

private:
    std::string UpdateSection(QPDF& q, const std::vector<QPDFObjectHandle>& objects, size_t base, long prev);

    std::map<QPDFObjGen, int64_t> fOffsets;
    GADoc fDoc;
    GPathName fPath;
    GBuffer fBytes;
};
