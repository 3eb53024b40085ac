#pragma once
#include <memory>

#include "GADoc.h"
#include "GAObject.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GContainers.h"

class GrReportDatabase;

// The findings of one preflight run: the preflight database (what the run found) and
// the sign-off database (findings a user signed off, from an earlier certification).
// The updated database is what reports show: the preflight findings with every
// finding that matches a sign-off moved to the sign-off category (16).
//
// A sign-off matches a finding when it has the same action id, message id, page and
// object, and the finding's configuration allows sign-off.
class GrRDBChain : GNonCopyable {
public:
    GrRDBChain();
    ~GrRDBChain();

    // The preflight database; made empty on request when create is true, else may be null.
    GrReportDatabase* GetPreflightRDB(bool create);
    void SetPreflightRDB(std::unique_ptr<GrReportDatabase> database);
    // Loads the preflight database from a file; raises GException for a file that cannot
    // be read or is not a database (the chain is then unchanged).
    void SetPreflightRDB(const GPathName& file);

    GrReportDatabase* GetSignOffRDB(bool create = false);
    void SetSignOffRDB(std::unique_ptr<GrReportDatabase> database);
    void SetSignOffRDB(const GPathName& file);

    // The database reports read (null when there is no preflight database). rebuild makes
    // it anew from the current databases.
    GrReportDatabase* GetUpdatedRDB(bool rebuild);

    // The databases written to files of their own (made in the library's temporary folder,
    // removed with the chain); the sign-off path is empty without a sign-off database.
    GPathName GetPreflightRDBFilePath();
    GPathName GetSignOffRDBFilePath();

    GTable<int32_t> GetDocSliceIDs();

    // The databases as objects of a PDF document: the preflight database as a stream
    // (Flate-compressed bytes of the database, dictionary /Type /TarvexFindings and
    // /Version 2), the sign-off database as an array holding one such stream. An object
    // comes back invalid when its database does not exist.
    void SaveAll(const GADoc& doc, GAObject& reportDatabase, GAObject& signOffDatabase);
    // Reads the databases back from such objects (an invalid or null object leaves that
    // database absent). Raises GException for objects of another form or damaged data;
    // the chain is then unchanged.
    void LoadAll(const GAObject& reportDatabase, const GAObject& signOffDatabase);
    // The database of one stream written by SaveAll; GException for anything else.
    static std::unique_ptr<GrReportDatabase> ReadDatabaseStream(const GAObject& stream);
    static constexpr long kStreamVersion = 2;

private:
    GPathName WriteTempFile(const GrReportDatabase& database, GPathName& slot);
    void DropUpdated();

    std::unique_ptr<GrReportDatabase> fPreflight;
    std::unique_ptr<GrReportDatabase> fSignOff;
    // The updated database: the preflight database itself when there is nothing signed
    // off, else a database of its own.
    GrReportDatabase* fUpdated = nullptr;
    std::unique_ptr<GrReportDatabase> fUpdatedOwned;
    GPathName fPreflightFile;
    GPathName fSignOffFile;
};
