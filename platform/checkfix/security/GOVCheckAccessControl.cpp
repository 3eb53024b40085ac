/*
 * Tests a document against up to four access rules, picked by the bits of fRules, and logs each
 * breach with the rule's name and details. Visit addresses the logging configurations by number, 0
 * to 3, so its numbers must match the order in which LogConfiguration creates them. The rules run
 * one after another inside a single try block: an exception skips the remaining ones but keeps the
 * findings already logged.
 */
#include "GOVCheckAccessControl.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GODocument.h"
#include "GOVDocumentProperties.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

namespace {

// The crypt filters other than /Identity a stream's dictionary names.
std::vector<std::string> AccessCryptFilters(QPDFObjectHandle dict) {
    // Filters and parameters are paired by position. With /Filter [/Crypt /FlateDecode] and
    // /DecodeParms [<< /Name /StdCF >> null], entry 0 yields "StdCF" and entry 1 is skipped.
    std::vector<std::string> out;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    // Gives null when the parameters are no array or a shorter one than the filters, so such an
    // entry counts as having no parameters.
    auto at = [](QPDFObjectHandle array, int i) {
        return array.isArray() && i < array.getArrayNItems() ? array.getArrayItem(i) : QPDFObjectHandle::newNull();
    };
    // A filter outside an array is handled as one entry; an absent /Filter is null, fails the name
    // test below and leaves the result empty.
    const int n = filter.isArray() ? filter.getArrayNItems() : 1;
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle f = filter.isArray() ? filter.getArrayItem(i) : filter;
        if (!f.isName() || f.getName() != "/Crypt") continue;
        QPDFObjectHandle p = filter.isArray() ? at(parms, i) : parms;
        QPDFObjectHandle name = p.isDictionary() ? p.getKey("/Name") : QPDFObjectHandle::newNull();
        // A /Crypt filter without a /Name means /Identity, which passes data through unchanged and
        // is not reported.
        const std::string cf = name.isName() ? name.getName() : std::string("/Identity");
        if (cf != "/Identity") out.push_back(cf.substr(1));
    }
    return out;
}

}  // namespace

GOVCheckAccessControl::GOVCheckAccessControl(long rules)
    : GOVStandardDocumentCheck(kGOVActionCheckAccessControl, kStrTitleCheckAccessControl), fRules(rules) {}

void GOVCheckAccessControl::LogConfiguration() {
    for (int32_t id : {kStrDocumentEncrypted, kStrPermsKey, kStrPrintingNotPermitted, kStrCryptFilter})
        GOVNewConfiguration(*this, id, {"Rule", "Details"});
}

void GOVCheckAccessControl::Visit(GODocument& document) {
    auto log = [&](size_t configuration, const char* rule, const std::string& details) {
        GrNamedValues values;
        GrSetNamedValue(values, "Rule", GrValue(GString(rule)));
        GrSetNamedValue(values, "Details", GrValue(GString(details.c_str())));
        LogFinding(values,
                   configuration < GetNumLoggingConfigurations() ? GetLoggingConfiguration(configuration) : nullptr);
    };
    QPDF& q = document.GetGADoc().GetQPDF();
    try {
        QPDFObjectHandle trailer = q.getTrailer();
        if ((fRules & kEncryption) && (q.isEncrypted() || trailer.hasKey("/Encrypt"))) {
            QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
            QPDFObjectHandle filter = encrypt.isDictionary() ? encrypt.getKey("/Filter") : QPDFObjectHandle();
            log(0, "encryption", "security handler " + (filter.isName() ? filter.getName().substr(1) : "unknown"));
        }
        if (fRules & kPermsEntries) {
            QPDFObjectHandle perms = q.getRoot().getKey("/Perms");
            if (perms.isDictionary())
                for (const std::string& key : perms.getKeys())
                    if (key != "/DocMDP" && key != "/UR3") log(1, "permissions", "entry " + key.substr(1));
        }
        // IsGranted answers true for an unencrypted document, so this rule can only report an
        // encrypted one.
        if ((fRules & kPrinting) && !GOVCheckDocPermissions::IsGranted(document, GOVCheckDocPermissions::kPrint))
            log(2, "printing", "the security settings do not permit printing");
        // Goes through all objects of the file, not just those that pages use, and logs one
        // finding per crypt filter entry, so a stream with two such entries gives two.
        if (fRules & kCryptFilters)
            for (QPDFObjectHandle object : q.getAllObjects()) {
                if (!object.isStream()) continue;
                for (const std::string& cf : AccessCryptFilters(object.getDict()))
                    log(3, "crypt filter",
                        "object " + std::to_string(object.getObjectID()) + " decoded through crypt filter " + cf);
            }
    } catch (const std::exception&) {
        // A document whose objects cannot be read reports what was found before.
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckAccessControl, GOVField<&GOVCheckAccessControl::fRules>(1, "Rules"))
