/*
 * Answers questions about item types and fix kinds from constant tables. An item type is found by
 * binary search, a fix kind by its position, and listing orders and offered fixes by category or
 * version code. The execution order is written as runs of one category and flattened once into
 * pairs. Callers get pointers or references into these tables and own nothing; an unknown number
 * gives null, kGpetCategoryNone or a shared empty list. The tables repeat the same type numbers,
 * so a new item type has to be entered in each table that concerns it.
 */
#include "GpetItemIdentities.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace {

// Rows must stay in ascending type order, because GpetFindItemIdentity uses a binary search and
// would miss a misplaced row. A position cannot stand in for the type: 65, 66 and 138 have no row,
// so type 67 sits at index 64. The rows of a category need not be adjacent either; types 93 and 94
// belong to 104 but stand between rows of 106. Description ids may be shared, as 203430 is by
// types 27 to 30, and are 0 for types 35, 140, 141 and 143.
const std::vector<GpetItemIdentity> kItems = {
    {1, 100, "GpetEmbedPSFragments", 204620, 203880, true, true},
    {2, 100, "GpetPDFTrapnetAnnotation", 204617, 203884, false, true},
    {3, 100, "GpetPDFVersionKey", 204619, 203883, true, true},
    {4, 100, "GpetPDFPreSeperatedPages", 204622, 203886, false, true},
    {5, 100, "GpetUnknownObjects", 204615, 203887, false, true},
    {6, 100, "GpetAnnotationInPrintableArea", 204616, 203888, true, true},
    {7, 100, "GpetOutputIntent", 204640, 203881, true, true},
    {8, 100, "GpetDefaultColorSpace", 204618, 203885, true, true},
    {9, 101, "GpetPDFVersionCheck", 204605, 203410, true, true},
    {10, 101, "GpetCompressionOptimal", 204601, 203411, true, true},
    {11, 101, "GpetCompressedObjects", 204609, 203900, true, true},
    {12, 101, "GpetDocumentEncoding", 204602, 203412, true, true},
    {13, 101, "GpetDamaged", 204606, 203415, false, true},
    {14, 101, "GpetTrapnetAnnotation", 204600, 203418, true, true},
    {15, 101, "GpetBinding", 204614, 203416, true, true},
    {16, 101, "GpetFastWebView", 204607, 203414, false, true},
    {17, 101, "GpetPSDeviceNeeds", 204613, 203427, false, true},
    {18, 101, "GpetSecurityUsage", 204636, 203460, false, true},
    {19, 101, "GpetSecurityPrinting", 204634, 203464, false, true},
    {20, 101, "GpetHighResolutionPrinting", 204621, 203466, false, true},
    {21, 101, "GpetCopyExtractContent", 204625, 203468, false, true},
    {22, 101, "GpetContentAccessibility", 204624, 203471, false, true},
    {23, 101, "GpetSecurityEditingContent", 204633, 203467, false, true},
    {24, 101, "GpetEditingAnnotations", 204629, 203469, false, true},
    {25, 101, "GpetSecurityFillingFormFields", 204632, 203470, false, true},
    {26, 101, "GpetSecurityDocAssembly", 204635, 203472, false, true},
    {27, 101, "GpetDocumentInfoTitle", 204604, 203430, true, true},
    {28, 101, "GpetDocumentInfoSubject", 204627, 203430, true, true},
    {29, 101, "GpetDocumentInfoAuthor", 204626, 203430, true, true},
    {30, 101, "GpetInfoKeyword", 204630, 203430, true, true},
    {31, 101, "GpetDocumentInfoProducer", 204623, 203434, true, true},
    {32, 101, "GpetDocumentInfoCreator", 204631, 203435, true, true},
    {33, 101, "GpetDocumentInfoDate", 204628, 203436, true, true},
    {34, 102, "GpetPageBoxLayout", 204638, 203473, true, true},
    {35, 102, "GpetPositionMediaBox", 204639, 0, true, true},
    {36, 102, "GpetDifferentPageSize", 204608, 203700, true, true},
    {37, 102, "GpetDifferentPageOrientations", 204641, 203701, true, true},
    {38, 102, "GpetPageSize", 204637, 203702, true, true},
    {39, 102, "GpetPageSizeFitToColumns", 204646, 203703, true, true},
    {40, 102, "GpetPageSizeFitToRows", 204645, 203704, true, true},
    {41, 102, "GpetScaledPage", 204610, 203950, true, true},
    {42, 102, "GpetEmptyPage", 204643, 203480, true, true},
    {43, 102, "GpetNumberOfPages", 204644, 203481, true, true},
    {44, 102, "GpetObjectsOutsidePageBox", 204642, 203482, true, true},
    {45, 102, "GpetPageSafeTypeZone", 204647, 203483, false, true},
    {46, 102, "GpetPageBleed", 204649, 204226, true, true},
    {47, 100, "GpetPDFXCompliancy", 204611, 203975, true, true},
    {48, 100, "GpetPDFACompliancy", 204612, 203985, true, true},
    {49, 103, "GpetInkCoverage", 204648, 203579, false, true},
    {50, 103, "GpetColorRGB", 204650, 203570, true, true},
    {51, 103, "GpetColorImpureGray", 204651, 203577, true, true},
    {52, 103, "GpetColorImpureBlack", 204652, 203578, true, true},
    {53, 103, "GpetColorLab", 204653, 203572, true, true},
    {54, 103, "GpetColorCalRGB", 204654, 203587, true, true},
    {55, 103, "GpetColorCalGray", 204655, 203586, true, true},
    {56, 103, "GpetColorIndexed", 204656, 203576, false, true},
    {57, 103, "GpetColorNoOfSeparations", 204719, 203763, false, true},
    {58, 103, "GpetColorSpotColor", 204657, 203760, true, true},
    {59, 103, "GpetColorSpotColorAll", 204658, 203761, true, true},
    {60, 103, "GpetSpotColorBadSuffix", 204659, 203762, true, true},
    {61, 103, "GpetSpotColorAmbiguous", 204660, 203764, false, true},
    {62, 103, "GpetSpotColorAlternate", 204661, 203765, true, true},
    {63, 103, "GpetColorNChannel", 204662, 203903, true, true},
    {64, 103, "GpetColorICCBased", 204664, 203573, true, true},
    {67, 103, "GpetColorICCDefaultColorSpaces", 204666, 203804, true, true},
    {68, 103, "GpetColorPatternShading", 204663, 203575, false, true},
    {69, 103, "GpetColorWrongTint", 204667, 203890, true, true},
    {70, 103, "GpetColorWrongSpotColor", 204665, 203890, true, false},
    {71, 103, "GpetColorNonGrayOrRGBUsed", 204669, 203560, true, true},
    {72, 103, "GpetColorNonCalibratedColorUsed", 204668, 203561, true, true},
    {73, 103, "GpetColorICCXText", 204670, 203800, true, true},
    {74, 103, "GpetColorICCXImage", 204671, 203801, true, true},
    {75, 104, "GpetRenderingCustomXferCurve", 204672, 203780, true, true},
    {76, 104, "GpetRenderingCustomHalftone", 204673, 203781, true, true},
    {77, 104, "GpetRenderingCustomUCR", 204682, 203782, true, true},
    {78, 104, "GpetRenderingIntent", 204689, 203786, true, true},
    {79, 104, "GpetRenderingWrongIntentText", 204680, 203784, true, true},
    {80, 104, "GpetRenderingWrongIntentImages", 204681, 203785, true, true},
    {81, 105, "GpetTransparency", 204706, 203830, true, true},
    {82, 105, "GpetTransparencyWithSpotColor", 204678, 203831, true, true},
    {83, 105, "GpetTransparencyWithOverprint", 204679, 203832, true, true},
    {84, 105, "GpetTransparencyBlendingCS", 204688, 203833, true, true},
    {85, 106, "GpetFontTrueType", 204674, 203500, false, true},
    {86, 106, "GpetFontType1", 204675, 203501, false, true},
    {87, 106, "GpetFontType3", 204676, 203502, false, true},
    {88, 106, "GpetFontMultipleMaster", 204677, 203503, false, true},
    {89, 106, "GpetFontComposite", 204686, 203504, false, true},
    {90, 106, "GpetFontCity", 204683, 203507, false, true},
    {91, 106, "GpetFontFromVendor", 204687, 203505, false, true},
    {92, 106, "GpetFontName", 204692, 203508, true, false},
    {93, 104, "GpetRenderingCustomBG", 204685, 203783, true, true},
    {94, 104, "GpetRenderingHalftonePhase", 204684, 203787, true, true},
    {95, 106, "GpetFontNotEmbedded", 204690, 203525, true, true},
    {96, 106, "GpetFontEmbeddedOpenType", 204691, 203536, true, true},
    {97, 106, "GpetFontsEmbeddedCompletely", 204703, 203524, true, true},
    {98, 106, "GpetFontsEmbeddedAcrobatFont", 204705, 203520, true, true},
    {99, 106, "GpetFontsEmbeddedForComposite", 204704, 203526, false, true},
    {100, 108, "GpetLineArtLineWeight", 204712, 203681, true, false},
    {101, 108, "GpetLineArtInvisible", 204707, 203685, true, true},
    {102, 108, "GpetLineArtNodes", 204708, 203682, false, true},
    {103, 108, "GpetLineArtFlatness", 204741, 203683, true, false},
    {104, 107, "GpetTextSize", 204709, 203665, false, false},
    {105, 107, "GpetTextWhiteText", 204710, 203668, true, true},
    {106, 107, "GpetTextBlackText", 204711, 203667, true, true},
    {107, 109, "GpetImageJPEGCompRatio", 204713, 203630, false, true},
    {108, 109, "GpetImagesOPI", 204714, 203655, true, true},
    {109, 109, "GpetImagesAlternateImages", 204717, 203594, true, true},
    {110, 107, "GpetInvisibleText", 204718, 203669, true, true},
    {111, 109, "GpetImagesColorGrayCmpr", 204720, 203620, true, true},
    {112, 109, "GpetImagesBlackWhiteCmpr", 204721, 203620, true, true},
    {113, 109, "GpetImages16BitsPerChannel", 204722, 203595, false, true},
    {114, 109, "GpetImagesRotatedImage", 204723, 203610, false, true},
    {115, 109, "GpetImagesOPIMissing", 204724, 203657, false, true},
    {116, 109, "GpetImagesFlipped", 204725, 203612, false, true},
    {117, 109, "GpetImagesIncompatibleOPI", 204726, 203656, false, true},
    {118, 109, "GpetImagesSkewed", 204727, 203611, false, true},
    {119, 110, "GpetLayers", 204728, 203902, false, true},
    {120, 109, "GpetImagesScaled", 204729, 203613, false, true},
    {121, 111, "GpetAnnotationsTextType", 204739, 203841, true, true},
    {122, 111, "GpetAnnotationsOtherType", 204740, 203841, true, true},
    {123, 111, "GpetAnnotationsPrintSetting", 204738, 203842, true, true},
    {124, 112, "GpetOtherObjectsJavaScript", 204730, 203851, true, true},
    {125, 112, "GpetOtherObjectsActions", 204731, 203852, true, true},
    {126, 112, "GpetOtherObjectsFormFields", 204732, 203844, true, true},
    {127, 112, "GpetOtherObjectsThumbnails", 204733, 203846, true, true},
    {128, 112, "GpetOtherObjectsBookmarks", 204734, 203847, true, true},
    {129, 112, "GpetOtherObjectsArticleThreads", 204735, 203848, true, true},
    {130, 112, "GpetOtherObjectsUnusedDestinations", 204736, 203849, true, true},
    {131, 112, "GpetOtherObjectsMarkedContent", 204737, 203850, true, true},
    {132, 106, "GpetFontStyleBold", 204743, 203540, false, true},
    {133, 106, "GpetFontsFontStyleItalic", 204746, 203541, false, true},
    {134, 106, "GpetFontStyleOutline", 204742, 203542, false, true},
    {135, 103, "GpetColorICCTaggedText", 204747, 203802, true, true},
    {136, 103, "GpetColorICCTaggedImage", 204749, 203803, true, true},
    {137, 109, "GpetImagesResolution", 204745, 203599, true, false},
    {139, 111, "GpetAnnotationsHyperlink", 204748, 203843, true, true},
    {140, 114, "GpetColorManagement", 205002, 0, true, true},
    {141, 115, "GpetGeneral", 200100, 0, true, true},
    {142, 108, "GpetLineArtWhiteKnockout", 204750, 203686, true, true},
    {143, 116, "GpetRestriction", 206001, 0, false, false},
    {144, 106, "GpetFontCorrupt", 206103, 206102, false, true},
};

// Unlike the item table, this one is indexed directly: the row at position n must have kind n,
// without gaps. A row inserted in the middle would shift the later ones and make
// GpetFindFixIdentity return the wrong fix, so a new kind goes at the end with the next number.
// Title ids are no key here, since kinds 3 and 14 both use 204695.
const std::vector<GpetFixIdentity> kFixes = {
    {0, "GpetFixImageCompression", 204570, true},   {1, "GpetFix1BitImageCompression", 204571, true},
    {2, "GpetFixDefaultColorSpace", 204697, true},  {3, "GpetFixICCProfile", 204695, true},
    {4, "GpetFixPDFVersion", 204696, true},         {5, "GpetFixPageScaling", 204694, true},
    {6, "GpetFixTransferCurves", 204693, true},     {7, "GpetFixDocumentTitle", 204702, true},
    {8, "GpetFixConvertColor", 204700, true},       {9, "GpetFixRemoveTransparency", 204698, true},
    {10, "GpetFixSetTrimBox", 204701, true},        {11, "GpetFixTrappedFlag", 204699, true},
    {12, "GpetFixViewerPreferences", 204715, true}, {13, "GpetFixXMPFileIdentifier", 204716, true},
    {14, "GpetFixPDFAOutputIntent", 204695, true},  {15, "GpetFixRemoveObjectMetadata", 204751, true},
};

// The order within a category is chosen by hand and is not the type order: in 102, types 39 and 40
// come after 44, and in 104, type 93 follows 77. Each type of the item table is listed once, under
// the category its row gives, except 143, whose category 116 has no entry. A type moved to another
// category has to be changed in its row, here and in the execution runs, or the three would
// disagree.
const std::map<long, std::vector<long>> kCategoryOrder = {
    {100, {47, 48, 1, 2, 3, 4, 5, 6, 7, 8}},
    {101, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
    {102, {34, 35, 36, 37, 38, 41, 42, 43, 44, 39, 40, 45, 46}},
    {103, {49, 50, 54, 55, 51, 52, 53, 56, 57, 58, 59, 60, 61, 62, 63, 64, 73, 74, 67, 68, 69, 70, 71, 72, 135, 136}},
    {104, {75, 76, 77, 93, 78, 79, 80, 94}},
    {105, {81, 82, 83, 84}},
    {106, {85, 86, 87, 88, 90, 89, 91, 92, 95, 96, 97, 99, 98, 134, 132, 133, 144}},
    {107, {104, 106, 105, 110}},
    {108, {100, 101, 102, 103, 142}},
    {109, {111, 112, 107, 113, 109, 108, 117, 115, 114, 116, 118, 120, 137}},
    {110, {119}},
    {111, {121, 122, 123, 139}},
    {112, {124, 125, 126, 127, 128, 129, 130, 131}},
    {114, {140}},
    {115, {141}},
};

// Runs of one category each, in execution order.
const std::vector<std::pair<long, std::vector<long>>> kExecutionRuns = {
    {100, {47, 48}},
    {108, {101}},
    {107, {110}},
    {102, {42, 43, 37, 39, 40, 36, 38, 34, 35, 44, 41, 46}},
    {106, {92, 96, 98, 95, 97}},
    {109, {108, 109}},
    {103, {70, 59, 58, 60, 62, 73, 74, 135, 136, 67, 69, 63, 52, 51, 50, 54, 55, 53, 64, 71, 72}},
    {105, {81, 82, 83, 84}},
    {107, {106, 105}},
    {108, {100, 103, 142}},
    {111, {121, 122, 123, 139}},
    {112, {126, 127, 128, 129, 130, 131, 124, 125}},
    {100, {6}},
    {109, {111, 112, 137}},
    {104, {75, 76, 77, 93, 78, 79, 80, 94}},
    {101, {9, 10, 12, 16, 13, 15, 14, 17}},
    {100, {1, 3, 7, 8}},
    {101, {27, 28, 29, 30, 31, 32, 33, 11}},
    {102, {45}},
    {106, {99, 132, 133, 134, 85, 86, 87, 88, 89, 91, 90, 144}},
    {109, {115, 117}},
    {107, {104}},
    {108, {102}},
    {103, {68, 56, 49, 61, 57}},
    {109, {113, 114, 118, 116, 120, 107}},
    {100, {2, 4, 5}},
    {101, {18, 19, 20, 23, 21, 24, 25, 22, 26}},
    {110, {119}},
};

// Keyed by version code, with the fix kinds in the order they are offered. That order differs
// between versions: code 0 has kind 5 before 3, code 2 has 3 before 5. Kinds 2 and 8 exclude each
// other, with 8 offered for codes 0 and 2 and kind 2 for the other four. Kind 14 does not occur
// here; it is found only in the PDF/A table.
const std::map<long, std::vector<long>> kPDFXFixes = {
    {0, {0, 1, 6, 5, 3, 4, 7, 9, 8, 10, 11}},    {1, {0, 1, 6, 5, 3, 2, 7, 9, 10, 11}},
    {2, {0, 1, 6, 3, 5, 7, 9, 8, 10, 11, 12}},   {3, {0, 1, 6, 5, 3, 2, 7, 9, 10, 11, 12}},
    {4, {0, 1, 6, 3, 2, 7, 10, 11, 12, 13, 15}}, {5, {0, 1, 6, 2, 7, 10, 11, 12, 13, 15}},
};

// These codes are separate from the PDF/X ones, so the same number gives another list: code 4 has
// kind 14 here and kind 3 there. Codes 3 and 4 offer the same fixes, and code 1 adds kind 9 before
// the closing 15. Codes 0 and 2 have no entry and give the empty list.
const std::map<long, std::vector<long>> kPDFAFixes = {
    {1, {0, 1, 6, 5, 14, 2, 9, 15}},
    {3, {0, 1, 6, 5, 14, 2, 15}},
    {4, {0, 1, 6, 5, 14, 2, 15}},
};

// The lookups return references, so their empty answer needs an object that outlives the call; a
// temporary vector would leave the caller with a dangling reference.
const std::vector<long> kNone;

}  // namespace

// The identities are listed in ascending type order (each profile item class looks its own up
// when it registers, before the program starts).
const GpetItemIdentity* GpetFindItemIdentity(long typeId) {
    // Finds the first row whose type is not below the one asked for, which need not be an exact
    // match. For 65 this is the row of type 67, and for 145 it is the end of the table.
    const auto it = std::lower_bound(kItems.begin(), kItems.end(), typeId,
                                     [](const GpetItemIdentity& item, long type) { return item.typeId < type; });
    // The end is tested before the row is read, and the type is compared again to turn gaps into
    // null: for 65 the row found has 67. The pointer leads into the constant table, so the caller
    // must not delete it.
    return it != kItems.end() && it->typeId == typeId ? &*it : nullptr;
}

const std::vector<GpetItemIdentity>& GpetGetItemIdentities() {
    return kItems;
}

const GpetFixIdentity* GpetFindFixIdentity(long kind) {
    // The range is checked on the signed value, before the cast below; a negative kind cast to
    // size_t would become a huge index. With 16 rows, 15 is the last kind accepted and 16 gives
    // null.
    if (kind < 0 || kind >= static_cast<long>(kFixes.size())) return nullptr;
    return &kFixes[static_cast<size_t>(kind)];
}

long GpetGetItemCategory(long typeId) {
    const GpetItemIdentity* identity = GpetFindItemIdentity(typeId);
    // Type 47 gives 100, although its neighbours in the table, 46 and 49, have 102 and 103. A type
    // without a row, such as 138, gives 117, which is not a key of the listing order and so leads
    // to an empty list there.
    return identity ? identity->category : kGpetCategoryNone;
}

const std::vector<long>& GpetGetCategoryItemOrder(long category) {
    auto it = kCategoryOrder.find(category);
    // Category 116 gives the empty list even though type 143 belongs to it, so an empty answer
    // does not prove that a category has no types.
    return it == kCategoryOrder.end() ? kNone : it->second;
}

const std::vector<GpetCategoryTypePair>& GpetGetExecutionOrder() {
    // Built on the first call and kept, so later calls return the same vector and a reference to
    // it stays valid. The runs are kept as a sequence and not as a map because a category comes
    // back several times; 100, for example, has four runs.
    static const std::vector<GpetCategoryTypePair> order = [] {
        std::vector<GpetCategoryTypePair> pairs;
        // Runs and the types in them are taken strictly in sequence, so the result starts (100,
        // 47), (100, 48), (108, 101), (107, 110). Each type appears once. After type 11 come only
        // types whose row has hasFix false; before it, just 13, 16 and 17 lack a fix. A new type
        // with a fix therefore belongs before that point if this split is to hold.
        for (const auto& run : kExecutionRuns)
            for (long type : run.second) pairs.emplace_back(run.first, type);
        return pairs;
    }();
    return order;
}

const std::vector<long>& GpetGetOfferedFixKinds(long versionCode, bool isPDFX) {
    // The flag has to choose the table first, since the code alone is ambiguous: 1, 3 and 4 are
    // keys in both.
    const auto& table = isPDFX ? kPDFXFixes : kPDFAFixes;
    auto it = table.find(versionCode);
    // The reference leads into the constant table or to kNone, so it can be kept without a copy.
    // An empty list means that the code is unknown, as no entry in either table is empty.
    return it == table.end() ? kNone : it->second;
}
