/*
 * Reads and writes typed values in the text entries of a preference module, and picks an element
 * from a template page. The getters go through LayoutPrefGetString, which relies on
 * LayoutPrefFindKey to choose the form of the key, and then convert the text. The setters turn
 * their value into text that the matching getter understands and hand it to SetIfAbsent, so they
 * fill gaps and never replace an entry. No state is kept here; the language comes from the string
 * pool at each lookup.
 */
#include "GrLayoutPrefs.h"

#include <algorithm>

#include "GOContent.h"
#include "GODocument.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GStringPool.h"
#include "GStringSupport.h"
#include "GrPDFReportLayoutKeys.h"

namespace {
GBuffer CurrentLanguage() {
    return GStringPool::GetInstance().GetLanguage();
}

// Real numbers in their stored text form.
GString RealText(double value) {
    GString text;
    text.SetWithHighPrecision(value);
    return text;
}

// Numbers are joined by one space, the separator LayoutPrefGetReals splits at. An empty list gives
// an empty text, which reads back as an empty list.
GString RealsText(const std::vector<double>& values) {
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) joined += ' ';
        joined += RealText(values[i]).GetUTF8();
    }
    return GString(joined);
}

void SetIfAbsent(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GString& text) {
    GBuffer found;
    // Any of the four forms counts as present, even with an empty value, so a default never
    // appears beside a variant that is already there.
    if (LayoutPrefFindKey(module, section, key, found)) return;
    if (!module.Has(section, key)) module.Set(section, key, text.GetBuffer());
}
}  // namespace

bool LayoutPrefFindKey(const GPrefModule& module, const GBuffer& section, const GBuffer& key, GBuffer& foundKey) {
    const GBuffer prefix(GrLayoutKeys::kPlatformPrefix);
    const GBuffer language = CurrentLanguage();
    // The order is the precedence, from the most specific form to the plain key. The parts are
    // joined without a separator. Presence alone decides: an empty value under an earlier form
    // hides a filled one under a later form.
    const GBuffer forms[4] = {prefix + key + language, prefix + key, key + language, key};
    for (const GBuffer& form : forms) {
        if (module.Has(section, form)) {
            foundKey = form;
            return true;
        }
    }
    foundKey.Clear();
    return false;
}

GString LayoutPrefGetString(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    GBuffer found;
    GBuffer value;
    // An absent key and an empty value both give the empty text, so the typed getters treat them
    // alike.
    if (!LayoutPrefFindKey(module, section, key, found) || !module.Get(section, found, value)) return GString();
    return GString(value.Str());
}

int32_t LayoutPrefGetInt(const GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t fallback) {
    GString text = LayoutPrefGetString(module, section, key);
    // The fallback stands in for an absent or empty value only; a stored 0 is returned as 0.
    return text.IsEmpty() ? fallback : text.GetInt32();
}

double LayoutPrefGetReal(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    GString text = LayoutPrefGetString(module, section, key);
    return text.IsEmpty() ? 0.0 : text.GetReal();
}

bool LayoutPrefGetBool(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    // Only the word itself counts: an absent key, an empty value or "1" all read as false.
    return LayoutPrefGetString(module, section, key) == GString("true");
}

int32_t LayoutPrefGetAlignment(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    GString text = LayoutPrefGetString(module, section, key);
    if (text == GString("right")) return 2;
    if (text == GString("left")) return 0;
    if (text == GString("center")) return 1;
    return 0;
}

void LayoutPrefGetReals(const GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        std::vector<double>& values) {
    // Cleared first, so the caller's old numbers do not survive when the key is absent.
    values.clear();
    GString text = LayoutPrefGetString(module, section, key);
    if (text.IsEmpty()) return;
    for (const GString& part : GStringSupport::SeparatedStringToStringTable(text, u' '))
        values.push_back(part.GetReal());
}

GPointBase<double> LayoutPrefGetPoint(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    std::vector<double> values;
    LayoutPrefGetReals(module, section, key, values);
    // Resizing both pads and cuts: "7" gives (7, 0), "1 2 3" gives (1, 2) and an absent key gives
    // (0, 0).
    values.resize(2, 0.0);
    return GPointBase<double>(values[0], values[1]);
}

GOColorSpec LayoutPrefGetColor(const GPrefModule& module, const GBuffer& section, const GBuffer& key) {
    std::vector<double> v;
    LayoutPrefGetReals(module, section, key, v);
    // The count of numbers alone selects the colour space: "50" is a gray of 0.5, "0 100 0" is
    // pure green in RGB and "0 0 0 100" is black in CMYK. Only the gray value is clamped here.
    switch (v.size()) {
        case 1:
            return GOColorSpec(GOObjectFactory::GetDeviceGraySpace(), GOTintValue{std::clamp(v[0], 0.0, 100.0) / 100});
        case 3:
            return GOColorSpec(GOObjectFactory::GetDeviceRGBSpace(), GORGBValue{v[0] / 100, v[1] / 100, v[2] / 100});
        case 4:
            return GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(),
                               GOCMYKValue{v[0] / 100, v[1] / 100, v[2] / 100, v[3] / 100});
        default:
            // Any other count, including none for an absent key, gives black.
            return GOColorSpec(GOObjectFactory::GetDeviceGraySpace(), GOTintValue{0.0});
    }
}

void LayoutPrefGetPath(const GPrefModule& module, const GBuffer& section, const GBuffer& key, GPathName& path) {
    // Reset first, so an absent key leaves an empty path and not the caller's previous one.
    path = GPathName();
    GString text = LayoutPrefGetString(module, section, key);
    if (!text.IsEmpty()) path = GPathName(text);
}

void LayoutPrefReadInt(const GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t& value) {
    // Unlike LayoutPrefGetInt this takes no fallback: the caller puts its default into the
    // variable beforehand.
    GString text = LayoutPrefGetString(module, section, key);
    if (!text.IsEmpty()) value = text.GetInt32();
}

void LayoutPrefReadReal(const GPrefModule& module, const GBuffer& section, const GBuffer& key, double& value) {
    GString text = LayoutPrefGetString(module, section, key);
    if (!text.IsEmpty()) value = text.GetReal();
}

void LayoutPrefSetString(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GString& value) {
    SetIfAbsent(module, section, key, value);
}

void LayoutPrefSetInt(GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t value) {
    GString text;
    text.Set(static_cast<long>(value));
    SetIfAbsent(module, section, key, text);
}

void LayoutPrefSetReal(GPrefModule& module, const GBuffer& section, const GBuffer& key, double value) {
    SetIfAbsent(module, section, key, RealText(value));
}

void LayoutPrefSetBool(GPrefModule& module, const GBuffer& section, const GBuffer& key, bool value) {
    SetIfAbsent(module, section, key, GString(value ? "true" : "false"));
}

void LayoutPrefSetAlignment(GPrefModule& module, const GBuffer& section, const GBuffer& key, int32_t value) {
    static const char* const words[3] = {"left", "center", "right"};
    // The range check guards the index into the words. The empty text written for other numbers
    // reads back as left.
    SetIfAbsent(module, section, key, GString(value >= 0 && value <= 2 ? words[value] : ""));
}

void LayoutPrefSetReals(GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        const std::vector<double>& values) {
    SetIfAbsent(module, section, key, RealsText(values));
}

void LayoutPrefSetPoint(GPrefModule& module, const GBuffer& section, const GBuffer& key,
                        const GPointBase<double>& point) {
    SetIfAbsent(module, section, key, RealsText({point.x, point.y}));
}

void LayoutPrefSetColor(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GOColorSpec& color) {
    // The reader takes percentages; components are fractions. Writing them unscaled would
    // turn white (1) into a 1 % grey.
    std::vector<double> percent;
    // CMYK 0, 0.5, 1, 0 is written as "0 50 100 0". The colour space itself is not stored, so only
    // device gray, RGB and CMYK colours come back as they were.
    for (double c : color.GetValues()) percent.push_back(c * 100.0);
    SetIfAbsent(module, section, key, RealsText(percent));
}

void LayoutPrefSetVariantDefault(GPrefModule& module, const GBuffer& section, const GBuffer& key, const GString& value,
                                 bool withPlatformPrefix, bool withLanguage) {
    GBuffer found;
    if (LayoutPrefFindKey(module, section, key, found)) return;
    // The parts must be joined in the order LayoutPrefFindKey uses, or the entry would not be
    // found again. With both flags off this writes the plain key, as the other setters do.
    GBuffer variant = withPlatformPrefix ? GBuffer(GrLayoutKeys::kPlatformPrefix) : GBuffer();
    variant += key;
    if (withLanguage) variant += CurrentLanguage();
    if (!module.Has(section, variant)) module.Set(section, variant, value.GetBuffer());
}

double PercentToTint(const GString& text) {
    double value = text.GetReal();
    // So "35" gives 0.35, "150" gives 1 and "-5" gives 0.
    if (value > 100) return 1.0;
    if (value < 0) return 0.0;
    return value / 100.0;
}

GOContentObject* LayoutTemplateElement(GODocument& document, long pageIndex, std::shared_ptr<GOPage>& page) {
    // Reset before the range check, so a bad index leaves the caller with no page. A page without
    // elements is still handed out, though the result is null.
    page.reset();
    if (pageIndex < 0 || pageIndex >= document.GetPageCount()) return nullptr;
    page = document.GetPage(pageIndex);
    GOPageContent& content = page->GetContent();
    for (size_t i = 0; i < content.GetCount(); ++i) {
        GOContentObject* object = content.GetObject(i);
        // The type test also accepts classes derived from the element type; objects of other kinds
        // are passed over, and the first match in content order wins.
        if (object->GetObjectType().Intersects(GOElement::GetClassType())) return object;
    }
    return nullptr;
}
