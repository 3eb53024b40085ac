#pragma once
// Runs visitor tables over one page whose content stays in memory between the runs, as an
// edit text needs: its glyphs point at the page's text objects from one table to the next.
// The page's content is the page's own (GOPage::GetContent); a run that changed it writes it
// back into the page's stream.
#include <memory>
#include <vector>

#include "GOContent.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVActor.h"
#include "GOVRunScope.h"
#include "GOVTable.h"

class HeldPageAccess : public GOVDocumentAccess {
public:
    HeldPageAccess(GODocument& document, std::shared_ptr<GOPage> page) : fDocument(document), fPage(std::move(page)) {}

    GODocument* GetDocument() const override { return &fDocument; }
    long GetNumPages() const override { return 1; }
    std::unique_ptr<GOVScopeObjects> OpenDocumentScope() override { return std::make_unique<Objects>(&fDocument); }
    std::unique_ptr<GOVScopeObjects> OpenPage(long, bool, bool) override {
        return std::make_unique<Objects>(&fDocument, fPage.get());
    }
    void ClosePage(GOVScopeObjects& page, bool changed) override {
        if (changed && page.GetPageContent()) GOContentWriter::SavePage(*page.GetPageContent(), true);
    }

    // Runs the table over the page.
    void Run(GOVTable& table) {
        GOVRun run(table, *this, GOVScope(), nullptr);
        run.Execute();
    }

private:
    class Objects : public GOVScopeObjects {
    public:
        explicit Objects(GODocument* document, GOPage* page = nullptr) : fDocument(document), fPage(page) {
            if (fPage) fPage->GetContent().Flatten(fObjects);
        }
        GOVScopeExtent GetExtent() const override {
            return fPage ? GOVScopeExtent{0, 0, long(fObjects.size())} : GOVScopeExtent{};
        }
        GODocument* GetDocument() const override { return fDocument; }
        GOPage* GetPage() const override { return fPage; }
        GOAnnotation* GetAnnotation(long) const override { return nullptr; }
        GOContentObject* GetContentObject(long index) const override {
            return index >= 0 && size_t(index) < fObjects.size() ? fObjects[size_t(index)] : nullptr;
        }
        GRectBase<double> GetBoundingBox(const GOVObjectRef& ref) const override {
            GOContentObject* o = ref.kind == GOVObjectKind::kContent ? GetContentObject(ref.index) : nullptr;
            return o ? o->GetBoundingBox(1) : GRectBase<double>();
        }
        long FindContentObject(const GOContentObject* object) const override {
            for (size_t i = 0; i < fObjects.size(); ++i)
                if (fObjects[i] == object) return long(i);
            return -1;
        }
        GOPageContent* GetPageContent() const override { return fPage ? &fPage->GetContent() : nullptr; }
        std::vector<long> Refresh() override {
            std::vector<GOContentObject*> now;
            if (fPage) fPage->GetContent().Flatten(now);
            std::vector<long> oldToNew(fObjects.size(), -1);
            for (size_t i = 0; i < fObjects.size(); ++i)
                for (size_t j = 0; j < now.size(); ++j)
                    if (now[j] == fObjects[i]) {
                        oldToNew[i] = long(j);
                        break;
                    }
            fObjects = std::move(now);
            return oldToNew;
        }

    private:
        GODocument* fDocument;
        GOPage* fPage;
        std::vector<GOContentObject*> fObjects;
    };

    GODocument& fDocument;
    std::shared_ptr<GOPage> fPage;
};
