#include "GOVXMPSupport.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "GODocument.h"
#include "GlxErrorSupport.h"
#include "GlxParseSupport.h"
#include "GlxTreeSupport.h"

namespace {
const char* const kNsRDF = GOVXMPSupport::kNsRDF;

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

bool InNamespace(const xmlNode* node, const char* ns) {
    return node->ns && node->ns->href && xmlStrcmp(node->ns->href, BAD_CAST ns) == 0;
}

bool IsRDF(const xmlNode* node, const char* local) {
    // The local name first: it tells most elements apart sooner than the long namespace.
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST local) == 0 &&
           InNamespace(node, kNsRDF);
}

// Every rdf:Description below the node, in document order.
void CollectDescriptions(xmlNode* node, std::vector<xmlNode*>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (IsRDF(n, "Description")) out.push_back(n);
        CollectDescriptions(n->children, out);
    }
}

xmlNode* FindRDF(xmlNode* node) {
    for (xmlNode* n = node; n; n = n->next) {
        if (IsRDF(n, "RDF")) return n;
        if (n->type == XML_ELEMENT_NODE)
            if (xmlNode* found = FindRDF(n->children)) return found;
    }
    return nullptr;
}

// The value of a property element: its text, or that of the first rdf:li of its array.
GString ElementValue(const xmlNode* element, bool trim) {
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (IsRDF(c, "Alt") || IsRDF(c, "Seq") || IsRDF(c, "Bag")) {
            const xmlNode* first = nullptr;
            for (const xmlNode* li = c->children; li; li = li->next) {
                if (!IsRDF(li, "li")) continue;
                if (!first) first = li;
                // A language alternative: the default language wins.
                xmlChar* lang = xmlNodeGetLang(li);
                const bool isDefault = lang && xmlStrcmp(lang, BAD_CAST "x-default") == 0;
                if (lang) xmlFree(lang);
                if (isDefault) return GlxTreeSupport::ReadText(li, trim);
            }
            return GlxTreeSupport::ReadText(first, trim);
        }
    }
    return GlxTreeSupport::ReadText(element, trim);
}

// Removes the property wherever it stands in the descriptions, as attribute or as element;
// whether there was one. With joinTexts, two text nodes that a removed element stood between
// become one, as a parse of the written tree gives them (the written text is the same).
bool RemoveFromDescriptions(const std::vector<xmlNode*>& descriptions, const char* ns, const char* name,
                            bool joinTexts = false) {
    bool removed = false;
    // From the last: a description nested in a property of another (a structure's fields)
    // comes after it in the list, and goes with that property when it is removed.
    for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it) {
        xmlNode* d = *it;
        for (xmlAttr* a = d->properties; a;) {
            xmlAttr* next = a->next;
            if (a->ns && a->ns->href && xmlStrcmp(a->ns->href, BAD_CAST ns) == 0 &&
                xmlStrcmp(a->name, BAD_CAST name) == 0) {
                xmlRemoveProp(a);
                removed = true;
            }
            a = next;
        }
        for (xmlNode* c = d->children; c;) {
            xmlNode* next = c->next;
            if (c->type == XML_ELEMENT_NODE && InNamespace(c, ns) && xmlStrcmp(c->name, BAD_CAST name) == 0) {
                xmlNode* before = c->prev;
                xmlUnlinkNode(c);
                xmlFreeNode(c);
                removed = true;
                if (joinTexts && before && next && before->type == XML_TEXT_NODE && next->type == XML_TEXT_NODE &&
                    before->name == next->name) {
                    xmlTextMerge(before, next);
                    next = before->next;
                }
            }
            c = next;
        }
    }
    return removed;
}

// The document as packet text; false when it cannot be written.
bool Dump(xmlDoc* doc, GBuffer& packet) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    if (!out) return false;
    packet = GBuffer(reinterpret_cast<const char*>(out), size_t(size));
    xmlFree(out);
    return true;
}

DocPtr Parse(const GBuffer& packet) {
    if (packet.IsEmpty()) return nullptr;
    const GBuffer text = GOVXMPSupport::DecodePacket(packet);
    // The text is UTF-8 whatever an XML declaration in it says.
    return DocPtr(GlxParseSupport::ParseMemoryQuietly(text.GetData(), text.GetSize(), "XMP", "UTF-8"));
}

// The packet parsed for reading. The metadata checks ask one packet for one property after
// another, so the last packet parsed cleanly is kept and served again while the same bytes
// are asked about; a packet whose parse gave a message is parsed anew each time, so that
// each reading traces its message as before. The kept packet is shared by the process's
// threads (each reader holds its own reference, so a newer packet never frees a tree in
// use) and lives until the process ends: a thread-local one with a destructor would cost
// every per-input child a first-use symbol binding that reads the symbol tables of every
// loaded library.
//
// A fix that sets a property in the packet just read takes the kept tree over when no
// reader holds it (TakeParsed): it is the parse of the same bytes, left as the parse made
// it, so the fix changes it instead of parsing the bytes again. The tree it changed is kept in
// turn as the parse of the packet it wrote, when a parse of those bytes gives the same tree
// (KeepParsed): the next fix or check of the run reads and changes it without a parse. The
// kept tree answers only for its bytes, so a packet that anything else wrote is parsed anew.
struct FreeUnlessTaken {
    bool taken = false;
    void operator()(const xmlDoc* d) const {
        if (!taken) xmlFreeDoc(const_cast<xmlDoc*>(d));
    }
};

struct KeptParse {
    std::mutex lock;
    std::string bytes;
    std::shared_ptr<const xmlDoc> doc;
};

KeptParse& TheKeptParse() {
    static KeptParse* const kept = new KeptParse;
    return *kept;
}

std::shared_ptr<const xmlDoc> ParsedForReading(const GBuffer& packet) {
    KeptParse& kept = TheKeptParse();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        if (kept.doc && kept.bytes == packet.Str()) return kept.doc;
    }
    DocPtr parsed = Parse(packet);
    const bool reusable = parsed && GlxErrorSupport::GetLastError().IsEmpty();
    std::shared_ptr<const xmlDoc> doc(parsed.release(), FreeUnlessTaken());
    if (reusable) {
        std::lock_guard<std::mutex> guard(kept.lock);
        kept.bytes = packet.Str();
        kept.doc = doc;
    }
    return doc;
}

// The packet parsed for a change: the kept tree of the same bytes when no reader holds it
// (it leaves the store), else a parse of its own. clean says whether the tree is as a parse
// of the bytes without a message gives it (only such a tree may be kept again).
DocPtr TakeParsed(const GBuffer& packet, bool* clean = nullptr) {
    KeptParse& kept = TheKeptParse();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        // Copies of the kept reference are made under the lock only: a count of one is final.
        if (kept.doc && kept.doc.use_count() == 1 && kept.bytes == packet.Str()) {
            if (FreeUnlessTaken* deleter = std::get_deleter<FreeUnlessTaken>(kept.doc)) {
                deleter->taken = true;
                DocPtr taken(const_cast<xmlDoc*>(kept.doc.get()));
                kept.doc.reset();
                kept.bytes.clear();
                if (clean) *clean = true;
                return taken;
            }
        }
    }
    DocPtr parsed = Parse(packet);
    if (clean) *clean = parsed && GlxErrorSupport::GetLastError().IsEmpty();
    return parsed;
}

// Keeps a tree changed by a fix as the parse of the packet it was written to, so that the
// next reading or change of those bytes (the fixes of a run set one property after another)
// need not parse them again. The caller vouches that a parse of the bytes gives the same
// tree without a message (see KeepsShape).
void KeepParsed(const GBuffer& packet, DocPtr doc) {
    std::shared_ptr<const xmlDoc> shared(doc.release(), FreeUnlessTaken());
    std::shared_ptr<const xmlDoc> dropped;
    KeptParse& kept = TheKeptParse();
    std::lock_guard<std::mutex> guard(kept.lock);
    dropped.swap(kept.doc);
    kept.bytes = packet.Str();
    kept.doc = std::move(shared);
}

// Whether a text set into a tree is written so that a parse gives it back as one text node
// without a message: not empty, valid UTF-8 of characters XML allows.
bool KeepsShape(const std::string& text) {
    if (text.empty()) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) return false;
            if (c == 0x7F) return false;
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > size) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        if (cp >= 0x80 && cp <= 0x9F) return false;  // C1 controls: kept out to be sure
        i += length;
    }
    return true;
}


// Appends a code point as UTF-8 (a code point outside Unicode as U+FFFD).
void AppendUTF8(std::string& out, uint32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

const char* const kEmptyPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\"/>"
    "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
// Sets the property in the tree (see GOVXMPSupport::SetProperty); false, leaving the tree as it
// was, when it holds no rdf:RDF. keep (given true when the tree is as a parse of its packet
// without a message gives it) stays true when the tree is also as a parse of the packet
// written from it gives it: the tree holds no document type (entities), a new prefix binding
// shadows none in use, and the new text reads back as written. Two text nodes that a removed
// property stood between become one, as such a parse gives them.
bool ChangeTree(xmlDoc* doc, const char* ns, const char* prefix, const char* name, const GString& value,
                GOVXMPSupport::Form form, bool& keep) {
    xmlNode* rdf = FindRDF(xmlDocGetRootElement(doc));
    if (!rdf) return false;
    std::vector<xmlNode*> descriptions;
    CollectDescriptions(rdf, descriptions);
    RemoveFromDescriptions(descriptions, ns, name, true);
    xmlNode* target = descriptions.empty() ? nullptr : descriptions.front();
    xmlNs* rdfNs = xmlSearchNsByHref(doc, rdf, BAD_CAST kNsRDF);
    const std::string text = value.GetUTF8();
    keep = keep && !doc->intSubset && rdfNs && prefix && KeepsShape(text);
    if (!target) {
        target = xmlNewChild(rdf, rdfNs, BAD_CAST "Description", nullptr);
        xmlNewNsProp(target, rdfNs, BAD_CAST "about", BAD_CAST "");
    }
    xmlNs* propNs = xmlSearchNsByHref(doc, target, BAD_CAST ns);
    if (!propNs) {
        if (keep && xmlSearchNs(doc, target, BAD_CAST prefix)) keep = false;
        propNs = xmlNewNs(target, BAD_CAST ns, BAD_CAST prefix);
    }
    xmlNode* property = xmlNewChild(target, propNs, BAD_CAST name, nullptr);
    if (form == GOVXMPSupport::kSimple) {
        xmlNodeAddContent(property, BAD_CAST text.c_str());
    } else {
        xmlNode* array = xmlNewChild(property, rdfNs, BAD_CAST(form == GOVXMPSupport::kAlternative ? "Alt" : "Seq"), nullptr);
        xmlNode* li = xmlNewChild(array, rdfNs, BAD_CAST "li", nullptr);
        xmlNodeAddContent(li, BAD_CAST text.c_str());
        if (form == GOVXMPSupport::kAlternative) xmlNodeSetLang(li, BAD_CAST "x-default");
    }
    return true;
}

// The property's value in the tree (see GOVXMPSupport::GetProperty).
bool ReadProperty(const xmlDoc* doc, const char* ns, const char* name, GString& value, bool exact) {
    std::vector<xmlNode*> descriptions;
    CollectDescriptions(xmlDocGetRootElement(doc), descriptions);

    for (xmlNode* d : descriptions) {
        for (xmlAttr* a = d->properties; a; a = a->next) {
            if (xmlStrcmp(a->name, BAD_CAST name) == 0 && a->ns && a->ns->href &&
                xmlStrcmp(a->ns->href, BAD_CAST ns) == 0) {
                value = GlxTreeSupport::ReadText(reinterpret_cast<xmlNode*>(a), !exact);
                return true;
            }
        }
        for (xmlNode* c = d->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0 && InNamespace(c, ns)) {
                value = ElementValue(c, !exact);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

const char* const GOVXMPSupport::kNsPDF = "http://ns.adobe.com/pdf/1.3/";
const char* const GOVXMPSupport::kNsXMP = "http://ns.adobe.com/xap/1.0/";
const char* const GOVXMPSupport::kNsDC = "http://purl.org/dc/elements/1.1/";
const char* const GOVXMPSupport::kNsRDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

bool GOVXMPSupport::GetProperty(const GBuffer& packet, const char* ns, const char* name, GString& value,
                                bool exact) {
    value = GString();
    const std::shared_ptr<const xmlDoc> doc = ParsedForReading(packet);
    if (!doc) return false;
    return ReadProperty(doc.get(), ns, name, value, exact);
}

bool GOVXMPSupport::GetDocumentProperty(const GODocument& document, const char* ns, const char* name, GString& value) {
    return GetProperty(document.GetXMPMetadata(), ns, name, value);
}

bool GOVXMPSupport::SetProperty(GBuffer& packet, const char* ns, const char* prefix, const char* name,
                                const GString& value, Form form) {
    bool clean = true;
    DocPtr doc = packet.IsEmpty() ? Parse(GBuffer(kEmptyPacket)) : TakeParsed(packet, &clean);
    bool keep = clean;
    if (!doc || !ChangeTree(doc.get(), ns, prefix, name, value, form, keep)) return false;
    if (!Dump(doc.get(), packet)) return false;
    if (keep) KeepParsed(packet, std::move(doc));
    return true;
}

bool GOVXMPSupport::RemoveProperty(GBuffer& packet, const char* ns, const char* name, bool& removed) {
    removed = false;
    DocPtr doc = Parse(packet);
    if (!doc) return false;
    xmlNode* rdf = FindRDF(xmlDocGetRootElement(doc.get()));
    if (!rdf) return false;
    std::vector<xmlNode*> descriptions;
    CollectDescriptions(rdf, descriptions);
    removed = RemoveFromDescriptions(descriptions, ns, name);
    return !removed || Dump(doc.get(), packet);
}

bool GOVXMPSupport::SetDocumentProperty(GODocument& document, const char* ns, const char* prefix, const char* name,
                                        const GString& value, Form form) {
    GBuffer packet = document.GetXMPMetadata();
    if (!SetProperty(packet, ns, prefix, name, value, form)) return false;
    document.SetXMPMetadata(packet);
    return true;
}

bool GOVXMPSupport::RemoveDocumentProperty(GODocument& document, const char* ns, const char* name) {
    GBuffer packet = document.GetXMPMetadata();
    if (packet.IsEmpty()) return true;
    bool removed = false;
    if (!RemoveProperty(packet, ns, name, removed)) return false;
    if (removed) document.SetXMPMetadata(packet);
    return true;
}

GBuffer GOVXMPSupport::DecodePacket(const GBuffer& packet) {
    const auto* b = reinterpret_cast<const unsigned char*>(packet.GetData());
    const size_t size = packet.GetSize();
    auto starts = [&](std::initializer_list<unsigned char> bytes) {
        if (size < bytes.size()) return false;
        size_t i = 0;
        for (unsigned char c : bytes)
            if (b[i++] != c) return false;
        return true;
    };
    // Code unit width and byte order, from the byte-order mark or the encoded "<".
    int width = 0;
    bool bigEndian = false;
    if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, '<'})) {
        width = 4;
        bigEndian = true;
    } else if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({'<', 0x00, 0x00, 0x00})) {
        width = 4;
    } else if (starts({0xFE, 0xFF}) || starts({0x00, '<'})) {
        width = 2;
        bigEndian = true;
    } else if (starts({0xFF, 0xFE}) || starts({'<', 0x00})) {
        width = 2;
    }
    if (width == 0) return packet;
    auto unit = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            const uint32_t byte = b[at + size_t(i)];
            v |= bigEndian ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
        }
        return v;
    };
    std::string out;
    out.reserve(size);
    for (size_t at = 0; at + size_t(width) <= size; at += size_t(width)) {
        uint32_t c = unit(at);
        if (width == 2 && c >= 0xD800 && c <= 0xDBFF && at + 4 <= size) {
            const uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        AppendUTF8(out, c);
    }
    // A leading byte-order mark is no part of the text.
    if (out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    return GBuffer(out.data(), out.size());
}

// GOVXMPEdit -------------------------------------------------------------------------------

GOVXMPEdit::GOVXMPEdit(const GBuffer& packet) : fPacket(packet) {}

GOVXMPEdit::~GOVXMPEdit() {
    if (fDoc) xmlFreeDoc(fDoc);
}

bool GOVXMPEdit::GetProperty(const char* ns, const char* name, GString& value, bool exact) {
    if (!fDoc) return GOVXMPSupport::GetProperty(fPacket, ns, name, value, exact);
    value = GString();
    return ReadProperty(fDoc, ns, name, value, exact);
}

bool GOVXMPEdit::SetProperty(const char* ns, const char* prefix, const char* name, const GString& value,
                             GOVXMPSupport::Form form) {
    // A tree changed so far is as a parse of the packet written from it gives it (else it
    // would have been written at once): the change goes on in it.
    if (fDoc) {
        bool keep = true;
        if (!ChangeTree(fDoc, ns, prefix, name, value, form, keep)) return false;
        if (keep) return true;
        // The written packet would not parse back to this tree: written now, as a change of
        // its own writes it, and parsed anew by the next change.
        DocPtr doc(fDoc);
        fDoc = nullptr;
        return Dump(doc.get(), fPacket);
    }
    bool clean = true;
    DocPtr doc = fPacket.IsEmpty() ? Parse(GBuffer(kEmptyPacket)) : TakeParsed(fPacket, &clean);
    bool keep = clean;
    if (!doc || !ChangeTree(doc.get(), ns, prefix, name, value, form, keep)) return false;
    if (keep) {
        fDoc = doc.release();
        return true;
    }
    return Dump(doc.get(), fPacket);
}

bool GOVXMPEdit::Write(GBuffer& packet) {
    if (fDoc) {
        DocPtr doc(fDoc);
        fDoc = nullptr;
        if (!Dump(doc.get(), fPacket)) return false;
        KeepParsed(fPacket, std::move(doc));
    }
    packet = fPacket;
    return true;
}

// GOVXMPTree -------------------------------------------------------------------------------

GOVXMPTree::GOVXMPTree(const GBuffer& packet) {
    // A tree of its own: the kept parse of the bytes when no reader holds it (as the parse
    // made it), else a new parse.
    fDoc = TakeParsed(packet).release();
}

GOVXMPTree::GOVXMPTree(const GBuffer& packet, ReadOnly) {
    fShared = ParsedForReading(packet);
    fDoc = const_cast<xmlDoc*>(fShared.get());
}

GOVXMPTree::~GOVXMPTree() {
    if (fDoc && !fShared) xmlFreeDoc(fDoc);
}

xmlNode* GOVXMPTree::GetRDF() const {
    return fDoc ? FindRDF(xmlDocGetRootElement(fDoc)) : nullptr;
}

std::vector<xmlNode*> GOVXMPTree::GetDescriptions() const {
    std::vector<xmlNode*> out;
    if (fDoc) CollectDescriptions(xmlDocGetRootElement(fDoc), out);
    return out;
}

bool GOVXMPTree::IsRDF(const xmlNode* node, const char* localName) {
    return ::IsRDF(node, localName);
}

bool GOVXMPTree::Write(GBuffer& packet) const {
    if (!fDoc) return false;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return false;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    bool ok = false;
    if (save) {
        ok = xmlSaveDoc(save, fDoc) >= 0;
        ok = xmlSaveClose(save) >= 0 && ok;
    }
    if (ok) packet = GBuffer(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return ok;
}
