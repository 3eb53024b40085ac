/*
 * Lists what a document uses (fonts, colour spaces, images, OPI references, output intents, inks
 * and layers) as findings without a warning level. The content informs work in Visit, object by
 * object: fonts, colours and OPI log a thing when its key is first seen, images log every visit,
 * and inks are only collected until the end of the document. Output intents and layers are read
 * from the PDF catalog in RunDocumentEnd. The shared base class resets the memory of a run in
 * StartProcessing, so that call must come before any visit, and its SelectedDocument both tests
 * the document and makes it the current object for logging.
 */
#include "GOVInformInventory.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GOColor.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOText.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVRunScope.h"
#include "GStringPool.h"
#include "GOVPoolTexts.h"
#include "GrColorSpaceDescription.h"
#include "GrRecordConfiguration.h"
#include "XAOpiInfo.h"
#include "GOContentAs.h"

namespace {
// Action ids and finding texts of the inventory informs.
enum : long {
    // Title and message text ids are computed from these action ids, so the table below and the
    // constructors must use the same one. The page box id has no text in the table.
    kActionInformFonts = 1103,
    kActionInformColors = 1104,
    kActionInformImages = 1105,
    kActionInformOPI = 1106,
    kActionInformPageBoxes = 1107,
    kActionInformOutputIntent = 1108,
    kActionInformInks = 1109,
    kActionInformLayers = 1110,
};

// One action can have several messages: the images inform has a second one, number 2, for a
// document without images.
const GStringPoolEntry kInventoryTexts[] = {
    {GOVMessageTextID(kActionInformFonts), "Font"},
    {GOVMessageTextID(kActionInformColors), "Colour space"},
    {GOVMessageTextID(kActionInformImages), "Image"},
    {GOVMessageTextID(kActionInformImages, 2), "Document doesn't use any images"},
    {GOVMessageTextID(kActionInformOPI), "OPI reference"},
    {GOVMessageTextID(kActionInformOutputIntent), "Output intent"},
    {GOVMessageTextID(kActionInformInks), "Inks"},
    {GOVMessageTextID(kActionInformLayers), "Layer"},
    {GOVTitleTextID(kActionInformFonts), "Inform about fonts"},
    {GOVTitleTextID(kActionInformColors), "Inform about colours"},
    {GOVTitleTextID(kActionInformImages), "Inform about images"},
    {GOVTitleTextID(kActionInformOPI), "Inform about OPI"},
    {GOVTitleTextID(kActionInformOutputIntent), "Inform about the output intent"},
    {GOVTitleTextID(kActionInformInks), "Inform about inks"},
    {GOVTitleTextID(kActionInformLayers), "Inform about layers"},
};

// The id of a text of the informs.
int32_t Text(int32_t id) {
    return GOVPoolText<kInventoryTexts>(id);
}

// A key that tells one PDF object from another: its object number, or its text for a
// direct object.
std::string ObjectKey(QPDFObjectHandle object) {
    // Object 12 of generation 0 gives "12 0". Direct objects have no number, so two of them with
    // the same text get the same key and count as one.
    if (object.isIndirect()) return std::to_string(object.getObjectID()) + " " + std::to_string(object.getGeneration());
    return object.unparse();
}

// Gives the text of a string or name entry, a name without its slash. A missing entry, a number,
// an array or a handle that is no dictionary gives an empty text, so callers need no test of their
// own.
std::string TextOf(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle value = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
    if (value.isString()) return value.getUTF8Value();
    if (value.isName()) return value.getName().substr(1);
    return std::string();
}

// Null for an object that is not an element and so has no graphic state.
const GOGraphicState* StateOf(GOContentObject& object) {
    auto* element = GOContentAs<GOElement>(&object);
    return element ? &element->GetGraphicState() : nullptr;
}

// The kind of a font's embedded program as reports name it.
GString BaseFontType(const GOFontResource& font) {
    if (!font.IsEmbedded()) return GString();
    // The subtype is asked before the key because it is the more exact: a FontFile3 entry can hold
    // several kinds of font program, told apart by the subtype. The key decides only when there is
    // no subtype, and a key other than the two below is reported as it stands.
    const std::string& subtype = font.GetEmbeddedSubtype();
    if (!subtype.empty()) return GString(subtype);
    const std::string& key = font.GetEmbeddedKey();
    if (key == "FontFile2") return GString("TrueType");
    if (key == "FontFile") return GString("Type1");
    return GString(key);
}

GString EncodingType(const GOFontResource& font) {
    QPDFObjectHandle encoding =
        font.GetObject().isDictionary() ? font.GetObject().getKey("/Encoding") : QPDFObjectHandle::newNull();
    // A named encoding is reported by its name, and a dictionary, which changes an encoding glyph
    // by glyph, as "Custom". With neither, the answer depends on the font type: "Identity" for a
    // Type0 font, "Builtin" for the others.
    if (encoding.isName()) return GString(encoding.getName().substr(1));
    if (encoding.isDictionary()) return GString("Custom");
    if (font.GetType() == GOFontResource::eType0) return GString("Identity");
    return GString("Builtin");
}
}  // namespace

// The common part ---------------------------------------------------------------------

GOVInventoryInform::GOVInventoryInform(long id, int32_t titleID, int32_t category, int32_t messageID, bool wantsContent,
                                       std::initializer_list<const char*> valueNames)
    : GOVDefaultInform(id, 1, titleID), fMessageID(messageID), fWantsContent(wantsContent), fValueNames(valueNames) {
    SetReportCategory(category);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVInventoryInform::StartProcessing() {
    // Both memories must be empty at the start, or a second run with the same visitor would leave
    // out what the first one had logged.
    fSeen.clear();
    fKnown.clear();
}

void GOVInventoryInform::StopProcessing() {
    GOVDefaultInform::StopProcessing();
    // What fKnown holds is let go here and does not outlive the run; fSeen stays until the next
    // start.
    fKnown.clear();
}

void GOVInventoryInform::LogConfiguration() {
    // The names are added in the order given to the constructor. Without a configuration there is
    // nothing to add them to.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(fMessageID))
        for (const char* name : fValueNames) c->AddVariableName(name);
}

GODocument* GOVInventoryInform::SelectedDocument(GOVRunScope& scope) {
    GODocument* document = scope.GetDocument();
    // Null means there is nothing to log: no document, an invalid one, or one that is not
    // selected.
    if (!document || !document->IsValid() || !scope.GetState().GetCurrent().ContainsScopeObject()) return nullptr;
    // LogCurrentObject takes no object, so this call is what ties later findings to the document
    // and not to whatever was visited last. Callers must therefore log after SelectedDocument, not
    // before.
    scope.SetCurrentObject(GOVObjectRef::Document());
    return document;
}

// Fonts --------------------------------------------------------------------------------

GOVInformFonts::GOVInformFonts()
    : GOVInventoryInform(
          kActionInformFonts, Text(GOVTitleTextID(kActionInformFonts)), GrReportCategory::eFontInfo,
          Text(GOVMessageTextID(kActionInformFonts)), true,
          {"FontName", "FontType", "IsEmbedded", "IsSubset", "IsOpenTypeEmbedded", "BaseFontType", "EncodingType"}) {}

void GOVInformFonts::Visit(GOContentObject& object) {
    // The class bits are compared first, which spares most content objects the cast.
    if (!object.GetObjectType().Intersects(GOTextBase::GetClassType())) return;
    auto* text = GOContentAs<GOTextBase>(&object);
    if (!text || !text->GetFont()) return;
    // A font that is an object of its own keeps its key.
    if (MetBefore(text->GetFont().get())) return;
    const GOFontResource& font = *text->GetFont();
    QPDFObjectHandle dict = font.GetObject();
    // MetBefore is asked with an address, and an address stands for one font only while that font
    // lives, so Keep gets the shared pointer. A font with a direct dictionary is not kept and has
    // its key built again at each visit.
    if (dict.isIndirect()) Keep(text->GetFont());
    // Several font resources can stand for the same PDF object. They have different addresses but
    // equal keys, so the font is still logged once.
    if (!FirstSeen(ObjectKey(dict))) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font.GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(font)));
    GrSetNamedValue(values, "IsEmbedded", GrValue(font.IsEmbedded()));
    GrSetNamedValue(values, "IsSubset", GrValue(font.IsSubset()));
    GrSetNamedValue(values, "IsOpenTypeEmbedded",
                    GrValue(font.IsEmbedded() && font.GetEmbeddedSubtype() == "OpenType"));
    GrSetNamedValue(values, "BaseFontType", GrValue(BaseFontType(font)));
    GrSetNamedValue(values, "EncodingType", GrValue(EncodingType(font)));
    LogCurrentObject(values);
}

// Colours ------------------------------------------------------------------------------

GOVInformColors::GOVInformColors()
    : GOVInventoryInform(kActionInformColors, Text(GOVTitleTextID(kActionInformColors)), GrReportCategory::eColorInfo,
                         Text(GOVMessageTextID(kActionInformColors)), true,
                         {"ColorSpaceName", "Colorants", "NumComponents", "ColorSpace"}) {}

void GOVInformColors::Visit(GOContentObject& object) {
    // Slot 0 is the image's space or the fill colour's, slot 1 the stroke colour's. The slots
    // point at the shared pointers inside the object, which avoids a copy per visit; they are
    // valid only while the object is.
    const std::shared_ptr<GOColorSpaceResource>* spaces[2] = {nullptr, nullptr};
    // Images and forms told by their class bits (a cast per object costs more than the rest).
    const GOObjectType type = object.GetObjectType();
    if (type.Intersects(GOImageInterface::GetClassType())) {
        auto* image = GOContentAs<GOImageInterface>(&object);
        if (image && image->GetColorSpace()) spaces[0] = &image->GetColorSpace();
    } else if (!type.Intersects(GOForm::GetClassType())) {
        if (const GOGraphicState* state = StateOf(object)) {
            spaces[0] = &state->GetFillColor().GetColorSpace();
            spaces[1] = &state->GetStrokeColor().GetColorSpace();
        }
    }
    for (const std::shared_ptr<GOColorSpaceResource>* held : spaces) {
        // Either slot can be unset, and a colour can also come without a space.
        if (!held || !*held) continue;
        const GOColorSpaceResource* space = held->get();
        // A space's name and colorants stay as they were made: a space met before has its key seen.
        if (MetBefore(space)) continue;
        // The space is kept before its key is tested. One whose key turns out to be a duplicate is
        // then skipped by MetBefore next time, without building the key again.
        Keep(*held);
        // The key is the family name followed by the colorants, so Separation with the colorant
        // Gold gives "Separation/Gold". Spaces that agree in both count as one, and the finding
        // describes the first one met.
        std::string key = space->GetFamilyName();
        for (const std::string& colorant : space->GetColorantNames()) key += "/" + colorant;
        if (!FirstSeen(key)) continue;
        std::vector<GrValue> colorants;
        for (const std::string& colorant : space->GetColorantNames()) colorants.emplace_back(GString(colorant));
        GrNamedValues values;
        GrSetNamedValue(values, "ColorSpaceName", GrValue(GString(space->GetFamilyName())));
        GrSetNamedValue(values, "Colorants", GrValue(colorants));
        GrSetNamedValue(values, "NumComponents", GrValue(long(space->GetNumComponents())));
        // The whole description, which colour rows and swatches of reports are made from.
        GrSetNamedValue(values, "ColorSpace", GrValue(GrColorSpaceDescription::Describe(*space)));
        LogCurrentObject(values);
    }
}

// Images -------------------------------------------------------------------------------

GOVInformImages::GOVInformImages()
    : GOVInventoryInform(kActionInformImages, Text(GOVTitleTextID(kActionInformImages)), GrReportCategory::eImageInfo,
                         Text(GOVMessageTextID(kActionInformImages)), true,
                         {"ImageType", "MainColorSpace", "PixelSize", "BitsPerChannel", "EffectiveResolution",
                          "IsImageMask", "IsInline", "PhysicalResolution", "Angle", "IsSkewed", "IsFlipped"}) {}

void GOVInformImages::StartProcessing() {
    // The base call clears the shared memory; without it only the image count would start anew.
    GOVInventoryInform::StartProcessing();
    fImages = 0;
}

// The images' findings, and the finding of a document without any (a message of its own,
// which the reports show in place of the image list).
void GOVInformImages::LogConfiguration() {
    GOVInventoryInform::LogConfiguration();
    // This is the second configuration after the one of the base class, and RunDocumentEnd fetches
    // it by index 1, so the order must stay. It has no variable names because its finding carries
    // no values.
    NewLoggingConfiguration(Text(GOVMessageTextID(kActionInformImages, 2)));
}

void GOVInformImages::RunDocumentEnd(GOVRunScope& scope) {
    // The count is tested first, so SelectedDocument changes the current object only when the
    // finding may be logged.
    if (fImages == 0 && SelectedDocument(scope)) LogCurrentObject(GrNamedValues(), GetLoggingConfiguration(1));
    GOVInventoryInform::RunDocumentEnd(scope);
}

void GOVInformImages::Visit(GOContentObject& object) {
    if (!object.GetObjectType().Intersects(GOImageInterface::GetClassType())) return;
    auto* image = GOContentAs<GOImageInterface>(&object);
    if (!image) return;
    // There is no test for images seen before: one placed twice gives two findings, as resolution,
    // angle and flip belong to the placement and can differ.
    ++fImages;
    double xppi = 0, yppi = 0;
    image->GetResolution(xppi, yppi);
    GrNamedValues values;
    GrSetNamedValue(values, "ImageType", GrValue(long(GOVSelectImageType::ImageTypeOf(*image))));
    // An image without a colour space, such as a mask, logs an empty name.
    GrSetNamedValue(values, "MainColorSpace",
                    GrValue(GString(image->GetColorSpace() ? image->GetColorSpace()->GetFamilyName() : std::string())));
    GrSetNamedValue(values, "PixelSize",
                    GrValue(std::vector<GrValue>{GrValue(image->GetWidth()), GrValue(image->GetHeight())}));
    GrSetNamedValue(values, "BitsPerChannel", GrValue(image->GetBitsPerComponent()));
    GrSetNamedValue(values, "EffectiveResolution", GrValue(std::vector<GrValue>{GrValue(xppi), GrValue(yppi)}));
    GrSetNamedValue(values, "IsImageMask", GrValue(image->IsImageMask()));
    GrSetNamedValue(values, "IsInline", GrValue(GOContentAs<GOInlineImage>(image) != nullptr));
    // The pixel size again under the name reports list it, and how the image is placed: the
    // angle of its x axis (degrees, counter-clockwise), skewed (axes not at right angles) and
    // flipped (mirrored).
    GrSetNamedValue(values, "PhysicalResolution",
                    GrValue(std::vector<GrValue>{GrValue(image->GetWidth()), GrValue(image->GetHeight())}));
    const GMatrix& m = image->GetMatrix();
    // The product of the lengths of the two axes. The dot product below equals this product times
    // the cosine of the angle between them, so comparing the two makes the skew test independent
    // of the image's size.
    const double lengths = std::hypot(m.a, m.b) * std::hypot(m.c, m.d);
    // The result lies between -180 and 180. The matrix [0 100 -100 0] has its x axis pointing up
    // and gives atan2(100, 0), which is 90 degrees.
    GrSetNamedValue(values, "Angle", GrValue(std::atan2(m.b, m.a) * 180.0 / M_PI));
    // For [100 0 50 100] the lengths give about 11180 and the dot product is 5000, far above the
    // limit of about 0.011, so the image is skewed. The tolerance absorbs rounding in rotated
    // matrices, and an axis of length zero never counts as skewed.
    GrSetNamedValue(values, "IsSkewed", GrValue(lengths > 0 && std::fabs(m.a * m.c + m.b * m.d) > 1e-6 * lengths));
    // A negative determinant means mirrored: [100 0 0 -100] gives -10000 and is flipped, while the
    // rotation above gives 10000 and is not.
    GrSetNamedValue(values, "IsFlipped", GrValue(m.a * m.d - m.b * m.c < 0));
    LogCurrentObject(values);
}

// OPI ----------------------------------------------------------------------------------

GOVInformOPI::GOVInformOPI()
    : GOVInventoryInform(kActionInformOPI, Text(GOVTitleTextID(kActionInformOPI)), GrReportCategory::eOPIInfo,
                         Text(GOVMessageTextID(kActionInformOPI)), true, {"OPIType", "OPIFileName"}) {}

void GOVInformOPI::Visit(GOContentObject& object) {
    QPDFObjectHandle stream = XAOpiInfo::XObjectStreamOf(object);
    if (!stream.isStream()) return;  // what Read answers for no stream
    XAOpiInfo info;
    // Read comes first, so FirstSeen is asked only about streams that do hold OPI data. A stream
    // drawn several times is logged once, at its first use.
    if (!XAOpiInfo::Read(stream, info) || !FirstSeen(ObjectKey(stream))) return;
    GrNamedValues values;
    GrSetNamedValue(values, "OPIType", GrValue(info.GetReportType()));
    GrSetNamedValue(values, "OPIFileName", GrValue(info.GetFileName()));
    LogCurrentObject(values);
}

// Page boxes ---------------------------------------------------------------------------

GOVInformPageBoxes::GOVInformPageBoxes() {
    // Only the action id is set here; the other settings stay as the base class made them.
    SetID(kActionInformPageBoxes);
}

// Output intents -----------------------------------------------------------------------

GOVInformOutputIntent::GOVInformOutputIntent()
    : GOVInventoryInform(kActionInformOutputIntent, Text(GOVTitleTextID(kActionInformOutputIntent)),
                         GrReportCategory::eOutputIntentInfo, Text(GOVMessageTextID(kActionInformOutputIntent)), false,
                         {"Subtype", "OutputConditionIdentifier", "OutputCondition", "RegistryName", "Info",
                          "HasDestOutputProfile", "SubType", "Keys", "Values"}) {}

void GOVInformOutputIntent::RunDocumentEnd(GOVRunScope& scope) {
    if (GODocument* document = SelectedDocument(scope)) {
        QPDFObjectHandle intents = document->GetGADoc().GetQPDF().getRoot().getKey("/OutputIntents");
        // A catalog without output intents gives null here, and the document then gets no finding.
        if (intents.isArray()) {
            for (int i = 0; i < intents.getArrayNItems(); ++i) {
                QPDFObjectHandle intent = intents.getArrayItem(i);
                if (!intent.isDictionary()) continue;
                GrNamedValues values;
                GrSetNamedValue(values, "Subtype", GrValue(GString(TextOf(intent, "/S"))));
                GrSetNamedValue(values, "OutputConditionIdentifier",
                                GrValue(GString(TextOf(intent, "/OutputConditionIdentifier"))));
                GrSetNamedValue(values, "OutputCondition", GrValue(GString(TextOf(intent, "/OutputCondition"))));
                GrSetNamedValue(values, "RegistryName", GrValue(GString(TextOf(intent, "/RegistryName"))));
                GrSetNamedValue(values, "Info", GrValue(GString(TextOf(intent, "/Info"))));
                // Only the presence of a profile stream is logged, not its content.
                GrSetNamedValue(values, "HasDestOutputProfile",
                                GrValue(intent.getKey("/DestOutputProfile").isStream()));
                // The intent's entries as reports list them: the sub-type, then keys with values.
                GrSetNamedValue(values, "SubType", GrValue(GString(TextOf(intent, "/S"))));
                // The two lists run in parallel: entry i of one belongs to entry i of the other,
                // so each key must add exactly one item to both.
                std::vector<GrValue> keys, texts;
                for (const std::string& key : intent.getKeys()) {
                    // Both are left out of the list: /S is already logged on its own, and /Type
                    // only says what the dictionary is.
                    if (key == "/Type" || key == "/S") continue;
                    QPDFObjectHandle value = intent.getKey(key);
                    keys.emplace_back(GString(key.substr(1)));
                    // A value that is neither text nor name adds an empty text, which keeps the
                    // lists aligned. As qpdf returns the keys sorted, a profile stream and an
                    // /Info of "Coated" give the keys DestOutputProfile, Info and the values
                    // "(stream)", "Coated".
                    texts.emplace_back(
                        GString(value.isStream() ? std::string("(stream)") : TextOf(intent, key.c_str())));
                }
                GrSetNamedValue(values, "Keys", GrValue(keys));
                GrSetNamedValue(values, "Values", GrValue(texts));
                LogCurrentObject(values);
            }
        }
    }
    GOVDefaultInform::RunDocumentEnd(scope);
}

// Inks ---------------------------------------------------------------------------------

GOVInformInks::GOVInformInks()
    : GOVInventoryInform(kActionInformInks, Text(GOVTitleTextID(kActionInformInks)), GrReportCategory::eInkInfo,
                         Text(GOVMessageTextID(kActionInformInks)), true, {"InkNames"}) {}

void GOVInformInks::StartProcessing() {
    GOVInventoryInform::StartProcessing();
    // The inks are gathered over the whole run and would otherwise carry over into the next one.
    fInks.Clear();
}

void GOVInformInks::Visit(GOContentObject& object) {
    // Nothing is logged per object: the names are complete only once all content has been visited.
    fInks.NoteObject(object);
}

void GOVInformInks::RunDocumentEnd(GOVRunScope& scope) {
    std::vector<GrValue> inks;
    for (const std::string& ink : fInks.GetInkNames()) inks.emplace_back(GString(ink));
    if (!inks.empty()) {
        // The inks come from visited objects, so the document's own selection is not asked for as
        // in the other informs. That is why the current object has to be set here by hand.
        scope.SetCurrentObject(GOVObjectRef::Document());
        GrNamedValues values;
        GrSetNamedValue(values, "InkNames", GrValue(inks));
        LogCurrentObject(values);
    }
    GOVDefaultInform::RunDocumentEnd(scope);
}

// Layers -------------------------------------------------------------------------------

GOVInformLayers::GOVInformLayers()
    : GOVInventoryInform(kActionInformLayers, Text(GOVTitleTextID(kActionInformLayers)), GrReportCategory::eLayerInfo,
                         Text(GOVMessageTextID(kActionInformLayers)), false,
                         {"LayerName", "IsOn", "IsLabel", "PositionInDefaultOrder", "DefaultState", "Intent", "Locked",
                          "ViewState", "PrintState", "ExportState"}) {}

namespace {

using LayerPath = std::vector<GrValue>;

// The places of groups and labels in a configuration's /Order: each entry of the tree gets
// the path of its numbers from 1 at every level. An array after a group holds that group's
// children; an array that starts with a text is a labelled collection (the label is an
// entry of its own, its children the rest of the array); other arrays continue the level.
struct LayerOrder {
    // A group can stand at several places in the order, so each key has a list of paths.
    std::map<std::string, std::vector<GrValue>> groupPaths;
    std::vector<std::pair<GString, LayerPath>> labels;

    // The number is passed by reference and counts the entries of one level, while each level of
    // children starts from 0. In [A [B C] D], A gets 1, B gets 1.1, C gets 1.2 and D gets 2.
    void Walk(QPDFObjectHandle order, const LayerPath& parent, int& number, int depth) {
        // The depth limit ends the recursion for arrays nested very deeply or containing
        // themselves.
        if (!order.isArray() || depth > 32) return;
        LayerPath last;
        for (int i = 0; i < order.getArrayNItems(); ++i) {
            QPDFObjectHandle item = order.getArrayItem(i);
            if (item.isDictionary()) {
                last = parent;
                last.emplace_back(long(++number));
                groupPaths[ObjectKey(item)].emplace_back(last);
            } else if (item.isArray()) {
                if (item.getArrayNItems() > 0 && item.getArrayItem(0).isString()) {
                    LayerPath label = parent;
                    label.emplace_back(long(++number));
                    labels.emplace_back(GString(item.getArrayItem(0).getUTF8Value()), label);
                    int children = 0;
                    // The children are copied without the label, so the same walk can number them
                    // from 1: [(Set) A B] as first entry gives Set 1, A 1.1 and B 1.2. The copied
                    // items keep their object numbers, and with them their keys.
                    QPDFObjectHandle rest = QPDFObjectHandle::newArray();
                    for (int k = 1; k < item.getArrayNItems(); ++k) rest.appendItem(item.getArrayItem(k));
                    Walk(rest, label, children, depth + 1);
                    // An array that follows a labelled collection must not be taken for the
                    // children of a group that stood before it.
                    last.clear();
                } else if (!last.empty()) {
                    int children = 0;
                    Walk(item, last, children, depth + 1);
                } else {
                    // The same counter is handed on, so the numbering runs through: [[A B] C]
                    // gives A 1, B 2 and C 3.
                    Walk(item, parent, number, depth + 1);
                }
            }
        }
    }
};

// /ON or /OFF of a usage entry (/Usage /View /ViewState and the like).
void LogUsageState(GrNamedValues& values, QPDFObjectHandle group, const char* usage, const char* key,
                   const char* name) {
    QPDFObjectHandle u = group.getKey("/Usage");
    QPDFObjectHandle entry = u.isDictionary() ? u.getKey(usage) : QPDFObjectHandle::newNull();
    QPDFObjectHandle state = entry.isDictionary() ? entry.getKey(key) : QPDFObjectHandle::newNull();
    // Without a name the value is not set at all, so a finding can tell a missing usage state from
    // one that is off. A name other than /ON logs false.
    if (state.isName()) GrSetNamedValue(values, name, GrValue(state.getName() == "/ON"));
}

}  // namespace

void GOVInformLayers::RunDocumentEnd(GOVRunScope& scope) {
    if (GODocument* document = SelectedDocument(scope)) {
        QPDFObjectHandle properties = document->GetGADoc().GetQPDF().getRoot().getKey("/OCProperties");
        QPDFObjectHandle configuration =
            properties.isDictionary() ? properties.getKey("/D") : QPDFObjectHandle::newNull();
        LayerOrder order;
        std::set<std::string> locked;
        // Without a default configuration the order and the locked set stay empty; the groups are
        // still logged, without a position and as not locked.
        if (configuration.isDictionary()) {
            int number = 0;
            order.Walk(configuration.getKey("/Order"), LayerPath(), number, 0);
            QPDFObjectHandle list = configuration.getKey("/Locked");
            // Locked groups are matched by object key, the same key the order and the groups below
            // use.
            if (list.isArray())
                for (int i = 0; i < list.getArrayNItems(); ++i) locked.insert(ObjectKey(list.getArrayItem(i)));
        }
        for (const GODocument::OptionalContentGroup& group : document->GetOptionalContentGroups()) {
            QPDFObjectHandle dict = group.dict.GetHandle();
            const std::string key = ObjectKey(dict);
            GrNamedValues values;
            GrSetNamedValue(values, "LayerName", GrValue(group.name));
            GrSetNamedValue(values, "IsOn", GrValue(group.on));
            GrSetNamedValue(values, "IsLabel", GrValue(false));
            // The index operator adds an empty list for a group that the order does not mention,
            // so its position is logged as empty. A group standing second at the top level logs
            // one path, holding just 2.
            GrSetNamedValue(values, "PositionInDefaultOrder", GrValue(order.groupPaths[key]));
            GrSetNamedValue(values, "DefaultState", GrValue(group.on));
            std::vector<GrValue> intents;
            QPDFObjectHandle intent = dict.getKey("/Intent");
            if (intent.isName()) intents.emplace_back(GString(intent.getName().substr(1)));
            if (intent.isArray())
                for (int i = 0; i < intent.getArrayNItems(); ++i)
                    if (intent.getArrayItem(i).isName())
                        intents.emplace_back(GString(intent.getArrayItem(i).getName().substr(1)));
            // View is the intent PDF assumes when the entry is missing. It is also used here when
            // an array holds no names.
            if (intents.empty()) intents.emplace_back(GString("View"));
            GrSetNamedValue(values, "Intent", GrValue(intents));
            GrSetNamedValue(values, "Locked", GrValue(locked.count(key) > 0));
            LogUsageState(values, dict, "/View", "/ViewState", "ViewState");
            LogUsageState(values, dict, "/Print", "/PrintState", "PrintState");
            LogUsageState(values, dict, "/Export", "/ExportState", "ExportState");
            LogCurrentObject(values);
        }
        // Labels follow after all groups. They are plain texts of the order and not groups, so
        // they carry no state, intent or lock.
        for (const auto& label : order.labels) {
            GrNamedValues values;
            GrSetNamedValue(values, "LayerName", GrValue(label.first));
            GrSetNamedValue(values, "IsLabel", GrValue(true));
            GrSetNamedValue(values, "PositionInDefaultOrder", GrValue(label.second));
            LogCurrentObject(values);
        }
    }
    GOVDefaultInform::RunDocumentEnd(scope);
}
