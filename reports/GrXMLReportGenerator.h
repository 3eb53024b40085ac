#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "GADoc.h"
#include "GBuffer.h"
#include "GPathName.h"
#include "GlxWriter.h"
#include "GrReportGenerator.h"
#include "GrReportGeneratorColor.h"
#include "GrPageObjectLocator.h"

class GODocument;
class GOPage;
class GrObjectID;
class GrValue;

// Declares, in a format's class, the overrides every format writes its own way: the
// constants and objects of an entry, and the colour-space entries with their rows.
#define GR_DECLARE_XML_REPORT_FORMAT()                                            \
    void WriteConstants(const GrReportItem& item) override;                       \
    void WriteOccurrences(const GrReportItem& item) override;                     \
    void BeginColorSpace(const GrReportItem& item, int32_t objectIndex) override; \
    void EndColorSpace(const GrReportItem& item) override;                        \
    void AddLabelRow(const GString& label) override;                              \
    void AddRow(const GString& label, const GString& value) override

// The XML report: the findings of one run as an XML file with an inline document type
// definition. This base writes what all versions share (the file, the PreflightResult
// element with its counts, the entry loop, Location elements, the colour headings); the
// versions write their root element, type definition, constants and occurrences.
//
// Counts and page numbers are written as exact integers and coordinates with at most
// six significant digits, all in the C locale. Every text from the findings passes
// through GlxStringSupport, so that control characters from documents cannot break the
// file.
class GrXMLReportGenerator : public GrReportGenerator, public GrReportGeneratorColor {
public:
    // doc is the processed document (may be invalid): with it, objects are located on
    // their pages.
    GrXMLReportGenerator(GrRDBChain* chain, const GADoc& doc, const GPathName& outputPath);
    GrXMLReportGenerator(GrReportDatabase* database, const GADoc& doc, const GPathName& outputPath);
    ~GrXMLReportGenerator() override;

    // Objects written per entry; -1 (default) writes all.
    void SetMaxNumOccurrences(int32_t count) { fMaxOccurrences = count; }
    int32_t GetMaxNumOccurrences() const { return fMaxOccurrences; }
    // The path written as DIPath of document information.
    void SetDIPathBase(const GPathName& path) { fDIPathBase = path; }
    const GPathName& GetOutputPath() const { return fOutputPath; }

protected:
    void WriteReport() override;
    // The format (1 or 2): it chooses the root element and the element and attribute
    // declarations written.
    virtual int32_t GetFormatVersion() const = 0;
    // "XMLReport" for format 1, "BrenmoorReport" for format 2.
    const char* GetRootElementName() const;
    virtual void WriteConstants(const GrReportItem& item) = 0;
    virtual void WriteOccurrences(const GrReportItem& item) = 0;
    virtual void WriteLocations(const GrReportItem& /*item*/) {}
    // The element and attribute declarations of a format (1 or 2), in their order.
    void WriteDTDOfVersion(int32_t version);

    // Colour headings and page ranges shared by the versions.
    void SetColorSpaceName(const GString& name) override;
    void SetPageRange(const GString& text) override;
    GString GetRowLabel(int32_t rowIndex, const GString& label) override {
        (void)rowIndex;
        return label;
    }

    void WriteDTDElement(const char* name, const char* content);
    void WriteDTDAttlist(const char* name, const char* definitions);
    void WriteIntegerAttribute(const char* name, int64_t value);
    void WriteCoordinateAttribute(const char* name, double value);
    // The Location of an object from its logged rectangle ("ObjectInfo"); false when
    // the caller must locate it on its page (WriteObjectLocation).
    bool WriteLocation(const GrReportItem& item, int32_t objectIndex);
    void WriteObjectLocation(const GrReportItem& item, int32_t objectIndex);
    void WritePageLocation(int32_t pageIndex);
    // The Location of an object, by whichever of the two means applies.
    void WriteAnyLocation(const GrReportItem& item, int32_t objectIndex);
    // A value as text (the findings' natural form).
    static GString ValueText(const GrValue& value);
    // The value's text (ValueText) as an element's text, or as text of the open element:
    // texts as the findings keep them and numbers written in place, without a text made
    // for each value.
    void WriteValueElement(const char* name, const GrValue& value);
    void WriteValueText(const GrValue& value);
    // Calls write with the name and value of every constant of the item's configuration, in
    // order; the value is null when the item has none.
    static void ForEachConstant(const GrReportItem& item,
                                const std::function<void(const GName& name, const GrValue* value)>& write);
    // The text of a document-information field, DIPath from the base when set.
    GString FileInfoFieldText(const class GrValueFileInfo& info, int32_t field) const;
    int32_t GetOccurrenceCount(const GrReportItem& item) const;

    GlxWriter& Writer() { return fWriter; }
    const GBuffer& GetLanguage() const { return fLanguage; }
    std::vector<int32_t> fOccurrencePages;
    std::vector<int32_t> fColorPages;
    // Colour entries: whether a message was written, and the Locations kept for the end
    // of the entry (the type definition puts every Location after the messages).
    int32_t fColorMessages = 0;
    std::vector<int32_t> fPendingColorLocations;

private:
    using PageInfo = GrPageObjectLocator::PageInfo;
    // The page's information from the page cache: the page and, when the findings kept
    // the page's signature, its match against the page as it is now.
    PageInfo& GetPageInfo(int32_t pageIndex);
    bool GetObjectBounds(PageInfo& info, int32_t pageIndex, const GrObjectID& id, GRect& box);
    void WriteEntry(const GrReportItem& item);
    void WriteMessageEntry(const GrReportItem& item);

    int32_t fMaxOccurrences = -1;
    GPathName fDIPathBase;
    GPathName fOutputPath;
    std::unique_ptr<GODocument> fDocument;
    GlxWriter fWriter;
    GBuffer fLanguage;
    std::unique_ptr<GrPageObjectLocator> fPageCache;
};

// A format's generator: the version number is the template's.
template <int32_t Version>
class GrXMLReportFormat : public GrXMLReportGenerator {
public:
    using GrXMLReportGenerator::GrXMLReportGenerator;

protected:
    int32_t GetFormatVersion() const override { return Version; }
};
