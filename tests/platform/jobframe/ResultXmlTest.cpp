// The job result file's XML writer gives the bytes libxml2's text writer gives (indented by
// two spaces), for plain documents it writes itself and for every other one.
#include <gtest/gtest.h>

#include <libxml/xmlwriter.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TW_ResultXml.h"

namespace {
// The calls that make a document, given to one writer or the other.
struct Calls {
    // Calls nest like a stack: end takes no name and closes the element started last, while attr
    // belongs to the start tag just opened.
    std::function<void(const std::string&)> start;
    std::function<void(const std::string&, const std::string&)> attr;
    std::function<void(const std::string&)> text;
    std::function<void()> end;
};
using Document = std::function<void(const Calls&)>;

// The document as libxml2's writer writes it; "refused" when a call fails.
std::string ThroughLibxml2(const Document& doc) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterSetIndentString(w, reinterpret_cast<const xmlChar*>("  "));
    bool ok = xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr) >= 0;
    // The pointer is valid only while the string lives, which is enough because each lambda below
    // uses it within a single call.
    auto x = [](const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); };
    // A failure sticks: after the first negative return, the && skips every later libxml2 call, so
    // one refused call marks the whole document.
    doc(Calls{
        [&](const std::string& n) { ok = ok && xmlTextWriterStartElement(w, x(n)) >= 0; },
        [&](const std::string& n, const std::string& v) { ok = ok && xmlTextWriterWriteAttribute(w, x(n), x(v)) >= 0; },
        [&](const std::string& t) { ok = ok && xmlTextWriterWriteString(w, x(t)) >= 0; },
        [&] { ok = ok && xmlTextWriterEndElement(w) >= 0; }});
    ok = ok && xmlTextWriterEndDocument(w) >= 0;
    // Freeing the writer flushes what it still holds into the buffer, so it comes before the read.
    // The buffer is not freed with it and has to outlive the copy into bytes.
    xmlFreeTextWriter(w);
    std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return ok ? bytes : "refused";
}

std::string ThroughResultXml(const Document& doc) {
    TW_TResultXml xml;
    doc(Calls{[&](const std::string& n) { xml.Start(n); },
              [&](const std::string& n, const std::string& v) { xml.Attr(n, v); },
              [&](const std::string& t) { xml.Text(t); }, [&] { xml.End(); }});
    // Only Finish may report a refusal. The calls above run outside the try, so an exception from
    // one of them would fail the test instead of counting as "refused".
    try {
        return xml.Finish();
    } catch (const std::runtime_error&) {
        return "refused";
    }
}

// A job-result-like document with the value in every place a value can take.
Document WithValue(const std::string& v) {
    // The value is captured by copy, so the returned Document stays usable after the caller's
    // string is gone.
    return [v](const Calls& c) {
        c.start("JobResult");
        c.attr("version", "1");
        c.attr("ticket", v);
        c.start("Events");
        // Stage has an attribute but no content, and Reports further down has neither, so both
        // ways of closing an element without content are covered next to elements with text.
        c.start("Stage");
        c.attr("key", v);
        c.end();
        c.start("Message");
        c.attr("severity", "2");
        c.start("Argument");
        c.attr("type", "QX_TString");
        c.text(v);
        c.end();
        c.end();
        c.end();
        c.start("Reports");
        c.end();
        c.start("Error");
        c.attr("class", "E");
        c.text(v);
        c.end();
        c.end();
    };
}
}  // namespace

TEST(ResultXml, WritesTheBytesOfLibxml2sWriter) {
    // The values cover characters that need escaping, text that looks escaped already, line ends,
    // outer spaces, UTF-8 sequences of two, three and four bytes, and bytes that XML or UTF-8 does
    // not allow. No expected output is listed, because libxml2 supplies it at run time.
    const std::vector<std::string> values = {
        "",
        "plain text 0123456789",
        "file:///tmp/a b/c.pdf",
        "&<>\"'",
        "&amp; already escaped &#10;",
        "line\nbreak\r\nand\ttab",
        "]]> and <![CDATA[",
        "  leading and trailing  ",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // UTF-8
        "control \x01 and \x7f",
        "not UTF-8 \xff\xfe",
    };
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        // The comparison is byte for byte, so a different but equivalent escape or line break also
        // fails.
        EXPECT_EQ(ThroughResultXml(WithValue(v)), ThroughLibxml2(WithValue(v)));
    }
}

TEST(ResultXml, ShapesOfDocumentsAndNamesAsLibxml2WritesThem) {
    const std::vector<std::pair<const char*, Document>> docs = {
        {"one empty element",
         [](const Calls& c) {
             c.start("A");
             c.end();
         }},
        {"deep nesting",
         [](const Calls& c) {
             // Opens L0 to L5, so L5 is indented by five levels, ten spaces, and the loop below
             // closes them from the inside out.
             for (int i = 0; i < 6; ++i) c.start("L" + std::to_string(i));
             c.text("x");
             for (int i = 0; i < 6; ++i) c.end();
         }},
        {"siblings after a closed element with text",
         [](const Calls& c) {
             c.start("A");
             c.start("B");
             c.text("t");
             c.end();
             // Indentation has to come back for C and D after B, whose text keeps its end tag on
             // the same line.
             c.start("C");
             c.end();
             c.start("D");
             c.attr("a", "");
             c.end();
             c.end();
         }},
        {"text given in pieces",
         [](const Calls& c) {
             c.start("A");
             c.text("one ");
             // An empty piece between two others must leave no trace: the content is "one two".
             c.text("");
             c.text("two");
             c.end();
         }},
        {"empty text",
         [](const Calls& c) {
             c.start("A");
             // Empty text differs from no text call at all: whether A is self-closed or gets a
             // separate end tag has to follow libxml2.
             c.text("");
             c.end();
         }},
        {"names with dots, dashes, colons",
         [](const Calls& c) {
             c.start("a.b-c_d");
             c.attr("x:y", "1");
             // No namespace is declared for either prefix; a name with a colon is written as it is
             // given.
             c.start("ns:e");
             c.end();
             c.end();
         }},
        {"text then an element",
         [](const Calls& c) {
             c.start("A");
             c.text("t");
             c.start("B");
             c.end();
             c.end();
         }},
        {"an element then text",
         [](const Calls& c) {
             c.start("A");
             c.start("B");
             c.end();
             c.text("t");
             c.end();
         }},
        {"an attribute after text",
         [](const Calls& c) {
             c.start("A");
             c.text("t");
             // The start tag was already closed by the text, so libxml2 refuses this attribute,
             // and the other writer has to remember the error until Finish.
             c.attr("a", "1");
             c.end();
         }},
        {"elements left open",
         [](const Calls& c) {
             c.start("A");
             // With no end calls, libxml2 closes B and then A when the document ends, and Finish
             // has to give the same bytes.
             c.start("B");
         }},
    };
    for (const auto& [what, doc] : docs) {
        SCOPED_TRACE(what);
        EXPECT_EQ(ThroughResultXml(doc), ThroughLibxml2(doc));
    }
}
