/*
 * Supplies the categories, titles and user lists behind an action picker. A tool loads its
 * favourites and recent ids when constructed, creates each listed action once through the registry
 * to learn its title, and then derives a category mask per id; changes to the user lists rebuild
 * the masks and notify observers, and the destructor stores the lists. List file paths and the id
 * filter are process-wide settings shared by the tools, so they should be in place before a tool
 * is constructed.
 */
#include "GmtActionTool.h"

#include <memory>
#include <set>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GPreferences.h"
#include "GStream.h"

namespace {

// One fixed category: a single mask bit and a view of a static id array. The count comes from
// sizeof, so an id added to an array needs no other change.
struct CategoryList {
    long bit;
    const long* ids;
    size_t count;
};

// The fixed categories: their bit and their action ids in list order.
const long kActions0x8[] = {4785, 3309, 1049, 1046, 1048, 1045, 1044, 3114, 3145, 3178, 3169, 3165, 1047, 2067, 2056,
                            3176, 3177, 1056, 1053, 3130, 3132, 3129, 1043, 3307, 3131, 2068, 2018, 2017, 3115, 3116,
                            1054, 1054, 1204, 1191, 3205, 3306, 1163, 3108, 3122, 3144, 4213, 1198, 3119, 3172, 3121,
                            3120, 3123, 3164, 3117, 1164, 1213, 1231, 2083, 3148, 3118, 4331, 4322, 4220, 4340, 4341,
                            4393, 4500, 4501, 4502, 4503, 4504, 4505, 4509, 4510, 4511, 4512, 2071, 4518, 4701, 4211,
                            4702, 4704, 4705, 4201, 4729, 2070, 4303, 4789, 4862, 2076};
const long kActions0x10[] = {3185, 1014, 1007, 2001, 1057, 1019, 1008, 1009, 1010, 1011, 1013, 1058, 1015, 1034, 1036,
                             1038, 1039, 3196, 1035, 3301, 3126, 1181, 1185, 4523, 3305, 3188, 1186, 1187, 1188, 3128,
                             1121, 1209, 1234, 1230, 4522, 1238, 1237, 2025, 3302, 1236, 1235, 1233, 1220, 4234, 4302,
                             4324, 4233, 4378, 4379, 4506, 4508, 4507, 4407, 4766, 1100, 1101, 4700, 4748, 4726, 4603,
                             4601, 4602, 4751, 4752, 4767, 4768, 4801, 4802, 4798, 4819, 1012, 4834, 4835, 4836};
const long kActions0x20[] = {1082, 3185, 1012, 1007, 2001, 1057, 1008, 1009, 1010, 1011, 1058,
                             1083, 1085, 1086, 3140, 1123, 1232, 4760, 1221, 2025, 4310, 4233,
                             4612, 4742, 4743, 4819, 4834, 4835, 4836, 4842, 4843, 4849};
const long kActions0x40[] = {2095, 4804, 4805, 3185, 2009, 3200, 3145, 3173, 1018, 3184, 3186, 2007, 2099, 3303, 1042,
                             2060, 2069, 3191, 2074, 3190, 3161, 3192, 2066, 1135, 1136, 1137, 1138, 1139, 1140, 1141,
                             1142, 1143, 1144, 1240, 2078, 3202, 3205, 1146, 3171, 1153, 4334, 4731, 3159, 1145, 3144,
                             4213, 3174, 1154, 3193, 3157, 3156, 3158, 4328, 1207, 2104, 4335, 4521, 1226, 2011, 1229,
                             3201, 3149, 3175, 2006, 4221, 4325, 4337, 4733, 4311, 4338, 4339, 4370, 4371, 4372, 4373,
                             4375, 4376, 4377, 4383, 4400, 4404, 4405, 4408, 4519, 4520, 4722, 4723, 4765, 4791, 4792,
                             4803, 4809, 4810, 4811, 4812, 4813, 4814, 4819, 4833, 4837, 4838, 4851};
const long kActions0x80[] = {3231, 3185, 2092, 2061, 2099, 3134, 2075, 2052, 3127, 3240, 3147, 2088,
                             1151, 1150, 1205, 1190, 1210, 1212, 3209, 3146, 1227, 1222, 2087, 4332,
                             4233, 4396, 4725, 4732, 4780, 4782, 4786, 4790, 4795, 4796};
const long kActions0x100[] = {2101, 3243, 3139, 1021, 3133, 4793, 2076};
const long kActions0x200[] = {3185, 2073, 1003, 3232, 1018, 1059, 3124, 1028, 1025, 3189, 3190, 1022,
                              3133, 1031, 3141, 1174, 3004, 3162, 3136, 3140, 1153, 4334, 4731, 3135,
                              1154, 1171, 1168, 1177, 2103, 3241, 3142, 3149, 4222, 4313, 4314, 4321,
                              4336, 4390, 4391, 4401, 4414, 1117, 1118, 2091, 4832, 4847, 4851};
const long kActions0x400[] = {3309, 1049, 2003, 2067, 3176, 3177, 1056, 1053, 3307, 4340, 4341, 2068, 2057, 4309,
                              2018, 2017, 1054, 1054, 1124, 4702, 1125, 1127, 3306, 3108, 1126, 2004, 2063, 2053,
                              4307, 4308, 4303, 4500, 4501, 4502, 4511, 4612, 4725, 4844, 4858, 4864, 4860, 4863};
const long kActions0x800[] = {1217, 1218, 1216, 1215, 2082, 4199, 1219, 4824, 4724, 4830, 4831, 4840, 4841};
const long kActions0x1000[] = {
    3181, 2086, 3111, 2048, 3207, 3173, 4749, 3168, 2049, 3212, 3163, 4806, 4821, 3204, 3160, 2050, 3187, 3180, 2022,
    4605, 3153, 3113, 3152, 3110, 3105, 2089, 3125, 3182, 3211, 3210, 3203, 3150, 1160, 1159, 3155, 1120, 4750, 3167,
    3151, 3170, 3154, 1213, 4754, 2062, 3179, 3112, 3206, 3109, 2081, 3100, 4381, 4380, 4382, 4384, 4385, 4387, 4394,
    4398, 4402, 4411, 4412, 4413, 4409, 4410, 4745, 4746, 4741, 4734, 4613, 4608, 4607, 4762, 4799, 4800, 4848};
const long kActions0x2000[] = {3137, 2100, 2105, 2098, 1167, 4224, 1162, 1161, 3183, 3242, 1163, 1208, 4316, 4317,
                               4318, 4330, 4333, 4386, 4388, 4392, 4397, 4514, 4727, 4728, 4610, 4783, 4815, 4862};
const long kActions0x4000[] = {1113, 2095, 4804, 4805, 4786, 4784, 4785, 1189, 3208, 3138, 1166, 2079, 1225, 1223,
                               1224, 4710, 4319, 4320, 1041, 4389, 4395, 4403, 4753, 4202, 4612, 4744, 4761, 4747,
                               4764, 4814, 4769, 4829, 4817, 4818, 4823, 4827, 4830, 4831, 4840, 4841};
const long kActions0x8000[] = {2013, 2015, 2058, 4305, 4306, 4703, 4711, 3114, 4808, 4820, 4841};
const long kActions0x10000[] = {4828, 4854, 4856, 4361, 4364, 4362, 4763, 4516, 4822, 4823, 4366, 3244,
                                4399, 4826, 4793, 4363, 4855, 4818, 4827, 4817, 4360, 4857, 4859};
const long kActions0x20000[] = {4845, 4846, 4844, 4849, 4850, 4855, 4854, 4856, 4852, 4853, 4857, 4859};

// The rows must cover the bits from 0x8 up to kLastFixedCategory, because the loops that build
// titles and masks stop at that constant. A further category needs its array, a row here and a
// higher constant. An id may stand in several arrays, or twice in one, as 1054 does in 0x8.
const CategoryList kCategoryLists[] = {
    {0x8, kActions0x8, sizeof(kActions0x8) / sizeof(long)},
    {0x10, kActions0x10, sizeof(kActions0x10) / sizeof(long)},
    {0x20, kActions0x20, sizeof(kActions0x20) / sizeof(long)},
    {0x40, kActions0x40, sizeof(kActions0x40) / sizeof(long)},
    {0x80, kActions0x80, sizeof(kActions0x80) / sizeof(long)},
    {0x100, kActions0x100, sizeof(kActions0x100) / sizeof(long)},
    {0x200, kActions0x200, sizeof(kActions0x200) / sizeof(long)},
    {0x400, kActions0x400, sizeof(kActions0x400) / sizeof(long)},
    {0x800, kActions0x800, sizeof(kActions0x800) / sizeof(long)},
    {0x1000, kActions0x1000, sizeof(kActions0x1000) / sizeof(long)},
    {0x2000, kActions0x2000, sizeof(kActions0x2000) / sizeof(long)},
    {0x4000, kActions0x4000, sizeof(kActions0x4000) / sizeof(long)},
    {0x8000, kActions0x8000, sizeof(kActions0x8000) / sizeof(long)},
    {0x10000, kActions0x10000, sizeof(kActions0x10000) / sizeof(long)},
    {0x20000, kActions0x20000, sizeof(kActions0x20000) / sizeof(long)},
};
const char* const kTreeSettingsSection = "AddActionListTreeSettings";
constexpr int32_t kPreferenceModule = -3;
const char* const kRecentKey = "Recent";
const char* const kFavoritesKey = "Favorites";

struct ToolSettings {
    GPathName recentFile;
    GPathName favoritesFile;
    bool filterOn = false;
    GRange allowed;
};

// Created on first use and shared by the whole process. The paths are read when a tool loads and
// again when it saves, so a path changed in between makes the tool save to the new place.
ToolSettings& Settings() {
    static ToolSettings settings;
    return settings;
}

const CategoryList* FindCategory(long bit) {
    for (const CategoryList& list : kCategoryLists)
        if (list.bit == bit) return &list;
    return nullptr;
}

// Works on the caller's table, so ids outside the range stay in fRecent and fFavorites and are
// still saved.
void ApplyFilter(GTable<long>& ids) {
    if (!Settings().filterOn) return;
    // Runs from the back so that a removal does not shift entries still to be tested; i is one
    // more than the index, which lets the unsigned counter stop at 0.
    for (size_t i = ids.GetSize(); i > 0; --i)
        if (!Settings().allowed.IsInRange(ids[i - 1])) ids.RemoveAt(i - 1);
}

// Reads a word: the characters up to the next blank.
GBuffer ReadWord(GBin2TextStream& in) {
    in.SkipChars();
    std::string word;
    // The blank that ends the word stays in the stream, so a following ReadLine takes just the
    // remainder of the same line. A negative Peek ends the word too.
    for (int c = in.Peek(); c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n'; c = in.Peek())
        word += char(in.Get());
    return GBuffer(word);
}

// Expects the word #BEGINTABLE, then lines that start with a quoted id, then #ENDTABLE. The list
// is emptied first, so a file with another first word gives an empty list. An exception halfway
// leaves the ids read so far.
void ReadListFile(const GPathName& path, GTable<long>& list) {
    list.Clear();
    GFileInStream file(path);
    GBin2TextStream in(file);
    if (!(ReadWord(in) == "#BEGINTABLE")) return;
    GBuffer rest;
    in.ReadLine(rest);
    for (;;) {
        in.SkipChars();
        // The first line without an opening quote ends the table, normally the one with #ENDTABLE;
        // if that marker is absent, the ids already read are kept.
        if (in.Peek() != '"') break;
        GBuffer quoted;
        if (!in.ReadQuotedString(quoted)) break;
        // Drops whatever follows the quoted id on its line, so the next round begins on a new
        // line.
        in.ReadLine(rest);
        list.Add(GString(std::string(quoted.GetData(), quoted.GetSize()).c_str()).GetInt32());
    }
    if (ReadWord(in) == "#ENDTABLE") in.ReadLine(rest);
}

// Writes the form ReadListFile accepts, one quoted decimal id per line. An empty list gives just
// the two marker lines.
void WriteListFile(const GPathName& path, const GTable<long>& list) {
    GFileOutStream file(path);
    GText2BinStream out(file);
    out.WriteString(GBuffer("#BEGINTABLE"));
    out.WriteEOL();
    for (long id : list) {
        out.WriteQuotedString(GBuffer(std::to_string(id)));
        out.WriteEOL();
    }
    out.WriteString(GBuffer("#ENDTABLE"));
    out.WriteEOL();
}

}  // namespace

// The order matters: the masks take bits 2 and 4 from the loaded user lists and bit 1 from
// fAllActions, so they are built last.
GmtActionTool::GmtActionTool() {
    LoadList(fFavorites, kFavoritesKey, Settings().favoritesFile);
    LoadList(fRecent, kRecentKey, Settings().recentFile);
    BuildTitlesAndAllActions();
    RebuildMasks();
}

// The user lists are stored here and nowhere else; until then, changes exist only in memory.
// SaveList catches GException, which keeps such a failure from leaving the destructor.
GmtActionTool::~GmtActionTool() {
    SaveList(fFavorites, kFavoritesKey, Settings().favoritesFile);
    SaveList(fRecent, kRecentKey, Settings().recentFile);
}

// A path, when set, replaces the preferences entirely: if the file is absent or unreadable, the
// preferences are not tried instead.
void GmtActionTool::LoadList(GTable<long>& list, const char* key, const GPathName& path) {
    if (!path.IsEmpty()) {
        try {
            if (GFileSystemBase::TryFileExists(path)) ReadListFile(path, list);
        } catch (const GException&) {
        }
        return;
    }
    list.Clear();
    GBuffer text;
    try {
        GPreferences::Get(kPreferenceModule, GBuffer(kTreeSettingsSection), GBuffer(key), text);
    } catch (const GException&) {
        return;  // no application preferences
    }
    const std::string all(text.GetData(), text.GetSize());
    // Without this test the loop below would add one entry for an empty text.
    if (all.empty()) return;
    size_t start = 0;
    // For "12,7" the first comma is at 2, so 12 is added and start becomes 3; no further comma is
    // found, so 7 is added and the loop ends. A trailing comma would add one more entry, converted
    // from an empty string.
    for (;;) {
        const size_t comma = all.find(',', start);
        list.Add(GString(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str())
                     .GetInt32());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void GmtActionTool::SaveList(const GTable<long>& list, const char* key, const GPathName& path) const {
    if (!path.IsEmpty()) {
        try {
            WriteListFile(path, list);
        } catch (const GException&) {
        }
        return;
    }
    std::string text;
    // The comma goes before each id except the first, so 12 and 7 give "12,7"; an empty list
    // stores an empty text, which LoadList reads as no ids.
    for (long id : list) text += (text.empty() ? "" : ",") + std::to_string(id);
    try {
        GPreferences::Set(kPreferenceModule, GBuffer(kTreeSettingsSection), GBuffer(key), GBuffer(text));
    } catch (const GException&) {
        // no application preferences: the list is not kept
    }
}

// For a fixed category the caller's earlier entries stay in front, and the filter is applied to
// them as well. An unknown category adds nothing, but the filter still runs.
void GmtActionTool::GetCategoryActionIds(long category, GTable<long>& out) const {
    if (category == kAllActions)
        out = fAllActions;
    else if (category == kRecent)
        out = fRecent;
    else if (category == kFavorites)
        out = fFavorites;
    else if (const CategoryList* list = FindCategory(category))
        for (size_t i = 0; i < list->count; ++i) out.Add(list->ids[i]);
    ApplyFilter(out);
}

// Ids without a known title share the empty title, so just the first of them is kept. The
// duplicates are sought in the whole table, including entries the caller passed in.
void GmtActionTool::GetCategoryActionIdsByTitle(long category, GTable<long>& out) const {
    GetCategoryActionIds(category, out);
    std::set<GString> seen;
    GTable<long> kept;
    for (long id : out)
        if (seen.insert(GetActionTitle(id)).second) kept.Add(id);
    out = kept;
}

// Reflects the last RebuildMasks; 0 means the id was in no category then.
long GmtActionTool::GetCategoryMask(long actionID) const {
    return fCategoryMasks.GetOr(actionID, 0);
}

GString GmtActionTool::GetActionTitle(long actionID) const {
    return fTitles.GetOr(actionID, GString());
}

// Returns 0 when no title matches. If several ids share the title, the dictionary's iteration
// order decides which one is returned.
long GmtActionTool::FindActionByTitle(const GString& title) const {
    for (const auto& [id, text] : fTitles)
        if (text == title) return id;
    return 0;
}

long GmtActionTool::GetActionKindBit(long actionID) {
    // The action is created just to read its type and deleted on return, so each call costs a
    // creation.
    std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(actionID));
    if (!action) return 1;
    switch (action->GetType()) {
        case GOVisitorBase::kSelect:
            return 1;
        case GOVisitorBase::kChange:
        case GOVisitorBase::kAdd:
        case GOVisitorBase::kRemove:
            return 2;
        case GOVisitorBase::kCheck:
            return 4;
        case GOVisitorBase::kInform:
            return 8;
        case GOVisitorBase::kCosmetic:
            return 16;
        case GOVisitorBase::kSettings:
            return 32;
        default:
            return 0;
    }
}

// The message lives on this stack frame, so observers must copy what they need and not keep the
// pointer.
void GmtActionTool::Tell(long kind, long actionID) {
    GmtActionToolMessage message{kind, actionID};
    Notify(static_cast<int32_t>(kind), &message);
}

// An id that is already a favourite is not added twice, but the observers are told again. The
// masks are rebuilt before Tell, so an observer that asks for the mask sees the new state.
void GmtActionTool::AddFavorite(long actionID) {
    if (fFavorites.Find(actionID) < 0) fFavorites.Add(actionID);
    RebuildMasks();
    Tell(GmtActionToolMessage::kFavoriteAdded, actionID);
}

void GmtActionTool::RemoveFavorite(long actionID) {
    // An id that is not a favourite changes nothing and sends no message.
    if (!fFavorites.Remove(actionID)) return;
    RebuildMasks();
    Tell(GmtActionToolMessage::kFavoriteRemoved, actionID);
}

// The oldest id is at the front, the latest at the end. Removing the id first means that using it
// again moves it instead of pushing out another. With a capacity of 3, the list 5, 6, 7 becomes 5,
// 7, 6 after using 6, and then 7, 6, 8 after using 8.
void GmtActionTool::AddRecent(long actionID) {
    fRecent.Remove(actionID);
    if (static_cast<long>(fRecent.GetSize()) >= fRecentCapacity && !fRecent.IsEmpty()) fRecent.RemoveAt(0);
    fRecent.Add(actionID);
    RebuildMasks();
    Tell(GmtActionToolMessage::kRecentUsed, actionID);
}

// Bit 1 contributes nothing in this loop, since fAllActions has just been emptied. An id is added
// for each appearance in the fixed lists, so 1054, twice in 0x8 and twice in 0x400, can occur four
// times.
void GmtActionTool::BuildTitlesAndAllActions() {
    fTitles.Clear();
    fAllActions.Clear();
    for (long bit = 1; bit <= kLastFixedCategory; bit <<= 1) {
        if (bit == kRecent || bit == kFavorites) continue;
        GTable<long> ids;
        GetCategoryActionIds(bit, ids);
        for (long id : ids) {
            std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(id));
            // Ids the registry does not create get no title and stay out of fAllActions, though
            // GetCategoryActionIds still returns them for their fixed category.
            if (!action) continue;
            fTitles.Set(action->GetID(), action->GetTitle());
            fAllActions.Add(id);
        }
    }
}

void GmtActionTool::RebuildMasks() {
    fCategoryMasks.Clear();
    for (long bit = 1; bit <= kLastFixedCategory; bit <<= 1) {
        GTable<long> ids;
        GetCategoryActionIds(bit, ids);
        // Combines the bits, so repeated ids do no harm: 4859, listed under 0x10000 and 0x20000,
        // gets 0x30000, plus 1 if it is in fAllActions.
        for (long id : ids) fCategoryMasks.Set(id, fCategoryMasks.GetOr(id, 0) | bit);
    }
}

// 0x20000 is bit 17, which gives 18 categories, the user lists and all actions included.
long GmtActionTool::GetCategoryCount() {
    return GetCategoryIndex(kLastFixedCategory) + 1;
}

// Turns a single bit into its position, so 0x8 gives 3. A value that is not one single bit, such
// as 0x18, gives 0, the same answer as for bit 1.
long GmtActionTool::GetCategoryIndex(long bit) {
    for (long i = 0; i < 32; ++i)
        if ((1L << i) == bit) return i;
    return 0;
}

// A tool that already exists does not reload its lists, but it will save them to these paths when
// destroyed.
void SetActionToolListFiles(const GPathName& recent, const GPathName& favorites) {
    Settings().recentFile = recent;
    Settings().favoritesFile = favorites;
}

void SetRecentListFile(const GPathName& path) {
    Settings().recentFile = path;
}
void SetFavoritesListFile(const GPathName& path) {
    Settings().favoritesFile = path;
}

// Hands the range to the registry as well, so both use the same one. An existing tool filters
// category lists at once, but its masks change at the next rebuild, and its titles and fAllActions
// stay as constructed.
void SetActionToolIDFilter(const GRange& allowed) {
    Settings().filterOn = true;
    Settings().allowed = allowed;
    GOActionRegistry::SetActionIDFilter(allowed);
}
