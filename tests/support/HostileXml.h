#pragma once
// XML documents that attack their reader through the DTD: entity expansion that grows
// exponentially or quadratically, external entities, and a harmless bare DOCTYPE. Header
// only, for the tests of every reader of outside XML.
#include <string>
#include <vector>

#include "LimitedChild.h"

struct HostileXml {
    enum Expect {
        kRefused,   // the reader refuses the document
        kHarmless,  // refused, or read without anything from outside the document
        kAccepted,  // read as it would be without the DOCTYPE
    };
    const char* name;
    std::string xml;
    Expect expect;
};

// Each document has the root element `root` with its attributes `rootAttributes` and the
// content `before` + text + `after`, where text is where the entities are referenced;
// `secretFile` is the path of a file whose content must never reach the document.
inline std::vector<HostileXml> HostileXmlDocuments(const std::string& root, const std::string& rootAttributes,
                                                   const std::string& before, const std::string& after,
                                                   const std::string& secretFile) {
    auto document = [&](const std::string& dtd, const std::string& text, const std::string& attribute = "") {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + (dtd.empty() ? "" : " [" + dtd + "]") + ">\n<" + root +
               " " + rootAttributes + attribute + ">" + before + text + after + "</" + root + ">";
    };
    // Ten levels of ten references each: 10^10 copies of "lol".
    std::string laughs = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    // One entity of 100 KB referenced 150,000 times: 15 GB from a ticket of 550 KB.
    const std::string big = "<!ENTITY a \"" + std::string(100 * 1024, 'x') + "\">";
    std::string references;
    for (int i = 0; i < 150000; ++i) references += "&a;";
    std::vector<HostileXml> docs;
    docs.push_back({"billion laughs", document(laughs, "&l10;"), HostileXml::kRefused});
    docs.push_back({"billion laughs in an attribute", document(laughs, "", " lol=\"&l10;\""), HostileXml::kRefused});
    docs.push_back({"quadratic", document(big, references), HostileXml::kRefused});
    docs.push_back({"external entity", document("<!ENTITY s SYSTEM \"file://" + secretFile + "\">", "&s;"),
                    HostileXml::kHarmless});
    docs.push_back({"external parameter entity",
                    document("<!ENTITY % p SYSTEM \"file://" + secretFile + "\"> %p;", "&s;"), HostileXml::kHarmless});
    docs.push_back({"external DTD",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " SYSTEM \"file://" + secretFile + "\">\n<" + root +
                        " " + rootAttributes + ">" + before + after + "</" + root + ">",
                    HostileXml::kHarmless});
    docs.push_back({"bare DOCTYPE", document("", ""), HostileXml::kAccepted});
    return docs;
}

// What is wrong with how a reader treated a document, or "" when nothing is. The reader
// ran in a limited child whose exit code says: 0 refused; 1 read, holding nothing from
// outside the document and no expansion; anything else read, but not so.
inline std::string HostileXmlVerdict(const HostileXml& doc, const LimitedChildResult& r) {
    const std::string name = doc.name;
    if (!r.exited) return name + ": ended by signal " + std::to_string(r.signal);
    if (r.peakMiB >= 256) return name + ": used " + std::to_string(r.peakMiB) + " MiB";
    if (doc.expect == HostileXml::kRefused && r.exitCode != 0) return name + ": not refused";
    if (doc.expect == HostileXml::kHarmless && r.exitCode > 1) return name + ": read with outside content";
    if (doc.expect == HostileXml::kAccepted && r.exitCode != 1) return name + ": not read as plain XML";
    return "";
}
