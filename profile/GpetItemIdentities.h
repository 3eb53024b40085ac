#pragma once
#include <utility>
#include <vector>

// The identities of every profile item type and of every PDF-standards fix kind, and the
// fixed orders the item manager and the compiler walk: the items of a category, the
// execution order of (category, type) pairs, and the fix kinds each standard version offers.
//
// These tables say what an item type IS; whether this build can create it is a separate
// question answered by the item manager (an item class registers its constructor there).

// Categories of a profile's item arrays.
enum GpetCategory : long {
    kGpetCategoryStandards = 100,  // PDF standards and output
    kGpetCategoryDocument = 101,   // document, security and information fields
    kGpetCategoryPages = 102,
    kGpetCategoryColour = 103,
    kGpetCategoryRendering = 104,
    kGpetCategoryTransparency = 105,
    kGpetCategoryFonts = 106,
    kGpetCategoryText = 107,
    kGpetCategoryLineArt = 108,
    kGpetCategoryImages = 109,
    kGpetCategoryLayers = 110,
    kGpetCategoryAnnotations = 111,
    kGpetCategoryOtherObjects = 112,
    kGpetCategoryEmbeddedLists = 113,  // embedded action lists, no items
    kGpetCategoryColourManagement = 114,
    kGpetCategoryGeneral = 115,
    kGpetCategoryRestrictions = 116,
    kGpetCategoryNone = 117,  // the answer for a type that belongs nowhere
    kGpetFirstCategory = 100,
    kGpetLastCategory = 116,
};

// Item types the framework itself handles.
enum GpetItemType : long {
    kGpetItemDocumentEncoding = 12,
    kGpetItemPDFXCompliancy = 47,
    kGpetItemPDFACompliancy = 48,
    kGpetItemUnusedDestinations = 130,
    kGpetItemColourManagement = 140,
    kGpetItemGeneral = 141,
    kGpetItemRestriction = 143,
    kGpetClosingItemType = 145,  // the type of the execution order's closing pair
};

// Keys of the item dictionary and parameters that the framework reads.
enum GpetItemKey : long {
    kGpetKeyTypeID = 100000,
    kGpetKeySeverity = 100004,
    kGpetKeyItemVersion = 100005,
    kGpetKeyVariableAttributes = 100008,
    kGpetKeyReportOverrides = 100009,
    kGpetKeyRestriction = 100010,
    kGpetParamFixingEnabled = 2000,  // general item: fixes run
    kGpetParamLogFixes = 2001,       // general item: fixes record what they changed
    kGpetParamASCIIRequired = 3006,  // document encoding item: 1 = ASCII streams required
};

// One item type: its category, class and the identity its constructor gives the item base.
struct GpetItemIdentity {
    long typeId;
    long category;
    const char* className;
    long titleStringId;
    long descriptionStringId;  // 0: none
    bool hasFix;
    bool flagB;
};

// One PDF-standards fix kind.
struct GpetFixIdentity {
    long kind;
    const char* className;
    long titleStringId;
    bool hasFix;
};

// The identity of an item type, or null for a type without item (65, 66, 138, <1, >144).
const GpetItemIdentity* GpetFindItemIdentity(long typeId);
// Every item type, in ascending type order.
const std::vector<GpetItemIdentity>& GpetGetItemIdentities();
// The identity of a fix kind 0..15, or null.
const GpetFixIdentity* GpetFindFixIdentity(long kind);

// The category an item type belongs to (117 for none).
long GpetGetItemCategory(long typeId);

// The item types of a category in the order the item manager lists them (empty for 113,
// 116, 117 and any other).
const std::vector<long>& GpetGetCategoryItemOrder(long category);

// The execution order of the check items: the (category, type) pairs in order, without the
// closing pair (117, 145). Types 140, 141 and 143 are not part of it.
using GpetCategoryTypePair = std::pair<long, long>;
const std::vector<GpetCategoryTypePair>& GpetGetExecutionOrder();

// The fix kinds offered for a standard version, in their order (empty for an unknown code).
const std::vector<long>& GpetGetOfferedFixKinds(long versionCode, bool isPDFX);
