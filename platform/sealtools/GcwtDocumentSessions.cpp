/*
 * Lists a certified document's sessions and can restore the file as it was at the end of one. A
 * snapshot is the first part of the current file, up to the session's recorded revision length,
 * copied to a target and then opened to see whether it carries certification data.
 */
#include "GcwtDocumentSessions.h"

#include <algorithm>

#include "GAPDFFile.h"
#include "GException.h"
#include "GStream.h"
#include "GcwtCertifiedDocumentTool.h"

GcwtDocumentSession::GcwtDocumentSession(const GADoc& doc, long index, std::unique_ptr<GcwSession> session)
    : fDoc(doc), fIndex(index), fSession(std::move(session)) {}

bool GcwtDocumentSession::CanCreateSnapshot() const {
    int64_t length = 0;
    // The session may be null, and one without a recorded length has no snapshot.
    if (!fSession || !fSession->GetRevisionLength(length)) return false;
    GAPDFFile file = fDoc.GetFile();
    // A file shorter than the recorded length cannot contain the whole revision.
    return file.IsValid() && file.GetLength() >= length;
}

int32_t GcwtDocumentSession::CreateSnapshot(const GPathName& target) const {
    if (!CanCreateSnapshot()) return kSnapshotUnreadable;
    int64_t length = 0;
    fSession->GetRevisionLength(length);
    try {
        std::unique_ptr<GInStream> in = fDoc.GetFile().CreateInStream(0);
        GFileOutStream out(target);
        std::vector<char> chunk(65536);
        int64_t left = length;
        while (left > 0) {
            // Copies in chunks of at most 65536 bytes: a length of 150000 takes 65536, 65536 and
            // 18928.
            const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
            in->ReadFully(chunk.data(), want);
            out.Write(chunk.data(), want);
            left -= static_cast<int64_t>(want);
        }
    } catch (const GException&) {
        return kSnapshotUnreadable;
    }
    try {
        // The output stream's scope has ended by now, so the copy is opened only after writing is
        // over.
        GADoc snapshot{target};
        const bool certified = GcwDocumentData::IsCertified(snapshot);
        snapshot.Close();
        return certified ? kSnapshotMade : kSnapshotLegacy;
    } catch (const GException&) {
        return kSnapshotUnreadable;
    }
}

GcwtDocumentSessions::GcwtDocumentSessions(GcwtCertifiedDocumentTool& tool) : fTool(tool) {}

void GcwtDocumentSessions::GetDocumentSessions(std::vector<std::unique_ptr<GcwtDocumentSession>>& out) const {
    out.clear();
    GcwSessionManager& sessions = fTool.GetSessionManager();
    const long count = sessions.GetCount();
    for (long i = 0; i < count; ++i)
        out.push_back(std::make_unique<GcwtDocumentSession>(fTool.GetDocument(), i, sessions.GetSession(i)));
}
