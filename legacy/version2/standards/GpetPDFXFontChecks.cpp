/*
 * Appends the font part of the PDF/X section to the check and fix lists and reads no profile key,
 * so the version and the fixes switch alone decide what is added. PDF/X-4 gets invalid characters,
 * widths and TrueType checks, the other versions the OpenType pair. Both paths then meet in the
 * embedding fix and the checks on fonts not embedded and fonts embedded, which PDF/X-4 narrows to
 * visible text.
 */
#include "GpetPDFXFontChecks.h"

#include <memory>

#include "GOVFontEmbedding.h"
#include "GOVFontKindChecks.h"
#include "GOVFontStandards.h"
#include "GOVFontVisitors.h"
#include "GOVSelectInvisible.h"
#include "GOVSelectOperators.h"
#include "GpetLegacySelections.h"
#include "GpetStandardCheckSettings.h"
#include "GpetVisitorList.h"

namespace GpetPDFXFontDetail {

// For PDF/X-4, text that does not show is left out of what the selection holds.
void AddVisibleOnly(GpetVisitorList& list) {
    // Needs a selection in the list to narrow. If that holds A, B and C and B is invisible, the
    // complement holds all but B and the intersection leaves A and C. Intersecting first would
    // give everything except B, far beyond the original selection.
    VisitorListAppendSelect(list, std::make_unique<GOVSelectInvisible>());
    VisitorListAppendSelect(list, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kComplement));
    VisitorListAppendSelect(list, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kIntersection));
}

}  // namespace GpetPDFXFontDetail

void BuildPDFXFontChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& /*profile*/, bool fixesOn,
                         bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                         const GSmartPtr<bool>& checkStatus) {
    using GpetPDFXFontDetail::AddVisibleOnly;
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    const long v = version;
    const bool x4 = IsPDFX4Version(v);

    AppendNewSelection(checks);
    if (x4) {
        AddPDFXAnnotationSelection(checks, v);
        if (fixesOn) {
            AppendNewSelection(fixes);
            AppendStandardChange(fixes, std::make_unique<GOVChangeInvalidCharacters>(), logging);
        }
        AppendStandardCheck(checks, std::make_unique<GOVCheckInvalidCharacters>(true, true, true, true), settings);
        if (fixesOn) {
            // The widths fix works in the selection of the invalid-character fix.
            AddPDFXAnnotationSelection(fixes, v);
            AppendStandardChange(fixes, std::make_unique<GOVChangeFontWidths>(), logging);
        }
        AppendStandardCheck(checks, std::make_unique<GOVCheckFontWidths>(), settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckPDFX4TrueTypeFont>(), settings);
    } else {
        // The fix is limited to embedded OpenType fonts, while the check below works in the
        // general selection opened at the top.
        if (fixesOn) {
            VisitorListAppendSelect(fixes, std::make_unique<GOVSelectOpenTypeEmbedded>(true));
            AppendStandardChange(fixes, std::make_unique<GOVChangeStripOpenType>(), logging);
        }
        AppendStandardCheck(checks, std::make_unique<GOVCheckOpenTypeEmbedded>(false), settings);
    }

    // Fonts not embedded are embedded, for the text objects that use them.
    if (fixesOn) {
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectFontEmbedded>(false));
        if (x4) AddVisibleOnly(fixes);
        // The union keeps the fonts and adds the objects selected here. The visible-only step has
        // to come before this, while the font selection is the only operand waiting.
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectParentContentObject>());
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kUnion));
        if (x4) AddPDFXAnnotationSelection(fixes, v);
        // Under PDF/X-4 the widths of a font embedded now are taken from its program, as the
        // widths fix above takes those of fonts embedded before.
        AppendStandardChange(fixes, std::make_unique<GOVChangeEmbedFont>(0, true, GOPDFXSupport::IsPDFA(v), x4),
                             logging);
    }
    // Replaces the general selection, so the embedding check sees only fonts that are not
    // embedded.
    VisitorListAppendSelect(checks, std::make_unique<GOVSelectFontEmbedded>(false));
    if (x4) {
        AddVisibleOnly(checks);
        AddPDFXAnnotationSelection(checks, v);
    }
    AppendStandardCheck(checks, std::make_unique<GOVCheckFontEmbedded>(true, false), settings);
    // Missing characters are looked for in embedded fonts only; the fonts without a program are
    // left to the check above.
    VisitorListAppendSelect(checks, std::make_unique<GOVSelectFontEmbedded>(true));
    if (x4) {
        AddVisibleOnly(checks);
        AddPDFXAnnotationSelection(checks, v);
    }
    AppendStandardCheck(checks, std::make_unique<GOVCheckMissingCharacters>(false), settings);
}
