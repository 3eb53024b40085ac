/*
 * Lists the metadata streams of a document, reports those that break a rule, and repairs the ones
 * that belong to fonts. Checks that look at more than the catalog start from GetMetadataStreams,
 * which pairs a stream with the object that refers to it, and log that owner's number as "Object".
 * ReadStream and GetWellFormedProblem then turn the stream into a problem text, where an empty
 * text means nothing is wrong. Font metadata takes a further step: GOVFontMetadataSupport::Find
 * filters the same list down to font objects, and both the font check and the font fix work from
 * its result.
 */
#include "GOVMetadataVisitors.h"
#include "GOVStreamData.h"

#include <libxml/tree.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <set>

#include "GADoc.h"
#include "GDateTime.h"
#include "GODocument.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsIDs.h"
#include "GOVXMPSupport.h"

namespace {

// The text passes through a C string, so it ends at the first zero byte if the string holds one.
GString MetaText(const std::string& s) {
    return GString(s.c_str());
}

// The stream's decoded data; false when they cannot be decoded.
bool ReadStream(QPDFObjectHandle stream, GBuffer& out) {
    try {
        // The specialized level lets qpdf undo the general filters and the lossless special ones,
        // but not lossy image compression. A failure reported as an exception becomes false here,
        // which callers turn into a finding instead of ending the run.
        const auto data = GOVDecodeStream(stream, qpdf_dl_specialized, GOVStreamCap::kXMP);
        out = GBuffer(*data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the name without its leading slash, so /Type /Metadata gives "Metadata". A missing key
// and a value that is not a name both give an empty string; callers cannot tell them apart.
std::string NameOf(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle v = dict.getKey(key);
    return v.isName() ? v.getName().substr(1) : std::string();
}

// Both names must match exactly, including case; one right entry out of two still counts as
// untyped.
bool HasMetadataType(QPDFObjectHandle stream) {
    QPDFObjectHandle dict = stream.getDict();
    return NameOf(dict, "/Type") == "Metadata" && NameOf(dict, "/Subtype") == "XML";
}

// Names keep their slash here, unlike in NameOf. A single /FlateDecode gives "/FlateDecode", and
// the array [/ASCIIHexDecode /FlateDecode] gives "/ASCIIHexDecode /FlateDecode". Array items that
// are not names are left out.
GString MetaFilterText(QPDFObjectHandle dict) {
    QPDFObjectHandle filter = dict.getKey("/Filter");
    std::string out;
    if (filter.isName()) out = filter.getName();
    if (filter.isArray())
        for (auto f : filter.aitems())
            if (f.isName()) out += (out.empty() ? "" : " ") + f.getName();
    return MetaText(out);
}

// An empty filter array applies no filter, so it counts the same as a missing /Filter.
bool HasFilter(QPDFObjectHandle dict) {
    QPDFObjectHandle filter = dict.getKey("/Filter");
    return filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
}

GrNamedValues ObjectValues(long long object) {
    GrNamedValues values;
    GrSetNamedValue(values, "Object", GrValue(object));
    return values;
}

}  // namespace

// GOVMetadataSupport -----------------------------------------------------------------------

std::vector<GOVMetadataSupport::Entry> GOVMetadataSupport::GetMetadataStreams(const GODocument& document) {
    std::vector<Entry> out;
    QPDF& qpdf = document.GetGADoc().GetQPDF();
    QPDFObjectHandle root = qpdf.getRoot();
    std::set<QPDFObjGen> seen;
    auto add = [&](QPDFObjectHandle owner, long long ownerNumber, bool isDocument) {
        // A stream owner, such as an image or a font program, carries /Metadata in its stream
        // dictionary, so that dictionary is searched in place of the object itself.
        QPDFObjectHandle dict = owner.isStream() ? owner.getDict() : owner;
        if (!dict.isDictionary()) return;
        QPDFObjectHandle metadata = dict.getKey("/Metadata");
        if (!metadata.isStream()) return;
        // A stream shared by several owners is listed once, under the first owner met. If catalog
        // 1 and page 5 both refer to stream 9, the catalog's call puts 9 into the set and the
        // page's call returns here.
        if (metadata.isIndirect() && !seen.insert(metadata.getObjGen()).second && !isDocument) return;
        out.push_back({owner, metadata, ownerNumber, metadata.getObjectID(), isDocument});
    };
    try {
        // The catalog must come first: its stream then gets the isDocument entry even when another
        // object refers to the same stream.
        add(root, root.getObjectID(), true);
        for (QPDFObjectHandle& object : qpdf.getAllObjects()) {
            // The catalog is among the objects qpdf lists and was added above.
            if (object.getObjGen() == root.getObjGen()) continue;
            try {
                // An object that cannot be read is passed over and the scan goes on. The outer
                // handler covers a failure of the listing itself and keeps the entries gathered so
                // far.
                add(object, object.getObjectID(), false);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return out;
}

// The tests run from the coarsest to the finest, and the first that fails names the problem. The
// tree is asked for its rdf:RDF element only once it is known to have parsed.
GString GOVMetadataSupport::GetWellFormedProblem(const GBuffer& packet) {
    if (packet.IsEmpty()) return GString("the metadata stream is empty");
    const GOVXMPTree tree(packet, GOVXMPTree::kReadOnly);
    if (!tree.IsValid()) return GString("the metadata are not well-formed XML");
    if (!tree.GetRDF()) return GString("the metadata hold no rdf:RDF element");
    return GString();
}

// GOVCheckMetadataPresent ------------------------------------------------------------------

GOVCheckMetadataPresent::GOVCheckMetadataPresent()
    : GOVStandardCheck(kGOVActionCheckMetadataPresent, kStrTitleCheckMetadataPresent) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetadataPresent, kStrMetadataMissing)

void GOVCheckMetadataPresent::Visit(GODocument& document) {
    // A missing key reads as a null object, so an absent /Metadata and one that is not a stream
    // are both reported.
    if (!document.GetGADoc().GetQPDF().getRoot().getKey("/Metadata").isStream()) LogFinding(GrNamedValues());
}

// GOVCheckMetadataWellFormed ---------------------------------------------------------------

GOVCheckMetadataWellFormed::GOVCheckMetadataWellFormed()
    : GOVStandardDocumentCheck(kGOVActionCheckMetadataWellFormed, kStrTitleCheckMetadataWellFormed) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetadataWellFormed, kStrMetadataNotWellFormed, "Object", "Problem")

void GOVCheckMetadataWellFormed::Visit(GODocument& document) {
    for (auto entry : GOVMetadataSupport::GetMetadataStreams(document)) {
        GBuffer packet;
        // Decoding comes first because an undecodable stream leaves no packet to judge; it gets
        // its own text, distinct from that of an empty or malformed packet.
        const GString problem = ReadStream(entry.stream, packet) ? GOVMetadataSupport::GetWellFormedProblem(packet)
                                                                 : GString("the metadata stream cannot be decoded");
        if (problem.IsEmpty()) continue;
        GrNamedValues values = ObjectValues(entry.ownerNumber);
        GrSetNamedValue(values, "Problem", GrValue(problem));
        LogFinding(values);
    }
}

// GOVCheckMetadataType ---------------------------------------------------------------------

GOVCheckMetadataType::GOVCheckMetadataType(bool catalogOnly)
    : GOVOneSettingVisitor(catalogOnly, kGOVActionCheckMetadataType, kStrTitleCheckMetadataType) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetadataType, kStrMetadataType, "Object", "Type", "Subtype")

void GOVCheckMetadataType::Visit(GODocument& document) {
    for (auto entry : GOVMetadataSupport::GetMetadataStreams(document)) {
        // With the setting on, entries of other objects are skipped before their type is looked
        // at.
        if ((fSetting && !entry.isDocument) || HasMetadataType(entry.stream)) continue;
        GrNamedValues values = ObjectValues(entry.ownerNumber);
        // The values are read again through NameOf, so an entry that is present but not a name is
        // logged as empty, like a missing one.
        GrSetNamedValue(values, "Type", GrValue(MetaText(NameOf(entry.stream.getDict(), "/Type"))));
        GrSetNamedValue(values, "Subtype", GrValue(MetaText(NameOf(entry.stream.getDict(), "/Subtype"))));
        LogFinding(values);
    }
}

// GOVCheckMetadataFilter -------------------------------------------------------------------

GOVCheckMetadataFilter::GOVCheckMetadataFilter(bool catalogOnly)
    : GOVOneSettingVisitor(catalogOnly, kGOVActionCheckMetadataFilter, kStrTitleCheckMetadataFilter) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetadataFilter, kStrMetadataFiltered, "Object", "Filters")

void GOVCheckMetadataFilter::Visit(GODocument& document) {
    for (auto entry : GOVMetadataSupport::GetMetadataStreams(document)) {
        // The stream dictionary alone decides; the data are not decoded.
        if ((fSetting && !entry.isDocument) || !HasFilter(entry.stream.getDict())) continue;
        GrNamedValues values = ObjectValues(entry.ownerNumber);
        GrSetNamedValue(values, "Filters", GrValue(MetaFilterText(entry.stream.getDict())));
        LogFinding(values);
    }
}

// GOVCheckMetadataDate ---------------------------------------------------------------------

GOVCheckMetadataDate::GOVCheckMetadataDate()
    : GOVStandardCheck(kGOVActionCheckMetadataDate, kStrTitleCheckMetadataDate) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetadataDate, kStrMetadataDateMissing, "Value")

void GOVCheckMetadataDate::Visit(GODocument& document) {
    const GBuffer packet = document.GetXMPMetadata();
    if (packet.IsEmpty()) return;
    GString value;
    GOVXMPSupport::GetProperty(packet, GOVXMPSupport::kNsXMP, "MetadataDate", value);
    GDateTime date;
    // A missing date and one that does not convert end in the same finding; the logged value tells
    // them apart. Any result other than 1 counts as not converted.
    if (!value.IsEmpty() && date.SetFromISO8601(value) == 1) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Value", GrValue(value));
    LogFinding(values);
}

// GOVCheckDeprecatedXMPAttr ----------------------------------------------------------------

GOVCheckDeprecatedXMPAttr::GOVCheckDeprecatedXMPAttr()
    : GOVStandardCheck(kGOVActionCheckDeprecatedXMPAttr, kStrTitleCheckDeprecatedXMPAttr) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDeprecatedXMPAttr, kStrDeprecatedXMPAttr, "Element", "Attribute")

void GOVCheckDeprecatedXMPAttr::Visit(GODocument& document) {
    const GOVXMPTree tree(document.GetXMPMetadata(), GOVXMPTree::kReadOnly);
    // A packet that does not parse gives no finding here; GOVCheckMetadataWellFormed reports it.
    if (!tree.IsValid()) return;
    auto log = [&](const char* element, const char* attribute) {
        GrNamedValues values;
        GrSetNamedValue(values, "Element", GrValue(element));
        GrSetNamedValue(values, "Attribute", GrValue(attribute));
        LogFinding(values);
    };
    // The xpacket header is a processing instruction beside the root element.
    for (xmlNode* n = tree.GetDoc()->children; n; n = n->next) {
        // libxml2 keeps the target of a processing instruction in name and the rest of its text in
        // content. The null test has to precede the string built from content below.
        if (n->type != XML_PI_NODE || xmlStrcmp(n->name, BAD_CAST "xpacket") != 0 || !n->content) continue;
        const std::string content(reinterpret_cast<const char*>(n->content));
        // The closing xpacket instruction carries "end" instead of "begin" and is passed over
        // here.
        if (content.find("begin") == std::string::npos) continue;
        for (const char* attribute : {"bytes", "encoding"}) {
            // With the content begin="x" bytes="9", the key "bytes=" is found at position 10 and
            // position 9 holds a space, so the attribute is logged.
            const std::string key = std::string(attribute) + "=";
            size_t at = content.find(key);
            // Only a whole attribute name counts (not the end of another one).
            if (at != std::string::npos && (at == 0 || content[at - 1] == ' ')) log("xpacket", attribute);
        }
    }
    // Only the top-level descriptions (children of rdf:RDF) describe the document and need
    // rdf:about; a nested rdf:Description is the value of a structure.
    xmlNode* rdf = tree.GetRDF();
    // A packet can be valid XML and still have no rdf:RDF; the loop then does not run.
    for (xmlNode* d = rdf ? rdf->children : nullptr; d; d = d->next) {
        if (!GOVXMPTree::IsRDF(d, "Description")) continue;
        bool hasAbout = false;
        // The attribute must be in the RDF namespace: a plain about without a prefix has no
        // namespace and does not count. Its value is not examined, presence is enough.
        for (xmlAttr* a = d->properties; a; a = a->next)
            if (xmlStrcmp(a->name, BAD_CAST "about") == 0 && a->ns && a->ns->href &&
                xmlStrcmp(a->ns->href, BAD_CAST GOVXMPSupport::kNsRDF) == 0)
                hasAbout = true;
        if (!hasAbout) log("rdf:Description", "rdf:about");
    }
}

// GOVFontMetadataSupport -------------------------------------------------------------------

std::vector<GOVFontMetadataSupport::Problem> GOVFontMetadataSupport::Find(const GODocument& document) {
    std::vector<Problem> out;
    QPDF& qpdf = document.GetGADoc().GetQPDF();
    // Holds the identities of font dictionaries, font descriptors and embedded font programs,
    // gathered first so that the metadata entries can be matched by owner afterwards.
    std::set<QPDFObjGen> fontObjects;
    try {
        for (QPDFObjectHandle& object : qpdf.getAllObjects()) {
            // qpdf does not count a stream as a dictionary, so font programs are not caught by
            // this loop directly; they are reached through their descriptor's FontFile keys below.
            if (!object.isDictionary()) continue;
            const std::string type = NameOf(object, "/Type");
            if (type != "Font" && type != "FontDescriptor") continue;
            fontObjects.insert(object.getObjGen());
            if (type == "FontDescriptor")
                for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
                    QPDFObjectHandle program = object.getKey(key);
                    // A direct object has no number of its own and could not be told apart in the
                    // set.
                    if (program.isStream() && program.isIndirect()) fontObjects.insert(program.getObjGen());
                }
        }
    } catch (const std::exception&) {
        // Without a complete set of font objects no entry is judged, so the result is empty.
        return out;
    }
    for (auto entry : GOVMetadataSupport::GetMetadataStreams(document)) {
        if (entry.isDocument || !fontObjects.count(entry.owner.getObjGen())) continue;
        Problem p;
        p.entry = entry;
        GBuffer packet;
        const GString problem = ReadStream(entry.stream, packet) ? GOVMetadataSupport::GetWellFormedProblem(packet)
                                                                 : GString("the metadata stream cannot be decoded");
        p.wellFormed = problem.IsEmpty();
        p.typed = HasMetadataType(entry.stream);
        // When a stream is both malformed and untyped, the detail names the malformed packet,
        // since that decides what the fix does. For a stream with neither fault the text is set
        // but the problem is not added.
        p.detail = !p.wellFormed ? problem : GString("the metadata stream lacks /Type /Metadata /Subtype /XML");
        if (!p.wellFormed || !p.typed) out.push_back(p);
    }
    return out;
}

// GOVCheckFontMetadata ---------------------------------------------------------------------

GOVCheckFontMetadata::GOVCheckFontMetadata()
    : GOVStandardDocumentCheck(kGOVActionCheckFontMetadata, kStrTitleCheckFontMetadata) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckFontMetadata, kStrFontMetadata, "Object", "Problem")

void GOVCheckFontMetadata::Visit(GODocument& document) {
    for (auto p : GOVFontMetadataSupport::Find(document)) {
        // PDF/A asks every metadata stream to hold XMP; /Type /Metadata /Subtype /XML is asked
        // of the catalog's stream only (the fix still types the font's).
        if (p.wellFormed) continue;
        GrNamedValues values = ObjectValues(p.entry.ownerNumber);
        GrSetNamedValue(values, "Problem", GrValue(p.detail));
        LogFinding(values);
    }
}

// GOVChangeFontMetadata --------------------------------------------------------------------

GOVChangeFontMetadata::GOVChangeFontMetadata()
    : GOVStandardFix(kGOVActionChangeFontMetadata, kStrTitleChangeFontMetadata) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeFontMetadata, kStrFontMetadataChanged, "Object", "Action")

void GOVChangeFontMetadata::Visit(GODocument& document) {
    GADoc doc = document.GetGADoc();
    // Find has finished its list before the first change, so removing keys does not disturb a
    // running scan.
    for (auto& p : GOVFontMetadataSupport::Find(document)) {
        GrNamedValues values = ObjectValues(p.entry.ownerNumber);
        try {
            // Malformed metadata are removed whether typed or not; the other branch is reached
            // only by well-formed packets that lack the type entries.
            if (!p.wellFormed) {
                QPDFObjectHandle owner = p.entry.owner.isStream() ? p.entry.owner.getDict() : p.entry.owner;
                // The handle refers to the document's own object, so the change takes effect
                // there. Only the owner's reference is dropped; the stream object is not edited.
                owner.removeKey("/Metadata");
                GrSetNamedValue(values, "Action", GrValue("removed"));
            } else {
                QPDFObjectHandle dict = p.entry.stream.getDict();
                // Both entries are written even if one was already right. The packet's data stay
                // as they were.
                dict.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
                dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
                GrSetNamedValue(values, "Action", GrValue("typed"));
            }
            // Reached only when the edits above did not throw.
            doc.SetDirty();
        } catch (const std::exception& e) {
            GrSetNamedValue(values, "Problem", GrValue(e.what()));
            LogFixFailure(kStrFontMetadataNotChanged, values);
            // Skips LogFix, so a failed change is logged as a failure and not also as a fix; the
            // loop goes on with the next font object.
            continue;
        }
        LogFix(values);
    }
}
