#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "ContentBuilder.h"
#include "GFResourceFolders.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

// Base of the content tests: resource folders from the installed data, and documents
// opened from bytes or files.
class ContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }

    std::shared_ptr<QPDF> OpenBytes(const std::string& bytes) {
        auto q = std::make_shared<QPDF>();
        q->setSuppressWarnings(true);
        fKeep.push_back(bytes);
        q->processMemoryFile("test.pdf", fKeep.back().data(), fKeep.back().size());
        return q;
    }
    std::shared_ptr<QPDF> OpenFile(const std::string& path) {
        auto q = std::make_shared<QPDF>();
        q->setSuppressWarnings(true);
        q->processFile(path.c_str());
        return q;
    }
    static QPDFObjectHandle Page(QPDF& q, int index) {
        return QPDFPageDocumentHelper(q).getAllPages().at(size_t(index)).getObjectHandle();
    }
    std::unique_ptr<GOPageContent> Interpret(QPDF& q, int index = 0) {
        GOContentInterpreter interp(fCache);
        return interp.InterpretPage(Page(q, index));
    }
    // Objects of one class, in content order.
    template <class T>
    static std::vector<T*> All(const GOContent& c) {
        std::vector<T*> out;
        for (size_t i = 0; i < c.GetCount(); ++i)
            if (auto* t = dynamic_cast<T*>(c.GetObject(i))) out.push_back(t);
        return out;
    }
    // The interpreted content of a page of the document of the bytes; the document and its
    // content stay with the test to its end.
    GOPageContent* InterpretBytes(const std::string& bytes, int index = 0) {
        fKeptDocuments.push_back(OpenBytes(bytes));
        fKeptContents.push_back(Interpret(*fKeptDocuments.back(), index));
        return fKeptContents.back().get();
    }
    // The same of the page of a one-page document with the resources and the content.
    GOPageContent* InterpretOnePage(const std::string& resources, const std::string& content) {
        return InterpretBytes(ContentBuilder::OnePage(resources, content));
    }
    // The same of a page of the document built.
    GOPageContent* InterpretBuilt(const PdfBuilder& pdf, int index = 0) { return InterpretBytes(pdf.Build(), index); }
    // The objects of one class on the page of a one-page document with the resources and the
    // content; the document and its interpreted content stay with the test to its end.
    template <class T>
    std::vector<T*> AllOnOnePage(const std::string& resources, const std::string& content) {
        return All<T>(*InterpretOnePage(resources, content));
    }
    static bool HasWarning(const GOContent& c, const std::string& part) {
        for (const auto& w : c.GetWarnings())
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<GOContentResourceCache> fCache = std::make_shared<GOContentResourceCache>();
    std::vector<std::string> fKeep;
    std::vector<std::shared_ptr<QPDF>> fKeptDocuments;
    std::vector<std::unique_ptr<GOPageContent>> fKeptContents;
};
