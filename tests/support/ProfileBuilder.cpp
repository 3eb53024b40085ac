/*
 * Fills profiles and action lists that the caller has already made, with fixed values. Each
 * dictionary is created from the list or from the profile's document, so it belongs with the
 * object that will hold it. The two profile fillers write the header entries first and then the
 * rest, and they pass each action list through FillActionList, and so through Action, before
 * inserting it.
 */
#include "ProfileBuilder.h"

#include "GAStream.h"

GADict ProfileBuilder::Action(const GmActionList& list, long actionID,
                              const std::vector<std::pair<long, long>>& settings) {
    GADict d = list.NewDict();
    d.PutInteger(100000, actionID);
    for (const auto& s : settings) d.PutInteger(s.first, s.second);
    return d;
}

void ProfileBuilder::FillActionList(GmActionList& list, const GString& name, const std::vector<long>& actionIDs,
                                    long grouped) {
    list.SetName(name);
    list.SetAuthor(GString("Test author"));
    // Each action carries twice its id under key 1, so action 1000 holds 2000 and a setting can be
    // matched to its action.
    for (long id : actionIDs) list.AddActionDict(Action(list, id, {{1, id * 2}}));
    // A count of zero or less adds no group. The count is not compared with actionIDs, so the
    // caller keeps it within the list.
    if (grouped > 0) {
        GADict group = Action(list, 4724);
        group.PutInteger(1, 0);        // location in the list
        group.PutInteger(2, grouped);  // number of children
        list.AddCosmeticsDict(group);
    }
}

GADict ProfileBuilder::Item(GmProfile& profile, long typeID, long severity,
                            const std::vector<std::pair<long, long>>& params) {
    GADict d(profile.GetDoc());
    d.PutInteger(100000, typeID);
    d.PutInteger(100005, 1);
    d.PutInteger(100004, severity);
    // The key is present with a null value, which differs from leaving it out.
    d.Put(100008, GAObject::Null());
    for (const auto& p : params) d.PutInteger(p.first, p.second);
    return d;
}

void ProfileBuilder::FillSampleProfile(GmProfile& profile) {
    profile.SetVersion(4, 2);
    profile.SetName(GString("Sample profile"));
    profile.SetAuthor(GString("Test author"));
    profile.SetCompany(GString(u"Pr\u00fcfhaus"));
    profile.SetDescription(GString("For tests"));
    profile.SetCategoryState(114, true);
    profile.PutProblemsInCategory(114, 0, Item(profile, 140, 0, {{9295, 1}}));
    profile.SetCategoryState(115, true);
    profile.PutProblemsInCategory(115, 0, Item(profile, 141, 0, {{2000, 1}, {2001, 0}}));
    profile.SetCategoryState(106, false);
    // This category is off yet still holds items, at positions 0 and 1.
    profile.PutProblemsInCategory(106, 0, Item(profile, 60, 1, {{31000, 5}}));
    profile.PutProblemsInCategory(106, 1, Item(profile, 61, 2));
    profile.SetCategoryRestrictionEnabled(106, 3, true);
    profile.SetCategoryRestrictionEnabled(106, 7, false);
    GADict vars(profile.GetDoc());
    vars.PutText("Enabled", GString("UseFonts"));
    profile.SetCategoryRestrictionData(106, 7, GName("Variables"), vars);

    const long sections[] = {0, 1, 2};
    for (long s : sections) {
        GmActionList list;
        // Section 1 gets "List 1" with actions 1001 and 2001, both inside the group; sections 0
        // and 2 have none.
        FillActionList(list, GString("List ") + GString(s), {1000 + s, 2000 + s}, s == 1 ? 2 : 0);
        profile.InsertActionList(s, 0, s == 2 ? -1 : 3, list);
    }
    // From here lists are addressed by section and position, so this must follow the loop that
    // inserts them.
    profile.EnableActionList(0, 0, false);
    GADict listVars(profile.GetDoc());
    listVars.PutText("Enabled", GString("RunChecks"));
    profile.GetActionListStream(1, 0).GetDict().Put("Variables", listVars);
}

void ProfileBuilder::FillVersion2Profile(GmProfile& profile) {
    profile.SetVersion(2, 15);
    profile.SetName(GString("Legacy"));
    profile.Put(2000, GString("0"));
    // This value is a buffer, while the entries around it are strings.
    profile.Put(2001, GBuffer("1"));
    profile.Put(2100, GString("13"));
    profile.Put(1034, GString("1"));
    profile.Put(1015, GString("1"));
    profile.Put(31004, GString("2.5"));
    profile.Put(9298, GString("Coated FOGRA39"));
    profile.Put(9318, GAStream(profile.GetDoc(), GBuffer("not really an ICC profile")));
    GmActionList checks;
    FillActionList(checks, GString("Legacy checks"), {3001});
    profile.InsertActionList(36101, 0, -1, checks);
    GmActionList fixes;
    FillActionList(fixes, GString("Legacy fixes"), {3002, 3003});
    profile.InsertActionList(36100, 0, -1, fixes);
}
