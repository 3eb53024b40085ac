#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include "GException.h"
#include "GlxWriter.h"

namespace {

// One step of writing: start an element, an attribute, an element with a text, a text, end
// the element, begin or end a batch.
struct WriteStep {
    enum Kind { kStart, kAttribute, kElement, kText, kEnd, kBatch, kBatchEnd, kAttributeUTF8, kElementUTF8, kTextUTF8 } kind;
    std::string name, text;
};

using Steps = std::vector<WriteStep>;

WriteStep Start(const std::string& name) { return {WriteStep::kStart, name, ""}; }
WriteStep Attribute(const std::string& name, const std::string& value) { return {WriteStep::kAttribute, name, value}; }
WriteStep Element(const std::string& name, const std::string& text) { return {WriteStep::kElement, name, text}; }
WriteStep Text(const std::string& text) { return {WriteStep::kText, "", text}; }
WriteStep End() { return {WriteStep::kEnd, "", ""}; }
WriteStep Batch() { return {WriteStep::kBatch, "", ""}; }
WriteStep BatchEnd() { return {WriteStep::kBatchEnd, "", ""}; }
// The same through the writer's calls for texts that are UTF-8 already.
WriteStep AttributeUTF8(const std::string& name, const std::string& value) {
    return {WriteStep::kAttributeUTF8, name, value};
}
WriteStep ElementUTF8(const std::string& name, const std::string& text) { return {WriteStep::kElementUTF8, name, text}; }
WriteStep TextUTF8(const std::string& text) { return {WriteStep::kTextUTF8, "", text}; }

const xmlChar* BatchX(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// The document libxml2's indenting writer makes of the steps by itself (batches ignored).
std::string WrittenByLibxml(const Steps& steps) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterSetIndentString(w, BatchX("  "));
    xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
    for (const WriteStep& s : steps) switch (s.kind) {
            case WriteStep::kStart: xmlTextWriterStartElement(w, BatchX(s.name)); break;
            case WriteStep::kAttribute:
            case WriteStep::kAttributeUTF8: xmlTextWriterWriteAttribute(w, BatchX(s.name), BatchX(s.text)); break;
            case WriteStep::kElement:
            case WriteStep::kElementUTF8: xmlTextWriterWriteElement(w, BatchX(s.name), BatchX(s.text)); break;
            case WriteStep::kText:
            case WriteStep::kTextUTF8: xmlTextWriterWriteString(w, BatchX(s.text)); break;
            case WriteStep::kEnd: xmlTextWriterEndElement(w); break;
            default: break;
        }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

// The document GlxWriter makes of the steps, with its batches.
std::string WrittenByGlxWriter(const Steps& steps) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    {
        GlxWriter writer(w);
        writer.SetIndentation("  ");
        xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
        for (const WriteStep& s : steps) switch (s.kind) {
                case WriteStep::kStart: writer.StartElement(s.name.c_str()); break;
                case WriteStep::kAttribute: writer.WriteAttribute(s.name.c_str(), GBuffer(s.text)); break;
                case WriteStep::kElement: writer.WriteElement(s.name.c_str(), GBuffer(s.text)); break;
                case WriteStep::kText: writer.WriteText(GString::FromUTF8(s.text)); break;
                case WriteStep::kEnd: writer.EndElement(); break;
                case WriteStep::kBatch: writer.BeginBatch(); break;
                case WriteStep::kBatchEnd: writer.EndBatch(); break;
                case WriteStep::kAttributeUTF8: writer.WriteAttributeUTF8(s.name.c_str(), s.text); break;
                case WriteStep::kElementUTF8: writer.WriteElementUTF8(s.name.c_str(), s.text); break;
                case WriteStep::kTextUTF8: writer.WriteTextUTF8(s.text); break;
            }
        writer.EndOpenElements();
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return out;
}

// Elements written in a batch come out byte for byte as libxml2's writer writes them, wherever
// the batch starts and ends: the parent's start tag still open or closed, empty elements and
// texts, texts and attribute values that need escaping, the end of an element opened before
// the batch, an element's end right after a batch, and a batch larger than the pieces it is
// handed over in.
TEST(GlxWriterBatch, WritesTheBytesOfLibxmlsIndentingWriter) {
    Steps big = {Start("root"), Batch(), Start("Many")};
    for (int i = 0; i < 3000; ++i)
        for (const WriteStep& s : {Start("Occurence"), Element("VarName", "Name " + std::to_string(i)),
                                   Element("VarValue", "a < b & \"c\" > d"), Start("Location"),
                                   Attribute("minX", std::to_string(i) + ".5"), End(), End()})
            big.push_back(s);
    big.push_back(End());
    big.push_back(BatchEnd());
    big.push_back(End());
    // Every character XML allows in a text, one byte sequence per element and attribute, in
    // and out of a batch: the writer hands a text over as it is only where libxml2 would.
    // (Attribute values in a batch are escaped as libxml2 escapes them without a document:
    // characters past ASCII as character references, where the writer of a document that
    // names its encoding keeps them; so the attributes here are ASCII.)
    std::vector<std::string> characters = {"\t", "\n", "\r", "\xC2\xA0", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBF\xBD",
                                           "\xF0\x9D\x84\x9E"};
    for (int c = 0x20; c < 0x80; ++c) characters.push_back(std::string(1, char(c)));
    Steps everyCharacter = {Start("root")};
    for (const bool batch : {false, true}) {
        if (batch) everyCharacter.push_back(Batch());
        for (const std::string& c : characters) {
            everyCharacter.push_back(Start("c"));
            if (static_cast<unsigned char>(c[0]) < 0x80) {
                everyCharacter.push_back(AttributeUTF8("v", "a" + c + "b"));
                everyCharacter.push_back(Attribute("w", c));
            }
            everyCharacter.push_back(ElementUTF8("t", "a" + c + "b"));
            everyCharacter.push_back(Element("u", c));
            everyCharacter.push_back(TextUTF8(c + "x"));
            everyCharacter.push_back(End());
        }
        if (batch) everyCharacter.push_back(BatchEnd());
    }
    everyCharacter.push_back(End());
    const struct {
        const char* what;
        Steps steps;
    } cases[] = {
        {"every character in texts and attribute values", everyCharacter},
        {"texts that are UTF-8 already",
         {Start("root"), Batch(), Start("x"), AttributeUTF8("n", "12.5"), AttributeUTF8("e", ""), ElementUTF8("y", ""),
          ElementUTF8("z", "-1e+07"), Start("m"), TextUTF8("true"), ElementUTF8("in", "1"), TextUTF8(""), End(), End(),
          BatchEnd(), ElementUTF8("after", "a<b"), Start("open"), AttributeUTF8("k", "\"v\""), TextUTF8("t&"), End(),
          End()}},
        {"batch in an element whose start tag is open",
         {Start("root"), Attribute("a", "1"), Batch(), Start("x"), Element("y", "text"), End(), BatchEnd(), End()}},
        {"batch after a sibling",
         {Start("root"), Element("first", "1"), Batch(), Start("x"), Attribute("k", "v"), End(), BatchEnd(),
          Element("last", "2"), End()}},
        {"empty elements and empty texts",
         {Start("root"), Batch(), Start("e"), End(), Element("t", ""), Start("p"), Start("q"), End(), End(),
          BatchEnd(), End()}},
        {"escaping of texts and attribute values",
         {Start("root"), Batch(), Start("x"), Attribute("a", "<\"&'>\n\t\r end"), Element("y", "<&>\"' \xC3\xA9 \xE2\x82\xAC"),
          Text(" & more <text>"), End(), BatchEnd(), End()}},
        {"text of the outer element in the batch",
         {Start("root"), Start("mixed"), Batch(), Text("before "), Element("b", "bold"), Text(" after"), BatchEnd(),
          End(), End()}},
        {"batch ending with text then the element's end",
         {Start("root"), Start("p"), Batch(), Element("x", "1"), Text("tail"), BatchEnd(), End(), End()}},
        {"the batch ends elements opened before it",
         {Start("root"), Start("a"), Start("b"), Batch(), Element("c", "1"), End(), Element("d", "2"), End(),
          Element("e", "3"), BatchEnd(), End()}},
        {"an element right after a batch, then the end",
         {Start("root"), Start("a"), Batch(), Element("c", "1"), BatchEnd(), Start("d"), End(), End(), End()}},
        {"the end of the document closes the elements left open",
         {Start("root"), Start("a"), Batch(), Start("b"), Element("c", "1"), End(), BatchEnd()}},
        {"no batch at all", {Start("root"), Attribute("x", "1"), Element("a", "b"), Start("c"), End(), End()}},
        {"a batch larger than a piece", big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = WrittenByLibxml(c.steps);
        const std::string written = WrittenByGlxWriter(c.steps);
        EXPECT_EQ(written, expected);
        xmlDocPtr doc = xmlReadMemory(written.data(), int(written.size()), nullptr, nullptr, XML_PARSE_NONET);
        EXPECT_NE(doc, nullptr) << "not well-formed";
        xmlFreeDoc(doc);
    }
}

// Texts given as bytes end at a null byte, as the C strings that libxml2 takes do.
TEST(GlxWriterBatch, BytesEndAtANullByte) {
    const std::string withNull("ab\0cd", 5);
    const Steps asBytes = {Start("root"), Batch(), Start("x"), AttributeUTF8("a", withNull), ElementUTF8("e", withNull),
                           Element("f", withNull), TextUTF8(withNull), End(), BatchEnd(), ElementUTF8("g", withNull),
                           End()};
    const Steps cut = {Start("root"), Batch(), Start("x"), Attribute("a", "ab"), Element("e", "ab"), Element("f", "ab"),
                       TextUTF8("ab"), End(), BatchEnd(), Element("g", "ab"), End()};
    EXPECT_EQ(WrittenByGlxWriter(asBytes), WrittenByLibxml(cut));
}

// A batch cannot leave an element it opened open, and attributes of an element whose content
// was written fail as they do in libxml2's writer.
TEST(GlxWriterBatch, MisuseFailsAsTheWriterDoes) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    {
        GlxWriter writer(w);
        writer.SetIndentation("  ");
        writer.StartElement("root");
        writer.BeginBatch();
        writer.StartElement("open");
        EXPECT_THROW(writer.EndBatch(), GException);
        writer.EndElement();
        writer.WriteElement("x", GBuffer(std::string("1")));
        EXPECT_THROW(writer.WriteAttribute("late", GBuffer(std::string("1"))), GException);
    }
    xmlFreeTextWriter(w);
    xmlBufferFree(buffer);
}

}  // namespace
