/*
 * Collects each reported change in memory and later condenses one document's changes into edit-log
 * records. LogChangeSelf stores a raw record per change; WriteEditLog takes out those of its
 * document, groups them by action and hands one entry per action to the certification workflow.
 * Taking them out comes before the certification check, so a second call does not write the same
 * changes again.
 */
#include "GOVChangeLoggerCertify.h"

#include <algorithm>
#include <map>

#include "GADoc.h"
#include "GODocument.h"
#include "GOVRunScope.h"
#include "GOVisitorBase.h"
#include "GRange.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GcwEditLog.h"

namespace {
bool HasArea(const GRect& r) {
    return !r.IsEmpty();
}

// Skips empty areas and exact repeats, so a change with equal before and after areas gives one
// rectangle.
void AddRect(std::vector<GRectBase<double>>& rects, const GRect& r) {
    if (!HasArea(r)) return;
    const GRectBase<double> rect(r.left, r.bottom, r.right, r.top);
    if (std::find(rects.begin(), rects.end(), rect) == rects.end()) rects.push_back(rect);
}
}  // namespace

void GOVChangeLoggerCertify::LogChangeSelf(const GOVisitorBase& visitor, const GRect& before, const GRect& after) {
    Record record;
    record.actionID = static_cast<int32_t>(visitor.GetID());
    record.description = visitor.GetTitle();
    if (record.description.IsEmpty()) record.description = GString("Action ") + GString(visitor.GetID());
    record.editingZones = static_cast<int32_t>(visitor.GetEditingZones());
    // Without a run scope the document and page stay -1, which WriteEditLog reads as unknown
    // document and no particular page.
    if (GOVRunScope* scope = visitor.GetRunScope()) {
        record.pageIndex = static_cast<int32_t>(scope->GetPageIndex());
        if (GODocument* document = scope->GetDocument()) record.documentID = document->GetGADoc().GetID();
    }
    record.before = before;
    record.after = after;
    fRecords.push_back(record);
}

GOVChangeLoggerCertify* GOVChangeLoggerCertify::GetCertifyInstance() {
    return dynamic_cast<GOVChangeLoggerCertify*>(GOVChangeLogger::GetInstance());
}

long GOVChangeLoggerCertify::WriteEditLog(GADoc& doc) {
    // Take this document's changes out of the collection (also when nothing is written).
    std::vector<Record> mine;
    std::vector<Record> others;
    for (Record& record : fRecords) {
        // A change with an unknown document goes to whichever document is written first.
        if (record.documentID == -1 || record.documentID == doc.GetID())
            mine.push_back(std::move(record));
        else
            others.push_back(std::move(record));
    }
    fRecords = std::move(others);
    GcwCertifyWorkflowInterface& workflow = GcwCertifyWorkflowInterface::GetInstance();
    if (mine.empty() || !doc.IsValid() || !workflow.IsDocumentCertified(doc)) return 0;

    // One record per action, in the order in which the actions first changed the document.
    struct Action {
        const Record* first = nullptr;
        int32_t zones = 0;
        GRange pages;
        std::map<int32_t, std::vector<GRectBase<double>>> places;  // by page index
    };
    std::vector<Action> actions;
    std::map<int32_t, size_t> byID;
    for (const Record& record : mine) {
        // byID maps an action to its place in actions, which keeps first-seen order: changes by
        // actions 7, 9, 7 give two entries, 7 then 9, the first merging both changes of 7.
        auto found = byID.find(record.actionID);
        if (found == byID.end()) {
            found = byID.emplace(record.actionID, actions.size()).first;
            actions.emplace_back();
            // Points into mine, which must not change until the entries are written.
            actions.back().first = &record;
        }
        Action& action = actions[found->second];
        // Zones are combined as bits, so 1 and 4 become 5. This happens before the page test, so
        // changes to the whole document count too.
        action.zones |= record.editingZones;
        if (record.pageIndex < 0) continue;
        action.pages.Add(record.pageIndex);
        std::vector<GRectBase<double>>& rects = action.places[record.pageIndex];
        AddRect(rects, record.before);
        AddRect(rects, record.after);
    }
    for (const Action& action : actions) {
        // Message id 0 is used for every action; the action's title travels as the description.
        GcwEditLogRecord entry(0, action.zones);
        entry.SetDescription(action.first->description);
        entry.SetPageRange(action.pages);
        for (const auto& place : action.places) entry.AddPosition(GcwEditLogPosition(place.first, place.second));
        workflow.AddEditLogRecord(doc, entry, -1, workflow.GetEditLogDefault());
    }
    return static_cast<long>(actions.size());
}
