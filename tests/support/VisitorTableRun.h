#pragma once
// Runs a visitor table over a file as a job does (without the job): the findings go into a
// findings database, and the document is saved in full when an output is given. Header
// only: the tests that include it link the visitors they run.
#include <cstdint>
#include <string>
#include <vector>

#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"

// Runs the table over an open document, its findings into the database.
inline void RunVisitorTableInto(GOVTable& table, GODocument& document, GrReportDatabase& database) {
    GOVDocModelAccess access(document);
    GOVRun run(table, access, GOVScope(), &database);
    run.Execute();
}

// The message ids of the database's findings in logging order.
inline std::vector<int32_t> LoggedMessageIds(const GrReportDatabase& database) {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < database.GetNumLogs(); ++i)
        ids.push_back(database.GetLog(i).configuration->GetContext().GetStringID());
    return ids;
}

// Runs the table over the file, saves the document in full when an output is given, and
// hands every finding (a GrReportDatabase::LogEntry) to the visit in logging order.
template <class Visit>
void VisitVisitorTableFindings(GOVTable& table, const std::string& path, const std::string& output, Visit visit) {
    GODocument document{GPathName(path)};
    GrReportDatabase database;
    RunVisitorTableInto(table, document, database);
    if (!output.empty()) document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    for (size_t i = 0; i < database.GetNumLogs(); ++i) visit(database.GetLog(i));
}

// Runs the table over an open document; the message ids of the findings in logging order.
inline std::vector<int32_t> RunVisitorTable(GOVTable& table, GODocument& document) {
    GrReportDatabase database;
    RunVisitorTableInto(table, document, database);
    return LoggedMessageIds(database);
}

// The same over the file at path; the document is saved in full to output when one is given.
inline std::vector<int32_t> RunVisitorTable(GOVTable& table, const std::string& path,
                                            const std::string& output = std::string()) {
    std::vector<int32_t> ids;
    VisitVisitorTableFindings(table, path, output, [&](const GrReportDatabase::LogEntry& log) {
        ids.push_back(log.configuration->GetContext().GetStringID());
    });
    return ids;
}
