/*
 * Finds an operator's account status on the online certification service and turns network
 * failures into the service's own messages. GetSealmarkAccountStatus logs on by FTP, asks
 * GetStatusFileName for the remote name derived from the operator's name and e-mail, downloads
 * that file and has ParseAccountStatusFile read it. Failures on the way go through
 * MapSealmarkServiceError, whose ids have their texts in the tables that
 * RegisterSealmarkServiceMessages registers.
 */
#include "GsmSealmarkService.h"

#include <filesystem>
#include <system_error>

#include "GFileSystemBase.h"
#include "GInStreamTokenizer.h"
#include "GNFtpConnection.h"
#include "GStream.h"
#include "GStringPool.h"
#include "GsmCertificationLayer.h"

namespace {
// Texts for the ids that MapSealmarkServiceError hands out, and for three it does not return:
// kGsmServiceCommunication, kGsmServiceAccountRefused and kGsmServiceCanceled.
const GStringPoolEntry kServiceMessages[] = {
    {kGsmServiceCannotConnect,
     "Could not connect to the SealmarkOnline server. Please check your internet connection."},
    {kGsmServiceLoginRefused, "Could not log onto the SealmarkOnline server.  Please check your login and password."},
    {kGsmServiceServerDown,
     "Could not connect to the SealmarkOnline server.  The server might be down, please try again later."},
    {kGsmServiceUnknownProblem,
     "Unknown problem with the SealmarkOnline server.  The server might be down, please try again later."},
    {kGsmServiceLocalFileAccess,
     "Could not access file on your computer.  Please make sure you have sufficient access rights."},
    {kGsmServiceCommunication,
     "There was an error communicating with the SealmarkOnline server. The server may be experiencing temporary "
     "technical difficulties, please try again later."},
    {kGsmServiceAccountRefused,
     "The SealmarkOnline server no longer accepts your account login information. Please check that your account "
     "is still valid. It may also be that the server is experiencing temporary technical difficulties"},
    {kGsmServiceCanceled, "The operation was canceled."},
};

const GStringPoolEntry kUserMessages[] = {
    {kGsmServiceUserDisabled, "The user has been disabled"},
};

// Shared with the service, which names the status files the same way.
const char* const kDefaultStatusFileKey =
    "jljqpsyosdalgkzsdbabdxwyglqbiytcearszxnckdhdaxgngrdvqazbmjykyirsfadapckcmxcnzzgerznbionvshnwmqst";
// The order of these 36 characters is part of the naming scheme: moving one changes the file
// names, which then no longer match the service's.
const char kStatusFileAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Cuts white space from both ends and keeps it inside; blank text gives an empty string. For " Ann
// " the first kept byte is 1 and the last is 3, so 3 - 1 + 1 = 3 bytes remain.
std::string Trimmed(const GString& text) {
    const std::string bytes = text.GetUTF8();
    const char* blanks = " \t\r\n\f\v";
    const size_t first = bytes.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return bytes.substr(first, bytes.find_last_not_of(blanks) - first + 1);
}

bool InRange(int32_t id, int32_t first, int32_t last) {
    return id >= first && id <= last;
}
}  // namespace

void RegisterSealmarkServiceMessages() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kServiceMessages);
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kUserMessages);
}

void SetSealmarkServiceUserName(GsmSealmarkServiceSettings& settings, const GString& name) {
    settings.userName = name;
}

const char* GetDefaultStatusFileKey() {
    return kDefaultStatusFileKey;
}

GString MakeStatusFileKey(const GString& userName, const GString& userEmail, const GString& statusFileKey) {
    const std::string message = Trimmed(userName) + "-:-" + Trimmed(userEmail);
    // An empty setting falls back to the default key, so key.size() is not zero in the remainder
    // below.
    std::string key = statusFileKey.IsEmpty() ? std::string(kDefaultStatusFileKey) : statusFileKey.GetUTF8();
    std::string name;
    name.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        // The key repeats when it is shorter than the message. Bytes 97 and 98 add up to 195, and
        // 195 % 36 = 15 selects 'p'. Bytes 200 and 100 add up to 300, which wraps to 44 first and
        // then selects index 8, 'i'; without the wrap it would be index 12, 'm'.
        const unsigned sum =
            (static_cast<unsigned char>(message[i]) + static_cast<unsigned char>(key[i % key.size()])) % 256u;
        name.push_back(kStatusFileAlphabet[sum % 36u]);
    }
    return GString(name);
}

GString GetStatusFileName(const GString& userName, const GString& userEmail, const GString& statusFileKey) {
    return GString(MakeStatusFileKey(userName, userEmail, statusFileKey).GetUTF8() + ".txt");
}

int32_t MapSealmarkServiceError(int32_t id) {
    switch (id) {
        case 10111000:
        case 10111001:
        case 10111003:
        case 10111004:
        case 10111005:
        case 10111021:
        case 10111026:
        case 10111044:
        case 10111045:
        case 10111048:
            return kGsmServiceCannotConnect;
        case 10111006:
        case 10111007:
        case 10111008:
        case 10111019:
        case 10111027:
        case 10111035:
        case 10111037:
            return kGsmServiceLoginRefused;
        case 10111012:
        case 10111013:
        case 10111014:
            return kGsmServiceServerDown;
        case 10111022:
        case 10111023:
        case 10111024:
        case 10111025:
        case 10111047:
            return kGsmServiceLocalFileAccess;
        // These two lie inside the range tested under default and would become
        // kGsmServiceUnknownProblem if they were not listed.
        case 10111002:
        case 10111010:
            return id;
        default:
            // Other ids of the network range share one message, so 10111009 gives
            // kGsmServiceUnknownProblem; ids outside it, such as 10111054, come back unchanged.
            return InRange(id, 10111000, 10111053) ? kGsmServiceUnknownProblem : id;
    }
}

int32_t ParseAccountStatusFile(const GPathName& path) {
    std::error_code error;
    // This overload reports through error instead of throwing, so a check that fails counts as a
    // missing file.
    if (!std::filesystem::exists(path.Path(), error)) return 0;
    GFileInStream stream(path);
    // Keyword and value may also be joined by "=".
    GInStreamTokenizer tokens(stream, "=", {"status", "account"});
    int32_t status = 0;
    auto type = tokens.Next();
    while (type != GInStreamTokenizer::kEnd) {
        if (type != GInStreamTokenizer::kKeyword) {
            type = tokens.Next();
            continue;
        }
        const bool isStatus = tokens.GetText() == "status";
        // Skips any separators between keyword and value, so "status=2" and "status 2" read alike.
        // If something other than an integer follows, the outer loop examines it again, since it
        // may be the next keyword.
        do type = tokens.Next();
        while (type == GInStreamTokenizer::kSeparator);
        if (type != GInStreamTokenizer::kInteger) continue;  // look at this token again
        const int64_t value = tokens.GetInteger();
        // An account value is consumed without being stored. The last status in range wins:
        // "status=2 status=7" gives 2.
        if (isStatus && value >= 0 && value < 4) status = static_cast<int32_t>(value);
        type = tokens.Next();
    }
    return status;
}

int32_t GetSealmarkAccountStatus(const GsmSealmarkServiceSettings& settings, GProgressor* progressor) {
    GPathName local;
    // Declared after local, so it is destroyed first and its reference is still valid then. It
    // runs on return and on exceptions alike; if the logon fails, local is still empty and nothing
    // is removed.
    struct RemoveLocal {
        GPathName& path;
        ~RemoveLocal() {
            if (!path.IsEmpty()) GFileSystemBase::TryToRemoveFile(path);
        }
    } removeLocal{local};
    try {
        GNFtpConnection connection(0);
        connection.AllowPlainLogin(settings.allowPlainLogin);
        connection.Logon(settings.host.Str(), settings.serverUser.Str(), settings.serverPassword.Str(),
                         settings.timeout, static_cast<uint16_t>(settings.port));
        // A free name in the library's temporary folder; the download makes the file.
        local = GFileSystemBase::CreateUniqueFile(GPathName("SealmarkSvcTemp_XXX.txt"));
        GFileSystemBase::TryToRemoveFile(local);
        const GString remote = GetStatusFileName(settings.userName, settings.userEmail, settings.statusFileKey);
        connection.DownloadWithProgress(remote.GetUTF8(), local, progressor);
        return ParseAccountStatusFile(local);
    } catch (const GDException&) {
        // Already carries a service message, so it goes on as it is, with its dynamic type kept.
        throw;
    } catch (const GException& e) {
        const int32_t mapped = MapSealmarkServiceError(e.GetExceptionID());
        // The messages lie outside the network range, so an equal id means that it was passed on;
        // the plain throw then keeps the original exception object.
        if (mapped == e.GetExceptionID()) throw;
        throw GDException(mapped);
    }
}
