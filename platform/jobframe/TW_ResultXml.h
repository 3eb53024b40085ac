#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The job result file's XML: elements with attributes, text only in elements without child
// elements, written the way libxml2's text writer writes it indented by two spaces. A
// document of plain text (printable ASCII, tab, line feed, carriage return; names of
// letters, digits, '_', '-', '.') is written here directly; any other goes through
// libxml2's writer itself, so both give the same bytes.
class TW_TResultXml {
public:
    TW_TResultXml();
    void Start(std::string_view name);
    void Attr(std::string_view name, std::string_view value);
    void Text(std::string_view text);
    void End();
    // The document's bytes, handed over (once); raises std::runtime_error when libxml2
    // refuses it.
    std::string Finish();

private:
    enum class Kind : char { kStart, kAttr, kText, kEnd };
    // A step's name and value are kept one after the other in fBytes (a document of some
    // hundred steps is then a few allocations, not two strings a step).
    struct Step {
        Kind kind;
        size_t name, nameSize, valueSize;  // the value follows the name in fBytes
    };
    void Add(Kind kind, std::string_view name, std::string_view value);
    std::string_view Name(const Step& s) const { return std::string_view(fBytes).substr(s.name, s.nameSize); }
    std::string_view Value(const Step& s) const {
        return std::string_view(fBytes).substr(s.name + s.nameSize, s.valueSize);
    }
    std::string WriteThroughLibrary() const;

    std::vector<Step> fSteps;
    std::string fBytes;
    // What the open elements hold so far: 0 nothing, 1 text, 2 elements; and their start steps.
    std::vector<int> fHeld;
    std::vector<size_t> fOpen;
    bool fPlain = true;
    std::string fPlainBytes;  // the document so far, while it is plain
};
