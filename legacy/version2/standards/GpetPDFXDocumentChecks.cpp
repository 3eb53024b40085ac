/*
 * Appends the document-wide, image alternate and file structure parts of the PDF/X section to the
 * check and fix lists. The three builders share no data but the lists and the status flag, yet
 * their order matters: the image alternates check opens no selection and relies on the one the
 * document builder left. PDF/X-4 leaves the document builder early and gets extra name checks in
 * the file structure builder.
 */
#include "GpetPDFXDocumentChecks.h"

#include <memory>

#include "GOContentPostScript.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVCompression.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVDocumentProperties.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFileStructureVisitors.h"
#include "GOVImageAlternates.h"
#include "GOVPagePositionVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetStandardCheckSettings.h"
#include "GpetVisitorList.h"

void BuildPDFXDocumentChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                             bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                             const GSmartPtr<bool>& checkStatus) {
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    // Opened before the early return for PDF/X-4, so that the image alternates check, which comes
    // next, has a selection for every version.
    AppendNewSelection(checks);
    // The fix list gets its selection whether or not fixes are on.
    AppendNewSelection(fixes);
    AppendStandardCheck(checks, std::make_unique<GOVCheckSeparatedPage>(), settings);
    AppendStandardCheck(checks, std::make_unique<GOVCheckDocumentFlags>(1, true), settings);
    // PDF/X-4 allows object streams and page scaling.
    if (IsPDFX4Version(version)) return;
    // Works in the selection opened at the top. The check after it is added with fixes on or off.
    if (fixesOn) AppendStandardRemove(fixes, std::make_unique<GOVRemoveComprObjStreams>(), logging);
    AppendStandardCheck(checks, std::make_unique<GOVCheckComprObjStreams>(false), settings);
    if (fixesOn && GetLegacyFlag(profile, 37231)) {
        // Only the value 0 keeps the size; any other value of key 37232 gives false. The key is
        // read only when 37231 is on.
        const bool keepSize = GetLegacyInt(profile, 37232) == 0;
        AppendStandardChange(fixes, std::make_unique<GOVRemoveScalingFactor>(keepSize), logging);
    }
    AppendStandardCheck(checks, std::make_unique<GOVCheckScalingFactor>(), settings);
}

void BuildPDFXImageAlternates(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& /*profile*/,
                              bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                              GOPDFXSupport::PDFXVersion /*version*/, const GSmartPtr<bool>& checkStatus) {
    if (fixesOn) {
        // The fix brings its own selection, so the fixes appended later must select again or they
        // would be limited to images with alternates.
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectImageAlternates>(true));
        AppendStandardChange(fixes, std::make_unique<GOVChangeRemoveAlternates>(GOVChangeRemoveAlternates::kKeepBase),
                             logging);
    }
    AppendStandardCheck(checks, std::make_unique<GOVCheckImageAlternates>(true), {level, signOff, checkStatus});
}

void BuildPDFXFileStructureChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& /*profile*/,
                                  bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                  GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus) {
    const GpetStandardCheckSettings settings{level, signOff, checkStatus};
    AppendNewSelection(checks);
    if (IsPDFX4Version(version)) {
        AppendStandardCheck(checks, std::make_unique<GOVCheckNameEncoding>(GOVCheckNameEncoding::NameType(0)),
                            settings);
        AppendStandardCheck(checks, std::make_unique<GOVCheckNameEncoding>(GOVCheckNameEncoding::NameType(1)),
                            settings);
    }
    if (fixesOn) {
        // The two PostScript object types are joined into one type value, so that a single
        // selection and a single removal cover both.
        GOObjectType postScript = GOPSXObject::GetClassType();
        postScript |= GOInlinePS::GetClassType();
        VisitorListAppendSelect(fixes, std::make_unique<GOVSelectType>(postScript));
        AppendStandardRemove(fixes, std::make_unique<GOVRemovePSX>(), logging);
    }
    // These three checks are added for every version, whether or not the removal above is.
    AppendStandardCheck(checks, std::make_unique<GOVCheckPS>(), settings);
    AppendStandardCheck(checks, std::make_unique<GOVCheckUnknown>(), settings);
    AppendStandardCheck(checks, std::make_unique<GOVCheckHeaderGarbage>(), settings);
}
