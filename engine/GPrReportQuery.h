#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GPrReportStatsGenerator.h"
#include "GString.h"

class GODocument;
class GOErrorWarningInfoSummary;
class GOInterpreteDBtoLibMessages;
class GrPageObjectLocator;
class GrRDBChain;
class GrRDBSliceDoc;
class GrReportItem;

// What every finding a report query gives names: its kind, its action and its text.
class GPrFindingEntry {
public:
    virtual ~GPrFindingEntry() = default;
    int32_t GetKind() const { return fKind; }
    void SetKind(int32_t kind) { fKind = kind; }
    int32_t GetActionID() const { return fActionID; }
    void SetActionID(int32_t id) { fActionID = id; }
    const GString& GetText() const { return fText; }
    void SetText(const GString& text) { fText = text; }

protected:
    explicit GPrFindingEntry(int32_t actionID) : fActionID(actionID) {}

private:
    int32_t fKind = 0;
    int32_t fActionID;
    GString fText;
};

// One finding as a report query gives it. Kinds: 0 error, 1 warning, 2 fix, 3 sign-off,
// 4 failure, 5 non-critical failure.
class GPrErrorWarningFixInfoSummary : public GPrFindingEntry {
public:
    GPrErrorWarningFixInfoSummary() : GPrFindingEntry(0) {}
    int32_t GetAllowSignOff() const { return fAllowSignOff; }
    void SetAllowSignOff(int32_t allow) { fAllowSignOff = allow; }
    // The sign-off reason.
    const GString& GetSecondText() const { return fSecondText; }
    void SetSecondText(const GString& text) { fSecondText = text; }
    int32_t GetNumInstances() const { return fNumInstances; }
    void SetNumInstances(int32_t n) { fNumInstances = n; }
    int32_t GetNumObjects() const { return fNumObjects; }
    void SetNumObjects(int32_t n) { fNumObjects = n; }

private:
    int32_t fAllowSignOff = 0;
    GString fSecondText;
    int32_t fNumInstances = 0;
    int32_t fNumObjects = 0;
};

// One object of a finding: where it is (page index, object index on the page, its box).
class GPrErrorWarningFixInfo : public GPrFindingEntry {
public:
    GPrErrorWarningFixInfo() : GPrFindingEntry(-1) {}
    int32_t GetPageIndex() const { return fPageIndex; }
    void SetPageIndex(int32_t index) { fPageIndex = index; }
    int32_t GetObjectIndex() const { return fObjectIndex; }
    void SetObjectIndex(int32_t index) { fObjectIndex = index; }
    const GRectBase<double>& GetRect() const { return fRect; }
    void SetRect(const GRectBase<double>& rect) { fRect = rect; }

private:
    int32_t fPageIndex = -1;
    int32_t fObjectIndex = -1;
    GRectBase<double> fRect;
};

// The counts of a findings database.
class GPrReportStats {
public:
    virtual ~GPrReportStats() = default;
    void SetCounts(int32_t errors, int32_t warnings, int32_t fixes, int32_t signOffs, int32_t criticalFailures,
                   int32_t nonCriticalFailures) {
        fErrors = errors;
        fWarnings = warnings;
        fFixes = fixes;
        fSignOffs = signOffs;
        fCriticalFailures = criticalFailures;
        fNonCriticalFailures = nonCriticalFailures;
    }
    int32_t GetErrors() const { return fErrors; }
    int32_t GetWarnings() const { return fWarnings; }
    int32_t GetFixes() const { return fFixes; }
    int32_t GetSignOffs() const { return fSignOffs; }
    int32_t GetCriticalFailures() const { return fCriticalFailures; }
    int32_t GetNonCriticalFailures() const { return fNonCriticalFailures; }

private:
    int32_t fErrors = 0, fWarnings = 0, fFixes = 0, fSignOffs = 0, fCriticalFailures = 0, fNonCriticalFailures = 0;
};

// The findings a document's preflight certificate keeps: nothing (kind 0), an
// older-findings file (kind 1) or a findings database (kind 2, owned).
class GPrExtractPreflightReport : GNonCopyable {
public:
    virtual ~GPrExtractPreflightReport();

    void SetDocument(GODocument* document) { fDocument = document; }
    GODocument* GetDocument() const { return fDocument; }
    int32_t GetKind() const { return fKind; }
    const GPathName& GetFile() const { return fFile; }
    void SetFile(const GPathName& file);
    void SetRDBChain(std::unique_ptr<GrRDBChain> chain);
    std::unique_ptr<GrRDBChain> TakeRDBChain();
    GrRDBChain* GetRDBChain() const { return fChain.get(); }

private:
    GODocument* fDocument = nullptr;
    int32_t fKind = 0;
    GPathName fFile;
    std::unique_ptr<GrRDBChain> fChain;
};

// Reads the findings of a preflight item by item: the n-th error, warning, fix,
// sign-off, failure or non-critical failure, and the objects of the finding read last.
class GPrReportQuery : GNonCopyable {
public:
    virtual ~GPrReportQuery() = default;
    virtual void GetError(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual void GetWarning(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual void GetFix(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual bool GetSignOff(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual bool GetFailure(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual bool GetNonCriticalFailure(int32_t index, GPrErrorWarningFixInfoSummary& summary);
    virtual int32_t GetNumNonCriticalFailures() = 0;
    virtual int32_t GetNumSignOffs() = 0;
    virtual void GetObject(int32_t index, GPrErrorWarningFixInfo& info) = 0;
    virtual void GetObjects(GTable<GPrErrorWarningFixInfo>& infos) = 0;

protected:
    // Finding kinds, in the order of the operations above: the statistics categories the
    // findings are counted in (a failure: a critical one).
    enum FindingKind : int32_t {
        kError = GPrReportStatsGenerator::kErrors,
        kWarning = GPrReportStatsGenerator::kWarnings,
        kFix = GPrReportStatsGenerator::kFixes,
        kSignOff = GPrReportStatsGenerator::kSignOffs,
        kFailure = GPrReportStatsGenerator::kCriticalFailures,
        kNonCriticalFailure = GPrReportStatsGenerator::kNonCriticalFailures
    };
    // The GDCException id of a missing finding of a kind.
    static int32_t MissingFindingError(FindingKind kind);
    // Fills summary with the index-th finding of a kind, or raises the query's exception.
    virtual void FindOrRaise(FindingKind kind, int32_t index, GPrErrorWarningFixInfoSummary& summary) = 0;
};

// The query over the findings database of a run. Missing findings raise GDCException
// 3404 (error), 3405 (warning), 3406 (fix), 3412 (sign-off), 3407 (failure), 3413
// (non-critical failure); objects without a finding read 3410, an object index out of
// range 2201.
//
// Objects are located on the document's pages as they are now: a content object by
// matching the signature the findings kept of its page against the page (so that a fix
// that moved objects in the content does not shift the finding onto another object), and
// it gets the present object's index and box; a rectangle as given.
class GPrReportV2Query : public GPrReportQuery {
public:
    GPrReportV2Query(GrRDBChain* chain, GODocument* document);
    ~GPrReportV2Query() override;

    int32_t GetNumNonCriticalFailures() override;
    int32_t GetNumSignOffs() override;
    void GetObject(int32_t index, GPrErrorWarningFixInfo& info) override;
    void GetObjects(GTable<GPrErrorWarningFixInfo>& infos) override;

protected:
    void FindOrRaise(FindingKind kind, int32_t index, GPrErrorWarningFixInfoSummary& summary) override;

private:
    bool Select(int32_t kind, int32_t index, GPrErrorWarningFixInfoSummary& summary);
    void Locate(int32_t index, GPrErrorWarningFixInfo& info, GrPageObjectLocator& pages);

    std::unique_ptr<GPrReportStatsGenerator> fGenerator;
    const GrReportItem* fCurrent = nullptr;
    int32_t fCurrentKind = 0;
    GODocument* fDocument = nullptr;
    GrRDBSliceDoc* fSlice = nullptr;
};

// The query over the older (version 1) findings a document carries, read through the
// older-format interpreter. Only errors, warnings and fixes exist: sign-offs, failures and
// non-critical failures raise 3412, 3407 and 3413 and count 0; objects are not available
// (3411). Missing findings raise 3404, 3405, 3406; a query without interpreter 3409.
//
// The interpreter is the process's current findings interpreter from the constructor to
// the first question, and during each question (a question that finds nothing leaves it
// installed); the destructor clears it.
class GPrReportV1Query : public GPrReportQuery {
public:
    // GDCException 2201 when the document holds no readable older findings (the current
    // interpreter is cleared again).
    explicit GPrReportV1Query(GODocument* document);
    ~GPrReportV1Query() override;

    int32_t GetNumNonCriticalFailures() override { return 0; }
    int32_t GetNumSignOffs() override { return 0; }
    void GetObject(int32_t index, GPrErrorWarningFixInfo& info) override;
    void GetObjects(GTable<GPrErrorWarningFixInfo>& infos) override;

    // A message of the older format as a query finding: 301002 error, 301001 warning,
    // 301000 fix (another id keeps the summary's kind); action, text and counts copied.
    static void ConvertSummary(const GOErrorWarningInfoSummary& from, GPrErrorWarningFixInfoSummary& to);

protected:
    void FindOrRaise(FindingKind kind, int32_t index, GPrErrorWarningFixInfoSummary& summary) override;

private:
    void RequireInterpreter() const;

    std::unique_ptr<GOInterpreteDBtoLibMessages> fInterpreter;
};
