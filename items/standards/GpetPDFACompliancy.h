#pragma once
#include "GpetCompliancyItem.h"

// The PDF/A compliance item (type 48, category 100): checks a document against one PDF/A
// version (30058: 0 PDF/A-1a, 1 PDF/A-1b, 2 PDF/A-2a, 3 PDF/A-2b, 4 PDF/A-2u) and, with its
// fix on (30059), converts the document towards it.
//
// Its checks are a fixed programme of ten check groups, its fixes one of ten fix groups that
// hand part of the work to the standard fix items the item holds (GpetPDFAProgrammes.h).
// Which visitors a group appends depends on the parent rules of the version
// (GOPDFXSupport::GetPDFAParentVersion: 6 for PDF/A-1, 7 for PDF/A-2). With the fix on, a
// final fix writes the PDF/A version key after every other fix, and a final check examines
// it after every other check.
//
// Every check of the programme and the final version-key change share one status flag: a
// check that finds the document not conforming sets it, and the final change then leaves
// the version key alone. The two version-key changes share a second flag, so that the
// final one logs a change the silent one made among the fixes.
class GpetPDFACompliancy : public GpetCompliancyItem {
public:
    static constexpr long kTypeID = 48;
    enum Key : long { kVersion = 30058, kFixOn = 30059 };

    GpetPDFACompliancy();
    GPET_DECLARE_COMPLIANCY_SLOTS;

    // The report context that brackets the visitors of a version (-1 for other codes).
    static long GetReportContextID(long version);
    // The summary text of a version (that of an unknown version for other codes).
    static long GetVersionTextID(long version);
};

// Registers the PDF/A compliance item with the item manager.
void GpetRegisterPDFACompliancy();
