#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GPathName.h"
#include "GcwDocumentSessions.h"

class GcwtCertifiedDocumentTool;

// One session of a certified document as the document tools see it: the session object and
// the document as it was when the session ended (a snapshot).
class GcwtDocumentSession {
public:
    enum SnapshotResult : int32_t {
        kSnapshotLegacy = 0,      // the bytes of that time hold no certification data of ours
        kSnapshotUnreadable = 1,  // the bytes of that time are not a readable document
        kSnapshotMade = 2,
    };

    GcwtDocumentSession(const GADoc& doc, long index, std::unique_ptr<GcwSession> session);
    long GetIndex() const { return fIndex; }
    GcwSession* GetSession() const { return fSession.get(); }
    // A snapshot can be made when the session recorded where its bytes end and the
    // document's file still holds them.
    bool CanCreateSnapshot() const;
    // Writes the document as it was at the end of the session to the file.
    int32_t CreateSnapshot(const GPathName& file) const;

private:
    GADoc fDoc;
    long fIndex;
    std::unique_ptr<GcwSession> fSession;
};

// The sessions of one certified document, oldest first.
class GcwtDocumentSessions {
public:
    explicit GcwtDocumentSessions(GcwtCertifiedDocumentTool& tool);
    void GetDocumentSessions(std::vector<std::unique_ptr<GcwtDocumentSession>>& out) const;

private:
    GcwtCertifiedDocumentTool& fTool;
};
