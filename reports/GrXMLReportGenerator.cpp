/*
 * Writes the findings of a run to an XML file through libxml2, starting with an inline type
 * definition chosen by format version. WriteReport drives everything: it sorts the items, opens
 * the file, writes the counts and then one PreflightResultEntry per item, calling the format's
 * overrides for constants and occurrences. Objects get a Location from their logged rectangle or,
 * failing that, from the page of the processed document, looked up through a page cache made on
 * first use. All output goes through fWriter, which is bound to a libxml2 writer only while
 * WriteReport runs, so the writing methods must not be called outside it.
 */
#include "GrXMLReportGenerator.h"

#include <cmath>
#include <libxml/xmlwriter.h>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOAnnotation.h"
#include "GRange.h"
#include "GStringPool.h"
#include "GlxErrorSupport.h"
#include "GrLimitedReportDatabase.h"
#include "GrObjectID.h"
#include "GrReportDatabase.h"
#include "GrRecordConfiguration.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"
#include "GrValueFileInfo.h"
#include "GrValueSupport.h"

namespace {

// Upper limit on the pages SetPageRange expands for one range; a range with a larger count is
// dropped whole, not cut short.
constexpr int64_t kMaxListedColorPages = 1000000;

// Only the pointer type changes, nothing is converted. libxml2 takes its strings as UTF-8, so s
// must already be UTF-8, as the plain ASCII names in kDTD are.
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// libxml2 calls whose failure ends the report.
int Check(int result, const char* operation) {
    return GlxWriter::Check(result, operation);
}

// Rejects boxes with a NaN or infinite edge and boxes whose edges are reversed. Zero width or
// height passes, so a box from 10 to 10 in x, such as that of a vertical line, still counts.
bool IsUsableBox(const GRect& box) {
    return std::isfinite(box.left) && std::isfinite(box.bottom) && std::isfinite(box.right) && std::isfinite(box.top) &&
           box.Width() >= 0 && box.Height() >= 0;
}

// Unbinds the writer and frees the libxml2 writer when the report ends, also on failure.
class WriterScope {
public:
    WriterScope(GlxWriter& writer, xmlTextWriterPtr raw) : fWriter(writer), fRaw(raw) { fWriter.Bind(raw); }
    ~WriterScope() {
        // Unbinding comes first so that fWriter never refers to a freed writer. Freeing the
        // libxml2 writer also flushes and closes the output file.
        fWriter.Unbind();
        xmlFreeTextWriter(fRaw);
    }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;

private:
    GlxWriter& fWriter;
    xmlTextWriterPtr fRaw;
};

}  // namespace

GrXMLReportGenerator::GrXMLReportGenerator(GrRDBChain* chain, const GADoc& doc, const GPathName& outputPath)
    : GrReportGenerator(chain), fOutputPath(outputPath) {
    // With an invalid document fDocument stays null, and locations then come from the logged
    // rectangles and page indices alone.
    if (doc.IsValid()) fDocument = std::make_unique<GODocument>(doc, false);
    GetLimitedReportDatabase().SetAllReportItemLimits(-1);
}

GrXMLReportGenerator::GrXMLReportGenerator(GrReportDatabase* database, const GADoc& doc, const GPathName& outputPath)
    : GrReportGenerator(database), fOutputPath(outputPath) {
    if (doc.IsValid()) fDocument = std::make_unique<GODocument>(doc, false);
    GetLimitedReportDatabase().SetAllReportItemLimits(-1);
}

GrXMLReportGenerator::~GrXMLReportGenerator() {
    // The cache was given a raw pointer to fDocument, so it has to go before the document does.
    fPageCache.reset();
    fDocument.reset();
}

namespace {

// The report kinds the type definition admits: the fifteen report kinds, and the kinds of
// signed-off items, layers and log lines, which reports list as well.
#define GR_XML_ENTRY_TYPES                                                                                     \
    "(Custom|Fix|Check|Failure|FontInfo|ColorInfo|InkInfo|ImageInfo|OPIInfo|ColourRetouchInfo|GeneralDocInfo|" \
    "EngineFlavorInfo|PageBoxInfo|OutputIntentInfo|AnticipatedFailure|SignOff|LayerInfo|Log)"

// The declarations of both formats in their order: versions (bit 1 version 1, bit 2
// version 2), attribute list or element, name, content.
struct DTDEntry {
    unsigned versions;
    bool attlist;
    const char* name;
    const char* content;
};

// The table order is the order of the declarations in the file. Elements whose content differs
// between the formats appear twice: PreflightResultEntry admits Location elements after its
// messages in version 1, while version 2 puts them inside Instance. A change to what the
// generators write needs the matching row changed here, or the report no longer conforms to its
// own type definition.
const DTDEntry kDTD[] = {
    {3, false, "BaseString", "(#PCDATA)"},
    {3, false, "CertifiedInfo", "(ProfilePool?, Session*)"},
    {3, false, "CertifiedProfile", "(ProfileName)"},
    {3, false, "CertifiedProfileRef", "EMPTY"},
    {3, true, "CertifiedProfileRef", "\n   refID CDATA #REQUIRED"},
    {3, false, "City", "(#PCDATA)"},
    {1, false, "ConstantPairs", "(ConstantPair*)"},
    {1, false, "ConstantPair", "(ConstantName, ConstantValue)"},
    {1, false, "ConstantName", "(#PCDATA)"},
    {1, false, "ConstantValue", "(#PCDATA)"},
    {2, false, "Const", "(#PCDATA)"},
    {2, true, "Const", "\n   name CDATA #REQUIRED"},
    {3, false, "Comment", "(#PCDATA)"},
    {3, false, "Company", "(#PCDATA)"},
    {3, false, "Country", "(#PCDATA)"},
    {3, false, "CrypticName", "(#PCDATA)"},
    {3, false, "EditLog", "(EditLogEntry*)"},
    {3, false, "EditLogEntry", "(ProductID, EditLogMessage+, Location*)"},
    {3, false, "EditLogMessage", "(#PCDATA)"},
    {3, true, "EditLogMessage", "\n   xml:lang CDATA \"en-us\""},
    {3, false, "Email", "(#PCDATA)"},
    {3, false, "EthernetAddress", "(#PCDATA)"},
    {3, false, "Fax", "(#PCDATA)"},
    {2, false, "Instance", "(Var*,Location*)"},
    {3, false, "Location", "EMPTY"},
    {3, true, "Location",
     "\n   maxX CDATA #IMPLIED\n   maxY CDATA #IMPLIED\n   minX CDATA #IMPLIED\n   minY CDATA #IMPLIED\n   page CDATA "
     "#REQUIRED"},
    {3, false, "Login", "(#PCDATA)"},
    {3, false, "LongName", "(#PCDATA)"},
    {3, false, "Name", "(#PCDATA)"},
    {3, false, "Network", "(#PCDATA)"},
    {3, false, "Phone", "(#PCDATA)"},
    {3, false, "PostalCode", "(#PCDATA)"},
    {3, false, "PreflightResult", "(PreflightResultEntry*)"},
    {3, true, "PreflightResult",
     "\n   criticalfailures CDATA \"0\"\n   noncriticalfailures CDATA \"0\"\n   signoffs CDATA \"0\"\n   errors CDATA "
     "\"0\"\n   fixes CDATA \"0\"\n   warnings CDATA \"0\""},
    {1, false, "PreflightResultEntry", "(PreflightResultEntryMessage+, Location*)"},
    {2, false, "PreflightResultEntry", "(PreflightResultEntryMessage+)"},
    {3, true, "PreflightResultEntry", "\n   type " GR_XML_ENTRY_TYPES " #REQUIRED\n   level CDATA #IMPLIED"},
    {3, false, "PreflightResultEntryMessage", "(Message,StringContext?)"},
    {3, true, "PreflightResultEntryMessage", "\n   xml:lang CDATA \"en-us\""},
    {3, false, "ProductID", "(CrypticName, ShortName, LongName?, Version?)"},
    {3, false, "Profile", "(ProfileName)"},
    {3, true, "Profile", "\n   id CDATA #IMPLIED"},
    {3, false, "Message", "(#PCDATA)"},
    {3, false, "ProfileName", "(#PCDATA)"},
    {3, false, "ProfilePool", "(Profile*)"},
    {3, false, "Report", "(PreflightResult)"},
    {3, false, "Session", "((CertifiedProfileRef | CertifiedProfile)?, UserID, EditLog, Report?, Comment?)"},
    {3, true, "Session",
     "\n   documentStatus (NotPreflighted|PreflightOK|EditedUncertified|Tampered|NotPreflightable|NotCertified|Unknown) "
     "\"NotPreflighted\"\n   endTime CDATA #IMPLIED\n   startTime CDATA #IMPLIED"},
    {3, false, "ShortName", "(#PCDATA)"},
    {3, false, "State", "(#PCDATA)"},
    {3, false, "Street", "(#PCDATA)"},
    {1, false, "StringContext", "(BaseString,ConstantPairs,Occurences)"},
    {2, false, "StringContext", "(BaseString,Const*,Instance*)"},
    {3, false, "System", "(Login, Network, EthernetAddress)"},
    {3, false, "User",
     "(Name, Company?, Street?, City?, State?, Country?, Phone?, Email?, Fax?, PostalCode?, UserMessage?)"},
    {3, false, "UserID", "(User, System)"},
    {3, false, "UserMessage", "(#PCDATA)"},
    {3, false, "Version", "(#PCDATA)"},
    {1, false, "Occurences", "(Occurence*)"},
    {1, false, "Occurence", "(VarPairs,Location)"},
    {1, false, "VarName", "(#PCDATA)"},
    {1, false, "VarValue", "(#PCDATA)"},
    {1, false, "VarPair", "(VarName,(VarValue|VarPairs))"},
    {1, false, "VarPairs", "(VarPair*)"},
    {1, false, "XMLReport", "(CertifiedInfo?,Report?)"},
    {2, false, "Var", "(#PCDATA|Var)*"},
    {2, true, "Var", "\n   name CDATA #REQUIRED"},
    {2, false, "BrenmoorReport", "(CertifiedInfo?,Report?)"},
};

}  // namespace

void GrXMLReportGenerator::WriteDTDOfVersion(int32_t version) {
    // Version 1 selects bit 1 and any other number bit 2. An entry marked 3 passes for both, since
    // 3 & 1 and 3 & 2 are both nonzero; one marked 2 is skipped for version 1.
    const unsigned bit = version == 1 ? 1u : 2u;
    for (const DTDEntry& e : kDTD) {
        if (!(e.versions & bit)) continue;
        if (e.attlist)
            WriteDTDAttlist(e.name, e.content);
        else
            WriteDTDElement(e.name, e.content);
    }
}

const char* GrXMLReportGenerator::GetRootElementName() const {
    // Serves both the DOCTYPE and the root element, which must carry the same name for the
    // document to be valid.
    return GetFormatVersion() == 1 ? "XMLReport" : "BrenmoorReport";
}

void GrXMLReportGenerator::WriteReport() {
    // Declared first so that the C locale holds until the function is left, through an exception
    // as well; a decimal comma would spoil the coordinates.
    GrCNumericLocaleScope cLocale;
    SortItems();
    // Runs on the sorted items and before any entry is written, because the page-range items get
    // no entry of their own in the loop below.
    CollectColorSpacePageRanges(GetSortedItems());

    try {
        GFileSystemBase::CreateFolder(fOutputPath.GetBranch());
    } catch (const GException&) {
        // The writer's open below reports a folder that cannot be made.
    }
    GlxErrorSupport::ResetLastError();
    xmlTextWriterPtr raw = nullptr;
    {
        GlxNoStdErr quiet;
        // The 0 asks for an uncompressed file.
        raw = xmlNewTextWriterFilename(fOutputPath.GetNativePath().c_str(), 0);
    }
    // The failure carries the library's file-write id (not a bare exception): the worker
    // prints the id with the message, and a host reads from it that the report file could
    // not be written.
    if (!raw)
        throw GSimpleException(
            GString("Could not write the XML report \"") + fOutputPath.GetDIPathString() + GString("\""),
            kGErrFileWrite);
    // From here on a failing step may throw: the scope's destructor still unbinds fWriter and
    // closes the file.
    WriterScope scope(fWriter, raw);
    GlxNoStdErr quiet;

    fWriter.SetIndentation("  ");
    Check(xmlTextWriterStartDocument(raw, nullptr, "UTF-8", nullptr), "start of document");
    Check(xmlTextWriterStartDTD(raw, X(GetRootElementName()), nullptr, nullptr), "document type");
    WriteDTDOfVersion(GetFormatVersion());
    Check(xmlTextWriterEndDTD(raw), "document type");

    fWriter.StartElement(GetRootElementName());
    fWriter.StartElement("Report");
    fWriter.StartElement("PreflightResult");
    // libxml2 accepts attributes only while the start tag is open, so all six counts must be
    // written before the first entry.
    WriteIntegerAttribute("errors", GetNumErrors());
    WriteIntegerAttribute("criticalfailures", GetNumCriticalFailures());
    WriteIntegerAttribute("noncriticalfailures", GetNumNonCriticalFailures());
    WriteIntegerAttribute("signoffs", GetNumSignOffs());
    WriteIntegerAttribute("fixes", GetNumFixes());
    WriteIntegerAttribute("warnings", GetNumWarnings());

    // Set before the loop, since each message written there takes its xml:lang from this field.
    fLanguage = GStringPoolSupport::ToIETF(GStringPool::GetInstance().GetLanguage());
    {
        // The entries, thousands of small elements in a long report, go to the file in pieces.
        GlxWriter::Batch batch(fWriter);
        for (const GrReportItem* item : GetSortedItems())
            if (item->GetReportCategory() != GrReportCategory::eColorSpacePageRange) WriteEntry(*item);
    }
    // The root, Report and PreflightResult elements are still open here and are closed together.
    // The block above has already ended the batch.
    fWriter.EndOpenElements();
    Check(xmlTextWriterEndDocument(raw), "end of document");
}

void GrXMLReportGenerator::WriteEntry(const GrReportItem& item) {
    const int32_t category = item.GetReportCategory();
    fWriter.StartElement("PreflightResultEntry");
    fWriter.WriteAttribute("type", GBuffer(GrReportCategory::CategoryTypeToName(category).Str()));
    if (category == GrReportCategory::eCheck) {
        // Only check items carry a level. Levels other than warning and error write no attribute,
        // which the type definition allows because level is #IMPLIED.
        const int32_t level = item.GetWarningLevel()->GetType();
        if (level == GrWarningLevel::eWarning)
            fWriter.WriteAttribute("level", GBuffer("warning"));
        else if (level == GrWarningLevel::eError)
            fWriter.WriteAttribute("level", GBuffer("error"));
    }
    if (category == GrReportCategory::eColorInfo) {
        // Both fields collect state for a single entry, so they are reset before WriteColorInfo; a
        // count left over from the previous colour item would suppress the plain message below.
        fColorMessages = 0;
        fPendingColorLocations.clear();
        WriteColorInfo(item);
        // An entry needs a message: a colour item without colour spaces gets the plain one.
        if (fColorMessages == 0) WriteMessageEntry(item);
        // Held back until now because one colour entry can hold several messages, and a Location
        // between two of them would break the declared order.
        for (int32_t page : fPendingColorLocations) WritePageLocation(page);
        fPendingColorLocations.clear();
    } else {
        WriteMessageEntry(item);
    }
    fWriter.EndElement();
}

// Writes the message of an entry with its context, in the order the type definition asks for:
// Message, then StringContext with BaseString, constants and occurrences. WriteLocations is called
// only after both elements are closed, so that what it writes becomes a child of the entry and
// follows the message. Its default writes nothing.
void GrXMLReportGenerator::WriteMessageEntry(const GrReportItem& item) {
    fWriter.StartElement("PreflightResultEntryMessage");
    fWriter.WriteAttribute("xml:lang", fLanguage);
    fWriter.WriteElement("Message", item.GetString());
    fWriter.StartElement("StringContext");
    fWriter.WriteElement("BaseString", item.GetContextString());
    WriteConstants(item);
    WriteOccurrences(item);
    fWriter.EndElement();
    fWriter.EndElement();
    WriteLocations(item);
}

void GrXMLReportGenerator::SetColorSpaceName(const GString& name) {
    // Pages gathered for the previous colour space must not show up under this one.
    fColorPages.clear();
    fOccurrencePages.clear();
    // Tells WriteEntry that the entry has a message, so it leaves out the plain one.
    ++fColorMessages;
    // Still open on return: the StringContext that the type definition allows after Message has to
    // be written into it, and it must then be closed before the next colour space begins.
    fWriter.StartElement("PreflightResultEntryMessage");
    fWriter.WriteAttribute("xml:lang", fLanguage);
    fWriter.WriteElement("Message", name);
}

void GrXMLReportGenerator::SetPageRange(const GString& text) {
    GRange range;
    range.Set(text);
    // An open or absurdly long range (damaged findings) names no pages to list.
    const int64_t count = range.GetCount();
    // Tested before GetValues, so that a huge range is never expanded into a list. The negative
    // count covers ranges without a definite end.
    if (count < 0 || count > kMaxListedColorPages) return;
    // The text counts pages from 1 and fColorPages from 0, so the values 1, 2 and 3 are stored as
    // 0, 1 and 2. Repeated calls append until SetColorSpaceName clears the list.
    for (int64_t page : range.GetValues()) fColorPages.push_back(static_cast<int32_t>(page - 1));
}

void GrXMLReportGenerator::WriteDTDElement(const char* name, const char* content) {
    Check(xmlTextWriterWriteDTDElement(fWriter.GetWriter(), X(name), X(content)), "element declaration");
}

void GrXMLReportGenerator::WriteDTDAttlist(const char* name, const char* definitions) {
    Check(xmlTextWriterWriteDTDAttlist(fWriter.GetWriter(), X(name), X(definitions)), "attribute declaration");
}

void GrXMLReportGenerator::WriteIntegerAttribute(const char* name, int64_t value) {
    GrReportNumbers::Buffer buffer;
    fWriter.WriteAttributeUTF8(name, GrReportNumbers::Integer(value, buffer));
}

void GrXMLReportGenerator::WriteCoordinateAttribute(const char* name, double value) {
    GrReportNumbers::Buffer buffer;
    fWriter.WriteAttributeUTF8(name, GrReportNumbers::General(value, buffer));
}

// Writes a Location without coordinates. The index goes out as passed, without adding 1, and may
// be -1 when WriteLocation has no page for the object.
void GrXMLReportGenerator::WritePageLocation(int32_t pageIndex) {
    fWriter.StartElement("Location");
    WriteIntegerAttribute("page", pageIndex);
    fWriter.EndElement();
}

bool GrXMLReportGenerator::WriteLocation(const GrReportItem& item, int32_t objectIndex) {
    int32_t validity = 0;
    const GrValue* info = item.GetValue(GName("ObjectInfo"), objectIndex, validity);
    const int32_t page = item.GetObjectPageIdx(objectIndex);
    if (validity == 1 && info && info->GetType() == GrValue::eRect) {
        const GRect r = info->GetRect();
        // An empty rectangle and the unit square count as no position at all; such objects go on
        // to the steps below like those without a rectangle.
        if (r != GRect() && r != GRect(0, 0, 1, 1)) {
            fWriter.StartElement("Location");
            WriteCoordinateAttribute("maxX", r.right);
            WriteCoordinateAttribute("maxY", r.top);
            WriteCoordinateAttribute("minX", r.left);
            WriteCoordinateAttribute("minY", r.bottom);
            WriteIntegerAttribute("page", page);
            fWriter.EndElement();
            return true;
        }
    }
    // Nothing has been written at this point, so the caller can still write the whole element.
    // Without a document or a page there is nothing to search, and the page index alone is
    // written: an object on page 4 then gives a Location with page 4 and no coordinates.
    if (fDocument && page != -1) return false;
    WritePageLocation(page);
    return true;
}

void GrXMLReportGenerator::WriteAnyLocation(const GrReportItem& item, int32_t objectIndex) {
    // Exactly one Location results. WriteLocation returns false only when there is a document and
    // a page index other than -1, so the early return in WriteObjectLocation is not taken from
    // here.
    if (!WriteLocation(item, objectIndex)) WriteObjectLocation(item, objectIndex);
}

GrXMLReportGenerator::PageInfo& GrXMLReportGenerator::GetPageInfo(int32_t pageIndex) {
    // Made on first need, so a report whose rectangles were all logged never builds it. The later
    // calls reuse the one locator for every page.
    if (!fPageCache) {
        // The findings slice of the processed document: it keeps the signatures of the
        // pages as they were when the findings were logged.
        GrReportDatabase* database = GetDatabase();
        const GrRDBSliceDoc* slice =
            database && fDocument ? database->GetRDBSliceDoc(fDocument->GetGADoc(), false) : nullptr;
        fPageCache = std::make_unique<GrPageObjectLocator>(fDocument.get(), slice);
    }
    return fPageCache->GetPageInfo(pageIndex);
}

void GrXMLReportGenerator::WriteObjectLocation(const GrReportItem& item, int32_t objectIndex) {
    if (!fDocument) return;
    const int32_t pageIndex = item.GetObjectPageIdx(objectIndex);
    // Must come before GetObjectBounds, which uses fPageCache without checking that it exists.
    PageInfo& info = GetPageInfo(pageIndex);
    fWriter.StartElement("Location");
    GRect box;
    const GrObjectID* id = item.GetObjectID(static_cast<size_t>(objectIndex));
    // Coordinates only for a page whose signature was obtained: without it the findings
    // cannot be matched with the page as it is now, for annotations and pages as well.
    if (info.obtained && id && GetObjectBounds(info, pageIndex, *id, box)) {
        WriteCoordinateAttribute("maxX", box.right);
        WriteCoordinateAttribute("maxY", box.top);
        WriteCoordinateAttribute("minX", box.left);
        WriteCoordinateAttribute("minY", box.bottom);
    }
    WriteIntegerAttribute("page", pageIndex);
    fWriter.EndElement();
}

// Finds the box of a logged object by the kind of its id: content objects are matched through the
// page cache, annotations looked up by index on the present page, and rectangles, regions and
// rectangle lists taken from the id itself. Returns false for other kinds, for a failed lookup and
// for a box that IsUsableBox rejects; box may have been changed even then, so its content counts
// only after true.
bool GrXMLReportGenerator::GetObjectBounds(PageInfo& info, int32_t pageIndex, const GrObjectID& objectID, GRect& box) {
    const GrObjectID* id = &objectID;
    // A unique id wraps the id that says where the object is. Only one layer is removed, so a
    // further unique id inside would end in the default case.
    if (id->GetType() == GrObjectID::eUnique) id = &static_cast<const GrUniqueObjectID*>(id)->GetObjectID();
    bool found = false;
    try {
        switch (id->GetType()) {
            case GrObjectID::eContentObject: {
                // The logged object found again on the page as it is now (a fix may have
                // moved it in the content); without a match there is no box.
                long present = -1;
                found = fPageCache->LocateContentObject(
                    pageIndex, static_cast<const GrContentObjectID*>(id)->GetObjectIndex(), present, box);
                break;
            }
            case GrObjectID::eAnnotation: {
                const int32_t index = static_cast<const GrAnnotationID*>(id)->GetAnnotIndex();
                const std::vector<GOAnnotation> annotations = info.page->GetAnnotations();
                // The index dates from when the finding was logged, and the page may now have
                // fewer annotations.
                if (index >= 0 && static_cast<size_t>(index) < annotations.size()) {
                    box = annotations[static_cast<size_t>(index)].GetRect();
                    found = true;
                }
                break;
            }
            case GrObjectID::ePage:
                box = info.page->GetPageBox(1, false, 0);
                found = true;
                break;
            case GrObjectID::eRect:
                box = static_cast<const GrRectID*>(id)->GetRect();
                found = true;
                break;
            case GrObjectID::eRegion:
                box = static_cast<const GrRegionID*>(id)->GetRect();
                found = true;
                break;
            case GrObjectID::eRectList:
                found = static_cast<const GrRectListID*>(id)->GetBounds(box);
                break;
            default:
                break;
        }
    } catch (const GAbortException&) {
        // An abort must end the report, so it is passed on. Other library exceptions cost this one
        // object its coordinates and the report continues.
        throw;
    } catch (const GException&) {
        found = false;
    }
    return found && IsUsableBox(box);
}

void GrXMLReportGenerator::ForEachConstant(const GrReportItem& item,
                                           const std::function<void(const GName& name, const GrValue* value)>& write) {
    for (const GName& name : item.GetConfiguration()->GetConstantNames()) {
        int32_t validity = 0;
        // The index -1 asks for a value that belongs to no single object. The validity is not
        // passed on, so the callback has to deal with a null value itself.
        write(name, item.GetValue(name, -1, validity));
    }
}

GString GrXMLReportGenerator::ValueText(const GrValue& value) {
    return GrValueSupport::ToString(value, -1, -1);
}

void GrXMLReportGenerator::WriteValueElement(const char* name, const GrValue& value) {
    // Tried from cheapest to dearest: a text the value already holds, a number formatted in place,
    // and only then a newly made string. The string_view owns no characters, so room has to live
    // until the number is written.
    GrValueSupport::Room room;
    std::string_view number;
    if (const GString* text = value.GetText())
        fWriter.WriteElement(name, *text);
    else if (GrValueSupport::NaturalNumberText(value, room, number))
        fWriter.WriteElementUTF8(name, number);
    else
        fWriter.WriteElement(name, ValueText(value));
}

void GrXMLReportGenerator::WriteValueText(const GrValue& value) {
    GrValueSupport::Room room;
    std::string_view number;
    // Same order of cases as in WriteValueElement. The two must be kept alike, or a value would
    // read differently as an element than as text inside an open one.
    if (const GString* text = value.GetText())
        fWriter.WriteText(*text);
    else if (GrValueSupport::NaturalNumberText(value, room, number))
        fWriter.WriteTextUTF8(number);
    else
        fWriter.WriteText(ValueText(value));
}

GString GrXMLReportGenerator::FileInfoFieldText(const GrValueFileInfo& info, int32_t field) const {
    // The base replaces only the DIPath field, and only when it is not empty; all other fields
    // come from the document information.
    if (field == GrValueFileInfo::eDIPath && !fDIPathBase.IsEmpty()) return fDIPathBase.GetDIPathString();
    return info.GetFieldText(field);
}

int32_t GrXMLReportGenerator::GetOccurrenceCount(const GrReportItem& item) const {
    const int64_t objects = static_cast<int64_t>(item.GetNumObjects());
    if (fMaxOccurrences < 0) return static_cast<int32_t>(objects);
    // Compared as 64-bit values before narrowing. With a limit of 5, an item with 12 objects gives
    // 5 and one with 3 gives 3; a limit of 0 gives 0, while a negative limit has already returned
    // the full number.
    return static_cast<int32_t>(std::min<int64_t>(objects, fMaxOccurrences));
}
