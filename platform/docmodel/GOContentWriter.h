#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOContent.h"

class GOForm;

// Writes content objects back as a content stream. The stream is made anew from the objects
// (never by editing the old text): every object gets the graphic state it was read with,
// under the clip and in the marked content it belongs to. Resources the objects use are
// given names in the content's resource dictionary (objects of other documents are copied in).
class GOContentWriter {
public:
    GOContentWriter(QPDF& owner, QPDFObjectHandle resources);

    // The content stream text of a content. Forms whose content changed are written into
    // their own streams on the way.
    std::string Write(const GOContent& content);

    // Replaces a page's /Contents with the written content (and writes changed forms).
    // Does nothing unless the content changed or force is set. Changed annotation
    // appearances are written into their own streams in any case.
    static void SavePage(GOPageContent& content, bool force = false);
    // Writes a form's content into its stream.
    static void SaveForm(GOForm& form, QPDFObjectHandle parentResources);
    // Whether the content, or the content of a form, pattern cell or soft-mask group in it (at
    // any depth), must be written.
    static bool HasChanges(const GOContent& content);
    // Writes the changed pattern cells and soft-mask groups of a content and of the forms in
    // it (at any depth) into their own streams.
    static void SaveResourceForms(GOContent& content);
    // Whether an annotation appearance of the page must be written.
    static bool HasAppearanceChanges(const GOPageContent& content);
    // Keeps in resources, a direct dictionary made for a form that had none (a copy of what it
    // drew with), only the entries the form's content names (also through the forms,
    // patterns and Type 3 glyph procedures without resources of their own it draws), the
    // default colour spaces, and never the form itself. The category dictionaries are
    // copied before entries go. False when a content stream cannot be read: then only the
    // form itself goes.
    static bool KeepNamedResources(QPDFObjectHandle form, QPDFObjectHandle resources);
    // A number as the writer writes it: an integer when it is one (within 1e-7), otherwise
    // with at most six decimals, without trailing zeros; "0" for what is not finite.
    static std::string Number(double v);

private:
    // Takes the entries the written content does not name out of the resource categories it
    // uses (a shared dictionary is copied first, so that other pages and forms keep theirs).
    // Names that streams using these resources by inheritance give (forms, patterns, soft
    // masks or Type 3 glyph procedures without resources of their own) stay. Nothing goes when
    // the content, or one of those streams, is not read completely.
    // Gives the resources the content has now.
    static QPDFObjectHandle DropUnusedResources(const GOContent& content, QPDFObjectHandle holder,
                                                const GOContentWriter& writer);
    std::string Name(const char* category, QPDFObjectHandle object, const std::string& preferred);
    std::string FindOrAddName(const char* category, QPDFObjectHandle object, const std::string& preferred);
    // The object usable in this document: objects of other documents are copied in.
    QPDFObjectHandle Own(QPDFObjectHandle object, int depth = 0);
    bool HasForeign(QPDFObjectHandle object, int depth);

    QPDF& fOwner;
    QPDFObjectHandle fResources;
    std::map<std::string, int> fCounters;
    std::map<std::string, std::string> fGeneratedStates;               // ExtGState text -> name
    std::map<std::pair<std::string, QPDFObjGen>, std::string> fNamed;  // indirect objects named so far
    std::set<std::pair<std::string, std::string>> fUsed;               // (category, name) the text names
    std::set<std::string> fUsedAnywhere;  // names of operands the writer does not know the category of
};
