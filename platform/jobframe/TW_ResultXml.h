#pragma once
#include <string>
#include <vector>

// The job result file's XML: elements with attributes, text only in elements without child
// elements, written the way libxml2's text writer writes it indented by two spaces. A
// document of plain text (printable ASCII, tab, line feed, carriage return; names of
// letters, digits, '_', '-', '.') is written here directly; any other goes through
// libxml2's writer itself, so both give the same bytes.
class TW_TResultXml {
public:
    TW_TResultXml();
    void Start(const std::string& name);
    void Attr(const std::string& name, const std::string& value);
    void Text(const std::string& text);
    void End();
    // The document's bytes; raises std::runtime_error when libxml2 refuses it.
    std::string Finish() const;

private:
    enum class Kind : char { kStart, kAttr, kText, kEnd };
    struct Step {
        Kind kind;
        std::string name, value;
    };
    std::string WritePlain() const;
    std::string WriteThroughLibrary() const;

    std::vector<Step> fSteps;
    // What the open elements hold so far: 0 nothing, 1 text, 2 elements.
    std::vector<int> fHeld;
    bool fPlain = true;
    size_t fSize = 64;  // about the plain document's size
};
