#include "GOVFontUsage.h"

#include <bitset>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/Pl_String.hh>

#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GOContentStreamParser.h"
#include "GOFontResource.h"

namespace {

constexpr int kMaxFormDepth = 32;

// A content stream reduced to the operations that the usage follows, with the operands that
// decide them: a font name for Tf, each string shown by Tj, ', " and TJ, a name for Do. It
// depends on the stream's decoded data alone; resources are looked up when it is replayed.
struct ReducedContent {
    enum Kind : uint8_t { kSave, kRestore, kFont, kShow, kDraw };
    struct Op {
        uint32_t start;  // the operand's bytes in `text`
        uint32_t size;
        Kind kind;
    };
    std::vector<Op> ops;
    std::string text;
    // The parser stopped with an error after these operations: reading the stream fails there.
    bool failed = false;

    size_t Bytes() const { return sizeof(*this) + ops.capacity() * sizeof(Op) + text.capacity(); }
    std::string_view Operand(const Op& op) const { return std::string_view(text).substr(op.start, op.size); }
};

// Writes the reduced operations. What it leaves out cannot change a usage: operators the
// usage does not follow, strings that show nothing, a Q without its q (which restores
// nothing) and a q right before its Q. Names are kept without their slash.
class ReducedWriter {
public:
    explicit ReducedWriter(ReducedContent& out) : fOut(out) {}
    void Save() {
        Add(ReducedContent::kSave, std::string_view());
        ++fDepth;
    }
    void Restore() {
        if (fDepth == 0) return;
        --fDepth;
        if (!fOut.ops.empty() && fOut.ops.back().kind == ReducedContent::kSave)
            fOut.ops.pop_back();
        else
            Add(ReducedContent::kRestore, std::string_view());
    }
    void Font(std::string_view name) { Add(ReducedContent::kFont, name); }
    void Show(std::string_view bytes) {
        if (!bytes.empty()) Add(ReducedContent::kShow, bytes);
    }
    void Draw(std::string_view name) { Add(ReducedContent::kDraw, name); }

private:
    void Add(ReducedContent::Kind kind, std::string_view operand) {
        if (fOut.text.size() + operand.size() > UINT32_MAX) throw std::length_error("content stream too long");
        fOut.ops.push_back({uint32_t(fOut.text.size()), uint32_t(operand.size()), kind});
        fOut.text.append(operand);
    }

    ReducedContent& fOut;
    long fDepth = 0;  // the q not yet restored
};

// Reduces a content stream as the PDF library's parser hands its objects over (for data the
// quick reading below does not take as they are).
class Reducer : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit Reducer(ReducedContent& out) : fWriter(out) {}

    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            fOperands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            fWriter.Save();
        } else if (op == "Q") {
            fWriter.Restore();
        } else if (op == "Tf" && fOperands.size() >= 2 && fOperands[0].isName()) {
            fWriter.Font(std::string_view(fOperands[0].getName()).substr(1));
        } else if ((op == "Tj" || op == "'") && !fOperands.empty()) {
            Show(fOperands.back());
        } else if (op == "\"" && fOperands.size() >= 3) {
            Show(fOperands[2]);
        } else if (op == "TJ" && !fOperands.empty() && fOperands.back().isArray()) {
            for (QPDFObjectHandle item : fOperands.back().aitems()) Show(item);
        } else if (op == "Do" && !fOperands.empty() && fOperands.back().isName()) {
            fWriter.Draw(std::string_view(fOperands.back().getName()).substr(1));
        }
        fOperands.clear();
    }
    void handleEOF() override {}

private:
    void Show(QPDFObjectHandle string) {
        if (string.isString()) fWriter.Show(string.getStringValue());
    }

    ReducedWriter fWriter;
    std::vector<QPDFObjectHandle> fOperands;
};

// The same reduction from the content reader of the object model, which reads content as the
// library's parser does but several times faster. Data it had to repair, and operators with
// more operands than it keeps, are left to the library's parser (which warns of the damage
// as it always did).
class QuickReducer : public GOContentStreamParser::Handler {
public:
    explicit QuickReducer(ReducedContent& out) : fWriter(out) {}

    void Operator(std::string_view op, const GOContentStreamParser::Operands& operands) override {
        using P = GOContentStreamParser;
        if (operands.size() >= P::kMaxOperands) fTooMany = true;
        if (op == "q") {
            fWriter.Save();
        } else if (op == "Q") {
            fWriter.Restore();
        } else if (op == "Tf" && operands.size() >= 2 && operands[0].type == P::kName) {
            fWriter.Font(operands.Text(operands[0]));
        } else if ((op == "Tj" || op == "'") && !operands.empty()) {
            Show(operands, operands.back());
        } else if (op == "\"" && operands.size() >= 3) {
            Show(operands, operands[2]);
        } else if (op == "TJ" && !operands.empty() && operands.back().type == P::kArray) {
            // The elements follow the array in the flat list; composites cover their own.
            const P::Item& array = operands.back();
            for (const P::Item *item = &array + 1, *end = &array + 1 + array.span; item < end;) {
                Show(operands, *item);
                item += (item->type == P::kArray || item->type == P::kDictionary) ? 1 + item->span : 1;
            }
        } else if (op == "Do" && !operands.empty() && operands.back().type == P::kName) {
            fWriter.Draw(operands.Text(operands.back()));
        }
    }
    void InlineImageData(std::string_view) override {}
    bool TooMany() const { return fTooMany; }

private:
    void Show(const GOContentStreamParser::Operands& operands, const GOContentStreamParser::Item& item) {
        if (item.type == GOContentStreamParser::kString) fWriter.Show(operands.Text(item));
    }

    ReducedWriter fWriter;
    bool fTooMany = false;
};

}  // namespace

struct GOVFontUsageMemo::Kept {
    // Under the decoded data themselves: equal data, equal reduction, with no digest to trust.
    std::unordered_map<std::string, std::shared_ptr<const ReducedContent>> byData;
    // Also under the data as stored, with the filters and their parameters (RawKey): equal
    // stored data decode alike, and are found again without being decoded.
    std::unordered_map<std::string, std::shared_ptr<const ReducedContent>> byRaw;
    size_t bytes = 0;
    size_t bytesLimit = GOVFontUsageMemo::kKeptBytesLimit;
    // False for a collection without a memo of the caller's: nothing is kept then.
    bool keep = false;
    // One content reader (with its buffers) serves every stream.
    GOContentStreamParser parser;
    // Inline images end where the library's parser ends them (it takes no length hint).
    Kept() { parser.SetUseLengthHint(false); }
};

GOVFontUsageMemo::GOVFontUsageMemo() = default;
GOVFontUsageMemo::~GOVFontUsageMemo() = default;

void GOVFontUsageMemo::Clear() {
    fKept.reset();
}

namespace {

// The stored (still encoded) data of content streams (a stream or an array of them), each
// with its filters and their parameters as resolved objects: streams with equal keys decode to
// equal data. False where a stream cannot be read so, or the array holds something else.
bool RawKey(QPDFObjectHandle contents, std::string& key) {
    auto add = [&key](QPDFObjectHandle stream) {
        if (!stream.isStream()) return false;
        QPDFObjectHandle dict = stream.getDict();
        const std::string filters =
            dict.getKey("/Filter").unparseResolved() + ' ' + dict.getKey("/DecodeParms").unparseResolved();
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        key += std::to_string(filters.size()) + ':' + filters + std::to_string(raw->getSize()) + ':';
        key.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        return true;
    };
    try {
        if (!contents.isArray()) return add(contents);
        for (QPDFObjectHandle item : contents.aitems())
            if (!add(item)) return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Keeps a reduction under a key while the bound allows.
void KeepUnder(GOVFontUsageMemo::Kept& kept,
               std::unordered_map<std::string, std::shared_ptr<const ReducedContent>>& map, std::string&& key,
               const std::shared_ptr<const ReducedContent>& reduced, size_t reducedBytes) {
    if (kept.bytes + reducedBytes + key.size() > kept.bytesLimit) return;
    kept.bytes += reducedBytes + key.size();
    map.emplace(std::move(key), reduced);
}

// The reduced content of a page's content streams (contents: the page's /Contents, page
// set) or of a form or pattern (contents: the stream): kept in the memo under the decoded
// data (and under the stored data with their filters), parsed when the memo has none for
// these data. Throws when the data cannot be decoded, as the parser would.
std::shared_ptr<const ReducedContent> Reduce(GOVFontUsageMemo::Kept& kept, QPDFObjectHandle contents,
                                             QPDFPageObjectHelper* page, long& parsed) {
    std::string raw;
    if (kept.keep && RawKey(contents, raw)) {
        auto found = kept.byRaw.find(raw);
        if (found != kept.byRaw.end()) return found->second;
    } else {
        raw.clear();
    }
    // Decoded as the library's parser decodes them (which raises when they cannot be).
    std::string data;
    {
        Pl_String pipeline("content data", nullptr, data);
        std::string description;
        contents.pipeContentStreams(&pipeline, page ? "page contents" : "content stream objects", description);
    }
    if (kept.keep) {
        auto found = kept.byData.find(data);
        if (found != kept.byData.end()) {
            if (!raw.empty()) KeepUnder(kept, kept.byRaw, std::move(raw), found->second, 0);
            return found->second;
        }
    }
    auto reduced = std::make_shared<ReducedContent>();
    ++parsed;
    bool quick = false;
    try {
        QuickReducer reducer(*reduced);
        kept.parser.Parse(data, reducer);
        quick = !kept.parser.IsDamaged() && !reducer.TooMany();
    } catch (const std::exception&) {
        quick = false;
    }
    if (!quick) {
        *reduced = ReducedContent();
        Reducer reducer(*reduced);
        try {
            if (page)
                page->parseContents(&reducer);
            else
                QPDFObjectHandle::parseContentStream(contents, &reducer);
        } catch (const std::exception&) {
            reduced->failed = true;
        }
    }
    reduced->ops.shrink_to_fit();
    reduced->text.shrink_to_fit();
    if (kept.keep) {
        const size_t reducedBytes = reduced->Bytes();
        KeepUnder(kept, kept.byData, std::move(data), reduced, reducedBytes);
        if (!raw.empty()) KeepUnder(kept, kept.byRaw, std::move(raw), reduced, 0);
    }
    return reduced;
}

// What the scanners of one collection share: the forms being read (to stop at forms that
// draw themselves) and the forms read so far with the state they were entered with, so that
// a form drawn many times (or through many levels of forms) is read once.
struct ScanContext {
    GOVFontUsageMemo::Kept& kept;
    long& parsed;
    std::vector<QPDFObjGen> open;
    std::set<std::tuple<QPDFObjGen, bool, QPDFObjGen>> read;
};

// Follows one reduced content stream: the font set by Tf (kept with the graphics state across
// q and Q), the strings shown while the font is the one asked for, and the forms drawn with Do.
class UsageScanner {
public:
    // owner: the page or stream whose resources a form without resources of its own takes.
    UsageScanner(const GOFontResource& font, QPDFObjGen target, QPDFObjectHandle resources, QPDFObjGen owner,
                 bool active, ScanContext& context, GOVFontUsage& usage)
        : fFont(font), fTarget(target), fResources(resources), fOwner(owner), fContext(context), fUsage(usage) {
        fActive.push_back(active);
    }

    // Throws where the stream could not be parsed, after what was read before.
    void Run(const ReducedContent& content) {
        for (const ReducedContent::Op& op : content.ops) {
            switch (op.kind) {
                case ReducedContent::kSave:
                    fActive.push_back(fActive.back());
                    break;
                case ReducedContent::kRestore:
                    if (fActive.size() > 1) fActive.pop_back();
                    break;
                case ReducedContent::kFont:
                    fActive.back() = IsTarget(Resource("/Font", content.Operand(op)));
                    break;
                case ReducedContent::kShow:
                    if (fActive.back()) Show(content.Operand(op));
                    break;
                case ReducedContent::kDraw:
                    Draw(Resource("/XObject", content.Operand(op)));
                    break;
            }
        }
        if (content.failed) throw std::runtime_error("a content stream cannot be parsed");
    }

private:
    QPDFObjectHandle Resource(const char* category, std::string_view name) {
        if (!fResources.isDictionary()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle dict = fResources.getKey(category);
        if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
        fKey.assign(1, '/');
        fKey.append(name);
        return dict.getKey(fKey);
    }
    bool IsTarget(QPDFObjectHandle font) const { return font.isIndirect() && font.getObjGen() == fTarget; }

    void Show(std::string_view bytes) {
        for (size_t pos = 0; pos < bytes.size();) {
            uint32_t code = 0;
            int length = 1;
            const size_t next = fFont.NextCode(bytes, pos, code, length);
            if (next <= pos) break;
            // A one-byte code is put into the set once (running text shows each many times).
            const bool oneByte = length == 1 && code < 256;
            if (!oneByte || !fOneByteSeen.test(code)) {
                if (oneByte) fOneByteSeen.set(code);
                fUsage.codes.emplace(code, length);
            }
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
        const auto content = Reduce(fContext.kept, form, nullptr, fContext.parsed);
        UsageScanner inner(fFont, fTarget, resources, owner, fActive.back(), fContext, fUsage);
        inner.Run(*content);
        fContext.open.pop_back();
    }

    const GOFontResource& fFont;
    QPDFObjGen fTarget;
    QPDFObjectHandle fResources;
    QPDFObjGen fOwner;
    ScanContext& fContext;
    GOVFontUsage& fUsage;
    std::vector<bool> fActive;
    std::string fKey;
    std::bitset<256> fOneByteSeen;  // the one-byte codes this scanner put into the usage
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

GOVFontUsage GOVFontUsage::Collect(const GOFontResource& font, GOVFontUsageMemo* memo) {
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
    // Without a memo of the caller's, every stream is parsed (and nothing kept).
    GOVFontUsageMemo own;
    if (!memo) {
        memo = &own;
        memo->fKept = std::make_unique<GOVFontUsageMemo::Kept>();
    } else if (!memo->fKept) {
        memo->fKept = std::make_unique<GOVFontUsageMemo::Kept>();
        memo->fKept->keep = true;
    }
    memo->fKept->bytesLimit = memo->fKeptBytesLimit;
    ScanContext context{*memo->fKept, memo->fParsed, {}, {}};
    try {
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*qpdf).getAllPages()) {
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            // A page whose resources neither name the font nor hold a form shows nothing in it.
            if (!NamesFont(resources, target) && !HoldsForm(resources)) continue;
            const auto content = Reduce(*memo->fKept, page.getObjectHandle().getKey("/Contents"), &page, memo->fParsed);
            UsageScanner scanner(font, target, resources, page.getObjectHandle().getObjGen(), false, context, usage);
            scanner.Run(*content);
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
            // The glyph procedures of a Type 3 font show text with the font's resources.
            if (object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/Type3") &&
                object.getKey("/CharProcs").isDictionary() && NamesFont(object.getKey("/Resources"), target)) {
                QPDFObjectHandle resources = object.getKey("/Resources");
                for (auto entry : object.getKey("/CharProcs").ditems()) {
                    QPDFObjectHandle proc = entry.second;
                    if (!proc.isStream()) continue;
                    const auto content = Reduce(*memo->fKept, proc, nullptr, memo->fParsed);
                    UsageScanner scanner(font, target, resources, object.getObjGen(), false, context, usage);
                    scanner.Run(*content);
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
            const auto content = Reduce(*memo->fKept, object, nullptr, memo->fParsed);
            UsageScanner scanner(font, target, resources, object.getObjGen(), false, context, usage);
            scanner.Run(*content);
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
