#pragma once
#include <cstdint>
#include <memory>

#include "GNonCopyable.h"
#include "GRange.h"

class GODocument;
class GPrConfig;
class GPrProcessInfo;
class GrRDBChain;
class GmAcquiredProfile;
class GrReportDatabase;

// One preflight run of an opened document with a configuration (made, executed and
// destroyed by GPrInterface::Process). Making it locks the configuration; destroying it
// unlocks it. The run checks the configuration, resolves the page range, builds the
// visitor table, decides what happens to the document's certification, runs the visitors
// into the findings database and hands the database back to the process information.
// Every problem that stops it is first logged into the findings database as a library
// message (a critical failure) and then raised.
class GPrRun : GNonCopyable {
public:
    GPrRun(GPrConfig& config, GPrProcessInfo& info);
    ~GPrRun();

    void Execute();

    // The decision of a run over a certified document (see Decide).
    struct Decision {
        bool reuse = false;
        bool certify = false;
    };
    struct DecisionInput {
        bool certified = false;
        bool whole = false;
        bool strict = false;
        bool equal = false;
        bool same = false;
        bool statusOK = false;
        bool preflighted = false;
        bool version2 = false;
        bool store = false;
        bool profileExists = false;
        bool certificateHasProfile = false;
        bool hasWork = false;
        bool changesDocument = false;
        bool supported = false;
        int32_t mode = 2;
    };
    static Decision Decide(const DecisionInput& in);

    // Logs a library message (10000000 + id) into the findings database's preflight
    // database as a critical failure for the document.
    static void LogLibraryMessage(GrRDBChain& chain, GODocument* document, int32_t messageID);

    // The page range of a run over a document of pageCount pages: open-ended sequences run
    // to the last page; a range outside the document raises GDCException 3602.
    static GRange ResolvePageRange(const GRange& requested, long pageCount);

private:
    void CheckConfiguration();
    void BuildTable();
    void Process(bool certify);

    GPrConfig& fConfig;
    GPrProcessInfo& fInfo;
    GODocument* fDocument = nullptr;
    GRange fPages;
    std::unique_ptr<GrRDBChain> fChain;
    struct Table;
    std::unique_ptr<Table> fTable;
    // The profile that runs, as the table was built from it.
    std::unique_ptr<GmAcquiredProfile> fProfileRun;
};
