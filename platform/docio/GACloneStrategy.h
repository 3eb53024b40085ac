#pragma once
#include <map>
#include <utility>

#include <qpdf/QPDFObjGen.hh>

#include "GAObject.h"

// Copies objects into a target document, from the same or another document.
//
// Indirect objects are copied once per start point: two references to one source object
// give two references to one copy, and cycles (pages and their annotations) end. Calling
// NewStartpoint forgets the copies made so far (page by page copying of large documents
// keeps memory bounded that way). Objects of another document are copied through qpdf's
// foreign-object copying, which reads stream data only when the target is written and
// never crosses from one page object into another.
class GACloneStrategy {
public:
    explicit GACloneStrategy(const GADoc& target);
    virtual ~GACloneStrategy() = default;

    // The copy of the object in the target document: direct for a direct source,
    // indirect for an indirect one.
    virtual GAObject Clone(const GAObject& source) = 0;
    virtual void NewStartpoint();

    const GADoc& GetTarget() const { return fTarget; }

protected:
    // Copies a direct structure; the references inside are resolved by CloneReference.
    QPDFObjectHandle CopyDirect(const QPDFObjectHandle& h, bool sameDoc, int depth);
    virtual QPDFObjectHandle CloneReference(const QPDFObjectHandle& h, bool sameDoc, int depth) = 0;
    // A deep copy of an indirect object of the target document itself.
    QPDFObjectHandle DeepCopyLocal(const QPDFObjectHandle& h, int depth);

    GADoc fTarget;
    std::map<QPDFObjGen, QPDFObjectHandle> fLocalCopies;
};

// The members every concrete clone strategy declares: the base's constructors, Clone and
// (protected) CloneReference.
#define GA_DECLARE_CLONE_STRATEGY                    \
public:                                              \
    using GACloneStrategy::GACloneStrategy;          \
    GAObject Clone(const GAObject& source) override; \
                                                     \
protected:                                           \
    QPDFObjectHandle CloneReference(const QPDFObjectHandle& h, bool sameDoc, int depth) override;

// Copies an object and everything it refers to.
class GADeepCloneStrategy : public GACloneStrategy {
    GA_DECLARE_CLONE_STRATEGY
};

// Copies only the object itself: inside the same document, references in it stay shared
// with the source; references to another document's objects are deep-copied (a document
// cannot refer to objects of another).
class GAShallowCloneStrategy : public GACloneStrategy {
    GA_DECLARE_CLONE_STRATEGY
};
