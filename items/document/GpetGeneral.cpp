/*
 * Holds the general settings of a profile as a table of flags plus one page box, and turns them
 * into inventory visitors, dictionary entries, summary lines and a comparison. Writing and reading
 * both walk the rows of Parameters(), so its order is the order of the flag entries, while the
 * page box and the format version are handled outside that walk. The inventory flags decide which
 * informs join the visitor list and which summary lines appear. Settings of an older profile come
 * in through the legacy import, which reads them under that profile's own keys and then removes
 * those keys.
 */
#include "GpetGeneral.h"

#include "GAArray.h"
#include "GBuffer.h"
#include "GOVInformInventory.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetVisitorList.h"

namespace {
// Pages category: the page-size items judge sizes by this item's page box.
constexpr long kPagesCategory = 102;

// Takes a non-const profile, which is why IsEqualTo casts const away. An invalid result array
// counts as no items.
bool CategoryHasItems(GmProfile& profile, long category) {
    GAArray problems = profile.GetProblemsInCategory(category, false);
    return problems.IsValid() && problems.GetSize() > 0;
}
}  // namespace

// The flags in the order they are written and read (2017 and 2018 are written only when set),
// then the page box; the item writes and reads them itself (the item format version decides
// which flags a dictionary holds).
const GpetParameterTable& GpetGeneral::Parameters() const {
    static const GpetParameterTable table({
        GpetBoolRow(2000, true),  GpetBoolRow(2010, true),  GpetBoolRow(2001, true),  GpetBoolRow(2002, true),
        GpetBoolRow(2003, true),  GpetBoolRow(2004, true),  GpetBoolRow(2005, true),  GpetBoolRow(2008, true),
        GpetBoolRow(2009, true),  GpetBoolRow(2017, false), GpetBoolRow(2018, true),  GpetBoolRow(2012, true),
        GpetBoolRow(2013, false), GpetBoolRow(2014, true),  GpetBoolRow(2015, true),  GpetBoolRow(2016, true),
        GpetBoolRow(2006, false), GpetBoolRow(2007, false), GpetBoolRow(2011, false), GpetLongRow(kPageBox, 2),
    });
    return table;
}

void GpetGeneral::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Takes ownership of the visitor: each one is built before its flag is tested, so it has to be
    // deleted here when the flag is off.
    auto append = [&](long key, GOVDefaultInform* visitor) {
        if (!GetBoolParameter(key)) {
            delete visitor;
            return;
        }
        visitor->SetLogging(true);
        VisitorListAppendInform(list, visitor);
    };
    // Colours come before images.
    append(kFontsInventory, new GOVInformFonts);
    append(kColorsInventory, new GOVInformColors);
    append(kImagesInventory, new GOVInformImages);
    append(kOPIInventory, new GOVInformOPI);
    append(kPageBoxesInventory, new GOVInformPageBoxes);
    append(kOutputIntentInventory, new GOVInformOutputIntent);
    append(kInksInventory, new GOVInformInks);
    append(kLayersInventory, new GOVInformLayers);
}

long GpetGeneral::ImportFromLegacyProfile(GmProfile& profile) {
    GBuffer text;
    // The old value is inverted: "1" turns fixing off and other text turns it on. Without the key
    // the parameter keeps its current value.
    if (profile.Get(2000, text)) SetParameter(kFixingEnabled, GValue(text.Str() != "1"));
    // Emptied so that the text of key 2000 cannot carry over into the next lookup.
    text = GBuffer();
    if (profile.Get(38100, text)) SetParameter(kSignOffAllowed, GValue(text.Str() != "1"));
    // Each pair is the parameter key, then the key of the older profile: 38010 feeds 2008, for
    // instance.
    const std::pair<long, long> flags[] = {{2002, 2002},  {2003, 2003}, {2004, 2004},  {2005, 2005},  {2008, 38010},
                                           {2009, 38011}, {2001, 2001}, {2006, 38000}, {2007, 38001}, {2011, 38101}};
    for (const auto& flag : flags) SetParameter(flag.first, GValue(profile.GetString(flag.second).GetInt32() != 0));
    SetParameter(kPageBox, GValue(long(profile.GetString(7000).GetInt32())));
    // Removal comes last because the values above are read from these same keys.
    for (long key : {2000L, 38100L, 2002L, 2003L, 2004L, 2005L, 38010L, 38011L, 2001L, 38000L, 38001L, 38101L, 7000L})
        profile.Remove(key);
    return 1;
}

bool GpetGeneral::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                                      const GmProfile& otherProfile) {
    if (!thisProfile.IsCategoryOn(kPagesCategory) || !otherProfile.IsCategoryOn(kPagesCategory)) return true;
    return GetLongParameter(kPageBox) == other.GetLongParameter(kPageBox);
}

bool GpetGeneral::IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) {
    const bool thisOn = thisProfile.IsCategoryOn(kPagesCategory);
    const bool otherOn = otherProfile.IsCategoryOn(kPagesCategory);
    if (thisOn && otherOn) return GetLongParameter(kPageBox) == other.GetLongParameter(kPageBox);
    // With the category on in one profile alone, the two are equal just when that profile has no
    // items in it, as its page box then has no page-size item to affect.
    if (thisOn) return !CategoryHasItems(const_cast<GmProfile&>(thisProfile), kPagesCategory);
    if (otherOn) return !CategoryHasItems(const_cast<GmProfile&>(otherProfile), kPagesCategory);
    return true;
}

void GpetGeneral::WriteParameters(GOPDFDict& dict) {
    long version = 1;
    for (const GpetParameterRow& row : Parameters().Rows()) {
        if (row.kind != GpetParameterKind::kBool) continue;
        const long key = row.key;
        const bool value = GetBoolParameter(key);
        if (key == kInksInventory || key == kLayersInventory) {
            if (!value) continue;
            // Inks come before layers in the table, so the higher number wins: inks alone give 2,
            // layers alone or both give 3, and neither leaves 1.
            version = key == kInksInventory ? 2 : 3;
        }
        dict.PutBoolean(GAKey(key), value);
    }
    dict.PutInteger(GAKey(long(kPageBox)), GetLongParameter(kPageBox));
    dict.PutInteger(GAKey(long(kItemFormatVersion)), version);
}

void GpetGeneral::ReadParameters(const GOPDFDict& dict) {
    const long version = GetLatestReadableVersion(dict);
    for (const GpetParameterRow& row : Parameters().Rows()) {
        if (row.kind != GpetParameterKind::kBool) continue;
        const long key = row.key;
        // A skipped flag becomes false, not its table default: layers default to true but read as
        // off from a version 2 dictionary.
        bool value = false;
        const bool skipped = (key == kInksInventory && version < 2) || (key == kLayersInventory && version < 3);
        if (!skipped) dict.GetBoolean(GAKey(key), value);
        SetParameter(key, GValue(value));
    }
    long pageBox = 0;
    dict.GetInteger(GAKey(long(kPageBox)), pageBox);
    SetParameter(kPageBox, GValue(pageBox));
}

void GpetGeneral::DescribeSettings(GpetItemSummary& summary) {
    auto line = [&](int32_t id) { summary.checkLines.Append(GLngString(id)); };
    const bool fixing = GetBoolParameter(kFixingEnabled);
    const bool signOff = GetBoolParameter(kSignOffAllowed);
    const bool logging = GetBoolParameter(kFixLogging);
    // The heading 200134 is added only when at least one line follows it.
    if (fixing || logging || signOff) {
        line(200134);
        if (fixing) line(200138);
        if (signOff) line(200139);
        if (logging) line(200123);
    }
    const std::pair<long, int32_t> inventories[] = {{2002, 200125}, {2003, 200126}, {2004, 200127}, {2005, 200128},
                                                    {2008, 200129}, {2009, 200130}, {2017, 200148}, {2018, 200151}};
    bool any = false;
    for (const auto& inventory : inventories) any = any || GetBoolParameter(inventory.first);
    if (!any) return;
    line(200135);
    line(200136);
    for (const auto& inventory : inventories)
        if (GetBoolParameter(inventory.first)) line(inventory.second);
}
