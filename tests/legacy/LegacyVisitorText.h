#pragma once
// Visitors of the version-2 builders as text, for the tests that compare the compiled
// programmes with the rows written by hand.
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "GContainers.h"
#include "GException.h"
#include "GOPDFXSupport.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetVisitorList.h"
#include "VisitorClassName.h"

// "GOVCheckFoo(1 true)": the class and the settings the visitor stores (keys 1, 2, …), then
// for a check " W<level>" and " S" when it allows sign-off, for a change or removal " L"
// when it logs, " F" when it holds the given check status and " V" when it holds the given
// version-change status.
inline std::string DescribeLegacyVisitor(const GOVisitorBase& visitor, const GSmartPtr<bool>& checkStatus = nullptr,
                                         const GSmartPtr<bool>& versionStatus = nullptr) {
    std::string text = VisitorClassName(visitor);
    std::string args;
    try {
        GmProfile store;
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        visitor.Save(settings);
        for (long key = 1; key <= 16; ++key) {
            const GAObject value = settings.GetDict().Get(GAKey(key));
            if (value.IsNull()) continue;
            args += (args.empty() ? "" : " ") + value.Unparse().Str();
        }
    } catch (const GException&) {
        // A visitor holding objects of another document cannot store its settings in a new
        // store (the device-colour change with its colour spaces).
        args = "objects";
    }
    text += "(" + args + ")";
    if (visitor.GetType() == GOVisitorBase::kCheck)
        text += " W" + std::to_string(visitor.GetWarningLevel()) + (visitor.GetAllowSignOff() ? " S" : "");
    if (visitor.GetType() == GOVisitorBase::kChange || visitor.GetType() == GOVisitorBase::kRemove)
        text += visitor.GetLogging() ? " L" : "";
    if (auto* partial = dynamic_cast<const GOPDFXSupport::GOPartialPDFXCheck*>(&visitor))
        if (checkStatus && partial->GetSharedPDFXCheckStatus() == checkStatus) text += " F";
    if (auto* change = dynamic_cast<const GOPDFXVersionSupport::GOPartialPDFXVersionChange*>(&visitor))
        if (versionStatus && change->GetSharedLogVersionChangeStatus() == versionStatus) text += " V";
    return text;
}

inline std::vector<std::string> DescribeLegacyList(GpetVisitorList& list, const GSmartPtr<bool>& checkStatus = nullptr,
                                                   const GSmartPtr<bool>& versionStatus = nullptr) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list))
        out.push_back(DescribeLegacyVisitor(*v, checkStatus, versionStatus));
    return out;
}
