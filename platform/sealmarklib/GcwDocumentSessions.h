#pragma once
#include <cstdint>
#include <memory>

#include "GADict.h"
#include "GADoc.h"
#include "GDateTime.h"
#include "GcwEditLog.h"
#include "GcwRecords.h"

// Certification data kept inside the document, in the private catalog dictionary
// "QVZL:Sealmark":
//   /Version 1
//   /FileMapping <int>       whether the session history is kept when the file is saved
//                            under another name (1 keep, 0 drop)
//   /Sessions [ <<session>> … ]   oldest first; the last one is the active session while
//                            /Active is true
//   session: /Active bool /Comment text /OperatorName text /OperatorEmail text
//            /Application text /ApplicationVersion text /OperatingSystem text
//            /Created date /Modified date /Status int /EditLog [ <<record>> … ] (GcwEditLog.h)
//            /RevisionLength int   (history sessions) the length of the file as it was
//                                  when the session ended; the bytes up to there are the
//                                  document of that session while later saves append
//            /LegacyPreflight << /Text text /State int >>   preflight information of an
//                                  older workflow (0 errors, 1 success, 2 warnings)
//   /Binding <stream>        binds the data to the file they were saved in: its dictionary
//                            holds /FileLength, /FileDigest and /FileCode (GADocFileDigest.h),
//                            filled in by the save, the code under the site key (GcwSiteKey.h);
//                            the data (findings included) stand for the file only while the
//                            file is exactly that one and a worker of the site made the code
class GcwDocumentData {
public:
    static constexpr const char* kCatalogKey = "QVZL:Sealmark";

    static bool IsCertified(const GADoc& doc);
    // Makes the document certified: the private dictionary with one active session of the
    // given operator and system. A certified document gets a new active session (the
    // earlier one becomes history).
    static void MakeCertified(GADoc& doc, const GcwPersonalInfo& op, const GcwSystemInfo& system);
    // The processing of a certified document in this process has its own active session:
    // the first time the workflow meets a document whose certification came from its file,
    // the session that was active when the file was saved becomes history and a new active
    // session of the operator and system begins. Documents certified in this process (and
    // documents met before) are left as they are.
    static void BeginProcessingSession(GADoc& doc, const GcwPersonalInfo& op, const GcwSystemInfo& system);
    // Removes every certification entry of the document.
    static void RemoveCertification(GADoc& doc);
    // Gives the data a new binding, to be filled in by the document's next save under the
    // site key. Raises GSimpleException when the site key cannot be used (GcwSiteKey::Get).
    static void PrepareBinding(GADoc& doc);
    // True when the data are bound to the document's file: the file the document was read
    // from (or last saved to) is the one the binding was filled in for, with nothing
    // appended or changed since, and the binding's code is the site key's. A certification
    // record without it (no binding, a binding without a code, a code under another key or
    // made up) is taken as a claim only: its findings do not stand for the document. Raises
    // GSimpleException when the site key cannot be used.
    static bool IsBound(const GADoc& doc);
    // True when the document's certification data stand for it: data this process made for
    // a document that had none, or data bound to the document's file (IsBound). Raises as
    // IsBound does.
    static bool IsTrusted(const GADoc& doc);
    // The private dictionary; false when the document has none.
    static bool GetData(const GADoc& doc, GADict& out);
};

// One session of a certified document.
class GcwSession {
public:
    GcwSession(const GADoc& doc, const GADict& dict) : fDoc(doc), fDict(dict) {}
    virtual ~GcwSession() = default;
    virtual int32_t GetSessionType() const = 0;
    GString GetComment() const;
    GcwPersonalInfo GetOperator() const;
    GcwSystemInfo GetSystemInfo() const;
    bool GetCreated(GDateTime& out) const;
    bool GetModified(GDateTime& out) const;
    int32_t GetStatus() const;
    long GetNumEditLogRecords() const;
    // The session's edit log; null when it has none.
    std::unique_ptr<GcwEditLog> GetEditLog() const;
    // The length of the file up to the end of this session; false when not recorded.
    bool GetRevisionLength(int64_t& out) const;
    const GADict& GetDict() const { return fDict; }
    const GADoc& GetDocument() const { return fDoc; }

protected:
    GADoc fDoc;
    GADict fDict;
};

class GcwActiveSession : public GcwSession {
public:
    using GcwSession::GcwSession;
    static constexpr int32_t cSessionType = 0;
    int32_t GetSessionType() const override { return cSessionType; }
    void SetComment(const GString& comment);
    // Appends a record to the session's edit log, naming the system's application.
    void AddEditLogRecord(const GcwEditLogRecord& record);
};

class GcwHistorySession : public GcwSession {
public:
    using GcwSession::GcwSession;
    static constexpr int32_t cSessionType = 1;
    int32_t GetSessionType() const override { return cSessionType; }
};

// A session entry that is neither (written by a newer program).
class GcwSessionUnknown : public GcwSession {
public:
    using GcwSession::GcwSession;
    static constexpr int32_t cSessionType = 2;
    int32_t GetSessionType() const override { return cSessionType; }
};

// The sessions of one certified document.
class GcwSessionManager {
public:
    explicit GcwSessionManager(const GADoc& doc) : fDoc(doc) {}
    long GetCount() const;
    // The session at an index (oldest first); null when out of range.
    std::unique_ptr<GcwSession> GetSession(long index) const;
    // The active session; null when the document has none.
    std::unique_ptr<GcwActiveSession> GetActiveSession() const;
    // 1: keep the session history when the file is saved under another name; 0: drop it.
    void SetFileMappingAction(int32_t action);
    int32_t GetFileMappingAction() const;

private:
    GADoc fDoc;
};
