#pragma once
// Helpers of the recognition and merge tests: pages written by ghostscript from a PostScript
// program of the test, the text a group of text objects shows, and what pdftotext reads.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GException.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GFResourceFolders.h"
#include "GPathName.h"
#include "GOText.h"
#include "GString.h"
#include "GtxEditText.h"
#include "GtxTextInfo.h"
#include "GtxTextRecognizer.h"
#include "ProcessSupport.h"

namespace recognition_test {

// The metrics of the standard fonts (texts in fonts that are not embedded) come from the
// installed URW fonts.
inline void UseInstalledFontMetrics() {
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

// Writes the PostScript program to `<out>.ps` and converts it with ghostscript's pdfwrite;
// false when ghostscript fails.
inline bool WriteGhostscriptPdf(const std::string& ps, const std::string& out) {
    const std::string source = out + ".ps";
    std::ofstream(source) << ps;
    const GTestCommandResult gs =
        RunTestCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + ShellQuote(out) + " " +
                       ShellQuote(source) + " 2>&1");
    return gs.exitCode == 0 && std::filesystem::exists(out);
}

// The text without white space.
inline std::string WithoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '\f') out += c;
    return out;
}

// What pdftotext reads from the file (its default reading order), without white space.
inline std::string PdftotextCompact(const std::string& path, const std::string& options = "") {
    return WithoutSpaces(RunTestCommand("pdftotext " + options + " " + ShellQuote(path) + " - 2>/dev/null").output);
}

// The characters a text shows, in order.
inline std::string TextOf(const GOTextBase& text) {
    std::u16string chars;
    for (GOTextIterator it(text); it.IsValid(); it.Next()) chars += it.GetUnicode();
    return GString(chars).GetUTF8();
}

// The characters of a group's texts in group order, without white space.
inline std::string GroupText(const GtxTextGroup& group) {
    std::string out;
    for (const GOTextBase* text : group.texts) out += TextOf(*text);
    return WithoutSpaces(out);
}

inline std::string GroupsText(const GtxTextGroupTable& groups) {
    std::string out;
    for (const GtxTextGroupPtr& group : groups) out += GroupText(*group);
    return out;
}

// The first page of a file, recognised in a mode, and its text groups in reading order.
class RecognizedPage {
public:
    RecognizedPage(const std::string& path, int32_t mode)
        : fDocument(GPathName(path)), fPage(fDocument.GetPage(0)), fRecognizer(*fPage, mode) {
        fRecognizer.Recognize();
        fRecognizer.CollectTextGroups(fGroups);
    }
    GtxTextRecognizer& Recognizer() { return fRecognizer; }
    GtxTextGroupTable& Groups() { return fGroups; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const GtxTextGroupPtr& group : fGroups) texts.push_back(GroupText(*group));
        return texts;
    }
    std::vector<int32_t> Alignments() const {
        std::vector<int32_t> alignments;
        for (const GtxTextGroupPtr& group : fGroups) alignments.push_back(group->alignment);
        return alignments;
    }

private:
    GODocument fDocument;
    std::shared_ptr<GOPage> fPage;
    GtxTextRecognizer fRecognizer;
    GtxTextGroupTable fGroups;
};

// Whether the process-wide layout factory makes line layouts.
inline bool FactoryMakesLineLayouts() {
    try {
        GtxEditText probe(GPoint(0, 0), 0, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
        return true;
    } catch (const GException&) {
        return false;
    }
}

}  // namespace recognition_test
