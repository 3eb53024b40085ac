#pragma once
#include <string>
#include <vector>

#include "QX_EException.h"
#include "QX_TContainers.h"
#include "QX_TString.h"

// What is known of one Runename: its value in a job (when it has one) and the texts that
// describe it to users.
struct TN_TNameInfo {
    QX_TString name;
    QX_TString value;
    bool hasValue = false;
    QX_TString userInfo;          // label given by the user, any language
    QX_TString userDescription;   // description given by the user
    QX_TString localizationKey;   // key of the label in the localisation file
    QX_TString descriptionKey;    // key of the description in the localisation file
    QX_TString localizationFile;  // localisation database of the two keys
};

// A Runename could not be resolved. Text: what failed; argument: the Runename or the text.
class TN_EResolveException : public QX_EException {
    QX_DECLARE_PLAIN_EXCEPTION(TN_EResolveException, QX_EException)
};

// A name resolver: Runenames and their values. A text refers to a Runename with the
// markup "<Name/>"; resolving replaces every such reference by the Runename's value.
// A '<' that does not start a reference is kept as it is.
class TName {
public:
    // Adds a Runename, or replaces what is known of one of the same name.
    void Add(const TN_TNameInfo& info);
    void SetValue(const QX_TString& name, const QX_TString& value);
    bool HasName(const QX_TString& name) const { return Find(name) != nullptr; }
    const TN_TNameInfo* Find(const QX_TString& name) const;

    // The Runenames, in the order they were added, each a QX_TString.
    QX_TList GetTNames() const;

    // Text to text, text to URL (the resolved text as a URL or a file path) and URL to URL.
    // A reference to an unknown Runename, or to one without a value, raises
    // TN_EResolveException.
    // In a location each value is one component of the path, so that a value can never
    // lead out of the folder the text names: '/', '\\' and NUL in a value become '_', and
    // a value "." or ".." becomes "_" or "__". In a URL the value is percent-encoded.
    void Resolve(const QX_TString& text, QX_TString& result) const;
    void Resolve(const QX_TString& text, QX_TURL& result) const;
    void Resolve(const QX_TURL& url, QX_TURL& result) const;

    // Localisation of the Runenames: the database of their keys for names that give none.
    void SetDefaultLocalizationFile(const QX_TString& file) { fDefaultLocalizationFile = file; }
    QX_TString GetDefaultLocalizationFile() const { return fDefaultLocalizationFile; }
    QX_TString GetLocalizationFile(const QX_TString& name) const;
    QX_TString GetUserInfo(const QX_TString& name) const;
    QX_TString GetUserDescription(const QX_TString& name) const;
    QX_TString GetLocalization(const QX_TString& name) const;
    QX_TString GetDescription(const QX_TString& name) const;

private:
    // How a value enters the resolved text: as it is, as a path component, or as a path
    // component encoded for a URL.
    enum class ValueUse { kText, kPathComponent, kURLComponent };
    void Substitute(const QX_TString& text, QX_TString& result, ValueUse use) const;
    const TN_TNameInfo& Require(const QX_TString& name) const;
    std::vector<TN_TNameInfo> fNames;
    QX_TString fDefaultLocalizationFile;
};

// The runenames module's initialisation (enters its exception class).
extern "C" bool __QX_INITIALIZATION_FUNCTION_runenames__();
bool TN_IsInitialized();
