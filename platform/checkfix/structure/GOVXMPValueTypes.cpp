/*
 * Decides whether a value in an XMP packet, given as a libxml2 element or as an attribute's text,
 * has the form its type name asks for, and looks up the types of predefined properties. Two
 * constant tables, one of schemas and one of structures, hold the types as short strings such as
 * "Seq Date" and are filtered by rule set. A check reduces the element's RDF syntax to a text, an
 * array or a structure, then matches that against the type string, going down into array items and
 * structure fields. A failure gives false and a phrase naming the problem; the tree is only read.
 */
#include "GOVXMPValueTypes.h"

#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <vector>

// (Named, inside the anonymous namespace: the unity build puts other files' helpers beside
// these.)
namespace {
namespace xmpvt {

// Namespaces are compared as whole strings, so the closing # is part of the name; the prefix a
// packet binds to them plays no part.
const char* const kNsRDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// Attributes in this namespace, such as xml:lang, describe a value and are not fields of it;
// AddAttributeFields leaves them out.
const char* const kNsXML = "http://www.w3.org/XML/1998/namespace";
// Used by both tables: the fields of Flash, OECF/SFR, CFAPattern and DeviceSettings sit in the
// namespace of the schema itself.
const char* const kNsEXIF = "http://ns.adobe.com/exif/1.0/";
const char* const kNsDM = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";

// In which rule sets a property or schema is predefined.
enum Parts : unsigned char { k1 = 1, k2 = 2, kBoth = 3 };

// One property and its value type. The type is a string that ValueFits takes apart: Lang Alt, an
// array word (Bag, Seq or Alt) before an item type, Closed before choices parted by |, or the name
// of a structure or simple type.
struct PropertyDef {
    const char* name;
    const char* type;
    // Applied after the schema's own parts, so kBoth inside a k2 schema still means rule set 2
    // only.
    unsigned char parts;
};

struct SchemaDef {
    const char* uri;
    unsigned char parts;
    // Searched from the front, and the first entry with the name and a matching part wins. Two
    // entries of one name therefore need parts that do not overlap: SupplementalCategories is Text
    // for k1 and Bag Text for k2.
    std::vector<PropertyDef> properties;
};

// The closed choices of the dynamic media schema.
#define DM_SAMPLE_TYPES "Closed 8Int|16Int|32Int|32Float"
// A macro ignores namespaces, so both lists are undefined again after the last function here;
// otherwise they would reach into whatever code the unity build puts next. ValueFits looks for the
// word Closed and the space after it in exactly this spelling.
#define DM_QUALITY "Closed High|Medium|Low"

// Built on the first call and not changed afterwards, so the pointers FindSchema gives out stay
// valid until static objects are destroyed at exit. C++ guards the initialisation of a local
// static against two threads arriving together.
const std::vector<SchemaDef>& Schemas() {
    static const std::vector<SchemaDef> schemas = {
        {"http://purl.org/dc/elements/1.1/",
         kBoth,
         {{"contributor", "Bag ProperName", kBoth},
          {"coverage", "Text", kBoth},
          {"creator", "Seq ProperName", kBoth},
          {"date", "Seq Date", kBoth},
          {"description", "Lang Alt", kBoth},
          {"format", "MIMEType", kBoth},
          {"identifier", "Text", kBoth},
          {"language", "Bag Locale", kBoth},
          {"publisher", "Bag ProperName", kBoth},
          {"relation", "Bag Text", kBoth},
          {"rights", "Lang Alt", kBoth},
          {"source", "Text", kBoth},
          {"subject", "Bag Text", kBoth},
          {"title", "Lang Alt", kBoth},
          {"type", "Bag Text", kBoth}}},
        {"http://ns.adobe.com/xap/1.0/",
         kBoth,
         {{"Advisory", "Bag XPath", kBoth},
          {"BaseURL", "URL", kBoth},
          {"CreateDate", "Date", kBoth},
          {"CreatorTool", "AgentName", kBoth},
          {"Identifier", "Bag Text", kBoth},
          {"Label", "Text", k2},
          {"MetadataDate", "Date", kBoth},
          {"ModifyDate", "Date", kBoth},
          {"Nickname", "Text", kBoth},
          // A Real since the 2005 edition (a number such as 2.5 or -1).
          {"Rating", "Real", k2},
          {"Thumbnails", "Alt Thumbnail", kBoth}}},
        {"http://ns.adobe.com/xap/1.0/rights/",
         kBoth,
         {{"Certificate", "URL", kBoth},
          {"Marked", "Boolean", kBoth},
          {"Owner", "Bag ProperName", kBoth},
          {"UsageTerms", "Lang Alt", kBoth},
          {"WebStatement", "URL", kBoth}}},
        {"http://ns.adobe.com/xap/1.0/mm/",
         kBoth,
         {{"DerivedFrom", "ResourceRef", kBoth},
          {"DocumentID", "URI", kBoth},
          {"History", "Seq ResourceEvent", kBoth},
          {"InstanceID", "URI", kBoth},
          {"ManagedFrom", "ResourceRef", kBoth},
          {"Manager", "AgentName", kBoth},
          {"ManageTo", "URI", kBoth},
          {"ManageUI", "URI", kBoth},
          {"ManagerVariant", "Text", kBoth},
          {"RenditionClass", "RenditionClass", kBoth},
          {"RenditionParams", "Text", kBoth},
          {"VersionID", "Text", kBoth},
          {"Versions", "Seq Version", kBoth},
          {"LastURL", "URL", kBoth},
          {"RenditionOf", "ResourceRef", kBoth},
          {"SaveID", "Integer", kBoth}}},
        {"http://ns.adobe.com/xap/1.0/bj/", kBoth, {{"JobRef", "Bag Job", kBoth}}},
        {"http://ns.adobe.com/xap/1.0/t/pg/",
         kBoth,
         {{"MaxPageSize", "Dimensions", kBoth},
          {"NPages", "Integer", kBoth},
          {"Fonts", "Bag Font", k2},
          {"Colorants", "Seq Colorant", k2},
          {"PlateNames", "Seq Text", k2}}},
        // The dynamic media schema came with the 2005 edition: PDF/A-1's (2004) has none.
        {kNsDM,
         k2,
         {{"projectRef", "ProjectLink", kBoth},
          {"videoFrameRate", "Text", kBoth},
          {"videoFrameSize", "Dimensions", kBoth},
          {"videoPixelAspectRatio", "Rational", kBoth},
          {"videoPixelDepth", DM_SAMPLE_TYPES, kBoth},
          {"videoColorSpace", "Closed sRGB|CCIR-601|CCIR-709", kBoth},
          {"videoAlphaMode", "Closed straight|pre-multiplied", kBoth},
          {"videoAlphaPremultipleColor", "Colorant", k2},
          {"videoAlphaUnityIsTransparent", "Boolean", kBoth},
          {"videoCompressor", "Text", kBoth},
          {"videoFieldOrder", "Closed Upper|Lower|Progressive", kBoth},
          {"pullDown",
           "Closed WSSWW|SSWWW|SWWWS|WWWSS|WWSSW|WSSWW_24p|SSWWW_24p|SWWWS_24p|WWWSS_24p|WWSSW_24p",
           kBoth},
          {"audioSampleRate", "Integer", kBoth},
          {"audioSampleType", DM_SAMPLE_TYPES, kBoth},
          {"audioChannelType", "Closed Mono|Stereo|5.1|7.1", kBoth},
          {"audioCompressor", "Text", kBoth},
          {"speakerPlacement", "Text", kBoth},
          {"fileDataRate", "Rational", kBoth},
          {"tapeName", "Text", kBoth},
          {"altTapeName", "Text", kBoth},
          {"startTimecode", "Timecode", kBoth},
          {"altTimecode", "Timecode", kBoth},
          {"duration", "Time", kBoth},
          {"scene", "Text", kBoth},
          {"shotName", "Text", kBoth},
          {"shotDate", "Date", kBoth},
          {"shotLocation", "Text", kBoth},
          {"logComment", "Text", kBoth},
          {"markers", "Seq Marker", kBoth},
          {"contributedMedia", "Bag Media", kBoth},
          {"absPeakAudioFilePath", "URI", kBoth},
          {"relativePeakAudioFilePath", "URI", kBoth},
          {"videoModDate", "Date", kBoth},
          {"audioModDate", "Date", kBoth},
          {"metadataModDate", "Date", kBoth},
          {"artist", "Text", kBoth},
          {"album", "Text", kBoth},
          {"trackNumber", "Integer", kBoth},
          {"genre", "Text", kBoth},
          {"copyright", "Text", kBoth},
          {"releaseDate", "Date", kBoth},
          {"composer", "Text", kBoth},
          {"engineer", "Text", kBoth},
          {"tempo", "Real", kBoth},
          {"instrument", "Text", kBoth},
          {"introTime", "Time", kBoth},
          {"outCue", "Time", kBoth},
          {"relativeTimestamp", "Time", kBoth},
          {"loop", "Boolean", kBoth},
          {"numberOfBeats", "Real", kBoth},
          {"key", "Closed C|C#|D|D#|E|F|F#|G|G#|A|A#|B", kBoth},
          {"stretchMode", "Closed Fixed length|Time-Scale|Resample|Beat Splice|Hybrid", kBoth},
          {"timeScaleParams", "timeScaleStretch", kBoth},
          {"resampleParams", "resampleStretch", kBoth},
          {"beatSpliceParams", "beatSpliceStretch", kBoth},
          {"timeSignature", "Closed 2/4|3/4|4/4|5/4|7/4|6/8|9/8|12/8|other", kBoth},
          {"scaleType", "Closed Major|Minor|Both|Neither", kBoth}}},
        {"http://ns.adobe.com/pdf/1.3/",
         kBoth,
         {{"Keywords", "Text", kBoth}, {"PDFVersion", "Text", kBoth}, {"Producer", "AgentName", kBoth}}},
        {"http://ns.adobe.com/photoshop/1.0/",
         kBoth,
         {{"AuthorsPosition", "Text", kBoth},
          {"CaptionWriter", "ProperName", kBoth},
          {"Category", "Text", kBoth},
          {"City", "Text", kBoth},
          {"Country", "Text", kBoth},
          {"Credit", "Text", kBoth},
          {"DateCreated", "Date", kBoth},
          {"Headline", "Text", kBoth},
          {"Instructions", "Text", kBoth},
          {"Source", "Text", kBoth},
          {"State", "Text", kBoth},
          {"SupplementalCategories", "Text", k1},
          {"SupplementalCategories", "Bag Text", k2},
          {"TransmissionReference", "Text", kBoth},
          {"Urgency", "Integer", kBoth}}},
        {"http://ns.adobe.com/camera-raw-settings/1.0/",
         k2,
         {{"AutoBrightness", "Boolean", k2},
          {"AutoContrast", "Boolean", k2},
          {"AutoExposure", "Boolean", k2},
          {"AutoShadows", "Boolean", k2},
          {"BlueHue", "Integer", k2},
          {"BlueSaturation", "Integer", k2},
          {"Brightness", "Integer", k2},
          {"CameraProfile", "Text", k2},
          {"ChromaticAberrationB", "Integer", k2},
          {"ChromaticAberrationR", "Integer", k2},
          {"ColorNoiseReduction", "Integer", k2},
          {"Contrast", "Integer", k2},
          {"CropTop", "Real", k2},
          {"CropLeft", "Real", k2},
          {"CropBottom", "Real", k2},
          {"CropRight", "Real", k2},
          {"CropAngle", "Real", k2},
          {"CropWidth", "Real", k2},
          {"CropHeight", "Real", k2},
          {"CropUnits", "Closed 0|1|2", k2},
          {"Exposure", "Real", k2},
          {"GreenHue", "Integer", k2},
          {"GreenSaturation", "Integer", k2},
          {"HasCrop", "Boolean", k2},
          {"HasSettings", "Boolean", k2},
          {"LuminanceSmoothing", "Integer", k2},
          {"RawFileName", "Text", k2},
          {"RedHue", "Integer", k2},
          {"RedSaturation", "Integer", k2},
          {"Saturation", "Integer", k2},
          {"Shadows", "Integer", k2},
          {"ShadowTint", "Integer", k2},
          {"Sharpness", "Integer", k2},
          {"Temperature", "Integer", k2},
          {"Tint", "Integer", k2},
          {"ToneCurve", "Seq Text", k2},
          {"ToneCurveName", "Text", k2},
          {"Version", "Text", k2},
          {"VignetteAmount", "Integer", k2},
          {"VignetteMidpoint", "Integer", k2},
          {"WhiteBalance", "Closed As Shot|Auto|Daylight|Cloudy|Shade|Tungsten|Fluorescent|Flash|Custom", k2}}},
        {"http://ns.adobe.com/tiff/1.0/",
         kBoth,
         {{"ImageWidth", "Integer", kBoth},
          {"ImageLength", "Integer", kBoth},
          {"BitsPerSample", "Seq Integer", kBoth},
          {"Compression", "Closed 1|6", kBoth},
          {"PhotometricInterpretation", "Closed 2|6", kBoth},
          {"Orientation", "Closed 1|2|3|4|5|6|7|8", kBoth},
          {"SamplesPerPixel", "Integer", kBoth},
          {"PlanarConfiguration", "Closed 1|2", kBoth},
          {"YCbCrSubSampling", "Seq Integer", kBoth},
          {"YCbCrPositioning", "Closed 1|2", kBoth},
          {"XResolution", "Rational", kBoth},
          {"YResolution", "Rational", kBoth},
          {"ResolutionUnit", "Closed 2|3", kBoth},
          {"TransferFunction", "Seq Integer", kBoth},
          {"WhitePoint", "Seq Rational", kBoth},
          {"PrimaryChromaticities", "Seq Rational", kBoth},
          {"YCbCrCoefficients", "Seq Rational", kBoth},
          {"ReferenceBlackWhite", "Seq Rational", kBoth},
          {"DateTime", "Date", kBoth},
          {"ImageDescription", "Lang Alt", kBoth},
          {"Make", "ProperName", kBoth},
          {"Model", "ProperName", kBoth},
          {"Software", "AgentName", kBoth},
          {"Artist", "ProperName", kBoth},
          {"Copyright", "Lang Alt", kBoth}}},
        {kNsEXIF,
         kBoth,
         {{"ExifVersion", "Text", kBoth},
          {"FlashpixVersion", "Text", kBoth},
          {"ColorSpace", "Integer", kBoth},
          {"ComponentsConfiguration", "Seq Integer", kBoth},
          {"CompressedBitsPerPixel", "Rational", kBoth},
          {"PixelXDimension", "Integer", kBoth},
          {"PixelYDimension", "Integer", kBoth},
          {"MakerNote", "Text", k1},
          {"UserComment", "Lang Alt", kBoth},
          {"RelatedSoundFile", "Text", kBoth},
          {"DateTimeOriginal", "Date", kBoth},
          {"DateTimeDigitized", "Date", kBoth},
          {"ExposureTime", "Rational", kBoth},
          {"FNumber", "Rational", kBoth},
          {"ExposureProgram", "Closed 0|1|2|3|4|5|6|7|8", kBoth},
          {"SpectralSensitivity", "Text", kBoth},
          {"ISOSpeedRatings", "Seq Integer", kBoth},
          {"OECF", "OECF/SFR", kBoth},
          {"ShutterSpeedValue", "Rational", kBoth},
          {"ApertureValue", "Rational", kBoth},
          {"BrightnessValue", "Rational", kBoth},
          {"ExposureBiasValue", "Rational", kBoth},
          {"MaxApertureValue", "Rational", kBoth},
          {"SubjectDistance", "Rational", kBoth},
          {"MeteringMode", "Closed 0|1|2|3|4|5|6|255", kBoth},
          {"LightSource", "Integer", kBoth},
          {"Flash", "Flash", kBoth},
          {"FocalLength", "Rational", kBoth},
          {"SubjectArea", "Seq Integer", kBoth},
          {"FlashEnergy", "Rational", kBoth},
          {"SpatialFrequencyResponse", "OECF/SFR", kBoth},
          {"FocalPlaneXResolution", "Rational", kBoth},
          {"FocalPlaneYResolution", "Rational", kBoth},
          {"FocalPlaneResolutionUnit", "Closed 2|3", kBoth},
          {"SubjectLocation", "Seq Integer", kBoth},
          {"ExposureIndex", "Rational", kBoth},
          {"SensingMethod", "Closed 1|2|3|4|5|7|8", kBoth},
          {"FileSource", "Closed 3", kBoth},
          {"SceneType", "Closed 1", kBoth},
          {"CFAPattern", "CFAPattern", kBoth},
          {"CustomRendered", "Closed 0|1", kBoth},
          {"ExposureMode", "Closed 0|1|2", kBoth},
          {"WhiteBalance", "Closed 0|1", kBoth},
          {"DigitalZoomRatio", "Rational", kBoth},
          {"FocalLengthIn35mmFilm", "Integer", kBoth},
          {"SceneCaptureType", "Closed 0|1|2|3", kBoth},
          {"GainControl", "Closed 0|1|2|3|4", kBoth},
          {"Contrast", "Closed 0|1|2", kBoth},
          {"Saturation", "Closed 0|1|2", kBoth},
          {"Sharpness", "Closed 0|1|2", kBoth},
          {"DeviceSettingDescription", "DeviceSettings", kBoth},
          {"SubjectDistanceRange", "Closed 0|1|2|3", kBoth},
          {"ImageUniqueID", "Text", kBoth},
          {"GPSVersionID", "Text", kBoth},
          {"GPSLatitude", "GPSCoordinate", kBoth},
          {"GPSLongitude", "GPSCoordinate", kBoth},
          {"GPSAltitudeRef", "Closed 0|1", kBoth},
          {"GPSAltitude", "Rational", kBoth},
          {"GPSTimeStamp", "Date", kBoth},
          {"GPSSatellites", "Text", kBoth},
          {"GPSStatus", "Closed A|V", kBoth},
          {"GPSMeasureMode", "Closed 2|3", kBoth},
          {"GPSDOP", "Rational", kBoth},
          {"GPSSpeedRef", "Closed K|M|N", kBoth},
          {"GPSSpeed", "Rational", kBoth},
          {"GPSTrackRef", "Closed T|M", kBoth},
          {"GPSTrack", "Rational", kBoth},
          {"GPSImgDirectionRef", "Closed T|M", kBoth},
          {"GPSImgDirection", "Rational", kBoth},
          {"GPSMapDatum", "Text", kBoth},
          {"GPSDestLatitude", "GPSCoordinate", kBoth},
          {"GPSDestLongitude", "GPSCoordinate", kBoth},
          {"GPSDestBearingRef", "Closed T|M", kBoth},
          {"GPSDestBearing", "Rational", kBoth},
          {"GPSDestDistanceRef", "Closed K|M|N", kBoth},
          {"GPSDestDistance", "Rational", kBoth},
          {"GPSProcessingMethod", "Text", kBoth},
          {"GPSAreaInformation", "Text", kBoth},
          {"GPSDifferential", "Closed 0|1", kBoth}}},
        {"http://ns.adobe.com/exif/1.0/aux/", k2, {{"Lens", "Text", k2}, {"SerialNumber", "Text", k2}}},
    };
    return schemas;
}

// The structures of the predefined schemas: the namespace of their fields and each field's
// value type.
struct StructDef {
    // Matched with its exact case, unlike the names of simple types: a type written dimensions
    // does not find Dimensions.
    const char* name;
    // The fields of one structure share this namespace; a field of the right name in another
    // namespace, or in none, is refused.
    const char* fieldNs;
    // A structure outside the rule set is not found at all, and ValueFits then treats its name as
    // an unknown type, which any value fits.
    unsigned char parts;
    // Pairs of field name and value type, in the notation of PropertyDef. A type may name another
    // structure, as Version's event names ResourceEvent, so checking goes down level by level.
    // Fields have no parts of their own.
    std::vector<std::pair<const char*, const char*>> fields;
};

// Built on the first call and constant from then on, like Schemas, so FindStruct can return
// pointers into it.
const std::vector<StructDef>& Structures() {
    static const std::vector<StructDef> structures = {
        {"Dimensions",
         "http://ns.adobe.com/xap/1.0/sType/Dimensions#",
         kBoth,
         {{"w", "Real"}, {"h", "Real"}, {"unit", "Text"}}},
        {"Thumbnail",
         "http://ns.adobe.com/xap/1.0/g/img/",
         kBoth,
         {{"height", "Integer"}, {"width", "Integer"}, {"format", "Closed JPEG"}, {"image", "Text"}}},
        {"ResourceEvent",
         "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#",
         kBoth,
         {{"action", "Text"},
          {"instanceID", "URI"},
          {"parameters", "Text"},
          {"softwareAgent", "AgentName"},
          {"when", "Date"}}},
        {"ResourceRef",
         "http://ns.adobe.com/xap/1.0/sType/ResourceRef#",
         kBoth,
         {{"instanceID", "URI"},
          {"documentID", "URI"},
          {"versionID", "Text"},
          {"renditionClass", "RenditionClass"},
          {"renditionParams", "Text"},
          {"manager", "AgentName"},
          {"managerVariant", "Text"},
          {"manageTo", "URI"},
          {"manageUI", "URI"}}},
        {"Version",
         "http://ns.adobe.com/xap/1.0/sType/Version#",
         kBoth,
         {{"comments", "Text"},
          {"event", "ResourceEvent"},
          {"modifyDate", "Date"},
          {"modifier", "ProperName"},
          {"version", "Text"}}},
        {"Job", "http://ns.adobe.com/xap/1.0/sType/Job#", kBoth, {{"name", "Text"}, {"id", "Text"}, {"url", "URL"}}},
        {"Font",
         "http://ns.adobe.com/xap/1.0/sType/Font#",
         k2,
         {{"fontName", "Text"},
          {"fontFamily", "Text"},
          {"fontFace", "Text"},
          {"fontType", "Text"},
          {"versionString", "Text"},
          {"composite", "Boolean"},
          {"fontFileName", "Text"},
          {"childFontFiles", "Seq Text"}}},
        {"Colorant",
         "http://ns.adobe.com/xap/1.0/g/",
         k2,
         {{"swatchName", "Text"},
          {"mode", "Closed CMYK|RGB|LAB"},
          {"type", "Closed PROCESS|SPOT"},
          {"cyan", "Real"},
          {"magenta", "Real"},
          {"yellow", "Real"},
          {"black", "Real"},
          {"red", "Integer"},
          {"green", "Integer"},
          {"blue", "Integer"},
          {"L", "Real"},
          {"A", "Integer"},
          {"B", "Integer"}}},
        {"Flash",
         kNsEXIF,
         kBoth,
         {{"Fired", "Boolean"},
          {"Return", "Closed 0|2|3"},
          {"Mode", "Closed 0|1|2|3"},
          {"Function", "Boolean"},
          {"RedEyeMode", "Boolean"}}},
        {"OECF/SFR",
         kNsEXIF,
         kBoth,
         {{"Columns", "Integer"}, {"Rows", "Integer"}, {"Names", "Seq Text"}, {"Values", "Seq Rational"}}},
        {"CFAPattern", kNsEXIF, kBoth, {{"Columns", "Integer"}, {"Rows", "Integer"}, {"Values", "Seq Integer"}}},
        {"DeviceSettings", kNsEXIF, kBoth, {{"Columns", "Integer"}, {"Rows", "Integer"}, {"Settings", "Seq Text"}}},
        {"Time", kNsDM, k2, {{"value", "Integer"}, {"scale", "Rational"}}},
        {"Timecode",
         kNsDM,
         k2,
         {{"timeValue", "Text"},
          {"timeFormat",
           "Closed 24Timecode|25Timecode|2997DropTimecode|2997NonDropTimecode|30Timecode|50Timecode|"
           "5994DropTimecode|5994NonDropTimecode|60Timecode|23976Timecode"}}},
        {"Marker",
         kNsDM,
         k2,
         {{"startTime", "Time"},
          {"duration", "Time"},
          {"comment", "Text"},
          {"name", "Text"},
          {"location", "URI"},
          {"target", "Text"},
          {"type", "Closed Chapter|Cue|Beat|Track|Index"}}},
        {"Media",
         kNsDM,
         k2,
         {{"path", "URI"},
          {"track", "Text"},
          {"startTime", "Time"},
          {"duration", "Time"},
          {"managed", "Boolean"},
          {"webStatement", "URI"}}},
        {"ProjectLink", kNsDM, k2, {{"path", "URI"}, {"type", "Closed movie|still|audio|custom"}}},
        {"beatSpliceStretch",
         kNsDM,
         k2,
         {{"useFileBeatsMarker", "Boolean"}, {"riseInDecibel", "Real"}, {"riseInTimeDuration", "Time"}}},
        {"resampleStretch", kNsDM, k2, {{"quality", DM_QUALITY}}},
        {"timeScaleStretch",
         kNsDM,
         k2,
         {{"quality", DM_QUALITY}, {"frameSize", "Real"}, {"frameOverlappingPercentage", "Real"}}},
    };
    return structures;
}

// The rule set serves as a bit mask in the numbering of Parts: for a rules value of 1, a k2 entry
// gives 2 & 1 = 0 and is skipped, while a kBoth entry gives 3 & 1 = 1 and counts.
bool InRules(unsigned char parts, GOVXMPValueTypes::Rules rules) {
    return (parts & rules) != 0;
}

// The rule set is tested together with the URI, so a schema outside it is passed over as if it
// were not listed. The dynamic media schema, marked k2, is thus null for a rules value of 1.
const SchemaDef* FindSchema(const std::string& uri, GOVXMPValueTypes::Rules rules) {
    for (const SchemaDef& s : Schemas())
        if (uri == s.uri && InRules(s.parts, rules)) return &s;
    return nullptr;
}

// Null stands for an unknown name as well as for a structure that the rule set lacks; the callers
// do not tell these apart.
const StructDef* FindStruct(const std::string& name, GOVXMPValueTypes::Rules rules) {
    for (const StructDef& s : Structures())
        if (name == s.name && InRules(s.parts, rules)) return &s;
    return nullptr;
}

// Simple types whose text is not restricted further.
const char* const kTextTypes[] = {"Text",    "ProperName", "AgentName", "MIMEType", "Locale",        "URI",
                                  "URL",     "XPath",      "GUID",      "RenditionClass"};

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and a char holding a UTF-8 byte
    // above 127 can be negative, hence the cast. The length never changes, so a position in the
    // lowered text also holds in the original; ValueFits relies on this when it cuts the item type
    // out of an array type.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    // An empty text, or one of white space alone, ends here: substr with npos as its start would
    // throw.
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The simple type of that name (case as XMP writes it; extension schemas of
// PDF/A-1 writers often write it in lower case); null when the name is no simple type.
const char* SimpleType(const std::string& name) {
    // Each of these names has its own branch in SimpleFits. A name added here alone would become a
    // simple type that any text fits, as the names in kTextTypes are.
    static const char* const kOthers[] = {"Integer", "Real", "Boolean", "Date", "Rational", "GPSCoordinate"};
    const std::string lower = Lower(name);
    // The table's spelling is returned, not the caller's: integer gives Integer. SimpleFits
    // compares with exact case and needs this form.
    for (const char* t : kTextTypes)
        if (lower == Lower(t)) return t;
    for (const char* t : kOthers)
        if (lower == Lower(t)) return t;
    return nullptr;
}

// A null pointer from libxml2 becomes an empty string, since building a std::string from null is
// undefined.
std::string Str(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// An element without a namespace never matches, whatever its name; both the namespace and its URI
// can be null and are tested first.
bool InNs(const xmlNode* node, const char* uri) {
    return node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), uri) == 0;
}

// Null is allowed and gives false. The node type is tested before the name, so lists of children
// can be walked with text and comments between the elements.
bool IsRDF(const xmlNode* node, const char* local) {
    return node && node->type == XML_ELEMENT_NODE && InNs(node, kNsRDF) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

// An attribute without a prefix has no namespace, even when its element has one, so a bare
// parseType is not taken for rdf:parseType.
bool IsRDFAttr(const xmlAttr* a, const char* local) {
    return a->ns && a->ns->href && std::strcmp(reinterpret_cast<const char*>(a->ns->href), kNsRDF) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(a->name), local) == 0;
}

std::string AttrText(const xmlAttr* a) {
    // libxml2 accepts an attribute here, as its struct begins with the same members as a node. The
    // result is an allocated string that belongs to this function, so it is copied before it is
    // freed.
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    std::string out = Str(v);
    xmlFree(v);
    return out;
}

// The text directly inside an element (its text and CDATA children).
std::string DirectText(const xmlNode* element) {
    // Comments can split a text into several nodes, so the pieces are joined: 12, a comment and 3
    // give 123. Text inside child elements is not gathered; ReadValue asks for this text only when
    // there is no child element.
    std::string out;
    for (const xmlNode* c = element->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) out += Str(c->content);
    return out;
}

// A field of a structure value: an element, or an attribute with its text.
struct Field {
    // Empty for an element without a namespace; such a field belongs to no structure in the table.
    std::string uri;
    std::string name;
    // Points into the parsed tree, which must outlive the field. Null for a field written as an
    // attribute, whose value is then in text.
    const xmlNode* element = nullptr;
    std::string text;
};

// The value of a property element or array item in the forms RDF allows.
struct Value {
    // Says which of the members below count. A new Value is an empty simple text, which FitsType
    // relies on when it has only an attribute's text to fill in.
    enum Kind { kSimple, kArray, kStruct } kind = kSimple;
    std::string text;                      // simple values
    // Points at a string literal set by ReadValue, so it is compared with strcmp and never freed.
    const char* arrayKind = "";            // "Bag", "Seq" or "Alt"
    // Borrowed from the tree and not yet read: each item goes through ReadValue only when it is
    // checked.
    std::vector<const xmlNode*> items;     // rdf:li of an array
    std::vector<Field> fields;             // fields of a structure
};

void AddAttributeFields(const xmlNode* node, std::vector<Field>& fields) {
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        // An attribute without a namespace cannot be matched to a structure's field and is passed
        // over.
        if (!a->ns || !a->ns->href) continue;
        const std::string uri = Str(a->ns->href);
        // Attributes such as rdf:parseType and rdf:resource are syntax, and xml:lang is a
        // qualifier. Counted as fields, they would make ReadValue turn a plain text with xml:lang
        // into a structure.
        if (uri == kNsRDF || uri == kNsXML) continue;
        fields.push_back({uri, Str(a->name), nullptr, AttrText(a)});
    }
}

// Each child element becomes a field, whatever its name or namespace, so that ValueFits can name
// an unexpected one in its problem. Text between the elements is skipped.
void AddElementFields(const xmlNode* node, std::vector<Field>& fields) {
    for (const xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) fields.push_back({c->ns ? Str(c->ns->href) : std::string(), Str(c->name), c, ""});
}

// Declared ahead because the two functions call each other: StructOrQualified reads an rdf:value
// element with ReadValue, whose structure branches end in StructOrQualified.
Value ReadValue(const xmlNode* element);

// A structure whose fields include rdf:value is a simple value with qualifiers.
Value StructOrQualified(std::vector<Field> fields) {
    // The first rdf:value decides, and the other fields are dropped as its qualifiers. Its element
    // is read as a value in its own right, so a qualified array comes out as an array.
    for (const Field& f : fields)
        if (f.uri == kNsRDF && f.name == "value") {
            if (f.element) return ReadValue(f.element);
            Value v;
            v.text = f.text;
            return v;
        }
    Value v;
    v.kind = Value::kStruct;
    v.fields = std::move(fields);
    return v;
}

// Reduces the RDF spellings of a value to one Value. The tests run in this order: parseType
// Resource, a container as first child element, an inner rdf:Description, other child elements,
// property attributes, and last a resource or plain text. Each branch returns, so the order
// decides when several would apply.
Value ReadValue(const xmlNode* element) {
    std::string parseType, resource;
    // Kept apart from the string, so that an rdf:resource that is present but empty still wins
    // over the element's text.
    bool hasResource = false;
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (IsRDFAttr(a, "parseType")) parseType = AttrText(a);
        if (IsRDFAttr(a, "resource")) {
            resource = AttrText(a);
            hasResource = true;
        }
    }
    std::vector<Field> attributeFields;
    AddAttributeFields(element, attributeFields);
    const xmlNode* firstElement = nullptr;
    // Passes over white space and comments and stops at the first element; this one child decides
    // between container, description and fields.
    for (const xmlNode* c = element->children; c && !firstElement; c = c->next)
        if (c->type == XML_ELEMENT_NODE) firstElement = c;
    // Tested ahead of the children, so that an element marked this way with nothing in it is a
    // structure without fields and not an empty text.
    if (parseType == "Resource") {
        std::vector<Field> fields = attributeFields;
        AddElementFields(element, fields);
        return StructOrQualified(std::move(fields));
    }
    if (firstElement && (IsRDF(firstElement, "Bag") || IsRDF(firstElement, "Seq") || IsRDF(firstElement, "Alt"))) {
        Value v;
        v.kind = Value::kArray;
        v.arrayKind = IsRDF(firstElement, "Bag") ? "Bag" : IsRDF(firstElement, "Seq") ? "Seq" : "Alt";
        // Children other than rdf:li are left out. A container without items still gives an array
        // of its kind, and ValueFits accepts it.
        for (const xmlNode* li = firstElement->children; li; li = li->next)
            if (IsRDF(li, "li")) v.items.push_back(li);
        return v;
    }
    // The fields come from the inner rdf:Description alone; attributes of the outer element are
    // not added.
    if (firstElement && IsRDF(firstElement, "Description")) {
        std::vector<Field> fields;
        AddAttributeFields(firstElement, fields);
        AddElementFields(firstElement, fields);
        return StructOrQualified(std::move(fields));
    }
    if (firstElement) {
        std::vector<Field> fields = attributeFields;
        AddElementFields(element, fields);
        return StructOrQualified(std::move(fields));
    }
    // Without child elements, property attributes alone make a structure, as when DerivedFrom
    // carries its instanceID as an attribute. Text or an rdf:resource beside them is not looked
    // at.
    if (!attributeFields.empty()) return StructOrQualified(std::move(attributeFields));
    Value v;
    v.text = hasResource ? resource : DirectText(element);
    return v;
}

// Forms of the simple types, read by hand: a small scanner over the text (the forms are
// short and fixed, and compiling them as regular expressions cost more than every packet's
// reading together).
class FormScanner {
public:
    // Keeps a reference and not a copy, so the string must live as long as the scanner; a
    // temporary must not be passed.
    explicit FormScanner(const std::string& text) : fText(text) {}
    // The forms below accept a text only when this holds at the end; without it 12abc would pass
    // as an integer.
    bool AtEnd() const { return fAt == fText.size(); }
    bool Take(char c) {
        // A failed match leaves the position alone, which lets callers try alternatives in turn,
        // as for the sign or the compass letter.
        if (fAt < fText.size() && fText[fAt] == c) {
            ++fAt;
            return true;
        }
        return false;
    }
    bool TakeSign() { return Take('+') || Take('-'); }
    // Between min and max ASCII digits (max 0: any number); false, taking nothing, when
    // fewer than min follow.
    bool Digits(size_t min, size_t max = 0) {
        // Counts ahead without moving. With limits 2 and 2, the text 123 stops at n = 2 and leaves
        // the 3 for the next step to refuse, while the text 1 ends with n = 1 and fails.
        size_t n = 0;
        while (fAt + n < fText.size() && (max == 0 || n < max) && fText[fAt + n] >= '0' && fText[fAt + n] <= '9') ++n;
        if (n < min) return false;
        fAt += n;
        return true;
    }

private:
    const std::string& fText;
    size_t fAt = 0;
};

// [+-]?[0-9]+
bool IsIntegerForm(const std::string& text) {
    // The sign is optional, so the result of TakeSign is not used. At least one digit must follow,
    // which refuses an empty text and a lone sign.
    FormScanner s(text);
    s.TakeSign();
    return s.Digits(1) && s.AtEnd();
}

// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)
bool IsRealForm(const std::string& text) {
    FormScanner s(text);
    s.TakeSign();
    // Digits before the point make the fraction optional, so 5 and 5. both pass, and Digits(0)
    // cannot fail. Without them the point and a digit after it are required: .5 passes, a lone
    // point fails.
    if (s.Digits(1)) {
        if (s.Take('.')) s.Digits(0);
    } else if (!s.Take('.') || !s.Digits(1)) {
        return false;
    }
    return s.AtEnd();
}

// YYYY[-MM[-DD[Thh:mm[:ss[.s+]][TZD]]]], TZD Z or +hh:mm or -hh:mm
bool IsDateForm(const std::string& text) {
    FormScanner s(text);
    // The text may end after the year, the month or the day, but each part has a fixed width:
    // 2005-1 fails because Digits(2, 2) finds one digit. Only the form is checked, not the range
    // of the numbers.
    if (!s.Digits(4, 4)) return false;
    if (s.AtEnd()) return true;
    if (!s.Take('-') || !s.Digits(2, 2)) return false;
    if (s.AtEnd()) return true;
    if (!s.Take('-') || !s.Digits(2, 2)) return false;
    if (s.AtEnd()) return true;
    // Once the T is there, hours and minutes are both required; 2005-03-01T10 fails at the missing
    // colon.
    if (!s.Take('T') || !s.Digits(2, 2) || !s.Take(':') || !s.Digits(2, 2)) return false;
    // A fraction is allowed only after seconds: in 10:20.5 nothing takes the point, and the last
    // AtEnd refuses it. A point after the seconds must bring at least one digit.
    if (s.Take(':')) {
        if (!s.Digits(2, 2)) return false;
        if (s.Take('.') && !s.Digits(1)) return false;
    }
    if (s.Take('Z')) return s.AtEnd();
    // The zone may be missing, but a sign commits to hh:mm: +01:00 passes, and +0100 fails where
    // the colon should be.
    if (s.TakeSign() && !(s.Digits(2, 2) && s.Take(':') && s.Digits(2, 2))) return false;
    return s.AtEnd();
}

// [+-]?[0-9]+/[+-]?[0-9]+
bool IsRationalForm(const std::string& text) {
    FormScanner s(text);
    s.TakeSign();
    // Both halves are whole numbers, each with its own optional sign: 72/1 passes, 72 fails for
    // want of the slash, and 7.2/1 fails at the point.
    if (!s.Digits(1) || !s.Take('/')) return false;
    s.TakeSign();
    return s.Digits(1) && s.AtEnd();
}

// DDD,MM,SS[NSEW] or DDD,MM.mm[NSEW] (one to three degree digits, one or two minute digits)
bool IsGPSForm(const std::string& text) {
    FormScanner s(text);
    if (!s.Digits(1, 3) || !s.Take(',') || !s.Digits(1, 2)) return false;
    // A second comma announces whole seconds; otherwise a decimal fraction of the minutes is
    // required. So 48,51,30N and 48,51.5N pass, and 48,51N fails because it has neither.
    if (s.Take(',')) {
        if (!s.Digits(1, 2)) return false;
    } else if (!s.Take('.') || !s.Digits(1)) {
        return false;
    }
    // One letter is taken, as || stops at the first match, and AtEnd refuses anything after it.
    return (s.Take('N') || s.Take('S') || s.Take('E') || s.Take('W')) && s.AtEnd();
}

// Whether a simple text has the form of the simple type.
bool SimpleFits(const std::string& type, const std::string& raw, std::string& problem) {
    // White space around the value is forgiven, inside it is not. The type must be in the spelling
    // SimpleType returns, since the comparisons below respect case and an unmatched name accepts
    // any text.
    const std::string text = Trim(raw);
    if (type == "Integer") {
        if (IsIntegerForm(text)) return true;
        problem = "not an integer";
    } else if (type == "Real") {
        if (IsRealForm(text)) return true;
        problem = "not a real number";
    } else if (type == "Boolean") {
        // Only these two spellings pass; true in lower case or 1 does not.
        if (text == "True" || text == "False") return true;
        problem = "not True or False";
    } else if (type == "Date") {
        if (IsDateForm(text)) return true;
        problem = "not a date";
    } else if (type == "Rational") {
        if (IsRationalForm(text)) return true;
        problem = "not a rational number";
    } else if (type == "GPSCoordinate") {
        if (IsGPSForm(text)) return true;
        problem = "not a GPS coordinate";
    } else {
        // The types in kTextTypes come here: any text fits, even an empty one.
        return true;
    }
    return false;
}

// Declared ahead because ValueFits calls it for items and fields, and it calls ValueFits in turn;
// depth counts these rounds.
bool FitsType(const xmlNode* element, const std::string& attributeValue, const std::string& rawType,
              GOVXMPValueTypes::Rules rules, std::string& problem, int depth);

// Matches an already read value against a type string. Lang Alt, the array words and simple types
// are recognised in any case, Closed and structure names only as the tables write them. The type
// must arrive trimmed, as FitsType passes it.
bool ValueFits(const Value& v, const std::string& type, GOVXMPValueTypes::Rules rules, std::string& problem,
               int depth) {
    // Bounds the recursion that a type such as Bag Bag Bag Text can cause; a value below this
    // level counts as fitting, not as a failure.
    if (depth > 32) return true;
    const std::string lower = Lower(type);
    // Handled apart from the array words below, because here the items need a language besides
    // being texts.
    if (lower == "lang alt") {
        if (v.kind != Value::kArray || std::strcmp(v.arrayKind, "Alt") != 0) {
            problem = "a language alternative (rdf:Alt) expected";
            return false;
        }
        for (const xmlNode* li : v.items) {
            // xmlNodeGetLang also looks at the ancestors, so an item passes when an enclosing
            // element carries xml:lang. It returns an allocated string; only its presence matters,
            // so it is freed at once.
            xmlChar* lang = xmlNodeGetLang(li);
            const bool hasLang = lang != nullptr;
            if (lang) xmlFree(lang);
            if (!hasLang) {
                problem = "an item of the language alternative has no xml:lang";
                return false;
            }
            // An item whose text sits in an rdf:value with qualifiers still reads as simple and
            // passes.
            if (ReadValue(li).kind != Value::kSimple) {
                problem = "an item of the language alternative is not a text";
                return false;
            }
        }
        return true;
    }
    for (const char* kind : {"Bag", "Seq", "Alt"}) {
        // For seq Date the prefix is "seq " with its space, four characters, and what is left of
        // the type, Date, is the type each item must fit. The space keeps a name that merely
        // begins with Bag from matching.
        const std::string prefix = Lower(kind) + " ";
        if (lower.compare(0, prefix.size(), prefix) != 0) continue;
        if (v.kind != Value::kArray || std::strcmp(v.arrayKind, kind) != 0) {
            problem = std::string("an rdf:") + kind + " expected";
            return false;
        }
        const std::string itemType = Trim(type.substr(prefix.size()));
        // The first item that does not fit ends the check and leaves its problem; an array without
        // items fits. The empty text is not used, as li is never null.
        for (const xmlNode* li : v.items)
            if (!FitsType(li, "", itemType, rules, problem, depth + 1)) return false;
        return true;
    }
    if (type.compare(0, 7, "Closed ") == 0) {
        if (v.kind != Value::kSimple) {
            problem = "a simple value expected";
            return false;
        }
        const std::string text = Trim(v.text), choices = type.substr(7);
        size_t start = 0;
        // Cuts the choices at each bar. In High|Medium|Low the bars are at 4 and 11, so start goes
        // 0, 5, 12; the last choice has no bar and ends the loop. The comparison respects case,
        // and a choice may contain spaces, such as Fixed length.
        while (start <= choices.size()) {
            const size_t bar = choices.find('|', start);
            const std::string choice = choices.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (text == choice) return true;
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        problem = "not one of " + choices;
        return false;
    }
    if (const StructDef* s = FindStruct(type, rules)) {
        if (v.kind != Value::kStruct) {
            problem = std::string("a structure (") + s->name + ") expected";
            return false;
        }
        // Only the fields that are present are checked: a structure that lacks some or all of its
        // fields still fits.
        for (const Field& f : v.fields) {
            const char* fieldType = nullptr;
            if (f.uri == s->fieldNs)
                for (const auto& [name, t] : s->fields)
                    if (f.name == name) fieldType = t;
            if (!fieldType) {
                problem = "field " + f.name + " (" + f.uri + ") is not a field of " + s->name;
                return false;
            }
            // A field written as an attribute has no element, and its text is checked as a simple
            // value; if the field's type is an array or a structure, it fails.
            if (!FitsType(f.element, f.text, fieldType, rules, problem, depth + 1)) {
                // Each level puts its field name in front, so the problem reads as a path. A
                // Marker whose startTime has a bad value gives "field startTime: field value: not
                // an integer".
                problem = "field " + f.name + ": " + problem;
                return false;
            }
        }
        return true;
    }
    if (const char* simple = SimpleType(type)) {
        if (v.kind != Value::kSimple) {
            problem = std::string("a simple value (") + simple + ") expected";
            return false;
        }
        return SimpleFits(simple, v.text, problem);
    }
    // Without a definition nothing can be checked, so the value passes. IsKnownType gives false
    // for a type name that ends here.
    return true;  // a type defined elsewhere
}

bool FitsType(const xmlNode* element, const std::string& attributeValue, const std::string& rawType,
              GOVXMPValueTypes::Rules rules, std::string& problem, int depth) {
    // With an element its attributeValue is ignored; without one the text stands as a simple
    // value, the kind a new Value has. The type is trimmed here, at each level, so ValueFits can
    // compare it directly.
    Value v;
    if (element)
        v = ReadValue(element);
    else
        v.text = attributeValue;
    return ValueFits(v, Trim(rawType), rules, problem, depth);
}

#undef DM_SAMPLE_TYPES
#undef DM_QUALITY

}  // namespace xmpvt
}  // namespace

bool GOVXMPValueTypes::IsListedSchema(const std::string& namespaceURI, Rules rules) {
    return xmpvt::FindSchema(namespaceURI, rules) != nullptr;
}

// Null means either that the schema is not listed for the rule set or that it has no such
// property; IsListedSchema tells these apart. The string is a literal from the table, which the
// caller must not free and can pass to Fits as the value type.
const char* GOVXMPValueTypes::PredefinedType(const std::string& namespaceURI, const std::string& name, Rules rules) {
    const xmpvt::SchemaDef* schema = xmpvt::FindSchema(namespaceURI, rules);
    if (!schema) return nullptr;
    for (const xmpvt::PropertyDef& p : schema->properties)
        if (name == p.name && xmpvt::InRules(p.parts, rules)) return p.type;
    return nullptr;
}

// Whether Fits has a definition to check such a type against. The tables' own Closed notation is
// not counted as known here, and a structure is known only in the rule sets that have it.
bool GOVXMPValueTypes::IsKnownType(const std::string& rawType, Rules rules) {
    const std::string type = xmpvt::Trim(rawType), lower = xmpvt::Lower(type);
    if (lower == "lang alt" || xmpvt::SimpleType(type) || xmpvt::FindStruct(type, rules)) return true;
    // An array type is as known as its item type: Bag Seq Date becomes Seq Date, then Date, which
    // is simple. Each round drops four characters and trims again, so the recursion ends.
    for (const char* kind : {"bag ", "seq ", "alt "})
        if (lower.compare(0, 4, kind) == 0) return IsKnownType(type.substr(4), rules);
    return false;
}

bool GOVXMPValueTypes::Fits(const _xmlNode* element, const std::string& attributeValue, const std::string& valueType,
                            Rules rules, std::string& problem) {
    // Cleared first, so that a text left from an earlier call cannot pass for this one's; it stays
    // empty when the value fits.
    problem.clear();
    return xmpvt::FitsType(element, attributeValue, valueType, rules, problem, 0);
}
