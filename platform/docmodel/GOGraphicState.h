#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GGeometry.h"
#include "GOColor.h"

class GOFontResource;

// Colour part of the graphic state: fill and stroke colours, overprint, rendering intent and
// the device-dependent functions that checks look at.
struct GOColorState {
    GOColorSpec fill, stroke;
    bool overprintStroke = false, overprintFill = false;
    int overprintMode = 0;
    std::string renderingIntent = "RelativeColorimetric";
    // /TR (or /TR2), /BG (/BG2), /UCR (/UCR2), /HT and the halftone origin (/HTP, /HTO) of
    // the graphic state parameter dictionaries in effect (null when none was set; the names
    // /Default and /Identity stand for the device's own).
    mutable QPDFObjectHandle transfer, blackGeneration, undercolorRemoval, halftone, halftoneOrigin;
    // The origin was set with /HTO (else /HTP); it is written back under the same key.
    bool halftoneOriginIsHTO = false;
};

// Line part: width, cap, join, miter limit, dash, flatness, stroke adjustment.
struct GOLineState {
    double width = 1;
    int cap = 0, join = 0;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    double flatness = 1;
    bool strokeAdjust = false;
};

// Transparency part: blend mode, constant alphas, soft mask, alpha source, text knockout.
struct GOTransparencyState {
    std::string blendMode = "Normal";
    double strokeAlpha = 1, fillAlpha = 1;
    mutable QPDFObjectHandle softMask;  // the soft-mask dictionary; uninitialised for None
    bool alphaIsShape = false;
    bool textKnockout = true;
    bool HasSoftMask() const { return softMask.isInitialized() && softMask.isDictionary(); }
    bool IsDefault() const {
        return blendMode == "Normal" && strokeAlpha == 1 && fillAlpha == 1 && !HasSoftMask() && !alphaIsShape &&
               textKnockout;
    }
};

// Text part: font and size, spacings, horizontal scale, leading, rise, render mode.
struct GOTextState {
    std::shared_ptr<GOFontResource> font;
    double fontSize = 0;
    double charSpacing = 0, wordSpacing = 0;
    double horizontalScale = 100;  // percent
    double leading = 0, rise = 0;
    int renderMode = 0;
    // The same font (object) and the same numbers, bit for bit.
    bool IsSameAs(const GOTextState& o) const;
};

// The graphic state of a content object: its CTM and four shared sub-states. Objects made
// under the same settings share the sub-state objects, so "same colour state" is a pointer
// comparison. Changing a part through Edit… gives this state a fresh copy of that part.
// The CTM and the four parts are held through one shared set (GOGraphicStateParts): a page
// holds many objects drawn under the same settings (and mostly the same CTM), and each of
// them then carries one pointer to the set instead of a matrix and four pointers.
struct GOGraphicStateParts {
    GMatrix ctm;
    std::shared_ptr<const GOColorState> color;
    std::shared_ptr<const GOLineState> line;
    std::shared_ptr<const GOTransparencyState> transparency;
    std::shared_ptr<const GOTextState> text;
};

class GOGraphicState {
public:
    GOGraphicState();
    // The initial state of a page: identity CTM, black, 1 unit lines, no font.
    static const GOGraphicState& GetDefault();

    const GMatrix& GetCTM() const { return fParts->ctm; }
    void SetCTM(const GMatrix& m);
    void ConcatCTM(const GMatrix& m) {
        const GMatrix by = m;  // m may be this state's own CTM
        OwnParts().ctm.PreConcat(by);
    }

    const std::shared_ptr<const GOColorState>& GetColorState() const { return fParts->color; }
    const std::shared_ptr<const GOLineState>& GetLineState() const { return fParts->line; }
    const std::shared_ptr<const GOTransparencyState>& GetTransparencyState() const { return fParts->transparency; }
    const std::shared_ptr<const GOTextState>& GetTextState() const { return fParts->text; }
    void SetColorState(std::shared_ptr<const GOColorState> s) { OwnParts().color = std::move(s); }
    void SetLineState(std::shared_ptr<const GOLineState> s) { OwnParts().line = std::move(s); }
    void SetTransparencyState(std::shared_ptr<const GOTransparencyState> s) {
        OwnParts().transparency = std::move(s);
    }
    void SetTextState(std::shared_ptr<const GOTextState> s) { OwnParts().text = std::move(s); }
    // Takes other's part set when it holds the same four parts and the same CTM, bit for bit:
    // states made under the same settings then keep one set between them.
    void SharePartsOf(const GOGraphicState& other);
    bool SharesPartsWith(const GOGraphicState& other) const { return fParts == other.fParts; }
    GOColorState& EditColorState();
    GOLineState& EditLineState();
    GOTransparencyState& EditTransparencyState();
    GOTextState& EditTextState();

    // Shorthands.
    const GOColorSpec& GetFillColor() const { return fParts->color->fill; }
    const GOColorSpec& GetStrokeColor() const { return fParts->color->stroke; }
    void SetFillColor(const GOColorSpec& c) { EditColorState().fill = c; }
    void SetStrokeColor(const GOColorSpec& c) { EditColorState().stroke = c; }
    const std::shared_ptr<GOFontResource>& GetFont() const { return fParts->text->font; }
    void SetFont(std::shared_ptr<GOFontResource> font) { EditTextState().font = std::move(font); }
    double GetFontSize() const { return fParts->text->fontSize; }
    void SetFontSize(double size) { EditTextState().fontSize = size; }
    int GetTextRenderMode() const { return fParts->text->renderMode; }
    double GetLineWidth() const { return fParts->line->width; }
    void SetLineWidth(double w) { EditLineState().width = w; }
    const std::string& GetRenderingIntent() const { return fParts->color->renderingIntent; }
    bool GetOverprintFill() const { return fParts->color->overprintFill; }
    bool GetOverprintStroke() const { return fParts->color->overprintStroke; }
    int GetOverprintMode() const { return fParts->color->overprintMode; }
    const std::string& GetBlendMode() const { return fParts->transparency->blendMode; }
    double GetFillAlpha() const { return fParts->transparency->fillAlpha; }
    double GetStrokeAlpha() const { return fParts->transparency->strokeAlpha; }
    void SetAlpha(double fill, double stroke) {
        auto& t = EditTransparencyState();
        t.fillAlpha = fill;
        t.strokeAlpha = stroke;
    }

    // Applies a graphic state parameter dictionary (the gs operator). Unknown keys are ignored;
    // a font entry is resolved by the caller (fontLoader may be empty).
    void ApplyExtGState(QPDFObjectHandle dict,
                        const std::function<std::shared_ptr<GOFontResource>(QPDFObjectHandle)>& fontLoader = {});

private:
    // The part set, made this state's own first when another state shares it.
    GOGraphicStateParts& OwnParts();

    std::shared_ptr<GOGraphicStateParts> fParts;  // never null
};
