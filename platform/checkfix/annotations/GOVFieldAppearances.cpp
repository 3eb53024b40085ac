#include "GOVFieldAppearances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GEncoding.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"

namespace {

// Field flags (/Ff) that decide how a field is drawn.
constexpr long kFAMultiline = 1L << 12;
constexpr long kFAPassword = 1L << 13;
constexpr long kFARadio = 1L << 15;
constexpr long kFAPushButton = 1L << 16;
constexpr long kFACombo = 1L << 17;
constexpr long kFAFileSelect = 1L << 20;
constexpr long kFAComb = 1L << 24;

// The reason an appearance cannot be written.
struct FAFailure {
    std::string reason;
};

[[noreturn]] void FAFail(const std::string& reason) {
    throw FAFailure{reason};
}

// A key of a field, inherited through /Parent.
QPDFObjectHandle FAInherited(QPDFObjectHandle dict, const std::string& key) {
    for (int depth = 0; dict.isDictionary() && depth < 64; ++depth) {
        if (dict.hasKey(key) && !dict.getKey(key).isNull()) return dict.getKey(key);
        dict = dict.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

// The field's fully qualified name ("(unnamed)" when it has none).
std::string FAFieldName(QPDFObjectHandle dict) {
    std::string name;
    for (int depth = 0; dict.isDictionary() && depth < 64; ++depth) {
        QPDFObjectHandle t = dict.getKey("/T");
        if (t.isString()) name = t.getUTF8Value() + (name.empty() ? "" : "." + name);
        dict = dict.getKey("/Parent");
    }
    return name.empty() ? std::string("(unnamed)") : name;
}

std::u16string FAUtf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
            cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

// The text of a string value (PDFDocEncoding or UTF-16BE with its byte order mark).
std::u16string FAText(QPDFObjectHandle value) {
    if (value.isString()) return FAUtf16(value.getUTF8Value());
    if (value.isName()) return FAUtf16(value.getName().substr(1));
    return std::u16string();
}

std::string FANumber(double v) {
    if (std::fabs(v) < 0.00005) v = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    std::string s(buffer);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The bytes of a string as a literal string of a content stream.
std::string FALiteral(const std::string& bytes) {
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7E) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(c));
            out += octal;
        } else {
            out += char(c);
        }
    }
    return out + ")";
}

// A colour array (0 to 4 components) as the operator that sets it for filling or stroking;
// empty for a transparent (empty) or unreadable array.
std::string FAColour(QPDFObjectHandle array, bool stroke) {
    if (!array.isArray()) return std::string();
    std::vector<double> c;
    for (int i = 0; i < array.getArrayNItems(); ++i) {
        if (!array.getArrayItem(i).isNumber()) return std::string();
        c.push_back(array.getArrayItem(i).getNumericValue());
    }
    std::string out;
    for (double v : c) out += FANumber(v) + " ";
    switch (c.size()) {
        case 1:
            return out + (stroke ? "G" : "g");
        case 3:
            return out + (stroke ? "RG" : "rg");
        case 4:
            return out + (stroke ? "K" : "k");
        default:
            return std::string();
    }
}

// What the default appearance string (/DA) says: the font resource name, its size and the
// text colour operator.
struct FADefaultAppearance {
    std::string font;  // with its slash
    double size = 0;
    std::string colour = "0 g";
};

FADefaultAppearance FAParseDA(const std::string& da) {
    FADefaultAppearance out;
    std::vector<std::string> operands;
    std::istringstream in(da);
    std::string token;
    while (in >> token) {
        const bool operand = token[0] == '/' || token[0] == '-' || token[0] == '+' || token[0] == '.' ||
                             (token[0] >= '0' && token[0] <= '9');
        if (operand) {
            operands.push_back(token);
            continue;
        }
        if (token == "Tf" && operands.size() >= 2 && operands[operands.size() - 2][0] == '/') {
            out.font = operands[operands.size() - 2];
            out.size = std::atof(operands.back().c_str());
        } else if ((token == "g" && operands.size() >= 1) || (token == "rg" && operands.size() >= 3) ||
                   (token == "k" && operands.size() >= 4)) {
            const size_t n = token == "g" ? 1 : token == "rg" ? 3 : 4;
            std::string colour;
            for (size_t i = operands.size() - n; i < operands.size(); ++i)
                colour += FANumber(std::atof(operands[i].c_str())) + " ";
            out.colour = colour + token;
        }
        operands.clear();
    }
    return out;
}

// One shown character: its text, the font's codes for it and its advance (1/1000 em).
struct FAGlyph {
    char16_t text;
    std::string codes;
    double width;
};

// The font of a field: its dictionary, what the object model reads of it, its ascent and
// descent (1/1000 em).
struct FAFont {
    std::string name;
    QPDFObjectHandle dict;
    std::shared_ptr<GOFontResource> resource;
    double ascent = 800;
    double descent = -200;

    // The glyphs of a text; fails when the font has no code for a character.
    std::vector<FAGlyph> Glyphs(const std::u16string& text) const {
        std::vector<FAGlyph> out;
        const GEncoding& encoding = resource->GetEncoding();
        for (size_t i = 0; i < text.size(); ++i) {
            std::u16string one(1, text[i]);
            if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) one += text[++i];
            std::string codes;
            if (!encoding.Encode(one, codes) || codes.empty())
                FAFail("the font " + name + " cannot show the value's characters");
            double width = 0;
            for (size_t pos = 0; pos < codes.size();) {
                uint32_t code = 0;
                int length = 0;
                const size_t next = resource->NextCode(codes, pos, code, length);
                if (next <= pos) break;
                width += resource->GetWidth(code);
                pos = next;
            }
            out.push_back({one[0], codes, width});
        }
        return out;
    }
};

double FAWidth(const std::vector<FAGlyph>& glyphs, size_t from, size_t to) {
    double w = 0;
    for (size_t i = from; i < to && i < glyphs.size(); ++i) w += glyphs[i].width;
    return w;
}

std::string FACodes(const std::vector<FAGlyph>& glyphs, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < glyphs.size(); ++i) s += glyphs[i].codes;
    return s;
}

// What is needed to draw one widget: its box, its border and the field's font and flags.
struct FAWidget {
    mutable QPDFObjectHandle dict;  // the handle's reading is not const
    std::string fieldName;
    double width = 0, height = 0;  // of the appearance's box (turned by /MK /R)
    int rotation = 0;
    double border = 0;  // border width when a border is drawn
    std::string background, borderColour, borderStyle = "/S";
    long flags = 0;
    long quadding = 0;
};

// The part of the appearance under the variable text: background and border.
std::string FAFrame(const FAWidget& w) {
    std::string out;
    if (!w.background.empty())
        out += w.background + "\n0 0 " + FANumber(w.width) + " " + FANumber(w.height) + " re f\n";
    if (w.border > 0 && !w.borderColour.empty()) {
        const double b = w.border;
        out += w.borderColour + "\n" + FANumber(b) + " w\n";
        if (w.borderStyle == "/D") out += "[3] 0 d\n";
        if (w.borderStyle == "/U")
            out += "0 " + FANumber(b / 2) + " m " + FANumber(w.width) + " " + FANumber(b / 2) + " l S\n";
        else
            out += FANumber(b / 2) + " " + FANumber(b / 2) + " " + FANumber(w.width - b) + " " +
                   FANumber(w.height - b) + " re S\n";
        if (w.borderStyle == "/D") out += "[] 0 d\n";
    }
    return out;
}

// Reads the widget's box, border and the field's flags and quadding.
FAWidget FAReadWidget(QPDFObjectHandle widget, QPDFObjectHandle acroform) {
    FAWidget w;
    w.dict = widget;
    w.fieldName = FAFieldName(widget);
    QPDFObjectHandle rect = widget.getKey("/Rect");
    std::vector<double> r;
    if (rect.isArray() && rect.getArrayNItems() == 4)
        for (int i = 0; i < 4; ++i)
            if (rect.getArrayItem(i).isNumber()) r.push_back(rect.getArrayItem(i).getNumericValue());
    if (r.size() != 4) FAFail("the widget has no rectangle");
    double width = std::fabs(r[2] - r[0]), height = std::fabs(r[3] - r[1]);
    if (width <= 0 || height <= 0) FAFail("the widget's rectangle has no area");
    QPDFObjectHandle mk = widget.getKey("/MK");
    if (mk.isDictionary()) {
        QPDFObjectHandle rotation = mk.getKey("/R");
        if (rotation.isInteger()) w.rotation = int(((rotation.getIntValue() % 360) + 360) % 360);
        if (w.rotation % 90 != 0) w.rotation = 0;
        w.background = FAColour(mk.getKey("/BG"), false);
        w.borderColour = FAColour(mk.getKey("/BC"), true);
    }
    if (w.rotation == 90 || w.rotation == 270) std::swap(width, height);
    w.width = width;
    w.height = height;
    if (!w.borderColour.empty()) {
        w.border = 1;
        QPDFObjectHandle bs = widget.getKey("/BS");
        if (bs.isDictionary()) {
            if (bs.getKey("/W").isNumber()) w.border = std::max(0.0, bs.getKey("/W").getNumericValue());
            if (bs.getKey("/S").isName()) w.borderStyle = bs.getKey("/S").getName();
        }
    }
    QPDFObjectHandle ff = FAInherited(widget, "/Ff");
    w.flags = ff.isInteger() ? long(ff.getIntValue()) : 0;
    QPDFObjectHandle q = FAInherited(widget, "/Q");
    if (!q.isInteger() && acroform.isDictionary()) q = acroform.getKey("/Q");
    w.quadding = q.isInteger() ? long(q.getIntValue()) : 0;
    if (w.quadding < 0 || w.quadding > 2) w.quadding = 0;
    return w;
}

// The field's default appearance and its font from the form's default resources.
std::pair<FADefaultAppearance, FAFont> FAReadFont(QPDFObjectHandle widget, QPDFObjectHandle acroform) {
    QPDFObjectHandle da = FAInherited(widget, "/DA");
    if (!da.isString() && acroform.isDictionary()) da = acroform.getKey("/DA");
    if (!da.isString()) FAFail("the field has no default appearance (DA)");
    FADefaultAppearance parsed = FAParseDA(da.getStringValue());
    if (parsed.font.empty()) FAFail("the default appearance names no font");
    QPDFObjectHandle dr = acroform.isDictionary() ? acroform.getKey("/DR") : QPDFObjectHandle::newNull();
    QPDFObjectHandle fonts = dr.isDictionary() ? dr.getKey("/Font") : QPDFObjectHandle::newNull();
    QPDFObjectHandle font = fonts.isDictionary() ? fonts.getKey(parsed.font) : QPDFObjectHandle::newNull();
    if (!font.isDictionary()) FAFail("the font " + parsed.font + " is not in the form's default resources");
    FAFont out;
    out.name = parsed.font;
    out.dict = font;
    try {
        out.resource = GOFontResource::Create(font);
    } catch (...) {
        out.resource.reset();
    }
    if (!out.resource) FAFail("the font " + parsed.font + " cannot be read");
    if (out.resource->GetType() == GOFontResource::eType3) FAFail("the font " + parsed.font + " is a Type 3 font");
    if (out.resource->GetAscent() > 0) out.ascent = out.resource->GetAscent();
    if (out.resource->GetDescent() < 0) out.descent = out.resource->GetDescent();
    if (out.ascent - out.descent < 100) {
        out.ascent = 800;
        out.descent = -200;
    }
    return {parsed, out};
}

// Text lines: where each line of glyphs goes.
struct FALine {
    size_t from, to;
};

// Breaks the glyphs into lines no wider than the width (text units of 1/1000 em times size):
// at line breaks of the text, then at spaces, and inside a word too long for a line.
std::vector<FALine> FAWrap(const std::vector<FAGlyph>& glyphs, double maxWidth) {
    std::vector<FALine> lines;
    size_t start = 0;
    for (size_t i = 0; i <= glyphs.size(); ++i) {
        const bool end = i == glyphs.size();
        if (!end && glyphs[i].text != u'\r' && glyphs[i].text != u'\n') continue;
        // One paragraph: glyphs[start, i).
        size_t lineStart = start;
        while (true) {
            size_t lastSpace = std::string::npos;
            size_t j = lineStart;
            double w = 0;
            while (j < i && w + glyphs[j].width <= maxWidth) {
                if (glyphs[j].text == u' ') lastSpace = j;
                w += glyphs[j].width;
                ++j;
            }
            if (j >= i) {
                lines.push_back({lineStart, i});
                break;
            }
            size_t breakAt = lastSpace != std::string::npos && lastSpace > lineStart ? lastSpace : j;
            if (breakAt == lineStart) breakAt = lineStart + 1;  // one glyph wider than the line
            lines.push_back({lineStart, breakAt});
            lineStart = breakAt;
            while (lineStart < i && glyphs[lineStart].text == u' ') ++lineStart;
            if (lineStart >= i) break;
        }
        if (end) break;
        if (glyphs[i].text == u'\r' && i + 1 < glyphs.size() && glyphs[i + 1].text == u'\n') ++i;
        start = i + 1;
    }
    return lines;
}

// The variable-text part of an appearance: the text lines clipped to the inside of the border.
struct FATextPart {
    std::string content;  // the drawing operators inside BT ... ET
    std::string underlay;  // drawn before the text (selection highlights)
};

std::string FAVariableText(const FAWidget& w, const FAFont& font, const FATextPart& part) {
    const double inset = std::max(1.0, w.border);
    std::string out = "/Tx BMC\nq\n" + FANumber(inset) + " " + FANumber(inset) + " " + FANumber(w.width - 2 * inset) +
                      " " + FANumber(w.height - 2 * inset) + " re W n\n" + part.underlay;
    if (!part.content.empty()) out += "BT\n" + part.content + "ET\n";
    (void)font;
    return out + "Q\nEMC\n";
}

// Places one line of glyphs by the quadding within [left, right] at the baseline.
std::string FALineAt(const std::vector<FAGlyph>& glyphs, const FALine& line, double size, long quadding, double left,
                     double right, double baseline) {
    const double width = FAWidth(glyphs, line.from, line.to) * size / 1000.0;
    double x = left;
    if (quadding == 1) x = left + (right - left - width) / 2;
    if (quadding == 2) x = right - width;
    return "1 0 0 1 " + FANumber(x) + " " + FANumber(baseline) + " Tm " + FALiteral(FACodes(glyphs, line.from, line.to)) +
           " Tj\n";
}

std::string FAFontOperators(const FADefaultAppearance& da, const FAFont& font, double size) {
    return font.name + " " + FANumber(size) + " Tf\n" + da.colour + "\n";
}

// The text of a text field or combo box on one line, or in wrapped lines for multiline.
FATextPart FATextField(const FAWidget& w, const FADefaultAppearance& da, const FAFont& font, std::u16string text,
                       long maxLen, bool multiline, bool comb) {
    FATextPart part;
    std::vector<FAGlyph> glyphs = font.Glyphs(text);
    if (maxLen > 0 && long(glyphs.size()) > maxLen) glyphs.resize(size_t(maxLen));
    if (glyphs.empty()) return part;
    const double pad = std::max(1.0, w.border) * 2;
    const double innerWidth = std::max(1.0, w.width - 2 * pad);
    const double em = (font.ascent - font.descent) / 1000.0;
    double size = da.size;
    if (multiline && !comb) {
        if (size <= 0) size = 12;
        const std::vector<FALine> lines = FAWrap(glyphs, innerWidth * 1000.0 / size);
        const double leading = size * std::max(1.0, em);
        double baseline = w.height - pad - font.ascent * size / 1000.0;
        part.content = FAFontOperators(da, font, size);
        for (const FALine& line : lines) {
            part.content += FALineAt(glyphs, line, size, w.quadding, pad, w.width - pad, baseline);
            baseline -= leading;
        }
        return part;
    }
    if (size <= 0) {
        // Fits the field's height, and its width where the text is longer.
        size = std::max(1.0, (w.height - 2 * std::max(1.0, w.border)) / std::max(0.5, em) * 0.9);
        const double textWidth = FAWidth(glyphs, 0, glyphs.size());
        if (!comb && textWidth > 0) size = std::min(size, innerWidth * 1000.0 / textWidth);
        size = std::max(1.0, std::min(size, 24.0));
    }
    // Vertically centred on the font's height.
    const double baseline = (w.height - em * size) / 2 - font.descent * size / 1000.0;
    part.content = FAFontOperators(da, font, size);
    if (comb && maxLen > 0) {
        const double cell = w.width / double(maxLen);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const double x = cell * double(i) + (cell - glyphs[i].width * size / 1000.0) / 2;
            part.content += "1 0 0 1 " + FANumber(x) + " " + FANumber(baseline) + " Tm " +
                            FALiteral(glyphs[i].codes) + " Tj\n";
        }
        return part;
    }
    // One line: line breaks of the value show as spaces.
    for (FAGlyph& g : glyphs)
        if (g.text == u'\r' || g.text == u'\n') g = font.Glyphs(u" ").front();
    part.content += FALineAt(glyphs, {0, glyphs.size()}, size, w.quadding, pad, w.width - pad, baseline);
    return part;
}

// The options of a choice field: export value and display text.
std::vector<std::pair<std::u16string, std::u16string>> FAOptions(QPDFObjectHandle widget) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    QPDFObjectHandle opt = FAInherited(widget, "/Opt");
    for (int i = 0; opt.isArray() && i < opt.getArrayNItems(); ++i) {
        QPDFObjectHandle item = opt.getArrayItem(i);
        if (item.isArray() && item.getArrayNItems() >= 2)
            out.push_back({FAText(item.getArrayItem(0)), FAText(item.getArrayItem(1))});
        else
            out.push_back({FAText(item), FAText(item)});
    }
    return out;
}

std::vector<std::u16string> FAValues(QPDFObjectHandle value) {
    std::vector<std::u16string> out;
    if (value.isArray()) {
        for (int i = 0; i < value.getArrayNItems(); ++i) out.push_back(FAText(value.getArrayItem(i)));
    } else if (value.isString() || value.isName()) {
        out.push_back(FAText(value));
    }
    return out;
}

// The fill of a list box's selection highlight: the light blue viewers draw, in the colour
// space of the field's own text colour (/DA), so that writing the appearance brings in no
// device space the form does not use already (RGB in a form made for print would break a
// PDF/X or PDF/A output intent). Gray keeps the blue's luminance; CMYK is its complement.
std::string FAHighlightFill(const FADefaultAppearance& da) {
    const std::string& c = da.colour;
    if (c.size() >= 2 && c.compare(c.size() - 2, 2, " k") == 0) return "0.4 0.25 0.15 0 k\n";
    if (c.size() >= 3 && c.compare(c.size() - 3, 3, " rg") == 0) return "0.6 0.75 0.85 rg\n";
    return "0.72 g\n";
}

// A list box: the options from /TI on that fit, the selected ones on a highlight.
FATextPart FAListBox(const FAWidget& w, const FADefaultAppearance& da, const FAFont& font) {
    FATextPart part;
    const auto options = FAOptions(w.dict);
    const std::vector<std::u16string> values = FAValues(FAInherited(w.dict, "/V"));
    std::set<long> selected;
    QPDFObjectHandle indices = FAInherited(w.dict, "/I");
    for (int i = 0; indices.isArray() && i < indices.getArrayNItems(); ++i)
        if (indices.getArrayItem(i).isInteger()) selected.insert(long(indices.getArrayItem(i).getIntValue()));
    for (size_t i = 0; i < options.size(); ++i)
        if (std::find(values.begin(), values.end(), options[i].first) != values.end()) selected.insert(long(i));
    QPDFObjectHandle ti = FAInherited(w.dict, "/TI");
    size_t top = ti.isInteger() && ti.getIntValue() > 0 ? size_t(ti.getIntValue()) : 0;
    const double size = da.size > 0 ? da.size : 12;
    const double inset = std::max(1.0, w.border);
    const double pad = inset * 2;
    const double lineHeight = size * std::max(1.0, (font.ascent - font.descent) / 1000.0);
    double top_y = w.height - inset;
    part.content = FAFontOperators(da, font, size);
    for (size_t i = top; i < options.size() && top_y - lineHeight >= inset - 0.01; ++i) {
        const std::vector<FAGlyph> glyphs = font.Glyphs(options[i].second);
        if (selected.count(long(i))) {
            part.underlay += FAHighlightFill(da) + FANumber(inset) + " " + FANumber(top_y - lineHeight) + " " +
                             FANumber(w.width - 2 * inset) + " " + FANumber(lineHeight) + " re f\n";
        }
        const double baseline = top_y - font.ascent * size / 1000.0 - (lineHeight - (font.ascent - font.descent) * size / 1000.0) / 2;
        if (!glyphs.empty())
            part.content += FALineAt(glyphs, {0, glyphs.size()}, size, w.quadding, pad, w.width - pad, baseline);
        top_y -= lineHeight;
    }
    return part;
}

// The matrix that turns the appearance by /MK /R (its box then lies along the widget).
QPDFObjectHandle FARotationMatrix(int rotation) {
    double a = 1, b = 0, c = 0, d = 1;
    switch (rotation) {
        case 90:
            a = 0, b = 1, c = -1, d = 0;
            break;
        case 180:
            a = -1, b = 0, c = 0, d = -1;
            break;
        case 270:
            a = 0, b = -1, c = 1, d = 0;
            break;
        default:
            break;
    }
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(long(a)), QPDFObjectHandle::newInteger(long(b)),
                                       QPDFObjectHandle::newInteger(long(c)), QPDFObjectHandle::newInteger(long(d)),
                                       QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0)});
}

// A new appearance stream of the widget's box with the content, drawing the font (when given).
QPDFObjectHandle FAStream(QPDF& q, const FAWidget& w, const std::string& content, const FAFont* font) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, content);
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                                         QPDFObjectHandle::newReal(w.width, 4),
                                                         QPDFObjectHandle::newReal(w.height, 4)}));
    if (w.rotation != 0) dict.replaceKey("/Matrix", FARotationMatrix(w.rotation));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    if (font) {
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey(font->name, font->dict);
        resources.replaceKey("/Font", fonts);
    }
    dict.replaceKey("/Resources", resources);
    return stream;
}

// A dot in the middle of the box, in the text colour (a radio button's on state).
std::string FADot(const FAWidget& w, const std::string& colour) {
    const double s = std::min(w.width, w.height);
    const double cx = w.width / 2, cy = w.height / 2;
    std::string out = "q\n" + colour + "\n";
    const double r = s / 4, k = r * 0.5523;
    out += FANumber(cx + r) + " " + FANumber(cy) + " m\n";
    out += FANumber(cx + r) + " " + FANumber(cy + k) + " " + FANumber(cx + k) + " " + FANumber(cy + r) + " " +
           FANumber(cx) + " " + FANumber(cy + r) + " c\n";
    out += FANumber(cx - k) + " " + FANumber(cy + r) + " " + FANumber(cx - r) + " " + FANumber(cy + k) + " " +
           FANumber(cx - r) + " " + FANumber(cy) + " c\n";
    out += FANumber(cx - r) + " " + FANumber(cy - k) + " " + FANumber(cx - k) + " " + FANumber(cy - r) + " " +
           FANumber(cx) + " " + FANumber(cy - r) + " c\n";
    out += FANumber(cx + k) + " " + FANumber(cy - r) + " " + FANumber(cx + r) + " " + FANumber(cy - k) + " " +
           FANumber(cx + r) + " " + FANumber(cy) + " c\nf\n";
    return out + "Q\n";
}

// The character a check box shows when on: the first of /MK /CA, a character code of
// ZapfDingbats ('4' a check mark, '8' a cross, 'l' a dot, 'u' a diamond, 'n' a square, 'H' a
// star ...), '4' when the widget gives none.
char FACheckCharacter(const FAWidget& w) {
    QPDFObjectHandle mk = w.dict.getKey("/MK");
    QPDFObjectHandle ca = mk.isDictionary() ? mk.getKey("/CA") : QPDFObjectHandle::newNull();
    if (!ca.isString()) return '4';
    const std::string text = ca.getUTF8Value();
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x21 || static_cast<unsigned char>(text[0]) > 0x7E)
        return '4';
    return text[0];
}

// The ZapfDingbats font a check box's character is drawn in: the form's own (/ZaDb of its
// default resources, when it is that font) or, when it has none, a new one, made once per run.
QPDFObjectHandle FAZapfDingbats(QPDF& q, QPDFObjectHandle acroform, QPDFObjectHandle& made) {
    QPDFObjectHandle dr = acroform.isDictionary() ? acroform.getKey("/DR") : QPDFObjectHandle::newNull();
    QPDFObjectHandle fonts = dr.isDictionary() ? dr.getKey("/Font") : QPDFObjectHandle::newNull();
    if (fonts.isDictionary()) {
        QPDFObjectHandle own = fonts.getKey("/ZaDb");
        if (own.isDictionary() && own.getKey("/BaseFont").isName() && own.getKey("/BaseFont").getName() == "/ZapfDingbats")
            return own;
    }
    if (!made.isInitialized() || made.isNull())
        made = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"));
    return made;
}

// A check box's on appearance: its frame and its character (FACheckCharacter) in
// ZapfDingbats, centred, in the size of /DA (0: fitted to the box) and the text colour.
QPDFObjectHandle FACheckStream(QPDF& q, const FAWidget& w, const std::string& colour, double daSize,
                               QPDFObjectHandle zapf) {
    const char character = FACheckCharacter(w);
    double width = 800;  // of the character, in 1/1000 em
    try {
        std::shared_ptr<GOFontResource> resource(GOFontResource::Create(zapf));
        if (resource && resource->GetWidth(uint32_t(static_cast<unsigned char>(character))) > 0)
            width = resource->GetWidth(uint32_t(static_cast<unsigned char>(character)));
    } catch (...) {
    }
    const double inner = std::max(1.0, std::min(w.width, w.height) - 2 * std::max(1.0, w.border));
    double size = daSize > 0 ? daSize : inner * 0.8;
    // The character's ink reaches about 0.7 em above the baseline; it stays inside the frame.
    size = std::min(size, std::min((w.width - 2 * std::max(1.0, w.border)) * 1000.0 / width, inner / 0.75));
    if (size <= 0) size = 1;
    const double x = (w.width - width * size / 1000.0) / 2;
    const double y = (w.height - 0.7 * size) / 2;
    std::string code(1, character);
    if (character == '(' || character == ')' || character == '\\') code = "\\" + code;
    const std::string content = FAFrame(w) + "q\nBT\n" + colour + "\n/ZaDb " + FANumber(size) + " Tf\n" + FANumber(x) +
                                " " + FANumber(y) + " Td\n(" + code + ") Tj\nET\nQ\n";
    QPDFObjectHandle stream = FAStream(q, w, content, nullptr);
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/ZaDb", zapf);
    stream.getDict().getKey("/Resources").replaceKey("/Font", fonts);
    return stream;
}

// One planned change of a widget.
using FAChange = std::function<void()>;

// The change that writes a button's state: /AS from the field's value, and the states the
// widget lacks drawn.
FAChange FAButton(QPDF& q, const FAWidget& w, QPDFObjectHandle acroform, QPDFObjectHandle& zapf) {
    QPDFObjectHandle ap = w.dict.getKey("/AP");
    QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
    if (w.flags & kFAPushButton) {
        if (normal.isStream() || normal.isDictionary()) return nullptr;
        // A push button without an appearance: its frame and caption.
        std::string content = FAFrame(w);
        std::unique_ptr<FAFont> font;
        QPDFObjectHandle mk = w.dict.getKey("/MK");
        QPDFObjectHandle caption = mk.isDictionary() ? mk.getKey("/CA") : QPDFObjectHandle::newNull();
        if (caption.isString() && !caption.getUTF8Value().empty()) {
            auto daFont = FAReadFont(w.dict, acroform);
            font = std::make_unique<FAFont>(daFont.second);
            FAWidget centred = w;
            centred.quadding = 1;
            content += FAVariableText(w, *font,
                                      FATextField(centred, daFont.first, *font, FAText(caption), 0, false, false));
        }
        QPDFObjectHandle stream = FAStream(q, w, content, font.get());
        QPDFObjectHandle widget = w.dict;
        return [widget, stream]() mutable {
            QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
            apDict.replaceKey("/N", stream);
            widget.replaceKey("/AP", apDict);
        };
    }
    const bool radio = (w.flags & kFARadio) != 0;
    std::vector<std::string> onStates;
    if (normal.isDictionary() && !normal.isStream())
        for (const std::string& key : normal.getKeys())
            if (key != "/Off" && normal.getKey(key).isStream()) onStates.push_back(key);
    if (normal.isStream()) return nullptr;  // one appearance for every state: nothing to select
    QPDFObjectHandle value = FAInherited(w.dict, "/V");
    QPDFObjectHandle as = w.dict.getKey("/AS");
    std::string state = "/Off";
    if (value.isName()) {
        if (std::find(onStates.begin(), onStates.end(), value.getName()) != onStates.end()) state = value.getName();
    } else if (as.isName() && std::find(onStates.begin(), onStates.end(), as.getName()) != onStates.end()) {
        state = as.getName();
    }
    const bool hasOff = normal.isDictionary() && normal.getKey("/Off").isStream();
    QPDFObjectHandle widget = w.dict;
    if (!onStates.empty() && (hasOff || state != "/Off")) {
        if (as.isName() && as.getName() == state) return nullptr;
        return [widget, state]() mutable { widget.replaceKey("/AS", QPDFObjectHandle::newName(state)); };
    }
    // States to draw: the widget's on state (from its states, or the value when the widget
    // has none, else /Yes) and /Off.
    std::string on = !onStates.empty() ? onStates.front() : value.isName() && value.getName() != "/Off" ? value.getName()
                                                                                                           : "/Yes";
    if (onStates.empty() && value.isName() && value.getName() == on) state = on;
    std::string colour = "0 g";
    double daSize = 0;
    try {
        QPDFObjectHandle da = FAInherited(w.dict, "/DA");
        if (!da.isString() && acroform.isDictionary()) da = acroform.getKey("/DA");
        if (da.isString()) {
            const FADefaultAppearance parsed = FAParseDA(da.getStringValue());
            colour = parsed.colour;
            daSize = parsed.size;
        }
    } catch (...) {
    }
    QPDFObjectHandle onStream = normal.isDictionary() && normal.getKey(on).isStream() ? normal.getKey(on)
                                : radio ? FAStream(q, w, FAFrame(w) + FADot(w, colour), nullptr)
                                        : FACheckStream(q, w, colour, daSize, FAZapfDingbats(q, acroform, zapf));
    QPDFObjectHandle offStream =
        normal.isDictionary() && normal.getKey("/Off").isStream() ? normal.getKey("/Off") : FAStream(q, w, FAFrame(w), nullptr);
    return [widget, on, state, onStream, offStream]() mutable {
        QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
        states.replaceKey(on, onStream);
        states.replaceKey("/Off", offStream);
        QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
        apDict.replaceKey("/N", states);
        widget.replaceKey("/AP", apDict);
        widget.replaceKey("/AS", QPDFObjectHandle::newName(state));
    };
}

// The change that writes a text or choice field's appearance.
FAChange FAVariableTextField(QPDF& q, const FAWidget& w, QPDFObjectHandle acroform, bool choice) {
    auto daFont = FAReadFont(w.dict, acroform);
    const FADefaultAppearance& da = daFont.first;
    const FAFont& font = daFont.second;
    FATextPart part;
    if (choice && !(w.flags & kFACombo)) {
        part = FAListBox(w, da, font);
    } else if (choice) {
        const std::vector<std::u16string> values = FAValues(FAInherited(w.dict, "/V"));
        std::u16string text = values.empty() ? std::u16string() : values.front();
        for (const auto& option : FAOptions(w.dict))
            if (option.first == text) {
                text = option.second;
                break;
            }
        part = FATextField(w, da, font, text, 0, false, false);
    } else if (!(w.flags & (kFAPassword | kFAFileSelect))) {
        QPDFObjectHandle maxLen = FAInherited(w.dict, "/MaxLen");
        const long limit = maxLen.isInteger() && maxLen.getIntValue() > 0 ? long(maxLen.getIntValue()) : 0;
        const bool multiline = (w.flags & kFAMultiline) != 0;
        const bool comb = (w.flags & kFAComb) != 0 && limit > 0 && !multiline;
        part = FATextField(w, da, font, FAText(FAInherited(w.dict, "/V")), limit, multiline, comb);
    }
    QPDFObjectHandle stream = FAStream(q, w, FAFrame(w) + FAVariableText(w, font, part), &font);
    QPDFObjectHandle widget = w.dict;
    return [widget, stream]() mutable {
        QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
        apDict.replaceKey("/N", stream);
        widget.replaceKey("/AP", apDict);
    };
}

bool FAIsWidget(QPDFObjectHandle dict) {
    QPDFObjectHandle subtype = dict.isDictionary() ? dict.getKey("/Subtype") : QPDFObjectHandle();
    return subtype.isName() && subtype.getName() == "/Widget";
}

}  // namespace

GOVFieldAppearanceResult GOVWriteFieldAppearances(QPDF& q, bool withoutOnly) {
    GOVFieldAppearanceResult result;
    QPDFObjectHandle acroform = q.getRoot().getKey("/AcroForm");
    std::vector<FAChange> changes;
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle zapf;  // the ZapfDingbats font made for check boxes, once
    for (QPDFObjectHandle page : q.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int a = 0; annots.isArray() && a < annots.getArrayNItems(); ++a) {
            QPDFObjectHandle widget = annots.getArrayItem(a);
            if (!FAIsWidget(widget)) continue;
            if (widget.isIndirect() && !seen.insert(widget.getObjGen()).second) continue;
            if (withoutOnly && !widget.getKey("/AP").isNull()) continue;
            QPDFObjectHandle ft = FAInherited(widget, "/FT");
            const std::string type = ft.isName() ? ft.getName() : std::string();
            if (type != "/Btn" && type != "/Tx" && type != "/Ch") continue;  // signatures keep theirs
            try {
                const FAWidget w = FAReadWidget(widget, acroform);
                FAChange change = type == "/Btn" ? FAButton(q, w, acroform, zapf)
                                                 : FAVariableTextField(q, w, acroform, type == "/Ch");
                if (change) changes.push_back(std::move(change));
            } catch (const FAFailure& failure) {
                result.failures.push_back({FAFieldName(widget), failure.reason});
            } catch (const std::exception& e) {
                result.failures.push_back({FAFieldName(widget), e.what()});
            }
        }
    }
    if (!result.failures.empty()) return result;
    for (FAChange& change : changes) change();
    result.written = long(changes.size());
    return result;
}

// GOVChangeFieldAppearances -----------------------------------------------------------------

GOVChangeFieldAppearances::GOVChangeFieldAppearances()
    : GOVStandardFix(kGOVActionChangeFieldAppearances, kStrTitleChangeFieldAppearances) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVChangeFieldAppearances, {kStrNeedAppearancesCleared, {"Object"}},
                              {kStrFieldAppearancesWritten, {"Object"}})

void GOVChangeFieldAppearances::Visit(GODocument& document) {
    QPDF& q = document.GetGADoc().GetQPDF();
    auto values = [](const std::string& object) {
        GrNamedValues v;
        GrSetNamedValue(v, "Object", GrValue(GString(object.c_str())));
        return v;
    };
    QPDFObjectHandle acroform;
    bool asked = false;
    try {
        acroform = q.getRoot().getKey("/AcroForm");
        if (!acroform.isDictionary()) return;
        QPDFObjectHandle need = acroform.getKey("/NeedAppearances");
        asked = need.isBool() && need.getBoolValue();
        if (!asked && !fMissing) return;
    } catch (const std::exception&) {
        return;
    }
    GOVFieldAppearanceResult result;
    try {
        result = GOVWriteFieldAppearances(q, !asked);
    } catch (const std::exception& e) {
        result.failures.push_back({"interactive form", e.what()});
    }
    if (!result.failures.empty()) {
        for (const auto& failure : result.failures)
            LogFixFailure(kStrNeedAppearancesKept, values("form field " + failure.first + " (" + failure.second + ")"));
        return;
    }
    if (!asked) {
        if (result.written == 0) return;
        GOMarkChanged(&q);
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
        LogFix(values("interactive form (" + std::to_string(result.written) + " widgets)"),
               GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        return;
    }
    acroform.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(false));
    GOMarkChanged(&q);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    LogFix(values("interactive form (" + std::to_string(result.written) + " widgets)"));
}
