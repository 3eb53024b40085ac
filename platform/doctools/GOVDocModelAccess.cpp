#include "GOVDocModelAccess.h"

#include <algorithm>
#include <unordered_map>

#include "GException.h"
#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOPage.h"
#include "GOVLoggers.h"

// The document scope: only the document.
class GOVDocModelAccess::DocumentObjects : public GOVScopeObjects {
public:
    explicit DocumentObjects(GODocument* document) : fDocument(document) {}
    GOVScopeExtent GetExtent() const override { return GOVScopeExtent{}; }
    GODocument* GetDocument() const override { return fDocument; }
    GOPage* GetPage() const override { return nullptr; }
    GOAnnotation* GetAnnotation(long) const override { return nullptr; }
    GOContentObject* GetContentObject(long) const override { return nullptr; }
    GRect GetBoundingBox(const GOVObjectRef&) const override { return GRect(); }
    long FindContentObject(const GOContentObject*) const override { return -1; }

private:
    GODocument* fDocument;
};

// One open page: the page, its parsed content (when asked for) and its annotations.
class GOVDocModelAccess::PageObjects : public GOVScopeObjects {
public:
    PageObjects(GODocument* document, long pageIndex, std::shared_ptr<GOPage> page)
        : fDocument(document), fPageIndex(pageIndex), fPage(std::move(page)) {}

    GOVScopeExtent GetExtent() const override {
        return GOVScopeExtent{fPageIndex, long(fAnnotations.size()), long(fObjects.size())};
    }
    GODocument* GetDocument() const override { return fDocument; }
    GOPage* GetPage() const override { return fPage.get(); }
    GOAnnotation* GetAnnotation(long index) const override {
        return index >= 0 && size_t(index) < fAnnotations.size() ? &fAnnotations[size_t(index)] : nullptr;
    }
    GOContentObject* GetContentObject(long index) const override {
        return index >= 0 && size_t(index) < fObjects.size() ? fObjects[size_t(index)] : nullptr;
    }
    GRect GetBoundingBox(const GOVObjectRef& ref) const override {
        switch (ref.kind) {
            case GOVObjectKind::kContent:
                if (GOContentObject* o = GetContentObject(ref.index)) return o->GetBoundingBox(1);
                return GRect();
            case GOVObjectKind::kAnnotation:
                if (GOAnnotation* a = GetAnnotation(ref.index)) return a->GetRect();
                return GRect();
            case GOVObjectKind::kPage:
                return fPage->GetPageBox(GOPage::kCropBox);
            default:
                return GRect();
        }
    }
    long FindContentObject(const GOContentObject* object) const override {
        for (size_t i = 0; i < fObjects.size(); ++i)
            if (fObjects[i] == object) return long(i);
        return -1;
    }
    GOPageContent* GetPageContent() const override { return fContent.get(); }
    std::vector<long> Refresh() override {
        std::vector<GOContentObject*> now;
        if (fContent) FlattenContent(*fContent, now);
        std::unordered_map<const GOContentObject*, long> position;
        for (size_t i = 0; i < now.size(); ++i) position.emplace(now[i], long(i));
        std::vector<long> oldToNew(fObjects.size(), -1);
        for (size_t i = 0; i < fObjects.size(); ++i) {
            auto it = position.find(fObjects[i]);
            if (it != position.end()) oldToNew[i] = it->second;
        }
        fObjects = std::move(now);
        return oldToNew;
    }

    void SetContent(std::unique_ptr<GOPageContent> content) {
        fContent = std::move(content);
        fObjects.clear();
        if (fContent) FlattenContent(*fContent, fObjects);
    }
    // Content kept from an earlier open, with its objects in the run's numbering as they were
    // when the page was closed unchanged.
    void SetContent(std::unique_ptr<GOPageContent> content, std::vector<GOContentObject*> objects) {
        fContent = std::move(content);
        fObjects = std::move(objects);
    }
    void ReadAnnotations() { fAnnotations = fPage->GetAnnotations(); }
    std::unique_ptr<GOPageContent> TakeContent(std::vector<GOContentObject*>& objects) {
        objects = std::move(fObjects);
        fObjects.clear();
        return std::move(fContent);
    }
    long GetPageIndex() const { return fPageIndex; }

private:
    GODocument* fDocument;
    long fPageIndex;
    std::shared_ptr<GOPage> fPage;
    std::unique_ptr<GOPageContent> fContent;
    std::vector<GOContentObject*> fObjects;
    mutable std::vector<GOAnnotation> fAnnotations;
};

GOVDocModelAccess::GOVDocModelAccess(GODocument& document)
    : fDocument(document),
      fCache(std::make_shared<GOContentResourceCache>()),
      fInterpreter(std::make_unique<GOContentInterpreter>(fCache)) {}

GOVDocModelAccess::~GOVDocModelAccess() = default;

long GOVDocModelAccess::GetNumPages() const {
    return fDocument.IsValid() ? fDocument.GetNumPages() : 0;
}

std::unique_ptr<GOVScopeObjects> GOVDocModelAccess::OpenDocumentScope() {
    return std::make_unique<DocumentObjects>(&fDocument);
}

std::unique_ptr<GOVScopeObjects> GOVDocModelAccess::OpenPage(long pageIndex, bool content, bool annotations) {
    try {
        auto objects = std::make_unique<PageObjects>(&fDocument, pageIndex, fDocument.GetPage(pageIndex));
        if (annotations) objects->ReadAnnotations();
        if (content) {
            auto kept = fKept.find(pageIndex);
            if (kept != fKept.end()) {
                // Read before in this run and closed unchanged: the same objects again.
                objects->SetContent(std::move(kept->second.content), std::move(kept->second.flat));
                fKeptObjects -= kept->second.objects;
                fKept.erase(kept);
            } else {
                objects->SetContent(fInterpreter->InterpretPage(objects->GetPage()->GetPageDict().GetHandle()));
                ++fInterpreted;
            }
            if (GOPageContent* c = objects->GetPageContent())
                for (const std::string& w : c->GetWarnings())
                    GOErrorReporter::GetInstance()->ReportWarning(GString("Page ") + GString(pageIndex + 1) +
                                                                  GString(": ") + GString(w));
        }
        return objects;
    } catch (...) {
        GRethrowAsGException(kGErrBadFormat);
    }
}

void GOVDocModelAccess::ClosePage(GOVScopeObjects& page, bool changed) {
    GOPageContent* content = page.GetPageContent();
    if (!content) return;
    if (!(changed || GOContentWriter::HasChanges(*content) || GOContentWriter::HasAppearanceChanges(*content))) {
        // Unchanged: kept for the next pass when the run asks for it and the bound allows.
        auto* objects = dynamic_cast<PageObjects*>(&page);
        const size_t size = std::max<size_t>(1, size_t(page.GetExtent().numContents));
        if (fKeep && objects && fKeptObjects + size <= fKeptObjectsLimit) {
            KeptContent& kept = fKept[objects->GetPageIndex()];
            fKeptObjects += size - kept.objects;
            kept.content = objects->TakeContent(kept.flat);
            kept.objects = size;
        }
        return;
    }
    ++fWritten;
    try {
        GOContentWriter::SavePage(*content, changed);
    } catch (...) {
        GRethrowAsGException(kGErrFileWrite);
    }
}

void GOVDocModelAccess::DropKeptPageContent() {
    fKept.clear();
    fKeptObjects = 0;
}

void GOVDocModelAccess::FlattenContent(const GOContent& content, std::vector<GOContentObject*>& out) {
    content.Flatten(out);
}
