#pragma once
#include "GpetCompliancyItem.h"
#include "GrWarningLevel.h"

// Type 47: whether the document is a file of one PDF/X version (30053: 0 PDF/X-1a:2001, 1
// PDF/X-3:2002, 2 PDF/X-1a:2003, 3 PDF/X-3:2003, 4 PDF/X-4, 5 PDF/X-4p) and, with its fix on
// (30001), what can be done automatically to make it one.
//
// The check run is twelve topics of checks inside the version's report context; the fix run
// is twelve topics that mix the item's own changes with the standard fix items it holds
// (GpetPDFStandardsProblemItem::GetFixes). When the profile turns fixing on, the version key is
// written once more, with logging, after the fixes of every item (CreateFinalFixVisitors),
// and checked after the checks of every item (CreateFinalCheckVisitors) instead of in the
// main run. The topics are tables of rows in GpetPDFXCompliancyTopics.cpp.
//
// Every check of the item shares one flag (GetSharedPDFXCheckStatus): a check that finds the
// document not conforming sets it, and the final version-key change then leaves the document
// unmarked. Every version-key change shares a second flag, so that the final change logs a
// change that the silent one among the fixes made.
class GpetPDFXCompliancy : public GpetCompliancyItem {
public:
    static constexpr long kTypeID = 47;
    static constexpr long kCategory = 100;
    enum Key : long { kVersion = 30053, kFixOn = 30001 };

    GpetPDFXCompliancy();
    // AddDefaultFixes: kinds 0, 1, 4, 7, 8, 11, 10, 6, 5, 3, 12, 13, 2, each where the version
    // offers it. The older profile's PDF/X section is 1028: check 37000, fix 37200, version 39000.
    GPET_DECLARE_COMPLIANCY_SLOTS;

    // The report context of the version (-1 outside 0 to 5).
    long GetReportContextID() const { return ReportContextID(GetStandardVersion()); }
    static long ReportContextID(long version);
    // The summary text of the version (200299 outside 0 to 5).
    static long SummaryTextID(long version);

    // Appends to the current selection run the annotations of the version's mask and their
    // appearance contents; nothing for versions outside 0 to 5.
    void AddAnnotationSelection(GpetVisitorList& list, long version) const;

    // What the check topics receive: the list, the level and sign-off of the item's
    // severity, the version and whether the item's fix will run.
    struct CheckTopicRun {
        const GpetPDFXCompliancy& item;
        GpetVisitorList& list;
        GrWarningLevel::Type level;
        bool signOff;
        long version;
        bool fixWillRun;
    };
    // What the fix topics receive.
    struct FixTopicRun {
        const GpetPDFXCompliancy& item;
        GpetVisitorList& list;
        GmProfile* profile;
        bool logging;
        long version;
    };

    // The check topics, in the order of the check run.
    static void AddStructureChecks(const CheckTopicRun& run);
    static void AddColorChecks(const CheckTopicRun& run);
    static void AddFontChecks(const CheckTopicRun& run);
    static void AddExternalContentChecks(const CheckTopicRun& run);
    static void AddCompressionChecks(const CheckTopicRun& run);
    static void AddMetadataChecks(const CheckTopicRun& run);
    static void AddTrappedChecks(const CheckTopicRun& run);
    static void AddPageBoxChecks(const CheckTopicRun& run);
    static void AddRenderingChecks(const CheckTopicRun& run);
    static void AddSecurityChecks(const CheckTopicRun& run);
    static void AddInteractiveChecks(const CheckTopicRun& run);
    static void AddFileStructureChecks(const CheckTopicRun& run);

    // The fix topics, in the order of the fix run.
    static void AddStructureFixes(const FixTopicRun& run);
    static void AddAlternateImageFixes(const FixTopicRun& run);
    static void AddColorFixes(const FixTopicRun& run);
    static void AddFontFixes(const FixTopicRun& run);
    static void AddExternalContentFixes(const FixTopicRun& run);
    static void AddCompressionFixes(const FixTopicRun& run);
    static void AddMetadataFixes(const FixTopicRun& run);
    static void AddTrappedFixes(const FixTopicRun& run);
    static void AddPageBoxFixes(const FixTopicRun& run);
    static void AddRenderingFixes(const FixTopicRun& run);
    static void AddInteractiveFixes(const FixTopicRun& run);
    static void AddPostScriptFixes(const FixTopicRun& run);
};

// Registers the item with the item manager.
void GpetRegisterPDFXCompliancy();
