#pragma once
#include <cstddef>
#include <memory>

#include "GContainers.h"
#include "GString.h"

class GOVisitorBase;

// The ordered table of visitors that a profile or action list becomes before a run. The
// table owns its visitors and deletes them when cleared or destroyed.
class GOVTable {
public:
    // Results of CheckSyntax.
    enum SyntaxResult : long {
        kSyntaxOK = 0,
        kSyntaxUnbalancedContext = 1,  // a context closed that was never opened, or left open
        kSyntaxMissingSelection = 2,   // a selection operator short of the sets it combines
        kSyntaxUnknownOperation = 3,   // a selection operator with a code that names no operation
    };

    GOVTable() = default;
    // A copy holds clones of the other table's visitors.
    GOVTable(const GOVTable& other);
    GOVTable& operator=(const GOVTable& other);
    ~GOVTable();

    // Appends a visitor and takes it over (a null pointer is ignored).
    void Append(std::unique_ptr<GOVisitorBase> visitor);
    // The same for a visitor held by a plain pointer: the table owns it from the call on.
    void Append(GOVisitorBase* visitor);
    void Append(std::nullptr_t) {}
    // Appends the visitors of a released list in order and takes them over; the caller
    // keeps only the table's storage.
    void Append(const GTable<GOVisitorBase*>& visitors);
    // Appends copies of the visitors of another table, which keeps its own.
    void Append(const GOVTable& other);
    // Inserts a visitor at a position (clamped to the end) and takes it over.
    void Insert(size_t position, GOVisitorBase* visitor);
    // Removes the visitor at a position and deletes it.
    void RemoveAt(size_t position);
    // Deletes every visitor.
    void Clear();

    GTable<GOVisitorBase*>& GetVisitors() { return fVisitors; }
    const GTable<GOVisitorBase*>& GetVisitors() const { return fVisitors; }
    size_t GetCount() const { return fVisitors.GetSize(); }
    bool IsEmpty() const { return fVisitors.IsEmpty(); }

    // Replaces every visitor by what it stands for (GOVisitorBase::Expand).
    void Expand();

    // Checks that the table is well formed: every report context opened is closed (a close
    // with no context open is harmless and passes) and, when checkSelections is true, every selection operator finds
    // the sets it combines (the run starts with one selection, everything; a new selection of all objects starts again
    // from there) and knows its operation. Gives kSyntaxOK, or the first problem with a message and the index of the
    // visitor at fault (for a context left open: the visitor that opened it).
    long CheckSyntax(GString& message, long& index, bool checkSelections) const;

private:
    GTable<GOVisitorBase*> fVisitors;
};
