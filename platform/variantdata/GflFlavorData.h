#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GString.h"

// The product-variant record: names, identifiers and version of the running product
// variant. One record is installed as the process-wide instance; the version numbers are
// those of this library build (16.1.1).
class GflFlavorData {
public:
    GflFlavorData(const GString& fullProductName, const GString& productName, const GString& applicationName,
                  const GBuffer& identifier, const GBuffer& productCode, int32_t productID, int32_t variantID,
                  int32_t buildType, int32_t revision, int32_t buildNumber, int32_t applicationType,
                  const GString& helpBaseURL);

    // The installed record; when none was installed, a neutral default record.
    static const GflFlavorData& GetInstance();
    // Installs a record (owned from then on) in place of the previous one.
    static void SetInstance(std::unique_ptr<GflFlavorData> data);

    const GString& GetFullProductName() const { return fFullProductName; }
    const GString& GetProductName() const { return fProductName; }
    const GString& GetApplicationName() const { return fApplicationName; }
    const GBuffer& GetIdentifier() const { return fIdentifier; }
    const GBuffer& GetProductCode() const { return fProductCode; }
    int32_t GetProductID() const { return fProductID; }
    int32_t GetVariantID() const { return fVariantID; }
    // 1 alpha, 2 beta, 3 release candidate, 4 release.
    int32_t GetBuildType() const { return fBuildType; }
    int32_t GetRevision() const { return fRevision; }
    int32_t GetBuildNumber() const { return fBuildNumber; }
    int32_t GetApplicationType() const { return fApplicationType; }
    const GString& GetHelpBaseURL() const { return fHelpBaseURL; }

    static constexpr int32_t kMajorVersion = 16;
    static constexpr int32_t kMinorVersion = 1;
    static constexpr int32_t kPatchVersion = 1;
    int32_t GetMajorVersion() const { return kMajorVersion; }
    int32_t GetMinorVersion() const { return kMinorVersion; }
    // "16.1"
    GString GetVersionString() const;
    // "16.1.1 (1125)": version, patch level and build number.
    GString GetCompleteVersionString() const;

private:
    GString fFullProductName, fProductName, fApplicationName;
    GBuffer fIdentifier, fProductCode;
    int32_t fProductID, fVariantID, fBuildType, fRevision, fBuildNumber, fApplicationType;
    GString fHelpBaseURL;
};

// Addresses of the variant's online resources.
class GflFlavorURLSupport {
public:
    // The URL of a resource kind (9: help topics) for a topic: the record's help base (or
    // the default base when the record has none), "kind<kind>/" and the topic.
    static GString CreateFlavorURL(int32_t kind, const GString& topic);
    static const char* const kDefaultHelpBaseURL;
};
