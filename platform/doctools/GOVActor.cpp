#include "GOVActor.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "GAImageSupport.h"
#include "GADocReadState.h"
#include "GException.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GrReportDatabase.h"
#include "GOPageSignature.h"
#include "GOPage.h"
#include "GOAnnotation.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GOImage.h"
#include "GOVChangesDocument.h"
#include "GOVContentDamage.h"
#include "GOPDFXSupport.h"
#include "GOVLoggers.h"
#include "GOVReportActionIDs.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVStreamData.h"
#include "GrDefaultLogging.h"
#include "GrObjectID.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GProgress.h"
#include "GrLocation.h"

// GOVRun --------------------------------------------------------------------------------

GOVRun::GOVRun(GOVTable& table, GOVDocumentAccess& access, const GOVScope& scope, GrReportDatabase* database)
    : fTable(table), fAccess(access), fScope(scope), fDatabase(database) {}

GOVRun::~GOVRun() = default;

void GOVRun::BuildSegments() {
    fSegments.clear();
    for (GOVisitorBase* v : fTable.GetVisitors()) {
        if (!v || v->GetType() == GOVisitorBase::kCosmetic) continue;
        const bool barrier = v->GetRunKind() == GOVisitorBase::kWholeDocument;
        if (barrier || fSegments.empty() || fSegments.back().barrier) {
            fSegments.emplace_back();
            fSegments.back().barrier = barrier;
        }
        Segment& s = fSegments.back();
        s.visitors.push_back(v);
        s.content = s.content || v->WantsContent();
        s.annotations = s.annotations || v->WantsAnnotations();
        // A barrier stands alone: the next visitor opens a new segment.
    }
    // Segments of steps that change nothing run as one (see GOVActor.h).
    std::vector<Segment> joined;
    bool joinable = false;
    for (Segment& s : fSegments) {
        const bool changes = std::any_of(s.visitors.begin(), s.visitors.end(),
                                         [](const GOVisitorBase* v) { return GOVChangesDocument(*v); });
        if (!changes && joinable) {
            Segment& into = joined.back();
            if (into.partEnds.empty()) into.partEnds.push_back(into.visitors.size());
            into.visitors.insert(into.visitors.end(), s.visitors.begin(), s.visitors.end());
            into.partEnds.push_back(into.visitors.size());
            into.content = into.content || s.content;
            into.annotations = into.annotations || s.annotations;
            into.barrier = into.barrier || s.barrier;
        } else {
            joined.push_back(std::move(s));
        }
        joinable = !changes;
    }
    fSegments = std::move(joined);
}

namespace {
// A visitor as the table's selection program sees it (GOVRun::MayLeaveContentUnread).
struct SelectionStep {
    enum Kind : uint8_t {
        kAction,    // a step that is no selection
        kSettings,  // report contexts and the like: no part of the program
        kOwnTest,   // a selection by the visitor's own tests (GOVDefaultSelect)
        kOperator,  // GOVSelectOperator: a = the operation
        kRoll,      // GOVSelectOperatorRoll: a = count, b = shift
        kSave,      // GOVSelectSave: name
        kRestore,   // GOVSelectRestore: name
        kNoSet,     // GOVSetLastAdded: changes no set
        kDerived,   // any other selection, derived from sets in force: a = removed, b = used
    };
    Kind kind = kAction;
    bool wantsContent = false;
    bool adds = false;
    long a = 0;
    long b = 0;
    GString name;
};

SelectionStep StepOf(const GOVisitorBase& v) {
    SelectionStep step;
    step.wantsContent = v.WantsContent();
    step.adds = v.GetType() == GOVisitorBase::kAdd;
    // Every selection tells its family (GOVSelect::GetType is final): the others are told apart
    // without a cast that fails through their whole class tree.
    const long type = v.GetType();
    if (type != GOVisitorBase::kSelect || !dynamic_cast<const GOVSelect*>(&v)) {
        step.kind = type == GOVisitorBase::kSettings ? SelectionStep::kSettings : SelectionStep::kAction;
    } else if (dynamic_cast<const GOVDefaultSelect*>(&v)) {
        step.kind = SelectionStep::kOwnTest;
    } else if (const auto* op = dynamic_cast<const GOVSelectOperator*>(&v)) {
        step.kind = SelectionStep::kOperator;
        step.a = op->GetOperation();
    } else if (const auto* roll = dynamic_cast<const GOVSelectOperatorRoll*>(&v)) {
        step.kind = SelectionStep::kRoll;
        step.a = roll->GetCount();
        step.b = roll->GetShift();
    } else if (const auto* save = dynamic_cast<const GOVSelectSave*>(&v)) {
        step.kind = SelectionStep::kSave;
        step.name = save->GetSelectionName();
    } else if (const auto* restore = dynamic_cast<const GOVSelectRestore*>(&v)) {
        step.kind = SelectionStep::kRestore;
        step.name = restore->GetSelectionName();
    } else if (dynamic_cast<const GOVSetLastAdded*>(&v)) {
        step.kind = SelectionStep::kNoSet;
    } else {
        step.kind = SelectionStep::kDerived;
        step.a = std::max<long>(0, v.GetRemovedPreviousSelections());
        step.b = std::max<long>({1L, step.a, v.GetUsedPreviousSelections()});
    }
    return step;
}

// Whether segment s (of the steps, by segment) may leave a page's content unread. The table's
// selection program is followed from its start on the stack of a page, each set told only by
// whether it may hold other content objects in a run that leaves the page's content unread in
// s than in one that reads it there. Sets made from all of the page's objects while its
// content is unread (in s, and in the segments after it up to the next that reads content)
// lack the objects of that content, and so do the sets made from them; no such set may come
// to be the selection in force of a later step that works on content objects.
bool MayLeaveContentUnread(const std::vector<std::vector<SelectionStep>>& segments, const std::vector<bool>& content,
                           size_t s) {
    bool unread = false;
    std::vector<bool> stack;  // from the bottom
    std::map<GString, bool> saved;
    auto universe = [&] { return unread; };
    auto top = [&] { return stack.empty() ? universe() : bool(stack.back()); };
    auto pop = [&] {
        if (stack.empty()) return universe();
        const bool differs = stack.back();
        stack.pop_back();
        return differs;
    };
    auto push = [&](bool differs) {
        stack.push_back(differs);
        if (stack.size() > GOVSelectionState::kMaxDepth) stack.erase(stack.begin());
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i == s) {
            unread = true;
        } else if (i > s && content[i]) {
            unread = false;
            // Past the unread stretch, no set that differs is left: nothing later can tell.
            if (std::none_of(stack.begin(), stack.end(), [](bool d) { return d; }) &&
                std::none_of(saved.begin(), saved.end(), [](const auto& e) { return e.second; }))
                return true;
        }
        for (const SelectionStep& step : segments[i]) {
            switch (step.kind) {
                case SelectionStep::kSettings:
                    break;
                case SelectionStep::kAction:
                    // The steps of s that want content see none of an unread page (they told so);
                    // objects added to content that is unread would not be the same; a later
                    // step on content objects must not work under a selection that may differ.
                    if (i == s && step.wantsContent) break;
                    if (unread && step.adds) return false;
                    if (i > s && step.wantsContent && top()) return false;
                    break;
                case SelectionStep::kOwnTest:
                    // What it finds in the scope; where it wants content and the content is
                    // unread, it told it finds nothing there.
                    push(false);
                    break;
                case SelectionStep::kOperator:
                    switch (step.a) {
                        case GOVSelectOperator::kNewSelectionOfAll:
                            stack.clear();
                            push(universe());
                            break;
                        case GOVSelectOperator::kUnion:
                        case GOVSelectOperator::kIntersection:
                        case GOVSelectOperator::kJoin: {
                            const bool a = pop();
                            const bool b = pop();
                            push(a || b);
                            break;
                        }
                        case GOVSelectOperator::kComplement:
                            push(pop() || unread);
                            break;
                        case GOVSelectOperator::kDuplicate:
                            push(top());
                            break;
                        default:
                            return false;
                    }
                    break;
                case SelectionStep::kRoll: {
                    const long n = std::min<long>(step.a, long(GOVSelectionState::kMaxDepth));
                    if (n <= 1) break;
                    while (stack.size() < size_t(n)) stack.insert(stack.begin(), universe());
                    const long shift = ((step.b % n) + n) % n;
                    std::rotate(stack.end() - n, stack.end() - shift, stack.end());
                    break;
                }
                case SelectionStep::kSave:
                    saved[step.name] = top();
                    break;
                case SelectionStep::kRestore: {
                    const auto it = saved.find(step.name);
                    push(it == saved.end() ? universe() : it->second);
                    break;
                }
                case SelectionStep::kNoSet:
                    break;
                case SelectionStep::kDerived: {
                    // Parent objects, the contents of forms or appearances, given objects, the
                    // objects added: not from content that is unread.
                    if (unread) return false;
                    bool differs = false;
                    for (long k = 0; k < step.b; ++k)
                        differs = differs || (size_t(k) < stack.size() ? bool(stack[stack.size() - 1 - size_t(k)])
                                                                        : universe());
                    for (long k = 0; k < step.a; ++k) pop();
                    push(differs);
                    break;
                }
            }
        }
    }
    return true;
}
}  // namespace

struct GOVRun::SelectionProgram {
    std::vector<std::vector<SelectionStep>> steps;
    std::vector<bool> content;
};

bool GOVRun::MayLeaveContentUnread(size_t segment) {
    if (segment >= fSegments.size() || !fSegments[segment].content) return false;
    int8_t& known = fSegments[segment].mayLeaveContentUnread;
    if (known < 0) {
        // The program is read once, when a segment first has a page it might leave unread.
        if (!fProgram) {
            fProgram = std::make_unique<SelectionProgram>();
            fProgram->steps.resize(fSegments.size());
            fProgram->content.assign(fSegments.size(), false);
            for (size_t i = 0; i < fSegments.size(); ++i) {
                fProgram->content[i] = fSegments[i].content;
                for (const GOVisitorBase* v : fSegments[i].visitors) fProgram->steps[i].push_back(StepOf(*v));
            }
        }
        known = ::MayLeaveContentUnread(fProgram->steps, fProgram->content, segment) ? 1 : 0;
    }
    return known == 1;
}

std::vector<long> GOVRun::PagesInScope() const {
    std::vector<long> pages;
    const long n = fAccess.GetNumPages();
    for (long i = 0; i < n; ++i)
        if (fScope.IncludesPage(i)) pages.push_back(i);
    return pages;
}

void GOVLogCheckNotDone(const GOVisitorBase* visitor, const std::string& reason) {
    GrDefaultLogging logging(true, GrWarningLevel::eError, GrReportCategory::eAnticipatedFailure);
    logging.SetContextStringID(kGOVStrCheckNotDone);
    logging.StartLogging();
    GrNamedValues values;
    GrSetNamedValue(values, "Check", GrValue(visitor ? visitor->GetTitle() : GString()));
    GrSetNamedValue(values, "Reason", GrValue(GString(reason)));
    logging.GrLog(GrDocumentID(), -1, nullptr, values);
    logging.StopLogging();
}

template <class Step>
void GOVRun::RunStep(const GOVisitorBase* visitor, Step&& step) {
    try {
        step();
    } catch (const GAbortException&) {
        throw;
    } catch (const GException& e) {
        GOErrorReporter::GetInstance()->ReportError(e);
        LogStepFailed(visitor, e.GetDescription().GetUTF8());
    } catch (const std::bad_alloc&) {
        GOErrorReporter::GetInstance()->ReportError(GException(kGErrOutOfMemory, GString("Out of memory")));
        LogStepFailed(visitor, "out of memory");
    }
}

void GOVRun::LogStepFailed(const GOVisitorBase* visitor, const std::string& reason) {
    // Once per visitor and run: the first reason tells what went wrong.
    if (!fStepsFailed.insert(visitor).second) return;
    MarkNotConforming();
    GOVLogCheckNotDone(visitor, reason);
}

void GOVRun::MarkNotConforming() {
    // A document that was not checked completely conforms to no standard this table checks:
    // the version-key changes that share the checks' flag leave it unmarked.
    for (GOVisitorBase* v : fTable.GetVisitors())
        if (auto* partial = dynamic_cast<GOPDFXSupport::GOPartialPDFXCheck*>(v)) partial->MarkPDFXCheckFailed();
}

void GOVRun::LogPageNotRead(long pageIndex, const std::string& reason) {
    if (!fPagesNotRead.insert(pageIndex).second) return;
    MarkNotConforming();
    GrDefaultLogging logging(true, GrWarningLevel::eError, GrReportCategory::eAnticipatedFailure);
    logging.SetContextStringID(kGOVStrPageNotRead);
    logging.StartLogging();
    GrNamedValues values;
    GrSetNamedValue(values, "Reason", GrValue(GString(reason)));
    logging.GrLog(GrPageID(int32_t(pageIndex)), int32_t(pageIndex), nullptr, values);
    logging.StopLogging();
}

void GOVRun::ReadContentLeftUnread() {
    const std::set<long> pages = std::move(fContentLeftUnread);
    fContentLeftUnread.clear();
    for (long pageIndex : pages) {
        if (GProgressCenter* center = GProgressCenter::PeekInstance()) center->ThrowIfAborted();
        std::unique_ptr<GOVScopeObjects> objects;
        try {
            objects = fAccess.OpenPage(pageIndex, true, false);
        } catch (const GAbortException&) {
            throw;
        } catch (const GException& e) {
            GOErrorReporter::GetInstance()->ReportError(e);
            LogPageNotRead(pageIndex, e.GetDescription().GetUTF8());
            continue;
        }
        if (const GOPageContent* content = objects->GetPageContent())
            if (!content->GetDamage().empty()) LogPageNotRead(pageIndex, content->GetDamage());
        CheckPageImages(pageIndex, *objects);
        RunStep(nullptr, [&] { fAccess.ClosePage(*objects, false); });
    }
}

void GOVRun::CheckPageImages(long pageIndex, const GOVScopeObjects& objects) {
    auto judge = [&](QPDFObjectHandle stream) {
        try {
            GAImageSupport::CheckImageData(stream);
        } catch (const GException& e) {
            LogPageNotRead(pageIndex, e.GetDescription().GetUTF8());
        } catch (const std::exception& e) {
            LogPageNotRead(pageIndex, e.what());
        }
    };
    // The page's images are found once for content that a later pass gets again unchanged;
    // their data are judged at every pass (a fix may have replaced them).
    const GOPageContent* content = objects.GetPageContent();
    if (!content) return;
    for (const GOImageXObject* image : content->GetImageXObjects()) {
        if (fPagesNotRead.count(pageIndex)) break;
        judge(image->GetStream());
        judge(image->GetSMask());
        judge(image->GetMask());
    }
}

namespace {
// A critical failure of the document as a whole (report category 14 at error level).
void LogDocumentNotRead(int32_t message, const GrObjectID& object, const GrNamedValues& values) {
    GrDefaultLogging logging(true, GrWarningLevel::eError, GrReportCategory::eAnticipatedFailure);
    logging.SetContextStringID(message);
    logging.StartLogging();
    logging.GrLog(object, -1, nullptr, values);
    logging.StopLogging();
}

// Unreadable objects reported one by one; a file with more names the first ones.
constexpr size_t kReportedUnreadObjects = 20;
}  // namespace

void GOVRun::ReportWhatWasNotRead() {
    std::unique_ptr<GOVScopeObjects> scope = fAccess.OpenDocumentScope();
    GODocument* document = scope ? scope->GetDocument() : nullptr;
    if (!document || !document->IsValid()) return;
    const GADoc doc = document->GetGADoc();
    const std::vector<GAUnreadObject> unread = GAGetUnreadObjects(doc);
    const std::string guess = GAGetStructureGuess(doc);
    // What the checks see of a document read with repairs or gaps need not be what another
    // reader shows: it is marked as no standard's.
    if (doc.IsRepairedOnOpen() || !unread.empty() || !guess.empty()) MarkNotConforming();
    if (!guess.empty()) {
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(GString(guess.c_str())));
        LogDocumentNotRead(kGOVStrFileNotRead, GrDocumentID(), values);
    }
    for (size_t i = 0; i < unread.size() && i < kReportedUnreadObjects; ++i) {
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(static_cast<long>(unread[i].number)));
        GrSetNamedValue(values, "Reason", GrValue(GString(unread[i].reason.c_str())));
        LogDocumentNotRead(kGOVStrObjectNotRead, GrIndirectObjectID(unread[i].number, unread[i].generation), values);
    }
}

void GOVRun::RenewRunReading(long pageIndex, GOVRunScope& pageScope) {
    if (!fSlice || pageIndex < 0) return;
    try {
        const GrRDBSlicePage* kept = fSlice->FindSliceForPage(int32_t(pageIndex));
        if (!kept || kept->GetLinkedPageSignature().IsEmpty()) return;
        // Only with the fingerprint taken at the open: content past the access's bound has none,
        // and taking one for it in every pass that reads it costs more than the one reading of
        // the page that it would save the report.
        GOVScopeObjects& objects = pageScope.GetObjects();
        bool skipDefaults = false;
        const uint64_t inputs = fAccess.GetContentInputs(objects, skipDefaults, false);
        if (inputs == 0) return;
        const std::shared_ptr<const GrRDBPageReading>& before = kept->GetRunReading();
        if (before && before->inputs == inputs && before->skipDefaults == skipDefaults) return;
        const GOPageContent* content = objects.GetPageContent();
        GOPage* page = pageScope.GetPage();
        if (!content || !page || GOContentWriter::HasChanges(*content) || GOContentWriter::HasAppearanceChanges(*content))
            return;
        std::vector<GRect> annotations;
        for (const GOAnnotation& annotation : page->GetAnnotations()) annotations.push_back(annotation.GetRect());
        const GOPageSignature present(*content, annotations);
        std::shared_ptr<GrRDBPageReading> reading =
            GrRDBPageReading::OfMatch(GOPageSignature::Deserialize(kept->GetLinkedPageSignature()), present);
        if (!reading) return;
        reading->inputs = inputs;
        reading->skipDefaults = skipDefaults;
        fSlice->KeepRunReading(int32_t(pageIndex), std::move(reading));
    } catch (const GAbortException&) {
        throw;
    } catch (const GException&) {
        // The reports read the page themselves.
    }
}

void GOVRun::ReadPagesBeforeWriting(const std::vector<long>& pages, size_t from, GOVRunScope& docScope) {
    // What the run read so far stands as the pages stood at the judging steps' turn; what it
    // reads after the first page written back may not.
    struct CloseNotes {
        GOVRunScope& scope;
        ~CloseNotes() { scope.ClosePageNotes(); }
    } close{docScope};
    std::string noted;
    docScope.GetFirstContentDamage(noted);
    if (!noted.empty()) return;  // an earlier page's reading counts
    GODocument* document = fAccess.GetDocument();
    if (!document) return;
    const GOVOnlyReading reading(&fAccess);
    try {
        const std::vector<QPDFPageObjectHelper> all =
            QPDFPageDocumentHelper(document->GetGADoc().GetQPDF()).getAllPages();
        std::unique_ptr<GOContentInterpreter> interpreter;
        for (size_t k = from; k < pages.size(); ++k) {
            if (GProgressCenter* center = GProgressCenter::PeekInstance()) center->ThrowIfAborted();
            const long index = pages[k];
            if (index < 0 || size_t(index) >= all.size()) continue;
            const std::string what =
                GOVPageContentDamage(&fAccess, index, all[size_t(index)].getObjectHandle(), interpreter);
            if (!what.empty()) {
                docScope.NoteContentDamage(index, what);
                return;
            }
        }
    } catch (const GAbortException&) {
        throw;
    } catch (const std::exception& e) {
        docScope.NoteReadingFailure(std::string("the page content could not be read: ") + e.what());
    }
}

void GOVRun::RunSegment(size_t index, bool keepPageStates) {
    const Segment& segment = fSegments[index];
    std::unique_ptr<GOVScopeObjects> docObjects = fAccess.OpenDocumentScope();
    fDocumentState.SetExtent(docObjects->GetExtent());
    GOVRunScope docScope(*docObjects, fDocumentState, fDatabase);
    docScope.SetAccess(&fAccess);
    const std::vector<long> pages = PagesInScope();
    // The findings' part for the document, whose readings of pages later segments renew (one
    // made during this segment holds only readings made in it, which need no renewal yet).
    if (!fSlice && fDatabase && segment.content)
        if (GODocument* document = fAccess.GetDocument()) fSlice = fDatabase->GetRDBSliceDoc(document->GetGADoc(), false);
    // The pages are read after every document step of the segment, each before the page steps
    // on it but after those on the pages before it. So a document step reads every page as it
    // stands at its turn when the segment reads every page's content and either no step of the
    // segment may change what a page's content is read from, or the document has one page and
    // no step after it may.
    // It reads them so too when every step that may change what a page's content is read from
    // changes the document only through the content of the pages it works on: nothing changes
    // before the run writes a page back, and before the first one written back the run reads
    // the pages it has not read yet, as they stand then (ReadPagesBeforeWriting).
    const bool everyPageRead = segment.content && long(pages.size()) == fAccess.GetNumPages();
    size_t readAsNowFrom = 0;
    bool onlyPageContent = true;
    for (size_t i = 0; i < segment.visitors.size(); ++i)
        if (GOVChangesDocument(*segment.visitors[i]) && !segment.visitors[i]->ChangesNoPageContent()) {
            readAsNowFrom = i + 1;
            if (!segment.visitors[i]->ChangesOnlyPageContent()) onlyPageContent = false;
        }
    auto readsAsNow = [&](size_t visitor) {
        return everyPageRead &&
               (readAsNowFrom == 0 || onlyPageContent || (pages.size() == 1 && visitor >= readAsNowFrom));
    };
    // A step told that the run reads every page, and that judges what the run read, needs
    // every page read; where the pages may change from the first one written back, it needs
    // the rest read before that.
    bool mayLeaveUnread = segment.content;
    bool readBeforeWriting = false;
    for (size_t i = 0; i < segment.visitors.size(); ++i)
        if (readsAsNow(i) && segment.visitors[i]->JudgesTheRunsReadings()) {
            mayLeaveUnread = false;
            if (readAsNowFrom != 0) readBeforeWriting = true;
        }
    // Whether a page's content may stay unread: every step that wants content sees none of it.
    auto leavesUnread = [&](long pageIndex) {
        if (!mayLeaveUnread) return false;
        GODocument* document = fAccess.GetDocument();
        std::shared_ptr<GOPage> page = document ? document->GetPage(pageIndex) : nullptr;
        if (!page) return false;
        for (const GOVisitorBase* v : segment.visitors)
            if (v->WantsContent() && !v->SeesNoContentOn(*page)) return false;
        return MayLeaveContentUnread(index);
    };
    bool everyContentRead = true;
    const long written = fAccess.GetNumPagesWritten();
    bool changedSoFar = false;

    // Visitors that started are always stopped, also when the run is aborted. Each ends in
    // the report context it started in, so that what aggregates log at the end carries it,
    // and, in a segment joined from several, with the document's selection state as the
    // document steps of its own part left it (the states after each part's last start).
    size_t started = 0;
    std::vector<int32_t> contexts;
    std::vector<GOVSelectionState> partStates;
    auto stopAll = [&]() {
        // (A part whose starts were cut short ends with the state as they left it.)
        const bool parts = !segment.partEnds.empty();
        GOVSelectionState last;
        if (parts) last = fDocumentState;
        size_t part = 0;
        for (size_t i = 0; i < started; ++i) {
            GOVisitorBase* v = segment.visitors[i];
            if (parts && (i == 0 || i == segment.partEnds[part])) {
                if (i != 0) ++part;
                fDocumentState = part < partStates.size() ? partStates[part] : last;
            }
            GrLocation::SetReportContext(contexts[i]);
            RunStep(v, [&] { v->RunDocumentEnd(docScope); });
            RunStep(v, [&] { v->StopLogging(); });
            RunStep(v, [&] { v->StopProcessing(); });
            v->SetRunScope(nullptr);
        }
        if (parts) fDocumentState = std::move(last);
        started = 0;
    };

    try {
        for (GOVisitorBase* v : segment.visitors) {
            v->SetRunScope(&docScope);
            v->StartProcessing();
            // Findings name the check that made them; a visitor not told otherwise
            // reports under the action id its check is known by.
            if (v->GetLoggingActionID() < 0) v->SetLoggingActionID(GOVReportActionIDs::ForVisitor(v->GetID()));
            v->StartLogging();
            contexts.push_back(fDocumentState.GetContext());
            ++started;
            GrLocation::SetReportContext(contexts.back());
            docScope.SetPagesReadAsTheyAreNow(readsAsNow(started - 1));
            RunStep(v, [&] { v->RunDocumentStart(docScope); });
            if (partStates.size() < segment.partEnds.size() && started == segment.partEnds[partStates.size()])
                partStates.push_back(fDocumentState);
        }

        GProgress progress(1.0);
        for (size_t p = 0; p < pages.size(); ++p) {
            if (GProgressCenter* center = GProgressCenter::PeekInstance()) center->ThrowIfAborted();
            const long pageIndex = pages[p];
            std::unique_ptr<GOVScopeObjects> pageObjects;
            bool readsContent = segment.content;
            try {
                if (readsContent && leavesUnread(pageIndex)) {
                    readsContent = false;
                    everyContentRead = false;
                }
                pageObjects = fAccess.OpenPage(pageIndex, readsContent, segment.annotations);
            } catch (const GAbortException&) {
                throw;
            } catch (const GException& e) {
                // A page that cannot be opened is reported and left out.
                GOErrorReporter::GetInstance()->ReportError(e);
                LogPageNotRead(pageIndex, e.GetDescription().GetUTF8());
                docScope.NoteContentDamage(pageIndex,
                                           "the page content could not be read: " + e.GetDescription().GetUTF8());
                continue;
            }
            ++fPageOpens;
            if (readsContent) {
                fContentRead.insert(pageIndex);
                fContentLeftUnread.erase(pageIndex);
            } else if (segment.content && !fContentRead.count(pageIndex)) {
                fContentLeftUnread.insert(pageIndex);
            }
            if (const GOPageContent* content = pageObjects->GetPageContent()) {
                if (!content->GetDamage().empty()) LogPageNotRead(pageIndex, content->GetDamage());
                docScope.NoteContentDamage(pageIndex,
                                           !content->GetDamage().empty() ? content->GetDamage() : content->GetRepair());
            }
            if (readsContent) CheckPageImages(pageIndex, *pageObjects);
            GOVSelectionState& state = fPageStates[pageIndex];
            // A segment that does not read the page's content (or annotations) keeps the
            // selections of those objects as the segments before it left them, for the
            // segments after it that read them again.
            GOVScopeExtent extent = pageObjects->GetExtent();
            if (state.GetExtent().pageIndex == extent.pageIndex) {
                if (!readsContent) extent.numContents = std::max(extent.numContents, state.GetExtent().numContents);
                if (!segment.annotations)
                    extent.numAnnotations = std::max(extent.numAnnotations, state.GetExtent().numAnnotations);
            }
            state.SetExtent(extent);
            GOVRunScope pageScope(*pageObjects, state, fDatabase);
            pageScope.SetAccess(&fAccess);
            for (GOVisitorBase* v : segment.visitors) {
                // What one visitor read of an object serves the next ones only while none of
                // them may change the document: a step that may change it starts and leaves
                // the memo empty, so that the visitors after it read what it did.
                if (GOVChangesDocument(*v))
                    pageScope.CloseObjectMemo();
                else
                    pageScope.OpenObjectMemo();
                v->SetRunScope(&pageScope);
                GrLocation::SetReportContext(state.GetContext());
                RunStep(v, [&] { v->RunPage(pageScope); });
                v->SetRunScope(&docScope);
                if (GOVChangesDocument(*v)) pageScope.CloseObjectMemo();
                if (pageScope.IsStructureChanged()) {
                    pageScope.CloseObjectMemo();
                    // Objects left or joined the content: number them anew, carry the
                    // selections over and record what was added.
                    const std::vector<long> oldToNew = pageObjects->Refresh();
                    std::multimap<long, long> successors;
                    for (const auto& [old, placed] : pageScope.GetReplacements())
                        successors.emplace(old, pageObjects->FindContentObject(placed));
                    state.RemapContents(oldToNew, pageObjects->GetExtent(), successors);
                    for (GOContentObject* added : pageScope.GetInsertedObjects()) {
                        const long at = pageObjects->FindContentObject(added);
                        if (at >= 0) state.NoteAdded(GOVObjectRef::Content(pageIndex, at));
                    }
                    pageScope.ClearStructureChange();
                }
            }
            if (readsContent && !pageScope.IsChanged()) RenewRunReading(pageIndex, pageScope);
            if (readBeforeWriting && fAccess.WritesBack(*pageObjects, pageScope.IsChanged())) {
                readBeforeWriting = false;
                ReadPagesBeforeWriting(pages, p + 1, docScope);
            }
            RunStep(nullptr, [&] { fAccess.ClosePage(*pageObjects, pageScope.IsChanged()); });
            // The first page written back in a segment that counted as no change so far changes
            // the document: from here on, nothing read before can be taken as it was.
            if (!changedSoFar && fAccess.GetNumPagesWritten() != written) {
                changedSoFar = true;
                fAccess.DocumentMayHaveChanged();
                GOVUnchangedStretch::Close();
            }
            pageObjects.reset();
            if (!keepPageStates)
                fPageStates.erase(pageIndex);
            else
                state.Compact();
            progress.SetFraction(double(p + 1) / double(pages.size()));
        }
        if (everyContentRead) docScope.MarkEveryPageRead();
    } catch (...) {
        stopAll();
        throw;
    }
    stopAll();
}

namespace {
std::atomic<uint64_t> gStretch{0};
std::atomic<uint64_t> gLastStretch{0};
std::mutex gStretchDropsLock;
std::vector<void (*)()> gStretchDrops;
}  // namespace

uint64_t GOVUnchangedStretch::Current() {
    return gStretch.load();
}

void GOVUnchangedStretch::Open() {
    if (gStretch.load() == 0) gStretch.store(++gLastStretch);
}

void GOVUnchangedStretch::Close() {
    gStretch.store(0);
    std::vector<void (*)()> drops;
    {
        std::lock_guard<std::mutex> guard(gStretchDropsLock);
        drops = gStretchDrops;
    }
    for (void (*drop)() : drops) drop();
}

void GOVUnchangedStretch::AddDrop(void (*drop)()) {
    std::lock_guard<std::mutex> guard(gStretchDropsLock);
    if (std::find(gStretchDrops.begin(), gStretchDrops.end(), drop) == gStretchDrops.end())
        gStretchDrops.push_back(drop);
}

bool GOVChangesDocument(const GOVisitorBase& v) {
    switch (v.GetType()) {
        case GOVisitorBase::kChange:
        case GOVisitorBase::kAdd:
        case GOVisitorBase::kRemove:
        case GOVisitorBase::kOtherChange:
            return true;
        default:
            return false;
    }
}

namespace {

// Asks the access to keep page content between segments, and takes the request back
// (dropping what is kept) when the run ends, also by an exception.
class KeptContentGuard {
public:
    explicit KeptContentGuard(GOVDocumentAccess& access) : fAccess(access) {}
    ~KeptContentGuard() {
        GOVUnchangedStretch::Close();
        fAccess.DocumentStaysUnchanged(false);
        fAccess.KeepPageContent(false);
        fAccess.DropKeptPageContent();
    }
    void Keep(bool keep) { fAccess.KeepPageContent(keep); }

private:
    GOVDocumentAccess& fAccess;
};
}  // namespace

void GOVRun::Execute() {
    // Streams decoded for this run's visitors are decoded once within it, and not kept after.
    GOVDecodedStreams::Clear();
    struct ForgetDecodes {
        ~ForgetDecodes() { GOVDecodedStreams::Clear(); }
    } forget;
    BuildSegments();
    GrLocation::Scope location(fDatabase ? fDatabase : GrLocation::GetCurrentRDB(), GrLocation::GetCurrentSliceID());
    ReportWhatWasNotRead();
    // Each page's content is read once and shared by the segments that read it: what a segment
    // read is kept for the next one that reads it (as far as the access allows). A segment
    // with a step that may change the document (a change, add, remove or other change step;
    // its document steps run before its first page, and a change made on one page may reach
    // the content of another, through a shared form or resource) tells the access before it
    // starts and after it ends, so that kept content serves a later open only where the
    // access makes sure nothing it was read from changed; a page it changed through the
    // object model is written back and read anew. Changes of document-level entries that no
    // page's content is read from count as no change here.
    std::vector<bool> changes(fSegments.size(), false);
    for (size_t i = 0; i < fSegments.size(); ++i)
        for (const GOVisitorBase* v : fSegments[i].visitors)
            if (GOVChangesDocument(*v) && !v->ChangesNoPageContent()) changes[i] = true;
    // Whether a segment has no step that may change the document at all.
    std::vector<bool> unchanging(fSegments.size(), true);
    for (size_t i = 0; i < fSegments.size(); ++i)
        for (const GOVisitorBase* v : fSegments[i].visitors)
            if (GOVChangesDocument(*v)) unchanging[i] = false;
    // Segments whose steps change only how streams are stored, and read no content: what is
    // kept is made sure of before them and taken as it is after them, instead of being read
    // again at the next open.
    std::vector<bool> encodings(fSegments.size(), false);
    for (size_t i = 0; i < fSegments.size(); ++i) {
        if (!changes[i] || fSegments[i].content) continue;
        encodings[i] = true;
        for (const GOVisitorBase* v : fSegments[i].visitors)
            if (GOVChangesDocument(*v) && !v->ChangesNoPageContent() && !v->ChangesOnlyStreamEncodings())
                encodings[i] = false;
    }
    // Whether a segment after i reads content.
    std::vector<bool> contentLater(fSegments.size(), false);
    for (size_t i = fSegments.size(); i-- > 1;) contentLater[i - 1] = fSegments[i].content || contentLater[i];
    KeptContentGuard kept(fAccess);
    GODocument* document = fAccess.GetDocument();
    for (size_t i = 0; i < fSegments.size(); ++i) {
        // As the document stands now, a step that tells it will change nothing in it counts as
        // no change, and one that changes only the content of the pages it works on counts as a
        // change from the first page the run writes back (RunSegment tells the access then).
        bool changesNow = false;
        bool unchangingNow = unchanging[i];
        if (!unchanging[i]) {
            // Nothing changes while the steps are asked: what one of them reads of the whole
            // document serves the next (and the segment, when it counts as no change).
            GOVUnchangedStretch::Open();
            unchangingNow = true;
            for (const GOVisitorBase* v : fSegments[i].visitors) {
                if (!GOVChangesDocument(*v) || (document && v->ChangesNothingIn(*document))) continue;
                unchangingNow = false;
                if (!v->ChangesNoPageContent() && !v->ChangesOnlyPageContent()) changesNow = true;
                if (changesNow) break;
            }
        }
        const bool encodingsNow = encodings[i] && changesNow;
        if (encodingsNow)
            fAccess.BeforeEncodingChanges();
        else if (changesNow)
            fAccess.DocumentMayHaveChanged();
        kept.Keep(contentLater[i]);
        fAccess.DocumentStaysUnchanged(!changesNow);
        // Whole-document reads kept for later visitors serve only while nothing may change.
        if (unchangingNow)
            GOVUnchangedStretch::Open();
        else
            GOVUnchangedStretch::Close();
        const long written = fAccess.GetNumPagesWritten();
        RunSegment(i, i + 1 < fSegments.size());
        if (encodingsNow)
            fAccess.AfterEncodingChanges();
        else if (changesNow || fAccess.GetNumPagesWritten() != written)
            fAccess.DocumentMayHaveChanged();
    }
    ReadContentLeftUnread();
}

// GOVActor ------------------------------------------------------------------------------

namespace {
std::mutex gActorLock;
std::unique_ptr<GOVActor> gActor;
}  // namespace

GOVActor* GOVActor::GetInstance() {
    std::lock_guard<std::mutex> guard(gActorLock);
    return gActor.get();
}

void GOVActor::SetInstance(GOVActor* actor) {
    std::lock_guard<std::mutex> guard(gActorLock);
    gActor.reset(actor);
}

GrReportDatabase* GOVActor::ChooseDatabase(GrReportDatabase* given) const {
    if (given) return given;
    if (fDatabase) return fDatabase;
    return GrLocation::GetCurrentRDB();
}

void GOVActor::Act(GOVTable& table, GOVDocumentAccess& access, const GOVScope& scope, GrReportDatabase* database) {
    GOVRun run(table, access, scope, ChooseDatabase(database));
    run.Execute();
}
