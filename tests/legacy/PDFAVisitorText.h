#pragma once
// Short texts of the visitors the PDF/A section of a version-2 profile builds, so that the
// tests compare whole lists with the arguments that matter.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "GADoc.h"
#include "GOPDFXSupport.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GpetVisitorList.h"
#include "VisitorClassName.h"

// "Name(a,b,...)" where Name is the class name without its "GOV" prefix and a, b, ... the
// visitor's stored settings in the order of their keys (PDF syntax: true, 12, (text), /Name,
// [...]); then for a check " W<level>", " S" when it allows sign-off and " st" when it has
// a shared status; for a change or remove " L" when it logs.
inline std::string PDFAVisitorText(const GOVisitorBase& v) {
    const std::string name = ShortVisitorClassName(v);
    GADoc doc;
    GOVisitorSettings settings{GOPDFDict(doc)};
    v.Save(settings);
    std::vector<long> keys;
    for (const GName& key : settings.GetDict().GetKeys()) {
        const std::string text = key.GetString();
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && end && *end == 0 && number < GOVisitorBase::kKeyActionID) keys.push_back(number);
    }
    std::sort(keys.begin(), keys.end());
    std::string args;
    for (long key : keys) {
        const GBuffer bytes = settings.GetDict().Get(key).Unparse();
        args += (args.empty() ? "" : ",") + std::string(bytes.GetData(), bytes.GetSize());
    }
    std::string text = name + (args.empty() ? "" : "(" + args + ")");
    if (v.GetType() == GOVisitorBase::kCheck) {
        text += " W" + std::to_string(int(v.GetWarningLevel()));
        if (v.GetAllowSignOff()) text += " S";
        if (const auto* part = dynamic_cast<const GOPDFXSupport::GOPartialPDFXCheck*>(&v);
            part && part->GetSharedPDFXCheckStatus())
            text += " st";
    } else if (v.GetType() == GOVisitorBase::kChange || v.GetType() == GOVisitorBase::kRemove) {
        if (v.GetLogging()) text += " L";
    }
    return text;
}

inline std::vector<std::string> PDFAListText(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(PDFAVisitorText(*v));
    return out;
}
