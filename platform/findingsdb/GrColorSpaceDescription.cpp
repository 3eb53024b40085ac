/*
 * Turns a colour space resource into a plain record that findings can keep, and makes part of that
 * record paintable again after storage. Describe fills the record, calling GetICCDescription for
 * profile names and CopyOutOfDocument for Separation spaces, and calls itself for the colorants of
 * a DeviceN space. CopyOutOfDocument clones into the scratch document and then has ReadStreamData
 * load the stream bytes. RestoreResource works from the record alone, using the name and CMYK
 * values that Describe left there.
 */
#include "GrColorSpaceDescription.h"

#include <set>

#include <qpdf/QPDF.hh>

#include "GACloneStrategy.h"
#include "GADoc.h"
#include "GOColor.h"
#include "GOColorSupport.h"

namespace {
// Gives every stream of a copied object its data, so that the copy no longer reads from the
// document it was copied from.
void ReadStreamData(QPDFObjectHandle object, std::set<QPDFObjGen>& seen, int depth) {
    // The seen set stops cycles through indirect objects only; this bound limits the recursion
    // through directly nested arrays and dictionaries.
    if (depth > 32) return;
    // Direct objects all share the object number 0 0, so recording them would make the second one
    // look visited.
    if (object.isIndirect() && !seen.insert(object.getObjGen()).second) return;
    if (object.isStream()) {
        QPDFObjectHandle dict = object.getDict();
        // The bytes stay encoded, so the filter and its parameters are passed back unchanged to
        // keep matching them.
        object.replaceStreamData(object.getRawStreamData(), dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
        ReadStreamData(dict, seen, depth + 1);
    } else if (object.isArray()) {
        for (auto& item : object.aitems()) ReadStreamData(item, seen, depth + 1);
    } else if (object.isDictionary()) {
        for (auto& item : object.ditems()) ReadStreamData(item.second, seen, depth + 1);
    }
}

// Reads four bytes, highest first: 00 00 00 84 gives 132. The caller must have checked that at + 3
// lies inside the data; the uint8_t casts keep bytes above 7F from being sign-extended.
uint32_t BE32(const std::string& d, size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
           (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}
}  // namespace

GString GrColorSpaceDescription::GetICCDescription(const GBuffer& iccData) {
    const std::string& d = iccData.Str();
    if (d.size() < 132) return GString();
    uint32_t count = BE32(d, 128);
    // The table starts after a 128-byte header and the four-byte count. Dividing the room left
    // avoids an overflow of count * 12: 168 bytes allow (168 - 132) / 12 = 3 entries.
    if (count > (d.size() - 132) / 12) return GString();
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = 132 + 12 * size_t(i);
        if (d.compare(entry, 4, "desc") != 0) continue;
        size_t offset = BE32(d, entry + 4), size = BE32(d, entry + 8);
        // The offset is tested first so that the subtraction cannot wrap; 12 bytes are needed to
        // read the text count at offset + 8.
        if (offset > d.size() || size > d.size() - offset || size < 12) return GString();
        if (d.compare(offset, 4, "desc") == 0) {
            // textDescriptionType: ASCII count (with its NUL) and the text.
            size_t n = BE32(d, offset + 8);
            if (n > size - 12) return GString();
            std::string text = d.substr(offset + 12, n);
            while (!text.empty() && text.back() == '\0') text.pop_back();
            return GString(text.data(), text.size(), GLatin1Encoding::GetInstance());
        }
        // 28 bytes reach the end of the first record, whose text offset counts from the start of
        // the tag, not of the profile.
        if (d.compare(offset, 4, "mluc") == 0 && size >= 28) {
            // multiLocalizedUnicodeType: the first record's UTF-16BE text.
            size_t length = BE32(d, offset + 20), textOffset = BE32(d, offset + 24);
            if (textOffset > size || length > size - textOffset) return GString();
            std::u16string text;
            for (size_t k = 0; k + 1 < length; k += 2)
                text.push_back(
                    char16_t((uint8_t(d[offset + textOffset + k]) << 8) | uint8_t(d[offset + textOffset + k + 1])));
            while (!text.empty() && text.back() == u'\0') text.pop_back();
            return GString(text);
        }
        return GString();
    }
    return GString();
}

GrValueColorSpace GrColorSpaceDescription::Describe(const GOColorSpaceResource& space) {
    GrValueColorSpace cs;
    cs.family = GName(space.GetFamilyName());
    cs.familyCode = space.GetType();
    cs.numComponents = space.GetNumComponents();
    for (const std::string& c : space.GetColorantNames()) cs.colorants.push_back(GString(c));
    if (space.GetType() == GOColorSpaceResource::eSeparation && !cs.colorants.empty()) {
        cs.name = cs.colorants.front();
        cs.colorants.clear();
    }
    if (space.GetType() == GOColorSpaceResource::eICCBased) cs.name = GetICCDescription(space.GetICCData());
    if (auto base = space.GetBaseSpace()) {
        cs.alternateFamily = GName(base->GetFamilyName());
        cs.alternateName = GOColorSpaceSupport::GetShortColorSpaceName(*base, true);
    }
    if (space.GetType() == GOColorSpaceResource::eICCBased)
        if (auto described = GOColorSupport::GetICCSpace(space))
            cs.iccSpaceName = GOColorSpaceSupport::GetShortColorSpaceName(*described, true);
    if (space.GetType() == GOColorSpaceResource::eSeparation) {
        double cmyk[4] = {0, 0, 0, 0};
        if (GOColorSpaceSupport::GetAltCMYK(space, cmyk)) cs.altCMYK.assign(cmyk, cmyk + 4);
        cs.resource = CopyOutOfDocument(space);
    }
    if (space.GetType() == GOColorSpaceResource::eDeviceN) {
        bool any = false;
        // Runs parallel to the colorant names: with two colorants of which just the second has a
        // Separation space, the first entry is an empty description. The list is dropped when no
        // colorant has one.
        std::vector<GrValueColorSpace> own;
        for (const std::string& colorant : space.GetColorantNames()) {
            // A colorant's own space is a Separation space; another one there (this DeviceN
            // space itself, say) is not described.
            auto separation = space.GetColorantSpace(colorant);
            if (separation && separation->GetType() != GOColorSpaceResource::eSeparation) separation = nullptr;
            own.push_back(separation ? Describe(*separation) : GrValueColorSpace());
            any = any || separation;
        }
        if (any) cs.colorantSpaces = std::move(own);
    }
    cs.whitePoint = space.GetWhitePoint();
    cs.blackPoint = space.GetBlackPoint();
    cs.gamma = space.GetGamma();
    cs.matrix = space.GetMatrix();
    cs.range = space.GetRange();
    cs.hiVal = space.GetHiVal();
    return cs;
}

std::shared_ptr<GOColorSpaceResource> GrColorSpaceDescription::CopyOutOfDocument(const GOColorSpaceResource& space) {
    try {
        GADeepCloneStrategy clone(GAScratchDoc::GetInstance());
        QPDFObjectHandle copy = clone.Clone(GAObject(space.GetObject())).GetHandle();
        std::set<QPDFObjGen> seen;
        ReadStreamData(copy, seen, 0);
        return GOColorSpaceResource::Create(copy);
    } catch (...) {
        // A space whose objects cannot be read is described without one to paint with.
        return nullptr;
    }
}

// Colorants come first because a DeviceN description itself leaves at the test below, which lets
// through just a Separation that has a name, four CMYK values and no resource yet.
void GrColorSpaceDescription::RestoreResource(GrValueColorSpace& description) {
    for (GrValueColorSpace& colorant : description.colorantSpaces) RestoreResource(colorant);
    if (description.resource || description.familyCode != GOColorSpaceResource::eSeparation ||
        description.altCMYK.size() != 4 || description.name.IsEmpty())
        return;
    const std::vector<double>& v = description.altCMYK;
    try {
        description.resource =
            GOColorSpaceResource::CreateSeparation(description.name.GetUTF8(), v[0], v[1], v[2], v[3]);
    } catch (...) {
        description.resource = nullptr;
    }
}
