/*
 * Gathers a document's identity, texts, dates and properties, and carries them to and from a
 * report's "FileInfo" dictionary. Texts and numbers lie in two maps whose keys are the
 * dictionary's own keys, while the two dates stay as raw PDF date bytes that are parsed only when
 * formatted or written. The constructor fills these from an open document, ReadFrom from a private
 * dictionary, and CopyTo writes them out. The constructor sets neither the profile nor the
 * relative path, so a caller that wants them in the report adds them before CopyTo.
 */
#include "XAReportFileInfo.h"

#include <cstdio>
#include <limits>

#include <qpdf/QPDF.hh>

#include "GAArray.h"
#include "GDateTime.h"
#include "GException.h"
#include "GODocument.h"

namespace {

const char* const kFileInfo = "FileInfo";
const char* const kCreationDate = "Creation Date";
const char* const kModDate = "Modification Date";
// CopyTo derives these two from the PDF dates; ReadFrom does not read them back.
const char* const kCreationDateISO = "Creation Date2";
const char* const kModDateISO = "Modification Date2";

// The texts of the information dictionary, by their keys there and in the file information.
const struct {
    const char* infoKey;
    const char* key;
} kInfoTexts[] = {
    {"Producer", "Producer"}, {"Creator", "Creator"}, {"Author", "Author"},
    {"Title", "Title"},       {"Subject", "Subject"}, {"Keywords", "Keywords"},
};

// Every text entry of the file information.
const char* const kTextKeys[] = {"UniqueID", "DIPath",       "Relative DIPath", "Producer",
                                 "Creator",  "Author",       "Title",           "Subject",
                                 "Keywords", "Profile Name", "Profile Author",  "Profile Company"};
// Every number entry.
const char* const kNumberKeys[] = {"Trapped",          "Major",       "Minor",       "Encrypted",
                                   "Linearized",       "Marked",      "Forms",       "EmbeddedFiles",
                                   "EncryptionMethod", "Permissions", "OutputIntent"};

// Gives two uppercase digits per byte, high half first: the bytes 0x0A 0xFF become "0AFF".
GString HexOf(const GBuffer& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < bytes.GetSize(); ++i) {
        // The cast is needed because a plain char can be signed: 0xFF would be -1, and its shifted
        // value no index into kDigits.
        const unsigned char b = static_cast<unsigned char>(bytes.GetData()[i]);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return GString(hex);
}

int32_t EncryptionMethodOf(const GADoc& doc) {
    if (!doc.IsEncrypted()) return XAReportFileInfo::kNotEncrypted;
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
    if (!doc.GetQPDF().isEncrypted(R, P, V, stream, string, file)) return XAReportFileInfo::kNotEncrypted;
    // QPDF reports AES-256 as e_aesv3, which the e_aes test below does not match, so without this
    // line such a document would end as kRC4.
    if (V >= 5) return XAReportFileInfo::kAES256;
    if (stream == QPDF::e_aes || string == QPDF::e_aes) return XAReportFileInfo::kAES128;
    return XAReportFileInfo::kRC4;
}

}  // namespace

XAReportFileInfo::XAReportFileInfo(const GODocument& document) {
    const GADoc doc = document.GetGADoc();
    try {
        SetDIPath(document.GetPathName().GetNativeString());
        GAArray ids;
        // The first ID string is the one that PDF keeps through later saves; the second changes
        // with them.
        if (doc.GetTrailer().GetArray("ID", ids) && ids.GetSize() > 0 && ids.Get(0).IsString())
            SetText("UniqueID", HexOf(ids.Get(0).GetStringBytes()));
        const GADict info = doc.GetInfo(false);
        if (info.IsValid() && !info.IsNull()) {
            for (const auto& entry : kInfoTexts) {
                GString text;
                if (info.GetText(entry.infoKey, text)) SetText(entry.key, text);
            }
            // The bytes are taken unparsed, so a malformed date is kept here and only dropped by
            // FormatDate and CopyTo.
            info.GetStringBytes("CreationDate", fCreationDate);
            info.GetStringBytes("ModDate", fModDate);
            GName trapped;
            bool trappedFlag = false;
            // The value is normally a name, but a boolean is accepted too. With neither there is
            // no entry, and GetTrapped gives kTrappedUnknown.
            if (info.GetName("Trapped", trapped))
                SetNumber("Trapped", trapped.Str() == "True"    ? kTrappedTrue
                                     : trapped.Str() == "False" ? kTrappedFalse
                                                                : kTrappedUnknown);
            else if (info.GetBoolean("Trapped", trappedFlag))
                SetNumber("Trapped", trappedFlag ? kTrappedTrue : kTrappedFalse);
        }
        const std::string version = doc.GetPDFVersion().Str();
        const size_t dot = version.find('.');
        // Both sides of the dot must be non-empty: "1.7" gives 1 and 7. Where std::stoi throws,
        // the number stays unset and its getter returns -1.
        if (dot != std::string::npos && dot > 0 && dot + 1 < version.size()) {
            try {
                SetNumber("Major", std::stoi(version.substr(0, dot)));
                SetNumber("Minor", std::stoi(version.substr(dot + 1)));
            } catch (const std::exception&) {
            }
        }
        const GADict catalog = doc.GetCatalog();
        SetNumber("Encrypted", doc.IsEncrypted() ? 1 : 0);
        SetNumber("Linearized", doc.GetQPDF().isLinearized() ? 1 : 0);
        GADict markInfo;
        bool marked = false;
        // A missing MarkInfo gives kStateUnknown; one that is there without a true Marked gives
        // kStatePartial.
        SetNumber("Marked", !catalog.GetDict("MarkInfo", markInfo)            ? kStateUnknown
                            : markInfo.GetBoolean("Marked", marked) && marked ? kStateYes
                                                                              : kStatePartial);
        GADict forms;
        GAArray fields;
        // An AcroForm whose Fields array is empty counts as having no forms.
        SetNumber("Forms",
                  catalog.GetDict("AcroForm", forms) && forms.GetArray("Fields", fields) && fields.GetSize() > 0);
        GADict names, files;
        SetNumber("EmbeddedFiles", catalog.GetDict("Names", names) && names.GetDict("EmbeddedFiles", files));
        SetNumber("EncryptionMethod", EncryptionMethodOf(doc));
        // The map holds signed numbers, and GetPermissions casts back, so the bits survive: a
        // stored -4 reads as 0xFFFFFFFC.
        SetNumber("Permissions", static_cast<int32_t>(doc.GetPermissions()));
        GAArray intents;
        SetNumber("OutputIntent",
                  catalog.GetArray("OutputIntents", intents) && intents.GetSize() > 0 ? kStateYes : kStateNo);
    } catch (const GException&) {
        throw;
    } catch (...) {
        // Exceptions of other kinds, such as those thrown by QPDF, go through here so that callers
        // need to handle GException only.
        GRethrowAsGException(kGErrBadFormat);
    }
}

GString XAReportFileInfo::GetText(const std::string& key) const {
    const auto it = fTexts.find(key);
    return it == fTexts.end() ? GString() : it->second;
}

// An empty text removes the entry, so GetText cannot tell empty from missing and CopyTo writes no
// empty texts.
void XAReportFileInfo::SetText(const std::string& key, const GString& text) {
    if (text.IsEmpty())
        fTexts.erase(key);
    else
        fTexts[key] = text;
}

int32_t XAReportFileInfo::GetNumber(const std::string& key, int32_t missing) const {
    const auto it = fNumbers.find(key);
    return it == fNumbers.end() ? missing : it->second;
}

void XAReportFileInfo::SetProfile(const GString& name, const GString& author, const GString& company) {
    SetText("Profile Name", name);
    SetText("Profile Author", author);
    SetText("Profile Company", company);
}

// Gives an empty text for a date that is missing or does not parse. With utc, even the date alone
// can differ: 00:30 at +02:00 falls on the day before.
GString XAReportFileInfo::FormatDate(const GBuffer& pdfDate, bool withTime, bool utc) {
    GDateTime date;
    if (pdfDate.GetSize() == 0 || date.SetFromPDFDateTime(pdfDate) != 1) return GString();
    if (utc) date = GDateTime::FromUTCSeconds(date.GetUTCSeconds(), 0);
    GString text = date.GetDateAsString();
    if (!withTime) return text;
    text += GString(" ") + date.GetTimeAsString(true);
    if (!utc) {
        const int offset = date.GetUTCOffsetMinutes();
        // The sign is split off first because division and remainder would both carry it: -210
        // minutes gives 210, then 3 and 30, printed as " -03:30".
        const int magnitude = offset < 0 ? -offset : offset;
        char zone[16];
        std::snprintf(zone, sizeof zone, " %c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
        text += GString(zone);
    }
    return text;
}

bool XAReportFileInfo::ReadFrom(const GADict& privateDict) {
    GADict dict;
    if (!privateDict.IsValid() || privateDict.IsNull() || !privateDict.GetDict(kFileInfo, dict)) return false;
    // Filling a fresh object and assigning it at the end drops entries that the dictionary lacks,
    // instead of mixing them with old ones.
    XAReportFileInfo read;
    // Only listed keys are read, while CopyTo writes whatever the maps hold; a new key must join
    // its list to survive a round trip.
    for (const char* key : kTextKeys) {
        GString text;
        if (dict.GetText(key, text)) read.SetText(key, text);
    }
    for (const char* key : kNumberKeys) {
        long value = 0;
        // A long can be wider than 32 bits; a number out of range is skipped and reads as missing.
        if (dict.Get(key).IsInteger() && dict.GetInteger(key, value) && value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max())
            read.SetNumber(key, static_cast<int32_t>(value));
    }
    dict.GetStringBytes(kCreationDate, read.fCreationDate);
    dict.GetStringBytes(kModDate, read.fModDate);
    *this = read;
    return true;
}

void XAReportFileInfo::CopyTo(const GADoc& doc, GADict& privateDict) const {
    GADict dict(doc, GAPersistentObject::kIndirect);
    for (const auto& text : fTexts) dict.PutText(text.first, text.second);
    for (const auto& number : fNumbers) dict.PutInteger(number.first, number.second);
    // Writes both forms of a date or neither, so the PDF date and its ISO text cannot disagree.
    const auto putDate = [&](const char* key, const char* isoKey, const GBuffer& pdfDate) {
        GDateTime date;
        if (pdfDate.GetSize() == 0 || date.SetFromPDFDateTime(pdfDate) != 1) return;
        dict.PutStringBytes(key, pdfDate);
        dict.PutText(isoKey, GDateTime::FromUTCSeconds(date.GetUTCSeconds(), 0).GetAsISO8601());
    };
    putDate(kCreationDate, kCreationDateISO, fCreationDate);
    putDate(kModDate, kModDateISO, fModDate);
    privateDict.Put(kFileInfo, dict);
}
