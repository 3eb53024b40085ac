#pragma once
#include <memory>

#include "GContainers.h"
#include "GOVisitorIdentity.h"
#include "GString.h"
#include "GStringPool.h"
#include "GValue.h"
#include "GpetParameterTable.h"
#include "GrWarningLevel.h"

class GmProfile;
class GOPDFDict;
class GOVisitorSettings;
class GOVariableAttributesDict;
class GrReportCustomiser;
class GCICCProfile;
class GpetVisitorList;

// A shared reference to an ICC profile of the colour library.
using GpetICCProfileRef = std::shared_ptr<GCICCProfile>;

// The summary of an item's settings: check lines, the severity text and fix lines.
struct GpetItemSummary {
    GTable<GLngString> checkLines;
    GLngString severityText;
    GTable<GLngString> fixLines;
};

// Pre-selection groups of an item's check and fix visitors.
enum GpetSelectionGroup : long {
    kGpetGroupNone = -1,
    kGpetGroupAll = 0,       // a new selection of everything
    kGpetGroupText = 1,      // the text objects
    kGpetGroupTextBase = 2,  // the text-base objects
    kGpetGroupImages = 3,    // the image objects
};

// The base of every profile item: one preflight check of a profile with its settings and,
// where it has one, its fix. The item keeps all its settings as typed values under integer
// parameter keys, its ICC profiles by key, the variables bound to its parameters, the
// overrides of its report messages and the restriction it belongs to; it writes and reads
// the item dictionary's common keys (see Save) and leaves its own keys to the subclass.
//
// A new item: one of a family (GpetColorKindItem, GpetDocumentInfoItem, GpetOtherObjectsItem,
// GpetSecurityPermissionItem ...) derives from the family base, passes its Traits row (type id,
// ids, keys) and declares only what differs; an item of its own derives from GpetItem<type id,
// check group, fix group> (below), which takes title, description and flags from the item table,
// and lists its parameters once in Parameters().
class GpetProfileItem : public GOVisitorIdentity {
public:
    GpetProfileItem(long typeId, long titleStringId, long descriptionStringId, bool hasFix, bool flagB);
    // Takes the title, description and flags from the type's row in the item table, so that an
    // item's identity is written in one place. Raises std::logic_error for a type without row.
    explicit GpetProfileItem(long typeId);
    GpetProfileItem(const GpetProfileItem& other);
    GpetProfileItem& operator=(const GpetProfileItem&) = delete;
    ~GpetProfileItem() override;

    // GOVisitorIdentity.
    long GetID() const override { return fTypeId; }
    long GetVersion() const override { return 1; }
    void GetTitle(GString& title) const override;
    void GetDescription(GString& description) const override;
    void SetID(long id) override { fTypeId = id; }
    // The item format version stored under 100005, 1 when absent.
    long GetLatestReadableVersion(const GOPDFDict& dict) const override;
    void Save(GOVisitorSettings& settings) const override;
    // Raises GException when the dictionary cannot be read.
    void Load(const GOVisitorSettings& settings) override;

    // The item's own slots.
    virtual long GetCheckSelectionGroup() const = 0;
    virtual void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) = 0;
    virtual long GetFixSelectionGroup() const { return kGpetGroupNone; }
    virtual void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {}
    // Fixes and checks that run after all others.
    virtual void CreateFinalFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {}
    virtual void CreateFinalCheckVisitors(GmProfile* profile, GpetVisitorList& list) {}
    virtual GValue* GetParameter(long key);
    virtual void SetParameter(long key, const GValue& value);
    virtual long GetTitleStringID() const { return fTitleStringId; }
    // The item's parameters with their kinds and defaults (empty unless the item lists some).
    virtual const GpetParameterTable& Parameters() const;
    // Puts the default value of every parameter (the factory calls it after construction); by
    // default those of the parameter table.
    virtual void SetDefaults();
    // The defaults of an item that Load fills next (CreateFromDict); an item whose Load
    // replaces some of them anyway may leave those out.
    virtual void SetDefaultsBeforeLoad() { SetDefaults(); }
    // Takes the item's settings from an older profile's keys; 0 when nothing was imported.
    virtual long ImportFromLegacyProfile(GmProfile& profile) { return 0; }
    virtual bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                                     const GmProfile& otherProfile) {
        return false;
    }
    // By default true, or, where the parameter table compares all, whether every table
    // parameter holds the same value in both items.
    virtual bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile);
    // Write and read the item's own keys; by default those of the parameter table.
    virtual void WriteParameters(GOPDFDict& dict);
    virtual void ReadParameters(const GOPDFDict& dict);
    virtual void DescribeSettings(GpetItemSummary& summary) = 0;

    bool HasParameter(long key) const;
    const GValue* GetParameter(long key) const;
    // The text under the key; empty unless the value is a text.
    GString GetStringParameter(long key) const;
    // The value under the key as a bool / long; the fallback when absent or of another type.
    bool GetBoolParameter(long key, bool fallback = false) const;
    long GetLongParameter(long key, long fallback = 0) const;
    const GDict<long, GValue>& GetParameters() const { return fParameters; }

    long GetRestrictionID() const { return fRestrictionId; }
    void SetRestrictionID(long id) { fRestrictionId = id; }
    bool GetHasFix() const { return fHasFix; }
    bool GetFlagB() const { return fFlagB; }
    long GetDescriptionStringID() const { return fDescriptionStringId; }

    GOVariableAttributesDict* GetVariableAttributes() const { return fVariableAttributes.get(); }
    GOVariableAttributesDict* GetOrCreateVariableAttributes();
    // Whether every bound attribute names a parameter key of the item.
    bool VariableAttributesMatchParameters() const;

    GrReportCustomiser* GetReportCustomiser() const { return fReportCustomiser.get(); }

    // ICC profiles by parameter key. With an empty profile the key's name becomes empty and
    // its profile is removed; a profile given without a name is named by its description.
    void SetICCProfile(long key, const GpetICCProfileRef& profile, const GString& name);
    bool GetICCProfile(long key, GpetICCProfileRef& out) const;
    GpetICCProfileRef GetICCProfile(long key) const;
    // Leaves out unchanged when the key has no name.
    void GetICCProfileName(long key, GString& out) const;
    bool HasICCProfileName(long key) const;
    // The ICC entries of the item dictionary: {"ICCName": text, "ICCProfile": stream}.
    void WriteICCProfiles(GOPDFDict& dict) const;
    void ReadICCProfile(const GOPDFDict& dict, long key);

    // The severity of an older profile's check, from its error and sign-off keys.
    long ImportLegacySeverity(GmProfile& profile, long checkKey, bool removeKeys);
    // The warning level of the item's findings: severity 0 -> 2, 1 -> 3, 2 -> 3 with sign-off,
    // anything else -> 1.
    void GetSeverityLevel(GrWarningLevel& level, bool& signOffAllowed) const;
    void GetSummary(GpetItemSummary& summary);

    // Whether the profile's one general item turns fixing on (false with none or several).
    static bool IsFixingEnabled(GmProfile* profile);
    // While it lives, IsFixingEnabled answers for the profile with what a caller that read
    // the profile's general item already found (the compiler, for the items it asks); other
    // profiles are read as always. Hints nest.
    class FixingEnabledHint {
    public:
        FixingEnabledHint(const GmProfile* profile, bool enabled);
        ~FixingEnabledHint();
        FixingEnabledHint(const FixingEnabledHint&) = delete;
        FixingEnabledHint& operator=(const FixingEnabledHint&) = delete;

    private:
        const GmProfile* fSavedProfile;
        bool fSavedEnabled;
    };

private:
    GDict<long, GValue> fParameters{5};
    GDict<long, GString> fICCNames{5};
    GDict<long, GpetICCProfileRef> fICCProfiles{5};
    std::unique_ptr<GOVariableAttributesDict> fVariableAttributes;
    long fTypeId;
    long fDescriptionStringId;
    long fTitleStringId;
    bool fHasFix;
    bool fFlagB;
    long fRestrictionId = -1;
    std::unique_ptr<GrReportCustomiser> fReportCustomiser;
};

// The base of an item of its own: the type id is the template argument (kTypeID), the title,
// description and flags come from the type's row in the item table, and the selection groups of
// its check and fix visitors are fixed, so that the item's class declares only what differs.
template <long TypeID, long CheckGroup = kGpetGroupNone, long FixGroup = kGpetGroupNone>
class GpetItem : public GpetProfileItem {
public:
    static constexpr long kTypeID = TypeID;

    GpetItem() : GpetProfileItem(TypeID) {}

    long GetCheckSelectionGroup() const override { return CheckGroup; }
    long GetFixSelectionGroup() const override { return FixGroup; }
};

// Inside an item's class: declares the four slots an item with a parameter table fills, its
// check visitors, its parameters, the import of an older profile's keys and the summary of its
// settings. The item defines them in its .cpp as usual.
#define GPET_DECLARE_ITEM_SLOTS                                                   \
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override; \
    const GpetParameterTable& Parameters() const override;                        \
    long ImportFromLegacyProfile(GmProfile& profile) override;                    \
    void DescribeSettings(GpetItemSummary& summary) override

// Inside an item's class: declares the two comparisons with another item of its type,
// IsAtLeastAsStrictAs and IsEqualTo, which the item defines in its .cpp.
#define GPET_DECLARE_ITEM_COMPARISON                                                     \
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile, \
                             const GmProfile& otherProfile) override;                    \
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override

// Declares a member of an item family that adds nothing to its family base but its type id:
// the class ClassName deriving from FamilyBase, its kTypeID (for the registration and the item
// factory) and its default constructor, which the family's .cpp defines by passing the member's
// row of the family table to the family base. Used at namespace scope with a closing semicolon.
#define GPET_DECLARE_FAMILY_ITEM(ClassName, FamilyBase, TypeId) \
    class ClassName : public FamilyBase {                       \
    public:                                                     \
        static constexpr long kTypeID = TypeId;                 \
        ClassName();                                            \
    }
