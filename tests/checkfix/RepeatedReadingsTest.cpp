// Readings that a run repeats are kept between calls (an XMP packet parsed for its
// properties): each reading must still answer for what it is asked about now, whatever was
// asked before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
