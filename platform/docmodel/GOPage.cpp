/*
 * Reads and changes one page through its dictionary: boxes, rotation, resources, annotations and
 * content. Lookups of inheritable entries climb the page tree, while changes are written to the
 * page's own dictionary. The page boxes build on each other, from media box to crop box to the
 * rest, and the page matrix builds on the crop box and the rotation. Content is interpreted on
 * first request and kept; methods that replace the streams or remove a set of annotations clear
 * what was kept.
 */
#include "GOPage.h"

#include "GLookupTable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GADocioErrors.h"
#include "GOAnnotation.h"
#include "GODocErrors.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GODocChange.h"
#include "GOPageSignature.h"

namespace {
// Inheritance chains longer than this are damaged or hostile.
constexpr int kMaxTreeDepth = 64;
// US Letter, 8.5 by 11 inches at 72 units per inch, stands in for a media box that is missing or
// unusable.
const GRect kLetter(0, 0, 612, 792);

// The type of a handle as the GA layer tells it: an object that cannot be read has none.
qpdf_object_type_e TypeOf(QPDFObjectHandle& h) {
    if (!h.isInitialized()) return ::ot_uninitialized;
    try {
        return h.getTypeCode();
    } catch (...) {
        // A damaged object thus counts as absent, and the callers fall back to their defaults.
        return ::ot_uninitialized;
    }
}

// An entry of the dictionary itself, or an uninitialized handle when it has none (asked with
// hasKey first: a missing key costs the library a described null object).
QPDFObjectHandle OwnEntry(QPDFObjectHandle& dict, const std::string& key) {
    return dict.hasKey(key) ? dict.getKey(key) : QPDFObjectHandle();
}

// An entry of the page or, when the page has none, of the nearest page tree node above it that
// has one (a null value counts as none); the PDF null when no node has it. Read straight from
// the library's handles: the page boxes are asked for many times per page, and the GA
// wrappers cost most of that. `key` is spelled as the library spells keys ("/MediaBox").
QPDFObjectHandle InheritedValue(QPDFObjectHandle node, const std::string& key) {
    static const std::string kParent("/Parent");
    // Room for one number per level is enough, since each pass of the loop adds at most one.
    int seen[kMaxTreeDepth];
    int count = 0;
    for (int depth = 0; depth < kMaxTreeDepth && node.isInitialized(); ++depth) {
        if (node.hasKey(key)) return node.getKey(key);
        if (node.isIndirect()) {
            const int number = node.getObjectID();
            // A node met twice means that the parents form a loop. Direct nodes have no number to
            // compare, so for them the depth limit alone ends the walk.
            if (std::find(seen, seen + count, number) != seen + count) break;
            seen[count++] = number;
        }
        QPDFObjectHandle parent = OwnEntry(node, kParent);
        if (TypeOf(parent) != ::ot_dictionary) break;
        node = parent;
    }
    return QPDFObjectHandle::newNull();
}

// A box array: four finite numbers.
bool ReadBoxValue(QPDFObjectHandle value, GRect& out) {
    if (TypeOf(value) != ::ot_array) return false;
    if (value.getArrayNItems() != 4) return false;
    // The output is written only once all four numbers have passed, so a failed read leaves the
    // caller's rectangle as it was.
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = value.getArrayItem(i);
        const qpdf_object_type_e type = TypeOf(item);
        if (type != ::ot_integer && type != ::ot_real) return false;
        v[i] = item.getNumericValue();
        if (!std::isfinite(v[i])) return false;
    }
    out = GRect(v[0], v[1], v[2], v[3]);
    return true;
}

// The page box keys as the library spells them.
const std::string& PDFKeyOf(long type) {
    // Indexed by the distance from kMediaBox, so the order here has to follow the values of the
    // box constants.
    static const std::string kKeys[] = {"/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"};
    GOPage::GetPageBoxKey(type);  // raises for a type that is no box
    return kKeys[type - GOPage::kMediaBox];
}

// A box of the page's default user space in the given coordinate system.
GRect BoxInSpace(const GOPage& page, const GRect& box, long coordinateSystem) {
    switch (coordinateSystem) {
        case GOPage::kUserUnitSpace: {
            // A box 612 units wide with a user unit of 2 becomes 1224 wide.
            const double u = page.GetUserUnit();
            return GRect(box.left * u, box.bottom * u, box.right * u, box.top * u);
        }
        case GOPage::kRotatedPageSpace:
            // GetPageMatrix calls GetPageBox with its default coordinate system; that default must
            // not be the rotated space, or the two would call each other without end.
            return page.GetPageMatrix().Transform(box);
        default:
            return box;
    }
}
}  // namespace

GOPage::GOPage(GODocument* document, const GADict& pageDict) : fDocument(document), fPage(pageDict) {
    // Refused here so that the other methods can rely on a valid dictionary.
    if (!fPage.IsValid()) throw GException(kGOErrBadPage, {GString("no page dictionary")});
}

long GOPage::GetPageIndex() const {
    // A page made without a document has no index and gives -1.
    return fDocument ? fDocument->GetPageIndex(*this) : -1;
}

const char* GOPage::GetPageBoxKey(long type) {
    static const std::pair<long, const char*> kKeys[] = {
        {kMediaBox, "MediaBox"}, {kCropBox, "CropBox"}, {kBleedBox, "BleedBox"},
        {kTrimBox, "TrimBox"},   {kArtBox, "ArtBox"},
    };
    if (const auto* row = GLookupRow(kKeys, type)) return row->second;
    throw GException(kGOErrPageBoxType, {GString(type)});
}

GAObject GOPage::GetInherited(const char* key) const {
    QPDFObjectHandle value =
        GADocioGuard([&] { return InheritedValue(fPage.GetHandle(), "/" + std::string(key)); });
    if (value.isNull()) return GAObject::Null();
    return GAObject(fPage.GetDoc(), value);
}

bool GOPage::ReadBox(const GAObject& value, GRect& out) const {
    if (!value.IsArray()) return false;
    std::vector<double> v;
    if (!GAArray(value).GetReals(v) || v.size() != 4) return false;
    for (double d : v)
        if (!std::isfinite(d)) return false;
    out = GRect(v[0], v[1], v[2], v[3]);
    return true;
}

GRect GOPage::GetMediaBoxInDefaultSpace() const {
    GRect media;
    const bool read = GADocioGuard([&] { return ReadBoxValue(InheritedValue(fPage.GetHandle(), "/MediaBox"), media); });
    // An empty box is replaced as well, because clipping the other boxes to it would leave nothing
    // of them.
    if (!read || media.IsEmpty()) media = kLetter;
    return media;
}

bool GOPage::HasPageBox(long type) const {
    GRect r;
    const std::string& key = PDFKeyOf(type);
    return GADocioGuard([&] {
        QPDFObjectHandle page = fPage.GetHandle();
        // Only the media and crop boxes are inheritable in PDF; the other three count only when
        // the page itself has them.
        return ReadBoxValue((type == kMediaBox || type == kCropBox) ? InheritedValue(page, key) : OwnEntry(page, key), r);
    });
}

GRect GOPage::GetPageBox(long type, bool statedOnly, long coordinateSystem) const {
    const std::string& key = PDFKeyOf(type);
    QPDFObjectHandle page = fPage.GetHandle();
    GRect box;
    // Stated boxes come back as found, without defaults or clipping; a missing or malformed one
    // gives an empty rectangle.
    if (statedOnly) {
        const bool read = GADocioGuard([&] {
            return ReadBoxValue((type == kMediaBox || type == kCropBox) ? InheritedValue(page, key) : OwnEntry(page, key), box);
        });
        if (!read) return GRect();
    } else {
        const GRect media = GetMediaBoxInDefaultSpace();
        if (type == kMediaBox) return BoxInSpace(*this, media, coordinateSystem);
        GRect crop;
        if (!GADocioGuard([&] { return ReadBoxValue(InheritedValue(page, "/CropBox"), crop); })) crop = media;
        // Clips to the media box: with media 0 0 612 792, a crop box of -10 -10 600 800 becomes 0
        // 0 600 792.
        crop = crop.Intersection(media);
        switch (type) {
            case kCropBox:
                box = crop;
                break;
            default:
                // Bleed, trim and art boxes default to the crop box, but are clipped to the media
                // box, so a stated one may reach beyond the crop box.
                if (!GADocioGuard([&] { return ReadBoxValue(OwnEntry(page, key), box); })) box = crop;
                box = box.Intersection(media);
                break;
        }
    }
    return BoxInSpace(*this, box, coordinateSystem);
}

// Applies the defaults and clipping of GetPageBox in default user space, but reads the media and
// crop boxes once for all five results.
void GOPage::GetPageBoxes(GRect (&boxes)[5]) const {
    QPDFObjectHandle page = fPage.GetHandle();
    const GRect media = GetMediaBoxInDefaultSpace();
    GRect crop;
    if (!GADocioGuard([&] { return ReadBoxValue(InheritedValue(page, "/CropBox"), crop); })) crop = media;
    crop = crop.Intersection(media);
    boxes[kMediaBox - kMediaBox] = media;
    boxes[kCropBox - kMediaBox] = crop;
    for (long type : {kBleedBox, kTrimBox, kArtBox}) {
        GRect box;
        if (!GADocioGuard([&] { return ReadBoxValue(OwnEntry(page, PDFKeyOf(type)), box); })) box = crop;
        boxes[type - kMediaBox] = box.Intersection(media);
    }
}

void GOPage::SetPageBox(long type, const GRect& box) {
    // Goes into the page's own dictionary, where it hides an inherited box without changing other
    // pages.
    fPage.Put(GetPageBoxKey(type), GAArray::FromReals(fPage.GetDoc(), {box.left, box.bottom, box.right, box.top}));
}

void GOPage::RemovePageBox(long type) {
    // Removing an own crop box lets an inherited one take effect again.
    if (type == kMediaBox) throw GException(kGOErrPageBoxType, {GString("MediaBox cannot be removed")});
    fPage.Remove(GetPageBoxKey(type));
}

long GOPage::GetRotation() const {
    GAObject r = GetInherited("Rotate");
    if (!r.IsNumber()) return 0;
    const double value = r.GetReal();
    // Tested before the cast, as converting a floating-point value that does not fit in a long is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
    // Rounds down to a quarter turn, then wraps into 0 to 3: 450 gives 5, then 1, so 90; -90 gives
    // -1, then 3, so 270.
    long quarters = static_cast<long>(std::floor(value / 90.0));
    quarters %= 4;
    if (quarters < 0) quarters += 4;
    return quarters * 90;
}

void GOPage::SetRotation(long degrees) {
    long normalised = (degrees / 90) % 4;
    // The remainder of a negative number is negative in C++, so -90 gives -1 and needs the 4 added
    // to be stored as 270.
    if (normalised < 0) normalised += 4;
    fPage.PutInteger("Rotate", normalised * 90);
}

double GOPage::GetUserUnit() const {
    double u = 1;
    // Written as !(u > 0) so that NaN fails the test along with zero and negative values.
    if (!fPage.GetReal("UserUnit", u) || !(u > 0) || !std::isfinite(u)) return 1;
    return u;
}

GMatrix GOPage::GetPageMatrix() const {
    const GRect crop = GetPageBox(kCropBox);
    const double w = crop.Width(), h = crop.Height();
    // Moves the crop box's lower left corner to the origin first; the turns below assume a box
    // from (0, 0) to (w, h).
    GMatrix m(GMatrix::kTranslation, -crop.left, -crop.bottom);
    // Shown turned clockwise by the rotation: the lower left corner of the shown page is
    // the origin of page space.
    switch (GetRotation()) {
        case 90:
            // Maps (x, y) to (y, w - x). On a 612 by 792 page the corner (612, 0) lands on the
            // origin, and the shown page is 792 wide and 612 high.
            m.PostConcat(GMatrix(0, -1, 1, 0, 0, w));
            break;
        case 180:
            m.PostConcat(GMatrix(-1, 0, 0, -1, w, h));
            break;
        case 270:
            // Maps (x, y) to (h - y, x), so the upper left corner (0, h) becomes the origin.
            m.PostConcat(GMatrix(0, 1, -1, 0, h, 0));
            break;
        default:
            break;
    }
    return m;
}

GADict GOPage::GetResources(bool create) const {
    // The dictionary found may belong to a page tree node and serve other pages too; call
    // MakeResourcesOwn before changing it for this page alone.
    GAObject r = GetInherited("Resources");
    if (r.IsDict()) return GADict(r);
    if (!create) return GADict();
    GADict own(fPage.GetDoc());
    GADict page = fPage;
    page.Put("Resources", own);
    // Read back from the page, so the caller gets the dictionary as the page holds it.
    return GADict(page.Get("Resources"));
}

GADict GOPage::MakeResourcesOwn() {
    // Resources already on the page are returned without copying. Inherited ones are copied, since
    // adding an entry to them directly would show on the other pages below the same node.
    if (fPage.Get("Resources").IsDict()) return GADict(fPage.Get("Resources"));
    GAObject inherited = GetInherited("Resources");
    if (!inherited.IsDict()) return GetResources(true);
    // A shallow copy: the resource entries themselves stay shared.
    GAShallowCloneStrategy strategy(fPage.GetDoc());
    GAObject copy = strategy.Clone(inherited.CopyDirect());
    fPage.Put("Resources", copy);
    return GADict(fPage.Get("Resources"));
}

std::vector<GOAnnotation> GOPage::GetAnnotations() const {
    std::vector<GOAnnotation> result;
    GAArray annots;
    if (!fPage.GetArray("Annots", annots)) return result;
    for (size_t i = 0; i < annots.GetSize(); ++i) {
        GAObject a = annots.Get(i);
        // Entries that are not dictionaries are skipped, so positions in the result are the
        // indexes that RemoveAnnotation and RemoveAnnotations take.
        if (a.IsDict()) result.emplace_back(GADict(a));
    }
    return result;
}

long GOPage::GetNumAnnotations() const {
    return static_cast<long>(GetAnnotations().size());
}

void GOPage::AddAnnotation(const GOAnnotation& annotation) {
    GADict dict = annotation.GetDict();
    if (!dict.IsValid()) throw GException(kGOErrBadAnnotation, {GString("no annotation dictionary")});
    // An object reference has a meaning only within its own document.
    if (!dict.GetDoc().IsEqual(fPage.GetDoc()))
        throw GException(kGOErrBadAnnotation, {GString("the annotation belongs to another document")});
    // Made indirect so that the array refers to the annotation instead of embedding it.
    GAObject indirect = dict.MakeIndirect();
    GADict(indirect).Put("P", fPage);
    GAArray annots;
    if (!fPage.GetArray("Annots", annots)) {
        annots = GAArray(fPage.GetDoc());
        fPage.Put("Annots", annots);
        // Fetched again so that the append below works on the array stored in the page.
        fPage.GetArray("Annots", annots);
    }
    annots.Append(indirect);
}

void GOPage::RemoveAnnotation(long index) {
    GAArray annots;
    const long count = GetNumAnnotations();
    if (index < 0 || index >= count || !fPage.GetArray("Annots", annots))
        throw GException(kGOErrBadAnnotation, {GString("no annotation ") + GString(index)});
    // The index counts dictionaries only; skip other entries of /Annots.
    long seen = -1;
    for (size_t i = 0; i < annots.GetSize(); ++i) {
        if (!annots.Get(i).IsDict()) continue;
        if (++seen == index) {
            annots.Remove(i);
            return;
        }
    }
}

namespace {
// Drops the entries of an array that are the object.
void RemoveFromArray(QPDFObjectHandle array, const QPDFObjGen& target) {
    if (!array.isArray()) return;
    // Runs from the end, so that erasing an item does not shift those still to be checked.
    for (int i = array.getArrayNItems() - 1; i >= 0; --i)
        if (array.getArrayItem(i).getObjGen() == target) array.eraseItem(i);
}

// Takes a widget out of the field tree: out of its parent's /Kids, or out of the form's
// /Fields when it is a field of its own.
void RemoveWidgetField(QPDFObjectHandle widget, QPDFObjectHandle catalog) {
    // Direct objects share the object number 0, so searching for one would also match unrelated
    // direct entries.
    if (!widget.isIndirect()) return;
    QPDFObjectHandle parent = widget.getKey("/Parent");
    if (parent.isDictionary()) RemoveFromArray(parent.getKey("/Kids"), widget.getObjGen());
    QPDFObjectHandle form = catalog.getKey("/AcroForm");
    if (form.isDictionary()) RemoveFromArray(form.getKey("/Fields"), widget.getObjGen());
}
}  // namespace

long GOPage::RemoveAnnotations(const std::set<long>& indexes) {
    if (indexes.empty()) return 0;
    try {
        QPDFObjectHandle pageDict = fPage.GetHandle();
        QPDFObjectHandle annots = pageDict.getKey("/Annots");
        if (!annots.isArray()) return 0;
        QPDFObjectHandle catalog = GetGADoc().GetCatalog().GetHandle();
        // The objects that go: the chosen annotations and their popups.
        std::set<QPDFObjGen> going;
        // The first pass leaves /Annots alone and collects what goes, because a popup may stand
        // before its annotation in the array.
        long seen = -1;
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            // The counter moves for each dictionary, chosen or not, and the order of the tests
            // keeps other entries from being counted.
            if (!a.isDictionary() || !indexes.count(++seen)) continue;
            if (a.isIndirect()) going.insert(a.getObjGen());
            QPDFObjectHandle popup = a.getKey("/Popup");
            if (popup.isIndirect()) going.insert(popup.getObjGen());
            QPDFObjectHandle subtype = a.getKey("/Subtype");
            if (subtype.isName() && subtype.getName() == "/Widget") RemoveWidgetField(a, catalog);
        }
        long removed = 0;
        seen = -1;
        for (int i = 0; i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            bool chosen = false;
            // Counting goes on over erased dictionaries, so the indexes keep their meaning from
            // before the call. With [A, popup of A, B, C] and the indexes 0 and 2, A, its popup
            // and B go, and the result is 2.
            if (a.isDictionary()) chosen = indexes.count(++seen) != 0;
            const bool goes = chosen || (a.isIndirect() && going.count(a.getObjGen()));
            if (!goes) continue;
            // Popups that go along with their annotation are not part of the result.
            if (chosen) ++removed;
            annots.eraseItem(i);
            // The next entry has moved into this place and must be looked at too.
            --i;
        }
        GOMarkChanged(pageDict);
        // The read content holds the appearances of the annotations as they were.
        ClearCaches();
        return removed;
    } catch (const GException&) {
        // Already of the type callers expect; other exceptions are converted below.
        throw;
    } catch (...) {
        GRethrowAsGException();
    }
}

std::vector<GAStream> GOPage::GetContentStreams() const {
    std::vector<GAStream> result;
    GAObject contents = fPage.Get("Contents");
    // /Contents may be one stream or an array of them. Array items that are not streams are
    // skipped, and a page without contents gives an empty list.
    if (contents.IsStream())
        result.emplace_back(contents);
    else if (contents.IsArray()) {
        GAArray a(contents);
        for (size_t i = 0; i < a.GetSize(); ++i) {
            GAObject s = a.Get(i);
            if (s.IsStream()) result.emplace_back(s);
        }
    }
    return result;
}

GBuffer GOPage::GetContentData() const {
    GBuffer data;
    for (const GAStream& s : GetContentStreams()) {
        data.Append(s.GetDecodedData());
        // Streams of one page join at token boundaries only.
        data.Append('\n');
    }
    return data;
}

void GOPage::SetContentData(const GBuffer& data, const GAFilterTable& filters) {
    GAStream s(fPage.GetDoc(), data, filters);
    // One stream takes the place of whatever /Contents held, even an array. Caches are cleared
    // after it is stored, so content read earlier is not taken for the new data.
    fPage.Put("Contents", s);
    ClearCaches();
}

GOPageContent& GOPage::GetContent() {
    // Later calls return the same object, so changes made to it stay visible until it is saved or
    // the caches are cleared.
    if (!fContent) {
        GOContentInterpreter interpreter;
        fContent = interpreter.InterpretPage(fPage.GetHandle());
    }
    return *fContent;
}

void GOPage::SaveContent(bool force) {
    // Nothing was read, so nothing can have changed.
    if (!fContent && !force) return;
    // With force, GetContent reads a page that has not been read yet before it is written.
    GOContentWriter::SavePage(GetContent(), force);
}

GOPageSignature GOPage::GetPageSignature() {
    std::vector<GRect> rects;
    for (const GOAnnotation& annotation : GetAnnotations()) rects.push_back(annotation.GetRect());
    return GOPageSignature(GetContent(), rects);
}

void GOPage::Accept(const std::function<bool(GOContentObject&)>& visitor) {
    std::vector<GOContentObject*> objects;
    // The objects are gathered before the first call, so the visitor must not destroy any still to
    // come. Returning false ends the walk.
    GetContent().Flatten(objects);
    for (GOContentObject* object : objects)
        if (object && !visitor(*object)) break;
}

GADict GOPage::CopyPageDict(GACloneStrategy& strategy) const {
    GADict copy(strategy.GetTarget());
    for (const GName& key : fPage.GetKeys()) {
        // Following the parent would draw the source's page tree into the copy.
        if (key == "Parent") continue;
        copy.Put(key, strategy.Clone(fPage.Get(key)));
    }
    // The copy has left the tree that supplied these values, so inherited ones are written into
    // it; entries of the page's own take precedence.
    for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
        if (copy.Has(key)) continue;
        GAObject inherited = GetInherited(key);
        if (!inherited.IsNull()) copy.Put(key, strategy.Clone(inherited));
    }
    copy.PutName("Type", GName("Page"));
    return copy;
}
