/*
 * Checks the helpers around libxml2: turning strings into UTF-8 that XML accepts, reading text and
 * attributes from a tree, keeping or tracing parser messages, and parsing without loading external
 * entities. Documents come from memory or from a temporary folder, and a parse gives either a
 * document that the test frees or null. The tests on messages capture standard error around the
 * parse, and one also installs a trace of its own to see where the messages go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <libxml/parser.h>

#include "GlxErrorSupport.h"
#include "GlxParseSupport.h"
#include "GlxStringSupport.h"
#include "GlxTreeSupport.h"
#include "GlxXmlbridgeLayer.h"
#include "GStream.h"
#include "GTrace.h"

namespace fs = std::filesystem;

namespace {
// Gives null for text that is not well-formed; otherwise the caller has to release the document
// with xmlFreeDoc.
xmlDocPtr Parse(const std::string& text) {
    return GlxParseSupport::ParseMemorySafely(text.data(), text.size());
}
}  // namespace

// Texts from documents become UTF-8 that XML takes: characters XML 1.0 does not allow
// (C0 controls but tab, line feed and carriage return; lone surrogates; U+FFFE, U+FFFF) as
// U+FFFD, every other character as it is; appended after what the buffer holds.
TEST(GlxStringSupport, TextsBecomeUTF8ThatXMLTakes) {
    // The pair D834 DD1E joins into one character of four bytes, while either half alone becomes
    // EF BF BD. The string with a null character needs its explicit length of 3 to keep what
    // follows the null, and \x62 spells "b" because a plain b would be read as part of the hex
    // escape before it.
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Times-Roman 12.5 <&>\"'\x7F", "Times-Roman 12.5 <&>\"'\x7F"},
        {u"a\tb\nc\rd", "a\tb\nc\rd"},
        {std::u16string(u"a\0b", 3), "a\xEF\xBF\xBD\x62"},
        {u"\x01\x08\x0B\x0C\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\x80\xE9\x20AC\xD7FF\xE000\xFFFD", "\xC2\x80\xC3\xA9\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD"},
        {u"\xFFFE\xFFFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"x\xD834\xDD1Ey", "x\xF0\x9D\x84\x9Ey"},
        {u"\xD834x\xDD1E", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {u"ab\xD834", "ab\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const GString text(c.text);
        EXPECT_EQ(GlxStringSupport::GetXMLSuitableBuffer(text).Str(), c.utf8);
        std::string appended = "kept ";
        GlxStringSupport::AppendXMLSuitable(appended, text);
        EXPECT_EQ(appended, "kept " + c.utf8);
    }
}

TEST(GlxTreeSupport, ReadTextTrimsOnlyWhenAsked) {
    GlxXmlbridgeLayer::InitializeMultiThreading();
    // Mixes plain text, a CDATA section and a child element, with white space at both ends, to
    // show what ReadText gathers.
    xmlDocPtr doc = Parse("<r a=' v '><x>  one <![CDATA[two]]> <y>three</y>\n</x></r>");
    ASSERT_TRUE(doc);
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* x = GlxTreeSupport::FindChildElement(root, "x");
    EXPECT_EQ(GlxTreeSupport::ReadText(x, false).GetUTF8(), "  one two three\n");
    // Trimming touches the two ends only; the blanks between the words stay. The text of the CDATA
    // section and of the nested y is included either way.
    EXPECT_EQ(GlxTreeSupport::ReadText(x, true).GetUTF8(), "one two three");
    EXPECT_EQ(GlxTreeSupport::GetAttribute(root, "a").GetUTF8(), " v ");
    EXPECT_FALSE(GlxTreeSupport::HasAttribute(root, "b"));
    // A null node reads as empty text, so the result of a failed FindChildElement can be passed on
    // directly.
    EXPECT_EQ(GlxTreeSupport::ReadText(nullptr, true).GetUTF8(), "");
    EXPECT_EQ(GlxTreeSupport::FindChildElement(root, "missing"), nullptr);
    // root and x belong to the document and become invalid here.
    xmlFreeDoc(doc);
}

TEST(GlxErrorSupport, ErrorsAreKeptButNotPrinted) {
    testing::internal::CaptureStderr();
    {
        // Lives in an inner block, so it is gone before the captured output is read.
        GlxNoStdErr silence;
        // Clears earlier messages, so that the one found below stems from this parse.
        GlxErrorSupport::ResetLastError();
        EXPECT_EQ(Parse("<r><unclosed></r>"), nullptr);
        EXPECT_FALSE(GlxErrorSupport::GetLastError().IsEmpty());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A quiet parse prints nothing on standard error, also for input the encoding conversion
// rejects (text in UTF-32 that claims to be UTF-16, among others); the parser's message goes
// to the process's trace, where a job's task log receives it.
TEST(GlxParseSupport, QuietParsesTraceTheirMessagesInsteadOfPrintingThem) {
    // Three characters of four bytes each, low byte first. The length of 12 is given because a C
    // string would end at the first null byte.
    const std::string utf32 = std::string("<\0\0\0?\0\0\0x\0\0\0", 12);
    const struct Case {
        const char* name;
        std::string text;
        const char* encoding;
        bool parses;
    } cases[] = {
        {"well-formed", "<r/>", nullptr, true},
        {"not closed", "<r><a></r>", nullptr, false},
        {"UTF-32 without a mark", utf32, nullptr, false},
        {"declared UTF-16, holds UTF-32", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + utf32, nullptr, false},
        {"conversion refused", "<r>\xFF\xFE</r>", "UTF-8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = new GMemoryOutStream;
        // A new trace for each case keeps the messages of one parse apart from those of the next.
        GTrace::SetInstance(new GTrace(stream));
        testing::internal::CaptureStderr();
        xmlDocPtr doc = GlxParseSupport::ParseMemoryQuietly(c.text.data(), c.text.size(), "XMP", c.encoding);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(doc != nullptr, c.parses);
        if (doc) xmlFreeDoc(doc);
        // Read before the trace is taken down, since the stream was handed to it.
        const std::string traced = stream->GetData().Str();
        if (c.parses)
            EXPECT_EQ(traced, "");
        else
            EXPECT_EQ(traced.rfind("XML parser (XMP): ", 0), 0u) << traced;
        // Uninstalls the trace, so that later code does not write to this case's stream.
        GTrace::SetInstance(nullptr);
    }
}

TEST(GlxParseSupport, ExternalEntitiesAreNotLoadedInternalOnesAreSubstituted) {
    fs::path dir = fs::temp_directory_path() / "xmlbridge_xxe";
    // Accepts a folder left from an earlier run, and the streams below overwrite its files.
    fs::create_directories(dir);
    std::ofstream(dir / "secret.txt") << "SECRET-CONTENT";
    const std::string doc =
        "<?xml version='1.0'?>\n<!DOCTYPE r [\n<!ENTITY inner 'internal text'>\n"
        "<!ENTITY outer SYSTEM 'file://" +
        (dir / "secret.txt").string() +
        "'>\n]>\n"
        "<r><a>&inner;</a><b>&outer;</b></r>";
    std::ofstream(dir / "doc.xml") << doc;
    GlxNoStdErr silence;
    xmlDocPtr parsed = GlxParseSupport::ParseFileSafely(GPathName((dir / "doc.xml").string()));
    ASSERT_NE(parsed, nullptr);
    {
        xmlNode* root = xmlDocGetRootElement(parsed);
        EXPECT_EQ(GlxTreeSupport::ReadText(GlxTreeSupport::FindChildElement(root, "a"), true).GetUTF8(),
                  "internal text");
        // Reads the text of the whole tree, so the file's content would be found wherever the
        // parser had put it.
        EXPECT_EQ(GlxTreeSupport::ReadText(root, false).GetUTF8().find("SECRET"), std::string::npos);
        xmlFreeDoc(parsed);
    }
    // A file that does not exist gives null, just like text that cannot be parsed, and no
    // exception.
    EXPECT_EQ(GlxParseSupport::ParseFileSafely(GPathName((dir / "missing.xml").string())), nullptr);
    fs::remove_all(dir);
}
