/*
 * Turns the object model of a page, form or glyph back into content-stream text and stores it in
 * the document. SavePage and SaveForm first write changed pattern cells and groups through
 * SaveResourceForms, settle which resource dictionary the content uses, and then call Write. There
 * an Emitter walks the objects in order and puts state operators in front of an object where its
 * state differs from the one tracked. Name finds or makes the resource names those operators need
 * and records them as used. DropUnusedResources works from that record, so it has to run after
 * Write and with the same writer.
 */
#include "GOContentWriter.h"
#include "GODocChange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "GException.h"
#include "GOColor.h"
#include "GOContentErrors.h"
#include "GOContentOperator.h"
#include "GOContentPostScript.h"
#include "GOUnknownObject.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOMarkedContent.h"
#include "GOPath.h"
#include "GOText.h"

namespace {
std::string Fmt(double v) {
    return GOContentWriter::Number(v);
}

// The six numbers stand in the operand order that cm and Tm share, so the same text serves both
// operators.
std::string Matrix(const GMatrix& m) {
    return Fmt(m.a) + " " + Fmt(m.b) + " " + Fmt(m.c) + " " + Fmt(m.d) + " " + Fmt(m.e) + " " + Fmt(m.f);
}

// Takes the name without its slash. The library escapes characters a name cannot hold as written,
// so "A B" comes out as /A#20B.
std::string NameToken(const std::string& name) {
    return QPDFObjectHandle::newName("/" + name).unparse();
}

// Two unset handles are equal. Indirect objects are compared by identity (number, generation and
// document), never by content, and an indirect object never equals a direct one. Two direct
// objects are equal when they are written the same way.
bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
    if (!a.isInitialized() || !b.isInitialized()) return a.isInitialized() == b.isInitialized();
    if (a.isIndirect() || b.isIndirect())
        return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen() &&
               a.getOwningQPDF() == b.getOwningQPDF();
    return a.unparse() == b.unparse();
}

bool SameColor(const GOColorSpec& a, const GOColorSpec& b) {
    return a == b;
}

// Compares everything that one gs operator sets. Part of that lies in the transparency state and
// part in the colour state (overprint, transfer, halftone and so on), so both are looked at.
// States shared by pointer are equal without a look at their fields.
bool SameTransparency(const GOGraphicState& a, const GOGraphicState& b) {
    const auto& ta = *a.GetTransparencyState();
    const auto& tb = *b.GetTransparencyState();
    const auto& ca = *a.GetColorState();
    const auto& cb = *b.GetColorState();
    if (&ta != &tb) {
        if (ta.blendMode != tb.blendMode || ta.strokeAlpha != tb.strokeAlpha || ta.fillAlpha != tb.fillAlpha ||
            ta.alphaIsShape != tb.alphaIsShape || ta.textKnockout != tb.textKnockout ||
            ta.HasSoftMask() != tb.HasSoftMask() || (ta.HasSoftMask() && !SameObject(ta.softMask, tb.softMask)))
            return false;
    }
    if (&ca == &cb) return true;
    return ca.overprintFill == cb.overprintFill && ca.overprintStroke == cb.overprintStroke &&
           ca.overprintMode == cb.overprintMode && SameObject(ca.transfer, cb.transfer) &&
           SameObject(ca.blackGeneration, cb.blackGeneration) &&
           SameObject(ca.undercolorRemoval, cb.undercolorRemoval) && SameObject(ca.halftone, cb.halftone) &&
           SameObject(ca.halftoneOrigin, cb.halftoneOrigin) && ca.halftoneOriginIsHTO == cb.halftoneOriginIsHTO;
}

// Emits one content: tracks the state written so far and writes what each object needs.
class Emitter {
public:
    // The callbacks keep the resource dictionary out of this class: name gives the resource name
    // for an object, extState the name of an ExtGState leading from one state to another, and use
    // records a name that is written without being looked up.
    Emitter(GOContentWriter& writer, const GOContent& content,
            std::function<std::string(const char*, QPDFObjectHandle, const std::string&)> name,
            std::function<std::string(const GOGraphicState&, const GOGraphicState&)> extState,
            std::function<void(const char*, const std::string&)> use)
        : fContent(content),
          fName(std::move(name)),
          fExtState(std::move(extState)),
          fUse(std::move(use)),
          fBase(content.GetInitialState()) {
        (void)writer;
        // Placement is written for each object by WithCTM, so the tracked state carries no matrix
        // of its own.
        fBase.SetCTM(GMatrix());
        fCur = fBase;
    }

    std::string Run() {
        for (size_t i = 0; i < fContent.GetCount(); ++i) Object(*fContent.GetObject(i));
        // The clip group is closed before the marked content that surrounds it, since it was
        // opened inside.
        CloseGroup();
        SetMarkedContent(nullptr);
        while (fCompat > 0) {
            fOut += "EX\n";
            --fCompat;
        }
        return fOut;
    }

private:
    // Ends the q that SetClip opened, which is the way to leave a clip, as PDF has no operator
    // that widens one. fClip becomes null along with it, so the next clipped element writes its
    // whole clip chain again.
    void CloseGroup() {
        if (!fGroupOpen) return;
        fOut += "Q\n";
        fGroupOpen = false;
        fCur = fBase;
        fClip.reset();
    }

    void SetMarkedContent(const std::shared_ptr<const GOMarkedContentState>& target) {
        if (target == fMC) return;
        // The levels from the outermost in (taken from the innermost out, then turned round:
        // content may nest very deep).
        std::vector<const GOMarkedContentState*> want, have;
        for (auto s = target.get(); s; s = s->parent.get()) want.push_back(s);
        for (auto s = fMC.get(); s; s = s->parent.get()) have.push_back(s);
        std::reverse(want.begin(), want.end());
        std::reverse(have.begin(), have.end());
        // Levels are compared by pointer, so two sequences with the same tag stay apart. With A >
        // B open and A > C wanted, common is 1: one EMC closes B, A stays open, and C is opened.
        size_t common = 0;
        while (common < want.size() && common < have.size() && want[common] == have[common]) ++common;
        // An open q lies inside the current sequences, so its Q has to come before any EMC;
        // otherwise the two kinds of pairs would cross. The next element with a clip opens a new
        // group inside the new sequences.
        CloseGroup();
        for (size_t i = have.size(); i > common; --i) fOut += "EMC\n";
        for (size_t i = common; i < want.size(); ++i) {
            // The property list is written in the form it was given where possible: by resource
            // name, by a name that has no resource, or inline. An indirect dictionary has to go
            // through the resources, because a content stream cannot hold a reference to an
            // object. Anything else becomes an empty dictionary, which keeps the BDC and its EMC
            // paired.
            const auto* s = want[i];
            if (!s->hasProperties)
                fOut += NameToken(s->tag) + " BMC\n";
            else if (!s->propertiesName.empty() && s->properties.isInitialized())
                fOut += NameToken(s->tag) + " " + NameToken(fName("/Properties", s->properties, s->propertiesName)) +
                        " BDC\n";
            else if (!s->propertiesName.empty())  // a name without a resource stays as it was
                fOut += NameToken(s->tag) + " " + NameToken(s->propertiesName) + " BDC\n";
            else if (s->properties.isInitialized() && s->properties.isDictionary())
                fOut += NameToken(s->tag) + " " +
                        (s->properties.isIndirect() ? NameToken(fName("/Properties", s->properties, "MC"))
                                                    : s->properties.unparse()) +
                        " BDC\n";
            else
                fOut += NameToken(s->tag) + " <<>> BDC\n";
        }
        fMC = target;
    }

    // Brings the count of open BX sections to the level the next object was read at. Run closes
    // those still open at the end.
    void SetCompat(int level) {
        while (fCompat < level) {
            fOut += "BX\n";
            ++fCompat;
        }
        while (fCompat > level) {
            fOut += "EX\n";
            --fCompat;
        }
    }

    // States are compared by pointer. A new clip is never added to the one in force: the old group
    // is closed and the full chain written after a fresh q, so clips from an unrelated chain
    // cannot narrow it.
    void SetClip(const std::shared_ptr<const GOClipState>& target) {
        if (target == fClip) return;
        CloseGroup();
        if (!target) return;
        fOut += "q\n";
        fGroupOpen = true;
        std::vector<const GOClipState*> chain;
        // Parents go to the front, so the outermost clip is written first and each later one is
        // intersected with it.
        for (auto c = target.get(); c; c = c->parent.get()) chain.insert(chain.begin(), c);
        for (const auto* c : chain) {
            if (auto* path = dynamic_cast<const GOClipPath*>(c->clip.get())) {
                // Clip paths are written in content space, so the CTM stays as it is.
                for (GOSubPath sp : path->GetSubPaths()) {
                    // sp is a copy made by the loop, so the transformation does not reach the clip
                    // path that other elements may share.
                    sp.Transform(path->GetMatrix());
                    SubPath(sp);
                }
                fOut += path->GetFillType() == GOPathBase::eEvenOdd ? "W* n\n" : "W n\n";
            } else if (auto* group = dynamic_cast<const GOTextClippingGroup*>(c->clip.get())) {
                fOut += "BT\n";
                // All texts of the group share one BT … ET, since the clip takes effect at ET and
                // is then the union of their glyphs. With a text object for each, the clips would
                // be intersected instead.
                for (const auto& t : group->GetClipTexts()) {
                    GOGraphicState s = t->GetGraphicState();
                    // Mode 7 adds the glyphs to the clip without painting them; their painting, if
                    // there is any, comes from the text element itself.
                    s.EditTextState().renderMode = 7;
                    TextState(s);
                    // The CTM is folded into the text matrix: glyph positions are the same.
                    fOut += Matrix(t->GetStartMatrix() * t->GetMatrix()) + " Tm\n";
                    Runs(*t);
                }
                fOut += "ET\n";
            }
        }
        // Set only now because CloseGroup cleared it above. Outside this method fClip is non-null
        // exactly while fGroupOpen is true.
        fClip = target;
    }

    // Writes only the construction of the path. The caller has to add the operator that paints it
    // or clips with it.
    void SubPath(const GOSubPath& sp) {
        if (sp.IsRect()) {
            // One re stands for the whole closed rectangle, so no h follows. Width and height go
            // out as they are stored.
            fOut += Fmt(sp.fRectX) + " " + Fmt(sp.fRectY) + " " + Fmt(sp.fRectW) + " " + Fmt(sp.fRectH) + " re\n";
            return;
        }
        for (const auto& s : sp.GetSegments()) {
            switch (s.type) {
                case GOPathSegment::eMoveTo:
                    fOut += Fmt(s.p[0].x) + " " + Fmt(s.p[0].y) + " m\n";
                    break;
                case GOPathSegment::eLineTo:
                    fOut += Fmt(s.p[0].x) + " " + Fmt(s.p[0].y) + " l\n";
                    break;
                case GOPathSegment::eCurveTo:
                    fOut += Fmt(s.p[0].x) + " " + Fmt(s.p[0].y) + " " + Fmt(s.p[1].x) + " " + Fmt(s.p[1].y) + " " +
                            Fmt(s.p[2].x) + " " + Fmt(s.p[2].y) + " c\n";
                    break;
                case GOPathSegment::eClose:
                    fOut += "h\n";
                    break;
            }
        }
    }

    // Writes nothing when the colours are equal. Otherwise it takes the short device operators
    // where they fit and the general cs and scn pair for everything else; stroke picks the
    // upper-case operators.
    void Color(const GOColorSpec& want, const GOColorSpec& have, bool stroke) {
        if (SameColor(want, have)) return;
        const auto& cs = want.GetColorSpace();
        std::string values;
        for (double v : want.GetValues()) values += Fmt(v) + " ";
        if (!want.GetPattern().isInitialized()) {
            // g, rg and k select the colour space and the colour at once. They take a fixed number
            // of operands, so a colour with another number of values goes on to the general form
            // below.
            if (cs->GetType() == GOColorSpaceResource::eDeviceGray && want.GetValues().size() == 1) {
                fOut += values + (stroke ? "G\n" : "g\n");
                return;
            }
            if (cs->GetType() == GOColorSpaceResource::eDeviceRGB && want.GetValues().size() == 3) {
                fOut += values + (stroke ? "RG\n" : "rg\n");
                return;
            }
            if (cs->GetType() == GOColorSpaceResource::eDeviceCMYK && want.GetValues().size() == 4) {
                fOut += values + (stroke ? "K\n" : "k\n");
                return;
            }
        }
        std::string space;
        // Device spaces and the plain Pattern space can be named directly in the operator. Any
        // other space is an object and needs an entry in the resources.
        if (cs->IsDevice() || (cs->GetType() == GOColorSpaceResource::eColoredPattern && cs->GetObject().isName()))
            space = NameToken(cs->GetFamilyName());
        else
            space = NameToken(fName("/ColorSpace", cs->GetObject(), "CS"));
        fOut += space + (stroke ? " CS\n" : " cs\n");
        if (want.GetPattern().isInitialized() && !want.GetPattern().isNull())
            values += NameToken(fName("/Pattern", want.GetPattern(), "P")) + " ";
        // The pattern name comes last, after any tint values: an uncoloured pattern with the tint
        // 0.5 gives "0.5 /P scn". A pattern handle that is null adds no name.
        fOut += values + (stroke ? "SCN\n" : "scn\n");
    }

    // Writes the state that all kinds of elements share. Text state is left to TextState, which
    // only text needs. The pointer comparisons are a shortcut: neighbouring objects often share a
    // state, and then no field is looked at.
    void Common(const GOGraphicState& s) {
        // Colours.
        if (s.GetColorState() != fCur.GetColorState()) {
            Color(s.GetFillColor(), fCur.GetFillColor(), false);
            Color(s.GetStrokeColor(), fCur.GetStrokeColor(), true);
            if (s.GetRenderingIntent() != fCur.GetRenderingIntent())
                fOut += NameToken(s.GetRenderingIntent()) + " ri\n";
        }
        // Line.
        if (s.GetLineState() != fCur.GetLineState()) {
            const auto& a = *s.GetLineState();
            const auto& b = *fCur.GetLineState();
            if (a.width != b.width) fOut += Fmt(a.width) + " w\n";
            if (a.cap != b.cap) fOut += std::to_string(a.cap) + " J\n";
            if (a.join != b.join) fOut += std::to_string(a.join) + " j\n";
            if (a.miterLimit != b.miterLimit) fOut += Fmt(a.miterLimit) + " M\n";
            // The dash array and its phase are operands of one operator, so a change in either
            // writes both. An empty array gives "[] 0 d", a solid line.
            if (a.dash != b.dash || a.dashPhase != b.dashPhase) {
                fOut += "[";
                for (size_t i = 0; i < a.dash.size(); ++i) fOut += (i ? " " : "") + Fmt(a.dash[i]);
                fOut += "] " + Fmt(a.dashPhase) + " d\n";
            }
            if (a.flatness != b.flatness) fOut += Fmt(a.flatness) + " i\n";
        }
        // Runs before fCur takes over the new states, because the callback needs the previous
        // colour state to see which device settings must be set back.
        if (!SameTransparency(s, fCur)) fOut += NameToken(fExtState(s, fCur)) + " gs\n";
        fCur.SetColorState(s.GetColorState());
        fCur.SetLineState(s.GetLineState());
        fCur.SetTransparencyState(s.GetTransparencyState());
    }

    // Writes the text parameters that differ from those in fCur. It is used both for painted text
    // and for text that clips, so the render mode can change back and forth between them.
    void TextState(const GOGraphicState& s) {
        const auto& a = *s.GetTextState();
        const auto& b = *fCur.GetTextState();
        if (&a == &b) return;
        // Two font objects that compare as equal count as one font, which saves a Tf when the same
        // font was loaded twice.
        const bool sameFont = a.font == b.font || (a.font && b.font && a.font->IsEqual(*b.font));
        // Tf carries the font and its size together, so a change of size alone names the font
        // again.
        if (a.font && (!sameFont || a.fontSize != b.fontSize))
            fOut += NameToken(fName("/Font", a.font->GetObject(), "F")) + " " + Fmt(a.fontSize) + " Tf\n";
        if (a.charSpacing != b.charSpacing) fOut += Fmt(a.charSpacing) + " Tc\n";
        if (a.wordSpacing != b.wordSpacing) fOut += Fmt(a.wordSpacing) + " Tw\n";
        if (a.horizontalScale != b.horizontalScale) fOut += Fmt(a.horizontalScale) + " Tz\n";
        if (a.leading != b.leading) fOut += Fmt(a.leading) + " TL\n";
        if (a.rise != b.rise) fOut += Fmt(a.rise) + " Ts\n";
        if (a.renderMode != b.renderMode) fOut += std::to_string(a.renderMode) + " Tr\n";
        fCur.SetTextState(s.GetTextState());
    }

    // Writes all runs as one TJ array, each kerning number after the codes of its run. The codes
    // "AB" with kerning 120 followed by "C" with none give [(AB) 120 (C)] TJ. A run without codes
    // leaves just its number.
    void Runs(const GOTextBase& t) {
        fOut += "[";
        for (const auto& r : t.GetTextRuns()) {
            if (!r.codes.empty()) fOut += QPDFObjectHandle::newString(r.codes).unparse();
            if (r.kerning != 0) fOut += " " + Fmt(r.kerning) + " ";
        }
        fOut += "] TJ\n";
    }

    // Wraps the painting of an element in q cm … Q when its CTM is not the identity.
    template <class F>
    void WithCTM(const GMatrix& ctm, F paint) {
        // The usual identity matrix needs no q and Q. In the other case paint must write no state
        // that fCur records, because the Q takes it back.
        if (ctm.IsIdentity()) {
            paint();
            return;
        }
        fOut += "q " + Matrix(ctm) + " cm\n";
        paint();
        fOut += "Q\n";
    }

    // The order matters: compatibility level, then marked content, then clip, then state.
    // SetMarkedContent and SetClip may each close the clip group, and state operators written
    // before that would be lost with its Q.
    void Object(const GOContentObject& obj) {
        SetCompat(obj.GetCompatibilityBlockLevel());
        SetMarkedContent(obj.GetMarkedContentState());
        const auto* e = dynamic_cast<const GOElement*>(&obj);
        if (!e) {
            if (auto* mp = dynamic_cast<const GOMarkedContentPoint*>(&obj)) {
                if (!mp->HasProperties())
                    fOut += NameToken(mp->GetTag()) + " MP\n";
                else if (!mp->GetPropertiesName().empty() && mp->GetProperties().isInitialized())
                    fOut += NameToken(mp->GetTag()) + " " +
                            NameToken(fName("/Properties", mp->GetProperties(), mp->GetPropertiesName())) + " DP\n";
                else if (!mp->GetPropertiesName().empty())
                    fOut += NameToken(mp->GetTag()) + " " + NameToken(mp->GetPropertiesName()) + " DP\n";
                else
                    fOut += NameToken(mp->GetTag()) + " " +
                            (mp->GetProperties().isInitialized() ? mp->GetProperties().unparse() : "<<>>") + " DP\n";
            } else if (auto* raw = dynamic_cast<const GORawOperator*>(&obj)) {
                // An operator the reader does not know may name a resource of any category.
                for (auto o : raw->GetOperands())
                    if (o.isName()) fUse(nullptr, o.getName().substr(1));
                // Operands are written back in their order with the operator after them, so an
                // unknown operator passes through unchanged.
                for (auto o : raw->GetOperands()) fOut += o.unparse() + " ";
                fOut += raw->GetOperator() + "\n";
            }
            return;
        }
        // Objects that are not elements returned above, so they neither open nor close a clip of
        // their own.
        SetClip(e->GetClipState());
        const GOGraphicState& s = e->GetGraphicState();
        Common(s);
        if (auto* t = dynamic_cast<const GOText*>(e)) {
            // A local copy, so that the mode can be lowered for writing. Modes 4 to 7 are modes 0
            // to 3 with clipping added: 6 (fill, stroke and clip) is written as 2.
            GOGraphicState paint = s;
            if (paint.GetTextRenderMode() >= 4)
                paint.EditTextState().renderMode -= 4;  // the clip part comes from the clip group
            // Written outside WithCTM, so the text parameters outlast its Q and agree with what
            // fCur holds.
            TextState(paint);
            WithCTM(t->GetMatrix(), [&] {
                fOut += "BT\n" + Matrix(t->GetStartMatrix()) + " Tm\n";
                Runs(*t);
                fOut += "ET\n";
            });
        } else if (auto* p = dynamic_cast<const GOPath*>(e)) {
            WithCTM(p->GetMatrix(), [&] {
                for (const auto& sp : p->GetSubPaths()) SubPath(sp);
                // Fill and stroke go into one operator, since a painting operator uses up the
                // path. Each fill type other than none and even-odd is painted by the nonzero
                // winding rule. A path with neither fill nor stroke ends in n.
                const int fill = p->GetFillType();
                const bool stroke = p->IsStroked();
                if (fill == GOPathBase::eNoFill)
                    fOut += stroke ? "S\n" : "n\n";
                else if (fill == GOPathBase::eEvenOdd)
                    fOut += stroke ? "B*\n" : "f*\n";
                else
                    fOut += stroke ? "B\n" : "f\n";
            });
        } else if (auto* img = dynamic_cast<const GOImageXObject*>(e)) {
            WithCTM(img->GetMatrix(),
                    [&] { fOut += NameToken(fName("/XObject", img->GetStream(), img->GetResourceName())) + " Do\n"; });
        } else if (auto* ii = dynamic_cast<const GOInlineImage*>(e)) {
            WithCTM(ii->GetMatrix(), [&] {
                fOut += "BI\n";
                for (auto entry : ii->GetEntries()) {
                    // v is a separate handle, so a new name goes into the text and not into the
                    // image's own entries. A name that is left as it is gets recorded as used, so
                    // that DropUnusedResources keeps an entry with that name.
                    QPDFObjectHandle v = entry.second;
                    // Colour spaces named in the resources keep their names, which must exist here.
                    if ((entry.first == "CS" || entry.first == "ColorSpace") && v.isName() && ii->GetColorSpace() &&
                        !ii->GetColorSpace()->IsDevice() &&
                        ii->GetColorSpace()->GetType() != GOColorSpaceResource::eIndexed)
                        v = QPDFObjectHandle::newName(
                            "/" + fName("/ColorSpace", ii->GetColorSpace()->GetObject(), v.getName().substr(1)));
                    else if ((entry.first == "CS" || entry.first == "ColorSpace") && v.isName())
                        fUse("/ColorSpace", v.getName().substr(1));
                    fOut += NameToken(entry.first) + " " + v.unparse() + "\n";
                }
                // The single space ends the ID operator and is not part of the data. The line
                // break after the data sets EI apart from the last byte.
                fOut += "ID ";
                fOut += ii->GetData();
                fOut += "\nEI\n";
            });
        } else if (auto* f = dynamic_cast<const GOForm*>(e)) {
            // A changed form is written into its stream before it is named, because naming may
            // copy the stream out of another document. Forms nested deeper are reached the same
            // way, through the Write that SaveForm calls.
            if (f->GetContent() && GOContentWriter::HasChanges(*f->GetContent()))
                GOContentWriter::SaveForm(const_cast<GOForm&>(*f), fContent.GetResources());
            WithCTM(f->GetMatrix(),
                    [&] { fOut += NameToken(fName("/XObject", f->GetStream(), f->GetResourceName())) + " Do\n"; });
        } else if (auto* sh = dynamic_cast<const GOShading*>(e)) {
            WithCTM(sh->GetMatrix(),
                    [&] { fOut += NameToken(fName("/Shading", sh->GetShading(), sh->GetResourceName())) + " sh\n"; });
        } else if (auto* ps = dynamic_cast<const GOPSXObject*>(e)) {
            WithCTM(ps->GetMatrix(),
                    [&] { fOut += NameToken(fName("/XObject", ps->GetStream(), ps->GetResourceName())) + " Do\n"; });
        } else if (auto* unknown = dynamic_cast<const GOUnknownObject*>(e)) {
            WithCTM(unknown->GetMatrix(), [&] {
                fOut += NameToken(fName("/XObject", unknown->GetStream(), unknown->GetResourceName())) + " Do\n";
            });
        } else if (auto* ips = dynamic_cast<const GOInlinePS*>(e)) {
            fOut += ips->GetCode().unparse() + " PS\n";
        }
    }

    const GOContent& fContent;
    // Takes a category with its slash, the object and a preferred name; returns the name without a
    // slash, ready for NameToken.
    std::function<std::string(const char*, QPDFObjectHandle, const std::string&)> fName;
    std::function<std::string(const GOGraphicState&, const GOGraphicState&)> fExtState;
    // A null category means that the name may belong to any category.
    std::function<void(const char*, const std::string&)> fUse;
    // fBase is the initial state of the content with an identity matrix; fCur is what the state of
    // the next object is compared with.
    GOGraphicState fBase, fCur;
    std::string fOut;
    bool fGroupOpen = false;
    // The clip of the open group, or null when no group is open.
    std::shared_ptr<const GOClipState> fClip;
    // The innermost open marked-content level; its parents are open too.
    std::shared_ptr<const GOMarkedContentState> fMC;
    int fCompat = 0;
};
}  // namespace

// Formats a number for a content stream, which has no exponent notation: fixed decimals, at most
// six, without trailing zeros. 0.5 gives "0.5" and 1234.56789012 gives "1234.56789". Infinities
// and NaN have no PDF form and become 0.
std::string GOContentWriter::Number(double v) {
    if (!std::isfinite(v)) return "0";
    // Room for any double in fixed notation with six decimals.
    char buf[400];
    // Values within 1e-7 of a whole number are written as that number, so rounding noise such as
    // 2.00000003 gives "2".
    const double r = std::round(v);
    if (std::fabs(v - r) < 1e-7 && std::fabs(r) < 1e15) {
        // A rounded -0.0 is replaced by 0.0, which would otherwise print with a minus sign.
        const auto end = std::to_chars(buf, buf + sizeof buf, r == 0 ? 0.0 : r, std::chars_format::fixed, 0).ptr;
        return std::string(buf, end);
    }
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6).ptr;
    while (end > buf && end[-1] == '0') --end;
    // The zeros are cut first and then a bare point, so "3.500000" becomes "3.5". Zeros of a whole
    // number are not touched, since the cutting stops at the point.
    if (end > buf && end[-1] == '.') --end;
    std::string s(buf, end);
    // A small negative value can lose all its digits: -0.0000004 prints as "-0.000000", is cut to
    // "-0" and ends as "0".
    if (s == "-0") s = "0";
    return s;
}

GOContentWriter::GOContentWriter(QPDF& owner, QPDFObjectHandle resources) : fOwner(owner), fResources(resources) {}

// Tells whether the object is, or directly contains, a reference into another document. An
// indirect object is judged by its owner alone and not entered, so cycles through references
// cannot trap the walk.
bool GOContentWriter::HasForeign(QPDFObjectHandle object, int depth) {
    if (object.isIndirect()) return object.getOwningQPDF() && object.getOwningQPDF() != &fOwner;
    // Bounds the recursion through direct containers; what lies deeper counts as not foreign.
    if (depth > 100) return false;
    if (object.isArray()) {
        for (int i = 0; i < object.getArrayNItems(); ++i)
            if (HasForeign(object.getArrayItem(i), depth + 1)) return true;
    } else if (object.isDictionary()) {
        for (const auto& key : object.getKeys())
            if (HasForeign(object.getKey(key), depth + 1)) return true;
    }
    return false;
}

// Returns an object that can be stored in the target document. Objects that already belong there,
// and direct ones without foreign parts, come back as they are and not as copies.
QPDFObjectHandle GOContentWriter::Own(QPDFObjectHandle object, int depth) {
    if (object.isIndirect()) return HasForeign(object, depth) ? fOwner.copyForeignObject(object) : object;
    // Direct containers may hold references into another document: copy them with their parts.
    if (depth > 100 || !HasForeign(object, depth)) return object;
    if (object.isArray()) {
        auto copy = QPDFObjectHandle::newArray();
        for (int i = 0; i < object.getArrayNItems(); ++i) copy.appendItem(Own(object.getArrayItem(i), depth + 1));
        return copy;
    }
    // Only a dictionary can get here: HasForeign is true for a direct object only if it is an
    // array or a dictionary.
    auto copy = QPDFObjectHandle::newDictionary();
    for (const auto& key : object.getKeys()) copy.replaceKey(key, Own(object.getKey(key), depth + 1));
    return copy;
}

// The single entry point for resource names. It brings the object into the target document, finds
// or adds its entry, and records the pair of category and name as used. The name it returns has no
// slash and may differ from the preferred one.
std::string GOContentWriter::Name(const char* category, QPDFObjectHandle object, const std::string& preferred) {
    object = Own(object);
    // The key is built after Own, so it holds the object number in the target document. Direct
    // objects have no number; they skip the cache and are compared by content each time.
    std::pair<std::string, QPDFObjGen> key(category, object.isIndirect() ? object.getObjGen() : QPDFObjGen());
    if (object.isIndirect()) {
        const auto it = fNamed.find(key);
        if (it != fNamed.end()) return it->second;  // recorded as used when it was named
    }
    const std::string name = FindOrAddName(category, object, preferred);
    if (object.isIndirect()) fNamed[key] = name;
    fUsed.emplace(category, name);
    return name;
}

// Looks for an entry that already holds the object, first under the preferred name and then under
// any other, and adds one only when there is none. This keeps names stable when unchanged objects
// are written again.
std::string GOContentWriter::FindOrAddName(const char* category, QPDFObjectHandle object,
                                           const std::string& preferred) {
    auto cat = fResources.getKey(category);
    if (!cat.isDictionary()) {
        cat = QPDFObjectHandle::newDictionary();
        fResources.replaceKey(category, cat);
    }
    const std::string pref = preferred.empty() ? "R" : preferred;
    if (cat.hasKey("/" + pref) && SameObject(cat.getKey("/" + pref), object)) return pref;
    for (const auto& key : cat.getKeys())
        if (SameObject(cat.getKey(key), object)) return key.substr(1);
    // A category dictionary of its own may be shared with other resources: a new name goes
    // into a copy.
    if (cat.isIndirect()) {
        // Later calls find the direct copy in fResources and add to it without copying again.
        cat = cat.shallowCopy();
        fResources.replaceKey(category, cat);
    }
    std::string name = pref;
    if (cat.hasKey("/" + name)) {
        // The counter is kept for each category and preferred name. With F and F1 taken, the first
        // new font gets F2, and the next search starts at 3 and not from the beginning.
        int& n = fCounters[std::string(category) + pref];
        do name = pref + std::to_string(++n);
        while (cat.hasKey("/" + name));
    }
    cat.replaceKey("/" + name, object);
    return name;
}

// Returns the text without storing it; the caller puts it into a stream. New names are added to
// fResources on the way, so the dictionary changes even though the content does not.
std::string GOContentWriter::Write(const GOContent& content) {
    try {
        auto extState = [this](const GOGraphicState& s, const GOGraphicState& previous) {
            const auto& t = *s.GetTransparencyState();
            const auto& c = *s.GetColorState();
            const auto& p = *previous.GetColorState();
            auto d = QPDFObjectHandle::newDictionary();
            // Most parameters are written each time, also those that did not change, so the result
            // depends little on what was in force before and can serve many objects.
            d.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
            d.replaceKey("/BM", QPDFObjectHandle::newName("/" + t.blendMode));
            d.replaceKey("/CA", QPDFObjectHandle::newReal(t.strokeAlpha, 4));
            d.replaceKey("/ca", QPDFObjectHandle::newReal(t.fillAlpha, 4));
            // None has to be written out: a missing entry would leave an earlier soft mask in
            // force.
            d.replaceKey("/SMask", t.HasSoftMask() ? Own(t.softMask) : QPDFObjectHandle::newName("/None"));
            d.replaceKey("/AIS", QPDFObjectHandle::newBool(t.alphaIsShape));
            d.replaceKey("/TK", QPDFObjectHandle::newBool(t.textKnockout));
            d.replaceKey("/OP", QPDFObjectHandle::newBool(c.overprintStroke));
            d.replaceKey("/op", QPDFObjectHandle::newBool(c.overprintFill));
            d.replaceKey("/OPM", QPDFObjectHandle::newInteger(c.overprintMode));
            QPDFObjectHandle tr = c.transfer, bg = c.blackGeneration, ucr = c.undercolorRemoval, ht = c.halftone;
            d.replaceKey("/TR2", tr.isInitialized() ? Own(tr) : QPDFObjectHandle::newName("/Default"));
            // Black generation, under-colour removal and halftone are written where they are set,
            // and set back to the device's default where the state before had one.
            const auto device = [&d, this](const char* key, QPDFObjectHandle value, QPDFObjectHandle before) {
                if (value.isInitialized())
                    d.replaceKey(key, Own(value));
                else if (before.isInitialized())
                    d.replaceKey(key, QPDFObjectHandle::newName("/Default"));
            };
            device("/BG2", bg, p.blackGeneration);
            device("/UCR2", ucr, p.undercolorRemoval);
            device("/HT", ht, p.halftone);
            // The halftone origin is written where it is set, under the key it was read from
            // (no value stands for the device's own origin).
            if (c.halftoneOrigin.isInitialized() && !c.halftoneOrigin.isNull())
                d.replaceKey(c.halftoneOriginIsHTO ? "/HTO" : "/HTP", Own(c.halftoneOrigin));
            // The written dictionary is the key. States that come out the same, for example with
            // alphas equal to four decimals, share one resource.
            const std::string text = d.unparse();
            auto it = fGeneratedStates.find(text);
            if (it != fGeneratedStates.end()) return it->second;
            const std::string name = Name("/ExtGState", d, "GSw");
            fGeneratedStates[text] = name;
            return name;
        };
        Emitter emitter(
            *this, content, [this](const char* c, QPDFObjectHandle o, const std::string& p) { return Name(c, o, p); },
            extState,
            [this](const char* category, const std::string& name) {
                if (category)
                    fUsed.emplace(category, name);
                else
                    fUsedAnywhere.insert(name);
            });
        return emitter.Run();
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException(kGOErrContentWrite);
    }
}

// A content counts as changed when it or a form below it has changed, at any depth. A form whose
// content is not loaded counts as unchanged.
bool GOContentWriter::HasChanges(const GOContent& content) {
    if (content.IsChanged()) return true;
    // Forms told by their class bits: this runs for every object of every page closed.
    for (size_t i = 0; i < content.GetCount(); ++i) {
        const GOContentObject* object = content.GetObject(i);
        if (!object || object->GetObjectType() != GOForm::GetClassType()) continue;
        const auto* f = static_cast<const GOForm*>(object);
        if (f->GetContent() && HasChanges(*f->GetContent())) return true;
    }
    for (size_t i = 0; i < content.GetResourceFormCount(); ++i) {
        const GOForm* f = content.GetResourceForm(i);
        if (f->GetContent() && HasChanges(*f->GetContent())) return true;
    }
    return false;
}

// Writes the changed forms that a content reaches through its resources. Forms drawn as objects
// are only searched here; the Emitter writes those when it comes to them.
void GOContentWriter::SaveResourceForms(GOContent& content) {
    for (size_t i = 0; i < content.GetCount(); ++i)
        if (auto* f = dynamic_cast<GOForm*>(content.GetObject(i)))
            if (f->GetContent()) SaveResourceForms(*f->GetContent());
    for (size_t i = 0; i < content.GetResourceFormCount(); ++i) {
        GOForm* f = content.GetResourceForm(i);
        if (!f->GetContent()) continue;
        // Cells and groups inside it first: it is written only when its own content changed.
        SaveResourceForms(*f->GetContent());
        if (HasChanges(*f->GetContent())) SaveForm(*f, content.GetResources());
    }
}

namespace {
// Whether a stream draws with the resources of the content that uses it (it has none of its own).
bool InheritsResources(QPDFObjectHandle stream) {
    return stream.isStream() && !stream.getDict().getKey("/Resources").isDictionary();
}

// The names a stream's content gives (every name token, whatever its operator; an inline
// image's data is skipped). False when the stream cannot be decoded.
bool ContentNames(QPDFObjectHandle stream, std::set<std::string>& names) {
    // Has to live as long as the input source below, which reads from the buffer without owning
    // it.
    std::shared_ptr<Buffer> data;
    try {
        data = stream.getStreamData(qpdf_dl_generalized);
    } catch (const std::exception&) {
        return false;
    }
    auto input = std::make_shared<BufferInputSource>("content", data.get());
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    for (;;) {
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        const QPDFTokenizer::token_type_e type = token.getType();
        if (type == QPDFTokenizer::tt_eof) break;
        if (type == QPDFTokenizer::tt_name) {
            const std::string& value = token.getValue();
            // The slash is removed, so the names compare directly with those that Name records.
            names.insert(value.size() > 1 && value[0] == '/' ? value.substr(1) : value);
        } else if (type == QPDFTokenizer::tt_word && token.getValue() == "ID") {
            // Tells the tokenizer that image data follow, which keeps stray slashes in the bytes
            // from being taken for names.
            tokenizer.expectInlineImage(input);
        }
    }
    return true;
}

// The names that content drawn with one dictionary of resources uses: what the streams given
// to it name, and, through the forms, pattern cells and Type 3 glyph procedures without
// resources of their own that those names reach there, what those streams name in turn.
class ResourceNames {
public:
    // Only these three categories can lead to further streams, so the others are not kept here.
    explicit ResourceNames(QPDFObjectHandle resources)
        : fFonts(resources.getKey("/Font")), fXObjects(resources.getKey("/XObject")),
          fPatterns(resources.getKey("/Pattern")) {}

    // A stream read with the resources (it is read when it has none of its own, or when own is set).
    void AddStream(QPDFObjectHandle stream, bool own = false) {
        if (!stream.isStream() || (!own && !InheritsResources(stream))) return;
        // Each indirect stream is read once. This also ends the walk when forms refer to each
        // other in a circle.
        if (stream.isIndirect() && !fSeen.insert(stream.getObjGen()).second) return;
        fPending.push_back(stream);
    }
    // The glyph procedures of a Type 3 font without resources of its own.
    void AddType3(QPDFObjectHandle font) {
        if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3") ||
            font.getKey("/Resources").isDictionary())
            return;
        QPDFObjectHandle procs = font.getKey("/CharProcs");
        if (!procs.isDictionary()) return;
        for (const std::string& key : procs.getKeys()) AddStream(procs.getKey(key));
    }
    void AddAllType3() {
        if (fFonts.isDictionary())
            for (const std::string& key : fFonts.getKeys()) AddType3(fFonts.getKey(key));
    }
    // A name the content gives in a category ("/XObject" ...; empty: any).
    void AddNamed(const std::string& category, const std::string& name) {
        // Finds the streams or Type 3 fonts behind a name and queues them. The name itself is not
        // added to Names(), so the caller has to check its own names separately.
        const std::string key = "/" + name;
        const bool any = category.empty();
        if ((any || category == "/XObject") && fXObjects.isDictionary()) AddStream(fXObjects.getKey(key));
        if ((any || category == "/Pattern") && fPatterns.isDictionary()) AddStream(fPatterns.getKey(key));
        if ((any || category == "/Font") && fFonts.isDictionary()) AddType3(fFonts.getKey(key));
    }
    // Reads the streams; false when one cannot be read (every name may then be in use).
    bool Run() {
        // A bound on the streams read, against trees of forms built to be large.
        constexpr size_t kMaxStreams = 4096;
        size_t read = 0;
        while (!fPending.empty()) {
            // Reading stops with false at stream 4097, which callers treat like a stream that
            // cannot be read.
            if (++read > kMaxStreams) return false;
            QPDFObjectHandle stream = fPending.back();
            fPending.pop_back();
            std::set<std::string> inner;
            if (!ContentNames(stream, inner)) return false;
            // A name's operator is not looked at, so it is tried in all categories: an entry may
            // be kept without need, but none that a stream names is missed. Only a name seen for
            // the first time is followed.
            for (const std::string& name : inner)
                if (fNames.insert(name).second) AddNamed(std::string(), name);
        }
        return true;
    }
    const std::set<std::string>& Names() const { return fNames; }

private:
    QPDFObjectHandle fFonts, fXObjects, fPatterns;
    // Streams still to be read. A list in place of recursion keeps deep nesting off the call
    // stack.
    std::vector<QPDFObjectHandle> fPending;
    std::set<QPDFObjGen> fSeen;
    std::set<std::string> fNames;
};

// The categories that are searched for unused names; anything else in a resource dictionary is
// left alone.
const char* const kResourceCategories[] = {"/ExtGState", "/ColorSpace", "/Pattern",   "/Shading",
                                           "/XObject",   "/Font",       "/Properties"};

// DefaultGray, DefaultRGB and DefaultCMYK are never named by the content: they stand in for
// the device spaces it paints in (ISO 32000-1, 8.6.5.6).
bool IsDefaultSpace(const std::string& category, const std::string& key) {
    return category == "/ColorSpace" && (key == "/DefaultGray" || key == "/DefaultRGB" || key == "/DefaultCMYK");
}
}  // namespace

// Removes the entries that neither the written text nor a stream drawing with the same dictionary
// names, and returns the dictionary now in the holder. If a page has fonts F1 and F2 and its text
// names only F1, F2 goes, unless a form without resources of its own names it.
QPDFObjectHandle GOContentWriter::DropUnusedResources(const GOContent& content, QPDFObjectHandle holder,
                                                      const GOContentWriter& writer) {
    QPDFObjectHandle resources = holder.getKey("/Resources");
    // A damaged content may have named resources that the object model does not show, so nothing
    // is dropped.
    if (!resources.isDictionary() || !content.GetDamage().empty()) return resources;
    // Streams that draw with these resources keep the names they use.
    ResourceNames inherited(resources);
    for (size_t i = 0; i < content.GetCount(); ++i)
        if (auto* f = dynamic_cast<const GOForm*>(content.GetObject(i))) inherited.AddStream(f->GetStream());
    for (size_t i = 0; i < content.GetResourceFormCount(); ++i)
        inherited.AddStream(content.GetResourceForm(i)->GetStream());
    inherited.AddAllType3();
    for (const auto& [category, name] : writer.fUsed) inherited.AddNamed(category, name);
    for (const std::string& name : writer.fUsedAnywhere) inherited.AddNamed(std::string(), name);
    // With a stream unread, no name can be shown to be unused, so all of them stay.
    if (!inherited.Run()) return resources;
    std::map<std::string, std::vector<std::string>> unused;
    for (const char* category : kResourceCategories) {
        QPDFObjectHandle names = resources.getKey(category);
        if (!names.isDictionary()) continue;
        for (const std::string& key : names.getKeys()) {
            const std::string name = key.substr(1);
            if (IsDefaultSpace(category, key)) continue;
            // An entry stays if it is named in this category, by an unknown operator in any
            // category, or inside an inheriting stream.
            if (!writer.fUsed.count(std::make_pair(std::string(category), name)) &&
                !writer.fUsedAnywhere.count(name) && !inherited.Names().count(name))
                unused[category].push_back(key);
        }
    }
    if (unused.empty()) return resources;
    // Copy on write: a dictionary of resources, or of one category, may be shared.
    if (resources.isIndirect()) {
        resources = resources.shallowCopy();
        holder.replaceKey("/Resources", resources);
    }
    // Keys were collected first, so dictionaries are copied only in categories that really lose an
    // entry.
    for (const auto& [category, keys] : unused) {
        QPDFObjectHandle names = resources.getKey(category);
        if (names.isIndirect()) {
            names = names.shallowCopy();
            resources.replaceKey(category, names);
        }
        for (const std::string& key : keys) names.removeKey(key);
    }
    return resources;
}

// Cuts a copied resource dictionary down to what the form's present stream names, and takes out
// the form itself even if it is named. When the stream cannot be read, only the form itself is
// removed, and the result is false.
bool GOContentWriter::KeepNamedResources(QPDFObjectHandle form, QPDFObjectHandle resources) {
    // An indirect dictionary is refused because it is changed in place here and could belong to
    // others.
    if (!form.isStream() || !resources.isDictionary() || resources.isIndirect()) return false;
    ResourceNames used(resources);
    // The form is read even if it has resources of its own, which AddStream would otherwise pass
    // over.
    used.AddStream(form, true);
    const bool read = used.Run();
    for (const char* category : kResourceCategories) {
        QPDFObjectHandle names = resources.getKey(category);
        if (!names.isDictionary()) continue;
        // The category's dictionary may be shared with the resources the copy was made of.
        names = names.shallowCopy();
        // getKeys returns a set of its own, so entries can be removed during the loop.
        for (const std::string& key : names.getKeys()) {
            const bool itself = names.getKey(key).isSameObjectAs(form);
            if (itself || (read && !IsDefaultSpace(category, key) && !used.Names().count(key.substr(1))))
                names.removeKey(key);
        }
        if (names.getKeys().empty())
            resources.removeKey(category);
        else
            resources.replaceKey(category, names);
    }
    return read;
}

// HasChanges does not look at annotation appearances, so they need this separate question.
bool GOContentWriter::HasAppearanceChanges(const GOPageContent& content) {
    for (size_t i = 0; i < content.GetAppearanceCount(); ++i) {
        GOForm* f = content.GetAppearance(i);
        if (f->GetContent() && HasChanges(*f->GetContent())) return true;
    }
    return false;
}

// Writes the changed parts of a page: appearances first, then pattern cells and groups, then the
// page content. With force the page content is written even if nothing in it changed.
void GOContentWriter::SavePage(GOPageContent& content, bool force) {
    // Annotation appearances are streams of their own: each is written when it changed,
    // never into the page's content (with the resources it was read with, so that names
    // taken from the form's default resources stay valid).
    // Pattern cells and soft-mask groups are streams of their own too.
    for (size_t i = 0; i < content.GetAppearanceCount(); ++i) {
        GOForm* f = content.GetAppearance(i);
        if (!f->GetContent()) continue;
        SaveResourceForms(*f->GetContent());
        if (HasChanges(*f->GetContent())) SaveForm(*f, f->GetContent()->GetResources());
    }
    // Runs before the test below. Saving a cell clears its change flag, so a page on which only a
    // pattern cell changed keeps its content stream.
    SaveResourceForms(content);
    // Forms (also nested ones) may have changed on their own.
    if (!force && !HasChanges(content)) return;
    QPDFObjectHandle page = content.GetPage();
    QPDF* owner = page.getOwningQPDF();
    if (!owner) throw GOContentError(kGOErrContentWrite, "page of no document");
    try {
        // The page gets resources of its own (also when it shares a dictionary with other
        // pages), so that new names do not reach other pages and unused ones can go.
        QPDFObjectHandle resources = page.getKey("/Resources");
        if (!resources.isDictionary() || resources.isIndirect()) {
            QPDFObjectHandle inherited = resources.isDictionary() ? resources : content.GetResources();
            resources = inherited.isDictionary() ? inherited.shallowCopy() : QPDFObjectHandle::newDictionary();
            page.replaceKey("/Resources", resources);
        }
        // Set before Write, because a changed form inside the page takes the content's resources
        // as those of its parent.
        content.SetResources(resources);
        GOContentWriter writer(*owner, resources);
        const std::string data = writer.Write(content);
        // One new stream takes the place of whatever /Contents held, also of an array of streams.
        // It is made after Write has succeeded, so a failure there leaves the old content in
        // place.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(owner, data));
        content.SetResources(DropUnusedResources(content, page, writer));
        GOMarkChanged(owner);
        // Cleared last: if a step before it throws, the content still counts as changed and can be
        // saved again.
        content.SetChanged(false);
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException(kGOErrContentWrite);
    }
}

// Writes the content of a form back into its stream. A form whose content was never loaded is left
// alone. parentResources matters only when the form has no resources of its own.
void GOContentWriter::SaveForm(GOForm& form, QPDFObjectHandle parentResources) {
    GOFormContent* content = form.GetContent();
    if (!content) return;
    SaveResourceForms(*content);
    QPDFObjectHandle stream = form.GetStream();
    QPDF* owner = stream.getOwningQPDF();
    if (!owner) throw GOContentError(kGOErrContentWrite, "form of no document");
    try {
        auto dict = stream.getDict();
        // A glyph procedure draws with the resources of its Type 3 font (the content's it was
        // read with, where the font has none): names it needs go there, and none is dropped,
        // since the font's other glyphs share them.
        const bool glyph = form.IsType3Glyph() && form.GetType3Font().isDictionary();
        QPDFObjectHandle holder = glyph ? form.GetType3Font() : dict;
        if (glyph && content->GetResources().isDictionary()) parentResources = content->GetResources();
        QPDFObjectHandle resources = holder.getKey("/Resources");
        // A form without resources of its own gets those it drew with that its content names,
        // never the form itself (a form among its own resources is a cycle readers refuse);
        // what the writing leaves unused goes again after it.
        if (!resources.isDictionary()) {
            resources =
                parentResources.isDictionary() ? parentResources.shallowCopy() : QPDFObjectHandle::newDictionary();
            // Reads the stream while it still holds the old data, so it has to run before
            // replaceStreamData. Names that the new text needs in addition are added by Write.
            if (!glyph) KeepNamedResources(stream, resources);
            holder.replaceKey("/Resources", resources);
        }
        content->SetResources(resources);
        GOContentWriter writer(*owner, resources);
        const std::string data = writer.Write(*content);
        // The stream object stays the same, so every reference to the form sees the new content.
        // The data are not encoded, hence the null filter and decode parameters.
        stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        if (!glyph) content->SetResources(DropUnusedResources(*content, dict, writer));
        GOMarkChanged(owner);
        content->SetChanged(false);
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException(kGOErrContentWrite);
    }
}
