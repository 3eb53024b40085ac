// The metadata fixes of a run set one property after another in the document's XMP packet.
// The tree a change leaves is kept as the parse of the packet it wrote: every packet written
// and every reading after it must be what parsing each packet anew gives, and a packet written
// by anyone else in between must be read as it is.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <functional>
#include <string>
#include <vector>

#include "GADoc.h"
#include "GAStream.h"
#include "GODocument.h"
#include "GOVXMPSupport.h"
#include "PdfBuilder.h"

namespace {
const char* const kNsXMP = GOVXMPSupport::kNsXMP;
const char* const kNsPDF = GOVXMPSupport::kNsPDF;
const char* const kNsDC = GOVXMPSupport::kNsDC;

std::string Wrap(const std::string& descriptions, const std::string& head = std::string()) {
    return head + "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n" +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions + "\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// A packet of other bytes: reading it makes the next change of any packet parse that anew.
const std::string kOther =
    Wrap("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"other\"/>");

// Describes a tree node by node (kind, name, namespace and prefix, declarations, attributes,
// text), so that two trees compare equal only when they are built alike, not just written alike.
void Describe(const xmlNode* node, std::string& out) {
    for (const xmlNode* n = node; n; n = n->next) {
        out += "[" + std::to_string(int(n->type));
        if (n->name) out += " " + std::string(reinterpret_cast<const char*>(n->name));
        if (n->type == XML_DTD_NODE || n->type == XML_ENTITY_DECL) {  // other layouts: the name only
            out += "]";
            continue;
        }
        if (n->ns) {
            out += " {" + std::string(n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "") + "}";
            if (n->ns->prefix) out += reinterpret_cast<const char*>(n->ns->prefix);
        }
        if (n->type == XML_ELEMENT_NODE) {
            for (const xmlNs* d = n->nsDef; d; d = d->next)
                out += " xmlns:" + std::string(d->prefix ? reinterpret_cast<const char*>(d->prefix) : "") + "=" +
                       reinterpret_cast<const char*>(d->href);
            for (const xmlAttr* a = n->properties; a; a = a->next) {
                out += " @" + std::string(reinterpret_cast<const char*>(a->name));
                if (a->ns) out += "{" + std::string(reinterpret_cast<const char*>(a->ns->href)) + "}";
                Describe(a->children, out);
            }
        }
        if (n->content && n->type != XML_ELEMENT_NODE)
            out += " '" + std::string(reinterpret_cast<const char*>(n->content)) + "'";
        if (n->type != XML_ATTRIBUTE_NODE && n->children) Describe(n->children, out);
        out += "]";
    }
}

std::string Describe(const GOVXMPTree& tree) {
    std::string out;
    if (tree.IsValid()) Describe(tree.GetDoc()->children, out);
    return out;
}

struct Change {
    const char* ns;
    const char* prefix;
    const char* name;
    std::string value;
    GOVXMPSupport::Form form;
};

// Each packet gets every change of the list in turn, once as the fixes of a run make them
// (each on the packet the one before wrote, with readings in between) and once with every
// packet parsed anew; both must write the same bytes and read the same values, and the tree
// kept for the written packet must be built as a parse of those bytes builds it.
TEST(XMPChainedChanges, EachChangeWritesAndReadsWhatAFreshParseGives) {
    struct Case {
        const char* what;
        std::string packet;
    };
    const std::vector<Case> cases = {
        {"indented elements (removals join the white space around them)",
         Wrap("  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
              "   <xmp:CreateDate>2020-01-01T00:00:00Z</xmp:CreateDate>\n"
              "   <xmp:ModifyDate>2020-01-02T00:00:00Z</xmp:ModifyDate>\n"
              "   <xmp:MetadataDate>2020-01-02T00:00:00Z</xmp:MetadataDate>\n  </rdf:Description>")},
        {"properties as attributes",
         Wrap("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
              "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmp:ModifyDate=\"2020-01-02\" pdf:Trapped=\"False\"/>")},
        {"a property twice, in two descriptions, one nested",
         Wrap("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n <pdf:Trapped>True</pdf:Trapped>"
              "\n <pdf:Keywords><rdf:Description><pdf:Trapped>x</pdf:Trapped></rdf:Description></pdf:Keywords>\n"
              "</rdf:Description>\n<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
              "<pdf:Trapped>Unknown</pdf:Trapped>\n</rdf:Description>")},
        {"the fixes' prefixes bound to other namespaces",
         Wrap("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://example.org/not-xmp/\" "
              "xmlns:pdf=\"http://example.org/not-pdf/\">\n <xmp:ModifyDate>mine</xmp:ModifyDate>\n"
              " <pdf:Trapped>mine</pdf:Trapped>\n</rdf:Description>")},
        {"a fix's prefix bound to another namespace further out, and used",
         "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" "
         "xmlns:pdf=\"http://example.org/not-pdf/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\"><pdf:Trapped>mine</pdf:Trapped><pdf:Other>x</pdf:Other></rdf:Description>"
         "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>"},
        {"comments, a processing instruction, a CDATA section and character references",
         Wrap("<!-- a --><rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
              " <!-- b --><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"><![CDATA[<T>]]>&#13;&amp;</rdf:li></rdf:Alt>"
              "</dc:title>\n <?pi x?>\n</rdf:Description>")},
        {"a document type with an entity",
         Wrap("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
              " <pdf:Producer>&e;</pdf:Producer>\n</rdf:Description>",
              "<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE x:xmpmeta [<!ENTITY e \"made\">]>\n")},
        {"no description", Wrap("")},
        {"UTF-16", [] {
             const std::string utf8 = Wrap("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
                                           "<pdf:Trapped>True</pdf:Trapped></rdf:Description>");
             std::string out("\xFE\xFF", 2);
             for (char c : utf8.substr(3)) {  // ASCII after the byte-order mark of the header
                 out += '\0';
                 out += c;
             }
             return out;
         }()},
        {"empty (a new packet)", ""},
        {"a packet that does not parse", Wrap("<rdf:Description>")},
    };
    const std::vector<Change> changes = {
        {kNsXMP, "xmp", "CreateDate", "2026-12-15T10:00:00Z", GOVXMPSupport::kSimple},
        {kNsXMP, "xmp", "ModifyDate", "2026-12-15T11:00:00Z", GOVXMPSupport::kSimple},
        {kNsXMP, "xmp", "MetadataDate", "2026-12-15T11:00:00Z", GOVXMPSupport::kSimple},
        {kNsPDF, "pdf", "Trapped", "False", GOVXMPSupport::kSimple},
        {kNsDC, "dc", "title", "Titre \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", GOVXMPSupport::kAlternative},
        {kNsDC, "dc", "creator", "A & B <c>\r\n\ttabbed", GOVXMPSupport::kSequence},
        {kNsPDF, "pdf", "Keywords", "", GOVXMPSupport::kSimple},
        {kNsPDF, "pdf", "Producer", std::string("bell\x07, delete\x7F, C1 \xC2\x85"), GOVXMPSupport::kSimple},
        {kNsPDF, "pdf", "Trapped", "True", GOVXMPSupport::kSimple},
        {kNsDC, "dc", "title", "Second", GOVXMPSupport::kAlternative},
        {kNsXMP, "xmp", "ModifyDate", "2026-12-15T12:00:00Z", GOVXMPSupport::kSimple},
    };
    auto read = [](const std::string& packet, const Change& c) {
        GString value;
        const bool found = GOVXMPSupport::GetProperty(GBuffer(packet), c.ns, c.name, value, true);
        return std::string(found ? "found " : "none ") + value.GetUTF8();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string chained = k.packet, fresh = k.packet;
        // The same changes made in one edit of the packet, written once at the end.
        GOVXMPEdit edit{GBuffer(k.packet)};
        bool editFailed = false;
        for (size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(i);
            const Change& c = changes[i];
            // As a run: a reading of the packet, then the change.
            read(chained, c);
            GBuffer a(chained);
            const bool setChained = GOVXMPSupport::SetProperty(a, c.ns, c.prefix, c.name, GString(c.value), c.form);
            // Anew: the kept parse is of other bytes.
            read(kOther, c);
            GBuffer b(fresh);
            const bool setFresh = GOVXMPSupport::SetProperty(b, c.ns, c.prefix, c.name, GString(c.value), c.form);
            ASSERT_EQ(setChained, setFresh);
            ASSERT_EQ(a.Str(), b.Str());
            chained = a.Str();
            fresh = b.Str();
            {
                // The tree kept for the written packet against a parse of its own of the bytes
                // (made while the kept one is held, so it cannot be taken over).
                const GOVXMPTree kept(GBuffer(chained), GOVXMPTree::kReadOnly);
                const GOVXMPTree own{GBuffer(chained)};
                EXPECT_EQ(Describe(kept), Describe(own));
            }
            if (setChained) {
                ASSERT_FALSE(editFailed);
                ASSERT_TRUE(edit.SetProperty(c.ns, c.prefix, c.name, GString(c.value), c.form));
            } else {
                editFailed = true;
                EXPECT_FALSE(edit.SetProperty(c.ns, c.prefix, c.name, GString(c.value), c.form));
            }
            for (const Change& other : changes) {
                const std::string chainedValue = read(chained, other);
                GString edited;
                const bool found = edit.GetProperty(other.ns, other.name, edited, true);
                read(kOther, other);
                const std::string freshValue = read(fresh, other);
                EXPECT_EQ(chainedValue, freshValue) << other.name;
                EXPECT_EQ(std::string(found ? "found " : "none ") + edited.GetUTF8(), freshValue) << other.name;
            }
        }
        GBuffer written;
        ASSERT_TRUE(edit.Write(written));
        EXPECT_EQ(written.Str(), chained);
        // The tree the edit leaves is kept as the parse of what it wrote.
        const GOVXMPTree kept(written, GOVXMPTree::kReadOnly);
        const GOVXMPTree own{written};
        EXPECT_EQ(Describe(kept), Describe(own));
    }
}

// A packet written into the metadata stream by another writer between two changes (a fix that
// writes the stream itself, or one that writes the same packet back) is what the next change
// and the readings work on; a reader holding the tree of an older packet keeps reading that.
TEST(XMPChainedChanges, AnotherWriterBetweenTwoChangesIsRead) {
    const std::string start =
        Wrap("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
             " <pdf:Producer>Maker A</pdf:Producer>\n</rdf:Description>");
    const std::string path = ::testing::TempDir() + "xmp_chained_writer.pdf";
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 100 100]");
    pdf.SetCatalogEntries("/Metadata " + std::to_string(pdf.AddStream("/Type /Metadata /Subtype /XML", start)) +
                          " 0 R");
    ASSERT_TRUE(pdf.WriteTo(path));

    auto property = [](const GODocument& document, const char* ns, const char* name) {
        GString value;
        GOVXMPSupport::GetDocumentProperty(document, ns, name, value);
        return value.GetUTF8();
    };
    struct Writer {
        const char* what;
        // Writes the metadata stream between the two changes.
        std::function<void(GODocument&)> write;
        const char* producer;  // pdf:Producer after the writer
    };
    const std::vector<Writer> writers = {
        {"nobody", [](GODocument&) {}, "Maker A"},
        {"a new packet by the document",
         [&](GODocument& d) {
             GBuffer packet = d.GetXMPMetadata();
             std::string text = packet.Str();
             text.replace(text.find("Maker A"), 7, "Maker B");
             d.SetXMPMetadata(GBuffer(text));
         },
         "Maker B"},
        {"new data in the same stream object",
         [&](GODocument& d) {
             GAStream stream;
             ASSERT_TRUE(d.GetGADoc().GetCatalog().GetStream("Metadata", stream));
             std::string text = d.GetXMPMetadata().Str();
             text.replace(text.find("Maker A"), 7, "Maker C");
             stream.SetData(GBuffer(text));
         },
         "Maker C"},
        {"the same packet written back", [](GODocument& d) { d.SetXMPMetadata(d.GetXMPMetadata()); }, "Maker A"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        GODocument document{GPathName(path)};
        ASSERT_TRUE(GOVXMPSupport::SetDocumentProperty(document, kNsPDF, "pdf", "Trapped", GString("True"),
                                                       GOVXMPSupport::kSimple));
        const GBuffer firstPacket = document.GetXMPMetadata();
        // A reader holds the tree of the first change's packet across the writer.
        const GOVXMPTree held(firstPacket, GOVXMPTree::kReadOnly);
        ASSERT_EQ(property(document, kNsPDF, "Trapped"), "True");
        w.write(document);
        EXPECT_EQ(property(document, kNsPDF, "Producer"), w.producer);
        ASSERT_TRUE(GOVXMPSupport::SetDocumentProperty(document, kNsXMP, "xmp", "ModifyDate",
                                                       GString("2026-12-15T12:00:00Z"), GOVXMPSupport::kSimple));
        EXPECT_EQ(property(document, kNsPDF, "Producer"), w.producer);
        EXPECT_EQ(property(document, kNsPDF, "Trapped"), "True");
        EXPECT_EQ(property(document, kNsXMP, "ModifyDate"), "2026-12-15T12:00:00Z");
        // The same change on the writer's packet parsed anew writes the same bytes.
        GBuffer expected = document.GetXMPMetadata();
        {
            GString ignored;
            GOVXMPSupport::GetProperty(GBuffer(kOther), kNsPDF, "Producer", ignored);
        }
        GBuffer again = expected;
        ASSERT_TRUE(GOVXMPSupport::SetProperty(again, kNsXMP, "xmp", "ModifyDate", GString("2026-12-15T12:00:00Z"),
                                               GOVXMPSupport::kSimple));
        EXPECT_EQ(again.Str(), expected.Str());
        // The held tree still reads the first packet.
        GBuffer heldText;
        ASSERT_TRUE(held.Write(heldText));
        EXPECT_NE(heldText.Str().find("Maker A"), std::string::npos);
        EXPECT_EQ(heldText.Str().find("ModifyDate"), std::string::npos);
    }
}

}  // namespace
