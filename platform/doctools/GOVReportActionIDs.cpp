#include "GOVReportActionIDs.h"

#include <mutex>
#include <vector>

namespace {
// The registrations and removals in the order they came: an id's report action id is the one
// of the last that names it (none when that one removed it). The tables are the callers'
// own, not copied: a layer registers its table at every start, and a job asks a few ids.
struct Step {
    const std::map<long, long>* entries;
    bool added;
};

std::mutex gReportActionIDsLock;
std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
}

void Note(const std::map<long, long>& entries, bool added) {
    std::vector<Step>& steps = Steps();
    // A table registered or removed right after it was registered or removed itself counts
    // as its last step alone (a layer started and stopped again keeps one step).
    if (!steps.empty() && steps.back().entries == &entries)
        steps.back().added = added;
    else
        steps.push_back({&entries, added});
}
}  // namespace

void GOVReportActionIDs::Register(const std::map<long, long>& entries) {
    std::lock_guard<std::mutex> guard(gReportActionIDsLock);
    Note(entries, true);
}

void GOVReportActionIDs::Unregister(const std::map<long, long>& entries) {
    std::lock_guard<std::mutex> guard(gReportActionIDsLock);
    Note(entries, false);
}

long GOVReportActionIDs::ForVisitor(long visitorID) {
    std::lock_guard<std::mutex> guard(gReportActionIDsLock);
    const std::vector<Step>& steps = Steps();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const auto found = step->entries->find(visitorID);
        if (found != step->entries->end()) return step->added ? found->second : visitorID;
    }
    return visitorID;
}
