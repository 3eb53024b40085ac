/*
 * Lets a visitor table run over a page kept in memory by presenting it as a document with a single
 * page. Each page scope holds a flat list of raw pointers to the page's content objects, and
 * positions in that list serve as the content indexes. ClosePage saves the content only after a
 * change.
 */
#include "GOVHeldPageAccess.h"

#include "GOContent.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVActor.h"
#include "GOVTable.h"

// The objects of the held page in page-wide order, or of the document alone.
class GOVHeldPageAccess::Objects : public GOVScopeObjects {
public:
    // Without a page this is the document scope: the list stays empty and the extent keeps page
    // index -1.
    explicit Objects(GODocument* document, GOPage* page = nullptr) : fDocument(document), fPage(page) {
        if (fPage) fPage->GetContent().Flatten(fObjects);
    }
    GOVScopeExtent GetExtent() const override {
        // The held page is page 0 of the run wherever it sits in the document, and it reports no
        // annotations.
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
    // Flattens the content again and maps each old position to its new one, or to -1 if the object
    // is gone. Old pointers are only compared, not followed, as their objects may no longer exist.
    // If A, B, C becomes A, C, the result is 0, -1, 1.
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

GOVHeldPageAccess::GOVHeldPageAccess(GODocument& document, std::shared_ptr<GOPage> page)
    : fDocument(document), fPage(std::move(page)) {}

std::unique_ptr<GOVScopeObjects> GOVHeldPageAccess::OpenDocumentScope() {
    return std::make_unique<Objects>(&fDocument);
}

// The page index and both flags have no effect: content is listed even if the run asks for none.
std::unique_ptr<GOVScopeObjects> GOVHeldPageAccess::OpenPage(long, bool, bool) {
    return std::make_unique<Objects>(&fDocument, fPage.get());
}

void GOVHeldPageAccess::ClosePage(GOVScopeObjects& page, bool changed) {
    if (WritesBack(page, changed)) GOContentWriter::SavePage(*page.GetPageContent(), true);
}

void GOVHeldPageAccess::Run(GOVTable& table) {
    GOVRun run(table, *this, GOVScope(), nullptr);
    run.Execute();
}
