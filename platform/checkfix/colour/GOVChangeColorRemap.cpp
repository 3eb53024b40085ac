/*
 * Remaps colours from the spaces its table entries select to the target spaces those entries give,
 * in content objects, annotation appearances, patterns, shadings and images. Both Visit methods
 * lead to RemapObject, which hands images, shadings and painted elements to their own steps;
 * tiling patterns and appearances are interpreted as forms and come back through RemapObject. Two
 * converters, one for content and one for images, do the colour arithmetic and must exist before
 * any remapping, so a visit creates them when StartProcessing has not run. The sets of finished
 * streams and images keep shared objects from being converted twice, and ChangedSpaces gathers
 * what the log reports.
 */
#include "GOVChangeColorRemap.h"

#include <set>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <qpdf/QPDFObjectHandle.hh>

#include "GAArray.h"
#include "GADoc.h"
#include "GAFilter.h"
#include "GAImageSupport.h"
#include "GAStream.h"
#include "GCColorManipulationEnums.h"
#include "GException.h"
#include "GOAnnotation.h"
#include "GOColorFunction.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVChangeColorRemapConvert.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocModelAccess.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

// These numbers are the keys in stored settings. Renumbering them would make LoadSelf miss what an
// earlier SaveSelf wrote.
enum RemapSettingsKey : long { kKeyConvertState = 1, kKeyEntries = 2 };

// The colour must have a colour space, since the pointer is dereferenced unchecked. RemapElement
// asks for names only once a remap has succeeded.
GString SpaceName(const GOColorSpec& color) {
    return GOColorSpaceSupport::GetShortColorSpaceName(*color.GetColorSpace(), false);
}

// A fresh object of a space for a document: device spaces by name, others as a copy of
// their (direct) object.
QPDFObjectHandle SpaceObject(const GOColorSpaceResource& space) {
    if (space.IsDevice()) return QPDFObjectHandle::newName("/" + space.GetFamilyName());
    return QPDFObjectHandle::parse(space.GetObject().unparse());
}

// Per component: the lowest and highest value an 8-bit sample stands for.
std::vector<std::pair<double, double>> SampleRanges(const GOColorSpaceResource& space, QPDFObjectHandle decode) {
    // Ranges are settled in three layers: 0 to 1 by default, then the space's own range, then a
    // /Decode array.
    const int n = space.GetNumComponents();
    std::vector<std::pair<double, double>> ranges(size_t(n), {0.0, 1.0});
    std::vector<double> r = space.GetRange();
    // A Lab range lists only a and b, so L is put in front: -128 127 -128 127 becomes the pairs
    // 0..100, -128..127 and -128..127.
    if (space.GetType() == T::eLab && r.size() == 4) r.insert(r.begin(), {0.0, 100.0});
    for (int i = 0; i < n && r.size() >= size_t(2 * n); ++i)
        ranges[size_t(i)] = {r[size_t(2 * i)], r[size_t(2 * i + 1)]};
    // Each pair of /Decode is taken on its own, and one that holds a non-number keeps the range
    // found so far. A reversed pair such as 1 0 is kept reversed, which inverts the samples when
    // they are read.
    if (decode.isArray() && decode.getArrayNItems() >= 2 * n)
        for (int i = 0; i < n; ++i)
            if (decode.getArrayItem(2 * i).isNumber() && decode.getArrayItem(2 * i + 1).isNumber())
                ranges[size_t(i)] = {decode.getArrayItem(2 * i).getNumericValue(),
                                     decode.getArrayItem(2 * i + 1).getNumericValue()};
    return ranges;
}

// Scales a value linearly into a byte and clamps it: 0 in the range -100..100 gives 0.5, then
// 127.5, which rounds to 128. An empty or reversed range and a value that is not finite give 0.
uint8_t ToByte(double v, double lo, double hi) {
    const double t = hi > lo ? (v - lo) / (hi - lo) : 0.0;
    return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * 255.0));
}

// The values of an 8-bit sample of the target space.
std::vector<uint8_t> TargetBytes(const GOColorSpaceResource& target, const std::vector<double>& values) {
    // No /Decode is passed because the new samples are written for the target's default ranges.
    // Missing values count as 0.0 and surplus ones are dropped.
    const auto ranges = SampleRanges(target, QPDFObjectHandle());
    std::vector<uint8_t> out(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
        out[i] = ToByte(i < values.size() ? values[i] : 0.0, ranges[i].first, ranges[i].second);
    return out;
}
}  // namespace

GOVChangeColorRemap::GOVChangeColorRemap()
    : GOVChangeColorRemap(GTable<GOVColorRemapData*>(), kConvertContentAndImages) {}

GOVChangeColorRemap::GOVChangeColorRemap(const GTable<GOVColorRemapData*>& table, ConvertState state)
    : GOVChangeColorRemap(kGOVActionChangeColorRemap, kStrTitleChangeColorRemap, table, state) {}

GOVChangeColorRemap::GOVChangeColorRemap(long id, long titleStringID, const GTable<GOVColorRemapData*>& table,
                                         ConvertState state)
    : GOVDefaultChange(id, 1, titleStringID, kGOVFixFindings), fState(state) {
    // The entries are copied by value, so the table's objects need not outlive this visitor. Null
    // pointers are skipped.
    for (const GOVColorRemapData* entry : table)
        if (entry) fEntries.push_back(*entry);
}

// Only the settings are copied. Converters, finished sets and failure state belong to one run, so
// a copy starts without them and builds its own on its first visit.
GOVChangeColorRemap::GOVChangeColorRemap(const GOVChangeColorRemap& other)
    : GOVDefaultChange(other), fEntries(other.fEntries), fState(other.fState) {}

GOVChangeColorRemap::~GOVChangeColorRemap() = default;

// The finished sets are keyed by object numbers, which mean something only within one document.
// Entries left from another run would make unrelated objects look finished.
void GOVChangeColorRemap::StartProcessing() {
    fContentConverter = std::make_unique<GOVColorRemapConverter>(GCColorManipulationEnums::kCategoryContent);
    fImageConverter = std::make_unique<GOVColorRemapConverter>(GCColorManipulationEnums::kCategoryImages);
    fDoneImages.clear();
    fDoneStreams.clear();
    fFormPages.clear();
    fFailure = nullptr;
}

// Dropping the converters also rearms the check in the Visit methods, so a later visit without
// StartProcessing begins with clean state.
void GOVChangeColorRemap::StopProcessing() {
    fContentConverter.reset();
    fImageConverter.reset();
    fDoneImages.clear();
    fDoneStreams.clear();
    fFormPages.clear();
    fFailure = nullptr;
}

// The two value names must stay the same as those LogChanged fills in.
void GOVChangeColorRemap::LogConfiguration() {
    GOVNewConfiguration(*this, kStrColorRemapped, {"ColorSpace", "NewColorSpace"});
}

void GOVChangeColorRemap::Fail(const GString& reason) {
    GrNamedValues values;
    GrSetNamedValue(values, "Reason", GrValue(reason));
    GOVLogFixFailure(*this, fFailure, kStrColorNotRemapped, values);
}

// Turns an exception from a step into a logged failure, so that the run goes on with the next
// object. Nothing is rolled back: whatever the step finished before it threw stays changed and
// stays listed in its ChangedSpaces.
template <class Step>
void GOVChangeColorRemap::FailOnError(Step step) {
    try {
        step();
    } catch (const GException& e) {
        Fail(e.GetDescription());
    } catch (const std::exception& e) {
        Fail(GString(e.what()));
    }
}

// Keeps two parallel lists, so the first name in one belongs to the first in the other. Remapping
// a fill and a stroke from RGB to CMYK gives two names on each side, separated by commas.
void GOVChangeColorRemap::ChangedSpaces::Add(const GString& from, const GString& to) {
    if (!before.IsEmpty()) {
        before += GString(", ");
        after += GString(", ");
    }
    before += from;
    after += to;
    reported = true;
}

// Depends on reported, not on any: an element in which only unpainted colours were remapped is
// changed but produces no log entry.
void GOVChangeColorRemap::LogChanged(const ChangedSpaces& changed) {
    if (!changed.reported) return;
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(changed.before));
    GrSetNamedValue(values, "NewColorSpace", GrValue(changed.after));
    LogCurrentObject(values);
}

// A form used on several pages is handled only for the page that meets it first. The walk goes
// outwards through nested forms, since an enclosing form may be the shared one.
bool GOVChangeColorRemap::InFormOfEarlierPage(const GOContentObject& object) {
    const long page = GetRunScope() ? GetRunScope()->GetCurrentObject().pageIndex : -1;
    const GOContentObject* current = &object;
    while (GOContent* content = current->GetParentContent()) {
        auto* formContent = dynamic_cast<GOFormContent*>(content);
        if (!formContent || !formContent->GetForm()) break;
        const QPDFObjGen form = formContent->GetForm()->GetStream().getObjGen();
        // emplace stores the page only if the form is not yet known and otherwise returns the
        // older entry. A form first met on page 0 yields 0 when page 3 asks, so its objects are
        // skipped there; further objects on page 0 still pass.
        if (fFormPages.emplace(form, page).first->second != page) return true;
        current = formContent->GetForm();
    }
    return false;
}

void GOVChangeColorRemap::Visit(GOContentObject& object) {
    if (fEntries.empty()) return;
    if (!fContentConverter) StartProcessing();
    if (InFormOfEarlierPage(object)) return;
    // Declared outside the guarded step so that changes made before an exception are still marked
    // and logged, for example a pattern's shading that was converted before the stroke colour
    // failed.
    ChangedSpaces changed;
    FailOnError([&] { RemapObject(object, changed); });
    if (changed.any) {
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    }
    LogChanged(changed);
}

void GOVChangeColorRemap::Visit(GOAnnotation& annotation) {
    if (fEntries.empty()) return;
    if (!fContentConverter) StartProcessing();
    // Every appearance stream of the annotation (all kinds, all states), each once.
    std::vector<QPDFObjectHandle> streams;
    const GADict appearances = annotation.GetAppearanceDict();
    if (!appearances.IsValid()) return;
    // Each kind holds either one stream or a dictionary with a stream per state. Streams shared
    // between kinds or states may be listed twice here; RemapContentStream skips the repeat.
    for (const char* kind : {"/N", "/R", "/D"}) {
        QPDFObjectHandle entry = appearances.GetHandle().getKey(kind);
        if (entry.isStream())
            streams.push_back(entry);
        else if (entry.isDictionary())
            for (const std::string& state : entry.getKeys())
                if (entry.getKey(state).isStream()) streams.push_back(entry.getKey(state));
    }
    // A printed annotation's normal appearance is part of the page's content as the run
    // read it: its objects are remapped as content objects, not here.
    std::set<QPDFObjGen> shownAsContent;
    if (GOVRunScope* scope = GetRunScope())
        if (GOPageContent* content = scope->GetObjects().GetPageContent())
            for (size_t i = 0; i < content->GetAppearanceCount(); ++i)
                shownAsContent.insert(content->GetAppearance(i)->GetStream().getObjGen());
    ChangedSpaces changed;
    for (QPDFObjectHandle stream : streams) {
        if (stream.isIndirect() && shownAsContent.count(stream.getObjGen())) continue;
        // Guarded per stream, so a failure in one appearance does not keep the others from being
        // remapped.
        FailOnError([&] { RemapContentStream(stream, changed); });
    }
    // The page is not marked as changed here, because RemapContentStream has already written the
    // appearance streams back itself.
    LogChanged(changed);
}

namespace {
// Gives a content object (image or shading) the colour space its dictionary now names, after
// a conversion changed it; an object whose space cannot be read keeps the one it has.
template <class Object>
void RereadColorSpace(Object& object, QPDFObjectHandle resource) {
    QPDFObjectHandle dict = resource.isStream() ? resource.getDict() : resource;
    if (!dict.isDictionary() || !dict.hasKey("/ColorSpace")) return;
    try {
        // If Create throws, SetColorSpace is not reached and the object is left as it was.
        object.SetColorSpace(GOColorSpaceResource::Create(dict.getKey("/ColorSpace")));
    } catch (const GException&) {
    }
}
}  // namespace

void GOVChangeColorRemap::RemapObject(GOContentObject& object, ChangedSpaces& changed) {
    if (auto* image = dynamic_cast<GOImageInterface*>(&object)) {
        // An image mask has no colours of its own; it is painted with the current fill colour,
        // which is dealt with as an element colour below.
        if (!image->IsImageMask() && fState == kConvertContentAndImages) {
            if (auto* xobject = dynamic_cast<GOImageXObject*>(image)) {
                RemapImage(*xobject, changed);
                // The visitors after this one (the checks of the same run among them) see the
                // image's colour space as it is now, also where the image is placed again.
                if (fDoneImages.count(xobject->GetStream().getObjGen()))
                    RereadColorSpace(*xobject, xobject->GetStream());
            } else if (image->GetColorSpace() && fImageConverter->RemapImageSpace(fEntries, image->GetColorSpace()))
                Fail(GString("inline images are not converted"));
        }
    }
    if (auto* shading = dynamic_cast<GOShading*>(&object)) {
        RemapShading(shading->GetShading(), changed);
        // The visitors after this one (the checks of the same run among them) see the
        // shading's colour space as it is now.
        RereadColorSpace(*shading, shading->GetShading());
    }
    // Not an alternative to the branches above: an image or shading that is also an element
    // carries a graphics state whose colours are remapped too.
    if (auto* element = dynamic_cast<GOElement*>(&object)) RemapElement(*element, changed);
}

// A direct object may have no owning document, in which case the document of the run stands in.
// The result is null when there is neither, and callers must check for that.
QPDF* GOVChangeColorRemap::OwnerOf(QPDFObjectHandle object) const {
    if (QPDF* owner = object.getOwningQPDF()) return owner;
    GODocument* document = GetRunScope() ? GetRunScope()->GetDocument() : nullptr;
    return document ? &document->GetGADoc().GetQPDF() : nullptr;
}

// Called only for colours the element paints with. The pattern's shading or stream is edited in
// place, so the change reaches each use of that resource, and this happens even if the element's
// own colour specification stays the same.
void GOVChangeColorRemap::RemapPattern(const GOElement& element, const GOColorSpec& color, ChangedSpaces& changed) {
    QPDFObjectHandle pattern = color.GetPattern();
    if (!pattern.isInitialized() || pattern.isNull()) return;
    QPDFObjectHandle shading = color.GetPatternShading();
    if (shading.isInitialized() && !shading.isNull()) {
        RemapShading(shading, changed);
        return;
    }
    // A coloured tiling pattern has a content of its own; an uncoloured one takes its colour
    // from where it is used. A cell read with the page's content is visited as objects of its
    // own (and written back with the page).
    if (!pattern.isStream() || !pattern.getDict().getKey("/PaintType").isInteger() ||
        pattern.getDict().getKey("/PaintType").getIntValue() != 1 || CellReadWithContent(element, pattern))
        return;
    RemapContentStream(pattern, changed);
}

// Matches the pattern by object number among the resource forms of the content that holds the
// element. Recursive cells and cells without content do not count, so they are left to
// RemapContentStream; an element without parent content gives false.
bool GOVChangeColorRemap::CellReadWithContent(const GOElement& element, QPDFObjectHandle pattern) {
    const GOContent* content = element.GetParentContent();
    for (size_t i = 0; content && i < content->GetResourceFormCount(); ++i) {
        const GOForm* cell = content->GetResourceForm(i);
        if (cell->IsPatternCell() && !cell->IsRecursive() && cell->GetContent() &&
            cell->GetStream().getObjGen() == pattern.getObjGen())
            return true;
    }
    return false;
}

void GOVChangeColorRemap::RemapContentStream(QPDFObjectHandle stream, ChangedSpaces& changed) {
    // The stream is recorded before it is interpreted, so a pattern whose content paints with that
    // same pattern ends the recursion here. A stream that failed is not tried again either.
    if (!fDoneStreams.insert(stream.getObjGen()).second) return;
    GOForm form(GOGraphicState::GetDefault(), stream, std::string());
    GOContentInterpreter().InterpretForm(form, QPDFObjectHandle());
    if (!form.GetContent()) return;
    std::vector<GOContentObject*> objects;
    GOVDocModelAccess::FlattenContent(*form.GetContent(), objects);
    // A GException costs only the object that raised it, and the rest are still remapped and
    // saved. Other exceptions leave the method before the save and are logged by the caller's
    // FailOnError.
    for (GOContentObject* object : objects) {
        try {
            RemapObject(*object, changed);
        } catch (const GException& e) {
            Fail(e.GetDescription());
        }
    }
    if (form.GetContent()->IsChanged()) GOContentWriter::SaveForm(form, QPDFObjectHandle());
}

// Keeps the shading's geometry and replaces its colour function: the old function is sampled over
// its domain, each result is converted, and the samples become a new function in the target space.
// Everything that can fail on the colours runs before /ColorSpace and /Function are replaced, so a
// failed shading keeps its old pair.
void GOVChangeColorRemap::RemapShading(QPDFObjectHandle shading, ChangedSpaces& changed) {
    if (!shading.isDictionary() && !shading.isStream()) return;
    // Only indirect shadings are recorded. Direct ones have no object number of their own, so the
    // first would block all the others.
    if (shading.isIndirect() && !fDoneStreams.insert(shading.getObjGen()).second) return;
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    const std::shared_ptr<GOColorSpaceResource> space = GOColorSpaceResource::Create(dict.getKey("/ColorSpace"));
    // A null target means that no entry applies to this space, which is not a failure.
    const std::shared_ptr<GOColorSpaceResource> target = fContentConverter->RemapImageSpace(fEntries, space);
    if (!target) return;
    // Mesh shadings may store colours in their vertex data instead of using a function; there is
    // then nothing to sample.
    QPDFObjectHandle function = dict.getKey("/Function");
    if (!function.isDictionary() && !function.isStream() && !function.isArray())
        throw GException(kGErrBadArgument, GString("shadings with colours at their vertices are not converted"));
    QPDF* owner = OwnerOf(shading);
    if (!owner) throw GException(kGErrBadArgument, GString("shading of no document"));
    // The domain the function is sampled over: the shading's for function-based shadings,
    // else the function's own.
    const long type = dict.getKey("/ShadingType").isInteger() ? long(dict.getKey("/ShadingType").getIntValue()) : 0;
    const int inputs = type == 1 ? 2 : 1;
    // /Function may be an array with one function per component. The domain of the first is used
    // for all of them.
    QPDFObjectHandle first = function.isArray() && function.getArrayNItems() > 0 ? function.getArrayItem(0) : function;
    QPDFObjectHandle domainObject =
        type == 1 ? dict.getKey("/Domain") : (first.isStream() ? first.getDict() : first).getKey("/Domain");
    // The default is 0 to 1 per input, and a bound that is not a number keeps its default.
    std::vector<double> domain = inputs == 2 ? std::vector<double>{0, 1, 0, 1} : std::vector<double>{0, 1};
    if (domainObject.isArray() && domainObject.getArrayNItems() >= 2 * inputs)
        for (int i = 0; i < 2 * inputs; ++i)
            if (domainObject.getArrayItem(i).isNumber())
                domain[size_t(i)] = domainObject.getArrayItem(i).getNumericValue();
    const int samples = inputs == 2 ? 32 : 256;
    const auto ranges = SampleRanges(*target, QPDFObjectHandle());
    std::string data;
    std::vector<double> in(static_cast<size_t>(inputs), 0.0), out;
    // The first input runs fastest, the order in which a sampled function stores its table. With
    // one input the outer loop runs once, giving 256 samples; with two there are 32 by 32, or
    // 1024.
    for (int j = 0; j < (inputs == 2 ? samples : 1); ++j) {
        for (int i = 0; i < samples; ++i) {
            // Dividing by samples - 1 puts the last sample exactly on the end of the domain: over
            // 0..1, index 51 gives 0.2 and index 255 gives 1.
            in[0] = domain[0] + (domain[1] - domain[0]) * i / (samples - 1);
            if (inputs == 2) in[1] = domain[2] + (domain[3] - domain[2]) * j / (samples - 1);
            if (!GOColorFunction::Evaluate(function, in, out))
                throw GException(kGErrBadArgument, GString("the shading's function cannot be evaluated"));
            const std::vector<double> values = fContentConverter->ConvertValues(*space, out, *target);
            for (size_t c = 0; c < ranges.size(); ++c) {
                const auto& r = ranges[c];
                const double t =
                    r.second > r.first ? ((c < values.size() ? values[c] : 0.0) - r.first) / (r.second - r.first) : 0.0;
                // Samples are 16 bits with the high byte first: 0.5 becomes 32767.5, rounds to
                // 32768 and is stored as the bytes 0x80 0x00.
                const long v = std::lround(std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * 65535.0);
                data.push_back(char(v >> 8));
                data.push_back(char(v & 0xff));
            }
        }
    }
    QPDFObjectHandle sampled = QPDFObjectHandle::newStream(owner, data);
    QPDFObjectHandle fd = sampled.getDict();
    auto numbers = [](const std::vector<double>& values) {
        auto a = QPDFObjectHandle::newArray();
        for (double v : values) a.appendItem(QPDFObjectHandle::newReal(v, 6));
        return a;
    };
    std::vector<double> range;
    // The samples were scaled by these same ranges, so a reader that maps them back over /Range
    // recovers the converted values.
    for (const auto& r : ranges) range.insert(range.end(), {r.first, r.second});
    fd.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(0));
    fd.replaceKey("/Domain", numbers(domain));
    fd.replaceKey("/Range", numbers(range));
    // Must agree with the sample counts used in the loops above, or the table would be read with
    // the wrong layout.
    fd.replaceKey("/Size", inputs == 2 ? QPDFObjectHandle::parse("[32 32]") : QPDFObjectHandle::parse("[256]"));
    fd.replaceKey("/BitsPerSample", QPDFObjectHandle::newInteger(16));
    // The background is given in the shading's colour space, so it has to be converted along with
    // the function.
    QPDFObjectHandle background = dict.getKey("/Background");
    if (background.isArray()) {
        std::vector<double> values;
        for (int i = 0; i < background.getArrayNItems(); ++i)
            values.push_back(background.getArrayItem(i).isNumber() ? background.getArrayItem(i).getNumericValue()
                                                                   : 0.0);
        dict.replaceKey("/Background", numbers(fContentConverter->ConvertValues(*space, values, *target)));
    }
    // Space and function change together, because the new function returns as many values as the
    // target has components.
    dict.replaceKey("/ColorSpace", SpaceObject(*target));
    dict.replaceKey("/Function", sampled);
    GADoc::FromQPDF(owner).SetDirty();
    changed.Add(GOColorSpaceSupport::GetShortColorSpaceName(*space, false),
                GOColorSpaceSupport::GetShortColorSpaceName(*target, false));
    changed.any = true;
}

void GOVChangeColorRemap::RemapElement(GOElement& element, ChangedSpaces& changed) {
    // The colours the element paints with; the others are remapped as well, so that no
    // colour of a remapped kind is left in the content, but they are not reported.
    const GOGraphicState& state = element.GetGraphicState();
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    // A colour that is painted lets its exception through to be logged. For an unused colour the
    // failure is swallowed and the old colour stays, since nothing visible depends on it.
    auto remap = [this](const GOColorSpec& color, bool used, GOColorSpec& out) {
        if (used) return fContentConverter->Remap(fEntries, color, out);
        try {
            return fContentConverter->Remap(fEntries, color, out);
        } catch (const GException&) {
            return false;
        }
    };
    // Patterns come first because they can change while the colours themselves do not, in which
    // case the method returns early below.
    if (fill) RemapPattern(element, state.GetFillColor(), changed);
    if (stroke) RemapPattern(element, state.GetStrokeColor(), changed);
    GOColorSpec newFill, newStroke;
    // Both colours are converted before either is set, so a failing stroke colour leaves the fill
    // colour untouched as well.
    const bool fillChanged = remap(state.GetFillColor(), fill, newFill);
    const bool strokeChanged = remap(state.GetStrokeColor(), stroke, newStroke);
    if (!fillChanged && !strokeChanged) return;
    // The old names have to be read before the edit below replaces the colours.
    if (fillChanged && fill) changed.Add(SpaceName(state.GetFillColor()), SpaceName(newFill));
    if (strokeChanged && stroke) changed.Add(SpaceName(state.GetStrokeColor()), SpaceName(newStroke));
    GOGraphicState& edit = element.EditGraphicState();
    if (fillChanged) edit.SetFillColor(newFill);
    if (strokeChanged) edit.SetStrokeColor(newStroke);
    changed.any = true;
}

void GOVChangeColorRemap::RemapImage(GOImageXObject& image, ChangedSpaces& changed) {
    const std::shared_ptr<GOColorSpaceResource>& space = image.GetColorSpace();
    if (!space) return;
    QPDFObjectHandle stream = image.GetStream();
    if (fDoneImages.count(stream.getObjGen())) return;
    std::shared_ptr<GOColorSpaceResource> target = fImageConverter->RemapImageSpace(fEntries, space);
    if (!target) return;
    // Recorded before the conversion, so an image that fails is reported at its first placement
    // and not again at each further one.
    fDoneImages.insert(stream.getObjGen());
    QPDFObjectHandle dict = stream.getDict();
    GADoc doc = GADoc::FromQPDF(stream.getOwningQPDF());

    if (space->GetType() == T::eIndexed) {
        // The lookup table is converted; the samples stay indices.
        const std::shared_ptr<GOColorSpaceResource>& base = space->GetBaseSpace();
        const int n = base->GetNumComponents();
        const long entries = long(space->GetHiVal()) + 1;
        std::string lookup;
        for (long i = 0; i < entries; ++i) {
            // A lookup table shorter than its highest index needs ends the loop early: with 3
            // components and 20 bytes, entries 0 to 5 are converted and entry 6 would need 21
            // bytes.
            if (size_t(i + 1) * size_t(n) > space->GetLookup().size()) break;
            const std::vector<double> values = fImageConverter->ConvertValues(*space, {double(i)}, *target);
            for (uint8_t b : TargetBytes(*target, values)) lookup.push_back(char(b));
        }
        auto indexed = QPDFObjectHandle::newArray();
        indexed.appendItem(QPDFObjectHandle::newName("/Indexed"));
        indexed.appendItem(SpaceObject(*target));
        // The highest index follows from the bytes actually written: 1024 bytes for a 4-component
        // target give 1024 / 4 - 1 = 255.
        indexed.appendItem(QPDFObjectHandle::newInteger(long(lookup.size()) / target->GetNumComponents() - 1));
        indexed.appendItem(QPDFObjectHandle::newString(lookup));
        dict.replaceKey("/ColorSpace", indexed);
    } else {
        GAStream gaStream{GAObject(doc, stream)};
        GAImageSamples decoded = GAImageSupport::DecodeImage(gaStream);
        const GAImageGeometry& g = decoded.geometry;
        const int nIn = space->GetNumComponents();
        const int bpc = g.bitsPerComponent;
        if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
            throw GException(kGErrBadArgument, GString("images of this bit depth are not converted"));
        // The sample reader below does no bounds checks and relies on this test of component count
        // and data size.
        if (g.components != nIn || decoded.samples.GetSize() < g.GetDataSize())
            throw GException(kGErrBadArgument, GString("the image data do not fill the image"));
        // Colour-key masks name sample values of the old space, which the new samples lose.
        if (dict.getKey("/Mask").isArray())
            throw GException(kGErrBadArgument, GString("images with colour-key masks are not converted"));
        // The old /Decode is worked into the converted values here, which is why the key is
        // removed once the new samples are in place.
        const auto ranges = SampleRanges(*space, dict.getKey("/Decode"));
        const int nOut = target->GetNumComponents();
        const size_t rowBytes = g.GetRowSize();
        const double maxSample = double((1u << bpc) - 1);
        const auto* in = reinterpret_cast<const uint8_t*>(decoded.samples.GetData());
        // Reads one component; index counts components within the row, and rows start on a byte
        // boundary. With 2 bits per component, index 5 starts at bit 10, so byte 1 is shifted
        // right by 4 and masked with 3.
        auto sample = [&](long y, size_t index) -> uint32_t {
            const uint8_t* row = in + size_t(y) * rowBytes;
            if (bpc == 8) return row[index];
            if (bpc == 16) return uint32_t(row[2 * index]) << 8 | row[2 * index + 1];
            const size_t bit = index * size_t(bpc);
            return (row[bit / 8] >> (8 - bpc - int(bit % 8))) & ((1u << bpc) - 1);
        };
        // One colour transform for the whole image where the colour library can make one,
        // else colour by colour.
        std::string out;
        // The direct route takes raw 8-bit samples, so a /Decode array rules it out. Bytes beyond
        // the computed image size are cut off first.
        const bool whole = bpc == 8 && !dict.getKey("/Decode").isArray() &&
                           fImageConverter->ConvertImageSamples(
                               *space, decoded.samples.Str().substr(0, g.GetDataSize()), *target, out);
        if (!whole) {
            out.assign(size_t(g.width) * size_t(g.height) * size_t(nOut), '\0');
            // Converted colours are kept by their raw sample values, two bytes per component, so
            // each distinct colour goes through the converter once.
            std::unordered_map<std::string, std::vector<uint8_t>> cache;
            std::vector<double> values(static_cast<size_t>(nIn), 0.0);
            std::string key(size_t(nIn) * 2, '\0');
            size_t at = 0;
            for (long y = 0; y < g.height; ++y) {
                for (long x = 0; x < g.width; ++x) {
                    for (int c = 0; c < nIn; ++c) {
                        const uint32_t v = sample(y, size_t(x) * size_t(nIn) + size_t(c));
                        key[size_t(2 * c)] = char(v >> 8);
                        key[size_t(2 * c + 1)] = char(v & 0xff);
                    }
                    auto it = cache.find(key);
                    if (it == cache.end()) {
                        for (int c = 0; c < nIn; ++c) {
                            const double s =
                                (uint8_t(key[size_t(2 * c)]) << 8 | uint8_t(key[size_t(2 * c + 1)])) / maxSample;
                            const auto& r = ranges[size_t(c)];
                            // A 4-bit sample of 5 gives 5 / 15, or about 0.33 in the range 0..1;
                            // with a /Decode pair of 1 0 it becomes about 0.67.
                            values[size_t(c)] = r.first + s * (r.second - r.first);
                        }
                        it = cache
                                 .emplace(key,
                                          TargetBytes(*target, fImageConverter->ConvertValues(*space, values, *target)))
                                 .first;
                    }
                    std::copy(it->second.begin(), it->second.end(), out.begin() + std::ptrdiff_t(at));
                    at += size_t(nOut);
                }
            }
        }
        // The dictionary is touched only after all samples are converted, so an exception up to
        // this point leaves the image as it was. The new samples always have 8 bits, whatever the
        // depth before.
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        dict.replaceKey("/ColorSpace", SpaceObject(*target));
        dict.removeKey("/Decode");
        gaStream.SetData(GBuffer(out), GAFilterTable{GAFlateFilter()});
    }
    doc.SetDirty();
    changed.Add(GOColorSpaceSupport::GetShortColorSpaceName(*space, false),
                GOColorSpaceSupport::GetShortColorSpaceName(*target, false));
}

void GOVChangeColorRemap::SaveSelf(GOVisitorSettings& settings) const {
    GOPDFDict& dict = settings.GetDict();
    dict.PutInteger(kKeyConvertState, fState);
    GAArray entries(settings.GetDoc());
    // Each entry writes itself into a dictionary of its own, and the array keeps the entries in
    // their present order.
    for (const GOVColorRemapData& entry : fEntries) {
        GOPDFDict e(settings.GetDoc());
        entry.Save(e);
        entries.Append(e);
    }
    dict.Put(kKeyEntries, entries);
}

void GOVChangeColorRemap::LoadSelf(const GOVisitorSettings& settings) {
    const GOPDFDict& dict = settings.GetDict();
    // Starts from the current state, so settings without this key leave it unchanged.
    long state = fState;
    dict.GetInteger(kKeyConvertState, state);
    fState = ConvertState(state);
    GAArray entries;
    // Without a stored array the present entries stay; with one they are replaced as a whole, not
    // added to.
    if (!dict.GetArray(kKeyEntries, entries)) return;
    fEntries.clear();
    for (size_t i = 0; i < entries.GetSize(); ++i) {
        GADict e;
        // Array items that are not dictionaries are passed over, so the rest still load.
        if (!entries.GetDict(i, e)) continue;
        GOVColorRemapData entry;
        entry.Load(GOPDFDict(e));
        fEntries.push_back(entry);
    }
}
