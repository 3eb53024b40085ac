/*
 * Copies PDF objects into the document fTarget. Clone decides whether the source already belongs
 * to the target; CopyDirect then rebuilds direct structures and passes each reference it meets to
 * the virtual CloneReference, which is where deep and shallow copying differ. References inside
 * the target go through DeepCopyLocal or stay as they are, and those from another document go to
 * qpdf's copyForeignObject. DeepCopyLocal records its copies in fLocalCopies, which lasts across
 * Clone calls until NewStartpoint. A Clone that succeeds marks the target dirty.
 */
#include "GACloneStrategy.h"

#include <qpdf/QPDF.hh>

#include "GADocioErrors.h"

namespace {
// Depth 200 still passes and 201 throws. Containers and followed references both count, so a long
// chain of linked objects reaches the bound as well as deep nesting does.
constexpr int kMaxCloneDepth = 200;

void CheckDepth(int depth) {
    if (depth > kMaxCloneDepth) throw GException(kGAErrForeignObject, {GString("objects nested too deeply")});
}

// An object that no QPDF owns belongs to no other document, so it is treated as local.
bool IsSameDoc(const GAObject& source, const GADoc& target) {
    const QPDF* owner = source.GetHandle().getOwningQPDF();
    return owner == nullptr || owner == &target.GetQPDF();
}
}  // namespace

GACloneStrategy::GACloneStrategy(const GADoc& target) : fTarget(target) {
    if (!fTarget.IsValid()) throw GException(kGAErrNoDocument);
}

// Objects already copied stay in the target; only the map is emptied, so the next deep copy of the
// same local source makes a second copy.
void GACloneStrategy::NewStartpoint() {
    fLocalCopies.clear();
}

QPDFObjectHandle GACloneStrategy::CopyDirect(const QPDFObjectHandle& src, bool sameDoc, int depth) {
    CheckDepth(depth);
    QPDFObjectHandle h = src;
    // This test must come first: isArray and isDictionary look through a reference, so the object
    // behind it would be written inline and its sharing lost.
    if (h.isIndirect()) return CloneReference(h, sameDoc, depth + 1);
    if (h.isArray()) {
        QPDFObjectHandle result = QPDFObjectHandle::newArray();
        for (auto& item : QPDFObjectHandle(h).aitems()) result.appendItem(CopyDirect(item, sameDoc, depth + 1));
        return result;
    }
    if (h.isDictionary()) {
        QPDFObjectHandle result = QPDFObjectHandle::newDictionary();
        for (auto& item : QPDFObjectHandle(h).ditems())
            result.replaceKey(item.first, CopyDirect(item.second, sameDoc, depth + 1));
        return result;
    }
    return QPDFObjectHandle(h).shallowCopy();
}

QPDFObjectHandle GACloneStrategy::DeepCopyLocal(const QPDFObjectHandle& src, int depth) {
    CheckDepth(depth);
    QPDFObjectHandle h = src;
    // Looked up before the page test below, so when a page itself is cloned, an annotation's /P
    // that names it leads to the new page and not to the source.
    auto found = fLocalCopies.find(h.getObjGen());
    if (found != fLocalCopies.end()) return found->second;
    // Like the copying between documents, a copy never crosses from the object into page
    // objects or the page tree (an annotation's /P, a link's destination): those stay shared.
    if (depth > 0 && h.isDictionary()) {
        // At depth 0 the page is what the caller asked to copy; a page met further down is
        // returned as it is.
        QPDFObjectHandle type = h.getKey("/Type");
        if (type.isNameAndEquals("/Page") || type.isNameAndEquals("/Pages")) return h;
    }
    QPDF& q = fTarget.GetQPDF();
    QPDFObjectHandle copy;
    if (h.isStream()) {
        copy = q.newStream();
        // Recorded before the entries are walked, so a reference back to this stream finds the
        // copy and the recursion ends.
        fLocalCopies[h.getObjGen()] = copy;
        QPDFObjectHandle dict = h.getDict();
        // The data are taken still encoded, so they must keep the source's /Filter and
        // /DecodeParms.
        auto raw = h.getRawStreamData();
        copy.replaceStreamData(raw, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
        QPDFObjectHandle newDict = copy.getDict();
        for (auto& item : dict.ditems()) {
            // replaceStreamData has set these three to suit the new data; copying them again could
            // undo that.
            if (item.first == "/Length" || item.first == "/Filter" || item.first == "/DecodeParms") continue;
            newDict.replaceKey(item.first, item.second.isIndirect() ? DeepCopyLocal(item.second, depth + 1)
                                                                    : CopyDirect(item.second, true, depth + 1));
        }
        return copy;
    }
    if (h.isDictionary() || h.isArray()) {
        // The container becomes indirect while still empty, because a cycle among its items needs
        // an object to point to.
        copy = q.makeIndirectObject(h.isArray() ? QPDFObjectHandle::newArray() : QPDFObjectHandle::newDictionary());
        fLocalCopies[h.getObjGen()] = copy;
        if (h.isArray()) {
            for (auto& item : h.aitems())
                copy.appendItem(item.isIndirect() ? DeepCopyLocal(item, depth + 1) : CopyDirect(item, true, depth + 1));
        } else {
            for (auto& item : h.ditems())
                copy.replaceKey(item.first, item.second.isIndirect() ? DeepCopyLocal(item.second, depth + 1)
                                                                     : CopyDirect(item.second, true, depth + 1));
        }
        return copy;
    }
    // What remains is an indirect scalar, such as a number in an object of its own. It refers to
    // nothing, so it can be recorded after copying.
    copy = q.makeIndirectObject(h.shallowCopy());
    fLocalCopies[h.getObjGen()] = copy;
    return copy;
}

QPDFObjectHandle GADeepCloneStrategy::CloneReference(const QPDFObjectHandle& h, bool sameDoc, int depth) {
    if (sameDoc) return DeepCopyLocal(h, depth);
    return fTarget.GetQPDF().copyForeignObject(h);
}

GAObject GADeepCloneStrategy::Clone(const GAObject& source) {
    if (!source.IsValid()) return GAObject();
    try {
        const bool same = IsSameDoc(source, fTarget);
        QPDFObjectHandle copy =
            source.IsIndirect() ? CloneReference(source.GetHandle(), same, 0) : CopyDirect(source.GetHandle(), same, 0);
        // Reached only when the copy succeeded; a failed one leaves the flag alone.
        fTarget.SetDirty(true);
        return GAObject(fTarget, copy);
    } catch (...) {
        GADocioRethrow(kGAErrForeignObject);
    }
}

QPDFObjectHandle GAShallowCloneStrategy::CloneReference(const QPDFObjectHandle& h, bool sameDoc, int depth) {
    if (sameDoc) return h;
    return fTarget.GetQPDF().copyForeignObject(h);
}

GAObject GAShallowCloneStrategy::Clone(const GAObject& source) {
    if (!source.IsValid()) return GAObject();
    try {
        const bool same = IsSameDoc(source, fTarget);
        QPDFObjectHandle h = source.GetHandle();
        QPDFObjectHandle copy;
        // Direct containers nested inside are rebuilt too, while local references come back
        // unchanged from CloneReference.
        if (!h.isIndirect()) {
            copy = CopyDirect(h, same, 0);
        } else if (!same) {
            copy = fTarget.GetQPDF().copyForeignObject(h);
        } else if (h.isStream()) {
            // A new stream sharing the dictionary's values and the data.
            copy = fTarget.GetQPDF().newStream();
            QPDFObjectHandle dict = h.getDict();
            copy.replaceStreamData(h.getRawStreamData(), dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
            for (auto& item : dict.ditems())
                if (item.first != "/Length" && item.first != "/Filter" && item.first != "/DecodeParms")
                    copy.getDict().replaceKey(item.first, item.second);
        } else {
            // The object's own level copied; what it refers to stays shared.
            QPDFObjectHandle top = h.isArray()        ? QPDFObjectHandle::newArray()
                                   : h.isDictionary() ? QPDFObjectHandle::newDictionary()
                                                      : h.shallowCopy();
            // Direct items get copies of their own, or an edit of the clone would show in the
            // source: in [5 0 R [1 2]] the reference stays and the inner array is new.
            if (h.isArray())
                for (auto& item : h.aitems()) top.appendItem(item.isIndirect() ? item : CopyDirect(item, true, 1));
            if (h.isDictionary())
                for (auto& item : h.ditems())
                    top.replaceKey(item.first,
                                   item.second.isIndirect() ? item.second : CopyDirect(item.second, true, 1));
            // The clone gets a new object number and is not recorded in fLocalCopies, so cloning
            // the same object twice gives two copies.
            copy = fTarget.GetQPDF().makeIndirectObject(top);
        }
        fTarget.SetDirty(true);
        return GAObject(fTarget, copy);
    } catch (...) {
        GADocioRethrow(kGAErrForeignObject);
    }
}
