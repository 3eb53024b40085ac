#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <qpdf/QPDFObjGen.hh>

#include "GADoc.h"

// Writes a document as an incremental update: the bytes of the file as it was opened,
// unchanged, followed by an update section with the document's objects, a cross-reference
// table and a trailer that points back to the previous one.
class GADocIncrementalWriter {
public:
    // original: the file the document came from, or the bytes of an in-memory document.
    GADocIncrementalWriter(const GADoc& doc, const GPathName& originalPath, const GBuffer& originalBytes);
    void Write(const std::string& outPath);
    // Where each object's header begins in the written file.
    const std::map<QPDFObjGen, int64_t>& GetOffsets() const { return fOffsets; }

private:
    std::map<QPDFObjGen, int64_t> fOffsets;
    GADoc fDoc;
    GPathName fPath;
    GBuffer fBytes;
};
