#pragma once
#include <memory>
#include <vector>

#include "GOVFamilies.h"
#include "GOVRunScope.h"

// A document of the run engine's own abstraction: pages with given numbers of annotations
// and content objects and no object model behind them. The selection engine's tests use it
// to see exactly which sets the run builds.
class SyntheticDocument : public GOVDocumentAccess {
public:
    struct PageShape {
        long annotations;
        long contents;
    };
    explicit SyntheticDocument(std::vector<PageShape> pages) : fPages(std::move(pages)) {}

    GODocument* GetDocument() const override { return nullptr; }
    long GetNumPages() const override { return long(fPages.size()); }
    std::unique_ptr<GOVScopeObjects> OpenDocumentScope() override { return std::make_unique<Scope>(GOVScopeExtent{}); }
    std::unique_ptr<GOVScopeObjects> OpenPage(long pageIndex, bool, bool) override {
        ++fOpens;
        const PageShape& s = fPages.at(size_t(pageIndex));
        return std::make_unique<Scope>(GOVScopeExtent{pageIndex, s.annotations, s.contents});
    }
    void ClosePage(GOVScopeObjects&, bool changed) override {
        if (changed) ++fWrites;
    }
    long fOpens = 0;
    long fWrites = 0;

private:
    class Scope : public GOVScopeObjects {
    public:
        explicit Scope(const GOVScopeExtent& e) : fExtent(e) {}
        GOVScopeExtent GetExtent() const override { return fExtent; }
        GODocument* GetDocument() const override { return nullptr; }
        GOPage* GetPage() const override { return nullptr; }
        GOAnnotation* GetAnnotation(long) const override { return nullptr; }
        GOContentObject* GetContentObject(long) const override { return nullptr; }
        GRectBase<double> GetBoundingBox(const GOVObjectRef&) const override { return {}; }
        long FindContentObject(const GOContentObject*) const override { return -1; }

    private:
        GOVScopeExtent fExtent;
    };
    std::vector<PageShape> fPages;
};

// Selects the content objects whose positions are listed, on every page (a selecting
// visitor that needs no object model).
class SelectPositions : public GOVSelect {
public:
    explicit SelectPositions(std::vector<long> positions) : GOVSelect(900001), fPositions(std::move(positions)) {}
    GOV_DECLARE_CLONE(SelectPositions)
    void ApplySelection(GOVRunScope& scope) override {
        GOVObjectSet set(scope.GetObjects().GetExtent());
        for (long i : fPositions) set.Add(GOVObjectRef::Content(scope.GetPageIndex(), i));
        scope.GetState().Push(std::move(set));
    }

private:
    std::vector<long> fPositions;
};

// A check that records, per page, the selection in force and the report context when it
// runs. Given another type (a change that changes nothing, say), it is a step of that type.
class RecordSelection : public GOVCheck {
public:
    struct Seen {
        long page;
        GOVObjectSet selection;
        int32_t context;
    };
    explicit RecordSelection(std::shared_ptr<std::vector<Seen>> out, RunKind kind = kPageByPage, long type = kCheck)
        : GOVCheck(900002), fOut(std::move(out)), fKind(kind), fType(type) {}
    GOV_DECLARE_CLONE(RecordSelection)
    long GetType() const override { return fType; }
    RunKind GetRunKind() const override { return fKind; }
    void RunPage(GOVRunScope& scope) override {
        fOut->push_back({scope.GetPageIndex(), scope.GetState().GetCurrent(), scope.GetReportContext()});
    }

private:
    std::shared_ptr<std::vector<Seen>> fOut;
    RunKind fKind;
    long fType;
};
