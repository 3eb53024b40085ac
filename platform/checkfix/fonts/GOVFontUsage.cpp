#include "GOVFontUsage.h"

#include <tuple>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GOFontResource.h"

namespace {

constexpr int kMaxFormDepth = 32;

// What the scanners of one collection share: the forms being read (to stop at forms that
// draw themselves) and the forms read so far with the state they were entered with, so that
// a form drawn many times (or through many levels of forms) is read once.
struct ScanContext {
    std::vector<QPDFObjGen> open;
    std::set<std::tuple<QPDFObjGen, bool, QPDFObjGen>> read;
};

// Follows one content stream: the font set by Tf (kept with the graphics state across q and
// Q), the strings shown while the font is the one asked for, and the forms drawn with Do.
class UsageScanner : public QPDFObjectHandle::ParserCallbacks {
public:
    // owner: the page or stream whose resources a form without resources of its own takes.
    UsageScanner(const GOFontResource& font, QPDFObjGen target, QPDFObjectHandle resources, QPDFObjGen owner,
                 bool active, ScanContext& context, GOVFontUsage& usage)
        : fFont(font), fTarget(target), fResources(resources), fOwner(owner), fContext(context), fUsage(usage) {
        fActive.push_back(active);
    }

    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            fOperands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            fActive.push_back(fActive.back());
        } else if (op == "Q") {
            if (fActive.size() > 1) fActive.pop_back();
        } else if (op == "Tf" && fOperands.size() >= 2 && fOperands[0].isName()) {
            fActive.back() = IsTarget(Resource("/Font", fOperands[0].getName()));
        } else if ((op == "Tj" || op == "'") && !fOperands.empty()) {
            Show(fOperands.back());
        } else if (op == "\"" && fOperands.size() >= 3) {
            Show(fOperands[2]);
        } else if (op == "TJ" && !fOperands.empty() && fOperands.back().isArray()) {
            for (QPDFObjectHandle item : fOperands.back().aitems()) Show(item);
        } else if (op == "Do" && !fOperands.empty() && fOperands.back().isName()) {
            Draw(Resource("/XObject", fOperands.back().getName()));
        }
        fOperands.clear();
    }
    void handleEOF() override {}

private:
    QPDFObjectHandle Resource(const char* category, const std::string& name) {
        if (!fResources.isDictionary()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle dict = fResources.getKey(category);
        return dict.isDictionary() ? dict.getKey(name) : QPDFObjectHandle::newNull();
    }
    bool IsTarget(QPDFObjectHandle font) const { return font.isIndirect() && font.getObjGen() == fTarget; }

    void Show(QPDFObjectHandle string) {
        if (!fActive.back() || !string.isString()) return;
        const std::string bytes = string.getStringValue();
        for (size_t pos = 0; pos < bytes.size();) {
            uint32_t code = 0;
            int length = 1;
            const size_t next = fFont.NextCode(bytes, pos, code, length);
            if (next <= pos) break;
            fUsage.codes.emplace(code, length);
            pos = next;
        }
    }

    void Draw(QPDFObjectHandle form) {
        if (!form.isStream() || form.getDict().getKey("/Subtype").isName() == false ||
            form.getDict().getKey("/Subtype").getName() != "/Form")
            return;
        if (fContext.open.size() >= size_t(kMaxFormDepth)) return;
        for (const QPDFObjGen& open : fContext.open)
            if (open == form.getObjGen()) return;  // a form that draws itself
        QPDFObjectHandle resources = form.getDict().getKey("/Resources");
        const bool own = resources.isDictionary();
        if (!own) resources = fResources;
        const QPDFObjGen owner = own ? form.getObjGen() : fOwner;
        if (!fContext.read.emplace(form.getObjGen(), fActive.back(), owner).second) return;
        fContext.open.push_back(form.getObjGen());
        UsageScanner inner(fFont, fTarget, resources, owner, fActive.back(), fContext, fUsage);
        QPDFObjectHandle::parseContentStream(form, &inner);
        fContext.open.pop_back();
    }

    const GOFontResource& fFont;
    QPDFObjGen fTarget;
    QPDFObjectHandle fResources;
    QPDFObjGen fOwner;
    ScanContext& fContext;
    GOVFontUsage& fUsage;
    std::vector<QPDFObjectHandle> fOperands;
    std::vector<bool> fActive;
};

// Whether a resource dictionary's fonts name the target font.
bool NamesFont(QPDFObjectHandle resources, QPDFObjGen target) {
    if (!resources.isDictionary()) return false;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) return false;
    for (const auto& entry : fonts.ditems())
        if (entry.second.isIndirect() && entry.second.getObjGen() == target) return true;
    return false;
}

// Whether a resource dictionary's external objects hold a form (which the scanner reads).
bool HoldsForm(QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return false;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return false;
    for (const auto& entry : xobjects.ditems()) {
        QPDFObjectHandle object = entry.second;
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) return true;
    }
    return false;
}

// The descriptor and font program of a font dictionary (its descendant's for Type 0).
void DescriptorAndProgram(QPDFObjectHandle font, QPDFObjGen& descriptor, QPDFObjGen& program) {
    if (!font.isDictionary()) return;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (descendants.isArray() && descendants.getArrayNItems() > 0) font = descendants.getArrayItem(0);
    if (!font.isDictionary()) return;
    QPDFObjectHandle d = font.getKey("/FontDescriptor");
    if (!d.isDictionary()) return;
    if (d.isIndirect()) descriptor = d.getObjGen();
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
        QPDFObjectHandle file = d.getKey(key);
        if (file.isStream()) program = file.getObjGen();
    }
}

}  // namespace

GOVFontUsage GOVFontUsage::Collect(const GOFontResource& font) {
    GOVFontUsage usage;
    QPDFObjectHandle dict = font.GetHandle();
    QPDF* qpdf = dict.getOwningQPDF();
    if (!qpdf || !dict.isIndirect()) {
        usage.incomplete = true;
        return usage;
    }
    const QPDFObjGen target = dict.getObjGen();
    QPDFObjGen descriptor, program;
    DescriptorAndProgram(dict, descriptor, program);
    ScanContext context;
    try {
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*qpdf).getAllPages()) {
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            // A page whose resources neither name the font nor hold a form shows nothing in it.
            if (!NamesFont(resources, target) && !HoldsForm(resources)) continue;
            UsageScanner scanner(font, target, resources, page.getObjectHandle().getObjGen(), false, context, usage);
            page.parseContents(&scanner);
        }
        for (QPDFObjectHandle object : qpdf->getAllObjects()) {
            if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Font") &&
                object.getObjGen() != target) {
                // Another font that shares the descriptor or the program (its descendant
                // fonts are fonts of their own and are left aside).
                QPDFObjGen d, p;
                DescriptorAndProgram(object, d, p);
                if ((descriptor.isIndirect() && d == descriptor) || (program.isIndirect() && p == program)) {
                    const bool descendant = !object.getKey("/DescendantFonts").isArray() &&
                                            object.getKey("/Subtype").isName() &&
                                            object.getKey("/Subtype").getName().rfind("/CIDFontType", 0) == 0;
                    if (!descendant) usage.shared = true;
                }
            }
            if (!object.isStream()) continue;
            QPDFObjectHandle streamDict = object.getDict();
            const bool form = streamDict.getKey("/Subtype").isNameAndEquals("/Form");
            const bool pattern =
                streamDict.getKey("/PatternType").isInteger() && streamDict.getKey("/PatternType").getIntValue() == 1;
            if (!form && !pattern) continue;
            QPDFObjectHandle resources = streamDict.getKey("/Resources");
            if (!NamesFont(resources, target)) continue;
            // Forms read from a page with the same state need not be read again.
            if (form && !context.read.emplace(object.getObjGen(), false, object.getObjGen()).second) continue;
            UsageScanner scanner(font, target, resources, object.getObjGen(), false, context, usage);
            QPDFObjectHandle::parseContentStream(object, &scanner);
        }
    } catch (const std::exception&) {
        usage.incomplete = true;
    }
    return usage;
}

std::set<unsigned> GOVFontUsage::TrueTypeGlyphs(const GOFontResource& font, const GFFontProgram& program) const {
    std::set<unsigned> glyphs;
    const auto encoding = font.GetSimpleEncoding();
    for (const auto& [code, length] : codes) {
        if (font.GetType() == GOFontResource::eType0) {
            // The document's own program is read through the font's CID-to-glyph map.
            if (font.GetFontProgram()) glyphs.insert(font.GetGlyph(code, length));
            continue;
        }
        if (const unsigned g = program.GetGlyphBySymbolCode(code)) glyphs.insert(g);
        const std::string name = encoding ? encoding->GetGlyphName(int(code)) : std::string();
        if (name.empty()) continue;
        if (const unsigned g = program.GetGlyphByName(name)) glyphs.insert(g);
        if (const char32_t u = GFGlyphNames::ToUnicode(name))
            if (const unsigned g = program.GetGlyphByUnicode(u)) glyphs.insert(g);
    }
    return glyphs;
}

bool GOVFontUsage::GlyphNames(const GOFontResource& font, std::set<std::string>& names) const {
    const auto encoding = font.GetSimpleEncoding();
    if (!encoding) return false;
    for (const auto& entry : codes) {
        const std::string& name = encoding->GetGlyphName(int(entry.first));
        if (name.empty()) return false;
        names.insert(name);
    }
    return true;
}
