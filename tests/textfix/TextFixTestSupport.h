#pragma once
// Fixtures of the text-editing action tests: small pages, runs of visitor tables over a file,
// and what pdftotext and pdftoppm say of the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "GADocSaveParams.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

class TextFixTest : public ::testing::Test {
public:
    struct Word {
        double xMin, yMin, xMax, yMax;
        std::string text;
    };

protected:
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }

    static std::string Path(const std::string& leaf) {
        return (std::filesystem::temp_directory_path() / leaf).string();
    }

    // Runs the table over the file and saves the result.
    static void RunAndSave(GOVTable& table, const std::string& in, const std::string& out) {
        GODocument document{GPathName(in)};
        {
            GOVDocModelAccess access(document);
            GOVRun run(table, access, GOVScope(), nullptr);
            run.Execute();
        }
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }

    // pdftotext's words of the first page (top-down coordinates).
    static std::vector<Word> Words(const std::string& path) {
        const auto out = RunTestCommand("pdftotext -f 1 -l 1 -bbox " + ShellQuote(path) + " -");
        std::vector<Word> words;
        const std::regex word(
            R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
        for (std::sregex_iterator it(out.output.begin(), out.output.end(), word), end; it != end; ++it)
            words.push_back(
                {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
        return words;
    }
    static const Word* FindWord(const std::vector<Word>& words, const std::string& text) {
        for (const Word& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
    // pdftotext's plain text of the first page as a list of words.
    static std::vector<std::string> PlainWords(const std::string& path) {
        const auto out = RunTestCommand("pdftotext -f 1 -l 1 " + ShellQuote(path) + " -");
        std::istringstream in(out.output);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }
    // The number of texts (one per text-showing operator) that the first page's content
    // stream and the forms it draws hold, as read back from the file.
    static int CountTexts(const std::string& path) {
        GODocument document{GPathName(path)};
        const auto page = document.GetPage(0);
        std::vector<GOContentObject*> objects;
        page->GetContent().Flatten(objects);
        int n = 0;
        for (GOContentObject* o : objects) n += dynamic_cast<GOText*>(o) != nullptr;
        return n;
    }
    // Pixels of the first pages at 72 dpi that differ clearly.
    static long DifferingPixels(const std::string& a, const std::string& b) {
        const auto ia = ContentBuilder::RenderFirstPage(a, 72), ib = ContentBuilder::RenderFirstPage(b, 72);
        if (ia.pixels.empty() || ia.width != ib.width || ia.height != ib.height) return -1;
        return long(ContentBuilder::Difference(ia, ib, 48) * double(ia.pixels.size()) + 0.5);
    }
};
