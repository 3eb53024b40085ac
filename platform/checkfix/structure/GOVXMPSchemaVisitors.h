#pragma once
#include <string>
#include <vector>

#include "GOPDFXSupport.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;
class GOVXMPTree;
class GrRecordConfiguration;

// The XMP schemas of the standards: the preferred prefixes of the predefined schemas, the
// PDF/A identification schema (pdfaid) and the extension schema descriptions that PDF/A asks
// for every property outside the predefined schemas.
class GOVXMPSchemaSupport {
public:
    // The namespace URI's preferred prefix (null for namespaces without one).
    static const char* PreferredPrefix(const std::string& namespaceURI);
    // A namespace declared with another prefix than its preferred one.
    struct WrongPrefix {
        std::string namespaceURI;
        std::string prefix;  // empty for a default namespace
        std::string expected;
    };
    // The wrong prefixes of the packet (each namespace and prefix once); empty when the
    // packet does not parse. With `requiredOnly`, only the schemas whose prefix is required
    // whatever the prefixes of other schemas (PDF/A's own: pdfaid, pdfaExtension,
    // pdfaSchema, pdfaProperty, pdfaType, pdfaField) count.
    static std::vector<WrongPrefix> FindWrongPrefixes(const GBuffer& packet, bool requiredOnly = false);

    // A property of the document's packet whose schema has no description.
    struct UndescribedProperty {
        std::string namespaceURI;
        std::string prefix;
        std::string name;
        std::string valueType;  // the value type the description should give
    };
    // A schema or property description that lacks a required field.
    struct IncompleteDescription {
        std::string namespaceURI;
        std::string field;  // "pdfaSchema:prefix", "pdfaProperty:valueType", ...
    };
    // The properties outside the schemas predefined for the PDF/A rules (PDFXVersion 6: PDF/A-1,
    // 7 and others: PDF/A-2) that no extension schema describes, and the incomplete
    // descriptions.
    // Properties of the predefined schemas that the schema does not define count as
    // undescribed too (xmp:Author), unless an extension schema describes them.
    // The descriptions of `shared` (the document's packet, for the packet of a page, image or
    // font) describe the packet's properties as well; its own incomplete descriptions are not
    // reported here.
    static void FindUndescribed(const GBuffer& packet, long parentVersion, std::vector<UndescribedProperty>& missing,
                                std::vector<IncompleteDescription>& incomplete, const GBuffer* shared = nullptr);

    // A property whose value does not have the form of its value type.
    struct InvalidValue {
        std::string namespaceURI;
        std::string prefix;
        std::string name;
        std::string value;      // the property's text
        std::string valueType;  // "Integer", "Seq ProperName", "Flash", ...
        std::string problem;    // "not an integer", "an rdf:Seq expected", ...
    };
    // The properties of the packet whose values do not fit the value type that the predefined
    // schemas of the PDF/A rules (PDFXVersion 6: PDF/A-1, others: PDF/A-2) give them, or that
    // their extension schema description gives (when that is one of XMP's own value types).
    static std::vector<InvalidValue> FindInvalidValues(const GBuffer& packet, long parentVersion,
                                                       const GBuffer* shared = nullptr);
};

// Reports each namespace of a predefined schema declared with another prefix than the
// standard asks for. Logs "Namespace", "Prefix" and "Expected".
// The rules are those of the standard set (SetStandard, a GOPDFXSupport::PDFXVersion):
// - The rules of PDF/A-2 and PDF/A-3 (kPDFAPart2Rules): a predefined schema is known by its
//   namespace URI and any prefix may stand for it (a file may declare the media-management
//   schema as "xapMM", as older writers do); only the prefixes these standards require for
//   PDF/A's own schemas (pdfaid and the extension schema containers) are checked.
// - Any other version, PDF/X-4 by default: every predefined schema under its preferred
//   prefix (pdf, xmp, dc, xmpMM, pdfaid, pdfx, ...).
class GOVCheckPDFX4XMPPrefixes : public GOVStandardCheck {
public:
    GOVCheckPDFX4XMPPrefixes();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFX4XMPPrefixes)
    void SetStandard(long pdfxVersion) { fStandard = pdfxVersion; }
    long GetStandard() const { return fStandard; }
    void Visit(GODocument& document) override;

private:
    long fStandard = GOPDFXSupport::kPDFX4;
};

// Selects the document when its packet declares a predefined schema with another prefix.
class GOVSelectPDFX4XMPPrefixes : public GOVStandardSelect {
public:
    GOVSelectPDFX4XMPPrefixes();
    GOV_DECLARE_CLONE(GOVSelectPDFX4XMPPrefixes)
    bool Select(GODocument& document) override;
};

// Gives every predefined schema of the packet its preferred prefix; a namespace of another
// schema that holds such a prefix gets a new one first. Logs "Namespace", "Prefix" and
// "Expected" per namespace changed; a packet that does not parse or cannot be written is
// logged as a failure.
class GOVChangePDFX4XMPPrefixes : public GOVStandardFix {
public:
    GOVChangePDFX4XMPPrefixes();
    GOV_DECLARE_LOGGING_CLONE(GOVChangePDFX4XMPPrefixes)
    void Visit(GODocument& document) override;
    // It writes the document's XMP packet only.
    bool ChangesNoPageContent() const override { return true; }
};

// Reports, for the PDF/A rules of the PDF/X version (GOPDFXSupport: 6 PDF/A-1, 7 PDF/A-2):
// pdfaid properties with invalid values (part not a positive integer, a conformance level
// the part does not know, properties the schema does not define: first message, "Property"
// and "Value"); properties that neither a predefined schema defines nor an extension schema
// describes (second message, "Namespace" and "Property"); extension schema, property, value
// type and field descriptions without a required field, with a field their schema does not
// define, or with a container of the wrong array form (third message, "Namespace" and
// "Field"); property values that do not fit their value type (fourth message, "Namespace",
// "Property", "Value", "ValueType" and "Problem").
// The packets of pages, images, fonts and other objects are judged as well (every metadata
// stream of a PDF/A file is XMP): their undescribed properties, descriptions and values; under
// the PDF/A-2 rules the descriptions of the document's packet serve them too, under PDF/A-1
// only their own. Under the PDF/A-2 rules a packet that is not encoded in UTF-8 (UTF-16 or
// UTF-32, which XMP asks PDF files not to use) is reported (fifth message, "Object": the
// owner's object number, "Encoding").
class GOVCheckPDFAXMPSchemas : public GOVOneSettingVisitor<GOVStandardCheck, long, kGOVPDFXVersionSetting> {
public:
    explicit GOVCheckPDFAXMPSchemas(long pdfxVersion = GOPDFXSupport::kPDFAPart2Rules);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFAXMPSchemas)
    void Visit(GODocument& document) override;

private:
    // The property descriptions of the document's packet, read once for the other packets.
    struct SharedDescriptions;
    // Logs the packet's undescribed properties, incomplete descriptions and values that do
    // not fit their type (shared: see GOVXMPSchemaSupport::FindUndescribed).
    void LogPacketFindings(const GOVXMPTree& tree, const SharedDescriptions* shared);
};

// Adds extension schema descriptions (pdfaExtension:schemas) for every property of the
// document's packet that no predefined schema or description covers: to the description of
// its namespace where there is one, else as a new schema. Logs "Namespace" and "Properties"
// per schema; a packet that does not parse or cannot be written is logged as a failure.
class GOVChangePDFAXMPSchemas : public GOVStandardFix {
public:
    GOVChangePDFAXMPSchemas();
    GOV_DECLARE_LOGGING_CLONE(GOVChangePDFAXMPSchemas)
    void Visit(GODocument& document) override;
    // It writes the document's XMP packet only.
    bool ChangesNoPageContent() const override { return true; }
};

// The PDF/A identification of a PDF/A version (GOPDFXSupport::PDFAVersion): pdfaid:part
// ("1", "2") and pdfaid:conformance ("A", "B", "U"). False for other versions.
bool GOVPDFAIdentification(long pdfaVersion, std::string& part, std::string& conformance);

// Reports a document whose XMP packet does not identify it as the PDF/A version: a missing
// or other pdfaid:part or pdfaid:conformance. Logs "Expected" ("2B") and "Found" (the same
// form, empty parts where missing). A version outside 0..4 reports nothing.
class GOVCheckPDFAVersionKey : public GOVOneSettingVisitor<GOVDefaultCheck, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVCheckPDFAVersionKey(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckPDFAVersionKey)
    void Visit(GODocument& document) override;
};

// Writes the PDF/A identification of the version into the document's XMP packet (made when
// missing). A standard runs it twice (GOPDFXVersionSupport::GOPartialPDFXVersionChange): a
// silent pass among the fixes records in the shared flag that it changed the key; the final
// pass logs the change when either pass made it. When the standard's checks share a status
// (GOPDFXSupport::GOPartialPDFXCheck) and one found the document not conforming, the
// change claims nothing: it writes no identification and withdraws one that the silent pass
// wrote (logged with the third message). A packet that does not parse, or a version outside
// 0..4, is logged as a failure. Logs "OldValue" and "NewValue".
class GOVChangePDFAVersionKey
    : public GOVVersionKeyChange<GOVOneSettingVisitor<GOVStandardFix, long, kGOVPDFAVersionSetting>> {
public:
    explicit GOVChangePDFAVersionKey(long pdfaVersion = GOPDFXSupport::kPDFA1b);
    GOV_DECLARE_LOGGING_CLONE(GOVChangePDFAVersionKey)
    void Visit(GODocument& document) override;
    // It writes the XMP packet (and asks the save for the binary comment) only.
    bool ChangesNoPageContent() const override { return true; }
};
