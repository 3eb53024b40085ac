#pragma once
#include "GSubject.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItem.h"

// Appends to the current selection run the annotations of a PDF/X version's type mask (0:
// 0x4FFF7FFF, 1: 0x4FFFFFFF, 2 to 5: 0x4FFD7FFF; nothing for other versions), the complement,
// the appearance contents derived from them and two intersections, so that what follows also
// reaches the appearance contents of annotations.
void GpetAppendPDFXAnnotationSelection(GpetVisitorList& list, long version);

// The base of the fix items a PDF-standards item offers (fix kinds 0 to 15). Its id is the
// fix kind; it knows the standard version and whether the standard is a PDF/X one.
class GpetPDFStandardsFixesItem : public GpetProfileItem {
public:
    GpetPDFStandardsFixesItem(long kind, long titleStringId, long descriptionStringId, bool hasFix, long versionCode,
                              bool isPDFX);
    GpetPDFStandardsFixesItem(const GpetPDFStandardsFixesItem& other) = default;

    // A new copy of the fix item.
    virtual GpetPDFStandardsFixesItem* Clone() const = 0;

    // The version code of the holder's standard (a PDF/X or a PDF/A version) and whether the
    // holder is the PDF/X item.
    long GetStandardVersion() const { return fVersionCode; }
    bool IsPDFX() const { return fIsPDFX; }
    // The fix's lines of its holder's summary (its DescribeSettings).
    void DescribeFix(GpetItemSummary& summary) { DescribeSettings(summary); }
    // Fix items are not checks of their own: their standard item builds the visitors.
    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override {}

protected:
    // Makes the fix reach the appearance contents of annotations, for PDF/X fixes only: the
    // annotation selection of the version's mask (0: 0x4FFF7FFF, 1: 0x4FFFFFFF, 2 to 5:
    // 0x4FFD7FFF; nothing for other versions), its complement, the appearance contents derived
    // from it, and two intersections.
    void AddAnnotationSelection(GpetVisitorList& list, long version) const;
    // The same, only for PDF/X versions 4 and 5.
    void AddAnnotationSelectionForVersion4Or5(GpetVisitorList& list, long version) const;

private:
    long fVersionCode;
    bool fIsPDFX;
};

// A fix kind: its id and title come from the fix kind's identity in the item table; Clone
// copies the derived class. A kind declares only its parameters and what differs.
template <class Derived, long Kind>
class GpetStandardFix : public GpetPDFStandardsFixesItem {
public:
    static constexpr long kKind = Kind;
    GpetStandardFix(long versionCode, bool isPDFX)
        : GpetPDFStandardsFixesItem(Kind, GpetFindFixIdentity(Kind)->titleStringId, 0, true, versionCode, isPDFX) {}
    GpetPDFStandardsFixesItem* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

// Inside a fix kind's class: takes the constructor of GpetStandardFix and declares the three
// slots every kind fills, its fix visitors, the import of an older profile's keys and its
// summary lines. The kind defines them in its .cpp.
#define GPET_DECLARE_STANDARD_FIX                                                             \
    using GpetStandardFix::GpetStandardFix;                                                   \
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override; \
    long ImportFromLegacyProfile(GmProfile& profile) override;                                \
    void DescribeSettings(GpetItemSummary& summary) override

// The base of the PDF/X (47) and PDF/A (48) items: a profile item that owns the fix items
// offered for its standard and keeps them under "Fixes" in its dictionary. Observers hear 0
// after AddFix added a fix item and 1 after RemoveFixAt removed one.
class GpetPDFStandardsProblemItem : public GpetProfileItem, public GSubject {
public:
    enum Message : int32_t { kFixAdded = 0, kFixRemoved = 1 };

    GpetPDFStandardsProblemItem(long typeId, long titleStringId, long descriptionStringId, bool isPDFX, bool hasFix,
                                bool flagB);
    GpetPDFStandardsProblemItem(const GpetPDFStandardsProblemItem& other);
    ~GpetPDFStandardsProblemItem() override;

    void Save(GOVisitorSettings& settings) const override;
    void Load(const GOVisitorSettings& settings) override;
    void SetDefaults() override {
        if (!fLoading) AddDefaultFixes();
    }
    // Load replaces the fixes: the default ones are not made for it.
    void SetDefaultsBeforeLoad() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;

    // The version code of the selected standard.
    virtual long GetStandardVersion() const = 0;
    virtual bool IsPDFX() const { return fIsPDFX; }
    virtual void AddDefaultFixes() = 0;
    // 1 when the older profile holds the standard's section.
    virtual long ImportLegacyStandardSettings(GmProfile& profile) = 0;

    // Adds a fix item of the kind when the manager offers that kind for this standard version.
    void AddFix(long kind);
    const GTable<GpetPDFStandardsFixesItem*>& GetFixes() const { return fFixes; }
    // Replaces the fix items by the given ones (the item takes them over).
    void SetFixes(const GTable<GpetPDFStandardsFixesItem*>& fixes);
    GpetPDFStandardsFixesItem* FindFix(long kind) const;
    bool HasFix(long kind) const { return FindFix(kind) != nullptr; }
    void RemoveFixAt(long index);
    void RemoveFix(long kind);
    // Whether every fix item stored in the dictionary can be read by this build.
    bool AreStoredFixesReadable(const GOPDFDict& dict) const;
    // The same answer for the dictionary this item was just loaded from (Load, with no fix
    // changed since), told by the fix items the load made instead of making them again.
    bool AreLoadedFixesReadable(const GOPDFDict& dict) const;

protected:
    // The held fixes' lines of the summary, in held order (the holder's DescribeSettings).
    void DescribeFixes(GpetItemSummary& summary) const;

private:
    void DeleteFixes();
    void GetOfferedFixes(GTable<GpetPDFStandardsFixesItem*>& out) const;

    GTable<GpetPDFStandardsFixesItem*> fFixes;
    bool fIsPDFX;
    // Set while the defaults before a load are put.
    bool fLoading = false;
};
