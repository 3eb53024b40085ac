#include "GOContentInterpreter.h"
#include "GADocMessages.h"
#include "GSignals.h"
#include "GAStreamLimits.h"
#include "GAAdler32.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <zlib.h>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GException.h"
#include "GOAnnotation.h"
#include "GOColor.h"
#include "GOContentErrors.h"
#include "GOContentOperator.h"
#include "GOContentPDF.h"
#include "GOContentPostScript.h"
#include "GOContentStreamParser.h"
#include "GOUnknownObject.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOMarkedContent.h"
#include "GOPath.h"
#include "GOText.h"

using namespace GOContentPDF;

namespace {
constexpr size_t kMaxStateDepth = 10000;

enum Op {
    kUnknown,
    kq,
    kQ,
    kcm,
    kw,
    kJ,
    kj,
    kM,
    kd,
    kri,
    ki,
    kgs,
    km,
    kl,
    kc,
    kv,
    ky,
    kh,
    kre,
    kS,
    ks,
    kf,
    kF,
    kfStar,
    kB,
    kBStar,
    kb,
    kbStar,
    kn,
    kW,
    kWStar,
    kBT,
    kET,
    kTc,
    kTw,
    kTz,
    kTL,
    kTf,
    kTr,
    kTs,
    kTd,
    kTD,
    kTm,
    kTStar,
    kTj,
    kTJ,
    kQuote,
    kDQuote,
    kCS,
    kcs,
    kSC,
    kSCN,
    ksc,
    kscn,
    kG,
    kg,
    kRG,
    krg,
    kK,
    kk,
    kDo,
    ksh,
    kBI,
    kID,
    kEI,
    kBMC,
    kBDC,
    kEMC,
    kMP,
    kDP,
    kBX,
    kEX,
    kd0,
    kd1,
    kPS,
};

// Operators are one to three characters: looked up by their length and bytes.
struct OpName {
    const char* name;
    Op op;
};
constexpr OpName kOpNames[] = {
    {"q", kq},      {"Q", kQ},      {"cm", kcm},   {"w", kw},      {"J", kJ},       {"j", kj},      {"M", kM},
    {"d", kd},      {"ri", kri},    {"i", ki},     {"gs", kgs},    {"m", km},       {"l", kl},      {"c", kc},
    {"v", kv},      {"y", ky},      {"h", kh},     {"re", kre},    {"S", kS},       {"s", ks},      {"f", kf},
    {"F", kF},      {"f*", kfStar}, {"B", kB},     {"B*", kBStar}, {"b", kb},       {"b*", kbStar}, {"n", kn},
    {"W", kW},      {"W*", kWStar}, {"BT", kBT},   {"ET", kET},    {"Tc", kTc},     {"Tw", kTw},    {"Tz", kTz},
    {"TL", kTL},    {"Tf", kTf},    {"Tr", kTr},   {"Ts", kTs},    {"Td", kTd},     {"TD", kTD},    {"Tm", kTm},
    {"T*", kTStar}, {"Tj", kTj},    {"TJ", kTJ},   {"'", kQuote},  {"\"", kDQuote}, {"CS", kCS},    {"cs", kcs},
    {"SC", kSC},    {"SCN", kSCN},  {"sc", ksc},   {"scn", kscn},  {"G", kG},       {"g", kg},      {"RG", kRG},
    {"rg", krg},    {"K", kK},      {"k", kk},     {"Do", kDo},    {"sh", ksh},     {"BI", kBI},    {"ID", kID},
    {"EI", kEI},    {"BMC", kBMC},  {"BDC", kBDC}, {"EMC", kEMC},  {"MP", kMP},     {"DP", kDP},    {"BX", kBX},
    {"EX", kEX},    {"d0", kd0},    {"d1", kd1},   {"PS", kPS},
};

// One to three bytes with their number, as one word.
inline uint32_t OpKey(std::string_view name) {
    uint32_t key = uint32_t(name.size()) << 24;
    for (size_t i = 0; i < name.size(); ++i) key |= uint32_t(static_cast<unsigned char>(name[i])) << (16 - 8 * i);
    return key;
}
constexpr size_t kOpSlots = 256;
inline size_t OpSlot(uint32_t key) {
    return (key * 2654435761u) >> 24;
}

Op Lookup(std::string_view op) {
    // Keyed by length and bytes packed into one word (which tells names apart exactly), in an
    // open-addressed table.
    struct Table {
        uint32_t keys[kOpSlots] = {};  // 0: empty (no key is 0: the length is at least 1)
        Op ops[kOpSlots] = {};
        Table() {
            for (const OpName& entry : kOpNames) {
                const std::string_view name = entry.name;
                size_t slot = OpSlot(OpKey(name));
                while (keys[slot]) slot = (slot + 1) % kOpSlots;
                keys[slot] = OpKey(name);
                ops[slot] = entry.op;
            }
        }
    };
    static const Table table;
    if (op.empty() || op.size() > 3) return kUnknown;
    const uint32_t key = OpKey(op);
    for (size_t slot = OpSlot(key);; slot = (slot + 1) % kOpSlots) {
        if (table.keys[slot] == key) return table.ops[slot];
        if (!table.keys[slot]) return kUnknown;
    }
}

QPDFObjectHandle Resource(QPDFObjectHandle resources, const char* category, const std::string& name) {
    if (!resources.isDictionary()) return QPDFObjectHandle();
    auto cat = resources.getKey(category);
    if (!cat.isDictionary()) return QPDFObjectHandle();
    const std::string key = "/" + name;
    return cat.hasKey(key) ? cat.getKey(key) : QPDFObjectHandle();
}
}  // namespace

// What the reading of one page (its content, forms and appearances) has done so far. A form
// drawn several times is read for every use, so forms that draw forms many times over make
// work that grows exponentially with their nesting; the operators of such repeated reads are
// counted against a budget, and once it is spent, forms already read are no longer read again.
struct GOContentInterpreter::PageWork {
    std::set<QPDFObjGen> formStack;  // the forms being read, to find forms that draw themselves
    std::set<QPDFObjGen> formsRead;  // every form read once
    size_t repeatedOperators = 0;    // operators of forms read again
    bool exhausted = false;
    bool reported = false;       // the repeated-form budget was reported
    bool reportedDepth = false;  // forms nested too deep were reported
    // The resources of the page (or of the content read on its own): a Type 3 font without
    // resources of its own draws its glyphs with them.
    QPDFObjectHandle pageResources;
    // Type 3 fonts whose glyph procedures were read for the page (by object, or by the text
    // of a direct dictionary).
    std::set<std::string> type3FontsRead;
    // A default colour space was named as a colour space (GOPageContent::NamesDefaultSpaces).
    bool namesDefaultSpaces = false;
};

// Receives the objects of one content stream (or array) and builds content objects.
class GOContentParser : public GOContentStreamParser::Handler {
public:
    GOContentParser(GOContentInterpreter& interp, GOContent& content, QPDFObjectHandle resources,
                    const GOGraphicState& initial, int depth, GOContentInterpreter::PageWork& work,
                    bool repeated = false)
        : fInterp(interp),
          fContent(content),
          fResources(resources),
          fDepth(depth),
          fWork(work),
          fFormStack(work.formStack),
          fRepeated(repeated) {
        fCur.gs = initial;
    }

    void Operator(std::string_view op, const GOContentStreamParser::Operands& operands) override {
        if (fRepeated && ++fWork.repeatedOperators > fInterp.fOptions.maxRepeatedFormOperators) fWork.exhausted = true;
        fOperands = &operands;
        Operator(op);
        fOperands = &kNoOperands;
    }
    void InlineImageData(std::string_view data) override { fInlineData.assign(data.data(), data.size()); }

    void Finish() {
        if (!fStack.empty()) Warn("unbalanced q: " + std::to_string(fStack.size()) + " graphic states not restored");
        if (fInText) Warn("text object not ended (BT without ET)");
        if (fMC) Warn("marked content not ended (BMC/BDC without EMC)");
    }

private:
    struct State {
        GOGraphicState gs;
        std::shared_ptr<const GOClipState> clip;
    };

    void Warn(const std::string& text) { fInterp.Warn(fContent, text); }

    // A resource the content uses. An entry that refers to an object the document lacks or
    // cannot read leaves unknown what the content draws with it: the content is marked as not
    // read completely, so that it cannot pass unchecked.
    QPDFObjectHandle UsedResource(const char* category, const std::string& name) {
        QPDFObjectHandle object = Resource(fResources, category, name);
        if (object.isInitialized() || !fResources.isDictionary()) return object;
        // (An entry whose value reads as null is no key of its dictionary: asked for directly.)
        QPDFObjectHandle entries = fResources.getKey(category);
        QPDFObjectHandle entry = entries.isDictionary() ? entries.getKey("/" + name) : entries;
        if (entry.isIndirect() && entry.isNull()) {
            const std::string what = "object " + std::to_string(entry.getObjectID()) + " could not be read (" +
                                     std::string(category + 1) + " resource " + name + ")";
            Warn(what);
            fContent.NoteDamage(what);
        }
        return object;
    }

    using Item = GOContentStreamParser::Item;
    double Num(size_t i) const { return fOperands->Number(i); }
    bool Need(size_t n, std::string_view op) {
        if (fOperands->size() >= n) return true;
        Warn("too few operands for " + std::string(op));
        return false;
    }
    bool Is(size_t i, GOContentStreamParser::Type type) const {
        return i < fOperands->size() && (*fOperands)[i].type == type;
    }
    std::string Text(const Item& item) const {
        const std::string_view t = fOperands->Text(item);
        return std::string(t.data(), t.size());
    }
    std::string NameArg(size_t i) const {
        return Is(i, GOContentStreamParser::kName) ? Text((*fOperands)[i]) : std::string();
    }

    template <class T>
    T* Place(std::unique_ptr<T> obj) {
        obj->SetMarkedContentState(fMC);
        obj->SetCompatibilityBlockLevel(fCompat);
        T* raw = obj.get();
        fContent.AppendRead(std::move(obj));
        return raw;
    }
    // The current graphic state, made to share its text state and its part set with those
    // of a recent element drawn under the same settings. A page switches between a few fonts
    // (and colours) many times; without this each switch would keep copies of its own for
    // as long as the page's content is kept.
    const GOGraphicState& SharedState() {
        GOGraphicState& gs = fCur.gs;
        const std::shared_ptr<const GOTextState>& text = gs.GetTextState();
        if (fRecentTextStates.empty() || fRecentTextStates.back() != text) {
            const auto same = std::find_if(fRecentTextStates.rbegin(), fRecentTextStates.rend(),
                                           [&text](const auto& t) { return t == text || t->IsSameAs(*text); });
            if (same != fRecentTextStates.rend()) {
                if (*same != text) gs.SetTextState(*same);
            } else {
                if (fRecentTextStates.size() >= kRecentStates) fRecentTextStates.erase(fRecentTextStates.begin());
                fRecentTextStates.push_back(text);
            }
        }
        for (auto recent = fRecentStates.rbegin(); recent != fRecentStates.rend(); ++recent) {
            gs.SharePartsOf(*recent);
            if (gs.SharesPartsWith(*recent)) return gs;
        }
        if (fRecentStates.size() >= kRecentStates) fRecentStates.erase(fRecentStates.begin());
        fRecentStates.push_back(gs);
        return gs;
    }

    template <class T>
    T* PlaceElement(std::unique_ptr<T> e) {
        e->SetClipState(fCur.clip);
        T* placed = Place(std::move(e));
        ReadPatternCells(*placed);
        return placed;
    }

    // The cells of the tiling patterns an element paints with are read once for the content:
    // with the state the content started with, in the pattern's space. Forms, shadings and
    // images other than stencil masks do not paint with the current colour.
    void ReadPatternCells(const GOElement& element) {
        const GOColorSpec* colors[] = {&element.GetGraphicState().GetFillColor(),
                                       &element.GetGraphicState().GetStrokeColor()};
        // Most elements paint with no pattern: asked first, before the element's class.
        auto hasPatternStream = [](const GOColorSpec* color) {
            QPDFObjectHandle pattern = color->GetPattern();
            return pattern.isInitialized() && pattern.isStream();
        };
        if (!hasPatternStream(colors[0]) && !hasPatternStream(colors[1])) return;
        if (dynamic_cast<const GOForm*>(&element) || dynamic_cast<const GOShading*>(&element)) return;
        if (auto* image = dynamic_cast<const GOImageInterface*>(&element); image && !image->IsImageMask()) return;
        for (const GOColorSpec* color : colors) {
            QPDFObjectHandle pattern = color->GetPattern();
            if (!pattern.isInitialized() || !pattern.isStream()) continue;
            QPDFObjectHandle type = pattern.getDict().getKey("/PatternType");
            if (!type.isInteger() || type.getIntValue() != 1) continue;
            ReadResourceForm(pattern, GOForm::ePatternCell, fContent.GetInitialState(),
                             ResourceName("/Pattern", pattern));
        }
    }

    // The group of a soft mask set by a graphic state parameter dictionary is read once for
    // the content, in the coordinates in force when the mask is set, with the transparency
    // parameters at their initial values (as the group is drawn).
    void ReadSoftMaskGroup(const std::string& stateName) {
        const GOTransparencyState& t = *fCur.gs.GetTransparencyState();
        if (!t.HasSoftMask()) return;
        QPDFObjectHandle group = t.softMask.getKey("/G");
        if (!group.isStream()) return;
        GOGraphicState state = fCur.gs;
        GOTransparencyState& reset = state.EditTransparencyState();
        reset.blendMode = "Normal";
        reset.fillAlpha = reset.strokeAlpha = 1;
        reset.softMask = QPDFObjectHandle();
        ReadResourceForm(group, GOForm::eSoftMaskGroup, state, stateName);
    }

    void ReadResourceForm(QPDFObjectHandle stream, GOForm::Role role, GOGraphicState state, const std::string& name) {
        if (!fResourceFormsRead.insert(stream.getObjGen()).second) return;
        if (role == GOForm::ePatternCell) state.SetCTM(GMatrix());
        auto form = std::make_unique<GOForm>(state, stream, name);
        form->SetRole(role);
        form->SetMarkedContentState(fMC);
        GOForm* placed = fContent.AddResourceForm(std::move(form));
        ReadForm(*placed);
    }

    // The name of an object in a category of the resources (empty when it has none).
    std::string ResourceName(const char* category, QPDFObjectHandle object) {
        if (!fResources.isDictionary() || !object.isIndirect()) return std::string();
        QPDFObjectHandle names = fResources.getKey(category);
        if (!names.isDictionary()) return std::string();
        for (const std::string& key : names.getKeys()) {
            QPDFObjectHandle value = names.getKey(key);
            if (value.isIndirect() && value.getObjGen() == object.getObjGen()) return StripSlash(key);
        }
        return std::string();
    }

    // The abbreviations G, RGB and CMYK belong to inline images; for the colour operators
    // they are ordinary resource names and stand for a device space only when the
    // resources hold no colour space of that name.
    std::shared_ptr<GOColorSpaceResource> ColorSpaceByName(const std::string& name, bool inlineImage = false) {
        if (name == "DeviceGray" || (inlineImage && name == "G")) return GOColorSpaceResource::GetDeviceGray();
        if (name == "DeviceRGB" || (inlineImage && name == "RGB")) return GOColorSpaceResource::GetDeviceRGB();
        if (name == "DeviceCMYK" || (inlineImage && name == "CMYK")) return GOColorSpaceResource::GetDeviceCMYK();
        if (name == "Pattern") return fInterp.fCache->GetColorSpace(QPDFObjectHandle::newName("/Pattern"));
        if (name == "DefaultGray" || name == "DefaultRGB" || name == "DefaultCMYK") fWork.namesDefaultSpaces = true;
        auto obj = UsedResource("/ColorSpace", name);
        if (!obj.isInitialized() || obj.isNull()) {
            if (name == "G") return GOColorSpaceResource::GetDeviceGray();
            if (name == "RGB") return GOColorSpaceResource::GetDeviceRGB();
            if (name == "CMYK") return GOColorSpaceResource::GetDeviceCMYK();
            throw GOContentError(kGOErrBadColorSpace, "no colour space resource " + name);
        }
        return fInterp.fCache->GetColorSpace(obj);
    }
    // Colour-space objects inside images may name resources (inline images) or be objects.
    std::shared_ptr<GOColorSpaceResource> ColorSpaceObject(QPDFObjectHandle cs) {
        if (cs.isName()) return ColorSpaceByName(StripSlash(cs.getName()), true);
        if (cs.isArray() && cs.getArrayNItems() >= 2 && cs.getArrayItem(0).isName()) {
            const std::string fam = StripSlash(cs.getArrayItem(0).getName());
            if ((fam == "I" || fam == "Indexed") && cs.getArrayItem(1).isName()) {
                // An inline image's Indexed space may name its base by resource name.
                auto base = ColorSpaceByName(StripSlash(cs.getArrayItem(1).getName()), true);
                auto copy = QPDFObjectHandle::newArray();
                copy.appendItem(QPDFObjectHandle::newName("/Indexed"));
                copy.appendItem(base->GetObject());
                for (int i = 2; i < cs.getArrayNItems(); ++i) copy.appendItem(cs.getArrayItem(i));
                return fInterp.fCache->GetColorSpace(copy);
            }
        }
        return fInterp.fCache->GetColorSpace(cs);
    }

    void SetColorSpace(bool stroke, std::shared_ptr<GOColorSpaceResource> cs) {
        auto& c = fCur.gs.EditColorState();
        (stroke ? c.stroke : c.fill) = GOColorSpec(std::move(cs));
    }
    void SetColorValues(bool stroke, bool allowPattern) {
        auto& c = fCur.gs.EditColorState();
        GOColorSpec& spec = stroke ? c.stroke : c.fill;
        std::vector<double> values;
        for (size_t i = 0; i < fOperands->size(); ++i)
            if (fOperands->IsNumber(i)) values.push_back(Num(i));
        if (allowPattern && !fOperands->empty() && Is(fOperands->size() - 1, GOContentStreamParser::kName)) {
            const std::string name = Text(fOperands->back());
            auto pattern = UsedResource("/Pattern", name);
            if (!pattern.isInitialized() || pattern.isNull()) Warn("no pattern resource " + name);
            spec.SetPattern(pattern);
        }
        spec.SetValues(values);
    }
    void SetDeviceColor(bool stroke, std::shared_ptr<GOColorSpaceResource> cs, size_t n) {
        std::vector<double> values;
        for (size_t i = 0; i < n; ++i) values.push_back(Num(i));
        auto& c = fCur.gs.EditColorState();
        (stroke ? c.stroke : c.fill) = GOColorSpec(std::move(cs), values);
    }

    // Path construction.
    GOSubPath& CurrentSubPath() {
        if (fSubPaths.empty()) fSubPaths.emplace_back();
        return fSubPaths.back();
    }
    void PaintPath(bool close, bool stroke, int fill) {
        if (close && !fSubPaths.empty()) fSubPaths.back().Close();
        bool any = false;
        for (auto& sp : fSubPaths) any = any || sp.GetNrSegments() > 0;
        if (!any) {
            // Painting without a path paints nothing.
            fSubPaths.clear();
            fPendingClip = GOPathBase::eNoFill;
            return;
        }
        if (stroke || fill != GOPathBase::eNoFill) {
            auto p = std::make_unique<GOPath>(SharedState());
            for (auto& sp : fSubPaths)
                if (sp.GetNrSegments()) p->AddSubPath(sp);
            p->SetStroked(stroke);
            p->SetFillType(fill);
            PlaceElement(std::move(p));
        }
        if (fPendingClip != GOPathBase::eNoFill) {
            auto clip = std::make_shared<GOClipPath>(fCur.gs);
            for (auto& sp : fSubPaths)
                if (sp.GetNrSegments()) clip->AddSubPath(sp);
            clip->SetFillType(fPendingClip);
            clip->SetMarkedContentState(fMC);
            PushClip(clip);
        }
        fSubPaths.clear();
        fPendingClip = GOPathBase::eNoFill;
    }
    void PushClip(std::shared_ptr<GOContentObject> clip) {
        auto node = std::make_shared<GOClipState>();
        node->parent = fCur.clip;
        node->clip = std::move(clip);
        node->depth = fCur.clip ? fCur.clip->depth + 1 : 1;
        fCur.clip = node;
    }

    // Text.
    // One string shown (Tj, ' and "): a single run, its bytes copied once.
    void ShowString(const Item& string) {
        ShowText([&](GOTextBase& text) { text.SetSingleTextRun(fOperands->Text(string)); });
    }
    // Text whose runs setRuns gives it.
    template <class SetRuns>
    void ShowText(const SetRuns& setRuns) {
        if (!fInText) {
            Warn("text shown outside a text object");
            fInText = true;
            fTm = fTlm = GMatrix();
        }
        if (!fCur.gs.GetFont()) Warn("text shown without a font");
        const int mode = fCur.gs.GetTextRenderMode();
        std::unique_ptr<GOTextBase> text;
        if (mode == 7)
            text = std::make_unique<GOClipText>(SharedState());
        else
            text = std::make_unique<GOText>(SharedState());
        setRuns(*text);
        // After the runs: a start matrix that only moves takes the place the codes keep for one.
        text->SetStartMatrix(fTm);
        // The next text starts where this one ends. It is measured once the text is placed:
        // placing it (its clip and marked content) would drop a measure taken before.
        const GOTextBase* shown = text.get();
        if (mode >= 4) {
            if (!fTextClip) fTextClip = std::make_shared<GOTextClippingGroup>();
            auto clipText = mode == 7 ? std::shared_ptr<GOClipText>(static_cast<GOClipText*>(text.release()))
                                      : std::make_shared<GOClipText>(*text, text->GetGraphicState());
            clipText->SetMarkedContentState(fMC);
            clipText->SetCompatibilityBlockLevel(fCompat);
            fTextClip->AddClipObject(clipText);
        }
        if (text) PlaceElement(std::move(text));
        // Invisible text draws no glyph: the procedures are read with the first text that shows.
        if (mode != 3) ReadType3Glyphs();
        fTm = shown->GetEndMatrix(fInterp.fAdvances.get());
    }
    // The glyph procedures of a Type 3 font draw what its text shows: fonts, images, colours
    // and forms of their own. They are read once for the page, at the first text drawn in the
    // font (invisible text draws none), in the space of that text's first glyph, with the font's resources (the page's
    // where it has none), as the pattern cells of a content are.
    void ReadType3Glyphs() {
        const std::shared_ptr<GOFontResource>& font = fCur.gs.GetFont();
        if (!font || font->GetType() != GOFontResource::eType3) return;
        QPDFObjectHandle dict = font->GetObject();
        if (!dict.isDictionary()) return;
        QPDFObjectHandle procs = dict.getKey("/CharProcs");
        if (!procs.isDictionary()) return;
        const std::string key =
            dict.isIndirect() ? std::to_string(dict.getObjectID()) + " " + std::to_string(dict.getGeneration()) + " R"
                              : dict.unparse();
        if (!fWork.type3FontsRead.insert(key).second) return;
        const GOTextState& ts = *fCur.gs.GetTextState();
        const GMatrix textSpace(ts.fontSize * ts.horizontalScale / 100, 0, 0, ts.fontSize, 0, ts.rise);
        GOGraphicState state = fCur.gs;
        state.SetCTM(font->GetFontMatrix() * textSpace * fTm * fCur.gs.GetCTM());
        for (const std::string& name : procs.getKeys()) {
            QPDFObjectHandle proc = procs.getKey(name);
            if (!proc.isStream()) continue;
            auto form = std::make_unique<GOForm>(state, proc, StripSlash(name));
            form->SetRole(GOForm::eType3Glyph);
            form->SetType3Font(dict);
            form->SetMarkedContentState(fMC);
            GOForm* placed = fContent.AddResourceForm(std::move(form));
            ReadForm(*placed);
        }
    }

    void NextLine(double tx, double ty) {
        fTlm.PreConcat(GMatrix(1, 0, 0, 1, tx, ty));
        fTm = fTlm;
    }

    void DoXObject(const std::string& name) {
        auto xobj = UsedResource("/XObject", name);
        if (!xobj.isInitialized() || !xobj.isStream()) {
            Warn("no XObject resource " + name);
            return;
        }
        auto dict = xobj.getDict();
        const std::string subtype =
            dict.getKey("/Subtype").isName() ? StripSlash(dict.getKey("/Subtype").getName()) : "";
        if (subtype == "Image") {
            auto img = std::make_unique<GOImageXObject>(fCur.gs, xobj, name);
            auto cs = dict.getKey("/ColorSpace");
            if (cs.isInitialized() && !cs.isNull()) {
                try {
                    img->SetColorSpace(ColorSpaceObject(cs));
                } catch (const GException& e) {
                    Warn(std::string("image ") + name + ": " + e.what());
                }
            }
            PlaceElement(std::move(img));
        } else if (subtype == "Form" && dict.getKey("/Subtype2").isName() &&
                   dict.getKey("/Subtype2").getName() == "/PS") {
            // The older form of a PostScript XObject: its content is PostScript, not PDF.
            PlaceElement(std::make_unique<GOPSXObject>(fCur.gs, xobj, name));
        } else if (subtype == "Form") {
            auto form = std::make_unique<GOForm>(fCur.gs, xobj, name);
            GOForm* placed = PlaceElement(std::move(form));
            ReadForm(*placed);
        } else if (subtype == "PS") {
            PlaceElement(std::make_unique<GOPSXObject>(fCur.gs, xobj, name));
        } else {
            // Kept as an unknown object: the checks can report it, and a rewrite keeps the Do.
            Warn("XObject " + name + " of unknown subtype " + subtype);
            PlaceElement(std::make_unique<GOUnknownObject>(fCur.gs, xobj, name));
        }
    }

public:
    void ReadForm(GOForm& form) {
        auto xobj = form.GetStream();
        auto content = std::make_unique<GOFormContent>();
        GOGraphicState initial = form.GetGraphicState();
        initial.SetCTM(GMatrix());
        // A transparency group starts with blend mode, constant alphas and soft mask at their
        // initial values: the group's result as a whole is composited with those of the Do.
        if (form.IsTransparencyGroup() && !initial.GetTransparencyState()->IsDefault()) {
            GOTransparencyState& t = initial.EditTransparencyState();
            t.blendMode = "Normal";
            t.fillAlpha = t.strokeAlpha = 1;
            t.softMask = QPDFObjectHandle();
        }
        content->SetInitialState(initial);
        content->SetToPageMatrix(form.GetFormMatrix() * form.GetMatrix() * fContent.GetToPageMatrix());
        auto resources = form.GetResources();
        if (!resources.isDictionary())
            resources = form.IsType3Glyph() && fWork.pageResources.isDictionary() ? fWork.pageResources : fResources;
        content->SetResources(resources);
        const QPDFObjGen og = xobj.getObjGen();
        const bool repeated = fWork.formsRead.count(og) > 0;
        if (fFormStack.count(og)) {
            form.SetRecursive(true);
            Warn("form " + form.GetResourceName() + " draws itself");
        } else if (fDepth + 1 > fInterp.fOptions.maxFormDepth) {
            // Viewers draw what lies deeper still: the page is marked as not read completely,
            // so that what it holds cannot pass unchecked.
            form.SetRecursive(true);
            const std::string what = "forms nested more than " + std::to_string(fInterp.fOptions.maxFormDepth) +
                                     " levels deep; form " + form.GetResourceName() + " was not read";
            if (!fWork.reportedDepth) Warn(what);
            fWork.reportedDepth = true;
            content->NoteDamage(what);
        } else if (repeated && fWork.exhausted) {
            // The form is kept without its content (a rewrite keeps its Do), and the page is
            // marked as not read completely, so that it cannot pass unchecked.
            form.SetRecursive(true);
            const std::string what = "forms drawn too often: more than " +
                                     std::to_string(fInterp.fOptions.maxRepeatedFormOperators) +
                                     " operators of forms drawn again; form " + form.GetResourceName() +
                                     " and others after it were not read";
            if (!fWork.reported) Warn(what);
            fWork.reported = true;
            content->NoteDamage(what);
        } else if (fInterp.fOptions.readForms) {
            fFormStack.insert(og);
            fWork.formsRead.insert(og);
            GOContentParser sub(fInterp, *content, resources, initial, fDepth + 1, fWork, repeated || fRepeated);
            sub.fGlyph = form.IsType3Glyph();
            fInterp.Parse(xobj, sub, *content, form.IsType3Glyph() ? "glyph procedure" : "form content");
            sub.Finish();
            fFormStack.erase(og);
        }
        for (const auto& w : content->GetWarnings()) fContent.AddWarning(w);
        if (!content->GetDamage().empty()) fContent.NoteDamage(content->GetDamage());
        if (!content->GetRepair().empty()) fContent.NoteRepair(content->GetRepair());
        content->SetChanged(false);
        form.SetContent(std::move(content));
    }

private:
    void Operator(std::string_view op) {
        const Op code = Lookup(op);
        if (fInInlineImage && code != kID && code != kEI) return;
        try {
            Execute(code, op);
        } catch (const GException& e) {
            Warn(std::string(op) + ": " + e.what());
        } catch (const std::exception& e) {
            Warn(std::string(op) + ": " + e.what());
        }
    }

    // The font a Tf's name gave before in this content, or null.
    const std::shared_ptr<GOFontResource>* KnownFont() const {
        if (!Is(0, GOContentStreamParser::kName)) return nullptr;
        const std::string_view name = fOperands->Text((*fOperands)[0]);
        for (auto it = fFontsByName.rbegin(); it != fFontsByName.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }

    // The operands as library objects, for what the content model keeps as such.
    std::vector<QPDFObjectHandle> Handles() const {
        std::vector<QPDFObjectHandle> handles;
        handles.reserve(fOperands->size());
        for (size_t i = 0; i < fOperands->size(); ++i) handles.push_back(fOperands->ToHandle(i));
        return handles;
    }

    void Execute(Op code, std::string_view op) {
        if (fIgnoreColour) {
            switch (code) {
                case kCS:
                case kcs:
                case kSC:
                case kSCN:
                case ksc:
                case kscn:
                case kG:
                case kg:
                case kRG:
                case krg:
                case kK:
                case kk:
                    return;
                default:
                    break;
            }
        }
        switch (code) {
            case kq:
                if (fStack.size() >= kMaxStateDepth) {
                    Warn("graphic state stack too deep");
                    break;
                }
                fStack.push_back(fCur);
                break;
            case kQ:
                if (fStack.empty()) {
                    Warn("unbalanced Q: no graphic state to restore");
                    break;
                }
                fCur = fStack.back();
                fStack.pop_back();
                break;
            case kcm:
                if (!Need(6, op)) break;
                fCur.gs.ConcatCTM(GMatrix(Num(0), Num(1), Num(2), Num(3), Num(4), Num(5)));
                break;
            case kw:
                if (Need(1, op)) fCur.gs.EditLineState().width = Num(0);
                break;
            case kJ:
                if (Need(1, op)) fCur.gs.EditLineState().cap = int(Num(0));
                break;
            case kj:
                if (Need(1, op)) fCur.gs.EditLineState().join = int(Num(0));
                break;
            case kM:
                if (Need(1, op)) fCur.gs.EditLineState().miterLimit = Num(0);
                break;
            case kd: {
                if (!Need(2, op) || !Is(0, GOContentStreamParser::kArray)) break;
                auto& l = fCur.gs.EditLineState();
                l.dash.clear();
                const Item& array = (*fOperands)[0];
                for (const Item *e = &array + 1, *end = e + array.span; e < end; e += 1 + e->span)
                    if (e->type == GOContentStreamParser::kInteger || e->type == GOContentStreamParser::kReal)
                        l.dash.push_back(e->number);
                l.dashPhase = Num(1);
                break;
            }
            case kri:
                if (Need(1, op)) fCur.gs.EditColorState().renderingIntent = NameArg(0);
                break;
            case ki:
                if (Need(1, op)) fCur.gs.EditLineState().flatness = Num(0);
                break;
            case kgs: {
                if (!Need(1, op)) break;
                auto dict = UsedResource("/ExtGState", NameArg(0));
                if (!dict.isDictionary()) {
                    Warn("no ExtGState resource " + NameArg(0));
                    break;
                }
                auto cache = fInterp.fCache;
                fCur.gs.ApplyExtGState(
                    dict, [cache](QPDFObjectHandle f) { return f.isDictionary() ? cache->GetFont(f) : nullptr; });
                if (dict.getKey("/SMask").isDictionary()) ReadSoftMaskGroup(NameArg(0));
                break;
            }
            case km:
                if (Need(2, op)) {
                    fSubPaths.emplace_back();
                    fSubPaths.back().MoveTo(GPoint(Num(0), Num(1)));
                }
                break;
            case kl:
                if (Need(2, op)) CurrentSubPath().LineTo(GPoint(Num(0), Num(1)));
                break;
            case kc:
                if (Need(6, op))
                    CurrentSubPath().CurveTo(GPoint(Num(0), Num(1)), GPoint(Num(2), Num(3)), GPoint(Num(4), Num(5)));
                break;
            case kv:
                if (Need(4, op)) {
                    auto& sp = CurrentSubPath();
                    sp.CurveTo(sp.GetCurrentPoint(), GPoint(Num(0), Num(1)), GPoint(Num(2), Num(3)));
                }
                break;
            case ky:
                if (Need(4, op))
                    CurrentSubPath().CurveTo(GPoint(Num(0), Num(1)), GPoint(Num(2), Num(3)), GPoint(Num(2), Num(3)));
                break;
            case kh:
                if (!fSubPaths.empty()) fSubPaths.back().Close();
                break;
            case kre:
                if (Need(4, op)) {
                    fSubPaths.emplace_back();
                    fSubPaths.back().SetRect(Num(0), Num(1), Num(2), Num(3));
                }
                break;
            case kS:
                PaintPath(false, true, GOPathBase::eNoFill);
                break;
            case ks:
                PaintPath(true, true, GOPathBase::eNoFill);
                break;
            case kf:
            case kF:
                PaintPath(false, false, GOPathBase::eNonZero);
                break;
            case kfStar:
                PaintPath(false, false, GOPathBase::eEvenOdd);
                break;
            case kB:
                PaintPath(false, true, GOPathBase::eNonZero);
                break;
            case kBStar:
                PaintPath(false, true, GOPathBase::eEvenOdd);
                break;
            case kb:
                PaintPath(true, true, GOPathBase::eNonZero);
                break;
            case kbStar:
                PaintPath(true, true, GOPathBase::eEvenOdd);
                break;
            case kn:
                PaintPath(false, false, GOPathBase::eNoFill);
                break;
            case kW:
                fPendingClip = GOPathBase::eNonZero;
                break;
            case kWStar:
                fPendingClip = GOPathBase::eEvenOdd;
                break;
            case kBT:
                if (fInText) Warn("BT inside a text object");
                fInText = true;
                fTm = fTlm = GMatrix();
                break;
            case kET:
                if (!fInText) Warn("ET without BT");
                fInText = false;
                if (fTextClip) {
                    PushClip(fTextClip);
                    fTextClip.reset();
                }
                break;
            case kTc:
                if (Need(1, op)) fCur.gs.EditTextState().charSpacing = Num(0);
                break;
            case kTw:
                if (Need(1, op)) fCur.gs.EditTextState().wordSpacing = Num(0);
                break;
            case kTz:
                if (Need(1, op)) fCur.gs.EditTextState().horizontalScale = Num(0);
                break;
            case kTL:
                if (Need(1, op)) fCur.gs.EditTextState().leading = Num(0);
                break;
            case kTr:
                if (Need(1, op)) fCur.gs.EditTextState().renderMode = std::max(0, std::min(7, int(Num(0))));
                break;
            case kTs:
                if (Need(1, op)) fCur.gs.EditTextState().rise = Num(0);
                break;
            case kTf: {
                if (!Need(2, op)) break;
                auto& ts = fCur.gs.EditTextState();
                ts.fontSize = Num(1);
                if (const std::shared_ptr<GOFontResource>* known = KnownFont()) {
                    ts.font = *known;
                    break;
                }
                auto dict = UsedResource("/Font", NameArg(0));
                if (!dict.isDictionary()) {
                    Warn("no font resource " + NameArg(0));
                    ts.font = nullptr;
                    break;
                }
                try {
                    ts.font = fInterp.fCache->GetFont(dict);
                    // Fonts that are objects of their own are the cache's: the same name gives
                    // the same font for as long as this content is read.
                    if (ts.font && dict.isIndirect() && fFontsByName.size() < kKnownFonts)
                        fFontsByName.emplace_back(NameArg(0), ts.font);
                } catch (const GException& e) {
                    ts.font = nullptr;
                    Warn(std::string("font ") + NameArg(0) + ": " + e.what());
                }
                break;
            }
            case kTd:
                if (Need(2, op)) NextLine(Num(0), Num(1));
                break;
            case kTD:
                if (!Need(2, op)) break;
                fCur.gs.EditTextState().leading = -Num(1);
                NextLine(Num(0), Num(1));
                break;
            case kTm:
                if (!Need(6, op)) break;
                fTm = fTlm = GMatrix(Num(0), Num(1), Num(2), Num(3), Num(4), Num(5));
                break;
            case kTStar:
                NextLine(0, -fCur.gs.GetTextState()->leading);
                break;
            case kTj:
                if (!Need(1, op) || !Is(0, GOContentStreamParser::kString)) break;
                ShowString((*fOperands)[0]);
                break;
            case kQuote:
                if (!Need(1, op) || !Is(fOperands->size() - 1, GOContentStreamParser::kString)) break;
                NextLine(0, -fCur.gs.GetTextState()->leading);
                ShowString(fOperands->back());
                break;
            case kDQuote:
                if (!Need(3, op) || !Is(2, GOContentStreamParser::kString)) break;
                fCur.gs.EditTextState().wordSpacing = Num(0);
                fCur.gs.EditTextState().charSpacing = Num(1);
                NextLine(0, -fCur.gs.GetTextState()->leading);
                ShowString((*fOperands)[2]);
                break;
            case kTJ: {
                if (!Need(1, op) || !Is(0, GOContentStreamParser::kArray)) break;
                std::vector<GOTextRun> runs;
                const Item& array = (*fOperands)[0];
                for (const Item *item = &array + 1, *end = item + array.span; item < end; item += 1 + item->span) {
                    if (item->type == GOContentStreamParser::kString) {
                        if (runs.empty() || runs.back().kerning != 0) runs.push_back(GOTextRun());
                        runs.back().codes += fOperands->Text(*item);
                    } else if (item->type == GOContentStreamParser::kInteger ||
                               item->type == GOContentStreamParser::kReal) {
                        if (runs.empty()) runs.push_back(GOTextRun());
                        runs.back().kerning += item->number;
                    }
                }
                ShowText([&runs](GOTextBase& text) { text.SetTextRuns(runs); });
                break;
            }
            case kCS:
            case kcs:
                if (!Need(1, op)) break;
                SetColorSpace(code == kCS, ColorSpaceByName(NameArg(0)));
                break;
            case kSC:
            case kSCN:
                SetColorValues(true, code == kSCN);
                break;
            case ksc:
            case kscn:
                SetColorValues(false, code == kscn);
                break;
            case kG:
                if (Need(1, op)) SetDeviceColor(true, GOColorSpaceResource::GetDeviceGray(), 1);
                break;
            case kg:
                if (Need(1, op)) SetDeviceColor(false, GOColorSpaceResource::GetDeviceGray(), 1);
                break;
            case kRG:
                if (Need(3, op)) SetDeviceColor(true, GOColorSpaceResource::GetDeviceRGB(), 3);
                break;
            case krg:
                if (Need(3, op)) SetDeviceColor(false, GOColorSpaceResource::GetDeviceRGB(), 3);
                break;
            case kK:
                if (Need(4, op)) SetDeviceColor(true, GOColorSpaceResource::GetDeviceCMYK(), 4);
                break;
            case kk:
                if (Need(4, op)) SetDeviceColor(false, GOColorSpaceResource::GetDeviceCMYK(), 4);
                break;
            case kDo:
                if (Need(1, op)) DoXObject(NameArg(0));
                break;
            case ksh: {
                if (!Need(1, op)) break;
                auto sh = UsedResource("/Shading", NameArg(0));
                if (!sh.isDictionary() && !sh.isStream()) {
                    Warn("no shading resource " + NameArg(0));
                    break;
                }
                auto e = std::make_unique<GOShading>(fCur.gs, sh, NameArg(0));
                auto dict = sh.isStream() ? sh.getDict() : sh;
                try {
                    e->SetColorSpace(ColorSpaceObject(dict.getKey("/ColorSpace")));
                } catch (const GException& ex) {
                    Warn(std::string("shading ") + NameArg(0) + ": " + ex.what());
                }
                PlaceElement(std::move(e));
                break;
            }
            case kBI:
                fInInlineImage = true;
                fInlineEntries.clear();
                fInlineData.clear();
                break;
            case kID:
                for (size_t i = 0; i + 1 < fOperands->size(); i += 2)
                    if (Is(i, GOContentStreamParser::kName))
                        fInlineEntries.emplace_back(NameArg(i), fOperands->ToHandle(i + 1));
                break;
            case kEI: {
                fInInlineImage = false;
                auto img = std::make_unique<GOInlineImage>(fCur.gs, std::move(fInlineEntries), std::move(fInlineData));
                fInlineEntries.clear();
                fInlineData.clear();
                auto cs = img->GetImageDict().getKey("/ColorSpace");
                if (cs.isInitialized() && !cs.isNull()) {
                    QPDFObjectHandle original;
                    for (auto& e : img->GetEntries())
                        if (e.first == "CS" || e.first == "ColorSpace") original = e.second;
                    try {
                        img->SetColorSpace(ColorSpaceObject(original.isInitialized() ? original : cs));
                    } catch (const GException& e) {
                        Warn(std::string("inline image: ") + e.what());
                    }
                }
                PlaceElement(std::move(img));
                break;
            }
            case kBMC:
            case kBDC: {
                auto mc = std::make_shared<GOMarkedContentState>();
                mc->parent = fMC;
                mc->depth = fMC ? fMC->depth + 1 : 1;
                mc->tag = NameArg(0);
                if (code == kBDC && fOperands->size() >= 2) {
                    mc->hasProperties = true;
                    if (Is(1, GOContentStreamParser::kName)) {
                        mc->propertiesName = NameArg(1);
                        mc->properties = Resource(fResources, "/Properties", mc->propertiesName);
                        if (!mc->properties.isInitialized()) Warn("no property list resource " + mc->propertiesName);
                    } else {
                        mc->properties = fOperands->ToHandle(1);
                    }
                }
                fMC = mc;
                break;
            }
            case kEMC:
                if (!fMC) {
                    Warn("EMC without BMC or BDC");
                    break;
                }
                fMC = fMC->parent;
                break;
            case kMP:
            case kDP: {
                std::string name;
                QPDFObjectHandle props;
                if (code == kDP && fOperands->size() >= 2) {
                    if (Is(1, GOContentStreamParser::kName)) {
                        name = NameArg(1);
                        props = Resource(fResources, "/Properties", name);
                    } else
                        props = fOperands->ToHandle(1);
                }
                Place(std::make_unique<GOMarkedContentPoint>(NameArg(0), code == kDP, name, props));
                break;
            }
            case kBX:
                ++fCompat;
                break;
            case kEX:
                if (fCompat == 0)
                    Warn("EX without BX");
                else
                    --fCompat;
                break;
            case kPS:
                if (Need(1, op)) PlaceElement(std::make_unique<GOInlinePS>(fCur.gs, fOperands->ToHandle(0)));
                break;
            case kd0:
            case kd1:
                // A glyph that declares itself with d1 is a shape painted in the colour of the
                // text that shows it: its own colour operators are ignored.
                if (code == kd1 && fGlyph) fIgnoreColour = true;
                Place(std::make_unique<GORawOperator>(std::string(op), Handles()));
                break;
            case kUnknown:
                if (fCompat == 0) Warn("unknown operator " + std::string(op));
                Place(std::make_unique<GORawOperator>(std::string(op), Handles()));
                break;
        }
    }

    GOContentInterpreter& fInterp;
    GOContent& fContent;
    QPDFObjectHandle fResources;
    int fDepth;
    GOContentInterpreter::PageWork& fWork;
    std::set<QPDFObjGen>& fFormStack;
    // Reading a form that was read before (or content inside one): its operators count
    // against the page's budget.
    bool fRepeated;

public:
    bool fGlyph = false;  // reading a Type 3 glyph procedure
private:
    bool fIgnoreColour = false;

    State fCur;
    std::vector<State> fStack;
    // SharedState: the text states and graphic states of recent elements, most recent last.
    static constexpr size_t kRecentStates = 8;
    std::vector<std::shared_ptr<const GOTextState>> fRecentTextStates;
    std::vector<GOGraphicState> fRecentStates;
    static const GOContentStreamParser::Operands kNoOperands;
    const GOContentStreamParser::Operands* fOperands = &kNoOperands;
    std::vector<GOSubPath> fSubPaths;
    int fPendingClip = GOPathBase::eNoFill;
    bool fInText = false;
    GMatrix fTm, fTlm;
    std::shared_ptr<GOTextClippingGroup> fTextClip;
    std::shared_ptr<const GOMarkedContentState> fMC;
    int fCompat = 0;
    bool fInInlineImage = false;
    std::vector<std::pair<std::string, QPDFObjectHandle>> fInlineEntries;
    std::string fInlineData;
    // Pattern cells and soft-mask groups read for this content.
    std::set<QPDFObjGen> fResourceFormsRead;
    // Font resources (objects of their own) by name, as Tf found them in the resources (the
    // first few names).
    static constexpr size_t kKnownFonts = 32;
    std::vector<std::pair<std::string, std::shared_ptr<GOFontResource>>> fFontsByName;
};

const GOContentStreamParser::Operands GOContentParser::kNoOperands;

GOContentResourceCache::GOContentResourceCache() {
    GSignalBase::GetSignal(GADocMessage::kGoingAway).Attach(this);
}

GOContentResourceCache::~GOContentResourceCache() {
    GSignalBase::GetSignal(GADocMessage::kGoingAway).Detach(this);
}

void GOContentResourceCache::Update(GSubject*, int32_t message, void* data) {
    if (message != GADocMessage::kGoingAway || !data) return;
    const GADoc& doc = static_cast<GADocGoingAwayMessage*>(data)->doc;
    if (doc.IsValid()) Forget(&doc.GetQPDF());
}

namespace {
// A cached resource still stands for the object when its own object belongs to the same
// document: objects of a destroyed document lose their owner.
template <class Resource>
bool StillValid(const std::shared_ptr<Resource>& slot, const QPDF* owner) {
    return slot && slot->GetObject().getOwningQPDF() == owner;
}

template <class Map>
void EraseDocument(Map& map, const QPDF* document) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->first.first == document)
            it = map.erase(it);
        else
            ++it;
    }
}
}  // namespace

std::shared_ptr<GOFontResource> GOContentResourceCache::GetFont(QPDFObjectHandle fontDict) {
    if (fontDict.isIndirect()) {
        const QPDF* owner = fontDict.getOwningQPDF();
        auto& slot = fFonts[Key(owner, fontDict.getObjGen())];
        if (!StillValid(slot, owner)) slot = GOFontResource::Create(fontDict);
        return slot;
    }
    return GOFontResource::Create(fontDict);
}

std::shared_ptr<GOColorSpaceResource> GOContentResourceCache::GetColorSpace(QPDFObjectHandle object) {
    const QPDF* owner = object.getOwningQPDF();
    if (object.isIndirect()) {
        auto& slot = fSpaces[Key(owner, object.getObjGen())];
        if (!StillValid(slot, owner)) slot = GOColorSpaceResource::Create(object);
        return slot;
    }
    if (object.isName()) return GOColorSpaceResource::Create(object);
    // Direct arrays: keyed by their text, which names the indirect parts by number.
    auto& slot = fDirectSpaces[std::make_pair(owner, object.unparse())];
    if (!StillValid(slot, owner)) slot = GOColorSpaceResource::Create(object);
    return slot;
}

void GOContentResourceCache::Clear() {
    fFonts.clear();
    fSpaces.clear();
    fDirectSpaces.clear();
}

void GOContentResourceCache::Forget(const QPDF* document) {
    EraseDocument(fFonts, document);
    EraseDocument(fSpaces, document);
    EraseDocument(fDirectSpaces, document);
}

GOContentInterpreter::GOContentInterpreter(std::shared_ptr<GOContentResourceCache> cache)
    : fCache(std::move(cache)), fAdvances(new GOTextAdvanceMemo) {
    if (!fCache) fCache = std::make_shared<GOContentResourceCache>();
}

void GOContentInterpreter::Warn(GOContent& content, const std::string& text) {
    content.AddWarning(text);
    if (fWarningHandler) fWarningHandler(text);
}

std::unique_ptr<GOPageContent> GOContentInterpreter::InterpretPage(QPDFObjectHandle page) {
    if (!page.isDictionary()) throw GOContentError(kGOErrBadObject, "not a page");
    auto content = std::make_unique<GOPageContent>(page);
    QPDFObjectHandle resources;
    try {
        resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
    } catch (...) {
        resources = QPDFObjectHandle();
    }
    content->SetResources(resources);
    content->SetInitialState(GOGraphicState::GetDefault());
    PageWork work;
    work.pageResources = resources;
    auto contents = page.getKey("/Contents");
    if (contents.isStream() || contents.isArray())
        Interpret(contents, resources, *content, GOGraphicState::GetDefault(), work);
    if (fOptions.readAppearances) ReadAppearances(page, *content, work);
    content->SetNamesDefaultSpaces(work.namesDefaultSpaces);
    content->SetChanged(false);
    return content;
}

void GOContentInterpreter::ReadAppearances(QPDFObjectHandle page, GOPageContent& content, PageWork& work) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) return;
    // Appearances without resources of their own use the interactive form's default
    // resources, as viewers do for the fields' appearances.
    QPDFObjectHandle defaults;
    if (QPDF* owner = page.getOwningQPDF()) {
        QPDFObjectHandle form = owner->getRoot().getKey("/AcroForm");
        if (form.isDictionary() && form.getKey("/DR").isDictionary()) defaults = form.getKey("/DR");
    }
    if (!defaults.isInitialized()) defaults = QPDFObjectHandle::newDictionary();
    long index = -1;
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annotation = annots.getArrayItem(i);
        if (!annotation.isDictionary()) continue;
        ++index;  // counted as GOPage::GetAnnotations counts: dictionaries only
        if (!GOAnnotation::IsPrinted(annotation)) continue;
        QPDFObjectHandle appearance = GOAnnotation::GetNormalAppearance(annotation);
        GMatrix placement;
        if (!GOAnnotation::GetAppearancePlacement(annotation, appearance, placement)) continue;
        GOGraphicState state = GOGraphicState::GetDefault();
        state.SetCTM(placement);
        auto form = std::make_unique<GOForm>(state, appearance, "AP");
        form->SetAnnotation(annotation, index);
        GOContentParser parser(*this, content, defaults, state, 0, work);
        parser.ReadForm(*form);
        content.AddAppearance(std::move(form));
    }
}

void GOContentInterpreter::Interpret(QPDFObjectHandle contents, QPDFObjectHandle resources, GOContent& into,
                                     const GOGraphicState& initial) {
    PageWork work;
    Interpret(contents, resources, into, initial, work);
}

void GOContentInterpreter::Interpret(QPDFObjectHandle contents, QPDFObjectHandle resources, GOContent& into,
                                     const GOGraphicState& initial, PageWork& work) {
    if (!work.pageResources.isInitialized()) work.pageResources = resources;
    GOContentParser parser(*this, into, resources, initial, 0, work);
    Parse(contents, parser, into, "content");
    parser.Finish();
}

struct GOContentInterpreter::ParseSlot {
    GOContentStreamParser parser;
    std::string data;
    // Plain Flate content: its raw bytes and the decompressor, kept for the next stream.
    std::string raw;
    std::string inflated;
    z_stream inflater{};
    bool inflaterReady = false;
    ~ParseSlot() {
        if (inflaterReady) inflateEnd(&inflater);
    }
};

void GOContentInterpreter::ParseSlotDeleter::operator()(ParseSlot* slot) const {
    delete slot;
}

void GOContentInterpreter::AdvanceMemoDeleter::operator()(GOTextAdvanceMemo* memo) const {
    delete memo;
}

namespace {
// The filters of a stream that were not applied, as named in its dictionary; empty when it
// has none (raw data are then its content).
std::string UndecodedFilter(QPDFObjectHandle stream) {
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    if (filter.isNull()) return std::string();
    if (filter.isName()) return filter.getName();
    if (!filter.isArray()) return filter.unparse();
    if (filter.getArrayNItems() == 0) return std::string();
    std::string names;
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
        QPDFObjectHandle item = filter.getArrayItem(i);
        if (!names.empty()) names += ' ';
        names += item.isName() ? item.getName() : std::string("?");
    }
    return names;
}

// Decoded data larger than this are not kept for the next content.
constexpr size_t kKeptParseBuffer = 4 << 20;
// Nor are the data read at a form nesting level deeper than this.
constexpr size_t kKeptParseLevels = 8;

// Whether a stream's only filter is /FlateDecode, without parameters.
bool IsPlainFlate(QPDFObjectHandle stream) {
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isArray()) {
        if (filter.getArrayNItems() != 1) return false;
        filter = filter.getArrayItem(0);
    }
    if (!filter.isName() || filter.getName() != "/FlateDecode") return false;
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray()) {
        if (parms.getArrayNItems() > 1) return false;
        if (parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
    }
    return parms.isNull();
}

class StringSink : public Pipeline {
public:
    explicit StringSink(std::string& out) : Pipeline("content-raw", nullptr), fOut(out) {}
    void write(unsigned char const* data, size_t len) override {
        fOut.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

private:
    std::string& fOut;
};
}  // namespace

// Every pass over the pages reads their content again, and most content streams are plain
// Flate streams: those are inflated here with the decompressor the slot keeps, instead of a
// decoding pipeline built anew for each read. Only a stream read cleanly counts (its raw bytes
// read without a warning, one complete zlib stream that uses all of them, well inside the
// decoding limits); for anything else this answers false and the stream is decoded the
// library's way, which decodes and reports it as it always has.
bool GOContentInterpreter::InflatePlain(ParseSlot& slot, QPDFObjectHandle stream, std::string& out) {
    if (!IsPlainFlate(stream)) return false;
    std::string& raw = slot.raw;
    raw.clear();
    StringSink sink(raw);
    try {
        // The form with the flag answers whether the data were read; the one without it answers
        // whether they were filtered, which they never are here.
        if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true, false)) return false;
    } catch (...) {
        return false;
    }
    if (raw.size() < 6 || raw.size() > UINT_MAX) return false;
    // The zlib wrapper is read here: a header of method 8 with a window zlib allows, no preset
    // dictionary and right check bits; the compressed data (inflated raw); and the checksum of
    // what they inflate to, right after them and ending the stream. Zlib would check the
    // checksum byte by byte; anything else is left to the library, as before.
    const unsigned cmf = static_cast<unsigned char>(raw[0]);
    const unsigned flg = static_cast<unsigned char>(raw[1]);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || (cmf * 256 + flg) % 31 != 0) return false;
    z_stream& z = slot.inflater;
    if (!slot.inflaterReady) {
        z = z_stream{};
        // Raw data with the largest window: zlib's own reading keeps its window at that size
        // whatever the header declares.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        slot.inflaterReady = true;
    } else if (inflateReset(&z) != Z_OK) {
        return false;
    }
    const GAStreamLimits limits = GAStreamLimits::Get();
    // Larger content is left to the library's bounded decoding.
    const size_t cap = size_t(std::min<uint64_t>({limits.floorBytes, limits.maxBytes, uint64_t(8) << 20}));
    // Inflated into the slot's own buffer, which keeps its size for the next stream (no
    // clearing of fresh space each time), then appended to out.
    std::string& buffer = slot.inflated;
    if (buffer.size() < 4 * raw.size() + 4096) buffer.resize(4 * raw.size() + 4096);
    z.next_in = reinterpret_cast<Bytef*>(&raw[2]);
    z.avail_in = uInt(raw.size() - 2);
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (buffer.size() - produced < 4096) buffer.resize(buffer.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(&buffer[produced]);
        z.avail_out = uInt(std::min<size_t>(buffer.size() - produced, UINT_MAX));
        const uInt before = z.avail_out;
        // Z_FINISH: data that fit the space are inflated without keeping a window.
        rc = inflate(&z, Z_FINISH);
        produced += before - z.avail_out;
        if (produced > cap) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Under Z_FINISH, data not ended yet answer Z_BUF_ERROR: with the space used up, more
        // space lets them go on; with space left, nothing more can be read.
        if (rc == Z_OK || (rc == Z_BUF_ERROR && z.avail_out == 0)) continue;
        break;
    }
    bool clean = rc == Z_STREAM_END && z.avail_in == 4;
    if (clean) {
        const unsigned char* sum = z.next_in;
        const uint32_t stored = uint32_t(sum[0]) << 24 | uint32_t(sum[1]) << 16 | uint32_t(sum[2]) << 8 | sum[3];
        clean = GAAdler32(1, reinterpret_cast<const unsigned char*>(buffer.data()), produced) == stored;
    }
    if (clean) out.append(buffer.data(), produced);
    if (buffer.size() > kKeptParseBuffer) std::string().swap(buffer);
    return clean;
}

void GOContentInterpreter::Parse(QPDFObjectHandle streamOrArray, GOContentParser& handler, GOContent& into,
                                 const char* what) {
    // Forms are read while the content that draws them is being read: every nesting level has
    // its own reader and data buffer, kept for the next content.
    if (fParseDepth >= fParsers.size()) fParsers.emplace_back(new ParseSlot);
    ParseSlot& slot = *fParsers[fParseDepth];
    struct Level {
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(fParseDepth);
    std::string& data = slot.data;
    data.clear();
    // Decoded once here, under the stream limits.
    bool complete = true;
    std::string undecoded;  // a filter that could not be applied
    QPDF* owner = streamOrArray.getOwningQPDF();
    const size_t warningsBefore = owner ? owner->numWarnings() : 0;
    try {
        if (streamOrArray.isArray()) {
            // Streams of an array that are no streams are skipped, as readers do; the streams
            // join with a line end between them.
            std::string part;
            for (int i = 0; i < streamOrArray.getArrayNItems(); ++i) {
                QPDFObjectHandle item = streamOrArray.getArrayItem(i);
                if (!item.isStream()) {
                    Warn(into, std::string(what) + " array item that is no stream");
                    continue;
                }
                part.clear();
                bool filtered = true;
                if (!InflatePlain(slot, item, part))
                    complete = GADecodeStreamBounded(item, qpdf_dl_generalized, part, &filtered) && complete;
                if (!filtered) undecoded = UndecodedFilter(item);
                data += part;
                data += '\n';
            }
        } else if (streamOrArray.isStream()) {
            bool filtered = true;
            if (!InflatePlain(slot, streamOrArray, data))
                complete = GADecodeStreamBounded(streamOrArray, qpdf_dl_generalized, data, &filtered);
            if (!filtered) undecoded = UndecodedFilter(streamOrArray);
        }
    } catch (const std::exception& e) {
        Warn(into, std::string(what) + " damaged: " + e.what());
        into.NoteDamage(std::string(what) + ": " + e.what());
        return;
    }
    if (!undecoded.empty()) {
        // Raw encoded bytes read as operators would pass a page nobody looked at.
        Warn(into, std::string(what) + " damaged: filter " + undecoded + " cannot be decoded");
        into.NoteDamage(std::string(what) + ": filter " + undecoded + " cannot be decoded");
        return;
    }
    if (!complete || (owner && owner->numWarnings() > warningsBefore)) {
        Warn(into, std::string(what) + " damaged: a stream could not be read completely");
        into.NoteDamage(std::string(what) + ": a stream could not be decoded");
    }
    if (data.empty()) return;
    GOContentStreamParser& parser = slot.parser;
    try {
        parser.Parse(data, handler);
    } catch (const std::exception& e) {
        // Nothing after this point was read.
        Warn(into, std::string(what) + " damaged: " + e.what());
        into.NoteDamage(std::string(what) + ": " + e.what() + "; what follows could not be read");
    }
    if (parser.IsIncomplete()) {
        // A string, array, dictionary or inline image left open swallows the rest of the data:
        // what a viewer may show there was never read.
        const std::string why = parser.GetIncompleteness() + "; what follows could not be read";
        Warn(into, std::string(what) + " damaged: " + why);
        into.NoteDamage(std::string(what) + ": " + why);
    } else if (parser.IsDamaged()) {
        std::string why = parser.GetDamage();
        if (parser.GetDroppedCount())
            why += "; " + std::to_string(parser.GetDroppedCount()) + " operator" +
                   (parser.GetDroppedCount() == 1 ? "" : "s") + " with operands that could not be read left out (" +
                   parser.GetFirstDropped() + (parser.GetDroppedCount() == 1 ? ")" : " first)");
        Warn(into, std::string(what) + " damaged: " + why);
        into.NoteRepair(std::string(what) + ": " + why);
    }
    // Large data are not kept between contents, nor the data of deeply nested forms.
    if (data.capacity() > kKeptParseBuffer || fParseDepth > kKeptParseLevels) std::string().swap(data);
}

void GOContentInterpreter::InterpretForm(GOForm& form, QPDFObjectHandle parentResources) {
    GOPageContent scratch;
    scratch.SetResources(parentResources);
    if (form.GetParentContent()) scratch.SetToPageMatrix(form.GetParentContent()->GetToPageMatrix());
    PageWork work;
    work.pageResources = parentResources;
    GOContentParser parser(*this, scratch, parentResources, form.GetGraphicState(), 0, work);
    parser.ReadForm(form);
}
