/*
 * Keeps a report PDF's extra data in one private dictionary of the document catalog and reads it
 * back. The writers reach that dictionary through GetPrivateCatalogDict, which makes it on first
 * need, so they can run in any order, each replacing its own entries. Extraction goes the other
 * way: it opens a file, looks the dictionary up without making it, and copies one stream out. The
 * other functions build the application's name and version text and turn a host information item
 * into display strings.
 */
#include "GrReportPDFData.h"

#include <cstring>

#include "GAStream.h"
#include "GAString.h"
#include "GDateTime.h"
#include "GODocument.h"
#include "GScopeExit.h"
#include "GStream.h"
#include "GflFlavorData.h"
#include "GrRDBChain.h"
#include "GrValueFileInfo.h"
#include "GrValueSupport.h"

const char* const kGrPrivateCatalogKey = "QVZL:Brenmoor";

namespace {

const char* const kReportDatabase = "ReportDatabase";
const char* const kSignOffDatabase = "SignOffDatabase";

}  // namespace

GADict GetPrivateCatalogDict(GADoc doc) {
    GADict catalog = doc.GetCatalog();
    GADict privateDict;
    if (catalog.GetDict(kGrPrivateCatalogKey, privateDict)) return privateDict;
    // Hooked into the catalog before it is returned, so what callers put through the handle
    // belongs to the document without a further step.
    privateDict = GADict(doc, GAPersistentObject::kIndirect);
    catalog.Put(kGrPrivateCatalogKey, privateDict);
    return privateDict;
}

GAArray GetSignOffDatabaseArray(GADoc doc) {
    GADict privateDict = GetPrivateCatalogDict(doc);
    GAArray array;
    if (privateDict.GetArray(kSignOffDatabase, array)) return array;
    // Asking for the array is itself a change: a document without one has an empty array
    // afterwards.
    array = GAArray(doc, GAPersistentObject::kIndirect);
    privateDict.Put(kSignOffDatabase, array);
    return array;
}

void SaveReportDatabasesToPDF(GADoc doc, GrRDBChain* chain) {
    if (!chain) return;
    GAObject reportDatabase;
    GAObject signOffDatabase;
    // An object that SaveAll leaves invalid or null is skipped below. The dictionary is fetched
    // regardless, so it exists after this call even when neither database was stored.
    chain->SaveAll(doc, reportDatabase, signOffDatabase);
    GADict privateDict = GetPrivateCatalogDict(doc);
    if (reportDatabase.IsValid() && !reportDatabase.IsNull()) privateDict.Put(kReportDatabase, reportDatabase);
    if (signOffDatabase.IsValid() && !signOffDatabase.IsNull()) privateDict.Put(kSignOffDatabase, signOffDatabase);
}

void WriteFileInfoToPDF(GADoc doc, const GODocument& described, const GPathName& diPath,
                        const GPathName& relativePath) {
    GrValueFileInfo info(described, GRange());
    if (!diPath.IsEmpty()) info.SetDIPath(diPath.GetDIPathString());
    if (!relativePath.IsEmpty()) info.SetRelativeDIPath(relativePath.GetDIPathString());
    // The whole entry is replaced: a path given in an earlier call is not carried over when this
    // call passes an empty one.
    GetPrivateCatalogDict(doc).Put("FileInfo", info.ToGAObject(doc));
}

void WriteRelativeFileInfoToPDF(GADoc doc, const GODocument& described, const GPathName& relativePath) {
    WriteFileInfoToPDF(doc, described, GPathName(), relativePath);
}

void WriteReportingApplicationToPDF(GADoc doc, const GString& engine) {
    GADict privateDict = GetPrivateCatalogDict(doc);
    privateDict.Put("PreflightEngine", GAString(doc, engine, GAPersistentObject::kDirect));
    GString application;
    // The text is appended to, so the string has to start out empty.
    GetApplicationNameAndCompleteVersion(application);
    privateDict.Put("ReportingApplication", GAString(doc, application, GAPersistentObject::kDirect));
}

void GetApplicationNameAndCompleteVersion(GString& text) {
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    text += flavor.GetApplicationName();
    text += GString(" ") + flavor.GetCompleteVersionString();
}

void GetApplicationNameAndVersion(GString& text) {
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    text += flavor.GetApplicationName();
    text += GString(" ") + flavor.GetVersionString();
}

bool GetPreflightHostInfo(const GrReportItem& item, GString& hostAppName, GString& engineFlavor,
                          GString& extendedEngineFlavor, GString& dateText, GBuffer& date) {
    static const GName kHost("HostAppName");
    static const GName kFlavor("EngineFlavor");
    static const GName kExtended("ExtendedEngineFlavor");
    static const GName kDate("PreflightDateTime");
    // An extended flavour alone does not count as found, yet the outputs below are filled whatever
    // the result.
    const bool found = GrValueSupport::HasValue(item, kHost, 0) || GrValueSupport::HasValue(item, kFlavor, 0) ||
                       GrValueSupport::HasValue(item, kDate, 0);
    hostAppName = GrValueSupport::GetStringValue(item, kHost, 0);
    engineFlavor = GrValueSupport::GetStringValue(item, kFlavor, 0);
    date = GrValueSupport::GetBufferValue(item, kDate, 0);
    extendedEngineFlavor = GrValueSupport::GetStringValue(item, kExtended, 0);
    GDateTime when(true);
    // Only a result of exactly 1 is taken as a parsed PDF date; anything else falls back to the
    // raw bytes.
    if (when.SetFromPDFDateTime(date) == 1) {
        dateText = when.GetDateAsString(false, GString(), GString());
    } else {
        // The raw text, up to its first NUL and never beyond the buffer's end.
        const std::string& raw = date.Str();
        dateText = GString(raw.substr(0, std::strlen(raw.c_str())).c_str());
    }
    // Done last, after both texts are read; the result was settled earlier, so a flavour cleared
    // here still counts as found.
    if (hostAppName == engineFlavor) engineFlavor.Clear();
    return found;
}

bool ExtractReportDatabaseFromPDF(const GPathName& pdf, const GPathName& output, const GName& key) {
    GADoc doc(pdf);
    // Declared before the dictionary, the entry and the streams, so those are destroyed first and
    // the close follows, on every return and when an exception passes through.
    auto closeDoc = GScopeExit([&] { doc.Close(); });
    GADict privateDict;
    // Looked up directly, because GetPrivateCatalogDict would add the dictionary to a file that is
    // only being read.
    if (!doc.GetCatalog().GetDict(kGrPrivateCatalogKey, privateDict)) return false;
    GAObject entry = privateDict.Get(key);
    if (!entry.IsStream()) return false;
    GAStream stream(entry);
    GAObject version = stream.GetDict().Get("Version");
    // Compared as a real number, so 2 and 2.0 both pass, while a missing or non-numeric version is
    // refused. The output file is opened only after this test, so a refusal does not touch it.
    if (!version.IsNumber() || version.GetReal() != 2.0) return false;
    std::unique_ptr<GInStream> in = stream.CreateStream(true);
    GFileOutStream out(output, false);
    GStreamSupport::CopyStream(*in, out);
    out.Close();
    return true;
}
