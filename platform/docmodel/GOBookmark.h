#pragma once
#include <vector>

#include "GADict.h"
#include "GGeometry.h"

// An outline item, or the outline root (/Outlines). A view on its dictionary; the
// /First, /Last, /Prev, /Next, /Parent links and /Count are kept consistent by the
// changing operations.
class GOBookmark {
public:
    // Bits of /F.
    enum Flags { kItalic = 1, kBold = 2 };

    GOBookmark() = default;
    explicit GOBookmark(const GADict& dict) : fDict(dict) {}
    // A new item (indirect, not yet in an outline) with the title.
    GOBookmark(const GADoc& doc, const GString& title);

    bool IsValid() const { return fDict.IsValid(); }
    GADict GetDict() const { return fDict; }
    bool IsEqual(const GOBookmark& other) const { return fDict.IsEqual(other.fDict); }

    GString GetTitle() const;
    void SetTitle(const GString& title);

    GOBookmark GetParent() const { return Link("Parent"); }
    GOBookmark GetFirstChild() const { return Link("First"); }
    GOBookmark GetLastChild() const { return Link("Last"); }
    GOBookmark GetNext() const { return Link("Next"); }
    GOBookmark GetPrev() const { return Link("Prev"); }
    // The children in order (a damaged chain ends at a repeated item).
    std::vector<GOBookmark> GetChildren() const;
    bool HasChildren() const { return GetFirstChild().IsValid(); }

    // Appends the item (taken out of where it was) as the last child.
    void SetLastChild(GOBookmark child);
    // Inserts the item as the first child.
    void SetFirstChild(GOBookmark child);
    // Takes the item out of its parent's list (its own children stay with it).
    void Detach();
    void RemoveFirstChild();
    // Moves all children to the end of another item's children.
    void MoveChildrenTo(GOBookmark target);

    // Open items show their children: /Count positive.
    bool IsOpen() const;
    void SetOpen(bool open);
    long GetFlags() const;
    void SetFlags(long flags);
    // /C: an RGB colour.
    std::vector<double> GetColor() const;
    void SetColor(double r, double g, double b);
    GADict GetAction() const;
    void SetAction(const GADict& action);
    // Points the item to the page (its /XYZ position).
    void SetDestination(long pageIndex, const GPoint& point);
    // The target page index of /Dest or a GoTo action, or -1.
    long GetDestinationPageIndex() const;

private:
    GOBookmark Link(const char* key) const;
    void InsertChild(GOBookmark child, bool atEnd);
    // Recomputes /Count of the item and its ancestors.
    void UpdateCounts() const;

    GADict fDict;
};
