#pragma once
#include "GpetProfileItem.h"

// The annotation items (category 111) and the printable-area annotation item (category
// 100). The annotation types are those of the annotation visitors' type mask
// (GOVAnnotationVisitors.h).

// Type 121: reports text and comment annotations (28000 notes, 28001 markup comments,
// 28002 free text), optionally only in a page region (28003..28005); the fixes remove them
// (28014) or move them to the other side of the region (28015).
// Visitors: check: the annotation-type check of the mask, after a region selection when 28003 is on;
// fix: the annotation selection (and region), then GOVRemoveAnnot or GOVMoveObjectsInOutBox.
// Compares: stricter when it reports every type the other does; equal with the same type flags.
class GpetAnnotationsTextType : public GpetItem<121> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    long GetTypeMask() const;
    // The region code of the region setting (28005).
    long GetRegionCode() const;
};

// Type 122: reports other annotation types, one flag per group of types; 28016 removes
// them.
// Visitors: check: GOVCheckAnnotationType of the mask; fix: GOVSelectAnnotation and GOVRemoveAnnot.
// Compares: stricter when it reports every type the other does; equal with the same type flags.
class GpetAnnotationsOtherType : public GpetItem<122, kGpetGroupAll> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    long GetTypeMask() const;
};

// Type 123: reports annotations that are printed (key 0 = 0) or not printed (key 0 = 1);
// the fix (key 1) removes them (key 2 = 0) or changes their print setting (key 2 = 1).
// Visitors: check: GOVSelectAnnotationByPrint and GOVCheckAnnotPrintSetting; fix: the same selection,
// then GOVRemoveAnnot or GOVChangeAnnotPrintSetting.
// Compares: never stricter; equal when both report the same print setting.
class GpetAnnotationsPrintSetting : public GpetItem<123> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};

// Type 139: reports annotations that link out of the document; key 3 removes them.
// Visitors: check: GOVCheckExternalLink in its report context; fix: GOVSelectExtLinkAnnot and GOVRemoveAnnot.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetAnnotationsHyperlink : public GpetItem<139, kGpetGroupAll> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};

// Type 6: reports annotations in the printable area of the page; the fix (30039) removes
// them (30040 = 0) or moves them out of it (any other value). A profile whose item has
// another severity than 1 still counts as strict as one at severity 1 when its annotation
// and form-field items make up the equivalent set-up.
// Visitors: check: GOVSelectAnnotation (every type but form fields) and GOVCheckAnnotInArea; fix: the
// same selection in the region, then GOVDefaultRemove or GOVMoveObjectsInOutBox.
// Compares: by severity 1 and the equivalent set-up of the other annotation items (see above).
class GpetAnnotationInPrintableArea : public GpetItem<6> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
};
