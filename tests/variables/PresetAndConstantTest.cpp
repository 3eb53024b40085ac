/*
 * Checks how localized names, preset headers and operator constants are read from XML and written
 * back. The helpers parse short XML texts or write into a memory buffer, so no test touches a
 * file. The tables pin down which language wins, which header versions are accepted, and which
 * elements and data version a constant produces. The last test covers the rule that data which was
 * read is written back as it stood until the constant is marked as changed.
 */
#include <libxml/parser.h>

#include "GStringPool.h"
#include "GvLocalizedStrings.h"
#include "GxfXmlPreset.h"
#include "VariablesTestSupport.h"

namespace {
// A constant's data written through a memory writer inside an "OperatorData" element.
std::string WriteConstantData(GvOperator& op, int& version) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartElement(writer, BAD_CAST "OperatorData");
    op.WriteDataToWriter(writer, version);
    xmlTextWriterEndElement(writer);
    // Freeing the writer flushes what it still holds into the buffer, so this has to come before
    // the content is read. The buffer is separate and is freed after the copy is made.
    xmlFreeTextWriter(writer);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Reads an operator's data from an element text.
void ReadConstantData(GvOperator& op, const std::string& element, int version) {
    xmlDocPtr doc = xmlReadMemory(element.data(), static_cast<int>(element.size()), nullptr, nullptr, 0);
    // A failed assertion leaves only this helper; the calling test carries on with the operator
    // unread.
    ASSERT_TRUE(doc);
    op.ReadDataFromNode(xmlDocGetRootElement(doc), version);
    // The document is gone after this, so anything the operator keeps for writing back later must
    // not point into it.
    xmlFreeDoc(doc);
}

// Text that does not parse gives a null document, which is passed on to ReadXml as it is. The
// document is freed before the set is returned, so the set has to stand without it.
std::unique_ptr<GvVariableSet> ReadSetText(const std::string& text) {
    auto set = std::make_unique<GvVariableSet>();
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    set->ReadXml(doc);
    if (doc) xmlFreeDoc(doc);
    return set;
}
}  // namespace

TEST(GvLocalizedStrings, BestMatchScores) {
    GvLocalizedStrings list;
    // Language codes are stored in the hyphenated form, so "enUS" becomes "en-US". The scores in
    // this test rank an exact match at 8, the bare language at 7, the same language with another
    // region at 6, a neutral text at 5 and en-US at 4.
    SetLocalizedText(list, GString("enUS"), GString("english"));
    SetLocalizedText(list, GString("de"), GString("deutsch"));
    EXPECT_EQ(list.GetEntries()[0].language.GetUTF8(), "en-US");
    EXPECT_EQ(list.GetTextForLanguage(GString("de-DE")).GetUTF8(), "deutsch");  // 7 over 4
    EXPECT_EQ(list.GetTextForLanguage(GString("fr-FR")).GetUTF8(), "english");  // en-US scores 4
    SetLocalizedText(list, GString(""), GString("neutral"));
    EXPECT_EQ(list.GetTextForLanguage(GString("fr-FR")).GetUTF8(), "neutral");  // 5
    SetLocalizedText(list, GString("fr-CA"), GString("canadien"));
    EXPECT_EQ(list.GetTextForLanguage(GString("frFR")).GetUTF8(), "canadien");  // 6
    SetLocalizedText(list, GString("de-DE"), GString("Deutschland"));
    EXPECT_EQ(list.GetTextForLanguage(GString("de-DE")).GetUTF8(), "Deutschland");  // 8
    // An empty list gives an empty text and no error.
    EXPECT_EQ(GvLocalizedStrings().GetTextForLanguage(GString("de")).GetUTF8(), "");
    GvLocalizedStrings copy = list;
    EXPECT_TRUE(copy == list);
    SetLocalizedText(copy, GString("de"), GString("anders"));
    EXPECT_TRUE(copy != list);
}

TEST(GxfXmlPreset, HeaderValidityTable) {
    // The major version decides validity: 1 and 2 are accepted, 3 is rejected as newer, and 0 or a
    // missing version is rejected without being called newer. A minor version above the known one,
    // as in 2.1, stays valid but is not fully understood. The root element must fit as well.
    struct Case {
        const char* text;
        bool valid;
        bool fullyUnderstood;
        bool newer;
    } cases[] = {
        {"<VariableSet><Version>1</Version></VariableSet>", true, true, false},
        {"<VariableSet><Version>2.1</Version></VariableSet>", true, false, false},
        {"<VariableSet><Version>2.0</Version></VariableSet>", true, true, false},
        {"<VariableSet><Version>3</Version></VariableSet>", false, false, true},
        {"<VariableSet><Version>0</Version></VariableSet>", false, false, false},
        {"<VariableSet></VariableSet>", false, false, false},
        {"<Profile><Version>1</Version></Profile>", false, false, false},
    };
    for (const Case& c : cases) {
        auto set = ReadSetText(c.text);
        EXPECT_EQ(set->IsValid(), c.valid) << c.text;
        EXPECT_EQ(set->IsFullyUnderstood(), c.fullyUnderstood) << c.text;
        EXPECT_EQ(set->IsNewerThanSupported(), c.newer) << c.text;
    }
    auto none = std::make_unique<GvVariableSet>();
    none->ReadXml(nullptr);
    EXPECT_FALSE(none->IsValid());
}

TEST(GxfXmlPreset, NameIdsAndLanguages) {
    GStringPool::GetInstance().AddString(GBuffer("enUS"), 4999001, GString("Pooled name"));
    // The id has an entry in the string pool, so the pooled text wins over the Name element. The
    // id 1 in the next set does not displace its Name.
    auto pooled =
        ReadSetText("<VariableSet><Version>1</Version><NameID>4999001</NameID><Name>ignored</Name></VariableSet>");
    EXPECT_EQ(pooled->GetName().GetUTF8(), "Pooled name");
    auto low = ReadSetText("<VariableSet><Version>1</Version><NameID>1</NameID><Name>kept</Name></VariableSet>");
    EXPECT_EQ(low->GetName().GetUTF8(), "kept");

    auto multi = ReadSetText(
        "<VariableSet><Version>1</Version><Name xml:lang='en-US'>E</Name><Name xml:lang='de'>D</Name>"
        "<Name>neutral</Name></VariableSet>");
    {
        // The forced language lasts until the end of this block, which is why the same call gives
        // the English name afterwards.
        GStringPool::TempLanguageForcer german(GBuffer("deDE"));
        EXPECT_EQ(multi->GetName().GetUTF8(), "D");
    }
    EXPECT_EQ(multi->GetName().GetUTF8(), "E");
    // Setting a plain name discards all three translations and leaves one entry, for en-US.
    multi->SetName(GString("New"));
    EXPECT_TRUE(multi->HasChanged());
    ASSERT_EQ(multi->GetLocalizedName().GetEntries().size(), 1u);
    EXPECT_EQ(multi->GetLocalizedName().GetEntries()[0].language.GetUTF8(), "en-US");
}

TEST(GvOperatorConstant, DataWritingTable) {
    // The constructor takes the value, whether keyboard input is allowed, whether predefined items
    // are allowed, and the items. The two flags are written only when they differ from their
    // defaults, true and false. A constant with just a value needs version 1; a flag or a
    // predefined item raises it to 2.
    struct Case {
        GvOperatorConstant op;
        const char* expected;
        int version;
    };
    // The second item has a null label, so no Label element is written for it.
    QList<GvOperatorConstant::Item> items{{QVariant(1.5), QString("One and a half")}, {QVariant("x"), QString()}};
    Case cases[] = {
        {GvOperatorConstant(QVariant(12), true, false),
         "<OperatorData><Value>12</Value><ValueType>Number</ValueType></OperatorData>", 1},
        {GvOperatorConstant(QVariant(true), true, false),
         "<OperatorData><Value>true</Value><ValueType>Boolean</ValueType></OperatorData>", 1},
        {GvOperatorConstant(QVariant(), true, false), "<OperatorData/>", 1},
        {GvOperatorConstant(QVariant(""), true, false), "<OperatorData><ValueType>String</ValueType></OperatorData>",
         1},
        {GvOperatorConstant(QVariant("a"), false, false, items),
         "<OperatorData><Value>a</Value><ValueType>String</ValueType><AllowKeyboardInput>false</AllowKeyboardInput>"
         "<Predefined><Item><Value>1.5</Value><ValueType>Number</ValueType><Label>One and a half</Label></Item>"
         "<Item><Value>x</Value><ValueType>String</ValueType></Item></Predefined></OperatorData>",
         2},
        {GvOperatorConstant(QVariant(), true, true),
         "<OperatorData><AllowPredefined>true</AllowPredefined></OperatorData>", 2},
    };
    for (Case& c : cases) {
        // Reset for each case, so that the number checked below must come from the writing.
        int version = 0;
        EXPECT_EQ(WriteConstantData(c.op, version), c.expected);
        EXPECT_EQ(version, c.version) << c.expected;
    }
    EXPECT_FALSE(GvOperatorConstant().HasData());
    // Forbidding keyboard input counts as data even without a value.
    EXPECT_TRUE(GvOperatorConstant(QVariant(), false, false).HasData());
}

TEST(GvOperatorConstant, DataReadingTable) {
    // Without a ValueType the type is inferred from the text: " TRUE " becomes a bool despite
    // blanks and capitals, and "007" becomes the number 7. A stated type wins, so the same "007"
    // stays text as String, and "abc" as Number reads as 0.
    struct Case {
        const char* data;
        QVariant expected;
    } cases[] = {
        {"<d><Value>12</Value><ValueType>Number</ValueType></d>", QVariant(12.0)},
        {"<d><Value> TRUE </Value></d>", QVariant(true)},
        {"<d><Value>007</Value><ValueType>String</ValueType></d>", QVariant("007")},
        {"<d><Value>007</Value></d>", QVariant(7.0)},
        {"<d><Value>abc</Value><ValueType>Number</ValueType></d>", QVariant(0.0)},
        {"<d><Value>false</Value></d>", QVariant(false)},
        {"<d><Value>x y</Value></d>", QVariant("x y")},
        {"<d/>", QVariant()},
    };
    for (const Case& c : cases) {
        GvOperatorConstant op;
        ReadConstantData(op, c.data, 1);
        EXPECT_EQ(op.GetValue(), c.expected) << c.data;
        // Checked separately because QVariant's equality can convert between types, so equal
        // values alone would not prove that the right type was read.
        EXPECT_EQ(op.GetValue().type(), c.expected.type()) << c.data;
    }
    GvOperatorConstant op;
    ReadConstantData(op,
                     "<d><AllowKeyboardInput>false</AllowKeyboardInput><AllowPredefined>true</AllowPredefined>"
                     "<Predefined><Item><Value>1</Value><Label>One</Label></Item><Other/></Predefined></d>",
                     2);
    EXPECT_TRUE(op.IsDataSupported());
    EXPECT_FALSE(op.GetAllowKeyboardInput());
    EXPECT_TRUE(op.GetAllowPredefined());
    // The unknown element inside the Predefined list is skipped and does not become an empty item.
    ASSERT_EQ(op.GetPredefined().size(), 1);
    EXPECT_EQ(op.GetPredefined()[0].label, QString("One"));
    auto clone = op.Clone();
    auto& cloned = static_cast<GvOperatorConstant&>(*clone);
    // A clone does not take over the input settings: keyboard input is back at its default and the
    // list of items is empty.
    EXPECT_TRUE(cloned.GetAllowKeyboardInput());
    EXPECT_TRUE(cloned.GetPredefined().isEmpty());
    // Version 3 is beyond what is supported, even though the element itself is empty.
    ReadConstantData(op, "<d/>", 3);
    EXPECT_FALSE(op.IsDataSupported());
}

TEST(GvOperatorConstant, UnchangedDataIsWrittenVerbatimUntilChanged) {
    GvOperatorConstant op;
    // The attribute, the comment, the unknown element and the CDATA section have no place in the
    // constant's own fields, so they can only reappear if the source is kept.
    ReadConstantData(op, "<d x='1'><!--c--><Value>5</Value><Unknown>u</Unknown><![CDATA[cd]]></d>", 2);
    int version = 0;
    EXPECT_EQ(WriteConstantData(op, version),
              "<OperatorData x=\"1\"><!--c--><Value>5</Value><Unknown>u</Unknown><![CDATA[cd]]></OperatorData>");
    // The version that was read is kept too; the value alone would need only version 1.
    EXPECT_EQ(version, 2);
    // From here on the kept source is no longer used. The data is rebuilt from the fields, which
    // drops the unknown parts, adds the ValueType and lowers the version to 1.
    op.SetChanged();
    EXPECT_EQ(WriteConstantData(op, version),
              "<OperatorData><Value>5</Value><ValueType>Number</ValueType></OperatorData>");
    EXPECT_EQ(version, 1);
}
