#pragma once
// Version-1 profiles for the tests: keys given as texts, and a dump of a visitor table as
// short labels (class name without "GOV", with the arguments that matter).
#include <cxxabi.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "GOContentPostScript.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckColorType.h"
#include "GOVFamilies.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "VisitorClassName.h"

using Version1Keys = std::vector<std::pair<long, std::string>>;

inline void FillVersion1Profile(GmProfile& profile, const Version1Keys& keys) {
    profile.SetVersion(1, 0);
    for (const auto& [key, value] : keys) profile.Put(key, GString(value.c_str()));
}

// One label per visitor: "Op1", "Type(Text)", "CheckFontType@3" (a check at its level;
// "+signoff" when it allows sign-off), "ChangeSpotColor:log" / ":nolog" (a fix), and the
// inform and selection classes by name.
inline std::vector<std::string> DumpVersion1Table(const GOVTable& table) {
    std::vector<std::string> labels;
    for (size_t i = 0; i < table.GetVisitors().GetCount(); ++i) {
        const GOVisitorBase& v = *table.GetVisitors()[i];
        std::string label = ShortVisitorClassName(v);
        if (auto* op = dynamic_cast<const GOVSelectOperator*>(&v)) {
            label = "Op" + std::to_string(long(op->GetOperation()));
        } else if (auto* type = dynamic_cast<const GOVSelectType*>(&v)) {
            const GOObjectType& t = type->GetSelectedTypes();
            if (t == GOTextBase::GetClassType())
                label = "Type(Text)";
            else if (t == GOPathBase::GetClassType())
                label = "Type(Path)";
            else if (t == GOImageInterface::GetClassType())
                label = "Type(Image)";
            else if (t == (GOPSXObject::GetClassType() | GOInlinePS::GetClassType()))
                label = "Type(PostScript)";
            else
                label = "Type(?)";
        } else if (dynamic_cast<const GOVCheck*>(&v)) {
            if (auto* colour = dynamic_cast<const GOVCheckColorType*>(&v))
                label += "(" + std::to_string(colour->GetScope()) + "," + std::to_string(colour->GetColorKind()) + ")";
            label += "@" + std::to_string(int(v.GetWarningLevel()));
            if (v.GetAllowSignOff()) label += "+signoff";
        } else if (dynamic_cast<const GOVChange*>(&v) || dynamic_cast<const GOVRemove*>(&v)) {
            label += v.GetLogging() ? ":log" : ":nolog";
        }
        labels.push_back(label);
    }
    return labels;
}
