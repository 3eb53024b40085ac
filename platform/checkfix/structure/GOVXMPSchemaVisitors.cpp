/*
 * Judges and repairs the schemas used in XMP packets: namespace prefixes, PDF/A extension schema
 * descriptions, value types and the pdfaid identification. The checks parse a packet into a
 * GOVXMPTree, collect its properties and descriptions, and compare these with a table of known
 * namespaces and the lists of GOVXMPValueTypes. The fixes parse a writable tree or open an edit,
 * change it, write it to a buffer and store it in the document as the last step before logging.
 * Collected nodes are plain pointers into the tree, so the tree must outlive them.
 */
#include "GOVXMPSchemaVisitors.h"
#include "GADocKeepFile.h"

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <set>

#include "GODocument.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVMetadataVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStandardsIDs.h"
#include "GOVStreamData.h"
#include "GOVXMPSupport.h"
#include "GOVXMPValueTypes.h"
#include "GlxTreeSupport.h"

namespace {

const char* const kNsPDFAID = "http://www.aiim.org/pdfa/ns/id/";
const char* const kNsPDFAExtension = "http://www.aiim.org/pdfa/ns/extension/";
const char* const kNsPDFASchema = "http://www.aiim.org/pdfa/ns/schema#";
const char* const kNsPDFAProperty = "http://www.aiim.org/pdfa/ns/property#";
const char* const kNsPDFAType = "http://www.aiim.org/pdfa/ns/type#";
const char* const kNsPDFAField = "http://www.aiim.org/pdfa/ns/field#";
const char* const kNsXML = "http://www.w3.org/XML/1998/namespace";

// The schemas with a preferred prefix, and whether PDF/A-1 and PDF/A-2 predefine them (a
// property of a schema that is not predefined needs an extension schema description).
struct KnownSchema {
    const char* uri;
    const char* prefix;
    // One flag per rule set, read by PredefinedWithoutList. With false and true, as for crs, the
    // namespace is known to part 2 but not to part 1.
    bool predefinedPart1;
    bool predefinedPart2;
};

// Serves two purposes: the prefix column drives the prefix check and fix, the flags drive the
// search for undescribed properties. A namespace must match to the last character, including its
// final slash or #. Prefixes must stay unique here, because the prefix fix treats a prefix from
// this table as reserved for its one namespace.
const KnownSchema kKnownSchemas[] = {
    {"http://purl.org/dc/elements/1.1/", "dc", true, true},
    {"http://ns.adobe.com/xap/1.0/", "xmp", true, true},
    {"http://ns.adobe.com/xap/1.0/rights/", "xmpRights", true, true},
    {"http://ns.adobe.com/xap/1.0/mm/", "xmpMM", true, true},
    {"http://ns.adobe.com/xap/1.0/bj/", "xmpBJ", true, true},
    {"http://ns.adobe.com/xap/1.0/t/pg/", "xmpTPg", true, true},
    {"http://ns.adobe.com/xmp/1.0/DynamicMedia/", "xmpDM", false, true},
    {"http://ns.adobe.com/pdf/1.3/", "pdf", true, true},
    {"http://ns.adobe.com/photoshop/1.0/", "photoshop", true, true},
    {"http://ns.adobe.com/camera-raw-settings/1.0/", "crs", false, true},
    {"http://ns.adobe.com/tiff/1.0/", "tiff", true, true},
    {"http://ns.adobe.com/exif/1.0/", "exif", true, true},
    {"http://ns.adobe.com/exif/1.0/aux/", "aux", false, true},
    {"http://ns.adobe.com/xmp/Identifier/qual/1.0/", "xmpidq", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/ResourceRef#", "stRef", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#", "stEvt", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/Version#", "stVer", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/Job#", "stJob", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/Dimensions#", "stDim", true, true},
    {"http://ns.adobe.com/xap/1.0/sType/Font#", "stFnt", false, true},
    {"http://ns.adobe.com/xap/1.0/g/", "xmpG", false, true},
    {"http://ns.adobe.com/xap/1.0/g/img/", "xmpGImg", false, true},
    {"http://ns.adobe.com/xmp/note/", "xmpNote", false, true},
    {"http://ns.adobe.com/pdfx/1.3/", "pdfx", false, false},
    {"http://www.npes.org/pdfx/ns/id/", "pdfxid", false, false},
    {kNsPDFAID, "pdfaid", true, true},
    {kNsPDFAExtension, "pdfaExtension", true, true},
    {kNsPDFASchema, "pdfaSchema", true, true},
    {kNsPDFAProperty, "pdfaProperty", true, true},
    {kNsPDFAType, "pdfaType", true, true},
    {kNsPDFAField, "pdfaField", true, true},
};

// PDF/A's own schemas: the identification schema and the extension schema containers,
// whose prefixes PDF/A requires.
bool IsPDFASchema(const std::string& uri) {
    // Tests the beginning of the string only, so it covers the id, extension, schema#, property#,
    // type# and field# namespaces alike.
    return uri.rfind("http://www.aiim.org/pdfa/ns/", 0) == 0;
}

// Null means the namespace is not in the table; the callers then have no preferred prefix for it
// and do not treat it as predefined.
const KnownSchema* FindKnownSchema(const std::string& uri) {
    for (const KnownSchema& s : kKnownSchemas)
        if (uri == s.uri) return &s;
    return nullptr;
}

// Null becomes an empty string. That matters for xmlNs::prefix, which libxml2 leaves null for a
// default namespace declaration.
std::string Str(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

std::string NodeText(const xmlNode* node) {
    return GlxTreeSupport::ReadTextUTF8(node, true).Str();
}

std::string NsURI(const xmlNs* ns) {
    return ns ? Str(ns->href) : std::string();
}

// Compares the namespace URI and the local name, never the prefix, so elements are found in
// packets whose prefixes are unusual. A null node gives false.
bool InNs(const xmlNode* node, const char* uri, const char* local) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && NsURI(node->ns) == uri &&
           xmlStrcmp(node->name, BAD_CAST local) == 0;
}

// Calls visit for every element below and including node.
template <class F>
void ForEachElement(xmlNode* node, F&& visit) {
    // The loop follows next at the starting level too, so siblings after node are visited with
    // their subtrees. An element is visited before its children, and next is read after that, so
    // visit may change an element but must not unlink or free it.
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        visit(n);
        ForEachElement(n->children, visit);
    }
}

// The text of a field of a description: a child element or an attribute in the namespace.
bool FieldText(const xmlNode* container, const char* uri, const char* local, std::string& out) {
    // RDF allows a simple field to be written either way, so both forms are tried, child elements
    // first. When neither exists, out keeps the value it had, which callers use by passing in a
    // fresh empty string.
    for (const xmlNode* c = container->children; c; c = c->next)
        if (InNs(c, uri, local)) {
            out = NodeText(c);
            return true;
        }
    for (const xmlAttr* a = container->properties; a; a = a->next)
        if (a->ns && NsURI(a->ns) == uri && xmlStrcmp(a->name, BAD_CAST local) == 0) {
            // xmlNodeGetContent returns a newly allocated string that the caller owns, so it is
            // copied into out and then freed.
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
            out = Str(v);
            xmlFree(v);
            return true;
        }
    return false;
}

// The element that holds the fields of an rdf:li: the li itself, or its rdf:Description.
xmlNode* FieldContainer(xmlNode* li) {
    // Fields stand directly in the li when it has rdf:parseType="Resource", and one level deeper
    // when it wraps them in an rdf:Description. Callers can look for fields without knowing which
    // form was used.
    for (xmlNode* c = li->children; c; c = c->next)
        if (GOVXMPTree::IsRDF(c, "Description")) return c;
    return li;
}

// Accepts all three array kinds, so the items of an array of the wrong kind are still read and
// checked; the wrong kind itself is reported by CheckDescription or ReadDescriptions.
std::vector<xmlNode*> ListItems(xmlNode* property) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = property->children; c; c = c->next)
        if (GOVXMPTree::IsRDF(c, "Bag") || GOVXMPTree::IsRDF(c, "Seq") || GOVXMPTree::IsRDF(c, "Alt"))
            for (xmlNode* li = c->children; li; li = li->next)
                if (GOVXMPTree::IsRDF(li, "li")) out.push_back(li);
    return out;
}

xmlNode* FindChild(xmlNode* parent, const char* uri, const char* local) {
    for (xmlNode* c = parent->children; c; c = c->next)
        if (InNs(c, uri, local)) return c;
    return nullptr;
}

// The top-level rdf:Description elements (children of rdf:RDF); nested ones are values.
std::vector<xmlNode*> TopDescriptions(const GOVXMPTree& tree) {
    std::vector<xmlNode*> out;
    if (xmlNode* rdf = tree.GetRDF())
        for (xmlNode* c = rdf->children; c; c = c->next)
            if (GOVXMPTree::IsRDF(c, "Description")) out.push_back(c);
    return out;
}

// A property of a top-level description: namespace, prefix, local name and element (null
// for an attribute).
struct PropertyRef {
    std::string uri;
    std::string prefix;
    std::string name;
    xmlNode* element = nullptr;
    std::string value;
};

// Lists the properties of the top level in document order, for each description its attributes
// before its child elements. A property that occurs twice is listed twice; callers that want it
// once filter for themselves.
std::vector<PropertyRef> Properties(const GOVXMPTree& tree) {
    std::vector<PropertyRef> out;
    for (xmlNode* d : TopDescriptions(tree)) {
        for (xmlAttr* a = d->properties; a; a = a->next) {
            const std::string uri = NsURI(a->ns);
            // rdf:about, xml:lang and attributes without a namespace belong to the syntax and are
            // not properties. The test for an empty URI also covers a null a->ns, which the line
            // that builds the entry dereferences.
            if (uri.empty() || uri == GOVXMPSupport::kNsRDF || uri == kNsXML) continue;
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
            out.push_back({uri, Str(a->ns->prefix), Str(a->name), nullptr, Str(v)});
            xmlFree(v);
        }
        for (xmlNode* c = d->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || !c->ns) continue;
            out.push_back({NsURI(c->ns), Str(c->ns->prefix), Str(c->name), c, NodeText(c)});
        }
    }
    return out;
}

// Derives the type to write into a new description from the form of the value: an element holding
// an rdf:Bag gives "bag Text", one holding an rdf:Alt gives "Lang Alt", and plain text or an
// attribute gives "Text".
std::string ValueTypeOf(const xmlNode* element) {
    if (!element) return "Text";
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (GOVXMPTree::IsRDF(c, "Seq")) return "seq Text";
        if (GOVXMPTree::IsRDF(c, "Bag")) return "bag Text";
        if (GOVXMPTree::IsRDF(c, "Alt")) return "Lang Alt";
    }
    return "Text";
}

// The extension schema descriptions of the packet: each schema's container by namespace.
struct SchemaDescriptions {
    // Described properties by namespace: name and value type (empty when not given).
    std::map<std::string, std::map<std::string, std::string>> properties;
    // The first container seen for a namespace is kept, and the schema fix appends its property
    // descriptions there. The pointers belong to the tree that was read, so a fix must read the
    // descriptions from the tree it is going to change.
    std::map<std::string, xmlNode*> containers;  // schema field containers
    // Null when no schemas element holds an rdf:Bag; the fix then builds the container itself.
    xmlNode* bag = nullptr;                      // the first pdfaExtension:schemas bag
    std::vector<GOVXMPSchemaSupport::IncompleteDescription> incomplete;
};

// The array of a container property (its rdf:Bag, rdf:Seq or rdf:Alt); null when none.
xmlNode* ArrayOf(xmlNode* property) {
    for (xmlNode* c = property->children; c; c = c->next)
        if (GOVXMPTree::IsRDF(c, "Bag") || GOVXMPTree::IsRDF(c, "Seq") || GOVXMPTree::IsRDF(c, "Alt")) return c;
    return nullptr;
}

// The fields of one description (schema, property, value type or field) in its namespace:
// reports the required ones that are missing and the ones its schema does not define, and
// checks the array form of the fields that hold arrays ("Seq" or "Bag").
struct DescriptionFields {
    // Compared as a URI, while prefix serves only to form the field names shown in findings, such
    // as "pdfaSchema:prefix".
    const char* ns;
    const char* prefix;
    std::vector<const char*> required;
    std::vector<const char*> optional;
    std::vector<std::pair<const char*, const char*>> arrays;  // field, array kind
};

// Appends its findings and clears nothing, so one list gathers those of all levels. The uri is
// that of the described schema, also for its properties, types and fields, and is empty when the
// schema names none.
void CheckDescription(xmlNode* container, const DescriptionFields& d, const std::string& uri,
                      std::vector<GOVXMPSchemaSupport::IncompleteDescription>& incomplete) {
    std::string text;
    for (const char* field : d.required)
        if (!FieldText(container, d.ns, field, text))
            incomplete.push_back({uri, std::string(d.prefix) + ":" + field});
    // A field is defined when it is required or optional. Names in other namespaces never reach
    // this test, so foreign elements inside a description are not reported.
    auto defined = [&](const std::string& name) {
        for (const char* f : d.required)
            if (name == f) return true;
        for (const char* f : d.optional)
            if (name == f) return true;
        return false;
    };
    for (xmlNode* c = container->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && c->ns && NsURI(c->ns) == d.ns && !defined(Str(c->name)))
            incomplete.push_back({uri, std::string(d.prefix) + ":" + Str(c->name) + " (not defined)"});
    for (xmlAttr* a = container->properties; a; a = a->next)
        if (a->ns && NsURI(a->ns) == d.ns && !defined(Str(a->name)))
            incomplete.push_back({uri, std::string(d.prefix) + ":" + Str(a->name) + " (not defined)"});
    // Only a field that is present as an element is judged, so a schema without
    // pdfaSchema:valueType passes. A pdfaSchema:property holding an rdf:Bag gives
    // "pdfaSchema:property (rdf:Seq expected)".
    for (const auto& [field, kind] : d.arrays)
        if (xmlNode* property = FindChild(container, d.ns, field)) {
            xmlNode* array = ArrayOf(property);
            if (!array || Str(array->name) != kind)
                incomplete.push_back({uri, std::string(d.prefix) + ":" + field + " (rdf:" + kind + " expected)"});
        }
}

// The four tables mirror the nesting of a description: a schema holds properties and value types,
// and a value type holds fields. A name listed under arrays must also be listed as required or
// optional, or CheckDescription would report it as not defined.
const DescriptionFields kSchemaFields{
    kNsPDFASchema, "pdfaSchema", {"namespaceURI", "prefix", "schema"}, {"property", "valueType"},
    {{"property", "Seq"}, {"valueType", "Seq"}}};
const DescriptionFields kPropertyFields{
    kNsPDFAProperty, "pdfaProperty", {"name", "valueType", "category", "description"}, {}, {}};
const DescriptionFields kTypeFields{
    kNsPDFAType, "pdfaType", {"type", "namespaceURI", "prefix", "description"}, {"field"}, {{"field", "Seq"}}};
const DescriptionFields kFieldFields{kNsPDFAField, "pdfaField", {"name", "valueType", "description"}, {}, {}};

// Walks schema, value types, their fields and then properties, doing two jobs at once: it records
// what is described and notes what is wrong with the descriptions. A faulty description still
// counts as describing its property, so one mistake does not also produce an undescribed property.
SchemaDescriptions ReadDescriptions(const GOVXMPTree& tree) {
    SchemaDescriptions out;
    ForEachElement(tree.GetRDF(), [&](xmlNode* schemas) {
        if (!InNs(schemas, kNsPDFAExtension, "schemas")) return;
        xmlNode* array = ArrayOf(schemas);
        // Only the first proper Bag is remembered, but the items of every schemas element are
        // read, including those in an array of the wrong kind.
        if (array && GOVXMPTree::IsRDF(array, "Bag") && !out.bag) out.bag = array;
        if (!array || !GOVXMPTree::IsRDF(array, "Bag"))
            out.incomplete.push_back({"", "pdfaExtension:schemas (rdf:Bag expected)"});
        for (xmlNode* li : ListItems(schemas)) {
            xmlNode* schema = FieldContainer(li);
            std::string uri, text;
            // Read before the check below because the URI labels every finding for this schema.
            // When it is missing, uri stays empty and CheckDescription reports the field.
            const bool hasURI = FieldText(schema, kNsPDFASchema, "namespaceURI", uri);
            CheckDescription(schema, kSchemaFields, uri, out.incomplete);
            if (xmlNode* types = FindChild(schema, kNsPDFASchema, "valueType"))
                for (xmlNode* tli : ListItems(types)) {
                    xmlNode* type = FieldContainer(tli);
                    CheckDescription(type, kTypeFields, uri, out.incomplete);
                    if (xmlNode* fields = FindChild(type, kNsPDFAType, "field"))
                        for (xmlNode* fli : ListItems(fields))
                            CheckDescription(FieldContainer(fli), kFieldFields, uri, out.incomplete);
                }
            // Without a namespace the properties cannot be assigned to a schema, so nothing is
            // recorded for it. Its own fields and its value types have been checked by now.
            if (!hasURI) continue;
            // emplace keeps the first container when a namespace is described twice, while the
            // property names of both descriptions are merged in the map below.
            out.containers.emplace(uri, schema);
            auto& names = out.properties[uri];
            if (xmlNode* property = FindChild(schema, kNsPDFASchema, "property")) {
                for (xmlNode* pli : ListItems(property)) {
                    xmlNode* p = FieldContainer(pli);
                    std::string name, valueType;
                    // The result is not tested: a missing valueType leaves the string empty, the
                    // property still counts as described, and CheckDescription reports the missing
                    // field.
                    FieldText(p, kNsPDFAProperty, "valueType", valueType);
                    if (FieldText(p, kNsPDFAProperty, "name", name)) names[name] = valueType;
                    CheckDescription(p, kPropertyFields, uri, out.incomplete);
                    // Only a category that is present is judged here; a missing one is already
                    // reported as a required field, so a property gets one finding about its
                    // category and not two.
                    if (FieldText(p, kNsPDFAProperty, "category", text) && text != "internal" && text != "external")
                        out.incomplete.push_back({uri, "pdfaProperty:category (internal or external)"});
                }
            }
        }
    });
    return out;
}

// Any version other than the part 1 rules is judged by the part 2 rules.
GOVXMPValueTypes::Rules RulesOf(long parentVersion) {
    return parentVersion == GOPDFXSupport::kPDFAPart1Rules ? GOVXMPValueTypes::kPart1 : GOVXMPValueTypes::kPart2;
}

// Whether the namespace's properties need no description: a predefined schema without a
// property list (the field namespaces of structures, PDF/A's own schemas) for the rules.
bool PredefinedWithoutList(const std::string& uri, bool part1) {
    // Under part 1 a property of the aux namespace is not covered by this test, under part 2 it
    // is. Those of pdfx and pdfxid are covered under neither.
    const KnownSchema* known = FindKnownSchema(uri);
    return known && (part1 ? known->predefinedPart1 : known->predefinedPart2);
}

// Reuses a declaration in scope at node, whatever its prefix, and declares the namespace on node
// itself only when there is none. Without the search, each added description could repeat the
// declarations.
xmlNs* EnsureNs(xmlDoc* doc, xmlNode* node, const char* uri, const char* prefix) {
    if (xmlNs* ns = xmlSearchNsByHref(doc, node, BAD_CAST uri)) return ns;
    return xmlNewNs(node, BAD_CAST uri, BAD_CAST prefix);
}

GrNamedValues PrefixValues(const GOVXMPSchemaSupport::WrongPrefix& w) {
    GrNamedValues values;
    GrSetNamedValue(values, "Namespace", GrValue(w.namespaceURI.c_str()));
    GrSetNamedValue(values, "Prefix", GrValue(w.prefix.c_str()));
    GrSetNamedValue(values, "Expected", GrValue(w.expected.c_str()));
    return values;
}

}  // namespace

// GOVXMPSchemaSupport -----------------------------------------------------------------------

const char* GOVXMPSchemaSupport::PreferredPrefix(const std::string& namespaceURI) {
    const KnownSchema* s = FindKnownSchema(namespaceURI);
    return s ? s->prefix : nullptr;
}

// A declaration xmlns:dublin of the Dublin Core namespace gives the prefix "dublin" and the
// expected "dc". With requiredOnly, only PDF/A's own namespaces are judged, so that one would
// pass. A packet that does not parse gives an empty list, the same result as a packet without
// wrong prefixes.
std::vector<GOVXMPSchemaSupport::WrongPrefix> GOVXMPSchemaSupport::FindWrongPrefixes(const GBuffer& packet,
                                                                                     bool requiredOnly) {
    std::vector<WrongPrefix> out;
    const GOVXMPTree tree(packet, GOVXMPTree::kReadOnly);
    if (!tree.IsValid()) return out;
    // Writers often repeat a declaration on every rdf:Description; the same namespace with the
    // same prefix is reported once, with a second wrong prefix it is reported again.
    std::set<std::pair<std::string, std::string>> seen;
    ForEachElement(xmlDocGetRootElement(tree.GetDoc()), [&](xmlNode* n) {
        for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
            const std::string uri = NsURI(ns);
            const char* expected = PreferredPrefix(uri);
            if (requiredOnly && !IsPDFASchema(uri)) continue;
            const std::string prefix = Str(ns->prefix);
            if (!expected || prefix == expected || !seen.insert({uri, prefix}).second) continue;
            out.push_back({uri, prefix, expected});
        }
    });
    return out;
}

namespace {
using DescribedProperties = std::map<std::string, std::map<std::string, std::string>>;

// The property descriptions of a shared packet (none when it does not parse or holds no
// rdf:RDF).
DescribedProperties SharedProperties(const GOVXMPTree& shared) {
    if (!shared.IsValid() || !shared.GetRDF()) return {};
    return ReadDescriptions(shared).properties;
}

// What the schema rules read of one parsed packet: its descriptions, with those of the
// shared packet added after its own, and its properties.
struct PacketReading {
    // Holds node pointers in both the descriptions and the properties, so the tree passed to
    // ReadPacket must live as long as the reading.
    SchemaDescriptions described;
    std::vector<PropertyRef> properties;
};

// False when the packet does not parse or holds no rdf:RDF (nothing to judge).
bool ReadPacket(const GOVXMPTree& tree, const DescribedProperties* shared, PacketReading& out) {
    if (!tree.IsValid() || !tree.GetRDF()) return false;
    out.described = ReadDescriptions(tree);
    // insert does not replace existing names, so when both packets describe a property, the type
    // given in the packet itself wins over the one from the shared packet.
    if (shared)
        for (const auto& [uri, names] : *shared) out.described.properties[uri].insert(names.begin(), names.end());
    out.properties = Properties(tree);
    return true;
}

// Adds to missing but replaces incomplete, so a caller passes an empty missing list. Each
// namespace and name pair is added at most once, with the prefix and value type of its first
// undescribed occurrence.
void FindUndescribedIn(const PacketReading& reading, long parentVersion,
                       std::vector<GOVXMPSchemaSupport::UndescribedProperty>& missing,
                       std::vector<GOVXMPSchemaSupport::IncompleteDescription>& incomplete) {
    const bool part1 = parentVersion == GOPDFXSupport::kPDFAPart1Rules;
    const GOVXMPValueTypes::Rules rules = RulesOf(parentVersion);
    const SchemaDescriptions& described = reading.described;
    incomplete = described.incomplete;
    std::set<std::pair<std::string, std::string>> seen;
    for (const PropertyRef& p : reading.properties) {
        // The identification schema's own rules are checked on their own.
        if (p.uri == kNsPDFAID) continue;
        // For a schema with a property list, the name decides: a listed property needs no
        // description, while an unlisted name in the same namespace goes on to the search below.
        // Only a schema without a list is accepted as a whole by its flag in the table.
        if (GOVXMPValueTypes::IsListedSchema(p.uri, rules)) {
            if (GOVXMPValueTypes::PredefinedType(p.uri, p.name, rules)) continue;
        } else if (PredefinedWithoutList(p.uri, part1)) {
            continue;
        }
        auto it = described.properties.find(p.uri);
        if (it != described.properties.end() && it->second.count(p.name)) continue;
        if (!seen.insert({p.uri, p.name}).second) continue;
        missing.push_back({p.uri, p.prefix, p.name, ValueTypeOf(p.element)});
    }
}

// Unlike the search for undescribed properties, this one does not drop duplicates, since two
// occurrences of a property can hold different values.
std::vector<GOVXMPSchemaSupport::InvalidValue> FindInvalidValuesIn(const PacketReading& reading,
                                                                   long parentVersion) {
    std::vector<GOVXMPSchemaSupport::InvalidValue> out;
    const GOVXMPValueTypes::Rules rules = RulesOf(parentVersion);
    const SchemaDescriptions& described = reading.described;
    for (const PropertyRef& p : reading.properties) {
        if (p.uri == kNsPDFAID) continue;
        std::string type;
        // The predefined type comes first, so an extension schema cannot loosen the type of a
        // property that the rules already define.
        if (const char* predefined = GOVXMPValueTypes::PredefinedType(p.uri, p.name, rules)) {
            type = predefined;
        } else {
            // A property an extension schema describes, judged by the type it gives when that
            // is one of XMP's own value types (types the description defines are not judged).
            auto it = described.properties.find(p.uri);
            if (it == described.properties.end()) continue;
            auto property = it->second.find(p.name);
            // An unknown type includes the empty one left by a description without a valueType, so
            // such a property is not judged.
            if (property == it->second.end() || !GOVXMPValueTypes::IsKnownType(property->second, rules)) continue;
            type = property->second;
        }
        std::string problem;
        if (GOVXMPValueTypes::Fits(p.element, p.value, type, rules, problem)) continue;
        out.push_back({p.uri, p.prefix, p.name, p.element ? GlxTreeSupport::ReadTextUTF8(p.element, true).Str() : p.value,
                       type, problem});
    }
    return out;
}

// The descriptions of the shared packet, when there is one to read.
std::unique_ptr<DescribedProperties> SharedPropertiesOf(const GBuffer* shared) {
    // Null tells ReadPacket that there is nothing to merge. The temporary tree is gone when this
    // returns, which works because the result holds copied strings and no nodes.
    if (!shared || shared->IsEmpty()) return nullptr;
    return std::make_unique<DescribedProperties>(SharedProperties(GOVXMPTree(*shared, GOVXMPTree::kReadOnly)));
}
}  // namespace

// Both lists are cleared first, so after an early return they are empty and hold nothing from an
// earlier call. A caller cannot tell from them whether the packet was in order or could not be
// parsed.
void GOVXMPSchemaSupport::FindUndescribed(const GBuffer& packet, long parentVersion,
                                          std::vector<UndescribedProperty>& missing,
                                          std::vector<IncompleteDescription>& incomplete, const GBuffer* shared) {
    missing.clear();
    incomplete.clear();
    const GOVXMPTree tree(packet, GOVXMPTree::kReadOnly);
    PacketReading reading;
    // Tested before the shared packet is touched, so that packet is not parsed for nothing when
    // there is nothing to judge.
    if (!tree.IsValid() || !tree.GetRDF()) return;
    const auto sharedProperties = SharedPropertiesOf(shared);
    if (!ReadPacket(tree, sharedProperties.get(), reading)) return;
    FindUndescribedIn(reading, parentVersion, missing, incomplete);
}

std::vector<GOVXMPSchemaSupport::InvalidValue> GOVXMPSchemaSupport::FindInvalidValues(const GBuffer& packet,
                                                                                     long parentVersion,
                                                                                     const GBuffer* shared) {
    const GOVXMPTree tree(packet, GOVXMPTree::kReadOnly);
    PacketReading reading;
    if (!tree.IsValid() || !tree.GetRDF()) return {};
    const auto sharedProperties = SharedPropertiesOf(shared);
    if (!ReadPacket(tree, sharedProperties.get(), reading)) return {};
    return FindInvalidValuesIn(reading, parentVersion);
}

// GOVCheckPDFX4XMPPrefixes ------------------------------------------------------------------

GOVCheckPDFX4XMPPrefixes::GOVCheckPDFX4XMPPrefixes()
    : GOVStandardCheck(kGOVActionCheckPDFX4XMPPrefixes, kStrTitleCheckPDFX4XMPPrefixes) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPDFX4XMPPrefixes, kStrXMPPrefix, "Namespace", "Prefix", "Expected")

void GOVCheckPDFX4XMPPrefixes::Visit(GODocument& document) {
    // For the two PDF/A rule sets only the prefixes of PDF/A's own schemas are findings; for any
    // other standard, every known namespace is held to its preferred prefix.
    const bool pdfaRules =
        fStandard == GOPDFXSupport::kPDFAPart1Rules || fStandard == GOPDFXSupport::kPDFAPart2Rules;
    for (const auto& w : GOVXMPSchemaSupport::FindWrongPrefixes(document.GetXMPMetadata(), pdfaRules))
        LogFinding(PrefixValues(w));
}

// GOVSelectPDFX4XMPPrefixes -----------------------------------------------------------------

GOVSelectPDFX4XMPPrefixes::GOVSelectPDFX4XMPPrefixes()
    : GOVStandardSelect(kGOVActionSelectPDFX4XMPPrefixes, kStrTitleSelectPDFX4XMPPrefixes) {}

// Calls the search with the same arguments as the fix, so the fix finds something to change in
// each document selected here.
bool GOVSelectPDFX4XMPPrefixes::Select(GODocument& document) {
    return !GOVXMPSchemaSupport::FindWrongPrefixes(document.GetXMPMetadata()).empty();
}

// GOVChangePDFX4XMPPrefixes -----------------------------------------------------------------

GOVChangePDFX4XMPPrefixes::GOVChangePDFX4XMPPrefixes()
    : GOVStandardFix(kGOVActionChangePDFX4XMPPrefixes, kStrTitleChangePDFX4XMPPrefixes) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangePDFX4XMPPrefixes, kStrXMPPrefixesChanged, "Namespace", "Prefix", "Expected")

void GOVChangePDFX4XMPPrefixes::Visit(GODocument& document) {
    const GBuffer packet = document.GetXMPMetadata();
    // Taken from the unchanged packet, since after the renaming the old prefixes needed for the
    // log are gone from the tree.
    const auto wrong = GOVXMPSchemaSupport::FindWrongPrefixes(packet);
    if (wrong.empty()) return;
    GOVXMPTree tree(packet);
    // Every declaration, with the element that makes it.
    std::vector<std::pair<xmlNode*, xmlNs*>> declarations;
    // Holds the prefixes of the whole packet and not just those in scope, so a generated prefix
    // cannot hide a declaration further up or down.
    std::set<std::string> used;
    ForEachElement(xmlDocGetRootElement(tree.GetDoc()), [&](xmlNode* n) {
        for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
            declarations.push_back({n, ns});
            used.insert(Str(ns->prefix));
        }
    });
    // Elements and attributes point to a shared xmlNs, so changing its prefix renames every node
    // that uses it. libxml2 owns and later frees the string, which is why the old one goes through
    // xmlFree and the new one comes from xmlStrdup.
    auto setPrefix = [](xmlNs* ns, const std::string& prefix) {
        if (ns->prefix) xmlFree(const_cast<xmlChar*>(ns->prefix));
        ns->prefix = xmlStrdup(BAD_CAST prefix.c_str());
    };
    // Other namespaces that hold a preferred prefix give it up first.
    int next = 1;
    // Two passes are needed for swapped prefixes: if the Dublin Core namespace is declared as xmp
    // and the XMP one as dc, both first become ns1 and ns2, and the second pass gives each its
    // own. With a single pass, two declarations on one element could briefly share a prefix and be
    // taken for each other.
    for (auto& [element, ns] : declarations) {
        const std::string prefix = Str(ns->prefix);
        const char* preferredHere = GOVXMPSchemaSupport::PreferredPrefix(NsURI(ns));
        bool isPreferredOfOther = false;
        for (const KnownSchema& s : kKnownSchemas)
            if (prefix == s.prefix && NsURI(ns) != s.uri) isPreferredOfOther = true;
        if (!isPreferredOfOther || (preferredHere && prefix == preferredHere)) continue;
        std::string fresh;
        // Skips prefixes the packet already uses: when ns1 is taken, the first fresh one is ns2.
        // The counter is not reset, so each renamed declaration gets its own.
        do fresh = "ns" + std::to_string(next++);
        while (used.count(fresh));
        used.insert(fresh);
        setPrefix(ns, fresh);
    }
    // Covers every known namespace, including those the first pass moved to a generated prefix; an
    // unknown namespace that had to give up its prefix keeps the generated one.
    for (auto& [element, ns] : declarations) {
        const char* expected = GOVXMPSchemaSupport::PreferredPrefix(NsURI(ns));
        if (!expected || Str(ns->prefix) == expected) continue;
        // The same element may already declare the namespace with its preferred prefix: the
        // nodes that use this declaration move to that one, and this one goes.
        xmlNs* same = nullptr;
        // XML forbids declaring one prefix twice on an element, so renaming ns next to such a
        // declaration would make the packet ill-formed. This also handles two wrong prefixes for
        // one namespace: the first is renamed, the second is then merged into it.
        for (xmlNs* other = element->nsDef; other; other = other->next)
            if (other != ns && Str(other->prefix) == expected) same = other;
        if (same && NsURI(same) == NsURI(ns)) {
            // Has to be finished before the declaration is freed, or elements and attributes would
            // keep pointers to freed memory.
            ForEachElement(element, [&](xmlNode* n) {
                if (n->ns == ns) n->ns = same;
                for (xmlAttr* a = n->properties; a; a = a->next)
                    if (a->ns == ns) a->ns = same;
            });
            // nsDef is a singly linked list. Following the address of each link lets the first
            // entry be removed in the same way as a later one.
            xmlNs** link = &element->nsDef;
            while (*link && *link != ns) link = &(*link)->next;
            if (*link) {
                *link = ns->next;
                // Detaches the entry from the declarations after it, which stay in the element's
                // list. Each declaration has one entry in declarations, so the freed one is not
                // met again by the outer loop.
                ns->next = nullptr;
                xmlFreeNs(ns);
            }
            continue;
        }
        setPrefix(ns, expected);
    }
    GBuffer out;
    // The result is parsed again before the document gets it, so a packet that can no longer be
    // read is logged as a failure and the stored one stays as it was.
    if (!tree.Write(out) || !GOVXMPTree(out, GOVXMPTree::kReadOnly).IsValid()) {
        GrNamedValues values;
        GrSetNamedValue(values, "Problem", GrValue("the XMP packet cannot be written"));
        LogFixFailure(kStrXMPPrefixesNotChanged, values);
        return;
    }
    document.SetXMPMetadata(out);
    for (const auto& w : wrong) LogFix(PrefixValues(w));
}

// GOVCheckPDFAXMPSchemas --------------------------------------------------------------------

GOVCheckPDFAXMPSchemas::GOVCheckPDFAXMPSchemas(long pdfxVersion)
    : GOVOneSettingVisitor(pdfxVersion, kGOVActionCheckPDFAXMPSchemas, kStrTitleCheckPDFAXMPSchemas) {}

// The order is fixed: Visit and LogPacketFindings choose these by index, 0 for the identification,
// 1 for missing descriptions, 2 for incomplete ones, 3 for value types and 4 for the encoding.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckPDFAXMPSchemas, {kStrPDFAIdentification, {"Property", "Value"}},
                              {kStrExtensionSchemaMissing, {"Namespace", "Property"}},
                              {kStrExtensionSchemaIncomplete, {"Namespace", "Field"}},
                              {kStrXMPValueTypeInvalid, {"Property", "Value", "ValueType", "Problem"}},
                              {kStrXMPPacketNotUTF8, {"Object", "Encoding"}})

namespace {
// The encoding of a packet that is not UTF-8 ("UTF-16", "UTF-32"; empty for UTF-8 or
// anything else), told as the decoding of packets tells it.
std::string OtherUnicodeEncoding(const GBuffer& packet) {
    // A packet that decoding returns byte for byte needed no conversion, so it is not reported.
    const GBuffer text = GOVXMPSupport::DecodePacket(packet);
    if (text.GetSize() == packet.GetSize() && text.Str() == packet.Str()) return std::string();
    const auto* b = reinterpret_cast<const unsigned char*>(packet.GetData());
    // In UTF-32 an ASCII character such as < has three zero bytes, 00 00 00 3C or 3C 00 00 00, so
    // the first or the last two of the four bytes are zero. UTF-16 gives 00 3C 00 3F or 3C 00 3F
    // 00, where neither pair is all zero.
    const bool wide = packet.GetSize() >= 4 && ((b[0] == 0 && b[1] == 0) || (b[2] == 0 && b[3] == 0));
    return wide ? "UTF-32" : "UTF-16";
}
}  // namespace

// Holds copied strings and no nodes, so it can be merged into the reading of another packet.
struct GOVCheckPDFAXMPSchemas::SharedDescriptions {
    DescribedProperties properties;
};

// Goes through all metadata streams first, then judges the document's own packet: its pdfaid
// properties and, last, its schemas. The other packets are judged even when the document's packet
// does not parse; they then get no shared descriptions.
void GOVCheckPDFAXMPSchemas::Visit(GODocument& document) {
    const GBuffer packet = document.GetXMPMetadata();
    // The document's packet is parsed once: for its own rules and for the descriptions it
    // lends the other packets.
    const GOVXMPTree tree(packet, GOVXMPTree::kReadOnly);
    // Gives null when there is no configuration at that index, so a finding is still logged
    // instead of the list being read past its end.
    auto configuration = [&](size_t i) {
        return i < GetNumLoggingConfigurations() ? GetLoggingConfiguration(i) : nullptr;
    };
    const bool part1 = fSetting == GOPDFXSupport::kPDFAPart1Rules;
    std::unique_ptr<SharedDescriptions> shared;
    // The packets of other objects: their properties are described by their own extension
    // schemas or, under PDF/A-2, by those of the document's packet.
    for (const GOVMetadataSupport::Entry& entry : GOVMetadataSupport::GetMetadataStreams(document)) {
        GBuffer objectPacket;
        try {
            objectPacket = GBuffer(*GOVDecodeStream(entry.stream, qpdf_dl_specialized, GOVStreamCap::kXMP));
        } catch (const std::exception&) {
            continue;  // the well-formedness check reports a stream that cannot be decoded
        }
        // XMP asks the packets of PDF files to be UTF-8 (ISO 19005-2 6.6.2.1 makes every
        // packet follow it); ISO 19005-1's XMP allows UTF-16 and UTF-32 as well.
        const std::string encoding = part1 ? std::string() : OtherUnicodeEncoding(objectPacket);
        // Comes before the test for the document's own entry, so the encoding of that packet is
        // judged here too. Under part 1 the string is always empty and nothing is logged.
        if (!encoding.empty()) {
            GrNamedValues values;
            GrSetNamedValue(values, "Object", GrValue(int32_t(entry.ownerNumber)));
            GrSetNamedValue(values, "Encoding", GrValue(encoding.c_str()));
            LogFinding(values, configuration(4));
        }
        if (entry.isDocument) continue;
        // Built at the first packet that needs it and then reused, so a document with many
        // metadata streams reads the shared descriptions once, and one with only its own packet
        // does not collect them.
        if (!part1 && !shared) shared = std::make_unique<SharedDescriptions>(SharedDescriptions{SharedProperties(tree)});
        LogPacketFindings(GOVXMPTree(objectPacket, GOVXMPTree::kReadOnly), part1 ? nullptr : shared.get());
    }
    // The identification and schema rules need a parsed tree; findings on the other packets have
    // been logged by now.
    if (!tree.IsValid()) return;
    for (const PropertyRef& p : Properties(tree)) {
        if (p.uri != kNsPDFAID) continue;
        // Judges the form of the value and not whether it names the part being checked. For part,
        // "2" is valid, while an empty value, "2b", "0" and "00" are not. Conformance U and the
        // corr property are accepted under part 2 only, and a name not listed here is invalid in
        // this schema.
        bool valid = true;
        if (p.name == "part")
            valid = !p.value.empty() && p.value.find_first_not_of("0123456789") == std::string::npos &&
                    p.value != std::string(p.value.size(), '0');
        else if (p.name == "conformance")
            valid = p.value == "A" || p.value == "B" || (!part1 && p.value == "U");
        else if (p.name == "amd" || (!part1 && p.name == "corr"))
            valid = !p.value.empty();
        else
            valid = false;
        if (valid) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "Property", GrValue(("pdfaid:" + p.name).c_str()));
        GrSetNamedValue(values, "Value", GrValue(p.value.c_str()));
        LogFinding(values, configuration(0));
    }
    LogPacketFindings(tree, nullptr);
}

// Judges one packet, the document's or that of another object, with a single reading for all three
// kinds of findings. With shared null, only the packet's own descriptions count. A packet that
// does not parse or has no rdf:RDF gives no findings.
void GOVCheckPDFAXMPSchemas::LogPacketFindings(const GOVXMPTree& tree, const SharedDescriptions* shared) {
    PacketReading reading;
    if (!ReadPacket(tree, shared ? &shared->properties : nullptr, reading)) return;
    auto configuration = [&](size_t i) {
        return i < GetNumLoggingConfigurations() ? GetLoggingConfiguration(i) : nullptr;
    };
    std::vector<GOVXMPSchemaSupport::UndescribedProperty> missing;
    std::vector<GOVXMPSchemaSupport::IncompleteDescription> incomplete;
    FindUndescribedIn(reading, fSetting, missing, incomplete);
    for (const auto& m : missing) {
        GrNamedValues values;
        GrSetNamedValue(values, "Namespace", GrValue(m.namespaceURI.c_str()));
        GrSetNamedValue(values, "Property", GrValue((m.prefix + ":" + m.name).c_str()));
        LogFinding(values, configuration(1));
    }
    for (const auto& i : incomplete) {
        GrNamedValues values;
        GrSetNamedValue(values, "Namespace", GrValue(i.namespaceURI.c_str()));
        GrSetNamedValue(values, "Field", GrValue(i.field.c_str()));
        LogFinding(values, configuration(2));
    }
    for (const auto& v : FindInvalidValuesIn(reading, fSetting)) {
        GrNamedValues values;
        GrSetNamedValue(values, "Namespace", GrValue(v.namespaceURI.c_str()));
        GrSetNamedValue(values, "Property", GrValue((v.prefix + ":" + v.name).c_str()));
        GrSetNamedValue(values, "Value", GrValue(GString::FromUTF8(v.value.c_str())));
        GrSetNamedValue(values, "ValueType", GrValue(v.valueType.c_str()));
        GrSetNamedValue(values, "Problem", GrValue(v.problem.c_str()));
        LogFinding(values, configuration(3));
    }
}

// GOVChangePDFAXMPSchemas -------------------------------------------------------------------

GOVChangePDFAXMPSchemas::GOVChangePDFAXMPSchemas()
    : GOVStandardFix(kGOVActionChangePDFAXMPSchemas, kStrTitleChangePDFAXMPSchemas) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangePDFAXMPSchemas, kStrExtensionSchemasAdded, "Namespace", "Properties")

void GOVChangePDFAXMPSchemas::Visit(GODocument& document) {
    // Works in three steps: find the undescribed properties in the stored packet, add a
    // description for each to a second, writable parse of it, and store the result once it has
    // been written and read back. Descriptions that are present but incomplete are collected by
    // the search and left as they are.
    const GBuffer packet = document.GetXMPMetadata();
    std::vector<GOVXMPSchemaSupport::UndescribedProperty> missing;
    std::vector<GOVXMPSchemaSupport::IncompleteDescription> incomplete;
    // Descriptions for the stricter rules serve both parts.
    GOVXMPSchemaSupport::FindUndescribed(packet, GOPDFXSupport::kPDFAPart1Rules, missing, incomplete);
    if (missing.empty()) return;
    auto fail = [&](const char* problem) {
        GrNamedValues values;
        GrSetNamedValue(values, "Problem", GrValue(problem));
        LogFixFailure(kStrExtensionSchemasNotAdded, values);
    };
    GOVXMPTree tree(packet);
    xmlNode* rdf = tree.GetRDF();
    if (!rdf) {
        fail("the XMP packet does not parse");
        return;
    }
    xmlDoc* doc = tree.GetDoc();
    // Read again from the writable tree, since the bag and the containers must be nodes of the
    // tree that gets written.
    SchemaDescriptions described = ReadDescriptions(tree);
    xmlNs* rdfNs = xmlSearchNsByHref(doc, rdf, BAD_CAST GOVXMPSupport::kNsRDF);
    xmlNode* bag = described.bag;
    // With no bag to extend, a new top-level description is made with one. The namespaces are
    // declared on it so that EnsureNs finds them in scope for every entry added below.
    if (!bag) {
        xmlNode* d = xmlNewChild(rdf, rdfNs, BAD_CAST "Description", nullptr);
        xmlNewNsProp(d, rdfNs, BAD_CAST "about", BAD_CAST "");
        xmlNs* extNs = xmlNewNs(d, BAD_CAST kNsPDFAExtension, BAD_CAST "pdfaExtension");
        xmlNewNs(d, BAD_CAST kNsPDFASchema, BAD_CAST "pdfaSchema");
        xmlNewNs(d, BAD_CAST kNsPDFAProperty, BAD_CAST "pdfaProperty");
        xmlNode* schemas = xmlNewChild(d, extNs, BAD_CAST "schemas", nullptr);
        bag = xmlNewChild(schemas, rdfNs, BAD_CAST "Bag", nullptr);
    }
    // Makes an element with rdf:parseType="Resource", which lets the fields stand directly inside
    // it without an rdf:Description. FieldContainer then returns the element itself when the
    // packet is read again.
    auto resource = [&](xmlNode* parent, const char* name, xmlNs* ns) {
        xmlNode* li = xmlNewChild(parent, ns, BAD_CAST name, nullptr);
        xmlNewNsProp(li, rdfNs, BAD_CAST "parseType", BAD_CAST "Resource");
        return li;
    };
    // The text is added in a second call because xmlNewChild parses its content for entities,
    // while xmlNodeAddContent takes raw text. A namespace URI containing & would otherwise be
    // damaged.
    auto field = [](xmlNode* parent, xmlNs* ns, const char* name, const std::string& text) {
        xmlNode* f = xmlNewChild(parent, ns, BAD_CAST name, nullptr);
        xmlNodeAddContent(f, BAD_CAST text.c_str());
    };
    // Groups the properties so that each namespace gets one schema entry and one log entry. The
    // pointers refer to elements of missing, which must not change from here on.
    std::map<std::string, std::vector<const GOVXMPSchemaSupport::UndescribedProperty*>> bySchema;
    for (const auto& m : missing) bySchema[m.namespaceURI].push_back(&m);
    std::vector<std::pair<std::string, std::string>> added;
    for (auto& [uri, properties] : bySchema) {
        xmlNode* schema = nullptr;
        // A namespace that already has a description is extended in place, so the packet does not
        // end up with two descriptions of one schema.
        auto it = described.containers.find(uri);
        if (it != described.containers.end()) {
            schema = it->second;
        } else {
            xmlNs* schemaNs = EnsureNs(doc, bag, kNsPDFASchema, "pdfaSchema");
            schema = resource(bag, "li", rdfNs);
            // The prefix is the one the packet uses for the first undescribed property of the
            // namespace; a property from a default namespace has none, and then "ns" stands in.
            const std::string prefix = properties.front()->prefix.empty() ? "ns" : properties.front()->prefix;
            field(schema, schemaNs, "schema", "Properties of the namespace " + uri);
            field(schema, schemaNs, "namespaceURI", uri);
            field(schema, schemaNs, "prefix", prefix);
        }
        // Looked up from the schema and not from the bag, because an existing description may
        // declare these namespaces on itself, or under other prefixes.
        xmlNs* schemaNs = EnsureNs(doc, schema, kNsPDFASchema, "pdfaSchema");
        xmlNs* propertyNs = EnsureNs(doc, schema, kNsPDFAProperty, "pdfaProperty");
        xmlNode* property = FindChild(schema, kNsPDFASchema, "property");
        if (!property) property = xmlNewChild(schema, schemaNs, BAD_CAST "property", nullptr);
        xmlNode* seq = nullptr;
        // An existing array is used as it is, including a Bag, so its descriptions stay together;
        // a Seq is made only when there is neither.
        for (xmlNode* c = property->children; c && !seq; c = c->next)
            if (GOVXMPTree::IsRDF(c, "Seq") || GOVXMPTree::IsRDF(c, "Bag")) seq = c;
        if (!seq) seq = xmlNewChild(property, rdfNs, BAD_CAST "Seq", nullptr);
        std::string names;
        for (const auto* p : properties) {
            xmlNode* li = resource(seq, "li", rdfNs);
            field(li, propertyNs, "name", p->name);
            field(li, propertyNs, "valueType", p->valueType);
            field(li, propertyNs, "category", "external");
            field(li, propertyNs, "description", "The property " + p->name + " of the namespace " + uri);
            names += (names.empty() ? "" : ", ") + p->name;
        }
        added.push_back({uri, names});
    }
    GBuffer out;
    // Checks by parsing the written packet once more; until that succeeds the document keeps its
    // old packet and only the failure is logged.
    if (!tree.Write(out) || !GOVXMPTree(out, GOVXMPTree::kReadOnly).IsValid()) {
        fail("the XMP packet cannot be written");
        return;
    }
    document.SetXMPMetadata(out);
    for (const auto& [uri, names] : added) {
        GrNamedValues values;
        GrSetNamedValue(values, "Namespace", GrValue(uri.c_str()));
        GrSetNamedValue(values, "Properties", GrValue(names.c_str()));
        LogFix(values);
    }
}

// PDF/A identification ----------------------------------------------------------------------

bool GOVPDFAIdentification(long pdfaVersion, std::string& part, std::string& conformance) {
    const auto parent = GOPDFXSupport::GetPDFAParentVersion(pdfaVersion);
    const auto level = GOPDFXSupport::GetPDFAConformance(pdfaVersion);
    if (parent == GOPDFXSupport::kPDFXNone || level == GOPDFXSupport::kConformanceNone) return false;
    part = parent == GOPDFXSupport::kPDFAPart1Rules ? "1" : "2";
    conformance = level == GOPDFXSupport::kConformanceA ? "A" : level == GOPDFXSupport::kConformanceB ? "B" : "U";
    return true;
}

namespace {
// Joins both values, so a packet with part 1 and conformance B gives "1B", the form that the
// wanted identification is compared in. A property that is absent adds nothing.
std::string FoundIdentification(const GBuffer& packet) {
    GString part, conformance;
    GOVXMPSupport::GetProperty(packet, kNsPDFAID, "part", part);
    GOVXMPSupport::GetProperty(packet, kNsPDFAID, "conformance", conformance);
    return part.GetUTF8() + conformance.GetUTF8();
}

// Removes the pdfaid part and conformance properties from the packet.
bool RemoveIdentification(GBuffer& packet) {
    // The tree is changed and packet is overwritten by the final Write. Other pdfaid properties,
    // such as amd, stay in the packet.
    GOVXMPTree tree(packet);
    if (!tree.GetRDF()) return false;
    for (xmlNode* d : tree.GetDescriptions()) {
        // The next attribute is fetched before the removal, because xmlRemoveProp frees the one at
        // hand. The loop over child elements does the same for the same reason.
        for (xmlAttr* a = d->properties; a;) {
            xmlAttr* next = a->next;
            if (a->ns && NsURI(a->ns) == kNsPDFAID && (Str(a->name) == "part" || Str(a->name) == "conformance"))
                xmlRemoveProp(a);
            a = next;
        }
        for (xmlNode* c = d->children; c;) {
            xmlNode* next = c->next;
            if (InNs(c, kNsPDFAID, "part") || InNs(c, kNsPDFAID, "conformance")) {
                // xmlFreeNode does not take the node out of the tree, so without unlinking it
                // first the parent would keep a pointer to freed memory.
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
            c = next;
        }
    }
    return tree.Write(packet);
}
}  // namespace

// GOVCheckPDFAVersionKey --------------------------------------------------------------------

GOVCheckPDFAVersionKey::GOVCheckPDFAVersionKey(long pdfaVersion)
    : GOVOneSettingVisitor(pdfaVersion, kGOVActionCheckPDFAVersionKey, 1, kStrTitleCheckPDFAVersionKey) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckPDFAVersionKey, kStrPDFAVersionKey, "Expected", "Found")

namespace {
// The levels of conformance from the lowest: a file that conforms to a level conforms to
// every lower one (level A includes U, U includes B); -1 for anything else.
int ConformanceRank(const std::string& level) {
    // The numbers serve only for comparison. The -1 for an unknown or missing level lies below
    // every real one, so it fails against any expected level.
    return level == "B" ? 0 : level == "U" ? 1 : level == "A" ? 2 : -1;
}
}  // namespace

void GOVCheckPDFAVersionKey::Visit(GODocument& document) {
    std::string part, conformance;
    // A setting that names no PDF/A version gives nothing to compare with, so the check ends
    // without a finding.
    if (!GOVPDFAIdentification(fSetting, part, conformance)) return;
    const GBuffer packet = document.GetXMPMetadata();
    GString foundPart, foundLevel;
    GOVXMPSupport::GetProperty(packet, kNsPDFAID, "part", foundPart, true);
    GOVXMPSupport::GetProperty(packet, kNsPDFAID, "conformance", foundLevel, true);
    const std::string found = foundPart.GetUTF8() + foundLevel.GetUTF8();
    // The part must be the one checked; the level that or a higher one (level U exists from
    // part 2 on).
    const int rank = ConformanceRank(foundLevel.GetUTF8());
    // When 2B is checked, 2B, 2U and 2A pass; when 2A is checked, 2U has rank 1 against 2 and is
    // reported. The last condition rejects 1U, which the ranks alone would accept for 1B.
    if (foundPart.GetUTF8() == part && rank >= ConformanceRank(conformance) && !(part == "1" && rank == 1)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Expected", GrValue((part + conformance).c_str()));
    GrSetNamedValue(values, "Found", GrValue(found.c_str()));
    LogCurrentObject(values);
}

// GOVChangePDFAVersionKey -------------------------------------------------------------------

GOVChangePDFAVersionKey::GOVChangePDFAVersionKey(long pdfaVersion)
    : GOVVersionKeyChange(pdfaVersion, kGOVActionChangePDFAVersionKey, kStrTitleChangePDFAVersionKey) {}

// The order matters: the log helper in Visit uses index 0 for a claim that was written and index 1
// for one that was withdrawn.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVChangePDFAVersionKey, {kStrPDFAVersionKeyChanged, {"OldValue", "NewValue"}},
                              {kStrPDFAVersionKeyWithdrawn, {"OldValue", "NewValue"}})

void GOVChangePDFAVersionKey::Visit(GODocument& document) {
    // A PDF/A file marks itself binary after its header (ISO 19005 6.1.2): the save writes
    // that comment also where the input had none.
    GASetBinaryCommentOnSave(document.GetGADoc(), true);
    auto fail = [&](const char* problem) {
        GrNamedValues values;
        GrSetNamedValue(values, "PDFAVersion", GrValue(fSetting));
        GrSetNamedValue(values, "Problem", GrValue(problem));
        LogFixFailure(kStrPDFAVersionKeyNotChanged, values);
    };
    std::string part, conformance;
    if (!GOVPDFAIdentification(fSetting, part, conformance)) {
        fail("no such PDF/A version");
        return;
    }
    const std::string wanted = part + conformance;
    GBuffer packet = document.GetXMPMetadata();
    // An empty packet is let through, since the edit below starts from it; only a packet with
    // content that does not parse ends the fix.
    if (!packet.IsEmpty() && !GOVXMPTree(packet, GOVXMPTree::kReadOnly).IsValid()) {
        fail("the XMP packet does not parse");
        return;
    }
    const std::string found = FoundIdentification(packet);
    auto log = [&](size_t configuration, const std::string& oldValue, const std::string& newValue) {
        GrNamedValues values;
        GrSetNamedValue(values, "OldValue", GrValue(oldValue.c_str()));
        GrSetNamedValue(values, "NewValue", GrValue(newValue.c_str()));
        LogFix(values,
               configuration < GetNumLoggingConfigurations() ? GetLoggingConfiguration(configuration) : nullptr);
    };
    if (HasPDFXCheckFailed()) {
        // The document does not conform: a claim the silent pass wrote is taken back.
        if (WasVersionChanged() && found == wanted) {
            if (!RemoveIdentification(packet)) {
                fail("the XMP packet cannot be written");
                return;
            }
            document.SetXMPMetadata(packet);
            // Taking back a claim only this run made changes nothing the document claimed;
            // otherwise the claim it made is what goes.
            if (ReplacedAClaim()) log(1, GetSharedReplacedVersion() ? GetReplacedVersion() : found, "");
        }
        return;
    }
    // Nothing has to be written. The entry is logged only when an earlier pass set the
    // identification, so a document that already carried it is not reported as changed.
    if (found == wanted) {
        if (WasVersionChanged()) log(0, "", wanted);
        return;
    }
    // Both properties go into one edit, and the conditions stop at the first failure, so the
    // document cannot end up with a new part next to an old conformance.
    GOVXMPEdit edit(packet);
    if (!edit.SetProperty(kNsPDFAID, "pdfaid", "part", GString(part.c_str()), GOVXMPSupport::kSimple) ||
        !edit.SetProperty(kNsPDFAID, "pdfaid", "conformance", GString(conformance.c_str()), GOVXMPSupport::kSimple) ||
        !edit.Write(packet)) {
        fail("the XMP packet cannot be written");
        return;
    }
    document.SetXMPMetadata(packet);
    // Keeps the claim that was there before, for example "1B" when "2B" is now written. If the
    // document later proves not to conform, the withdrawal above can log that older claim.
    RecordReplacedVersion(found);
    MarkVersionChanged();
    log(0, found, wanted);
}
