#pragma once
#include <memory>
#include <vector>

#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GString.h"

class GODocument;
struct _xmlDoc;
struct _xmlNode;

// Simple properties of the document's XMP packet (the catalog's /Metadata stream), read and
// written with libxml2: a property is an attribute of an rdf:Description or a child element
// of one, whose value is its text or, for a language alternative, an ordered or an unordered
// array, the text of its first rdf:li.
class GOVXMPSupport {
public:
    // The namespaces of the properties the visitors use.
    static const char* const kNsPDF;  // pdf: Trapped, Keywords, Producer
    static const char* const kNsXMP;  // xmp: CreateDate, ModifyDate, CreatorTool
    static const char* const kNsDC;   // dc: title, creator, description
    static const char* const kNsRDF;  // rdf: RDF, Description, li

    // How a property's value is written: a plain text, a language alternative (x-default),
    // or an ordered array of one entry.
    enum Form { kSimple = 0, kAlternative = 1, kSequence = 2 };

    // The property's value; false (and an empty value) when the packet does not parse or
    // holds no such property.
    // With exact, the text as the packet holds it (for comparisons that must not forgive
    // white space); else without leading and trailing white space.
    static bool GetProperty(const GBuffer& packet, const char* ns, const char* name, GString& value,
                            bool exact = false);
    static bool GetDocumentProperty(const GODocument& document, const char* ns, const char* name, GString& value);

    // The packet with the property set to the value (every other occurrence of it removed);
    // an empty packet gives a new one. Returns false, leaving the packet as it was, when the
    // packet is not empty and does not parse as XMP.
    static bool SetProperty(GBuffer& packet, const char* ns, const char* prefix, const char* name, const GString& value,
                            Form form);
    // The same on the document's packet, written back as its metadata stream.
    static bool SetDocumentProperty(GODocument& document, const char* ns, const char* prefix, const char* name,
                                    const GString& value, Form form);
    // The packet without the property (removed says whether it held one). Returns false,
    // leaving the packet as it was, when it does not parse as XMP.
    static bool RemoveProperty(GBuffer& packet, const char* ns, const char* name, bool& removed);
    // The same on the document's packet (a document without one holds nothing to remove).
    static bool RemoveDocumentProperty(GODocument& document, const char* ns, const char* name);

    // The packet as UTF-8: a packet in UTF-16 or UTF-32 (known by its byte-order mark, or by
    // the encoding of its opening "<") is converted, with the byte-order mark of the
    // xpacket header in UTF-8; any other packet is returned as it is. XMP allows all of
    // these encodings; the XML parser is given the UTF-8 text.
    static GBuffer DecodePacket(const GBuffer& packet);
};

// Properties set in one packet one after another and written once: each reading and each
// change sees the packet as the changes before it wrote it, and Write gives the bytes that
// setting the properties one at a time (GOVXMPSupport::SetProperty) gives.
class GOVXMPEdit : GNonCopyable {
public:
    explicit GOVXMPEdit(const GBuffer& packet);
    ~GOVXMPEdit();

    // As GOVXMPSupport::GetProperty on the packet as changed so far.
    bool GetProperty(const char* ns, const char* name, GString& value, bool exact = false);
    // As GOVXMPSupport::SetProperty on the packet as changed so far (false leaves it as it was).
    bool SetProperty(const char* ns, const char* prefix, const char* name, const GString& value,
                     GOVXMPSupport::Form form);
    // The packet as changed so far; false when it cannot be written.
    bool Write(GBuffer& packet);

private:
    GBuffer fPacket;
    // The tree changed since fPacket was written (null when fPacket is up to date).
    _xmlDoc* fDoc = nullptr;
};

// A parsed XMP packet, for visitors that read or rewrite more than single properties.
class GOVXMPTree : GNonCopyable {
public:
    // Marks a tree that is only read (see below).
    struct ReadOnly {
        explicit constexpr ReadOnly() = default;
    };
    static constexpr ReadOnly kReadOnly{};

    // Parses the packet quietly (no network, no entities); IsValid false when it is no XML.
    // The tree is the caller's to change.
    explicit GOVXMPTree(const GBuffer& packet);
    // The same for a reader that changes nothing in the tree: the parse is shared with the
    // property readings (GOVXMPSupport::GetProperty) and the other read-only trees of the
    // same packet bytes, so that the checks of a run parse a packet once.
    GOVXMPTree(const GBuffer& packet, ReadOnly);
    ~GOVXMPTree();

    bool IsValid() const { return fDoc != nullptr; }
    _xmlDoc* GetDoc() const { return fDoc; }
    // The rdf:RDF element (null when there is none).
    _xmlNode* GetRDF() const;
    // Every rdf:Description, in document order.
    std::vector<_xmlNode*> GetDescriptions() const;
    // The packet as text (UTF-8, without an XML declaration); false when it cannot be written.
    bool Write(GBuffer& packet) const;

    // Whether the node is the rdf: element of that local name.
    static bool IsRDF(const _xmlNode* node, const char* localName);

private:
    _xmlDoc* fDoc = nullptr;
    // The shared parse of a read-only tree (fDoc points into it and is not freed here).
    std::shared_ptr<const _xmlDoc> fShared;
};
