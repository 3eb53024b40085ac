#pragma once
#include <cstdint>

#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrWarningLevel.h"

// Short names for the category and level of findings, as the tests that build them write.
using Cat = GrReportCategory;
using Lvl = GrWarningLevel;

// Builds findings databases in code: configurations of a category and level with a
// message, and occurrences on pages, the way visitors log them.
class FindingsBuilder {
public:
    explicit FindingsBuilder(GrReportDatabase& database) : fDB(database) {}

    // A configuration of the given category and warning level; message is its override
    // text (so that tests need no string pool), action id as given.
    GrRecordConfiguration* Config(int32_t category, GrWarningLevel::Type level, const char* message,
                                  int64_t actionID = 1000, bool allowSignOff = false);
    // An occurrence of a content object on a page, with a box when the object has one.
    GrLoggedValues& Content(GrRecordConfiguration* config, int32_t page, int32_t objectIndex,
                            const GRect* box = nullptr);
    // An occurrence of a document-level object (indirect object number).
    GrLoggedValues& DocObject(GrRecordConfiguration* config, int32_t objectNumber);

    // A database with one item of every severity the reports count and two information
    // items: errors on pages 0 and 2 (one item), a warning on page 1, a fix, a font
    // information per font, a critical failure at document level.
    static void FillSample(GrReportDatabase& database);
    // Information items as the information checks log them: general document information
    // ("FileInfo", "PageRange", "IsCompressed"), engine flavour ("HostAppName",
    // "EngineFlavor", "ExtendedEngineFlavor", "PreflightDateTime"), ink coverage per page
    // ("Coverage" on pages 0 and 1), colour information ("ColorSpace" of a Separation on
    // page 0) and the page ranges of that colour space ("ColorSpacePageRange").
    static void FillInformation(GrReportDatabase& database);

private:
    GrReportDatabase& fDB;
};
