#pragma once
#include "GpetProfileItem.h"

class GOVDefaultCheck;
class GOVDefaultChange;

// The other-object items (category 112): each reports one kind of interactive or structural
// object of the document and, with its fix-on flag, removes it (the form-field item can
// flatten instead).
struct GpetOtherObjectsTraits {
    long typeId;
    long titleId;
    long descriptionId;
    long fixKey;  // the fix-on parameter
    long legacyCheckKey;
    long legacyFixKey;
    long checkLineId;
    long fixLineId;
    // The item's check and fix visitors (new objects); an item that makes them itself leaves
    // them null.
    struct Visitors {
        GOVDefaultCheck* (*newCheck)() = nullptr;
        GOVDefaultChange* (*newFix)() = nullptr;
    } visitors;
};

// The interactive and structural object items: a check of the kind (JavaScript, actions, form fields,
// thumbnails, bookmarks, article threads, unused destinations ...) and, as the fix, its removal
// (GOVChangeRemoveMetaInfo and the other removal visitors). Each subclass names its pair.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetOtherObjectsItem : public GpetProfileItem {
public:
    // The item's parameters are the fix flag and the given ones.
    explicit GpetOtherObjectsItem(const GpetOtherObjectsTraits& traits,
                                  std::initializer_list<GpetParameterRow> moreParameters = {});

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    long GetFixSelectionGroup() const override { return kGpetGroupAll; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

protected:
    // The item's check and fix visitors (new objects); by default those of the traits.
    virtual GOVDefaultCheck* NewCheck() const { return fTraits.visitors.newCheck(); }
    virtual GOVDefaultChange* NewFix() const { return fTraits.visitors.newFix(); }
    virtual long GetFixLineId() const { return fTraits.fixLineId; }

    const GpetOtherObjectsTraits& fTraits;
    GpetParameterTable fParameters;
};

// Declares an item of the family whose check and fix visitors are those of its traits: the
// class with its kTypeID and its constructor, which passes the item's traits row.
#define GPET_OTHER_OBJECTS_ITEM(ClassName, TypeId) GPET_DECLARE_FAMILY_ITEM(ClassName, GpetOtherObjectsItem, TypeId);

GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsJavaScript, 124)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsActions, 125)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsThumbnails, 127)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsBookmarks, 128)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsArticleThreads, 129)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsUnusedDestinations, 130)
GPET_OTHER_OBJECTS_ITEM(GpetOtherObjectsMarkedContent, 131)

#undef GPET_OTHER_OBJECTS_ITEM

// Type 126: form fields; 29008 = 1 flattens them instead of removing them.
class GpetOtherObjectsFormFields : public GpetOtherObjectsItem {
public:
    static constexpr long kTypeID = 126;
    GpetOtherObjectsFormFields();

    long GetVersion() const override { return 2; }
    void WriteParameters(GOPDFDict& dict) override;

protected:
    GOVDefaultCheck* NewCheck() const override;
    GOVDefaultChange* NewFix() const override;
    long GetFixLineId() const override;
};
