/*
 * Feeds the rendering, blend mode, overprint and image visitors into two global services: one
 * function gives the action registry an instance of each class, the other gives the string pool
 * their English messages and titles. The two sides meet only through numbers, since a text's id is
 * built from its visitor's action id. Neither function calls the other.
 */
#include "GOActionRegistry.h"
#include "GOVImageStandardVisitors.h"
#include "GOVRenderingStandardsIDs.h"
#include "GOVSelectInvisible.h"
#include "GOVStandardRenderingVisitors.h"
#include "GStringPool.h"

// Each class is built without arguments, so the registered object carries its constructor's
// default settings. The raw pointers are passed straight on and not kept here. The calls run in
// ascending order of action id, from 4313 to 4986.
void GOVRegisterRenderingStandardsActions() {
    GOActionRegistry::AddVisitor(new GOVCheckPDFXHalftone);
    GOActionRegistry::AddVisitor(new GOVCheckBlendModes);
    GOActionRegistry::AddVisitor(new GOVCheckPDFXJPXImage);
    GOActionRegistry::AddVisitor(new GOVCheckOverprintMode);
    GOActionRegistry::AddVisitor(new GOVCheckImageInterpolate);
    GOActionRegistry::AddVisitor(new GOVSelectExtGState);
    // Like the other selecting visitor above, this one has a title but no finding message in the
    // table below.
    GOActionRegistry::AddVisitor(new GOVSelectInvisible);
}

void GOVRegisterRenderingStandardsStrings() {
    // Rows follow ascending ids: action 4396 has findings 4396001 to 4396009 and then its title,
    // 4396 * 1000 + 100 = 4396100. A new finding needs both an enum value and a row here.
    static const GStringPoolEntry kTexts[] = {
        {kStrHalftoneType, "Halftone of a type other than 1 or 5"},
        {kStrHalftoneName, "Halftone with a HalftoneName entry"},
        {kStrHalftoneTransferNotAllowed, "Transfer function in a halftone where none is allowed"},
        {kStrHalftoneTransferMissing, "Halftone component of a non-primary colorant without a transfer function"},
        {kStrTitleCheckPDFXHalftone, "Check halftones for PDF/X and PDF/A"},
        {kStrBlendMode, "Blend mode not defined in PDF 1.7"},
        {kStrTitleCheckBlendModes, "Check blend modes"},
        {kStrJPXMalformed, "JPEG 2000 data cannot be read"},
        {kStrJPXChannels, "JPEG 2000 data with a number of colour channels other than 1, 3 or 4"},
        {kStrJPXBitDepth, "JPEG 2000 data with a bit depth outside 1 to 38"},
        {kStrJPXUnequalBitDepths, "JPEG 2000 colour channels of different bit depths"},
        {kStrJPXColourSpecifications, "JPEG 2000 data with several colour specifications and no single one to use"},
        {kStrJPXColourMethod, "JPEG 2000 colour specification of a method other than 1, 2 or 3"},
        {kStrJPXEnumeratedSpace, "JPEG 2000 data in the CIEJab colour space"},
        {kStrJPXSMaskInData, "SMaskInData set, but the JPEG 2000 data have no opacity channel"},
        {kStrJPXNotExamined, "JPEG 2000 data not examined"},
        {kStrTitleCheckPDFXJPXImage, "Check JPEG 2000 images for PDF/X and PDF/A"},
        {kStrOverprintModeFill, "Fill in ICC-based CMYK overprints with overprint mode 1"},
        {kStrOverprintModeStroke, "Stroke in ICC-based CMYK overprints with overprint mode 1"},
        {kStrTitleCheckOverprintMode, "Check overprint mode of ICC-based CMYK colour"},
        {kStrImageInterpolate, "Image interpolation set"},
        {kStrTitleCheckImageInterpolate, "Check image interpolation"},
        {kStrTitleSelectExtGState, "Select objects by graphic state"},
        {kStrTitleSelectInvisible, "Select objects that do not show"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
