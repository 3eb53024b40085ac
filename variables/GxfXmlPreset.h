#pragma once
#include <memory>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "GBuffer.h"
#include "GException.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GfmFile.h"
#include "GfmFileProperties.h"
#include "GvLocalizedStrings.h"

// Base of presets stored as XML files: the root element names the kind and carries a
// "Version", localized "Name" and "Description" elements, then the kind's own elements.
class GxfXmlPreset : public GfmFileProperties, GNonCopyable {
public:
    GxfXmlPreset(const GString& rootElementName, const GString& namespaceUri, int maxVersion);
    ~GxfXmlPreset() override = default;

    // Preset-store properties.
    bool IsValid() const override { return fValid; }
    bool HasChanged() const override { return fChanged; }
    void GetName(GString& out) const override { out = fName.GetText(); }
    void SetName(const GString& name) override;
    void GetAuthor(GString& out) const override { out.Clear(); }
    void GetCompany(GString& out) const override { out.Clear(); }
    void GetDescription(GString& out) const override { out = fDescription.GetText(); }
    void SetDescription(const GString& description) override;
    void GetLastChangedDate(GDateTime&) const override {}

    GString GetName() const { return fName.GetText(); }
    GString GetDescription() const { return fDescription.GetText(); }
    const GvLocalizedStrings& GetLocalizedName() const { return fName; }
    const GvLocalizedStrings& GetLocalizedDescription() const { return fDescription; }
    void SetLocalizedName(const GvLocalizedStrings& name) { fName = name; }
    void SetLocalizedDescription(const GvLocalizedStrings& description) { fDescription = description; }

    virtual void SetChanged(bool changed) { fChanged = changed; }

    // Reads a parsed document (null: the file was missing or not well-formed). Never raises
    // for the document's content; exceptions of the kind's ReadContents pass on.
    void ReadXml(xmlDocPtr document);
    // Writes the preset as an element through the writer; raises GCustomException 4500011.
    void WriteXml(xmlTextWriterPtr writer);
    // Writes a whole file (two-space indentation, UTF-8); raises GCustomException 4500011.
    void WriteToFile(const GPathName& path);

    int GetVersion() const { return fVersion; }
    void SetVersion(int version);
    int GetReadVersion() const { return fReadVersion; }
    int GetMaxVersion() const { return fMaxVersion; }
    bool IsNewerThanSupported() const { return fReadVersion > fMaxVersion; }
    bool IsFullyUnderstood() const { return fValid && fFullyUnderstood; }
    bool GetUnknownSettings(std::vector<GString>& out) const;
    void AddUnknownSetting(const GString& name);
    void SetInvalid() { fValid = false; }
    const GBuffer& GetRootElementName() const { return fRootElementName; }
    const GBuffer& GetNamespaceUri() const { return fNamespaceUri; }

protected:
    virtual void ReadContents(xmlNode* node) = 0;
    virtual void WriteContents(xmlTextWriterPtr writer) = 0;
    virtual void BeginRead(xmlDocPtr) {}
    virtual void EndRead() {}
    virtual void BeginWrite(xmlTextWriterPtr) {}
    virtual void EndWrite() {}
    xmlDocPtr GetCurrentDocument() const { return fCurrentDocument; }

private:
    void ReadLocalizedID(xmlNode* node, GvLocalizedStrings& target, bool& idAccepted);

    GBuffer fRootElementName;
    GBuffer fNamespaceUri;
    int fMaxVersion;
    GvLocalizedStrings fName;
    GvLocalizedStrings fDescription;
    int fVersion;
    int fReadVersion;
    bool fValid = true;
    bool fFullyUnderstood = true;
    std::vector<GString> fUnknownSettings;
    bool fChanged = false;
    xmlDocPtr fCurrentDocument = nullptr;
};

// Parses the file and reads it into the preset; raises nothing of its own (a missing or
// broken file leaves an invalid preset). External entities are never loaded.
void ReadXmlPresetFile(const GPathName& path, GxfXmlPreset& preset);

// Reads and writes preset files.
class GxfXmlPresetFileReaderWriter {
public:
    virtual ~GxfXmlPresetFileReaderWriter() = default;
    virtual GxfXmlPreset& GetPreset() = 0;
    // Reads the file at the path into the preset.
    void ReadPreset(const GPathName& path) { ReadXmlPresetFile(path, GetPreset()); }
};

// A preset-store file holding one preset of type T (a GxfXmlPreset with a default constructor).
template <class T>
class GxfXmlPresetFile : public GfmFile, public GxfXmlPresetFileReaderWriter {
public:
    explicit GxfXmlPresetFile(const GPathName& path, bool read = true) : GfmFile(path), fPreset(std::make_unique<T>()) {
        if (read) ReadPreset(path);
    }
    GfmFileProperties* GetFileProperties() override { return fPreset.get(); }
    const GfmFileProperties* GetFileProperties() const override { return fPreset.get(); }
    bool IsValid() const override { return fPreset->IsValid(); }
    GxfXmlPreset& GetPreset() override { return *fPreset; }
    T& GetTypedPreset() { return *fPreset; }
    const T& GetTypedPreset() const { return *fPreset; }

    // Writes the preset to the path (creating its folder); false for an invalid preset or
    // when writing failed.
    bool Save() override;

private:
    std::unique_ptr<T> fPreset;
};

// Creates the folder of a path when it is missing; false when it cannot.
bool GxfCreateFolderOf(const GPathName& path);

template <class T>
bool GxfXmlPresetFile<T>::Save() {
    if (!fPreset->IsValid()) return false;
    try {
        if (!GxfCreateFolderOf(GetPath())) return false;
        fPreset->WriteToFile(GetPath());
        SetFileTypeOfPath(GetPath(), fPreset->GetType());
        fPreset->SetChanged(false);
        return true;
    } catch (const GException&) {
        return false;
    }
}

// The preset layer (counted start and stop) with its messages 4500010 to 4500013.
void InitializeXmlPresetLayer();
void FinalizeXmlPresetLayer();
void RegisterXmlPresetMessages();

enum GxfMessageIds : int32_t {
    kGxfMsgUnknownSetting = 4500010,
    kGxfMsgWriteError = 4500011,
    kGxfMsgWriteElementsError = 4500012,
    kGxfMsgWriteFileError = 4500013,
};
