#include "GOVTable.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVisitorBase.h"

namespace {
// The visitor as a T, or null. Whether a visitor is a T depends on its class alone: the classes
// found not to be one are kept (per thread), so that the search of a class hierarchy fails once
// for each class instead of once for each visitor.
template <class T>
const T* VisitorAs(const GOVisitorBase* visitor) {
    const std::type_info& type = typeid(*visitor);
    if (type == typeid(T)) return static_cast<const T*>(visitor);
    thread_local std::vector<const std::type_info*> notOfClass;
    for (const std::type_info* known : notOfClass)
        if (known == &type) return nullptr;
    const T* cast = dynamic_cast<const T*>(visitor);
    if (!cast) notOfClass.push_back(&type);
    return cast;
}
}  // namespace

GOVTable::GOVTable(const GOVTable& other) {
    Append(other);
}

GOVTable& GOVTable::operator=(const GOVTable& other) {
    if (this != &other) {
        Clear();
        Append(other);
    }
    return *this;
}

GOVTable::~GOVTable() {
    Clear();
}

void GOVTable::Append(std::unique_ptr<GOVisitorBase> visitor) {
    if (!visitor) return;
    fVisitors.Add(visitor.get());
    visitor.release();  // held by the table from here on
}

void GOVTable::Append(GOVisitorBase* visitor) {
    Append(std::unique_ptr<GOVisitorBase>(visitor));
}

void GOVTable::Append(const GTable<GOVisitorBase*>& visitors) {
    for (GOVisitorBase* v : visitors) Append(v);
}

void GOVTable::Append(const GOVTable& other) {
    if (&other == this) {
        const size_t n = fVisitors.GetSize();
        for (size_t i = 0; i < n; ++i) fVisitors.Add(fVisitors[i]->CreateClone());
        return;
    }
    for (const GOVisitorBase* v : other.fVisitors) fVisitors.Add(v->CreateClone());
}

void GOVTable::Insert(size_t position, GOVisitorBase* visitor) {
    if (visitor) fVisitors.Insert(position, visitor);
}

void GOVTable::RemoveAt(size_t position) {
    if (position >= fVisitors.GetSize()) return;
    GOVisitorBase* v = fVisitors[position];
    fVisitors.RemoveAt(position);
    delete v;
}

void GOVTable::Clear() {
    // Last first, as the visitors were made.
    while (!fVisitors.IsEmpty()) {
        GOVisitorBase* v = fVisitors.Last();
        fVisitors.RemoveAt(fVisitors.GetSize() - 1);
        delete v;
    }
}

void GOVTable::Expand() {
    GTable<GOVisitorBase*> expanded;
    try {
        for (const GOVisitorBase* v : fVisitors) v->Expand(expanded);
    } catch (...) {
        for (GOVisitorBase* v : expanded) delete v;
        throw;
    }
    Clear();
    fVisitors = std::move(expanded);
}

long GOVTable::CheckSyntax(GString& message, long& index, bool checkSelections) const {
    message.Clear();
    std::vector<long> openContexts;
    // The depth of the selection stack as the run will build it. The run starts with one
    // selection, everything, which a new selection of all objects also gives.
    long depth = 1;
    for (size_t i = 0; i < fVisitors.GetSize(); ++i) {
        const GOVisitorBase* v = fVisitors[i];
        // Report contexts are settings visitors, and only selections count besides them:
        // the other visitors are passed over without asking for their classes.
        const long type = v->GetType();
        if (type == GOVisitorBase::kSettings) {
            if (VisitorAs<GOVSetReportContext>(v)) {
                openContexts.push_back(long(i));
                continue;
            }
            if (VisitorAs<GOVResetReportContext>(v)) {
                // A reset with no context open does nothing when run: standards programmes end
                // their version-dependent parts with one whether or not the part set a context.
                if (!openContexts.empty()) openContexts.pop_back();
                continue;
            }
        }
        if (type != GOVisitorBase::kSelect) continue;
        if (const auto* op = VisitorAs<GOVSelectOperator>(v);
            op && !GOVSelectOperator::IsOperation(op->GetOperation())) {
            index = long(i);
            message = GString("A selection operator has a code that names no operation.");
            return kSyntaxUnknownOperation;
        }
        const long removed = v->GetRemovedPreviousSelections();
        if (removed < 0) {
            depth = 1;
            continue;
        }
        const long used = v->GetUsedPreviousSelections();
        if (checkSelections && used > depth) {
            index = long(i);
            message = GString("A selection operator combines more selections than were made before it.");
            return kSyntaxMissingSelection;
        }
        // Visitors that keep the depth report one removed and one added.
        depth = std::max<long>(0, depth - removed) + 1;
    }
    if (!openContexts.empty()) {
        index = openContexts.back();
        message = GString("A report context is opened and never closed.");
        return kSyntaxUnbalancedContext;
    }
    return kSyntaxOK;
}
