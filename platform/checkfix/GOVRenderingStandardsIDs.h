#pragma once
#include <cstdint>

// Action ids and message ids of the rendering, blending, overprint and image visitors that
// the PDF/X and PDF/A items use. Message ids are the action id times 1000 plus the finding's
// number (1..99) and plus 100 (the title).
enum GOVRenderingStandardsActionIDs : long {
    kGOVActionCheckPDFXHalftone = 4313,
    kGOVActionCheckBlendModes = 4391,
    kGOVActionCheckPDFXJPXImage = 4396,
    kGOVActionCheckOverprintMode = 4401,
    kGOVActionCheckImageInterpolate = 4732,
    kGOVActionSelectExtGState = 4985,
    kGOVActionSelectInvisible = 4986,
};

enum GOVRenderingStandardsStringIDs : int32_t {
    kStrHalftoneType = 4313001,
    kStrHalftoneName = 4313002,
    kStrHalftoneTransferNotAllowed = 4313003,
    kStrHalftoneTransferMissing = 4313004,
    kStrTitleCheckPDFXHalftone = 4313100,
    kStrBlendMode = 4391001,
    kStrTitleCheckBlendModes = 4391100,
    kStrJPXMalformed = 4396001,
    kStrJPXChannels = 4396002,
    kStrJPXBitDepth = 4396003,
    kStrJPXUnequalBitDepths = 4396004,
    kStrJPXColourSpecifications = 4396005,
    kStrJPXColourMethod = 4396006,
    kStrJPXEnumeratedSpace = 4396007,
    kStrJPXSMaskInData = 4396008,
    kStrJPXNotExamined = 4396009,
    kStrTitleCheckPDFXJPXImage = 4396100,
    kStrOverprintModeFill = 4401001,
    kStrOverprintModeStroke = 4401002,
    kStrTitleCheckOverprintMode = 4401100,
    kStrImageInterpolate = 4732001,
    kStrTitleCheckImageInterpolate = 4732100,
    kStrTitleSelectExtGState = 4985100,
    kStrTitleSelectInvisible = 4986100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterRenderingStandardsActions();
void GOVRegisterRenderingStandardsStrings();
