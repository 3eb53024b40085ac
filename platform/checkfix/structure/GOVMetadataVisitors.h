#pragma once
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;
class GrRecordConfiguration;

// The metadata streams of a document: the catalog's /Metadata (the document's XMP packet)
// and every /Metadata stream of other objects (pages, fonts, images, ...).
class GOVMetadataSupport {
public:
    struct Entry {
        QPDFObjectHandle owner;   // the object whose /Metadata it is
        QPDFObjectHandle stream;  // the metadata stream
        long long ownerNumber = 0;
        long long streamNumber = 0;
        bool isDocument = false;  // the catalog's
    };
    static std::vector<Entry> GetMetadataStreams(const GODocument& document);
    // Why the packet is not well-formed XMP: empty when it parses as XML and holds an
    // rdf:RDF element.
    static GString GetWellFormedProblem(const GBuffer& packet);
};

// Reports a document whose catalog has no /Metadata stream.
class GOVCheckMetadataPresent : public GOVStandardCheck {
public:
    GOVCheckMetadataPresent();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataPresent)
    void Visit(GODocument& document) override;
};

// Reports each metadata stream (the document's and those of other objects) whose data
// cannot be read, do not parse as XML, or hold no rdf:RDF element. Logs "Object" (the
// stream's owner) and "Problem".
class GOVCheckMetadataWellFormed : public GOVStandardDocumentCheck {
public:
    GOVCheckMetadataWellFormed();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataWellFormed)
    void Visit(GODocument& document) override;
};

// Reports each metadata stream without /Type /Metadata and /Subtype /XML; with catalogOnly,
// only the catalog's (the PDF/A rule names the document's metadata stream; those of fonts,
// images and pages are not bound by it). Logs "Object", "Type" and "Subtype" (as found; empty
// when missing).
class GOVCheckMetadataType : public GOVOneSettingVisitor<GOVStandardDocumentCheck, bool, kGOVCatalogOnlySetting> {
public:
    explicit GOVCheckMetadataType(bool catalogOnly = false);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataType)
    void Visit(GODocument& document) override;
};

// Reports each metadata stream stored with a filter (XMP must be readable without
// decoding); with catalogOnly, only the catalog's (ISO 19005-1 forbids the filter on the
// document's metadata stream only). Logs "Object" and "Filters".
class GOVCheckMetadataFilter : public GOVOneSettingVisitor<GOVStandardDocumentCheck, bool, kGOVCatalogOnlySetting> {
public:
    explicit GOVCheckMetadataFilter(bool catalogOnly = false);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataFilter)
    void Visit(GODocument& document) override;
};

// Reports a document XMP packet without a valid xmp:MetadataDate (an ISO 8601 date). Logs
// "Value" (empty when missing). A document without a packet gives no finding (that is
// GOVCheckMetadataPresent's).
class GOVCheckMetadataDate : public GOVStandardCheck {
public:
    GOVCheckMetadataDate();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataDate)
    void Visit(GODocument& document) override;
};

// Reports deprecated XMP forms in the document's packet: the "bytes" and "encoding"
// attributes of the xpacket header, and rdf:Description elements without rdf:about.
// Logs "Element" and "Attribute".
class GOVCheckDeprecatedXMPAttr : public GOVStandardCheck {
public:
    GOVCheckDeprecatedXMPAttr();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckDeprecatedXMPAttr)
    void Visit(GODocument& document) override;
};

// Metadata attached to fonts: /Metadata of font dictionaries, font descriptors and embedded
// font programs. Such a stream must be well-formed XMP with /Type /Metadata /Subtype /XML.
class GOVFontMetadataSupport {
public:
    struct Problem {
        GOVMetadataSupport::Entry entry;
        bool wellFormed = true;
        bool typed = true;
        GString detail;
    };
    static std::vector<Problem> Find(const GODocument& document);
};

// Reports each font object whose metadata is not well-formed XMP (a stream that cannot be
// decoded, is no XML or holds no rdf:RDF). Metadata without /Type /Metadata /Subtype /XML is
// not reported: PDF/A asks that of the catalog's metadata stream only. Logs "Object" and
// "Problem".
class GOVCheckFontMetadata : public GOVStandardDocumentCheck {
public:
    GOVCheckFontMetadata();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckFontMetadata)
    void Visit(GODocument& document) override;
};

// Repairs font metadata: metadata that is not well-formed XMP is removed from its font
// object (nothing can read it), a well-formed one gets /Type /Metadata /Subtype /XML. Each
// font object changed is a finding of the fix category (with logging on) logging "Object"
// and "Action"; a change that fails is logged as a failure.
class GOVChangeFontMetadata : public GOVStandardFix {
public:
    GOVChangeFontMetadata();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeFontMetadata)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;
    // It types or removes the metadata of fonts only: no page's content is read from it.
    bool ChangesNoPageContent() const override { return true; }
};
