// Readings that a run repeats are kept between calls (an XMP packet parsed for its
// properties): each reading must still answer for what it is asked about now, whatever was
// asked before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <memory>
#include <stdexcept>

#include "GOVChangesDocument.h"
#include "GOVObjectWalk.h"
#include "GOVXMPSupport.h"

namespace {
std::string Packet(const std::string& title) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"" +
           title + "\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

TEST(RepeatedReadings, XMPPropertyAnswersForThePacketAskedAbout) {
    struct Step {
        std::string packet;
        bool found;
        const char* value;
    };
    const std::string a = Packet("Maker A"), b = Packet("Maker B");
    const std::vector<Step> steps = {
        {a, true, "Maker A"},
        {a, true, "Maker A"},
        {b, true, "Maker B"},
        {a, true, "Maker A"},
        {a.substr(0, a.size() / 2), false, ""},  // broken packet: no answer, and not kept
        {a.substr(0, a.size() / 2), false, ""},
        {"", false, ""},
        {b, true, "Maker B"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        GString value;
        EXPECT_EQ(GOVXMPSupport::GetProperty(GBuffer(steps[i].packet), GOVXMPSupport::kNsPDF, "Producer", value),
                  steps[i].found)
            << "step " << i;
        EXPECT_EQ(value.GetUTF8(), steps[i].value) << "step " << i;
    }
}

// The walk over every object is kept for the rest of an unchanged stretch of a run: each walk
// of a stretch must visit what a walk outside any stretch visits in the document as it is
// then, after changes made between stretches, for each of two documents, and also when a
// visit fails (what is inside the failed object is not visited).
TEST(RepeatedReadings, ObjectWalkVisitsTheDocumentAsItIsNow) {
    auto makeDoc = [](const char* marker) {
        auto q = std::make_shared<QPDF>();
        q->emptyPDF();
        QPDFObjectHandle inner = QPDFObjectHandle::parse("<< /Items [1 2 (inner)] /Name /N1 >>");
        q->getRoot().replaceKey("/Holder", q->makeIndirectObject(QPDFObjectHandle::parse(
                                               std::string("<< /Inner << /Deep [/D1 (") + marker + ")] >> /Z 3 >>")));
        q->getRoot().replaceKey("/Other", q->makeIndirectObject(inner));
        return q;
    };
    std::shared_ptr<QPDF> one = makeDoc("one"), two = makeDoc("two");
    auto walk = [](QPDF& q, const std::string& failOn) {
        std::vector<std::string> seen;
        GOVWalkObjects(q, [&](long long num, QPDFObjectHandle& node) {
            const std::string text = node.unparseResolved();
            seen.push_back(std::to_string(num) + " " + text);
            if (!failOn.empty() && text == failOn) throw std::runtime_error("damaged");
        });
        return seen;
    };
    struct Row {
        const char* what;
        std::function<void()> change;  // made between stretches
        bool second;                   // walk the second document
        std::string failOn;            // the visit of this object fails
        std::string expected;          // a text a visit must see
    };
    const std::vector<Row> rows = {
        {"first walk", nullptr, false, "", "(one)"},
        {"the other document in the same stretch", nullptr, true, "", "(two)"},
        {"a key added", [&] { one->getRoot().getKey("/Holder").replaceKey("/Added", QPDFObjectHandle::parse("(added)")); },
         false, "", "(added)"},
        {"an item replaced",
         [&] { one->getRoot().getKey("/Other").getKey("/Items").setArrayItem(2, QPDFObjectHandle::parse("(new)")); },
         false, "", "(new)"},
        {"a failed visit", nullptr, false, "[ /D1 (one) ]", "/Z"},
        {"a failed visit of the other", nullptr, true, "<< /Deep [ /D1 (two) ] >>", "3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QPDF& q = row.second ? *two : *one;
        GOVUnchangedStretch::Close();
        if (row.change) row.change();
        QPDF& other = row.second ? *one : *two;
        const std::vector<std::string> plain = walk(q, row.failOn);
        const std::vector<std::string> plainOther = walk(other, "");
        bool found = false;
        for (const std::string& s : plain) found = found || s.find(row.expected) != std::string::npos;
        EXPECT_TRUE(found);
        GOVUnchangedStretch::Open();
        EXPECT_EQ(walk(q, row.failOn), plain);  // kept now
        EXPECT_EQ(walk(q, row.failOn), plain);  // served from what was kept
        EXPECT_EQ(walk(other, ""), plainOther);
        EXPECT_EQ(walk(q, row.failOn), plain);
    }
    GOVUnchangedStretch::Close();
}

}  // namespace
