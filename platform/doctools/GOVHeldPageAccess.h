#pragma once
// A run's access to one page whose content stays in memory between runs. Edits that keep
// pointers to a page's content objects from one visitor table to the next (an edit text's
// glyphs point at the page's text objects) run their tables through it: the page's content
// is the page's own (GOPage::GetContent) and is never read again between the runs. A run
// that changed the content writes it back into the page's stream.
#include <memory>
#include <vector>

#include "GOVRunScope.h"

class GODocument;
class GOPage;
class GOVTable;

class GOVHeldPageAccess : public GOVDocumentAccess {
public:
    // The page may be one of the document's pages or a free-standing page made for it.
    GOVHeldPageAccess(GODocument& document, std::shared_ptr<GOPage> page);

    GODocument* GetDocument() const override { return &fDocument; }
    long GetNumPages() const override { return 1; }
    std::unique_ptr<GOVScopeObjects> OpenDocumentScope() override;
    std::unique_ptr<GOVScopeObjects> OpenPage(long pageIndex, bool content, bool annotations) override;
    void ClosePage(GOVScopeObjects& page, bool changed) override;
    bool WritesBack(GOVScopeObjects& page, bool changed) override { return changed && page.GetPageContent(); }

    const std::shared_ptr<GOPage>& GetPage() const { return fPage; }
    // Runs the table over the page (findings go nowhere).
    void Run(GOVTable& table);

private:
    class Objects;

    GODocument& fDocument;
    std::shared_ptr<GOPage> fPage;
};
