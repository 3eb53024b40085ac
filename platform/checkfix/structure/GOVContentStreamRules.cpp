#include "GOVContentStreamRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/Pl_Concatenate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GOContentStreamParser.h"
#include "GODocument.h"
#include "GOVNewConfiguration.h"
#include "GOVObjectWalk.h"
#include "GOVStandardsIDs.h"
#include "GrRecordConfiguration.h"

namespace {

// The operators of ISO 32000-1 (Annex A); PDF Reference 1.4 has the same set. None is longer
// than three characters: each is told by one number (its size and its bytes, which tell apart
// every word of up to three bytes), looked up in a sorted table (every operator of every
// content stream is asked about).
constexpr uint32_t OperatorCode(std::string_view op) {
    uint32_t code = uint32_t(std::min<size_t>(op.size(), 255)) << 24;
    for (size_t i = 0; i < op.size() && i < 3; ++i)
        code |= uint32_t(static_cast<unsigned char>(op[i])) << (16 - 8 * i);
    return code;
}

// Whether the code (OperatorCode) is one of a defined operator.
bool IsDefinedOperator(uint32_t code) {
    static const std::vector<uint32_t> kCodes = [] {
        const std::string_view operators[] = {
            "b",  "B",  "b*", "B*", "BDC", "BI", "BMC", "BT", "BX", "c",  "cm", "CS", "cs", "d",  "d0", "d1",
            "Do", "DP", "EI", "EMC", "ET", "EX", "f",  "F",  "f*", "G",  "g",  "gs", "h",  "i",  "ID", "j",
            "J",  "K",  "k",  "l",  "m",  "M",  "MP", "n",  "q",  "Q",  "re", "RG", "rg", "ri", "s",  "S",
            "SC", "sc", "SCN", "scn", "sh", "T*", "Tc", "Td", "TD", "Tf", "Tj", "TJ", "TL", "Tm", "Tr", "Ts",
            "Tw", "Tz", "v",  "w",  "W",  "W*", "y",  "'",  "\"", "PS"};
        std::vector<uint32_t> codes;
        for (std::string_view op : operators) codes.push_back(OperatorCode(op));
        std::sort(codes.begin(), codes.end());
        return codes;
    }();
    return std::binary_search(kCodes.begin(), kCodes.end(), code);
}

// Colour space names that need no resource (without their slash).
bool IsDirectColorSpaceName(std::string_view name) {
    static const std::set<std::string, std::less<>> kNames = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern",
                                                              "G",          "RGB",       "CMYK",       "I"};
    return kNames.count(name) != 0;
}

struct Limits {
    long long maxString;
    double maxReal;
    size_t maxColorants;
};

// One content stream to read: the stream (or array of streams), the resources it uses, and
// how to name it in a finding.
struct Job {
    QPDFObjectHandle contents;
    QPDFObjectHandle resources;
    bool ownResources;  // the resources are associated with the stream (not borrowed)
    std::string where;
    int depth = 0;  // how deep q nests where the stream is drawn
};

// What the rules find in one content stream, operand by operand and operator by operator.
class StreamFindings {
public:
    // depth: how deep q already nests where the stream is drawn (a form drawn inside q … Q).
    explicit StreamFindings(const Limits& limits, int depth = 0) : maxDepth(depth), fLimits(limits), fDepth(depth) {}

    // A named resource the stream draws with: a form or image (Do), a pattern (scn, SCN), a
    // font (Tf) or a graphics state (gs), and how deep q nests there.
    struct Drawn {
        char kind;  // 'X', 'P', 'F', 'G'
        std::string name;
        int depth;
    };

    std::vector<std::string> undefined;  // operators not defined, each once
    std::vector<std::string> limits;     // implementation limits exceeded, each kind once
    bool namesResources = false;         // the stream uses a named resource
    std::vector<Drawn> drawn;            // what it draws with, in the order met (at most kMaxDrawn)
    int maxDepth = 0;
    static constexpr size_t kMaxDrawn = 100000;

    void Integer(long long v) {
        if (v > 2147483647LL || v < -2147483648LL) Limit("integer " + std::to_string(v));
    }
    // A real as written; `value` is its value when known (0 reads the text).
    void Real(std::string_view written, double value) {
        if (value == 0) value = std::strtod(std::string(written).c_str(), nullptr);
        if (std::fabs(value) > fLimits.maxReal) Limit("real " + std::string(written));
    }
    void String(size_t n) {
        if (n > size_t(fLimits.maxString)) Limit("string of " + std::to_string(n) + " bytes");
    }
    // The length of a name without its slash.
    void Name(size_t n) {
        if (n > 127) Limit("name of " + std::to_string(n) + " bytes");
    }
    // A library object as operand (or inside one), down to 64 levels.
    void Operand(QPDFObjectHandle object, int nesting) {
        if (nesting > 64) return;
        if (object.isInteger()) {
            Integer(object.getIntValue());
        } else if (object.isReal()) {
            Real(object.getRealValue(), 0);
        } else if (object.isString()) {
            String(object.getStringValue().size());
        } else if (object.isName()) {
            Name(object.getName().size() - 1);
        } else if (object.isArray()) {
            for (QPDFObjectHandle item : object.aitems()) Operand(item, nesting + 1);
        } else if (object.isDictionary()) {
            for (auto& entry : object.ditems()) {
                Name(entry.first.size() - 1);
                Operand(entry.second, nesting + 1);
            }
        }
    }

    // An operator: whether its first operand is a name, its last operand's name (without the
    // slash) when the last is a name, and for ID whether the inline image names a colour space
    // resource.
    void Operator(std::string_view op, const std::string_view* firstName, const std::string_view* lastName,
                  bool inlineNamesResource) {
        const bool firstIsName = firstName != nullptr;
        // Longer words are no operators of the standard (their code is left 0, which none has).
        const uint32_t code = !op.empty() && op.size() <= 3 ? OperatorCode(op) : 0;
        if (!IsDefinedOperator(code)) {
            bool known = false;
            for (const std::string& u : undefined) known = known || u == op;
            if (!known) undefined.emplace_back(op);
            return;
        }
        switch (code) {
            case OperatorCode("q"):
                if (++fDepth > 28 && fDepth > maxDepth) Limit("q nested " + std::to_string(fDepth) + " deep");
                maxDepth = std::max(maxDepth, fDepth);
                break;
            case OperatorCode("Q"):
                if (fDepth > 0) --fDepth;
                break;
            case OperatorCode("Tf"):
            case OperatorCode("Do"):
            case OperatorCode("gs"):
            case OperatorCode("sh"):
                if (firstIsName) {
                    namesResources = true;
                    if (op != "sh") Draws(op == "Do" ? 'X' : op == "Tf" ? 'F' : 'G', *firstName);
                }
                break;
            case OperatorCode("cs"):
            case OperatorCode("CS"):
                if (lastName && !IsDirectColorSpaceName(*lastName)) namesResources = true;
                break;
            case OperatorCode("scn"):
            case OperatorCode("SCN"):
            case OperatorCode("BDC"):
            case OperatorCode("DP"):
                if (lastName) {
                    namesResources = true;
                    if (op == "scn" || op == "SCN") Draws('P', *lastName);
                }
                break;
            case OperatorCode("ID"):
                if (inlineNamesResource) namesResources = true;
                break;
            default:
                break;
        }
    }

private:
    void Draws(char kind, std::string_view name) {
        if (drawn.size() >= kMaxDrawn) return;
        for (const Drawn& d : drawn)
            if (d.kind == kind && d.depth >= fDepth && d.name == name) return;
        drawn.push_back({kind, std::string(name), fDepth});
    }
    void Limit(const std::string& text) {
        for (const std::string& known : limits)
            if (known.compare(0, known.find(' '), text, 0, text.find(' ')) == 0) return;
        limits.push_back(text);
    }

    const Limits& fLimits;
    int fDepth = 0;
};

// Reads a content stream through the PDF library's own parser, object by object.
class LibraryReader : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit LibraryReader(StreamFindings& findings) : fFindings(findings) {}

    void handleObject(QPDFObjectHandle object) override {
        if (object.isOperator()) {
            Operator(object.getOperatorValue());
            fOperands.clear();
            return;
        }
        if (object.isInlineImage()) return;
        fFindings.Operand(object, 0);
        fOperands.push_back(object);
    }
    void handleEOF() override {}

private:
    void Operator(const std::string& op) {
        std::string first, last;
        std::string_view firstView, lastView;
        const bool firstIsName = !fOperands.empty() && fOperands.front().isName();
        if (firstIsName) {
            first = fOperands.front().getName().substr(1);
            firstView = first;
        }
        const bool lastIsName = !fOperands.empty() && fOperands.back().isName();
        if (lastIsName) {
            last = fOperands.back().getName().substr(1);
            lastView = last;
        }
        bool inlineNamesResource = false;
        if (op == "ID") {
            // The inline image dictionary: a colour space named by a resource.
            for (size_t i = 0; i + 1 < fOperands.size(); ++i)
                if (fOperands[i].isName() && (fOperands[i].getName() == "/CS" || fOperands[i].getName() == "/ColorSpace") &&
                    fOperands[i + 1].isName() && !IsDirectColorSpaceName(fOperands[i + 1].getName().substr(1)))
                    inlineNamesResource = true;
        }
        fFindings.Operator(op, firstIsName ? &firstView : nullptr, lastIsName ? &lastView : nullptr,
                           inlineNamesResource);
    }

    StreamFindings& fFindings;
    std::vector<QPDFObjectHandle> fOperands;
};

// Reads decoded content with the object model's tokeniser, which makes no library object per
// operand. Content it finds damaged (or too long an operand list) is left to the library's
// parser, which reports the damage as it always has.
class TokenReader : public GOContentStreamParser::Handler {
public:
    using Parser = GOContentStreamParser;
    explicit TokenReader(StreamFindings& findings) : fFindings(findings) {}

    bool Incomplete() const { return fIncomplete; }

    void Operator(std::string_view op, const Parser::Operands& operands) override {
        if (operands.size() >= Parser::kMaxOperands) fIncomplete = true;
        Operands(operands);
        const size_t n = operands.size();
        const bool firstIsName = n && operands[0].type == Parser::kName;
        std::string_view first;
        if (firstIsName) first = operands.Text(operands[0]);
        std::string_view last;
        const bool lastIsName = n && operands[n - 1].type == Parser::kName;
        if (lastIsName) last = operands.Text(operands[n - 1]);
        bool inlineNamesResource = false;
        if (op == "ID") {
            for (size_t i = 0; i + 1 < n; ++i) {
                if (operands[i].type != Parser::kName || operands[i + 1].type != Parser::kName) continue;
                const std::string_view key = operands.Text(operands[i]);
                if ((key == "CS" || key == "ColorSpace") && !IsDirectColorSpaceName(operands.Text(operands[i + 1])))
                    inlineNamesResource = true;
            }
        }
        fFindings.Operator(op, firstIsName ? &first : nullptr, lastIsName ? &last : nullptr, inlineNamesResource);
    }
    void InlineImageData(std::string_view) override {}
    // Operands at the end of the data are judged like all others.
    void TrailingOperands(const Parser::Operands& operands) override {
        if (operands.size() >= Parser::kMaxOperands) fIncomplete = true;
        Operands(operands);
    }

private:
    void Operands(const Parser::Operands& operands) {
        for (size_t i = 0; i < operands.size(); ++i) Operand(operands, operands[i], 0);
    }
    void Operand(const Parser::Operands& operands, const Parser::Item& item, int nesting) {
        if (nesting > 64) return;
        switch (item.type) {
            case Parser::kInteger:
                fFindings.Integer(item.integer);
                break;
            case Parser::kReal:
                fFindings.Real(operands.Text(item), item.number);
                break;
            case Parser::kString:
                fFindings.String(item.textSize);
                break;
            case Parser::kName:
                fFindings.Name(item.textSize);
                break;
            case Parser::kArray:
                for (const Parser::Item* p = &item + 1; p < &item + 1 + item.span; p += 1 + p->span)
                    Operand(operands, *p, nesting + 1);
                break;
            case Parser::kDictionary:
                // Keys as the library reads them (repeated keys, keys that are no names).
                fFindings.Operand(operands.ToHandle(item), nesting);
                break;
            default:
                break;
        }
    }

    StreamFindings& fFindings;
    bool fIncomplete = false;
};

// Judges one content stream (or array of them): its data joined as the library joins them for
// its own parser, read by the tokeniser, or by the library's parser where that finds damage.
void ReadContent(QPDFObjectHandle contents, const Limits& limits, GOContentStreamParser& parser,
                 std::unique_ptr<StreamFindings>& findings, bool libraryParser = false, int depth = 0) {
    if (libraryParser) {
        LibraryReader library(*findings);
        try {
            QPDFObjectHandle::parseContentStream(contents, &library);
        } catch (const std::exception&) {
        }
        return;
    }
    std::string data;
    try {
        Pl_String collect("content", nullptr, data);
        Pl_Concatenate joined("content", &collect);
        std::string description;
        contents.pipeContentStreams(&joined, "content stream objects", description);
        joined.manualFinish();
    } catch (const std::exception&) {
        // Undecodable content is judged elsewhere; the library's parser reads none of it either.
        return;
    }
    TokenReader reader(*findings);
    bool complete = true;
    try {
        parser.Parse(data, reader);
    } catch (const std::exception&) {
        complete = false;
    }
    if (complete && !parser.IsDamaged() && !reader.Incomplete()) return;
    findings = std::make_unique<StreamFindings>(limits, depth);
    LibraryReader library(*findings);
    try {
        QPDFObjectHandle::parseContentStream(contents, &library);
    } catch (const std::exception&) {
        // What was read counts.
    }
}

// The highest CID an embedded CMap maps a code to (cidrange and cidchar sections); -1 when it
// maps none or cannot be read.
long long HighestCID(QPDFObjectHandle cmap) {
    if (!cmap.isStream()) return -1;
    std::string data;
    try {
        const std::shared_ptr<Buffer> decoded = cmap.getStreamData(qpdf_dl_generalized);
        data.assign(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize());
    } catch (const std::exception&) {
        return -1;
    }
    long long highest = -1;
    // Tokens: hexadecimal strings and integers as numbers, words as themselves.
    size_t p = 0;
    auto next = [&](std::string& word, long long& number) {
        while (p < data.size() && std::isspace(static_cast<unsigned char>(data[p]))) ++p;
        if (p >= data.size()) return 0;
        word.clear();
        number = 0;
        if (data[p] == '<') {
            ++p;
            while (p < data.size() && data[p] != '>') {
                const char c = data[p++];
                const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                     ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                     ? c - 'A' + 10
                                                                           : -1;
                if (v >= 0 && number < (1LL << 40)) number = number * 16 + v;
            }
            ++p;
            return 1;
        }
        if (std::isdigit(static_cast<unsigned char>(data[p]))) {
            while (p < data.size() && std::isdigit(static_cast<unsigned char>(data[p])))
                if (number < (1LL << 40)) number = number * 10 + (data[p++] - '0');
                else ++p;
            return 1;
        }
        while (p < data.size() && !std::isspace(static_cast<unsigned char>(data[p])) && data[p] != '<') word += data[p++];
        return 2;
    };
    std::string word;
    long long number = 0;
    int section = 0;  // 1 cidrange, 2 cidchar
    std::vector<long long> values;
    for (int kind; (kind = next(word, number)) != 0;) {
        if (kind == 2) {
            section = word == "begincidrange" ? 1 : word == "begincidchar" ? 2 : 0;
            values.clear();
            continue;
        }
        if (section == 0) continue;
        values.push_back(number);
        if (section == 1 && values.size() == 3) {
            highest = std::max(highest, values[2] + std::max(0LL, values[1] - values[0]));
            values.clear();
        } else if (section == 2 && values.size() == 2) {
            highest = std::max(highest, values[1]);
            values.clear();
        }
    }
    return highest;
}

bool IsTransparencyGroup(QPDFObjectHandle dict) {
    QPDFObjectHandle group = dict.isDictionary() ? dict.getKey("/Group") : QPDFObjectHandle();
    if (!group.isDictionary()) return false;
    QPDFObjectHandle s = group.getKey("/S");
    return s.isName() && s.getName() == "/Transparency";
}

std::string NameOf(const std::string& key) {
    return key.size() > 1 ? key.substr(1) : key;
}

}  // namespace

namespace {
Limits LimitsOf(long pdfaVersion) {
    const bool part1 = GOPDFXSupport::GetPDFAParentVersion(pdfaVersion) == GOPDFXSupport::kPDFAPart1Rules;
    return Limits{part1 ? 65535LL : 32767LL, part1 ? 32767.0 : 3.403e38, part1 ? size_t(8) : size_t(32)};
}
}  // namespace

GOVContentStreamJudgement GOVJudgeContentStream(QPDFObjectHandle contents, long pdfaVersion, bool libraryParser) {
    const Limits limits = LimitsOf(pdfaVersion);
    GOContentStreamParser parser;
    parser.SetUseLengthHint(false);
    auto found = std::make_unique<StreamFindings>(limits);
    if (contents.isStream() || contents.isArray()) ReadContent(contents, limits, parser, found, libraryParser);
    return GOVContentStreamJudgement{found->undefined, found->limits, found->namesResources};
}

GOVCheckPDFAContentRules::GOVCheckPDFAContentRules(long pdfaVersion)
    : GOVOneSettingVisitor(pdfaVersion, kGOVActionCheckPDFAContentRules, kStrTitleCheckPDFAContentRules) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckPDFAContentRules, {kStrUndefinedOperator, {"Operator", "Where"}},
                              {kStrContentLimit, {"Where", "Detail"}}, {kStrResourcesNotAssociated, {"Where", "Detail"}},
                              {kStrPDFA1TransparencyGroup, {"Where", "Detail"}})

void GOVCheckPDFAContentRules::Visit(GODocument& document) {
    QPDF& qpdf = document.GetGADoc().GetQPDF();
    const bool part1 = GOPDFXSupport::GetPDFAParentVersion(fSetting) == GOPDFXSupport::kPDFAPart1Rules;
    const Limits limits = LimitsOf(fSetting);

    auto log = [&](Rule rule, std::initializer_list<std::pair<const char*, std::string>> entries) {
        GrNamedValues values;
        for (const auto& e : entries) GrSetNamedValue(values, e.first, GrValue(GString(e.second.c_str())));
        LogFinding(values, size_t(rule) < GetNumLoggingConfigurations() ? GetLoggingConfiguration(rule) : nullptr);
    };

    // Two walks. The rules on the objects themselves (a form that is a transparency group)
    // judge every form, pattern, glyph and soft-mask group that resources hold, drawn or not.
    // The content rules (operators, limits, resources named) judge what is drawn: the pages'
    // and appearances' content, and the forms, tiling patterns, Type 3 glyphs and soft-mask
    // groups that content draws, read with q nesting as deep as where they are drawn.
    std::set<QPDFObjGen> walked;
    std::function<void(QPDFObjectHandle, const std::string&, int)> reach;
    auto walkStream = [&](QPDFObjectHandle stream, const std::string& where, int depth) {
        if (!stream.isStream() || (stream.isIndirect() && !walked.insert(stream.getObjGen()).second)) return;
        QPDFObjectHandle dict = stream.getDict();
        if (part1 && IsTransparencyGroup(dict)) log(kTransparencyGroup, {{"Where", where}, {"Detail", "/Group /S /Transparency"}});
        reach(dict.getKey("/Resources"), where, depth + 1);
    };
    reach = [&](QPDFObjectHandle resources, const std::string& where, int depth) {
        if (!resources.isDictionary() || depth > 32) return;
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        if (xobjects.isDictionary())
            for (auto& [name, x] : xobjects.ditems()) {
                if (!x.isStream()) continue;
                QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
                if (subtype.isName() && subtype.getName() == "/Form")
                    walkStream(x, "form " + NameOf(name) + " in " + where, depth);
            }
        QPDFObjectHandle patterns = resources.getKey("/Pattern");
        if (patterns.isDictionary())
            for (auto& [name, p] : patterns.ditems())
                if (p.isStream()) walkStream(p, "pattern " + NameOf(name) + " in " + where, depth);
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (fonts.isDictionary())
            for (auto& [name, font] : fonts.ditems()) {
                if (!font.isDictionary() || !font.getKey("/CharProcs").isDictionary()) continue;
                if (font.isIndirect() && !walked.insert(font.getObjGen()).second) continue;
                reach(font.getKey("/Resources"), "font " + NameOf(name) + " in " + where, depth + 1);
            }
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        if (states.isDictionary())
            for (auto& [name, gs] : states.ditems()) {
                QPDFObjectHandle mask = gs.isDictionary() ? gs.getKey("/SMask") : QPDFObjectHandle();
                if (mask.isDictionary())
                    walkStream(mask.getKey("/G"), "soft mask of " + NameOf(name) + " in " + where, depth);
            }
    };

    std::vector<Job> jobs;
    // A stream drawn with its own resources, or with the resources of what draws it.
    auto drawnStream = [&](QPDFObjectHandle stream, QPDFObjectHandle fallback, const std::string& where, int depth) {
        if (!stream.isStream()) return;
        QPDFObjectHandle own = stream.getDict().getKey("/Resources");
        const bool hasOwn = own.isDictionary();
        jobs.push_back({stream, hasOwn ? own : fallback, hasOwn, where, depth});
    };

    try {
        const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle page = pages[i];
            const std::string where = "page " + std::to_string(i + 1);
            if (part1 && IsTransparencyGroup(page)) log(kTransparencyGroup, {{"Where", where}, {"Detail", "/Group /S /Transparency"}});
            if (!part1) {
                // Page boundaries of 3 to 14400 units (ISO 32000-1 Annex C).
                for (const char* box : {"/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"}) {
                    const bool inherited = std::string(box) == "/MediaBox" || std::string(box) == "/CropBox";
                    QPDFObjectHandle r =
                        inherited ? QPDFPageObjectHelper(page).getAttribute(box, false) : page.getKey(box);
                    if (!r.isRectangle()) continue;
                    const QPDFObjectHandle::Rectangle rect = r.getArrayAsRectangle();
                    const double w = std::fabs(rect.urx - rect.llx), h = std::fabs(rect.ury - rect.lly);
                    if (w < 3 || h < 3 || w > 14400 || h > 14400) {
                        char size[64];
                        std::snprintf(size, sizeof size, "%g x %g", w, h);
                        log(kLimit, {{"Where", where}, {"Detail", NameOf(box) + " of " + size + " units"}});
                    }
                }
            }
            // Resources inherited from the page tree are the page's own (ISO 32000-1 7.7.3.4).
            QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
            jobs.push_back({page.getKey("/Contents"), resources, resources.isDictionary(), where, 0});
            reach(resources, where, 0);
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray()) continue;
            for (QPDFObjectHandle annot : annots.aitems()) {
                QPDFObjectHandle ap = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
                if (!ap.isDictionary()) continue;
                QPDFObjectHandle subtype = annot.getKey("/Subtype");
                const std::string at =
                    (subtype.isName() ? NameOf(subtype.getName()) : std::string("annotation")) + " appearance on " + where;
                for (auto& [kind, appearance] : ap.ditems()) {
                    std::vector<QPDFObjectHandle> streams;
                    if (appearance.isStream())
                        streams.push_back(appearance);
                    else if (appearance.isDictionary())
                        for (auto& [state, stream] : appearance.ditems()) streams.push_back(stream);
                    for (QPDFObjectHandle stream : streams) {
                        if (!stream.isStream()) continue;
                        walkStream(stream, at, 0);
                        drawnStream(stream, QPDFObjectHandle(), at, 0);
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // What was reached before the damage is read.
    }

    GOContentStreamParser parser;
    // Inline image data end where the library's parser ends them.
    parser.SetUseLengthHint(false);
    std::unique_ptr<StreamFindings> found;
    // How deep q nested where each stream was read; a stream drawn again deeper is read again
    // (up to the limit, beyond which every depth reads alike), so a cycle ends.
    std::map<QPDFObjGen, int> readAt;
    std::set<std::pair<QPDFObjGen, std::string>> logged;
    std::set<QPDFObjGen> cmapsRead;
    constexpr int kDeepest = 29;
    for (size_t next = 0; next < jobs.size(); ++next) {
        Job job = jobs[next];  // a copy: reading adds to the list
        const bool keyed = job.contents.isStream() && job.contents.isIndirect();
        const QPDFObjGen key = keyed ? job.contents.getObjGen() : QPDFObjGen();
        const int depth = std::min(job.depth, kDeepest);
        if (keyed) {
            auto at = readAt.find(key);
            if (at != readAt.end() && at->second >= depth) continue;
            readAt[key] = depth;
        }
        found = std::make_unique<StreamFindings>(limits, depth);
        if (job.contents.isStream() || job.contents.isArray()) ReadContent(job.contents, limits, parser, found, false, depth);
        // Each finding of a stream once, however often it is read.
        auto once = [&](const std::string& text) { return !keyed || logged.insert({key, text}).second; };
        for (const std::string& op : found->undefined)
            if (once("op " + op)) log(kUndefinedOperator, {{"Operator", op}, {"Where", job.where}});
        for (const std::string& limit : found->limits)
            if (once(limit.substr(0, limit.find(' ')))) log(kLimit, {{"Where", job.where}, {"Detail", limit}});
        if (!part1 && found->namesResources && !job.ownResources && once("resources"))
            log(kNoResources, {{"Where", job.where}, {"Detail", "no Resources dictionary of its own"}});
        // What this stream draws, found in the resources it was read with.
        if (!job.resources.isDictionary()) continue;
        try {
            for (const StreamFindings::Drawn& d : found->drawn) {
                const char* category = d.kind == 'X' ? "/XObject" : d.kind == 'P' ? "/Pattern" : d.kind == 'F' ? "/Font" : "/ExtGState";
                QPDFObjectHandle entries = job.resources.getKey(category);
                QPDFObjectHandle object = entries.isDictionary() ? entries.getKey("/" + d.name) : QPDFObjectHandle();
                const std::string in = " in " + job.where;
                if (d.kind == 'X') {
                    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
                        drawnStream(object, job.resources, "form " + d.name + in, d.depth);
                } else if (d.kind == 'P') {
                    // A tiling pattern's cell (a shading pattern has no content).
                    if (object.isStream()) drawnStream(object, QPDFObjectHandle(), "pattern " + d.name + in, d.depth);
                } else if (d.kind == 'F') {
                    // A CID above 65535 (ISO 32000-1 Annex C), from the CMap of a composite font
                    // the content selects.
                    QPDFObjectHandle encoding = object.isDictionary() ? object.getKey("/Encoding") : QPDFObjectHandle();
                    if (encoding.isStream() && object.getKey("/Subtype").isNameAndEquals("/Type0") &&
                        (!encoding.isIndirect() || cmapsRead.insert(encoding.getObjGen()).second)) {
                        const long long cid = HighestCID(encoding);
                        if (cid > 65535)
                            log(kLimit, {{"Where", "font " + d.name + in}, {"Detail", "CID " + std::to_string(cid)}});
                    }
                    QPDFObjectHandle procs = object.isDictionary() ? object.getKey("/CharProcs") : QPDFObjectHandle();
                    if (!procs.isDictionary()) continue;
                    QPDFObjectHandle own = object.getKey("/Resources");
                    for (auto& [glyph, proc] : procs.ditems()) {
                        if (!proc.isStream()) continue;
                        jobs.push_back({proc, own.isDictionary() ? own : job.resources, own.isDictionary(),
                                        "glyph " + NameOf(glyph) + " of font " + d.name + in, d.depth});
                    }
                } else {
                    QPDFObjectHandle mask = object.isDictionary() ? object.getKey("/SMask") : QPDFObjectHandle();
                    if (mask.isDictionary())
                        drawnStream(mask.getKey("/G"), QPDFObjectHandle(), "soft mask of " + d.name + in, d.depth);
                }
            }
        } catch (const std::exception&) {
            // Resources that cannot be read draw nothing more.
        }
    }

    // DeviceN colour spaces of too many colourants, wherever they are.
    std::set<long long> reported;
    try {
        GOVWalkObjects(qpdf, [&](long long num, QPDFObjectHandle& node) {
            if (!node.isArray() || node.getArrayNItems() < 4) return;
            QPDFObjectHandle family = node.getArrayItem(0);
            QPDFObjectHandle names = node.getArrayItem(1);
            if (!family.isName() || family.getName() != "/DeviceN" || !names.isArray()) return;
            const size_t n = size_t(names.getArrayNItems());
            if (n <= limits.maxColorants || !reported.insert(num).second) return;
            log(kLimit, {{"Where", "object " + std::to_string(num)},
                         {"Detail", "DeviceN colour space of " + std::to_string(n) + " colourants"}});
        }, GOVWalkKind::kArrays);
    } catch (const std::exception&) {
    }
}
