#pragma once
#include "GOVFamilies.h"
#include "GOVFamilyDeclarations.h"

class GOPage;

// The orientation of pages as shown (the page box after /Rotate): checked, turned by a
// quarter, and the rotation worked into the page.

class GOVPageOrientationSupport {
public:
    enum Orientation : long { kSquare = 0, kPortrait = 1, kLandscape = 2 };
    // The orientation of the page box of the type (GOPage::PageBoxType) as shown.
    static Orientation GetOrientation(const GOPage& page, long boxType);
};

// Reports pages whose orientation differs from that of the document's first page (check
// action kSameAsFirstPage); square pages go with either. Logs "Orientation" and "PageBox".
class GOVCheckPageOrientation : public GOVDefaultCheck {
public:
    enum CheckAction : long { kSameAsFirstPage = 971 };
    GOVCheckPageOrientation(long action = kSameAsFirstPage, long boxType = 4);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckPageOrientation)
    void Visit(GOPage& page) override;

private:
    long fAction;
    long fBoxType;
};

// Turns every selected page whose orientation is not the wanted one by a quarter (/Rotate):
// kToLandscape, kToPortrait, or kLikeFirstPage (the orientation of the document's first
// page). fClockwise chooses the direction of the turn (counter-clockwise when false).
// Logs "Rotate" (the new rotation).
class GOVChangePageOrientation : public GOVDocumentChange {
public:
    enum ChangeAction : long { kToLandscape = 567, kToPortrait = 568, kLikeFirstPage = 569 };
    GOVChangePageOrientation(long action = kLikeFirstPage, long boxType = 4);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangePageOrientation)
    void Visit(GOPage& page) override;

    bool fClockwise = false;

private:
    long fAction;
    long fBoxType;
};

// Works the rotation (/Rotate) of every page of the selected document into the page: boxes,
// annotations and content are turned so that the page shows as before with /Rotate 0.
// Logs "PageNumber" and "Rotate" (the rotation worked in).
class GOVChangeApplyPageRotation : public GOVWholeDocumentChange {
public:
    GOVChangeApplyPageRotation();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeApplyPageRotation)
    void Visit(GODocument& document) override;
};

// Selects pages by the shape of their page box of the type, as the file states it (before
// /Rotate): kSelectPortrait pages taller than wide, kSelectLandscape pages at least as wide as
// tall (square pages go with landscape).
class GOVSelectByPageOrientation : public GOVDefaultSelect {
public:
    enum SelectAction : long { kSelectPortrait = 0, kSelectLandscape = 1 };
    explicit GOVSelectByPageOrientation(long action = kSelectPortrait, long boxType = 1);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByPageOrientation)
    bool Select(GOPage& page) override;

private:
    long fAction;
    long fBoxType;
};
