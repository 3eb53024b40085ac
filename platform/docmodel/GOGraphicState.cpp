/*
 * Keeps the graphic state of content objects in shared, copy-on-write pieces and applies gs
 * parameter dictionaries to it. A state holds one pointer to a part set, which holds the CTM and
 * pointers to the colour, line, transparency and text parts. An edit passes two levels: OwnParts
 * separates the set from other states, then EditCopy replaces the one part being edited. Parts
 * that are not edited keep their pointers, so comparing pointers remains a quick test for shared
 * settings. ApplyExtGState uses the same edit methods.
 */
#include "GOGraphicState.h"

#include <cstring>
#include <functional>

#include "GOContentPDF.h"

using namespace GOContentPDF;

// The static pointer keeps a reference of its own, so the use count of this set never falls to 1
// while a state holds it. OwnParts thus copies it before a write, and the defaults stay unchanged.
GOGraphicState::GOGraphicState() {
    // Every default state shares one part set (copied away from on the first edit).
    static const auto defaults = [] {
        auto parts = std::make_shared<GOGraphicStateParts>();
        parts->color = std::make_shared<const GOColorState>();
        parts->line = std::make_shared<const GOLineState>();
        parts->transparency = std::make_shared<const GOTransparencyState>();
        parts->text = std::make_shared<const GOTextState>();
        return parts;
    }();
    fParts = defaults;
}

bool GOTextState::IsSameAs(const GOTextState& o) const {
    // Compares bytes, not values: 0.0 and -0.0 count as different, while a NaN equals a NaN with
    // the same bits. The font is compared by pointer.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return font == o.font && same(fontSize, o.fontSize) && same(charSpacing, o.charSpacing) &&
           same(wordSpacing, o.wordSpacing) && same(horizontalScale, o.horizontalScale) && same(leading, o.leading) &&
           same(rise, o.rise) && renderMode == o.renderMode;
}

const GOGraphicState& GOGraphicState::GetDefault() {
    static const GOGraphicState state;
    return state;
}

namespace {
bool SameBits(const GMatrix& x, const GMatrix& y) {
    const double a[6] = {x.a, x.b, x.c, x.d, x.e, x.f};
    const double b[6] = {y.a, y.b, y.c, y.d, y.e, y.f};
    return std::memcmp(a, b, sizeof a) == 0;
}
}  // namespace

// Keeps the four parts; only the set around them may be copied.
void GOGraphicState::SetCTM(const GMatrix& m) {
    // Setting the CTM a state already has keeps the set it shares.
    if (SameBits(fParts->ctm, m)) return;
    const GMatrix value = m;  // m may be this state's own CTM
    OwnParts().ctm = value;
}

// The parts are compared by pointer, not by content: two colour parts made separately with equal
// values do not match, and the state then keeps its own set. On a match only the pointer to the
// set changes, so the visible settings stay the same.
void GOGraphicState::SharePartsOf(const GOGraphicState& other) {
    const GOGraphicStateParts& o = *other.fParts;
    if (fParts != other.fParts && fParts->color == o.color && fParts->line == o.line &&
        fParts->transparency == o.transparency && fParts->text == o.text && SameBits(fParts->ctm, o.ctm))
        fParts = other.fParts;
}

// The copy is shallow: it duplicates the matrix and the four pointers, while the parts themselves
// stay shared. Write through the reference at once, because a state copied from this one
// afterwards shares the set, and a later write would show in both.
GOGraphicStateParts& GOGraphicState::OwnParts() {
    if (fParts.use_count() != 1) fParts = std::make_shared<GOGraphicStateParts>(*fParts);
    return *fParts;
}

namespace {
// Gives `part` a copy of its own (the old one may be shared with other states) to edit.
template <class T>
T& EditCopy(std::shared_ptr<const T>& part) {
    // Copies even when nobody else holds the part, so a run of single setters copies once per
    // call; take one reference to set several fields, as SetAlpha does. The next edit of the same
    // part replaces it again, so a reference from an earlier edit must not be used after that.
    auto copy = std::make_shared<T>(*part);
    part = copy;
    return *copy;
}
}  // namespace

GOColorState& GOGraphicState::EditColorState() {
    return EditCopy(OwnParts().color);
}
GOLineState& GOGraphicState::EditLineState() {
    return EditCopy(OwnParts().line);
}
GOTransparencyState& GOGraphicState::EditTransparencyState() {
    return EditCopy(OwnParts().transparency);
}
GOTextState& GOGraphicState::EditTextState() {
    return EditCopy(OwnParts().text);
}

// Entries that are absent or of the wrong type leave the present value alone. A part is edited
// only if the dictionary has a key for it, so that unrelated parts stay shared: a dictionary with
// /LW 2 and /ca 0.5 replaces the line and transparency parts and keeps the colour and text
// pointers.
void GOGraphicState::ApplyExtGState(
    QPDFObjectHandle dict, const std::function<std::shared_ptr<GOFontResource>(QPDFObjectHandle)>& fontLoader) {
    if (!dict.isDictionary()) return;
    // Writes to out only on success, so the shared v below may hold an old number but is read only
    // after a true result.
    auto num = [&dict](const char* key, double& out) {
        auto v = dict.getKey(key);
        if (v.isNumber()) {
            out = v.getNumericValue();
            return true;
        }
        return false;
    };
    double v = 0;
    // Line.
    if (dict.hasKey("/LW") || dict.hasKey("/LC") || dict.hasKey("/LJ") || dict.hasKey("/ML") || dict.hasKey("/D") ||
        dict.hasKey("/FL") || dict.hasKey("/SA")) {
        auto& l = EditLineState();
        if (num("/LW", v)) l.width = v;
        if (num("/LC", v)) l.cap = int(v);
        if (num("/LJ", v)) l.join = int(v);
        if (num("/ML", v)) l.miterLimit = v;
        if (num("/FL", v)) l.flatness = v;
        if (dict.getKey("/SA").isBool()) l.strokeAdjust = dict.getKey("/SA").getBoolValue();
        auto d = dict.getKey("/D");
        // The entry is a pair of dash array and phase: [[3 2] 1] gives the dash 3, 2 and the phase
        // 1. An empty inner array clears the dash, which means a solid line.
        if (d.isArray() && d.getArrayNItems() == 2 && d.getArrayItem(0).isArray()) {
            l.dash.clear();
            auto arr = d.getArrayItem(0);
            for (int i = 0; i < arr.getArrayNItems(); ++i)
                if (arr.getArrayItem(i).isNumber()) l.dash.push_back(arr.getArrayItem(i).getNumericValue());
            l.dashPhase = d.getArrayItem(1).isNumber() ? d.getArrayItem(1).getNumericValue() : 0;
        }
    }
    // Colour.
    const char* colorKeys[] = {"/OP",  "/op",  "/OPM",  "/RI", "/TR",  "/TR2", "/BG",
                               "/BG2", "/UCR", "/UCR2", "/HT", "/HTP", "/HTO"};
    bool anyColor = false;
    for (const char* k : colorKeys) anyColor = anyColor || dict.hasKey(k);
    if (anyColor) {
        auto& c = EditColorState();
        auto op = dict.getKey("/OP");
        if (op.isBool()) {
            c.overprintStroke = op.getBoolValue();
            // /op defaults to /OP when absent.
            if (!dict.hasKey("/op")) c.overprintFill = c.overprintStroke;
        }
        // Comes after /OP so that an explicit value wins: /OP true alone sets both flags, while
        // /OP true with /op false leaves only the stroke flag on.
        if (dict.getKey("/op").isBool()) c.overprintFill = dict.getKey("/op").getBoolValue();
        if (num("/OPM", v)) c.overprintMode = int(v);
        if (dict.getKey("/RI").isName()) c.renderingIntent = StripSlash(dict.getKey("/RI").getName());
        // A device-dependent entry: the second key (/TR2, /BG2, ...) wins over the first.
        auto device = [&dict](const char* key2, const char* key1, QPDFObjectHandle& out) {
            if (dict.hasKey(key2))
                out = dict.getKey(key2);
            else if (key1 && dict.hasKey(key1))
                out = dict.getKey(key1);
        };
        device("/TR2", "/TR", c.transfer);
        device("/BG2", "/BG", c.blackGeneration);
        device("/UCR2", "/UCR", c.undercolorRemoval);
        device("/HT", nullptr, c.halftone);
        device("/HTO", "/HTP", c.halftoneOrigin);
        // Follows the choice made by device: with both keys present the /HTO value was taken, so
        // the flag is true. With neither, value and flag keep their earlier state together.
        if (dict.hasKey("/HTO") || dict.hasKey("/HTP")) c.halftoneOriginIsHTO = dict.hasKey("/HTO");
    }
    // Transparency.
    if (dict.hasKey("/BM") || dict.hasKey("/CA") || dict.hasKey("/ca") || dict.hasKey("/SMask") ||
        dict.hasKey("/AIS") || dict.hasKey("/TK")) {
        auto& t = EditTransparencyState();
        // A blend mode may be a name or an array of names; of an array the first entry is taken,
        // so [/Multiply /Normal] gives "Multiply".
        auto bm = dict.getKey("/BM");
        if (bm.isName())
            t.blendMode = StripSlash(bm.getName());
        else if (bm.isArray() && bm.getArrayNItems() > 0 && bm.getArrayItem(0).isName())
            t.blendMode = StripSlash(bm.getArrayItem(0).getName());
        if (num("/CA", v)) t.strokeAlpha = v;
        if (num("/ca", v)) t.fillAlpha = v;
        auto sm = dict.getKey("/SMask");
        if (sm.isDictionary())
            t.softMask = sm;
        else if (sm.isName())
            t.softMask = QPDFObjectHandle();
        if (dict.getKey("/AIS").isBool()) t.alphaIsShape = dict.getKey("/AIS").getBoolValue();
        if (dict.getKey("/TK").isBool()) t.textKnockout = dict.getKey("/TK").getBoolValue();
    }
    // Font.
    auto font = dict.getKey("/Font");
    // Without a loader the entry is skipped and the text part stays shared. Otherwise the loader's
    // result is stored as it is, even null, and a size that is no number keeps the earlier size.
    if (font.isArray() && font.getArrayNItems() == 2 && fontLoader) {
        auto& t = EditTextState();
        t.font = fontLoader(font.getArrayItem(0));
        if (font.getArrayItem(1).isNumber()) t.fontSize = font.getArrayItem(1).getNumericValue();
    }
}
