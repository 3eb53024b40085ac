#pragma once
#include <cstdint>
#include <memory>

#include "GNonCopyable.h"
#include "GRange.h"
#include "GString.h"

class GODocument;
class GADoc;
class GPrConfig;
class GPrProcessInfo;
class GrRDBChain;
class GDateTime;
class GmAcquiredProfile;
class GmProfile;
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

    // The decision of a run over a document: whether the findings kept in its certificate
    // stand for this run (reuse: the visitors do not run) and whether the run's result is
    // certified.
    struct Decision {
        bool reuse = false;
        bool certify = false;
    };
    struct DecisionInput {
        bool certified = false;
        // The certification data are bound to the document's file (nothing changed since
        // they were saved with it): only then can its findings stand for a run.
        bool bound = false;
        bool whole = false;
        // How the certificate's profile C compares with the configured profile S: C at least
        // as strict as S, C equal to S, strict and of the same name.
        bool strict = false;
        bool equal = false;
        bool same = false;
        // The certification status is 4 or 5 (preflighted successfully); 3, 4 or 5.
        bool statusOK = false;
        bool preflighted = false;
        // The preflight certificate keeps a current (version 2) findings database.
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
    // Whether the certificate's profile differs from the configured one in a way that
    // matters: the profile is to be stored and the two are not the same.
    static bool Differs(const DecisionInput& in);
    // What the certificate of a certified document says about a run with the configured
    // profile (may be null): the comparison of the two profiles, the status and the kept
    // findings. Everything stays false for an uncertified document, a certificate without
    // a profile or a run without one.
    static void ReadCertificate(const GADoc& doc, GmProfile* configured, DecisionInput& in);
    // The line the certification workflow record gets for a decision; empty: no line.
    static GString GetActionLine(const DecisionInput& in, const Decision& decision);
    // Whether a run over these pages of a document of pageCount pages covers it whole.
    static bool CoversWholeDocument(const GRange& pages, long pageCount);

    // Logs a library message (10000000 + id) into the findings database's preflight
    // database as a critical failure for the document.
    static void LogLibraryMessage(GrRDBChain& chain, GODocument* document, int32_t messageID);

    // Logs what the reports say about the run itself into the database: the document's
    // file information with the pages processed (general document information) and the
    // application that preflighted with the preflight date and time (engine information).
    // Logs, as a fix, what the open repaired of the document's page tree (nothing when it
    // read the tree as it is), into the findings database of the location in force.
    static void LogPageTreeRepair(GODocument& document);
    // What the open read past, as a fix line of the run (nothing for a file read as it is).
    static void LogOpenRepairs(GODocument& document);
    static void LogRunInformation(GrReportDatabase& database, GODocument& document, const GRange& pages,
                                  const GDateTime& preflighted);

    // The page range of a run over a document of pageCount pages: open-ended sequences run
    // to the last page; a range outside the document raises GDCException 3602.
    static GRange ResolvePageRange(const GRange& requested, long pageCount);

private:
    void CheckConfiguration();
    void BuildTable(bool certified);
    void PrepareCertification(bool certified);
    // The profile that ran, for the certification step to store.
    GmProfile* RunProfile();
    Decision DecideForDocument(bool certified);
    void TakeFindingsFromCertificate();
    void Process(bool certify);
    void FinishWorkflowRecord(bool certifiedAfter);

    GPrConfig& fConfig;
    GPrProcessInfo& fInfo;
    GODocument* fDocument = nullptr;
    GRange fPages;
    std::unique_ptr<GrRDBChain> fChain;
    struct Table;
    std::unique_ptr<Table> fTable;
    // The profile that runs, as the table was built from it (see RunProfile).
    std::unique_ptr<GmAcquiredProfile> fProfileRun;
    // fProfileRun is still to be made as a copy of the configured profile.
    bool fProfileRunDeferred = false;
};
