#pragma once
#include "GOPDFXSupport.h"
#include "GOVisitorBase.h"

class GOVScopeObjects;
class GOTextBase;

// The visitor families. Each family fixes its type (GOVisitorBase::Type); the GOVDefault…
// classes are the bases of concrete visitors.

// Every check takes part in a standard's verdict (GOPDFXSupport::GOPartialPDFXCheck): with a
// shared flag set, a finding it logs marks the document not conforming. Checks that decide
// the verdict themselves (some findings of theirs are no fault) say so and mark it on their own.
class GOVCheck : public GOVisitorBase, public GOPDFXSupport::GOPartialPDFXCheck {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kCheck; }
    virtual bool DecidesPDFXVerdictItself() const { return false; }

protected:
    void FindingLogged() override {
        if (!DecidesPDFXVerdictItself()) MarkPDFXCheckFailed();
    }
};

class GOVDefaultCheck : public GOVCheck {
public:
    using GOVCheck::GOVCheck;
};

// A check of the page content: it asks for the content objects.
class GOVContentCheck : public GOVDefaultCheck {
public:
    using GOVDefaultCheck::GOVDefaultCheck;
    bool WantsContent() const override { return true; }
};

class GOVChange : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kChange; }
    // Whether the change hands the boxes of what it changed to the bounding-box logger.
    void SetEnableBBoxLogging(bool on) { fBBoxLogging = on; }
    bool GetEnableBBoxLogging() const { return fBBoxLogging; }

private:
    bool fBBoxLogging = true;
};

// A change visitor that changes text objects one by one: Change answers kChanged when it
// changed the object (the page is then written back).
class GOVDefaultChange : public GOVChange {
public:
    enum ChangeResult : long { kUnchanged = 0, kChanged = 3 };
    using GOVChange::GOVChange;
    using GOVChange::Visit;
    bool WantsContent() const override { return true; }
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override;
    virtual long Change(GOTextBase& text) { return kUnchanged; }
};

// A change of the document itself (its dictionaries, metadata or structure) rather than of
// page content: it asks for no content objects.
class GOVDocumentChange : public GOVDefaultChange {
public:
    using GOVDefaultChange::GOVDefaultChange;
    bool WantsContent() const override { return false; }
};

// A document change that needs the whole document at once: the pages before it are finished first.
class GOVWholeDocumentChange : public GOVDocumentChange {
public:
    using GOVDocumentChange::GOVDocumentChange;
    RunKind GetRunKind() const override { return kWholeDocument; }
};

class GOVInform : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kInform; }
};

class GOVDefaultInform : public GOVInform {
public:
    using GOVInform::GOVInform;
    using GOVInform::Visit;
    void Visit(GOText& text) override;
    void Visit(GOClipText& text) override;
    virtual void Inform(GOTextBase& text) {}
};

class GOVRemove : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kRemove; }
};

class GOVDefaultRemoveBase : public GOVRemove {
public:
    using GOVRemove::GOVRemove;
};

class GOVAdd : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kAdd; }
};

class GOVDefaultAdd : public GOVAdd {
public:
    using GOVAdd::GOVAdd;
};

// Settings visitors change the run's settings (report contexts, colour management, ...).
// They run in every scope, whatever is selected.
class GOVSettings : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const override { return kSettings; }
    void RunDocumentStart(GOVRunScope& scope) override { Apply(scope); }
    void RunPage(GOVRunScope& scope) override { Apply(scope); }
    void RunDocumentEnd(GOVRunScope& scope) override {}

protected:
    // What the visitor does to the run in one scope.
    virtual void Apply(GOVRunScope& scope) {}
};

// Select visitors work on the selection state of every scope (GOVSelectionState.h).
class GOVSelect : public GOVisitorBase {
public:
    using GOVisitorBase::GOVisitorBase;
    long GetType() const final { return kSelect; }
    void RunDocumentStart(GOVRunScope& scope) override { ApplySelection(scope); }
    void RunPage(GOVRunScope& scope) override { ApplySelection(scope); }
    void RunDocumentEnd(GOVRunScope& scope) override {}

    // Changes the scope's selection stack.
    virtual void ApplySelection(GOVRunScope& scope) = 0;
};

// A selecting visitor: tests every object of the scope and pushes the set of the objects it
// selects. Subclasses answer for the kinds of objects they can select; the defaults select
// nothing.
class GOVDefaultSelect : public GOVSelect {
public:
    using GOVSelect::GOVSelect;
    void ApplySelection(GOVRunScope& scope) override;

    virtual bool Select(GODocument& document) { return false; }
    virtual bool Select(GOPage& page) { return false; }
    virtual bool Select(GOAnnotation& annotation) { return false; }
    // The default hands text objects to Select(GOTextBase&) and selects nothing else.
    virtual bool Select(GOContentObject& object);
    virtual bool Select(GOTextBase& text) { return false; }
    // Called once a page's objects have all been tested.
    virtual void EndSelect(GOPage& page) {}
    // WantsContent / WantsAnnotations (GOVisitorBase) say whether the selection tests content
    // objects and annotations at all; objects it does not test are not selected.
};

// A selection among the content objects of the pages: it asks for them.
class GOVContentSelect : public GOVDefaultSelect {
public:
    using GOVDefaultSelect::GOVDefaultSelect;
    bool WantsContent() const override { return true; }
};
