/*
 * Carries out calls to a named server, either over a loopback connection or with answers computed
 * in this process. Call picks the way by whether an address is set. The remote way opens one
 * connection per call, writes one frame, reads one frame and unpacks it. The local way dispatches
 * on server and method name to the functions in QXM_LocalAnswers. The module's initialisation
 * checks the configured address but does not connect or hand it to a client.
 */
#include "QXM_TClient.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "GFileSystemBase.h"
#include "QXM_Exceptions.h"
#include "QXM_Transport.h"
#include "WidePath.h"

namespace fs = std::filesystem;

namespace {
bool gInitialized = false;

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Closes the socket on every way out of Call, including an exception from writing, reading or
// unpacking.
struct SocketCloser {
    int fd;
    ~SocketCloser() { ::close(fd); }
};
}  // namespace

// Just stores the names: a bad address shows up at the next Call, not here. The two numbers are
// ignored.
void QXM_TClient::SetConnectionAddress(const QX_TString& address, const QX_TString& server, int32_t, int32_t) {
    fAddress = address;
    fServer = server;
}

QX_TAny QXM_TClient::Call(const QX_TString& method, const QX_TAny& argument) {
    if (fAddress.IsEmpty()) return CallLocal(method, argument);
    uint16_t port = 0;
    if (!QXM_Transport::ParseLoopbackAddress(fAddress.Get8Bit(), port))
        QX_THROW(QXM_EException(QX_TString("Only loopback server addresses (127.0.0.1:PORT) are supported"),
                                QX_TAny(fAddress)));
    // Taken before connecting, so time spent there is deducted from what sending and receiving may
    // use. Both frames share this one moment.
    const QXM_Transport::Deadline deadline = std::chrono::steady_clock::now() + fCallTimeout;
    SocketCloser socket{QXM_Transport::Connect(port)};
    QXM_Transport::WriteFrame(socket.fd, QXM_Transport::PackCall(fServer, method, argument), deadline);
    return QXM_Transport::UnpackAnswer(QXM_Transport::ReadFrame(socket.fd, deadline));
}

QX_TAny QXM_TClient::CallLocal(const QX_TString& method, const QX_TAny& argument) const {
    if (fServer == "FileServer") {
        if (method != "TrueType") QX_THROW(QXM_ENoSuchServerMethod(method));
        std::string path;
        // A URL has to be a file URL and gives its path; an argument that is no URL is taken as a
        // string holding the path itself.
        if (const QX_TURL* url = dynamic_cast<const QX_TURL*>(argument.Get())) {
            if (!url->IsFile()) QX_THROW(QXM_EException(QX_TString("TrueType needs a file URL"), argument));
            path = url->GetPath().Get8Bit();
        } else {
            path = QX_DYNAMIC_CAST(QX_TString, argument).Get8Bit();
        }
        return QX_TAny(QX_TString(QXM_LocalAnswers::FileTrueType(path)));
    }
    if (fServer == "QXCMS") {
        if (method != "GetICCProcessPath") QX_THROW(QXM_ENoSuchServerMethod(method));
        const QX_TString& name = QX_DYNAMIC_CAST(QX_TString, argument);
        return QX_TAny(QX_TString(QXM_LocalAnswers::ICCProcessPath(name.Get8Bit())));
    }
    QX_THROW(QXM_EException(QX_TString("No such server"), QX_TAny(fServer)));
}

namespace QXM_LocalAnswers {
std::string FileTrueType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // Opening alone is not enough, since a directory can be opened as a stream on Linux; it must
    // be a regular file too.
    if (!in || !fs::is_regular_file(path, ec))
        QX_THROW(QXM_EException(QX_TString("Cannot read the file"), QX_TAny(QX_TString(path))));
    std::string head(1024, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    // Cut to the bytes really read, so a short file is not judged by zero filler. An empty file
    // leaves an empty head and ends as "".
    head.resize(static_cast<size_t>(in.gcount()));
    // A PDF may have up to 1024 bytes of junk before its header.
    if (head.find("%PDF-") != std::string::npos) return "PDF";
    // rfind with position 0 can match only at the start, so this and the similar tests below are
    // prefix tests. The PDF test comes earlier and looks anywhere in the head, so PostScript with
    // "%PDF-" in its first 1024 bytes is answered as "PDF".
    if (head.rfind("%!PS", 0) == 0) return "PS";
    // The casts matter where char is signed: there the byte 0xFF would compare as -1.
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
        static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF)
        return "JPEG";
    if (head.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "PNG";
    // The explicit length 4 keeps the NUL byte that belongs to both byte-order marks; a plain C
    // string would end at it.
    if (head.rfind(std::string("II*\0", 4), 0) == 0 || head.rfind(std::string("MM\0*", 4), 0) == 0) return "TIFF";
    return "";
}

std::string ICCProcessPath(const std::string& name) {
    // A profile name, never a path: nothing outside the profile folders can be named.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos || name == "." ||
        name == "..")
        return "";
    std::vector<fs::path> folders;
    GPathName resources = GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
    if (!resources.IsEmpty()) folders.push_back(resources.Path() / "ICC");
    folders.emplace_back("/usr/share/color/icc");
    const std::string wanted = Lower(name);
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // Errors land in ec instead of being thrown; one that stops the walk ends this folder, and
        // the search goes on with the next.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            // Entries directly in the folder have depth 0, so a/b/c/x.icc (depth 3) is still
            // examined, while entries at depth 4 are skipped and not entered.
            if (it.depth() > 3) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(ec)) continue;
            std::string file = Lower(it->path().filename().string());
            std::string ext = Lower(it->path().extension().string());
            std::string stem = Lower(it->path().stem().string());
            // "sRGB" finds "srgb.icc" by its stem and "SRGB.ICM" finds "sRGB.icm" by its full
            // name. A full name matches with any extension, a stem only with these two.
            if (file == wanted || ((ext == ".icc" || ext == ".icm") && stem == wanted)) return it->path().string();
        }
    }
    return "";
}
}  // namespace QXM_LocalAnswers

bool __QX_INITIALIZATION_FUNCTION_qxmiddleware__() {
    // Reset first, so a repeated initialisation that fails leaves the module marked as not
    // initialised.
    gInitialized = false;
    std::string address = getenv_utf8("QX_SERVER");
    uint16_t port = 0;
    if (!address.empty() && !QXM_Transport::ParseLoopbackAddress(address, port)) return false;
    for (QX_TClass* cls : {QXM_EException::QX_ClassObject(), QXM_ENoSuchServerMethod::QX_ClassObject()})
        cls->SetRegistered();
    gInitialized = true;
    return true;
}

bool QXM_IsInitialized() {
    return gInitialized;
}
