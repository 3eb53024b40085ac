/*
 * Answers questions about version codes with range tests and two tables indexed by the code, and
 * sets and reads the state that checks and version-key changes share. PDF/X and PDF/A codes
 * overlap: 2 is PDF/X-1a:2003 in one numbering and PDF/A-2a in the other, so the caller must pick
 * the query that fits its code. The mark and record methods write through shared pointers, so
 * every holder of the same pointer sees the result.
 */
#include "GOPDFXSupport.h"

bool GOPDFXSupport::IsPDFX(long version) {
    return version >= kPDFX1a2001 && version <= kPDFX4p;
}

bool GOPDFXSupport::IsPDFA(long version) {
    return version == kPDFAPart1Rules || version == kPDFAPart2Rules;
}

namespace {
using GOPDFXS = GOPDFXSupport;

// The PDF/A versions in order (kPDFA1a to kPDFA2u): the PDF/X version whose rules each
// follows, and its conformance level.
struct GOPDFAVersionRow {
    GOPDFXS::PDFXVersion parent;
    GOPDFXS::PDFAConformance conformance;
};
// Indexed by code, so the rows must keep the order of the enum: code 3 gives the fourth row,
// parent 7 with level B.
const GOPDFAVersionRow kGOPDFAVersionRows[] = {
    {GOPDFXS::kPDFAPart1Rules, GOPDFXS::kConformanceA},  // PDF/A-1a
    {GOPDFXS::kPDFAPart1Rules, GOPDFXS::kConformanceB},  // PDF/A-1b
    {GOPDFXS::kPDFAPart2Rules, GOPDFXS::kConformanceA},  // PDF/A-2a
    {GOPDFXS::kPDFAPart2Rules, GOPDFXS::kConformanceB},  // PDF/A-2b
    {GOPDFXS::kPDFAPart2Rules, GOPDFXS::kConformanceU},  // PDF/A-2u
};

// The groups of the PDF/X versions in order (kPDFX1a2001 to kPDFX4p).
const GOPDFXS::PDFXGroup kGOPDFXGroups[] = {
    GOPDFXS::kGroupPDFX1a,  // PDF/X-1a:2001
    GOPDFXS::kGroupPDFX3,   // PDF/X-3:2002
    GOPDFXS::kGroupPDFX1a,  // PDF/X-1a:2003
    GOPDFXS::kGroupPDFX3,   // PDF/X-3:2003
    GOPDFXS::kGroupPDFX4,   // PDF/X-4
    GOPDFXS::kGroupPDFX4,   // PDF/X-4p
};

// The row of a PDF/A version (null for any other code).
const GOPDFAVersionRow* GOPDFAVersionRowOf(long pdfaVersion) {
    // Callers pass plain integers, so both bounds guard the table index; a new version needs its
    // row and this upper bound changed together.
    if (pdfaVersion < GOPDFXS::kPDFA1a || pdfaVersion > GOPDFXS::kPDFA2u) return nullptr;
    return &kGOPDFAVersionRows[pdfaVersion - GOPDFXS::kPDFA1a];
}
}  // namespace

GOPDFXSupport::PDFXVersion GOPDFXSupport::GetPDFAParentVersion(long pdfaVersion) {
    const GOPDFAVersionRow* row = GOPDFAVersionRowOf(pdfaVersion);
    return row ? row->parent : kPDFXNone;
}

GOPDFXSupport::PDFXGroup GOPDFXSupport::GetPDFXGroup(long version) {
    // The range test comes first because it bounds the index; the parents 6 and 7 fail it and get
    // kGroupNone.
    return IsPDFX(version) ? kGOPDFXGroups[version - kPDFX1a2001] : kGroupNone;
}

GOPDFXSupport::PDFAConformance GOPDFXSupport::GetPDFAConformance(long pdfaVersion) {
    const GOPDFAVersionRow* row = GOPDFAVersionRowOf(pdfaVersion);
    return row ? row->conformance : kConformanceNone;
}

// Const because only the shared flag changes, not the pointer. Nothing here clears it, so one
// failure stands.
void GOPDFXSupport::GOPartialPDFXCheck::MarkPDFXCheckFailed() const {
    if (fSharedPDFXCheckStatus) *fSharedPDFXCheckStatus = true;
}

bool GOPDFXSupport::GOPartialPDFXCheck::HasPDFXCheckFailed() const {
    return fSharedPDFXCheckStatus && *fSharedPDFXCheckStatus;
}

void GOPDFXVersionSupport::GOPartialPDFXVersionChange::MarkVersionChanged() const {
    if (fSharedLogVersionChangeStatus) *fSharedLogVersionChangeStatus = true;
}

bool GOPDFXVersionSupport::GOPartialPDFXVersionChange::WasVersionChanged() const {
    return fSharedLogVersionChangeStatus && *fSharedLogVersionChangeStatus;
}

// Must run before MarkVersionChanged: once that flag is set, the claim is no longer stored.
void GOPDFXVersionSupport::GOPartialPDFXVersionChange::RecordReplacedVersion(const std::string& claim) const {
    if (fSharedReplacedVersion && !WasVersionChanged()) *fSharedReplacedVersion = claim;
}

// Unlike the flag queries, a missing record answers true here; only a record that is present and
// empty gives false.
bool GOPDFXVersionSupport::GOPartialPDFXVersionChange::ReplacedAClaim() const {
    return !fSharedReplacedVersion || !fSharedReplacedVersion->empty();
}
