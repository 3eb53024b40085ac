/*
 * Reads and writes presets as XML files with a common frame of version, name and description.
 * ReadXml and WriteXml handle the frame and call ReadContents and WriteContents for the rest,
 * between a begin and an end hook. Reading reports its outcome through state instead of exceptions
 * of its own: fValid for a usable file, fFullyUnderstood and the list of unknown settings for a
 * file that was understood in part. Write errors are thrown.
 */
#include "GxfXmlPreset.h"

#include "GException.h"
#include "GFileSystemBase.h"
#include "GScopeExit.h"
#include "GStringPool.h"
#include "GfmLayer.h"
#include "GlxParseSupport.h"
#include "GlxTreeSupport.h"

namespace {
const xmlChar* PresetXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

int gPresetLayerCount = 0;

const GStringPoolEntry kPresetMessages[] = {
    {kGxfMsgUnknownSetting, "Encountered unknown setting '%1' while reading settings file."},
    {kGxfMsgWriteError, "Unexpected error while writing XML file"},
    {kGxfMsgWriteElementsError, "Unexpected error while reading XML file of type '%1'."},
    {kGxfMsgWriteFileError, "Unexpected error while writing XML file at path '%1'."},
};

// The exception always carries the general write message; the specific text, with the element name
// or path filled in, becomes its description.
[[noreturn]] void ThrowWriteError(int32_t descriptionId, const GString& param) {
    GCustomException e(kGxfMsgWriteError);
    e.SetDescription(GLngString(descriptionId, {param}).GetText());
    throw e;
}

// Major version from "maj[.min]"; minor > 0 reported through hasMinor.
int ParseVersionText(const GString& text, bool& newerMinor) {
    newerMinor = false;
    long dot = text.Find(u'.');
    // "3.2" gives 3 and sets newerMinor; "3.0" and "3" give 3 and leave it false.
    GString major = dot < 0 ? text : text.SubString(0, static_cast<size_t>(dot));
    if (dot >= 0 && text.SubString(static_cast<size_t>(dot) + 1).GetInt32() > 0) newerMinor = true;
    return major.GetInt32();
}
}  // namespace

GxfXmlPreset::GxfXmlPreset(const GString& rootElementName, const GString& namespaceUri, int maxVersion)
    : fRootElementName(rootElementName.GetBuffer()),
      fNamespaceUri(namespaceUri.GetBuffer()),
      fMaxVersion(maxVersion),
      fVersion(maxVersion),
      fReadVersion(maxVersion) {}

void GxfXmlPreset::SetName(const GString& name) {
    if (name == fName.GetText()) return;
    fName.SetText(name);
    SetChanged(true);
}

void GxfXmlPreset::SetDescription(const GString& description) {
    if (description == fDescription.GetText()) return;
    fDescription.SetText(description);
    SetChanged(true);
}

void GxfXmlPreset::SetVersion(int version) {
    fVersion = version;
    // Marks a change even when the number is the same, unlike SetName and SetDescription.
    SetChanged(true);
}

// Look at the result as well as the list: a newer minor version or an unknown setting without a
// name leaves the list as it was.
bool GxfXmlPreset::GetUnknownSettings(std::vector<GString>& out) const {
    out = fUnknownSettings;
    return IsFullyUnderstood();
}

void GxfXmlPreset::AddUnknownSetting(const GString& name) {
    fFullyUnderstood = false;
    if (!name.IsEmpty()) fUnknownSettings.push_back(name);
}

void GxfXmlPreset::ReadLocalizedID(xmlNode* node, GvLocalizedStrings& target, bool& idAccepted) {
    int32_t id = GlxTreeSupport::ReadText(node, true).GetInt32();
    // Numbers up to 1 count as no ID; target and idAccepted stay as they are, so a plain text
    // element still applies.
    if (id <= 1) return;
    target.Clear();
    SetLocalizedText(target, GetCurrentLanguageTag(), GStringPool::GetInstance().GetString(id));
    idAccepted = true;
}

void GxfXmlPreset::ReadXml(xmlDocPtr document) {
    BeginRead(document);
    // Set up after BeginRead, so EndRead runs on every later exit but not if BeginRead throws. The
    // document pointer is already null when EndRead is called.
    GScopeExit endRead([this] {
        fCurrentDocument = nullptr;
        EndRead();
    });
    fCurrentDocument = document;
    // The name and description are filled directly below, not through their setters, so reading
    // them does not mark the preset as changed.
    SetChanged(false);
    fValid = true;
    fFullyUnderstood = true;
    fUnknownSettings.clear();
    fName.Clear();
    fDescription.Clear();
    // Zero stands for "no version found yet" and is tested at the end. All earlier values are
    // reset before the first return, so a failed read leaves no old name behind.
    fReadVersion = 0;
    fVersion = fMaxVersion;

    xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root) {
        fValid = false;
        return;
    }
    if (!root->name || fRootElementName != reinterpret_cast<const char*>(root->name)) {
        fValid = false;
        return;
    }
    bool nameID = false, descriptionID = false;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (GlxTreeSupport::IsElement(child, "Version")) {
            bool newerMinor = false;
            fReadVersion = ParseVersionText(GlxTreeSupport::ReadText(child, true), newerMinor);
            // With a maximum of 2, "2.1" is valid but not fully understood, while "3.0" is
            // invalid. Reading goes on in both cases.
            if (fReadVersion > fMaxVersion) fValid = false;
            if (newerMinor) fFullyUnderstood = false;
        } else if (GlxTreeSupport::IsElement(child, "Name")) {
            // An accepted ID beats the plain text in either order: text that comes later is
            // skipped here, and text that came earlier is cleared by ReadLocalizedID.
            if (!nameID) fName.ReadElement(child);
        } else if (GlxTreeSupport::IsElement(child, "NameID")) {
            ReadLocalizedID(child, fName, nameID);
        } else if (GlxTreeSupport::IsElement(child, "Description")) {
            if (!descriptionID) fDescription.ReadElement(child);
        } else if (GlxTreeSupport::IsElement(child, "DescriptionID")) {
            ReadLocalizedID(child, fDescription, descriptionID);
        } else {
            // Receives text and comment nodes too, not only elements, because the loop does not
            // filter by node type.
            ReadContents(child);
        }
    }
    if (fReadVersion == 0) fValid = false;
}

// Writes just the root element and its contents. The caller starts and ends the document and owns
// the writer; EndWrite runs even when a step throws.
void GxfXmlPreset::WriteXml(xmlTextWriterPtr writer) {
    BeginWrite(writer);
    GScopeExit endWrite([this] { EndWrite(); });
    const GString rootName(fRootElementName.Str());
    auto check = [&](int result) {
        if (result < 0) ThrowWriteError(kGxfMsgWriteElementsError, rootName);
    };
    check(xmlTextWriterStartElement(writer, PresetXml(fRootElementName.GetData())));
    check(xmlTextWriterWriteAttribute(writer, PresetXml("xmlns"), PresetXml(fNamespaceUri.GetData())));
    check(xmlTextWriterWriteElement(writer, PresetXml("Version"), PresetXml(std::to_string(fVersion).c_str())));
    fName.WriteElements(writer, "Name");
    fDescription.WriteElements(writer, "Description");
    WriteContents(writer);
    check(xmlTextWriterEndElement(writer));
}

void GxfXmlPreset::WriteToFile(const GPathName& path) {
    const GString native = path.GetNativeString();
    // Creates the file but not its folder; GxfCreateFolderOf can be called first for that.
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(path.GetNativePath().c_str(), 0);
    if (!writer) ThrowWriteError(kGxfMsgWriteFileError, native);
    // Freeing the writer also closes the file, on success and after an exception.
    GScopeExit freeWriter([writer] { xmlFreeTextWriter(writer); });
    if (xmlTextWriterSetIndent(writer, 1) < 0 || xmlTextWriterSetIndentString(writer, PresetXml("  ")) < 0 ||
        xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr) < 0)
        ThrowWriteError(kGxfMsgWriteFileError, native);
    WriteXml(writer);
    if (xmlTextWriterEndDocument(writer) < 0) ThrowWriteError(kGxfMsgWriteFileError, native);
}

void ReadXmlPresetFile(const GPathName& path, GxfXmlPreset& preset) {
    xmlDocPtr document = GlxParseSupport::ParseFileSafely(path);
    GScopeExit freeDocument([document] {
        if (document) xmlFreeDoc(document);
    });
    // A file that could not be parsed arrives as null and makes the preset invalid without an
    // exception. The document is freed on return, so the preset must not keep pointers to its
    // nodes.
    preset.ReadXml(document);
}

// True when the folder exists, was created or is not part of the path; a GException from creating
// it becomes false.
bool GxfCreateFolderOf(const GPathName& path) {
    GPathName folder = path.GetBranch();
    if (folder.IsEmpty() || GFileSystemBase::TryFolderExists(folder)) return true;
    try {
        GFileSystemBase::CreateFolder(folder);
        return true;
    } catch (const GException&) {
        return false;
    }
}

void RegisterXmlPresetMessages() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kPresetMessages);
}

void InitializeXmlPresetLayer() {
    if (gPresetLayerCount++ > 0) return;
    GfmLayer::Initialize();
    RegisterXmlPresetMessages();
}

void FinalizeXmlPresetLayer() {
    // Starts and stops are counted: only the stop that brings the count to zero ends the lower
    // layer, and a surplus stop is ignored.
    if (gPresetLayerCount == 0 || --gPresetLayerCount > 0) return;
    GfmLayer::Finalize();
}
