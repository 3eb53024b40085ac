#pragma once
#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QVariant>

#include "GBuffer.h"
#include "GName.h"
#include "GStream.h"
#include "GString.h"
#include "GvLocalizedStrings.h"
#include "GvOperatorGraph.h"
#include "GvVariableTypes.h"
#include "GxfXmlPreset.h"

// One variable of a set: names, result type, default unit, source type and version, and
// the operator graph whose root gives its value.
struct GvVariable {
    GString name;
    GvLocalizedStrings userReadableNames;
    GvLocalizedStrings descriptions;
    GName sourceType;
    int sourceVersion = 1;
    int resultType = GvVariableTypes::kNumber;
    GString defaultUnit;
    std::shared_ptr<GvOperatorGraph> graph;

    GvVariable();
    // Copies every field; the copy gets a new graph over the same operators.
    GvVariable(const GvVariable& other);
    GvVariable& operator=(const GvVariable&) = delete;

    GString GetUserReadableName() const { return userReadableNames.GetText(); }
    GString GetDescription() const { return descriptions.GetText(); }
};

using GvVariablePtr = std::shared_ptr<GvVariable>;

// The default unit symbol of variables (that of unit code 0).
GString GetDefaultVariableUnit();

// A named collection of variables, stored as an XML preset file of type 42 (root
// "VariableSet", version 1 plain, version 2 encrypted).
class GvVariableSet : public QObject, public GxfXmlPreset {
    Q_OBJECT
public:
    GvVariableSet();
    ~GvVariableSet() override;

    const GFileType* GetType() const override;
    const GFileType* GetFileType() const { return GetType(); }

    bool HasVariable(const GString& name) const { return fVariables.count(name) != 0; }
    GvVariablePtr GetVariable(const GString& name) const;
    // Raises GvException 4380101 when the set has no such variable.
    GvVariable& GetVariableRef(const GString& name) const;
    void GetVariableNames(std::vector<GString>& out) const { out = fNames; }
    // -1: all; else the names of that result type or of type Variant, in set order.
    void GetVariableNames(int resultType, std::vector<GString>& out) const;
    size_t GetVariableCount() const { return fNames.size(); }

    void AddVariable(GString& name, const GName& sourceType, int resultType);
    void CopyVariable(const GString& source, GString& name);
    void RenameVariable(const GString& oldName, GString& newName);
    void RemoveVariable(const GString& name);
    void SetVariableUserReadableName(const GString& name, const GString& text);
    void SetVariableUserReadableName(const GString& name, const GvLocalizedStrings& list);
    void SetVariableDescription(const GString& name, const GString& text);
    void SetVariableDescription(const GString& name, const GvLocalizedStrings& list);
    void SetVariableResultType(const GString& name, int type);
    void SetVariableDefaultUnit(const GString& name, const GString& unit);
    void SetVariableSourceVersion(const GString& name, int version);
    void SetVariableSourceType(const GString& name, const GName& type);
    void SetVariableGraph(const GString& name, const std::shared_ptr<GvOperatorGraph>& graph);
    void SetVariableConstantValue(const GString& name, const QVariant& value);
    void SetChanged(bool changed) override;

    // Password and encryption. The password protects editing; an encrypted set (with a
    // password) is written as version 2 with its contents encrypted.
    bool IsEncrypted() const { return fEncrypted; }
    void SetEncrypted(bool encrypted);
    void SetPassword(const GString& password);
    bool HasPassword() const { return !fPasswordHash.IsEmpty(); }
    bool CheckPassword(const GString& password) const;
    const GBuffer& GetPasswordHash() const { return fPasswordHash; }
    const GBuffer& GetPasswordSalt() const { return fPasswordSalt; }

signals:
    void VariableRenamed(GString inOldName, GString inNewName);
    void VariableRemoved(GString inOldName);
    void VariableAdded(GString inNewName);
    void VariableResultTypeChanged(GString inVariableName, GvVariableTypes::Result inNewType);
    void VariableSourceTypeChanged(GString inVariableName, GvVariableTypes::Source inNewType);
    void VariableSourceVersionChanged(GString inVariableName, int inNewVersion);
    void VariableDefaultUnitChanged(GString inVariableName, GString inDefaultUnit);
    void VariableSourceChanged(GString inVariableName, bool inReplaced);
    void HasChangedChanged(bool inChanged);

private slots:
    void GraphChanged();

protected:
    void BeginRead(xmlDocPtr document) override;
    void ReadContents(xmlNode* node) override;
    void EndRead() override;
    void BeginWrite(xmlTextWriterPtr writer) override;
    void WriteContents(xmlTextWriterPtr writer) override;

private:
    struct ReadVariable {
        GvVariablePtr variable;
        long rootId;
    };
    struct ReadState {
        std::vector<ReadVariable> variables;
        std::map<long, GvOperatorPtr> operators;
        std::map<long, std::vector<long>> children;
        std::unique_ptr<GBuffer> ciphertext;
        GBuffer hash, salt;
    };

    GString MakeUniqueName(const GString& name) const;
    void AppendVariable(const GvVariablePtr& variable);
    void Connect(const GvVariable& variable);
    void Disconnect(const GvVariable& variable);
    void ReadVariableElement(xmlNode* element);
    void ReadOperatorElement(xmlNode* element);
    void LinkReadVariables();
    void AddOperatorTreeFromIds(long id, GvOperatorGraph& graph, std::map<long, bool>& visited);
    void WritePlainContents(xmlTextWriterPtr writer);
    bool WritesEncrypted() const { return fEncrypted && HasPassword(); }
    void WriteEncryptedContents(xmlTextWriterPtr writer);
    void ReadEncryptedElement(xmlNode* element);
    void ParseDecryptedDocument();
    void TakeContentsOf(GvVariableSet& other);

    std::vector<GString> fNames;
    std::map<GString, GvVariablePtr> fVariables;
    GBuffer fPasswordHash;
    GBuffer fPasswordSalt;
    bool fEncrypted = false;
    ReadState fRead;
};

// Helpers of the encrypted form.
GBuffer HashVariableSetPassword(const GString& password, const GBuffer& salt);
GBuffer NewPasswordSalt();
GBuffer RandomBytes(size_t count);
GBuffer XorBuffers(const GBuffer& value, const GBuffer& mask);
GBuffer MaskWithDigest(const GBuffer& value, const GBuffer& data);
GBuffer DigestOfConcatenation(const GBuffer& a, const GBuffer& b);
GBuffer DeriveVariableSetKey(const GBuffer& hash, const GBuffer& salt);
// AES streams over a source with the key of the hash and salt.
std::unique_ptr<GInStream> CreateEncryptingStream(std::unique_ptr<GInStream> source, const GBuffer& hash,
                                                  const GBuffer& salt);
std::unique_ptr<GInStream> CreateDecryptingStream(std::unique_ptr<GInStream> source, const GBuffer& hash,
                                                  const GBuffer& salt);
// MD5 of the prefix and everything the stream yields; the stream is reset before and after.
GBuffer ComputeEncryptedCheck(const GBuffer& prefix, GInStream& stream);
// The 64-byte header (new random fields, masked hash and salt, check) followed by the ciphertext.
std::unique_ptr<GInStream> BuildEncryptedStream(const GBuffer& hash, const GBuffer& salt,
                                                std::unique_ptr<GInStream> ciphertext);
// Splits and verifies the bytes of an "Encrypted" element; false (and empty outputs) when not sound.
bool ReadEncryptedHeader(const GBuffer& bytes, GBuffer& hash, GBuffer& salt, GBuffer& ciphertext);
// The 16-byte sequence mixed into the key of encrypted sets. It is a setting: taken from
// SetVariableSetKeySequence when given, else from the preference "VariableSets" /
// "EncryptionKeySequence" (32 hex digits) when present, else the built-in default.
GBuffer GetVariableSetKeySequence();
void SetVariableSetKeySequence(const GBuffer& sequence);  // empty: back to preference/default
GBuffer GetDefaultVariableSetKeySequence();
