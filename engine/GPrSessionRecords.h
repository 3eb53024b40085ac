/*
 * Carries the input and the answers of session and edit-log queries. The caller stores a document
 * pointer and indexes, and for a session also the profiles to compare; the query fills in the rest
 * through the setters, and the caller reads it back with the getters. The document is a raw
 * pointer that must stay valid while the record is in use, whereas the profile list and its items
 * belong to the session record. Setters store what they are given without a range check, so a bad
 * index shows up only when a query uses it.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GDateTime.h"
#include "GGeometry.h"
#include "GPathName.h"
#include "GRange.h"
#include "GString.h"
#include "GcwRecords.h"

class GODocument;

// One profile against which a certificate's profile is compared, with the outcome.
class GPrProfileStatusItem {
public:
    // Status before any query, and when the session cannot be evaluated.
    static constexpr int32_t kStatusNotQueried = 5;
    static constexpr int32_t kStatusNotEvaluated = 6;

    virtual ~GPrProfileStatusItem() = default;
    void SetProfilePath(const GPathName& p) { fProfilePath = p; }
    const GPathName& GetProfilePath() const { return fProfilePath; }
    void SetCompareMode(int32_t m) { fCompareMode = m; }
    int32_t GetCompareMode() const { return fCompareMode; }
    void SetStatus(int32_t s) { fStatus = s; }
    int32_t GetStatus() const { return fStatus; }

private:
    GPathName fProfilePath;
    int32_t fCompareMode = 0;
    int32_t fStatus = kStatusNotQueried;
};

// The profiles a session query compares; owns its items.
class GPrProfileStatus {
public:
    // The standard does not fix the order in which a vector destroys its elements, so the loop
    // pins it to the reverse of insertion.
    virtual ~GPrProfileStatus() {
        while (!fItems.empty()) fItems.pop_back();  // last first
    }
    // Takes over the item. Neither null nor a repeated profile is turned away, and the items keep
    // the order in which they were added.
    void AddItem(std::unique_ptr<GPrProfileStatusItem> item) { fItems.push_back(std::move(item)); }
    // The list itself cannot be changed through this reference, but unique_ptr does not pass
    // constness on to its target, so a query can still call SetStatus on the items.
    const std::vector<std::unique_ptr<GPrProfileStatusItem>>& GetItems() const { return fItems; }

private:
    std::vector<std::unique_ptr<GPrProfileStatusItem>> fItems;
};

// The description of one session of a certified document, filled by a session query.
class GPrSessionInfo {
public:
    // The kind is stored as a plain int32_t, so the setter also accepts numbers outside this enum.
    enum Kind : int32_t { kActive = 0, kHistory = 1, kUnknown = 2 };

    virtual ~GPrSessionInfo() = default;
    // Made empty on first request.
    virtual GPrProfileStatus* GetProfileStatus();

    void SetDocument(GODocument* d) { fDocument = d; }
    GODocument* GetDocument() const { return fDocument; }
    void SetSessionIndex(int32_t i) { fSessionIndex = i; }
    int32_t GetSessionIndex() const { return fSessionIndex; }
    void SetSessionKind(int32_t k) { fKind = k; }
    int32_t GetSessionKind() const { return fKind; }
    void SetOperator(const GcwPersonalInfo& p) { fOperator = p; }
    const GcwPersonalInfo& GetOperator() const { return fOperator; }
    void SetSystemInfo(const GcwSystemInfo& s) { fSystem = s; }
    const GcwSystemInfo& GetSystemInfo() const { return fSystem; }
    // The session's two time stamps; a getter copies the time only when it has one.
    void SetFirstTime(const GDateTime& t) {
        fFirstTime = t;
        // Nothing in this class clears the flag again, so a record used for a second session keeps
        // the earlier time until a new one is set.
        fHasFirstTime = true;
    }
    void SetSecondTime(const GDateTime& t) {
        fSecondTime = t;
        fHasSecondTime = true;
    }
    bool GetFirstTime(GDateTime& t) const {
        // Without a stored time the caller's variable keeps its old value and the result is false,
        // so test the result before using the time.
        if (fHasFirstTime) t = fFirstTime;
        return fHasFirstTime;
    }
    bool GetSecondTime(GDateTime& t) const {
        if (fHasSecondTime) t = fSecondTime;
        return fHasSecondTime;
    }
    void SetSessionStatus(int32_t s) { fSessionStatus = s; }
    int32_t GetSessionStatus() const { return fSessionStatus; }
    void SetPreflightStatus(int32_t s) { fPreflightStatus = s; }
    int32_t GetPreflightStatus() const { return fPreflightStatus; }
    void SetNumEditLogRecords(int32_t n) { fNumEditLogRecords = n; }
    int32_t GetNumEditLogRecords() const { return fNumEditLogRecords; }
    void SetComment(const GString& c) { fComment = c; }
    const GString& GetComment() const { return fComment; }
    void SetProfileCompared(bool b) { fProfileCompared = b ? 1 : 0; }
    bool GetProfileCompared() const { return fProfileCompared != 0; }
    void SetProfileName(const GString& s) { fProfileName = s; }
    void SetProfileAuthor(const GString& s) { fProfileAuthor = s; }
    void SetProfileCompany(const GString& s) { fProfileCompany = s; }
    void SetProfileDescription(const GString& s) { fProfileDescription = s; }
    const GString& GetProfileName() const { return fProfileName; }
    const GString& GetProfileAuthor() const { return fProfileAuthor; }
    const GString& GetProfileCompany() const { return fProfileCompany; }
    const GString& GetProfileDescription() const { return fProfileDescription; }

private:
    GODocument* fDocument = nullptr;
    int32_t fSessionIndex = -1;
    // Null until GetProfileStatus is first called. Being a unique_ptr, it also makes the record
    // impossible to copy, so pass it by reference.
    std::unique_ptr<GPrProfileStatus> fProfileStatus;
    int32_t fKind = kUnknown;
    GcwPersonalInfo fOperator;
    GcwSystemInfo fSystem;
    GDateTime fFirstTime;
    bool fHasFirstTime = false;
    GDateTime fSecondTime;
    bool fHasSecondTime = false;
    int32_t fSessionStatus = 0;
    // Starts at -1, unlike the session status, which starts at 0.
    int32_t fPreflightStatus = -1;
    int32_t fNumEditLogRecords = 0;
    GString fComment;
    int32_t fProfileCompared = 0;
    GString fProfileName, fProfileAuthor, fProfileCompany, fProfileDescription;
};

// Where an edit-log record is: the document (not owned), the session index and the
// record index, set by the caller of a query.
class GPrEditLogAddress {
public:
    virtual ~GPrEditLogAddress() = default;
    void SetDocument(GODocument* d) { fDocument = d; }
    GODocument* GetDocument() const { return fDocument; }
    void SetSessionIndex(int32_t i) { fSessionIndex = i; }
    int32_t GetSessionIndex() const { return fSessionIndex; }
    void SetRecordIndex(int32_t i) { fRecordIndex = i; }
    int32_t GetRecordIndex() const { return fRecordIndex; }

private:
    GODocument* fDocument = nullptr;
    // A new address has no session yet (-1), while its record index already stands at 0, so at
    // least the document and the session have to be set before a query.
    int32_t fSessionIndex = -1;
    int32_t fRecordIndex = 0;
};

// One edit-log record of a session.
class GPrEditLogInfo : public GPrEditLogAddress {
public:
    void SetShortApplicationName(const GString& s) { fShortApp = s; }
    void SetLongApplicationName(const GString& s) { fLongApp = s; }
    void SetDescription(const GString& s) { fDescription = s; }
    void SetPageRange(const GRange& r) { fPageRange = r; }
    const GString& GetShortApplicationName() const { return fShortApp; }
    const GString& GetLongApplicationName() const { return fLongApp; }
    const GString& GetDescription() const { return fDescription; }
    const GRange& GetPageRange() const { return fPageRange; }

private:
    GString fShortApp, fLongApp, fDescription;
    GRange fPageRange;
};

// The edit zones of one page of an edit-log record.
class GPrEditLogDetails : public GPrEditLogAddress {
public:
    void SetPageIndex(int32_t i) { fPageIndex = i; }
    int32_t GetPageIndex() const { return fPageIndex; }
    // Gives write access so that a query can append. Nothing here empties the vector, so a second
    // query on the same object adds to the rectangles of the first.
    std::vector<GRectBase<double>>& GetRectangles() { return fRectangles; }
    const std::vector<GRectBase<double>>& GetRectangles() const { return fRectangles; }

private:
    int32_t fPageIndex = -1;
    std::vector<GRectBase<double>> fRectangles;
};
