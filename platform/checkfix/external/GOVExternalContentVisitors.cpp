/*
 * Finds and takes out content that a PDF keeps outside itself or hands over as PostScript. The
 * document checks walk the whole object table or the collected file specifications and log one
 * finding for each hit, with the object number as "Object". The page visitors pass a selector to
 * GOVRemoveSelectedContent and log from the function it returns. Removing external streams takes
 * two steps that share fImagesRemoved: the page runs fill it, then EndVisit strips the keys and
 * uses the set to tell handled images from failures. Findings choose their message by
 * configuration index, so the order in each log definition matters.
 */
#include "GOVExternalContentVisitors.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GADoc.h"
#include "GOContentPostScript.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVRemoveSelectedContent.h"
#include "GOVChangedObjects.h"
#include "GOVExternalContentIDs.h"
#include "GOVFileSpecSupport.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVXMPSupport.h"
#include "GrRecordConfiguration.h"
#include "GOContentAs.h"

namespace {

// Detection and removal both go through this one list, so a key added here is reported and
// stripped alike.
const char* const kExternalKeys[] = {"/F", "/FFilter", "/FDecodeParms"};

// The external-data keys of a stream dictionary, joined by spaces ("" when none).
std::string ExternalKeys(QPDFObjectHandle dict) {
    std::string keys;
    // The order follows the list and not the dictionary: a stream with /FFilter and /F gives "/F
    // /FFilter".
    for (const char* key : kExternalKeys)
        if (dict.hasKey(key)) keys += (keys.empty() ? "" : " ") + std::string(key);
    return keys;
}

// Every stream of the document (none when the objects cannot be read).
std::vector<QPDFObjectHandle> AllStreams(QPDF& qpdf) {
    std::vector<QPDFObjectHandle> streams;
    // An exception ends the walk but keeps the streams gathered so far, so callers loop over what
    // there is and need no error path of their own.
    try {
        for (QPDFObjectHandle& object : qpdf.getAllObjects())
            if (object.isStream()) streams.push_back(object);
    } catch (const std::exception&) {
    }
    return streams;
}

// Whether the stream holds data of its own in the file (damaged data counts as none).
bool HasOwnData(QPDFObjectHandle stream) {
    try {
        // Raw data is what the file stores before any filter runs, so a stream counts as having
        // data even when its filter cannot be decoded. A stored length of 0 gives false.
        return stream.getRawStreamData()->getSize() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsSubtype(QPDFObjectHandle dict, const char* subtype) {
    // A missing /Subtype comes back as a null object, which fails isName, so getName is reached
    // for names only.
    QPDFObjectHandle value = dict.getKey("/Subtype");
    return value.isName() && value.getName() == subtype;
}

// A stream with external data and none of its own.
bool OnlyExternalData(QPDFObjectHandle stream) {
    // The test order matters: getDict needs a stream, and the data is read only once an external
    // key has been found.
    return stream.isStream() && !ExternalKeys(stream.getDict()).empty() && !HasOwnData(stream);
}

GrNamedValues ObjectValues(long long object, const std::string& name, const char* value) {
    GrNamedValues values;
    // The cast picks long as the value type; object numbers come in as long long from the file
    // specification uses and as int from qpdf.
    GrSetNamedValue(values, "Object", GrValue(long(object)));
    GrSetNamedValue(values, name.c_str(), GrValue(GString(value)));
    return values;
}

}  // namespace

// GOVCheckExternalStreams --------------------------------------------------------------------

GOVCheckExternalStreams::GOVCheckExternalStreams()
    : GOVStandardDocumentCheck(kGOVActionCheckExternalStreams, kStrTitleCheckExternalStreams) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckExternalStreams, kStrExternalStream, "Object", "Keys")

void GOVCheckExternalStreams::Visit(GODocument& document) {
    for (QPDFObjectHandle& stream : AllStreams(document.GetGADoc().GetQPDF())) {
        const std::string keys = ExternalKeys(stream.getDict());
        // Streams without external keys give an empty string and are passed over. The others are
        // reported whether or not they also hold data of their own.
        if (!keys.empty()) LogFinding(ObjectValues(stream.getObjectID(), "Keys", keys.c_str()));
    }
}

// GOVChangeRemoveExternalStreams -------------------------------------------------------------

GOVChangeRemoveExternalStreams::GOVChangeRemoveExternalStreams()
    : GOVContentVisitor(kGOVActionChangeRemoveExternalStreams, kStrTitleChangeRemoveExternalStreams) {}

// The order is fixed by use: index 0 is the default for LogFix in EndVisit, index 1 is asked for
// by number in RunPage.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVChangeRemoveExternalStreams, {kStrExternalDataDropped, {"Object", "Keys"}},
                              {kStrExternalImageUseRemoved, {"Object"}})

void GOVChangeRemoveExternalStreams::StartProcessing() {
    GOVStandardFix::StartProcessing();
    // The set belongs to one run. Object numbers left from an earlier document could match
    // unrelated images and make EndVisit skip them without logging a failure.
    fImagesRemoved.clear();
}

// Must run before EndVisit, which relies on the set filled here to know which images have lost
// their uses.
void GOVChangeRemoveExternalStreams::RunPage(GOVRunScope& scope) {
    GOVRemoveSelectedContent(*this, scope, [&](GOContentObject& object) {
        auto* image = GOContentAs<GOImageXObject>(&object);
        // An empty function leaves the object in the page. An image that has external keys but
        // also data of its own is kept, because EndVisit can mend it by dropping the keys.
        if (!image || !OnlyExternalData(image->GetStream())) return std::function<void()>();
        QPDFObjectHandle stream = image->GetStream();
        // The handle is captured by value since the local variable is gone when the function runs.
        // The work sits in the returned function, not in the selector, so that only a selected
        // object is recorded and logged.
        return std::function<void()>([this, stream] {
            // Number and generation together identify the object: 12 0 and 12 1 are different
            // entries. An image drawn on several pages is stored once but logged for each use
            // removed.
            fImagesRemoved.insert({stream.getObjectID(), stream.getGeneration()});
            GrNamedValues values;
            GrSetNamedValue(values, "Object", GrValue(long(stream.getObjectID())));
            LogCurrentObject(values, GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        });
    });
}

void GOVChangeRemoveExternalStreams::EndVisit(GODocument& document) {
    for (QPDFObjectHandle& stream : AllStreams(document.GetGADoc().GetQPDF())) {
        QPDFObjectHandle dict = stream.getDict();
        // Taken before the keys are removed, because the log entry below still has to name them.
        const std::string keys = ExternalKeys(dict);
        if (keys.empty()) continue;
        const bool ownData = HasOwnData(stream);
        // Three outcomes: a stream with data loses its keys, and so does a form without data. For
        // example, an image with /F and 0 bytes is skipped if a page lost it, and is a failure if
        // no page drew it. Any other empty stream, such as a font file, is a failure and keeps its
        // keys.
        if (!ownData && !IsSubtype(dict, "/Form")) {
            // Without data of its own the stream would be left empty; an image whose uses
            // went from the pages is dropped with the resources nothing names any more.
            if (IsSubtype(dict, "/Image") && fImagesRemoved.count({stream.getObjectID(), stream.getGeneration()}))
                continue;
            LogFixFailure(kStrExternalStreamNotMended, ObjectValues(stream.getObjectID(), "Keys", keys.c_str()));
            continue;
        }
        // All three keys are removed without asking which are present, since removing an absent
        // key does nothing in qpdf. The handle shares the stream's dictionary, so the document
        // itself changes.
        for (const char* key : kExternalKeys) dict.removeKey(key);
        LogFix(ObjectValues(stream.getObjectID(), "Keys", keys.c_str()));
    }
}

// GOVCheckReferenceXObjects ------------------------------------------------------------------

GOVCheckReferenceXObjects::GOVCheckReferenceXObjects()
    : GOVStandardDocumentCheck(kGOVActionCheckReferenceXObjects, kStrTitleCheckReferenceXObjects) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckReferenceXObjects, kStrReferenceXObject, "Object", "File")

void GOVCheckReferenceXObjects::Visit(GODocument& document) {
    for (QPDFObjectHandle& stream : AllStreams(document.GetGADoc().GetQPDF())) {
        QPDFObjectHandle dict = stream.getDict();
        // The mere presence of /Ref makes a finding; its type matters only for the file name
        // below.
        if (!IsSubtype(dict, "/Form") || !dict.hasKey("/Ref")) continue;
        QPDFObjectHandle ref = dict.getKey("/Ref");
        // A /Ref that is not a dictionary is still reported, with an empty "File".
        const std::string file = ref.isDictionary() ? GOVFileSpecName(ref.getKey("/F")) : "";
        LogFinding(ObjectValues(stream.getObjectID(), "File", file.c_str()));
    }
}

// GOVCheckFileSpecs --------------------------------------------------------------------------

GOVCheckFileSpecs::GOVCheckFileSpecs(long fileSpecType, long embeddedState)
    : GOVStandardDocumentCheck(kGOVActionCheckFileSpecs, kStrTitleCheckFileSpecs),
      fFileSpecType(fileSpecType),
      fEmbeddedState(embeddedState) {}

// Visit picks these by index: 0 for embedding that is forbidden, 1 for external files that are
// forbidden, 2 for external files named outside a reference XObject.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckFileSpecs, {kStrFileSpecEmbeds, {"Object", "File"}},
                              {kStrFileSpecExternal, {"Object", "File"}},
                              {kStrFileSpecExternalOutsideReference, {"Object", "File"}})

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFileSpecs, GOVField<&GOVCheckFileSpecs::fFileSpecType>(1, "FileSpecType"),
                          GOVField<&GOVCheckFileSpecs::fEmbeddedState>(2, "EmbeddedState"))

void GOVCheckFileSpecs::Visit(GODocument& document) {
    if (fFileSpecType != GOCheckFileSpecEnums::kFileSpecDictionary &&
        fFileSpecType != GOCheckFileSpecEnums::kFileSpecString)
        return;  // a type this check does not know finds nothing
    const bool wantDictionaries = fFileSpecType == GOCheckFileSpecEnums::kFileSpecDictionary;
    for (GOVFileSpecUse use : GOVCollectFileSpecs(document.GetGADoc().GetQPDF())) {
        // The collection holds only dictionaries and strings, so this one test splits it
        // completely: what is not a dictionary is a string.
        if (use.spec.isDictionary() != wantDictionaries) continue;
        size_t configuration = 0;
        switch (fEmbeddedState) {
            case GOCheckFileSpecEnums::kEmbeddingForbidden:
                // /RF alone is enough for a finding. A string cannot have either key, so this rule
                // reports nothing when the string type is set.
                if (!use.spec.isDictionary() || (!use.spec.hasKey("/EF") && !use.spec.hasKey("/RF"))) continue;
                configuration = 0;
                break;
            case GOCheckFileSpecEnums::kExternalOnlyInReferenceXObjects:
                // A specification used both by a /Ref and by another position, say an /AF array,
                // has both flags set and is reported. One used by /Ref alone is allowed.
                if (GOVFileSpecEmbeds(use.spec) || !use.elsewhere) continue;
                configuration = 2;
                break;
            case GOCheckFileSpecEnums::kExternalForbidden:
                if (GOVFileSpecEmbeds(use.spec)) continue;
                configuration = 1;
                break;
            default:
                return;  // a rule this check does not know finds nothing
        }
        const std::string file = GOVFileSpecName(use.spec);
        // "Object" is the specification's own number when it is indirect, otherwise that of the
        // object holding it.
        LogFinding(ObjectValues(use.object, "File", file.c_str()),
                   configuration < GetNumLoggingConfigurations() ? GetLoggingConfiguration(configuration) : nullptr);
    }
}

// GOVCheckFileSpecKeys -----------------------------------------------------------------------

GOVCheckFileSpecKeys::GOVCheckFileSpecKeys()
    : GOVStandardDocumentCheck(kGOVActionCheckFileSpecKeys, kStrTitleCheckFileSpecKeys) {}

// Indexes 1 and 2 are asked for by number in Visit; the missing-keys finding uses the default,
// index 0.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckFileSpecKeys, {kStrFileSpecKeysMissing, {"Object", "File", "Missing"}},
                              {kStrFileSpecRelationshipMissing, {"Object", "File"}},
                              {kStrEmbeddedFileNotPDFA, {"Object", "File", "Reason"}})

namespace {

const char* const kEmbeddedFilePDFAIdNs = "http://www.aiim.org/pdfa/ns/id/";

// Why the file embedded by this file specification dictionary is not PDF/A-1 or PDF/A-2 ("" when it
// is one): it must be a PDF that opens and whose metadata identifies part 1 or 2.
std::string NotPDFA12(QPDFObjectHandle spec) {
    QPDFObjectHandle ef = spec.getKey("/EF");
    QPDFObjectHandle file;
    // The stream under /F is taken first, and /UF is looked at only when /F holds no stream.
    for (const char* key : {"/F", "/UF"})
        if (ef.getKey(key).isStream()) {
            file = ef.getKey(key);
            break;
        }
    if (!file.isStream()) return std::string();  // nothing embedded: the keys' rule speaks
    std::string data;
    try {
        // The data must be fully decoded here, unlike in HasOwnData, because the bytes are
        // searched and parsed as a PDF.
        std::shared_ptr<Buffer> bytes = file.getStreamData(qpdf_dl_all);
        data.assign(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    } catch (const std::exception&) {
        return "its data cannot be decoded";
    }
    const size_t header = data.find("%PDF-");
    // The header may start at offset 0 to 1024; at 1025 the file is refused before a parser is set
    // up.
    if (header == std::string::npos || header > 1024) return "it is not a PDF file";
    try {
        QPDF embedded;
        // Otherwise qpdf would print its warnings about the embedded file to the error stream.
        embedded.setSuppressWarnings(true);
        // qpdf reads from this memory without copying it, so data must outlive embedded; it does,
        // being declared earlier.
        embedded.processMemoryFile("embedded file", data.data(), data.size());
        // Reached only for files that open with an empty password. One that needs a password
        // throws above and gets the last reason instead.
        if (embedded.isEncrypted()) return "it is encrypted";
        QPDFObjectHandle metadata = embedded.getRoot().getKey("/Metadata");
        if (!metadata.isStream()) return "it has no metadata identifying a PDF/A part";
        std::shared_ptr<Buffer> packet = metadata.getStreamData(qpdf_dl_all);
        GString part;
        GOVXMPSupport::GetProperty(GBuffer(packet->getBuffer(), packet->getSize()), kEmbeddedFilePDFAIdNs, "part",
                                   part);
        const std::string claimed = part.GetUTF8();
        // The text must match exactly. "2" passes, "3" gives "it claims PDF/A part 3", and a
        // missing property gives the reason without a number.
        if (claimed == "1" || claimed == "2") return std::string();
        return claimed.empty() ? "its metadata identifies no PDF/A part" : "it claims PDF/A part " + claimed;
    } catch (const std::exception&) {
        return "it cannot be read as a PDF file";
    }
}

}  // namespace

void GOVCheckFileSpecKeys::Visit(GODocument& document) {
    GString part;
    GOVXMPSupport::GetDocumentProperty(document, kEmbeddedFilePDFAIdNs, "part", part);
    // A missing or non-numeric part becomes 0, so such a document follows the PDF/A-2 branch; "3"
    // and "4" follow the relationship branch.
    const bool relationship = std::atol(part.GetUTF8().c_str()) >= 3;
    for (GOVFileSpecUse use : GOVCollectFileSpecs(document.GetGADoc().GetQPDF())) {
        if (!use.spec.isDictionary() || !use.spec.hasKey("/EF")) continue;
        const std::string file = GOVFileSpecName(use.spec);
        std::string missing;
        // A key whose value is not a string counts as missing. Adding 1 skips the slash, so with
        // both absent the log says "F UF".
        for (const char* key : {"/F", "/UF"})
            if (!use.spec.getKey(key).isString()) missing += (missing.empty() ? "" : " ") + std::string(key + 1);
        if (!missing.empty()) {
            GrNamedValues values = ObjectValues(use.object, "File", file.c_str());
            GrSetNamedValue(values, "Missing", GrValue(GString(missing.c_str())));
            LogFinding(values);
        }
        // Independent of the finding above: a specification lacking /UF and /AFRelationship gives
        // two findings.
        if (relationship && !use.spec.getKey("/AFRelationship").isName())
            LogFinding(ObjectValues(use.object, "File", file.c_str()),
                       GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        if (relationship) continue;  // PDF/A-3 and later embed files of any kind
        const std::string reason = NotPDFA12(use.spec);
        if (reason.empty()) continue;
        GrNamedValues values = ObjectValues(use.object, "File", file.c_str());
        GrSetNamedValue(values, "Reason", GrValue(GString(reason.c_str())));
        LogFinding(values, GetNumLoggingConfigurations() > 2 ? GetLoggingConfiguration(2) : nullptr);
    }
}

// GOVRemovePSX -------------------------------------------------------------------------------

GOVRemovePSX::GOVRemovePSX() : GOVContentVisitor(kGOVActionRemovePSX, 1, kStrTitleRemovePSX, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVRemovePSX, {kStrPostScriptXObjectRemoved, {}}, {kStrInlinePostScriptRemoved, {}})

void GOVRemovePSX::RunPage(GOVRunScope& scope) {
    GOVRemoveSelectedContent(*this, scope, [&](GOContentObject& object) {
        // Worked out before the removal and captured, because the message depends on which kind of
        // PostScript was selected.
        const bool inlinePS = GOContentAs<GOInlinePS>(&object) != nullptr;
        if (!inlinePS && !GOContentAs<GOPSXObject>(&object)) return std::function<void()>();
        return std::function<void()>(
            [this, inlinePS] { LogCurrentObject(GrNamedValues(), inlinePS ? GetLoggingConfiguration(1) : nullptr); });
    });
}

// GOVChangeRemoveFormPostScript --------------------------------------------------------------

GOVChangeRemoveFormPostScript::GOVChangeRemoveFormPostScript()
    : GOVWholeDocumentChange(kGOVActionChangeRemoveFormPostScript, 1, kStrTitleChangeRemoveFormPostScript,
                             kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveFormPostScript, kStrFormPostScriptRemoved, "Object")

void GOVChangeRemoveFormPostScript::Visit(GODocument& document) {
    QPDF& pdf = document.GetGADoc().GetQPDF();
    std::vector<QPDFObjectHandle> objects;
    try {
        objects = pdf.getAllObjects();
    } catch (const std::exception&) {
        return;  // an unreadable cross-reference table: nothing to walk
    }
    std::vector<std::string> changed;
    for (QPDFObjectHandle& object : objects) {
        // The try block is inside the loop so that one damaged object does not stop the forms
        // after it from being changed.
        try {
            // Streams are always indirect objects: the top-level walk reaches every form.
            if (!object.isStream()) continue;
            QPDFObjectHandle dict = object.getDict();
            QPDFObjectHandle subtype = dict.getKey("/Subtype");
            if (!subtype.isName() || subtype.getName() != "/Form") continue;
            // A form of /Subtype2 /PS holds PostScript itself: its uses go with the PostScript
            // XObjects (GOVRemovePSX), it is not made a form of PDF content here.
            QPDFObjectHandle subtype2 = dict.getKey("/Subtype2");
            if (subtype2.isName() && subtype2.getName() == "/PS") continue;
            // Keeps untouched forms out of the list, so that only real changes are logged.
            if (!dict.hasKey("/PS")) continue;
            dict.removeKey("/PS");
            changed.push_back("object " + std::to_string(object.getObjectID()));
        } catch (const std::exception&) {
            // A damaged object is left to the checks.
        }
    }
    // Called once after the walk, with entries such as "object 12".
    GOVLogChangedObjects(*this, pdf, changed);
}
