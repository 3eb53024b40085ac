// The mailer component of the network component library, over libcurl's SMTP. The message
// is built here from the properties: the recipient, sender and subject lines as given, the
// body and the attachments in Base64. STARTTLS is used whenever the server offers it, with
// the certificates checked; with credentials the session must be encrypted, so that they never
// cross the network in clear.
#include "NetComponentSupport.h"
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "GNComponentABIMailer.h"

namespace {

// One handle holds the properties, the message being sent and the state of the running SMTP
// session. Setters fill the properties, Connect tries a session and records only whether it
// succeeded, and Send requires that flag, builds the message and opens a second session of its
// own. While libcurl runs, its callbacks get the handle as their user pointer: they feed the
// message out, keep the last server reply and raise trail and progress events. The result is then
// mapped to a component code, partly from that kept reply, and failures pass through one function
// that stores and reports them.
struct NetMailer : NetCompHandle {
    NetMailer() { NetCompInitCurl(); }
    std::string server, user, password, from, sendTo, subject, body, caFile;
    int port = 25, timeout = 60, messageFlag = 1, lastCode = 0;
    // No socket stays open behind connected: it only says that the last Connect succeeded and that
    // no Disconnect or Reset followed.
    bool overrideFilename = false, connected = false;
    // Parallel lists: entry i of both describes attachment i, so they must be resized and cleared
    // together.
    std::vector<std::string> attachmentFiles, attachmentNames;
    std::string lastReply;
    // True from an outgoing AUTH command until a server reply other than 334; outgoing lines are
    // masked meanwhile.
    bool authInProgress = false;
    bool quitting = false;  // the reply to QUIT is not the reply that matters
    // The message being sent and how much of it went out.
    std::string message;
    // Offset in message of the next byte for libcurl; it never exceeds message.size().
    size_t sent = 0;
    // Last percentage reported; -1 lets the first read raise an event even at 0 percent.
    int lastPercent = -1;
};

// Without a sink the event is dropped. The callers' records live on their stacks, so the pointer
// holds only during the call.
void NetMailEmit(NetMailer* c, int event, void* record) {
    if (c->sink) c->sink(c->owner, event, record);
}

// Direction 0 is a client line, 1 a server line and 2 libcurl's own text. Client lines must be
// masked before they come here.
void NetMailTrail(NetMailer* c, int direction, const std::string& line) {
    if (line.empty()) return;
    NetCompMailerTrail rec{direction, line.c_str()};
    NetMailEmit(c, kNetCompMailerTrail, &rec);
}

// Fails with a code, the error text and the error event.
int NetMailFail(NetMailer* c, int code, const std::string& description) {
    c->lastError = description;
    c->lastCode = code;
    // The record points into lastError, not into the description, so the text must be stored
    // first.
    NetCompMailerError rec{code, c->lastError.c_str()};
    NetMailEmit(c, kNetCompMailerError, &rec);
    return code;
}

// A command line of the client as it may be shown: what follows AUTH and the answers to the
// server's authentication challenges are masked.
std::string NetMailMaskCommand(NetMailer* c, const std::string& line) {
    // Only the first five characters are compared, in upper case, so "auth plain" counts as well.
    // A shorter line simply fails to match.
    std::string upper = line.substr(0, 5);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    if (upper == "AUTH ") {
        c->authInProgress = true;
        // The search starts after "AUTH ", so it finds the space behind the mechanism: "AUTH PLAIN
        // abc" has it at 10 and becomes "AUTH PLAIN ********". "AUTH LOGIN" has none and is shown
        // whole, as it carries no credentials yet.
        size_t mechanismEnd = line.find(' ', 5);
        if (mechanismEnd == std::string::npos) return line;
        return line.substr(0, mechanismEnd) + " ********";
    }
    // Answers to a challenge are bare lines without a keyword, so only the flag tells them from
    // ordinary commands. This makes the function depend on seeing the lines in the order they were
    // sent.
    if (c->authInProgress) return "********";
    return line;
}

// libcurl's debug callback, which serves both the trail and the error mapping, since lastReply is
// filled here. Message data is skipped: only protocol lines and libcurl's notes pass.
int NetMailDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* c = static_cast<NetMailer*>(user);
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT && type != CURLINFO_TEXT) return 0;
    // libcurl's data has no terminating zero, so the string is built with its size.
    NetCompForEachLine(std::string(data, size), [&](const std::string& line) {
        if (line.empty()) return;
        if (type == CURLINFO_HEADER_IN) {
            // In a reply of several lines each one overwrites the one before, so the last line
            // stays.
            if (line.size() >= 3 && std::isdigit((unsigned char)line[0]) && !c->quitting) {
                c->lastReply = line;
                // 334 asks for more login data, so masking goes on; another reply ends the
                // exchange.
                if (line.compare(0, 3, "334") != 0) c->authInProgress = false;
            }
            NetMailTrail(c, 1, line);
        } else if (type == CURLINFO_HEADER_OUT) {
            // Set before the reply to QUIT arrives, so a closing 221 cannot replace, say, the 550
            // that explains a failure.
            if (line == "QUIT") c->quitting = true;
            NetMailTrail(c, 0, NetMailMaskCommand(c, line));
        } else {
            NetMailTrail(c, 2, line);
        }
    });
    return 0;
}

// libcurl's read callback: it copies the next piece of the message and returns 0 once all is out,
// which ends the upload.
size_t NetMailRead(char* buffer, size_t size, size_t n, void* user) {
    auto* c = static_cast<NetMailer*>(user);
    size_t count = std::min(size * n, c->message.size() - c->sent);
    std::memcpy(buffer, c->message.data() + c->sent, count);
    c->sent += count;
    // With 250 of 1000 bytes out this gives 25. The test for an empty message prevents a division
    // by zero.
    int percent = c->message.empty() ? 100 : static_cast<int>((c->sent * 100) / c->message.size());
    // Small reads often leave the percentage unchanged; at most one event is raised for each
    // value.
    if (percent != c->lastPercent) {
        c->lastPercent = percent;
        NetCompMailerTransfer rec{static_cast<int64_t>(c->sent), percent};
        NetMailEmit(c, kNetCompMailerTransfer, &rec);
    }
    return count;
}

// Returning the full size tells libcurl the data was taken; a smaller count would abort the
// transfer. Without a write callback libcurl would print to standard output.
size_t NetMailDiscard(char*, size_t size, size_t n, void*) {
    return size * n;
}

const char kNetMailAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 in lines of at most 76 characters, each ended by CR LF.
void NetMailBase64Lines(const std::string& data, std::string& out) {
    size_t column = 0;
    // Three bytes become four characters. A missing byte counts as 0 and its character becomes
    // '=': the single byte "M" (77) gives 19 and 16, thus "TQ==".
    for (size_t i = 0; i < data.size(); i += 3) {
        unsigned b0 = (unsigned char)data[i];
        unsigned b1 = i + 1 < data.size() ? (unsigned char)data[i + 1] : 0;
        unsigned b2 = i + 2 < data.size() ? (unsigned char)data[i + 2] : 0;
        out += kNetMailAlphabet[b0 >> 2];
        out += kNetMailAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += i + 1 < data.size() ? kNetMailAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out += i + 2 < data.size() ? kNetMailAlphabet[b2 & 63] : '=';
        column += 4;
        // 57 input bytes make 19 groups, exactly 76 characters, so a line is never cut inside a
        // group.
        if (column >= 76) {
            out += "\r\n";
            column = 0;
        }
    }
    // Closes a partly filled line, so non-empty data always ends in CR LF and a boundary can
    // follow directly. Empty data adds nothing.
    if (column > 0) out += "\r\n";
}

// An encoded word must stay on one line, so the line breaks are taken out again.
std::string NetMailBase64(const std::string& data) {
    std::string lines;
    NetMailBase64Lines(data, lines);
    std::string flat;
    for (char ch : lines)
        if (ch != '\r' && ch != '\n') flat += ch;
    return flat;
}

// Control characters fail too, line breaks among them. An empty text passes.
bool NetMailIsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char ch) { return ch >= 0x20 && ch < 0x7F; });
}

// A file name for a header parameter: plain ASCII as a quoted string, anything else as an
// encoded word.
std::string NetMailFileNameParameter(const std::string& name) {
    // A quote or backslash would need escaping inside the quoted string, so such names are encoded
    // like those outside plain ASCII.
    if (NetMailIsAscii(name) && name.find_first_of("\"\\") == std::string::npos) return "\"" + name + "\"";
    return "\"=?UTF-8?B?" + NetMailBase64(name) + "?=\"";
}

// The address of a header line: the text inside its last angle brackets, or the whole text.
std::string NetMailAddress(const std::string& line) {
    // For "Shop <a@b>" the brackets are at 5 and 9, which leaves "a@b". With a missing or reversed
    // bracket the whole text is kept, and NetMailAddressIsValid then rejects the stray bracket.
    size_t open = line.rfind('<');
    size_t close = line.rfind('>');
    std::string address = open != std::string::npos && close != std::string::npos && close > open
                              ? line.substr(open + 1, close - open - 1)
                              : line;
    size_t b = 0, e = address.size();
    while (b < e && address[b] == ' ') ++b;
    while (e > b && address[e - 1] == ' ') --e;
    // A text of spaces only comes out empty, which NetMailSend reports as a missing address rather
    // than an invalid one.
    return address.substr(b, e - b);
}

// An address goes into an SMTP command: only printable characters without spaces and angle
// brackets, so that it cannot change the command.
bool NetMailAddressIsValid(const std::string& address) {
    // Empty is invalid here; callers that want a separate answer for it test it themselves. The
    // check also serves for the server name.
    if (address.empty()) return false;
    return std::all_of(address.begin(), address.end(), [](unsigned char ch) {
        return ch > 0x20 && ch < 0x7F && ch != '<' && ch != '>' && ch != '"' && ch != '(' && ch != ')' && ch != ',';
    });
}

bool NetMailHasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The prefix contains '_', which Base64 does not use, so no encoded line can be mistaken for a
// boundary. The random part keeps boundaries of different messages apart.
std::string NetMailBoundary() {
    std::random_device device;
    std::mt19937_64 generator(device());
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string boundary = "=_part_";
    for (int i = 0; i < 24; ++i) boundary += kDigits[generator() % 36];
    return boundary;
}

std::string NetMailDate() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The time is broken down in UTC, which the fixed +0000 in the format relies on.
    gmtime_r(&now, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return text;
}

// Turns "/tmp/a.pdf" into "a.pdf", so that the local directory does not go out with the message. A
// path ending in a slash gives an empty name.
std::string NetMailLeaf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NetMailIsPdfName(const std::string& name) {
    // Without this test size() - 4 would wrap around for short names and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return ext == ".pdf";
}

// The whole message; a file that cannot be read fails with 302.
int NetMailBuild(NetMailer* c) {
    std::string& m = c->message;
    m.clear();
    m += "Date: " + NetMailDate() + "\r\n";
    m += "To: " + c->sendTo + "\r\n";
    m += "From: " + c->from + "\r\n";
    m += "Subject: " + c->subject + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Only 2 selects HTML; other values give plain text.
    const std::string textType = c->messageFlag == 2 ? "text/html" : "text/plain";
    const std::string textHeaders =
        "Content-Type: " + textType + "; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n";
    size_t count = c->attachmentFiles.size();
    // Without attachments the text headers belong to the message itself. The empty line after them
    // ends the header block.
    if (count == 0) {
        m += textHeaders + "\r\n";
        NetMailBase64Lines(c->body, m);
        return 0;
    }
    std::string boundary = NetMailBoundary();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    // With attachments the body is the first part, so its type headers move behind a boundary
    // line.
    m += "--" + boundary + "\r\n" + textHeaders + "\r\n";
    NetMailBase64Lines(c->body, m);
    for (size_t i = 0; i < count; ++i) {
        const std::string& file = c->attachmentFiles[i];
        // An empty entry, as left by raising the attachment count without setting a file, fails
        // like a file that cannot be opened.
        std::FILE* in = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
        // A failure leaves message half built. The caller then sends nothing, and the next build
        // starts by clearing it.
        if (!in) return NetMailFail(c, kMailerErrAttachedFile, "Can't open attached file: " + file);
        std::string data;
        char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) data.append(chunk, got);
        // fread returns 0 for both end of file and error, so the stream is asked, and this must
        // happen before fclose.
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) return NetMailFail(c, kMailerErrAttachedFile, "Can't read attached file: " + file);
        // The given name counts only with overrideFilename on and when not empty; otherwise the
        // name comes from the path.
        std::string name =
            c->overrideFilename && !c->attachmentNames[i].empty() ? c->attachmentNames[i] : NetMailLeaf(file);
        std::string parameter = NetMailFileNameParameter(name);
        m += "--" + boundary + "\r\n";
        if (NetMailIsPdfName(name))
            m += "Content-Type: application/pdf; name=" + parameter + "\r\n";
        else
            m += "Content-Type: application/octet-stream; name=" + parameter + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=" + parameter + "\r\n\r\n";
        NetMailBase64Lines(data, m);
    }
    // The two closing dashes mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    return 0;
}

// The result of a libcurl session: a refusal by the server gives 161 with the server's
// reply; the other failures their socket or TLS numbers.
int NetMailResult(NetMailer* c, CURLcode rc, const char* detail) {
    if (rc == CURLE_OK) return 0;
    std::string text = std::string(curl_easy_strerror(rc));
    // The error buffer says more about the failure than the general text, but libcurl may leave it
    // empty.
    if (detail && *detail) text = detail;
    // SMTP refusals begin with 4 (temporary) or 5 (permanent), so "550 no such user" counts as
    // refused.
    bool refused = c->lastReply.size() >= 3 && (c->lastReply[0] == '4' || c->lastReply[0] == '5');
    // These specific causes come before the reply: a timeout after a 4xx reply is still reported
    // as a timeout.
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return NetMailFail(c, kMailerErrHostNotFound, text);
        case CURLE_COULDNT_CONNECT:
            return NetMailFail(c, kMailerErrRefused, text);
        case CURLE_OPERATION_TIMEDOUT:
            return NetMailFail(c, kMailerErrTimedOut, text);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return NetMailFail(c, kMailerErrCertificateChain, text);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_USE_SSL_FAILED:
            return NetMailFail(c, kMailerErrHandshake, text);
        default:
            break;
    }
    if (refused || rc == CURLE_LOGIN_DENIED || rc == CURLE_WEIRD_SERVER_REPLY)
        return NetMailFail(c, kMailerErrProtocol, "SMTP protocol error: " + c->lastReply);
    // Whatever has neither its own number nor a refusal behind it ends here.
    return NetMailFail(c, kMailerErrConnectionReset, text);
}

// One libcurl session to the server; with `send` the message goes out, otherwise the
// session ends after the greeting, the encryption and the login.
int NetMailSession(NetMailer* c, bool send) {
    if (c->server.empty()) return NetMailFail(c, kMailerErrNoServer, "Please specify mail server");
    CURL* h = curl_easy_init();
    if (!h) return NetMailFail(c, kMailerErrInternal, "Out of memory");
    std::string host = c->server.find(':') != std::string::npos ? "[" + c->server + "]" : c->server;
    std::string url = "smtp://" + host + ":" + std::to_string(c->port);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // A 5xx reply left from an earlier session would make NetMailResult report a refusal that did
    // not happen now.
    c->lastReply.clear();
    c->authInProgress = false;
    c->quitting = false;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, (long)c->timeout);
    // Limits the wait for each server reply, not the whole session, so a large message may take
    // longer than timeout.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, (long)c->timeout);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    // A user or a password alone is enough to require encryption.
    bool credentials = !c->user.empty() || !c->password.empty();
    // ALL ends the session if STARTTLS is unavailable, which comes back as the handshake error;
    // TRY goes on unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, credentials ? (long)CURLUSESSL_ALL : (long)CURLUSESSL_TRY);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!c->caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, c->caFile.c_str());
    if (!c->user.empty()) curl_easy_setopt(h, CURLOPT_USERNAME, c->user.c_str());
    if (!c->password.empty()) curl_easy_setopt(h, CURLOPT_PASSWORD, c->password.c_str());
    // libcurl calls the debug function only in verbose mode. Without it there is no trail, and
    // lastReply stays empty, so refusals go unrecognized.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, NetMailDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, c);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, NetMailDiscard);
    curl_slist* recipients = nullptr;
    std::string sender;
    if (send) {
        sender = "<" + NetMailAddress(c->from) + ">";
        recipients = curl_slist_append(nullptr, ("<" + NetMailAddress(c->sendTo) + ">").c_str());
        // Both restart with each session; otherwise a second send would begin at the end of the
        // message.
        c->sent = 0;
        c->lastPercent = -1;
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.c_str());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, NetMailRead);
        curl_easy_setopt(h, CURLOPT_READDATA, c);
        // Gives libcurl the size beforehand, so message must not change until the transfer ends.
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, (curl_off_t)c->message.size());
    } else {
        curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    }
    CURLcode rc = curl_easy_perform(h);
    // Must come before the cleanup, as it reads the reply and the error buffer of this session.
    int result = NetMailResult(c, rc, errorBuffer);
    curl_easy_cleanup(h);
    // libcurl does not copy the recipient list, so it is freed only after the handle. In a connect
    // session it is null, which the call accepts.
    curl_slist_free_all(recipients);
    return result;
}

// The checks run from the cheapest on, and no file is read or session opened until both addresses
// hold. The first failure decides the code.
int NetMailSend(NetMailer* c) {
    if (!c->connected) return NetMailFail(c, kMailerErrNotConnected, "You need to connect first");
    std::string from = NetMailAddress(c->from);
    if (from.empty()) return NetMailFail(c, kMailerErrNoSender, "Please specify a sender (from)");
    if (!NetMailAddressIsValid(from)) return NetMailFail(c, kMailerErrInvalidArgument, "Invalid sender address");
    std::string to = NetMailAddress(c->sendTo);
    if (to.empty()) return NetMailFail(c, kMailerErrNoRecipient, "Please specify a recipient");
    if (!NetMailAddressIsValid(to)) return NetMailFail(c, kMailerErrInvalidArgument, "Invalid recipient address");
    if (int r = NetMailBuild(c)) return r;
    int result = NetMailSession(c, true);
    // Empties the message after success and failure alike; a new send builds it again from the
    // properties.
    c->message.clear();
    return result;
}

// Returns the message properties and the login to their starting values. The Config settings,
// caFile and overrideFilename, are kept.
void NetMailReset(NetMailer* c) {
    c->server.clear();
    c->user.clear();
    c->password.clear();
    c->from.clear();
    c->sendTo.clear();
    c->subject.clear();
    c->body.clear();
    c->port = 25;
    c->timeout = 60;
    c->messageFlag = 1;
    c->attachmentFiles.clear();
    c->attachmentNames.clear();
    c->lastError.clear();
    c->lastReply.clear();
    c->connected = false;
}

// The properties stored as they are set, and those handed out as they are kept.
const NetCompField<NetMailer> kNetMailerSetFields[] = {
    {kMailerPropMessageText, &NetMailer::body},
    {kMailerPropMessageFlag, &NetMailer::messageFlag},
    {kMailerPropPassword, &NetMailer::password},
    {kMailerPropUser, &NetMailer::user},
};
const NetCompField<NetMailer> kNetMailerGetFields[] = {
    {kMailerPropLastReply, &NetMailer::lastReply},
    {kMailerPropTimeout, &NetMailer::timeout},
};

int NetMailerSet(NetMailer* c, int property, int index, const void* value, int length) {
    // Properties in the table are stored without checks and end here; the switch handles those
    // that need a check or a side effect.
    if (NetCompSetField(kNetMailerSetFields, c, property, value, length)) return 0;
    const int number = NetCompNumber(value);
    // Integer properties pass their value in place of the pointer: only text properties read it.
    auto isText = [](int p) {
        return p == kMailerPropAttachmentFile || p == kMailerPropAttachmentName || p == kMailerPropFrom ||
               p == kMailerPropMailServer || p == kMailerPropSendTo || p == kMailerPropSubject;
    };
    const std::string text = isText(property) ? NetCompText(value, length) : std::string();
    // Header texts end at their line: a line break would let the value add header lines.
    auto header = [&](std::string& field) {
        if (NetMailHasLineBreak(text)) return NetMailFail(c, kMailerErrInvalidArgument, "Line break in a header value");
        field = text;
        return 0;
    };
    switch (property) {
        case kMailerPropAttachmentCount:
            if (number < 0) return NetMailFail(c, kMailerErrAttachmentIndex, "Invalid attachment index (out of range)");
            // Raising the count adds empty entries, lowering it drops the last ones, and the rest
            // keep their values. The negative test must come first, as resize takes an unsigned
            // size.
            c->attachmentFiles.resize(number);
            c->attachmentNames.resize(number);
            return 0;
        case kMailerPropAttachmentFile:
        case kMailerPropAttachmentName:
            // A slot must exist first: with a count of 3 the indexes 0 to 2 are accepted.
            if (index < 0 || static_cast<size_t>(index) >= c->attachmentFiles.size())
                return NetMailFail(c, kMailerErrAttachmentIndex, "Invalid attachment index (out of range)");
            if (property == kMailerPropAttachmentFile) {
                // The path needs no line break test: if its last part supplies the name,
                // NetMailFileNameParameter encodes control characters.
                c->attachmentFiles[index] = text;
                return 0;
            }
            return header(c->attachmentNames[index]);
        case kMailerPropFrom:
            return header(c->from);
        case kMailerPropMailPort:
            if (number <= 0 || number > 65535) return NetMailFail(c, kMailerErrPortZero, "Invalid port");
            c->port = number;
            return 0;
        case kMailerPropMailServer:
            // The server is fixed while connected, since Send opens its session from this field.
            // This return sets no error text and raises no event.
            if (c->connected) return 101;
            // An empty name is let through to clear the server; the next session then fails with
            // kMailerErrNoServer.
            if (!NetMailAddressIsValid(text) && !text.empty())
                return NetMailFail(c, kMailerErrInvalidArgument, "The server name is invalid");
            c->server = text;
            return 0;
        case kMailerPropSendTo:
            return header(c->sendTo);
        case kMailerPropSubject:
            return header(c->subject);
        case kMailerPropTimeout:
            // Zero and negative values fall back to 60, so libcurl never receives a timeout that
            // is not positive.
            c->timeout = number > 0 ? number : 60;
            return 0;
        default:
            return 0;
    }
}

void* NetMailerGet(NetMailer* c, int property, int index, int* length) {
    (void)index;
    // The count comes from the list itself, so it cannot drift from the number of slots.
    if (property == kMailerPropAttachmentCount) return NetCompNumberResult(c->attachmentFiles.size());
    return NetCompGetField(kNetMailerGetFields, c, property, length);
}

int NetMailerDo(NetMailer* c, int method, int count, void** values, int* lengths) {
    auto param = [&](int k) { return NetCompParam(k, count, values, lengths); };
    switch (method) {
        case kMailerDoConfig: {
            std::string setting = param(0);
            // Keys match in any case, but the certificate path is cut from the untouched setting,
            // because file names may be case-sensitive.
            std::string lower = setting;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            if (lower == "overridefilename=true") c->overrideFilename = true;
            if (lower == "overridefilename=false") c->overrideFilename = false;
            // The key with its '=' is 10 characters long. An empty value clears caFile, and the
            // session then uses libcurl's default certificates.
            if (lower.compare(0, 10, "sslcafile=") == 0) c->caFile = setting.substr(10);
            return 0;
        }
        case kMailerDoConnect: {
            c->lastError.clear();
            c->lastCode = 0;
            // Cleared before the attempt, so a failed reconnect does not leave an earlier success
            // standing.
            c->connected = false;
            int r = NetMailSession(c, false);
            c->connected = r == 0;
            return r;
        }
        case kMailerDoDisconnect:
            // Nothing is sent to the server, as the session made by Connect was already closed at
            // its end.
            c->connected = false;
            return 0;
        case kMailerDoReset:
            NetMailReset(c);
            return 0;
        case kMailerDoSend:
            // The old error is cleared first, so after a successful send lastError and lastCode do
            // not show an earlier failure.
            c->lastError.clear();
            c->lastCode = 0;
            return NetMailSend(c);
        default:
            return 0;
    }
}

}  // namespace

NET_COMP_EXPORTS(HTMLMailer, NetMailer, kMailerErrInternal, NetMailerSet, NetMailerGet, NetMailerDo)
NET_COMP_EXPORT_ERROR_CODE(HTMLMailer, NetMailer, lastCode)
