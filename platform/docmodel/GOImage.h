#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GOColor.h"
#include "GOContent.h"

// What image XObjects and inline images have in common: the image is the unit square drawn
// through the CTM.
class GOImageInterface : public GOElement {
public:
    static GOObjectType GetClassType();

    // The image dictionary (inline images: with the abbreviations expanded).
    virtual QPDFObjectHandle GetImageDict() const = 0;
    long GetWidth() const;
    long GetHeight() const;
    // Bits per component (1 for image masks; 0 when JPXDecode leaves it to the data).
    long GetBitsPerComponent() const;
    bool IsImageMask() const;
    // The colour space (null for image masks and JPX images without one).
    const std::shared_ptr<GOColorSpaceResource>& GetColorSpace() const { return fColorSpace; }
    void SetColorSpace(std::shared_ptr<GOColorSpaceResource> cs) { fColorSpace = std::move(cs); }
    // Filter names in order, without the slash ("FlateDecode", "DCTDecode", ...).
    std::vector<std::string> GetFilters() const;
    QPDFObjectHandle GetSMask() const;
    QPDFObjectHandle GetMask() const;
    bool GetInterpolate() const;
    std::string GetIntent() const;
    // The effective resolution in pixels per inch along the image's x and y axes, from the
    // CTM and the content-to-page matrix.
    void GetResolution(double& xppi, double& yppi) const;
    // The image's corners in the content's space.
    void GetQuad(GQuadPoint& quad) const;
    using GOContentObject::GetBoundingBox;

protected:
    GOImageInterface() = default;
    explicit GOImageInterface(const GOGraphicState& state) : GOElement(state) {}
    GOImageInterface(const GOImageInterface&) = default;
    GRect ComputeContentBox(bool& empty) const override;
    QPDFObjectHandle GetOwnOptionalContent() const override;

private:
    std::shared_ptr<GOColorSpaceResource> fColorSpace;
};

// An image XObject drawn with Do.
class GOImageXObject : public GOImageInterface {
public:
    GOImageXObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& resourceName);
    GO_DECLARE_CONTENT_TYPE(GOImageXObject, kImageXObject)
    QPDFObjectHandle GetImageDict() const override { return fStream.getDict(); }
    QPDFObjectHandle GetStream() const { return fStream; }
    // Draws another image stream here (a changed copy): the content names it when written.
    void SetStream(QPDFObjectHandle stream) {
        fStream = stream;
        Changed();
    }
    const std::string& GetResourceName() const { return fName; }

private:
    mutable QPDFObjectHandle fStream;
    std::string fName;
};

// An inline image (BI … ID … EI): its dictionary entries as written and its data.
class GOInlineImage : public GOImageInterface {
public:
    GOInlineImage(const GOGraphicState& state, std::vector<std::pair<std::string, QPDFObjectHandle>> entries,
                  std::string data);
    GO_DECLARE_CONTENT_TYPE(GOInlineImage, kInlineImage)
    QPDFObjectHandle GetImageDict() const override { return fDict; }
    // Entries as written (abbreviated keys kept), for writing back.
    const std::vector<std::pair<std::string, QPDFObjectHandle>>& GetEntries() const { return fEntries; }
    const std::string& GetData() const { return fData; }
    // Sets an entry of the image dictionary (a key as written, without abbreviation), or
    // removes it with an uninitialised or null value; the content must then be written again.
    void SetEntry(const std::string& key, QPDFObjectHandle value);

private:
    std::vector<std::pair<std::string, QPDFObjectHandle>> fEntries;
    mutable QPDFObjectHandle fDict;
    std::string fData;
};
