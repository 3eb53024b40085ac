#pragma once
#include <cstdint>
#include <vector>

#include "GmActionList.h"
#include "GmProfile.h"

// Builds profiles and action lists in code, the way the editors and the item framework
// fill them.
class ProfileBuilder {
public:
    // An action dictionary: action id under 100000 and integer settings under their keys.
    static GADict Action(const GmActionList& list, long actionID,
                         const std::vector<std::pair<long, long>>& settings = {});
    // A list of the given action ids, named, with one cosmetic group (action 4724) holding
    // the first `grouped` actions.
    static void FillActionList(GmActionList& list, const GString& name, const std::vector<long>& actionIDs,
                               long grouped = 0);

    // An item dictionary of a category: type id 100000, format version 100005 = 1,
    // severity 100004, and the given integer parameters.
    static GADict Item(GmProfile& profile, long typeID, long severity,
                       const std::vector<std::pair<long, long>>& params = {});

    // A current-format profile with two categories on (114, 115) holding one item each, a
    // third category (106) off with two items and two restrictions (one disabled, with data),
    // and one action list in each section 0, 1 and 2.
    static void FillSampleProfile(GmProfile& profile);
    // A version-2 profile: texts under numeric keys, an ICC entry (description under 9298,
    // stream under 9318) and action lists in the sections 36100 and 36101.
    static void FillVersion2Profile(GmProfile& profile);
};
