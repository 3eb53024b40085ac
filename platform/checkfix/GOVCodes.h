#pragma once

// The codes the visitors of this library take as constructor arguments and settings, by
// meaning. Items, the older-profile builders and the action lists pass these numbers; the
// stored settings of a visitor hold them as plain integers, so the values never change.
//
// Codes shared by several visitor families, or that have no other home, are defined here.
// Codes that belong to one family are named in that family's header; the index at the end
// says where each of them is.

// Object kinds (a mask): the kinds of objects a colour visitor looks at.
enum GOVObjectKindMask : long {
    kGOVObjectsVectorAndText = 1,  // text, paths and shadings: their fill and stroke colours
    kGOVObjectsContentColors = 2,  // fill and stroke colours of content objects and shadings
    kGOVObjectsImages = 4,         // images (their colour space, also as the base of Indexed)
};

// Annotation types (a mask): one bit for each annotation subtype.
enum GOVAnnotationTypeBits : long {
    kGOVAnnotText = 0x1,                // Text (notes)
    kGOVAnnotFreeText = 0x2,            // FreeText
    kGOVAnnotLink = 0x4,                // Link
    kGOVAnnotMovie = 0x8,               // Movie
    kGOVAnnotLine = 0x10,               // Line
    kGOVAnnotSquare = 0x20,             // Square
    kGOVAnnotCircle = 0x40,             // Circle
    kGOVAnnotPolygon = 0x80,            // Polygon
    kGOVAnnotPolyLine = 0x100,          // PolyLine
    kGOVAnnotHighlight = 0x200,         // Highlight
    kGOVAnnotUnderline = 0x400,         // Underline
    kGOVAnnotSquiggly = 0x800,          // Squiggly
    kGOVAnnotStrikeOut = 0x1000,        // StrikeOut
    kGOVAnnotFileAttachment = 0x2000,   // FileAttachment
    kGOVAnnotStamp = 0x4000,            // Stamp
    kGOVAnnotWidget = 0x8000,           // Widget (form fields)
    kGOVAnnotCaret = 0x10000,           // Caret
    kGOVAnnotSound = 0x20000,           // Sound
    kGOVAnnotPopup = 0x40000,           // Popup
    kGOVAnnotInk = 0x80000,             // Ink
    kGOVAnnotProjection = 0x100000,     // Projection
    kGOVAnnotRedact = 0x200000,         // Redact
    kGOVAnnotPrinterMark = 0x400000,    // PrinterMark
    kGOVAnnotWatermark = 0x800000,      // Watermark
    kGOVAnnotScreen = 0x1000000,        // Screen
    kGOVAnnotTrapNet = 0x2000000,       // TrapNet
    kGOVAnnotOther = 0x40000000,        // any other subtype (3D, RichMedia, unknown, missing)
    kGOVAnnotAllTypeBits = 0x0fffffff,  // every bit of a named subtype, also the unassigned ones
};

// Annotation-type masks of the standards, built from the bits above.
enum GOVAnnotationTypeMasks : long {
    // Every annotation.
    kGOVAnnotAnyType = kGOVAnnotAllTypeBits | kGOVAnnotOther,
    // The types ISO 19005-1 (6.5.2) forbids: those PDF Reference 1.4 does not define, and
    // FileAttachment, Sound and Movie. Allowed are Text, Link, FreeText, Line, Square, Circle,
    // Highlight, Underline, Squiggly, StrikeOut, Stamp, Ink, Popup, Widget, PrinterMark and
    // TrapNet.
    kGOVAnnotForbiddenPDFA1 =
        kGOVAnnotAnyType & ~(kGOVAnnotText | kGOVAnnotLink | kGOVAnnotFreeText | kGOVAnnotLine | kGOVAnnotSquare |
                             kGOVAnnotCircle | kGOVAnnotHighlight | kGOVAnnotUnderline | kGOVAnnotSquiggly |
                             kGOVAnnotStrikeOut | kGOVAnnotStamp | kGOVAnnotInk | kGOVAnnotPopup | kGOVAnnotWidget |
                             kGOVAnnotPrinterMark | kGOVAnnotTrapNet),
    // The types ISO 19005-2 (6.3.1) forbids: those ISO 32000-1 does not define (Projection,
    // RichMedia, unknown ones), and 3D, Sound, Screen and Movie.
    kGOVAnnotForbiddenPDFA2 =
        kGOVAnnotAnyType & ~(kGOVAnnotText | kGOVAnnotLink | kGOVAnnotFreeText | kGOVAnnotLine | kGOVAnnotSquare |
                             kGOVAnnotCircle | kGOVAnnotPolygon | kGOVAnnotPolyLine | kGOVAnnotHighlight |
                             kGOVAnnotUnderline | kGOVAnnotSquiggly | kGOVAnnotStrikeOut | kGOVAnnotStamp |
                             kGOVAnnotCaret | kGOVAnnotInk | kGOVAnnotPopup | kGOVAnnotFileAttachment |
                             kGOVAnnotWidget | kGOVAnnotPrinterMark | kGOVAnnotTrapNet | kGOVAnnotWatermark |
                             kGOVAnnotRedact),
    // The annotations whose flags and appearances PDF/A judges: every one. The popup's
    // exemptions (no /F under ISO 19005-2 6.3.2, no appearance under 6.3.3) are the checks'
    // own; what an appearance dictionary holds and the flags a popup sets are judged as any.
    kGOVAnnotPDFAJudged = kGOVAnnotAnyType,
    // The annotations PDF/X keeps out of the printed area (ISO 15930): all but TrapNet; the
    // 2001 and 2003 versions also leave PrinterMark annotations to their own rule (outside
    // the TrimBox).
    kGOVAnnotPDFXPrintedAreaTypes = kGOVAnnotAnyType & ~kGOVAnnotTrapNet,
    kGOVAnnotPDFX2003PrintedAreaTypes = kGOVAnnotAnyType & ~(kGOVAnnotTrapNet | kGOVAnnotPrinterMark),
};

// Page-count relations of GOVCheckNumPages: the relation that must hold between the page
// count and the number. 1..6 are the GComparatorBase operators.
enum GOVPageCountRelation : long {
    kGOVPagesLess = 1,            // count < number
    kGOVPagesLessOrEqual = 2,     // count <= number
    kGOVPagesEqual = 3,           // count == number
    kGOVPagesNotEqual = 4,        // count != number
    kGOVPagesGreaterOrEqual = 5,  // count >= number
    kGOVPagesGreater = 6,         // count > number
    kGOVPagesEven = 7,            // the count is even
    kGOVPagesOdd = 8,             // the count is odd
    kGOVPagesMultipleOf = 9,      // the count is a multiple of the number
};

// Page-box layout purposes (GOVCheckPageBoxLayout, GOVChangePageBoxLayout); the first two are
// also GOVPageBoxLayoutRules::Purpose.
enum GOVPageBoxLayoutPurpose : long {
    kGOVLayoutBoxesNested = 777,  // the boxes nest: finished page in bleed in crop in media box
    kGOVLayoutBleed = 778,        // nested, and bleed and margin of the given lengths
    kGOVLayoutSetTrimBox = 779,   // the trim box the standard fixes set (with the standard's version)
};

// Crop-box rule of the page-box layout (GOVPageBoxLayoutRules::CropBoxAction).
enum GOVCropBoxAction : long {
    kGOVCropIsTrim = 7777,   // a stated crop box equals the finished page
    kGOVCropIsMedia = 7778,  // a stated crop box equals the media box
};

// Overprint purposes of the overprint checks, named by the selection the items put before them.
enum GOVOverprintPurpose : long {
    kGOVOverprintAfterWhiteSelection = 666,      // after a selection of white text or paths
    kGOVOverprintAfterBlackTextSelection = 667,  // after a selection of black text
};

// Where the other codes are named:
//   selection operators: GOVSelectOperator::Operation (GOVSelectOperators.h, doctools); a
//     code read from stored settings is checked with GOVSelectOperator::ToOperation:
//     1 kNewSelectionOfAll: a new selection of every object (the pre-selection of group 0)
//     3 kUnion, 4 kIntersection: the two latest selections combined into one
//     5 kComplement: the latest selection replaced by everything else. Selections use it to
//       leave objects out ("not a standard font", "not a single page image"), and the
//       standard fixes' annotation selection (annotations of a mask, 5, the appearance
//       contents of annotations, 4, 4) uses it so that the fix reaches the contents of
//       annotation appearances beside the page content
//     7 kJoin: the selections of restricting action lists joined
//     8 kDuplicate: a copy of the latest selection pushed; the transparency fixes follow it
//       with GOVSelectFormFromContents and a union (3), so that the fix also gets the forms
//       that contain the selected content
//   PDF/X and PDF/A versions, their parents, groups and conformance levels, output-intent
//     colour spaces and the shared status flags of a standard's visitors: GOPDFXSupport,
//     GOPDFXVersionSupport (GOPDFXSupport.h, doctools)
//   comparison operators (1 <, 2 <=, 3 ==, 4 !=, 5 >=, 6 >): GComparatorBase::Operator
//   page-box types (1 media, 2 crop, 3 bleed, 4 trim, 5 art): GOPage::PageBoxType (docmodel)
//   colour kinds and scopes of the colour-kind check: GOVCheckColorType::ColorKind, ::Scope
//   colour-space types of the default-colour visitors: GOVSelectByColorSpace::ColorSpaceType
//   output intents (subtype by version, when a destination profile is needed, the change's
//     extra subtypes and shared-profile flag): GOVOutputIntentVisitors.h
//   colour-remap entries (from, to, special ranges, spaces): GOVColorRemapData
//   colour conversion states: GOVChangeColorRemap::ConvertState
//   colour-management categories and operations: GOVColorManagementSettings.h
//   ICC tag checks and states: GOVICCTagVisitors.h
//   image types, comparators and slots: GOVImageVisitors.h, GOVImageResolution.h,
//     GOVImageCompression.h; image-filter masks (0: no filter): GOVImageFilterMask
//   document data formats and encodings: GOVStreamEncoding.h
//   font types, artificial styles, embedding modes: GOVFontVisitors.h, GOVFontKindChecks.h,
//     GOVFontEmbedding.h
//   spot-colour name matching and remap codes: GOVSpotColorVisitors.h
//   separation-count relations: GOVCheckNumSeparations::Relation
//   PDF versions: GOVPDFVersionSupport::Version (GOVPDFVersionVisitors.h)
//   document-information types, operations and change codes, metadata locations:
//     GOVDocInfoVisitors.h
//   document permissions and flags: GOVDocumentProperties.h
//   action types, metadata kinds and removal codes: GOVOtherObjectVisitors.h
//   external-link kinds and annotation areas: GOVAnnotationVisitors.h
//   page selection by count, pages added: GOVSelectPages::tCompareOperator, GOVAddPages
//   page orientations and their actions: GOVPageOrientationVisitors.h
//   page-size actions, transform types and size selections: GOVPageSizeVisitors.h
//   region relations: GOVSelectInRegion::RegionRelation
//   flatness operators: GOVLineArtVisitors.h
//   OPI types and versions: XAOpiInfo.h
//   rendering-parameter purposes (0 all, 1 text and line art, 2 images), the objects of
//     transfer application and its spot-colour behaviour: GOVTransferSupport::Purpose,
//     GOVChangeApplyTR::Objects, GOVPrepressSupport (GOVRenderingParameterVisitors.h)
//   transparency kinds, blending colour spaces, form-contents select actions:
//     GOVTransparencyVisitors.h
