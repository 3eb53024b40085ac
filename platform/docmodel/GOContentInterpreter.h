#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOContent.h"
#include "GSubject.h"

class GOFontResource;
class GOColorSpaceResource;
class GOContentParser;
class GOTextAdvanceMemo;

// Fonts and colour spaces of documents, made once and shared by all pages that use them.
// Entries are keyed by the document's address; the cache drops a document's entries when the
// document is about to close, and an entry whose object no longer belongs to the document at
// that address (one destroyed without closing, another made there since) is made anew.
class GOContentResourceCache : public GObserver {
public:
    GOContentResourceCache();
    ~GOContentResourceCache() override;
    GOContentResourceCache(const GOContentResourceCache&) = delete;
    GOContentResourceCache& operator=(const GOContentResourceCache&) = delete;

    std::shared_ptr<GOFontResource> GetFont(QPDFObjectHandle fontDict);
    // A colour space from its object (names of device and pattern families, arrays).
    std::shared_ptr<GOColorSpaceResource> GetColorSpace(QPDFObjectHandle object);
    void Clear();
    // Drops the entries of one document.
    void Forget(const QPDF* document);
    size_t GetFontCount() const { return fFonts.size(); }
    size_t GetColorSpaceCount() const { return fSpaces.size() + fDirectSpaces.size(); }

    void Update(GSubject* subject, int32_t message, void* data) override;

private:
    // Keyed by document and object: a cache may serve several documents.
    using Key = std::pair<const QPDF*, QPDFObjGen>;
    std::map<Key, std::shared_ptr<GOFontResource>> fFonts;
    std::map<Key, std::shared_ptr<GOColorSpaceResource>> fSpaces;
    std::map<std::pair<const QPDF*, std::string>, std::shared_ptr<GOColorSpaceResource>> fDirectSpaces;
};

// Reads content streams into content objects: each painted object with its graphic state,
// clip, marked content and place. Damaged content is read as far as it goes; what does not
// fit (unknown operators, unbalanced q/Q, forms that draw themselves) is reported as a
// warning of the content, never as a failure.
class GOContentInterpreter {
public:
    struct Options {
        // Forms nested deeper are kept without their content, and the page's content is
        // marked as not read completely (GOContent::GetDamage). Real files nest forms a few
        // dozen levels deep, and viewers draw them at any depth: the limit only bounds the
        // reader's own stack, whose use grows with the depth.
        int maxFormDepth = 256;
        bool readForms = true;        // false: forms are kept without their content
        bool readAppearances = true;  // the normal appearances of printable annotations
        // Operators a page may spend on reading forms again that it has read before (a form
        // is read for every use). Beyond it, such forms are kept without their content and the
        // page's content is marked as not read completely (GOContent::GetDamage).
        size_t maxRepeatedFormOperators = 1000000;
    };

    explicit GOContentInterpreter(std::shared_ptr<GOContentResourceCache> cache = nullptr);
    void SetOptions(const Options& options) { fOptions = options; }
    // Reports every warning as it happens (besides the content's warning list).
    void SetWarningHandler(std::function<void(const std::string&)> handler) { fWarningHandler = std::move(handler); }

    // The content of a page (its /Contents with its inherited /Resources).
    std::unique_ptr<GOPageContent> InterpretPage(QPDFObjectHandle page);
    // Reads a content stream (or array of streams) into a content with the given resources,
    // starting from a graphic state.
    void Interpret(QPDFObjectHandle contents, QPDFObjectHandle resources, GOContent& into,
                   const GOGraphicState& initial);
    // Reads a form's content (for forms made or changed after the page was read).
    void InterpretForm(class GOForm& form, QPDFObjectHandle parentResources);

    const std::shared_ptr<GOContentResourceCache>& GetCache() const { return fCache; }

private:
    friend class GOContentParser;
    struct PageWork;
    void Interpret(QPDFObjectHandle contents, QPDFObjectHandle resources, GOContent& into,
                   const GOGraphicState& initial, PageWork& work);
    void Warn(GOContent& content, const std::string& text);
    // The normal appearances of the page's printed annotations, as forms at their rectangles.
    void ReadAppearances(QPDFObjectHandle page, GOPageContent& content, PageWork& work);
    // Decodes content (a stream or an array of streams) once, under the stream limits, and
    // parses it; what cannot be read is reported as a warning of the content.
    void Parse(QPDFObjectHandle streamOrArray, GOContentParser& handler, GOContent& into, const char* what);

    std::shared_ptr<GOContentResourceCache> fCache;
    Options fOptions;
    std::function<void(const std::string&)> fWarningHandler;
    // A reader and a data buffer for each level of forms being read.
    struct ParseSlot;
    // Decodes a plain Flate content stream with the slot's own decompressor (appending to out);
    // false, with out as it was, when the stream is not one or is not read cleanly.
    static bool InflatePlain(ParseSlot& slot, QPDFObjectHandle stream, std::string& out);
    struct ParseSlotDeleter {
        void operator()(ParseSlot* slot) const;
    };
    std::vector<std::unique_ptr<ParseSlot, ParseSlotDeleter>> fParsers;
    size_t fParseDepth = 0;
    // What the codes of simple fonts advance, measured once for all pages read (a measure
    // through the memo is the measure without it).
    struct AdvanceMemoDeleter {
        void operator()(GOTextAdvanceMemo* memo) const;
    };
    std::unique_ptr<GOTextAdvanceMemo, AdvanceMemoDeleter> fAdvances;
};
