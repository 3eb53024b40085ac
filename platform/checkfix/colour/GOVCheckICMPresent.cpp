/*
 * Gathers the ICC profile streams a document refers to and logs one finding with their number and
 * descriptions. Visit looks in three places in turn and hands each candidate to AddProfile, which
 * uses one shared set of object identities to take a stream only once. Description then asks
 * Little CMS for the readable name. A document without profiles gets no finding.
 */
#include "GOVCheckICMPresent.h"

#include <set>

#include <lcms2.h>
#include <qpdf/QPDF.hh>

#include "GAStreamLimits.h"
#include "GException.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GrRecordConfiguration.h"

namespace {
// The description of the ICC data of a stream (empty when the data are no ICC profile).
std::string Description(QPDFObjectHandle stream) {
    // Stays empty on each failure path, so the caller can tell a profile without a name from one
    // it can list.
    std::string text;
    try {
        // Decoded under the stream limits: stacked filters could expand without bound.
        std::string data;
        if (!GADecodeStreamBounded(stream, qpdf_dl_generalized, data)) return text;
        cmsHPROFILE profile = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
        if (!profile) return text;
        char buffer[256] = {0};
        // Little CMS falls back to another language when the profile has no US English text, and
        // cuts a longer text to fit the buffer with its final zero.
        if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", buffer, sizeof buffer) > 0) text = buffer;
        cmsCloseProfile(profile);
    } catch (const std::exception&) {
        // Undecodable data, or data past the limits: counted, without a description.
    }
    return text;
}

void AddProfile(QPDFObjectHandle stream, std::set<QPDFObjGen>& seen, std::vector<std::string>& names) {
    // The stream enters the set before it is described, so an unreadable profile still counts. One
    // profile used by an output intent and three colour spaces counts once and is named once.
    if (!stream.isStream() || !seen.insert(stream.getObjGen()).second) return;
    const std::string name = Description(stream);
    if (!name.empty()) names.push_back(name);
}
}  // namespace

GOVCheckICMPresent::GOVCheckICMPresent() : GOVDefaultCheck(kGOVActionCheckICMPresent, 1, kStrTitleCheckICMPresent) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckICMPresent::LogConfiguration() {
    GOVNewConfiguration(*this, kStrICMPresent, {"ICCProfiles", "ICCNames"});
}

void GOVCheckICMPresent::Visit(GODocument& document) {
    std::set<QPDFObjGen> seen;
    std::vector<std::string> names;
    try {
        QPDF& pdf = document.GetGADoc().GetQPDF();
        QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
        if (intents.isArray())
            for (auto& intent : intents.aitems())
                if (intent.isDictionary()) AddProfile(intent.getKey("/DestOutputProfile"), seen, names);
        // Every ICC-based colour space of the file, wherever it is used.
        for (auto& object : pdf.getAllObjects()) {
            // Only indirect objects are listed here, so an array written directly inside a
            // dictionary needs the page loop below. The length test protects the read of item 1.
            if (!object.isArray() || object.getArrayNItems() < 2) continue;
            QPDFObjectHandle family = object.getArrayItem(0);
            if (family.isName() && family.getName() == "/ICCBased") AddProfile(object.getArrayItem(1), seen, names);
        }
        // Direct colour-space arrays in resource dictionaries of the pages.
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            QPDFObjectHandle spaces = page.getKey("/Resources").getKey("/ColorSpace");
            if (!spaces.isDictionary()) continue;
            for (auto& entry : spaces.ditems())
                if (entry.second.isArray() && entry.second.getArrayNItems() >= 2 &&
                    entry.second.getArrayItem(0).isNameAndEquals("/ICCBased"))
                    AddProfile(entry.second.getArrayItem(1), seen, names);
        }
    } catch (...) {
        GRethrowAsGException();
    }
    // Tests the set and not the names: three profiles of which one has no description give
    // ICCProfiles 3 and two names.
    if (seen.empty()) return;
    GString list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) list += GString(", ");
        list += GString(names[i].c_str());
    }
    GrNamedValues values;
    GrSetNamedValue(values, "ICCProfiles", GrValue(long(seen.size())));
    GrSetNamedValue(values, "ICCNames", GrValue(list));
    LogCurrentObject(values);
}
