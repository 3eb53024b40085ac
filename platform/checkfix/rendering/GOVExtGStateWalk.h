#pragma once
#include <functional>
#include <set>
#include <string>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

// Finds the graphic state parameter dictionaries a page can paint with: those of its
// resources and, at any depth, of the forms, tiling patterns, shading patterns, soft-mask
// groups and Type 3 glyph procedures they hold, and of its annotations' appearances; when
// asked, also the image XObjects of those resources. Each indirect object is entered once for
// the life of the walk, so one walk over every page of a document reports a shared dictionary
// once; a cycle of references ends there.
class GOVExtGStateWalk {
public:
    // Called with the resource name the dictionary has where it was found ("GS1") and the
    // dictionary.
    using Visitor = std::function<void(const std::string& name, QPDFObjectHandle state)>;
    // Called with an image XObject stream.
    using ImageVisitor = std::function<void(QPDFObjectHandle image)>;

    explicit GOVExtGStateWalk(Visitor visit, ImageVisitor images = nullptr)
        : fVisit(std::move(visit)), fImages(std::move(images)) {}

    // The page dictionary: its resources (inherited from the page tree when it has none of
    // its own) and its annotations' appearances.
    void Page(QPDFObjectHandle page);
    void Resources(QPDFObjectHandle resources);
    // A form or tiling pattern stream, or an appearance entry (a stream or a dictionary of
    // appearance states).
    void Form(QPDFObjectHandle form);
    // Forgets what was entered (a new walk over the same document).
    void Reset() { fSeen.clear(); }
    // Whether the walk left resources nested too deep unwalked.
    bool Truncated() const { return fTruncated; }

private:
    void State(const std::string& name, QPDFObjectHandle state);
    void Font(QPDFObjectHandle font);
    bool Enter(QPDFObjectHandle object);

    Visitor fVisit;
    ImageVisitor fImages;
    std::set<QPDFObjGen> fSeen;
    int fDepth = 0;
    bool fTruncated = false;
};

// The page's resources, inherited from its page tree nodes when it has none of its own
// (null when there are none).
QPDFObjectHandle GOVInheritedPageResources(QPDFObjectHandle page);
