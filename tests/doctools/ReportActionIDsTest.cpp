#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GOVReportActionIDs.h"

namespace {

// Tables of a range of visitor ids no layer uses, overlapping each other.
const std::map<long, long> kFirst = {{97000001, 11}, {97000002, 12}, {97000003, 13}};
const std::map<long, long> kSecond = {{97000002, 22}, {97000004, 24}};
const std::map<long, long> kThird = {{97000003, -1}, {97000004, 34}, {97000005, 35}};

// Registrations and removals in any order give, for every id, what a plain map of the same
// calls gives: the last table that names an id decides, a removal takes the id away also
// from a table registered before, and an id of no table reports under itself.
TEST(ReportActionIDs, EveryIdAnswersAsAPlainMapOfTheCallsSays) {
    struct Call {
        const std::map<long, long>* table;
        bool registered;
    };
    const struct Case {
        const char* name;
        std::vector<Call> calls;
    } cases[] = {
        {"one table", {{&kFirst, true}}},
        {"a later table replaces ids of an earlier one", {{&kFirst, true}, {&kSecond, true}}},
        {"a removal takes ids registered by another table",
         {{&kFirst, true}, {&kSecond, true}, {&kFirst, false}}},
        {"registered again after its removal", {{&kFirst, true}, {&kFirst, false}, {&kFirst, true}}},
        {"a layer started and stopped many times",
         {{&kSecond, true}, {&kFirst, true}, {&kFirst, false}, {&kFirst, true}, {&kFirst, false}, {&kFirst, true}}},
        {"removed twice, then another registered", {{&kThird, true}, {&kThird, false}, {&kThird, false}, {&kSecond, true}}},
        {"three tables, the middle one removed",
         {{&kFirst, true}, {&kSecond, true}, {&kThird, true}, {&kSecond, false}}},
        {"removed before it was registered", {{&kSecond, false}, {&kFirst, true}}},
    };
    std::map<long, long> plain;
    for (const Case& c : cases) {
        for (const Call& call : c.calls) {
            if (call.registered) {
                GOVReportActionIDs::Register(*call.table);
                for (const auto& [id, action] : *call.table) plain[id] = action;
            } else {
                GOVReportActionIDs::Unregister(*call.table);
                for (const auto& entry : *call.table) plain.erase(entry.first);
            }
        }
        for (long id = 97000000; id <= 97000006; ++id) {
            const auto it = plain.find(id);
            EXPECT_EQ(GOVReportActionIDs::ForVisitor(id), it == plain.end() ? id : it->second) << c.name << " " << id;
        }
    }
}

}  // namespace
