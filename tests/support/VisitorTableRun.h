#pragma once
// Runs a visitor table over a file as a job does (without the job): the findings go into a
// findings database, and the document is saved in full when an output is given. Header
// only: the tests that include it link the visitors they run.
#include <cstdint>
#include <string>
#include <vector>

#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"

// The message ids of the database's findings in logging order.
inline std::vector<int32_t> LoggedMessageIds(const GrReportDatabase& database) {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < database.GetNumLogs(); ++i)
        ids.push_back(database.GetLog(i).configuration->GetContext().GetStringID());
    return ids;
}

// Runs the table over an open document; the message ids of the findings in logging order.
inline std::vector<int32_t> RunVisitorTable(GOVTable& table, GODocument& document) {
    GrReportDatabase database;
    {
        GOVDocModelAccess access(document);
        GOVRun run(table, access, GOVScope(), &database);
        run.Execute();
    }
    return LoggedMessageIds(database);
}

// The same over the file at path; the document is saved in full to output when one is given.
inline std::vector<int32_t> RunVisitorTable(GOVTable& table, const std::string& path,
                                            const std::string& output = std::string()) {
    GODocument document{GPathName(path)};
    const std::vector<int32_t> ids = RunVisitorTable(table, document);
    if (!output.empty()) document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
    return ids;
}
