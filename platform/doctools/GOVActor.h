#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GOVSelectionState.h"
#include "GRange.h"

class GODocument;
class GOVTable;
class GOVisitorBase;
class GOVDocumentAccess;
class GOVScopeObjects;
class GrReportDatabase;
class GrRDBSliceDoc;
class GOVRunScope;

// The pages a run works on: kind 0 the whole document, kind 1 the pages of a range
// (0-based page indices; an open end runs to the last page).
class GOVScope {
public:
    enum Kind : long { kWholeDocument = 0, kPageRange = 1 };

    explicit GOVScope(long kind = kWholeDocument, const GRange& pages = GRange()) : fKind(kind), fPages(pages) {}
    long GetKind() const { return fKind; }
    const GRange& GetPages() const { return fPages; }
    bool IncludesPage(long pageIndex) const { return fKind != kPageRange || fPages.IsInRange(pageIndex) != 0; }

private:
    long fKind;
    GRange fPages;
};

// Runs a table of visitors over a document.
//
// The run keeps the table's meaning (each visitor acts on the document as the visitors
// before it left it) and bounds memory by the largest page:
// - The table is cut into segments. Consecutive visitors that work page by page
//   (GOVisitorBase::kPageByPage) form one segment; a visitor that needs the whole document
//   or changes the page structure (kWholeDocument) is a segment of its own, a barrier:
//   the segment before it has finished every page when it starts. Cosmetic visitors
//   (type 8) only arrange action lists and do not run.
// - Consecutive segments none of whose steps may change the document (checks, informs,
//   selections, settings) run as one segment, barriers among them included: a step that
//   needs the whole document finds it as it is whenever it runs, and each scope's selection
//   state still sees the steps in table order (a page's state gets the steps on that page,
//   the document's state the document steps). So the pages are read once for all of them and
//   need not be kept between them. Each visitor ends its document step (below) with the
//   document's selection state as the segment it came from left it.
// - A segment runs page-major: every visitor of the segment starts (StartProcessing,
//   StartLogging) and runs its document step in table order (selections and contexts of
//   the document scope, Visit(GODocument&) of the actions); then each page in turn is
//   opened (its content parsed once, and only when a visitor of the segment needs content),
//   every visitor of the segment runs on it in table order, a changed page is written back
//   and the page is released before the next one; finally every visitor ends its document
//   step (EndVisit(GODocument&), where aggregate checks such as page counts report) and
//   stops (StopLogging, StopProcessing).
// - A page's content read by one segment serves the next segments that read it. Around a
//   segment with a step that may change the document (a change, add, remove or other
//   change step) the access is told (GOVDocumentAccess::DocumentMayHaveChanged): after it,
//   kept content serves only where what the page's content is read from did not change.
//   As the document stands when the segment starts, a step that tells it will change nothing
//   in it (GOVisitorBase::ChangesNothingIn) counts as no change, and so does one that changes
//   only the content of the pages it works on (GOVisitorBase::ChangesOnlyPageContent) until
//   the run writes the first page back, when the access is told.
// - A segment that reads content leaves a page's content unread where every step of it that
//   wants content tells from the page's objects that it would select, visit and change none
//   of it (GOVisitorBase::SeesNoContentOn), and no step of the segment leaves to the run to
//   read every page and judges what it read (GOVRunScope::PagesReadAsTheyAreNow,
//   GOVisitorBase::JudgesTheRunsReadings). The page is then worked on as by a
//   segment that reads no content. That gives the same selections as reading it would, unless
//   a selection made there from all of the page's objects (a new selection of all, a
//   complement, or an operator short of sets) or derived from content objects can reach a
//   step that looks at content objects: the run leaves content unread only in segments
//   after which, by the table's selection program, none can. Content that segments left
//   unread and none read is read once at the end of the run, for what cannot be read of it
//   (below).
// - The selection states (GOVSelectionState.h) of the document scope and of each page live
//   across segments, so a selection made before a barrier is still in force after it. When
//   no segment follows, a page's state is dropped with the page.
// - Before each page the progress centre is asked whether to stop (GAbortException), and
//   the run's progress range advances by page. A GException that a visitor raises (or
//   running out of memory in a step) goes to the process's error reporter (GOErrorReporter),
//   is logged as a check that could not be done (GOVLogCheckNotDone, once per visitor and
//   run) and the run goes on with the next visitor; an abort ends the run (every started
//   visitor is still stopped). Such a failure, like a page not read (below), also marks the
//   document not conforming for every standard the table checks (the shared flag of
//   GOPDFXSupport::GOPartialPDFXCheck), so no version key or identification is written.
// - Findings go into the database given to the run (GrLocation's current database while
//   the run lasts); each visitor's findings carry the report context in force in its scope.
//   A page that findings name keeps its signature of the moment they were logged, with the
//   run's reading of the page (GrRDBPageReading) for the reports. When a later segment reads
//   the page anew from changed inputs and closes it unchanged, the reading is made again
//   from that content (the kept signature matched against it), so that a report over the
//   document as the run leaves it need not read the page again.
// - A page that cannot be opened, or whose content (or the content of a form it draws)
//   cannot be decoded, was not checked as it prints: the run logs a critical failure for
//   that page (report category 14 at error level, kGOVStrPageNotRead with the reason, once
//   per page and run), so that it counts and routes as an error; the problem also goes to
//   the error reporter. So is a page that draws an image XObject (or its soft mask or stencil
//   mask) whose data cannot give the size its dictionary declares (GAImageSupport::
//   CheckImageData, a bounded decode that judges each image once as it stands).
// - What the opening of the document could not read is reported before the first segment:
//   each object the document refers to that the PDF library could not read (GAGetUnreadObjects;
//   kGOVStrObjectNotRead with "Object" and "Reason"), and a file opened only by guessing its
//   structure (kGOVStrFileNotRead), as critical failures of the document. Such a document,
//   and one that needed repairs to open, conforms to no standard the table checks.
class GOVRun {
public:
    GOVRun(GOVTable& table, GOVDocumentAccess& access, const GOVScope& scope, GrReportDatabase* database);
    ~GOVRun();
    void Execute();

    // What the run did, for tests and benchmarks.
    size_t GetNumSegments() const { return fSegments.size(); }
    long GetNumPageOpens() const { return fPageOpens; }

private:
    struct Segment {
        std::vector<GOVisitorBase*> visitors;
        bool barrier = false;
        bool content = false;
        bool annotations = false;
        // Whether a page's content may stay unread where every step that wants it sees none
        // of it there (MayLeaveContentUnread; -1 until asked).
        int8_t mayLeaveContentUnread = -1;
        // For a segment joined from several (steps that change nothing): where each of them
        // ends in visitors, so that each visitor ends its document step with the document's
        // state as its own segment left it. Empty for a segment of its own.
        std::vector<size_t> partEnds;
    };
    void BuildSegments();
    // Whether the segment may leave a page's content unread (see above), by the table's
    // selection program, which is read the first time a segment asks.
    bool MayLeaveContentUnread(size_t segment);
    void RunSegment(size_t index, bool keepPageStates);
    std::vector<long> PagesInScope() const;
    void LogPageNotRead(long pageIndex, const std::string& reason);
    void CheckPageImages(long pageIndex, const GOVScopeObjects& objects);
    void RenewRunReading(long pageIndex, GOVRunScope& pageScope);
    // Notes, for the steps that judge the run's readings, the readings of the pages from
    // pages[from] on as they stand now (up to the first that had to be repaired), then closes
    // the notes: later readings may see what the pages written back changed.
    void ReadPagesBeforeWriting(const std::vector<long>& pages, size_t from, GOVRunScope& docScope);
    void ReportWhatWasNotRead();
    // Reads, at the end of the run, the content of each page that segments left unread and none
    // read, so that content that cannot be read is reported as in a run that reads it.
    void ReadContentLeftUnread();
    // Runs one step of a visitor (null: of the run itself); what it raises is reported and
    // logged as a check that could not be done (an abort passes on).
    template <class Step>
    void RunStep(const GOVisitorBase* visitor, Step&& step);
    void LogStepFailed(const GOVisitorBase* visitor, const std::string& reason);
    void MarkNotConforming();

    GOVTable& fTable;
    GOVDocumentAccess& fAccess;
    GOVScope fScope;
    GrReportDatabase* fDatabase;
    std::vector<Segment> fSegments;
    // The table's selection program by segment (MayLeaveContentUnread), once read.
    struct SelectionProgram;
    std::unique_ptr<SelectionProgram> fProgram;
    GOVSelectionState fDocumentState;
    std::map<long, GOVSelectionState> fPageStates;
    long fPageOpens = 0;
    std::set<long> fPagesNotRead;
    // Pages whose content a segment left unread and no segment has read (ReadContentLeftUnread).
    std::set<long> fContentLeftUnread;
    std::set<long> fContentRead;
    std::set<const GOVisitorBase*> fStepsFailed;
    GrRDBSliceDoc* fSlice = nullptr;  // the findings' part for the document, once there is one
};

// Logs that a visitor's step raised instead of finishing (the check, fix or other step could
// not be done): a critical failure of the document (report category 14 at error level,
// kGOVStrCheckNotDone with "Check", the visitor's title, and "Reason"), so that the input
// counts and routes as an error instead of passing what was not looked at.
void GOVLogCheckNotDone(const GOVisitorBase* visitor, const std::string& reason);

// The process's actor: runs visitor tables over documents. The system installs a
// GOVDefaultActor at start (GOVActor::SetInstance takes it over).
class GOVActor {
public:
    virtual ~GOVActor() = default;

    // Runs the table over the document in the scope. Findings go into the given database,
    // or into the actor's database (SetReportDatabase), or, with neither, into the thread's
    // current database (GrLocation).
    virtual void Act(GOVTable& table, GODocument& document, const GOVScope& scope,
                     GrReportDatabase* database = nullptr) = 0;
    // Runs the table over any document access (the run engine above).
    virtual void Act(GOVTable& table, GOVDocumentAccess& access, const GOVScope& scope,
                     GrReportDatabase* database = nullptr);

    void SetReportDatabase(GrReportDatabase* database) { fDatabase = database; }
    GrReportDatabase* GetReportDatabase() const { return fDatabase; }

    static GOVActor* GetInstance();
    // Installs an actor and takes it over (null removes it); the previous one is deleted.
    static void SetInstance(GOVActor* actor);

protected:
    GrReportDatabase* ChooseDatabase(GrReportDatabase* given) const;

private:
    GrReportDatabase* fDatabase = nullptr;
};

// The actor over the object model: pages of a GODocument, parsed one at a time.
class GOVDefaultActor : public GOVActor {
public:
    using GOVActor::Act;
    void Act(GOVTable& table, GODocument& document, const GOVScope& scope,
             GrReportDatabase* database = nullptr) override;
};
