#pragma once
#include <memory>

#include "GNonCopyable.h"
#include "GPathName.h"
#include "GString.h"

// The product identity the engine registers at its start (string-pool ids 2000000 product
// name, 2000001 application name, 2000006 version, 2000003 product code). The application
// name, made a valid file name, also names the engine's own files.
class GPrProductInfo {
public:
    virtual ~GPrProductInfo() = default;
    void SetProductName(const GString& s) { fProductName = s; }
    void SetApplicationName(const GString& s) { fApplicationName = s; }
    void SetVersion(const GString& s) { fVersion = s; }
    void SetProductCode(const GString& s) { fProductCode = s; }
    const GString& GetProductName() const { return fProductName; }
    const GString& GetApplicationName() const { return fApplicationName; }
    const GString& GetVersion() const { return fVersion; }
    const GString& GetProductCode() const { return fProductCode; }

private:
    GString fProductName, fApplicationName, fVersion, fProductCode;
};

// Where the engine finds its resources. An empty or missing entry makes the engine use its
// default under the resources folder.
class GPrResourceLocation {
public:
    virtual ~GPrResourceLocation() = default;
    void SetResourcesFolder(const GPathName& p) { fResources = p; }
    void SetCMapFolder(const GPathName& p) { fCMap = p; }
    void SetFontMetricsFolder(const GPathName& p) { fFontMetrics = p; }
    void SetLanguageFolder(const GPathName& p) { fLanguage = p; }
    void SetXYZICCProfile(const GPathName& p) { fXYZ = p; }
    void SetReportLayoutFile(const GPathName& p) { fReportLayout = p; }
    void SetAlternateFontList(const GPathName& p) { fAlternateFonts = p; }
    void SetXMLFolder(const GPathName& p) { fXML = p; }
    const GPathName& GetResourcesFolder() const { return fResources; }
    const GPathName& GetCMapFolder() const { return fCMap; }
    const GPathName& GetFontMetricsFolder() const { return fFontMetrics; }
    const GPathName& GetLanguageFolder() const { return fLanguage; }
    const GPathName& GetXYZICCProfile() const { return fXYZ; }
    const GPathName& GetReportLayoutFile() const { return fReportLayout; }
    const GPathName& GetAlternateFontList() const { return fAlternateFonts; }
    const GPathName& GetXMLFolder() const { return fXML; }

private:
    GPathName fResources, fCMap, fFontMetrics, fLanguage, fXYZ, fReportLayout, fAlternateFonts, fXML;
};

// The engine start record: temporary location, resources, product identity, program folder
// and network library folder. Made and destroyed by the caller around StartPreflightEngine.
class GPrInitializeInfo : GNonCopyable {
public:
    GPrInitializeInfo() = default;
    virtual ~GPrInitializeInfo() = default;
    // The owned records, made empty on first request.
    virtual GPrResourceLocation* GetResourceLocation();
    virtual GPrProductInfo* GetProductInfo();

    void SetTempFolder(const GPathName& p) { fTempFolder = p; }
    void SetProgramFolder(const GPathName& p) { fProgramFolder = p; }
    void SetNetworkLibraryFolder(const GPathName& p) { fNetworkLibraryFolder = p; }
    const GPathName& GetTempFolder() const { return fTempFolder; }
    const GPathName& GetProgramFolder() const { return fProgramFolder; }
    const GPathName& GetNetworkLibraryFolder() const { return fNetworkLibraryFolder; }

private:
    GPathName fTempFolder;
    std::unique_ptr<GPrResourceLocation> fResourceLocation;
    std::unique_ptr<GPrProductInfo> fProductInfo;
    GPathName fProgramFolder;
    GPathName fNetworkLibraryFolder;
};
