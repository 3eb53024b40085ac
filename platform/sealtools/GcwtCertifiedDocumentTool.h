#pragma once
#include <map>
#include <memory>

#include "GADoc.h"
#include "GNonCopyable.h"
#include "GcwDocumentSessions.h"

// The certification tools of one certified document.
class GcwtCertifiedDocumentTool : GNonCopyable {
public:
    explicit GcwtCertifiedDocumentTool(const GADoc& doc) : fDoc(doc), fSessions(doc) {}
    GcwSessionManager& GetSessionManager() { return fSessions; }
    const GADoc& GetDocument() const { return fDoc; }

private:
    GADoc fDoc;
    GcwSessionManager fSessions;
};

// Hands out the tool of a document; a document that is not certified has none.
class GcwtCertifiedDocumentToolManager : GNonCopyable {
public:
    static GcwtCertifiedDocumentToolManager& GetInstance();
    // The tool of a certified document (made on first request); null when not certified.
    GcwtCertifiedDocumentTool* GetTool(const GADoc& doc);
    // Forgets the tools of documents that were closed (the layer's stop forgets all).
    void Clear() { fTools.clear(); }

private:
    GcwtCertifiedDocumentToolManager() = default;
    std::map<GADoc, std::unique_ptr<GcwtCertifiedDocumentTool>> fTools;
};
