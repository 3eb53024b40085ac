#include "GFSimpleEncoding.h"

#include "GLookupTable.h"

#include <algorithm>
#include <mutex>

#include "GFGlyphNames.h"

namespace {
const GTableEncoding* TableOf(GFSimpleEncoding::BaseEncoding base) {
    switch (base) {
        case GFSimpleEncoding::eStandard:
            return &GStandardEncoding::GetInstance();
        case GFSimpleEncoding::eWinAnsi:
            return &GWinAnsiEncoding::GetInstance();
        case GFSimpleEncoding::eMacRoman:
            return &GMacRomanEncoding::GetInstance();
        default:
            return nullptr;
    }
}
}  // namespace

// The base encodings by their names.
const std::pair<GFSimpleEncoding::BaseEncoding, const char*> kGFBaseEncodingNames[] = {
    {GFSimpleEncoding::eStandard, "StandardEncoding"},
    {GFSimpleEncoding::eWinAnsi, "WinAnsiEncoding"},
    {GFSimpleEncoding::eMacRoman, "MacRomanEncoding"},
    {GFSimpleEncoding::eMacExpert, "MacExpertEncoding"},
};

GFSimpleEncoding::BaseEncoding GFSimpleEncoding::BaseFromName(const std::string& name) {
    for (const auto& row : kGFBaseEncodingNames)
        if (name == row.second) return row.first;
    return eNone;
}

const char* GFSimpleEncoding::BaseName(BaseEncoding base) {
    return GLookup(kGFBaseEncodingNames, base, "");
}

namespace {
// The names and Unicode values of a base encoding's codes.
struct BaseCodes {
    std::array<std::string, 256> names;
    std::array<char32_t, 256> unicode{};
};

void FillBaseCodes(GFSimpleEncoding::BaseEncoding base, BaseCodes& out) {
    const GTableEncoding* table = TableOf(base);
    for (int code = 0; code < 256; ++code) {
        char16_t u = table ? table->ToUnicode(static_cast<unsigned char>(code)) : 0xFFFF;
        // WinAnsi maps its unused codes to bullets in some tables; only named glyphs count.
        if (u == 0xFFFF || (table && u < 0x20)) {
            out.unicode[code] = 0;
            continue;
        }
        out.unicode[code] = u;
        out.names[code] = GFGlyphNames::FromUnicode(u);
    }
    if (base == GFSimpleEncoding::eWinAnsi || base == GFSimpleEncoding::eMacRoman) {
        // The space glyph of code 32 and the non-breaking space keep their usual names.
        out.names[32] = "space";
    }
}

// A base encoding's codes, made once for the process when first asked for: every simple font
// of a document starts from one, and is read again at each change of the font.
const BaseCodes* SharedBaseCodes(GFSimpleEncoding::BaseEncoding base) {
    constexpr int kBases = GFSimpleEncoding::eZapfDingbats + 1;
    if (int(base) < 0 || int(base) >= kBases) return nullptr;
    // Each made where it is first asked for (a process meets one or two bases).
    static std::once_flag once[kBases];
    static const BaseCodes* codes[kBases] = {};
    std::call_once(once[int(base)], [base] {
        auto made = new BaseCodes;
        FillBaseCodes(base, *made);
        codes[int(base)] = made;  // kept for the process
    });
    return codes[int(base)];
}
}  // namespace

GFSimpleEncoding::GFSimpleEncoding(BaseEncoding base) : fBase(base) {
    if (const BaseCodes* shared = SharedBaseCodes(base)) {
        fNames = shared->names;
        fUnicode = shared->unicode;
        return;
    }
    BaseCodes own;
    FillBaseCodes(base, own);
    fNames = std::move(own.names);
    fUnicode = own.unicode;
}

void GFSimpleEncoding::SetDifference(int code, const std::string& glyphName) {
    code &= 0xFF;
    fNames[code] = glyphName;
    fUnicode[code] = GFGlyphNames::ToUnicode(glyphName);
    auto it = std::find_if(fDifferences.begin(), fDifferences.end(), [code](const auto& d) { return d.first == code; });
    if (it != fDifferences.end())
        it->second = glyphName;
    else {
        fDifferences.emplace_back(code, glyphName);
        std::sort(fDifferences.begin(), fDifferences.end());
    }
}

void GFSimpleEncoding::SetUnicode(int code, char32_t unicode) {
    fUnicode[code & 0xFF] = unicode;
}

int GFSimpleEncoding::GetCode(char32_t unicode) const {
    if (unicode == 0) return -1;
    for (int code = 0; code < 256; ++code)
        if (fUnicode[code] == unicode) return code;
    return -1;
}

std::u16string GFSimpleEncoding::Decode(const char* data, size_t size) const {
    std::u16string out;
    for (size_t i = 0; i < size; ++i) {
        const char32_t u = fUnicode[static_cast<unsigned char>(data[i])];
        if (u == 0)
            out.push_back(0xFFFD);
        else if (u > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        } else
            out.push_back(static_cast<char16_t>(u));
    }
    return out;
}

bool GFSimpleEncoding::Encode(const std::u16string& text, std::string& out) const {
    return GEncodeBytes(text, out, [this](char16_t c) { return GetCode(c); });
}

bool GFSimpleEncoding::CanEncode(char16_t c) const {
    return GetCode(c) >= 0;
}

std::shared_ptr<GFSimpleEncoding> GFEncodingCreator::Create(const std::u16string& characters) {
    auto enc = std::make_shared<GFSimpleEncoding>(GFSimpleEncoding::eWinAnsi);
    // Codes WinAnsiEncoding leaves free, used first; then the control codes.
    std::vector<int> free = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int c = 1; c < 0x20; ++c) free.push_back(c);
    free.push_back(0x7F);
    size_t next = 0;
    for (char16_t c : characters) {
        if (enc->GetCode(c) >= 0) continue;
        if (next >= free.size()) return nullptr;
        enc->SetDifference(free[next++], GFGlyphNames::FromUnicode(c));
    }
    return enc;
}
