#pragma once
#include <algorithm>
#include <functional>
#include <vector>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

#include "GContainers.h"
#include "GOVFamilies.h"
#include "GOVSettingVisitor.h"
#include "GOVFamilyDeclarations.h"

// Checks and removals of the interactive and structural objects of a document: JavaScript,
// actions, form fields, page thumbnails, bookmarks, article threads, named destinations
// that nothing refers to, and marked content. Each works on the document as a whole and
// logs its findings at document level; the removals run as steps of their own, so that
// later visitors see the changed pages.

// Action types (the /S names of action dictionaries), numbered as the standards' programmes
// and stored action lists give them. The codes group the types by the rules that the PDF/A
// and PDF/X programmes apply: 1 to 15 and 16 are the types a PDF/A-1 file may use (those of
// 1, 2, 4, 5, 9, 14 and 15 also a PDF/A-2 file); the others, and the types that the
// earlier standards forbid, are removed by their fixes.
class GOActionTypes {
public:
    enum Type : long {
        kUnknown = 0,  // an action of no known type
        kGoTo = 1,
        kGoToR = 2,
        kLaunch = 3,
        kThread = 4,
        kURI = 5,
        kSound = 6,
        kMovie = 7,
        kHide = 8,
        kNamed = 9,  // one of the page-navigation names NextPage, PrevPage, FirstPage, LastPage
        kResetForm = 10,
        kImportData = 11,
        kSetState = 12,  // obsolete form-field state action
        kJavaScript = 13,
        kSubmitForm = 14,
        kGoToE = 15,
        kNOP = 16,         // obsolete no-operation action
        kNamedOther = 17,  // a named action of any other name (viewer-specific commands)
        kSetOCGState = 18,
        kRendition = 19,
        kTrans = 20,
        kGoTo3DView = 21,
        kRichMediaExecute = 22,
        kGoToDp = 23,
    };
    static Type FromName(const std::string& name);  // "/GoTo" ... ; kUnknown for others
    // The type of an action dictionary (a named action by its name).
    static Type FromAction(QPDFObjectHandle action);
    static const char* GetName(Type type);
    // The types a PDF/A file may use: ISO 19005-1 6.6.1 allows GoTo, GoToR, Thread, URI,
    // SubmitForm and the four page-navigation named actions; ISO 19005-2 6.5.1 also GoToE.
    // Every other type (Hide, set-state and no-op actions, other names, unknown types) is
    // forbidden.
    static std::vector<Type> PDFAAllowed(bool part1) {
        std::vector<Type> types{kGoTo, kGoToR, kThread, kURI, kNamed, kSubmitForm};
        if (!part1) types.push_back(kGoToE);
        return types;
    }
    // The types a PDF/A fix removes: every type the standard does not allow.
    static std::vector<Type> PDFAForbidden(bool part1) {
        const std::vector<Type> allowed = PDFAAllowed(part1);
        std::vector<Type> types;
        for (long t = kUnknown; t <= kGoToDp; ++t)
            if (std::find(allowed.begin(), allowed.end(), Type(t)) == allowed.end()) types.push_back(Type(t));
        return types;
    }
};

// What the metadata visitors look for.
class GOVSelectMetaData : public GOVSettingVisitor<GOVDefaultSelect, long> {
public:
    enum tCheckWhat : long {
        kFormFields = 0,
        kThumbnails = 1,
        kBookmarks = 2,
        kArticleThreads = 3,
        kMarkedContent = 4
    };

    explicit GOVSelectMetaData(long what = kFormFields);
    GOV_DECLARE_CLONE(GOVSelectMetaData)
    // Selects the document when it holds what the visitor looks for.
    bool Select(GODocument& document) override;

    // One entry per object found: a description ("field name", "page 3", …).
    static std::vector<GString> Find(GODocument& document, long what);
};

// Reports JavaScript: document-level scripts and every JavaScript action of the objects the
// document refers to. The finding logs
// "Object" (where it was found).
class GOVCheckJavascript : public GOVDefaultCheck {
public:
    GOVCheckJavascript();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckJavascript)
    void Visit(GODocument& document) override;
};

// Removes document-level scripts and every JavaScript action.
class GOVChangeRemoveJavascript : public GOVWholeDocumentChange {
public:
    GOVChangeRemoveJavascript();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveJavascript)
    void Visit(GODocument& document) override;
    // It takes JavaScript out of action entries (/A, /AA, /Next, /OpenAction) and rendition
    // actions only: no page's content is read from those.
    bool ChangesNoPageContent() const override { return true; }
    // Nothing to take out: the document has no script.
    bool ChangesNothingIn(GODocument& document) const override;
};

// A visitor of the family Base that keeps action types (a GTable or GSet of
// GOActionTypes::Type) as its stored settings: the array of their codes under key 1.
template <class Base, class Types>
class GOVActionTypesVisitor : public Base {
public:
    using Base::Base;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

    Types fTypes;
};

// Reports actions (the document's open action, additional actions, and the actions of
// annotations, form fields and bookmarks) whose type is not one of the allowed types the
// table gives; with an empty table every action is reported. Only objects the document
// refers to are judged. The finding logs "ActionType"
// and "Object".
class GOVCheckActions : public GOVActionTypesVisitor<GOVDefaultCheck, GTable<GOActionTypes::Type>> {
public:
    explicit GOVCheckActions(const GTable<GOActionTypes::Type>& types = GTable<GOActionTypes::Type>());
    GOV_DECLARE_LOGGING_CLONE(GOVCheckActions)
    void Visit(GODocument& document) override;
};

// Removes every action (the entries that hold them: /OpenAction, /AA, /A of annotations,
// fields and bookmarks), or, given a set of types, the entries that hold an action of one of
// those types (an entry goes as a whole, with the actions chained to it); in the objects the
// document refers to.
class GOVChangeRemoveActions : public GOVActionTypesVisitor<GOVWholeDocumentChange, GSet<GOActionTypes::Type>> {
public:
    GOVChangeRemoveActions();
    explicit GOVChangeRemoveActions(const GSet<GOActionTypes::Type>& types);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveActions)
    void Visit(GODocument& document) override;
    // It removes action entries (/A, /AA, /Next, /OpenAction) only: no page's content is read
    // from those.
    bool ChangesNoPageContent() const override { return true; }
    // Nothing to remove: no action entry holds an action of the types removed.
    bool ChangesNothingIn(GODocument& document) const override;

private:
    // With an empty set, every type.
    bool Removes(GOActionTypes::Type type) const { return fTypes.empty() || fTypes.Contains(type); }
    // Calls visit for every action entry that holds actions the removal takes out, with them.
    using RemovalVisit = std::function<void(QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key,
                                            const std::vector<QPDFObjectHandle>& removed)>;
    void ForEachRemoval(QPDF& q, const RemovalVisit& visit) const;
};

// Reports what GOVSelectMetaData finds (one finding per object, logging "Object").
class GOVCheckMetaData : public GOVSettingVisitor<GOVDefaultCheck, long> {
public:
    explicit GOVCheckMetaData(long what = GOVSelectMetaData::kFormFields);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetaData)
    void Visit(GODocument& document) override;
};

// Removes document parts by code bits: 2 page thumbnails, 4 article threads, 32 bookmarks.
class GOVChangeRemoveMetaInfo : public GOVSettingVisitor<GOVDocumentChange, long> {
public:
    enum What : long { kThumbnails = 2, kArticleThreads = 4, kBookmarks = 32 };

    explicit GOVChangeRemoveMetaInfo(long what = kThumbnails);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveMetaInfo)
    void Visit(GODocument& document) override;
};

// Removes the form: its widget annotations leave the pages and the interactive form goes.
class GOVRemoveFormFields : public GOVWholeDocumentChange {
public:
    GOVRemoveFormFields();
    GOV_DECLARE_LOGGING_CLONE(GOVRemoveFormFields)
    void Visit(GODocument& document) override;
};

// Flattens the form: the appearance of every visible widget becomes part of its page's
// content, then the widgets and the interactive form go.
class GOVChangeFlattenFormFields : public GOVWholeDocumentChange {
public:
    GOVChangeFlattenFormFields();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeFlattenFormFields)
    void Visit(GODocument& document) override;
};

// Reports named destinations that no link, action or bookmark refers to ("Name"). It
// judges the whole document as the visitors before it left it (links they removed from
// pages included), so it runs after them, not at the start of their pass.
class GOVCheckUnusedDests : public GOVDefaultCheck {
public:
    GOVCheckUnusedDests();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckUnusedDests)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;

    static std::vector<std::string> FindUnused(GODocument& document);
};

// Removes the named destinations that nothing refers to (after the visitors before it, as
// the check).
class GOVChangeRemoveUnusedDests : public GOVWholeDocumentChange {
public:
    GOVChangeRemoveUnusedDests();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveUnusedDests)
    void Visit(GODocument& document) override;
};

// Removes marked content: the marked-content operators of the pages and of the forms they
// use (the content they enclose stays), and the logical structure that referred to it.
class GOVRemoveMarkedContent : public GOVWholeDocumentChange {
public:
    GOVRemoveMarkedContent();
    GOV_DECLARE_LOGGING_CLONE(GOVRemoveMarkedContent)
    void Visit(GODocument& document) override;
};
