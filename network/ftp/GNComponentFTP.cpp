/*
 * Drives FTP sessions through the component library: one class wraps the component and receives
 * its events, another builds logon, listing, transfer and delete operations on it, and a small
 * facade gets its implementation from the network factory. Component steps mostly return a code
 * that CheckResult turns into a GNException with a message id. Relative paths are resolved against
 * fCurrentFolder, which only Logon and ChangeFolder assign, because the component's own remote
 * folder moves from one operation to the next. Abort sets a shared flag that CheckResult raises
 * even after a successful step, and most operations clear it when they start. Listings arrive as
 * events, are gathered in the wrapper and are delivered once both listing passes are over.
 */
#include "GNComponentFTP.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "GFileSystemBase.h"
#include "GNComponentHandle.h"
#include "GNException.h"
#include "GNFtpPath.h"
#include "GNNetworkLayer.h"
#include "GProgress.h"

using namespace GNFtpPath;

namespace {
namespace TARVEX_UNITY_ID {
// The non-empty tokens of a line split at spaces.
std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t s = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // Trailing spaces leave i equal to s, so no empty token is added. Callers may therefore
        // read the first character of a token without a length check.
        if (i > s) tokens.push_back(line.substr(s, i - s));
    }
    return tokens;
}
std::string WithoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}
// The casts to unsigned char are needed because isspace is undefined for negative values, which
// bytes of UTF-8 names can be where char is signed.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    return s.substr(b, e - b);
}
// Matches "." and ".." as a whole and "._" as a prefix, so "._a.txt" is hidden and ".profile" is
// not. Names shorter than two characters are fine, since compare clips the length.
bool IsHiddenName(const std::string& name) {
    return name == "." || name == ".." || name.compare(0, 2, "._") == 0;
}
}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

// ---- the component wrapper ----

GNComponentMyFTP::GNComponentMyFTP() : fComponent(kGNCompFTP, &GNComponentMyFTP::Sink, this) {}

GNComponentMyFTP::~GNComponentMyFTP() = default;

int GNComponentMyFTP::Set(int property, const std::string& text) {
    return fComponent.SetBytes(property, text.c_str(), static_cast<int>(text.size()));
}
int GNComponentMyFTP::SetInt(int property, int value) {
    return fComponent.SetInt(property, value);
}
int GNComponentMyFTP::Do(int method, const std::vector<std::string>& params) {
    return fComponent.DoTexts(method, params);
}
std::string GNComponentMyFTP::GetText(int property) {
    return fComponent.GetText(property);
}
int GNComponentMyFTP::GetInt(int property) {
    return fComponent.GetInt(property);
}
int64_t GNComponentMyFTP::GetInt64(int property) {
    return fComponent.GetInt64(property);
}
std::string GNComponentMyFTP::GetLastError() {
    return fComponent.GetLastError();
}

// The component knows only a plain function and an owner pointer, so this static function casts
// the pointer back and hands the record to the matching handler. Events it does not know are
// answered with 0.
int GNComponentMyFTP::Sink(void* owner, int eventId, void* record) {
    auto* self = static_cast<GNComponentMyFTP*>(owner);
    switch (eventId) {
        case kNetCompFtpDirEntry:
            return self->OnDirEntry(static_cast<const NetCompFtpDirEntry*>(record));
        case kNetCompFtpTrail:
            return self->OnTrail(static_cast<const NetCompFtpTrail*>(record));
        case kNetCompFtpTransfer:
            return self->OnTransfer(static_cast<const NetCompFtpTransfer*>(record));
        default:
            return 0;
    }
}

// Goes to whichever parser ListEntries has installed. The same event serves both listing passes,
// and without a handler the entry is dropped.
int GNComponentMyFTP::OnDirEntry(const NetCompFtpDirEntry* record) {
    if (record && fDirHandler) (this->*fDirHandler)(*record);
    return 0;
}

int GNComponentMyFTP::OnTrail(const NetCompFtpTrail* record) {
    if (!record || !record->text || !*record->text || fListeners.GetCount() == 0) return 0;
    // A line that begins with "PASS" is replaced whole, so the password sent with that command
    // does not reach the listeners.
    const char* text = std::strncmp(record->text, "PASS", 4) == 0 ? "PASS ********" : record->text;
    for (size_t i = 0; i < fListeners.GetCount(); ++i) fListeners[i]->LogLine(text);
    return 0;
}

int GNComponentMyFTP::OnTransfer(const NetCompFtpTransfer* record) {
    if (record && fProgressor) Progress(record->bytesTransferred);
    return 0;
}

// Remembers where the progressor stands so that several steps can share it: at 500, a transfer
// reporting 200 bytes moves it to 700. A value or maximum of -1 counts as unset, giving a base of
// 0 and the largest 32-bit maximum. Null detaches the progressor.
void GNComponentMyFTP::SetProgressor(GProgressor* progressor) {
    fProgressor = progressor;
    if (!progressor) return;
    fProgressBase = progressor->GetCurrentValue() == -1 ? 0 : progressor->GetCurrentValue();
    if (progressor->GetMaximum() == -1) progressor->SetMaximum(2147483647);
}

// Moves the progressor to its end and then forgets it, so later transfer events no longer touch
// it.
void GNComponentMyFTP::CompleteProgress() {
    if (fProgressor) fProgressor->SetCurrentValue(fProgressor->GetMaximum());
    fProgressor = nullptr;
}

void GNComponentMyFTP::Progress(int64_t count) {
    if (fProgressor) fProgressor->SetCurrentValue(count + fProgressBase);
}

void GNComponentMyFTP::ResetListing() {
    fRecords.clear();
    fShortNames.clear();
}

// Lists in two passes: the first gathers full lines as records, the second only names, which
// DeliverEntries uses to find where names start in the lines. An empty or failed first pass skips
// the second. The returned code is that of the first pass alone.
int GNComponentMyFTP::ListEntries(const std::string& path, GNFtpItemCallback& receiver) {
    fListedFolder = Join(GetText(kFtpPropRemoteFolder), path);
    ResetListing();
    auto previous = fDirHandler;
    fDirHandler = &GNComponentMyFTP::ParseListingEntry;
    int result = Do(kFtpDoListFolder);
    if (result == 0 && !fRecords.empty()) {
        fDirHandler = &GNComponentMyFTP::CollectShortName;
        // The code of this pass is ignored, because the names only refine the result. Without
        // usable ones the names parsed from the first pass stand.
        Do(kFtpDoListNames);
        fDirHandler = previous;
        DeliverEntries(receiver);
    }
    fDirHandler = previous;
    // Cleared only now, since DeliverEntries copies it into each item.
    fListedFolder.clear();
    return result;
}

// Turns one event into a record, starting from the component's own fields and correcting two line
// formats where name and time come out mixed. Null fields become empty texts or a size of 0.
// Records to be hidden are still stored, because DeliverEntries measures their lines too.
void GNComponentMyFTP::ParseListingEntry(const NetCompFtpDirEntry& event) {
    ListingRecord r;
    r.line = event.entryLine ? event.entryLine : "";
    r.name = event.fileName ? event.fileName : "";
    r.isFolder = event.isDir != 0;
    r.size = event.fileSize ? *event.fileSize : 0;
    r.time = event.fileTime ? event.fileTime : "";
    std::vector<std::string> tokens = SplitTokens(r.line);
    bool skipChecks = false;
    if (tokens.size() >= 2 && tokens[0][0] == 'd' && tokens[1] == "folder") {
        // Time is read from tokens 3 to 5, so a line with fewer than six tokens cannot supply it.
        // The record is hidden, and its name stays out of fShortNames.
        if (tokens.size() < 6) {
            r.hidden = true;
            skipChecks = true;
        } else {
            r.time = tokens[3] + " " + tokens[4] + " " + tokens[5];
            std::string line = WithoutSpaces(r.line), time = WithoutSpaces(r.time);
            size_t at = line.find(time);
            // The name is what follows the time in the original line.
            std::string name;
            if (at != std::string::npos) {
                // Each search starts where the token before it was found, so a size of 12 ahead of
                // "Jan 12 2020" is not taken for the day. For "drwx folder 12 Jan 12 2020 My Docs"
                // the rest after "2020" gives the name "My Docs", with its inner space kept.
                size_t pos = r.line.find(tokens[5], r.line.find(tokens[4], r.line.find(tokens[3])));
                name = Trim(r.line.substr(pos + tokens[5].size()));
            }
            r.name = name;
            if (at == std::string::npos || name.empty()) r.hidden = true;
        }
    } else if (r.time.find(':') == std::string::npos && r.name.size() > 6 && std::isdigit((unsigned char)r.name[0]) &&
               std::isdigit((unsigned char)r.name[1]) && r.name[2] == ':' && std::isdigit((unsigned char)r.name[3]) &&
               std::isdigit((unsigned char)r.name[4]) && r.name[5] == ' ') {
        // Here the clock time has ended up at the front of the name. The time "Jan 12" with the
        // name "10:45 notes.txt" becomes "Jan 12 10:45" and "notes.txt". The length test above
        // guarantees that at least one character of the name remains.
        r.time += " " + r.name.substr(0, 5);
        r.name.erase(0, 6);
    }
    if (!skipChecks && !r.hidden && IsHiddenName(r.name)) {
        r.hidden = true;
        // The longest line is measured over hidden records as well, so these names must count
        // towards the longest name even when the second pass leaves them out.
        fShortNames.insert(r.name);
    }
    fRecords.push_back(r);
}

void GNComponentMyFTP::CollectShortName(const NetCompFtpDirEntry& event) {
    if (event.fileName) fShortNames.insert(event.fileName);
}

// Finds the column at which names start, assuming the longest line ends with the longest name.
// With a longest line of 60 characters and a longest name of 12, names start at column 48. The
// column is used only if it fits every visible record; otherwise the parsed names stay.
void GNComponentMyFTP::DeliverEntries(GNFtpItemCallback& receiver) {
    if (!fShortNames.empty()) {
        size_t longestLine = 0, longestName = 0;
        for (const ListingRecord& r : fRecords) longestLine = std::max(longestLine, r.line.size());
        for (const std::string& n : fShortNames) longestName = std::max(longestName, n.size());
        long column = static_cast<long>(longestLine) - static_cast<long>(longestName);
        // A column below 1 means the lines have nothing in front of the names, so there is nothing
        // to cut off.
        if (column >= 1) {
            bool all = true;
            for (const ListingRecord& r : fRecords) {
                if (r.hidden) continue;
                // The length test must come first, because substr throws when it starts beyond the
                // end of the line. One line whose tail is not a known name rejects the column for
                // the whole listing.
                if (r.line.size() < static_cast<size_t>(column) || !fShortNames.count(r.line.substr(column))) {
                    all = false;
                    break;
                }
            }
            if (all)
                for (ListingRecord& r : fRecords)
                    if (!r.hidden) r.name = r.line.substr(column);
        }
    }
    for (const ListingRecord& r : fRecords) {
        // Hidden records are dropped only here, after they have served the column search, and only
        // while fHideSpecial is set.
        if (r.hidden && fHideSpecial) continue;
        GNFtpItem item;
        item.isFolder = r.isFolder;
        item.name = r.name;
        item.folder = fListedFolder;
        item.size = r.isFolder ? 0 : r.size;
        receiver.AddItem(item);
    }
}

// ---- the server kind ----

int32_t GNComponentFTPConnectionImp::ServerKindFromGreeting(const std::string& rest) {
    // Lower-cases the greeting first, so " Pure-FTPd ready" is found as "pure-ftpd". The tests run
    // in order and the first match wins.
    std::string lower = rest;
    for (char& ch : lower) ch = static_cast<char>(std::tolower((unsigned char)ch));
    if (lower.find("pure-ftpd") != std::string::npos) return kGNFtpServerPureFtpd;
    if (lower.find("cerberus") != std::string::npos) return kGNFtpServerCerberus;
    if (lower.find("rumpus") != std::string::npos) return kGNFtpServerRumpus;
    if (lower.find("microsoft ftp service") != std::string::npos) return kGNFtpServerMicrosoft;
    return kGNFtpServerUnknown;
}

void ServerIDTracker::LogLine(const char* text) {
    // A kind of -2 means that no greeting has been seen. The first line starting with "220"
    // settles the kind, and later replies with that code are ignored.
    if (fKind != -2 || !text || std::strncmp(text, "220", 3) != 0) return;
    fKind = GNComponentFTPConnectionImp::ServerKindFromGreeting(text + 3);
}

// ---- the connection ----

GNComponentFTPConnectionImp::GNComponentFTPConnectionImp() {
    // OnTransfer reads only the byte count, so no percentage is needed from the component.
    fFtp.Do(kFtpDoConfig, {"CalculatePercentDone=False"});
}

GNComponentFTPConnectionImp::~GNComponentFTPConnectionImp() {
    Logoff();
}

void GNComponentFTPConnectionImp::AllowPlainLogin(bool allow) {
    fFtp.Do(kFtpDoConfig, {allow ? "AllowPlainLogin=true" : "AllowPlainLogin=false"});
}

// Tells ApplyWithRetry that the first result stands and a second attempt is not to be made:
// success, an abort, or one of the listed codes.
bool GNComponentFTPConnectionImp::IsFinalFTPError(int result) const {
    return result == 0 || fAbort || result == 118 || result == 142 || result == 144 || result == 145 || result == 302;
}

// Collects the state the mapping needs and passes it to the overload below, which works from its
// arguments alone. The component's error text and passive setting are asked for only after a
// protocol error.
int32_t GNComponentFTPConnectionImp::MapFTPError(int result, int kind) {
    std::string last = result == kNetCompFtpProtocol ? fFtp.GetLastError() : std::string();
    bool passive = result == kNetCompFtpProtocol && fFtp.GetInt(kFtpPropPassive) != 0;
    return MapFTPError(result, kind, fAbort, last, passive);
}

// An abort outranks every code. For 141 the server's reply code decides: "FTP protocol error: 550
// No such file" loses its prefix and "550" gives 10111027. Other results go through the FTP table,
// then the common one, then the table of the failed step. Kind 0 has no step text and ends at
// 10111001.
int32_t GNComponentFTPConnectionImp::MapFTPError(int result, int kind, bool aborted, const std::string& lastError,
                                                 bool passive) {
    if (aborted) return 10111172;
    if (result == 141) {
        std::string text = lastError;
        const std::string prefix = "FTP protocol error: ";
        size_t at = text.find(prefix);
        if (at != std::string::npos) text.erase(at, prefix.size());
        // A text shorter than three characters, or an empty one, matches none of the replies below
        // and ends at 10111110.
        std::string code = text.substr(0, 3);
        if (code == "550" || code == "450") return 10111027;
        if (code == "530") return 10111026;
        if (code == "425" && passive) return 10111174;
        if (code == "500" || code == "502") return 10111031;
        if (code == "553") return 10111052;
        if (code == "554") return 10111203;
        return 10111110;
    }
    // The FTP component's own codes; the common ones follow.
    static const GNResultRange kFtpRanges[] = {
        {105, 105, 10111001}, {10091, 10091, 10111001}, {142, 142, 10111111}, {143, 143, 10111106},
        {144, 144, 10111134}, {145, 145, 10111142},     {146, 147, 10111112}, {148, 148, 10111190},
        {301, 301, 10111135}, {302, 302, 10111023},     {311, 312, 10111114},
    };
    if (int32_t id = GNRangeMessageId(kFtpRanges, result)) return id;
    if (int32_t id = GNCommonResultMessageId(result)) return id;
    // Any other code: the text of the step that failed (kind 1 to 5).
    static const GNResultRange kStepRanges[] = {
        {1, 1, 10111004}, {2, 2, 10111026}, {3, 3, 10111057}, {4, 4, 10111035}, {5, 5, 10111006},
    };
    if (int32_t id = GNRangeMessageId(kStepRanges, kind)) return id;
    return 10111001;
}

void GNComponentFTPConnectionImp::CheckResult(int result, int kind) {
    if (result != 0) throw GNException(MapFTPError(result, kind));
    // An abort can arrive while a step still returns 0. Raising here keeps a sequence of steps
    // from carrying on after it.
    if (fAbort) throw GNException(10111172);
}

void GNComponentFTPConnectionImp::Logon(const std::string& host, const std::string& user, const std::string& password,
                                        int32_t timeout, uint16_t port) {
    fAbort = false;
    fLoggedOn = false;
    ServerIDTracker tracker;
    // The greeting comes in during the logon, so the tracker must listen before it. The tracker is
    // a local object and has to be removed on both ways out, or the component would keep a pointer
    // to a dead listener.
    fFtp.AddLogListener(&tracker);
    try {
        CheckResult(fFtp.SetInt(kFtpPropRemotePort, port), 0);
        CheckResult(fFtp.SetInt(kFtpPropTimeout, timeout), 0);
        CheckResult(fFtp.Set(kFtpPropRemoteHost, host), 1);
        CheckResult(fFtp.Set(kFtpPropUser, user), 0);
        CheckResult(fFtp.Set(kFtpPropPassword, password), 0);
        CheckResult(fFtp.Set(kFtpPropRemoteFolder, ""), 0);
        CheckResult(fFtp.Do(kFtpDoLogon), 2);
        CheckResult(fFtp.SetInt(kFtpPropTransferMode, 2), 3);
        // The folder reported after the logon becomes the base for relative paths.
        fCurrentFolder = fFtp.GetText(kFtpPropRemoteFolder);
        fLoggedOn = true;
        fFtp.SetServerKind(tracker.GetKind() == -2 ? kGNFtpServerUnknown : tracker.GetKind());
    } catch (...) {
        fFtp.RemoveLogListener(&tracker);
        throw;
    }
    fFtp.RemoveLogListener(&tracker);
    fFtp.Set(kFtpPropCommand, "OPTS UTF8 ON");  // servers without it still work
}

// Shortens the timeout for the farewell and restores it afterwards, so a dead connection does not
// hold up the caller for the full time. No result is checked, which lets the destructor and
// callers without a session use it.
void GNComponentFTPConnectionImp::Logoff() {
    int timeout = fFtp.GetInt(kFtpPropTimeout);
    fFtp.SetInt(kFtpPropTimeout, 1);
    fFtp.Do(kFtpDoLogoff);
    fFtp.SetInt(kFtpPropConnected, 0);
    fFtp.SetInt(kFtpPropTimeout, timeout);
    fLoggedOn = false;
    fFtp.SetServerKind(kGNFtpServerUnknown);
}

int32_t GNComponentFTPConnectionImp::SetPassive(bool flag) {
    return fFtp.SetInt(kFtpPropPassive, flag ? 1 : 0);
}

int32_t GNComponentFTPConnectionImp::Abort() {
    int timeout = fFtp.GetInt(kFtpPropTimeout);
    fFtp.SetInt(kFtpPropTimeout, 1);
    // Set before the interrupt, so that the operation it ends already finds the flag and reports
    // 10111172 instead of the component's code. The flag stays set until a later operation clears
    // it.
    fAbort = true;
    int result = fFtp.Do(kFtpDoInterrupt);
    fFtp.SetInt(kFtpPropTimeout, timeout);
    return result;
}

void GNComponentFTPConnectionImp::ListFolder(const std::string& path, GNFtpItemCallback& receiver) {
    fAbort = false;
    std::string full = Resolve(path, fCurrentFolder);
    CheckResult(fFtp.SetInt(kFtpPropTransferMode, 1), 0);
    CheckResult(fFtp.Set(kFtpPropRemoteFolder, full), 0);
    // The remote file still holds the path of the last transfer or rename, so it is emptied before
    // listing.
    CheckResult(fFtp.Set(kFtpPropRemoteFile, ""), 0);
    CheckResult(fFtp.ListEntries(full, receiver), 0);
}

void GNComponentFTPConnectionImp::SetFirewall(uint8_t type, const std::string& host, const std::string& second,
                                              const std::string& third, uint16_t port) {
    // Type 0 leaves the firewall settings as they are; it does not clear earlier ones.
    if (type == 0) return;
    fAbort = false;
    CheckResult(fFtp.Set(kFtpPropFirewallHost, host), 0);
    CheckResult(fFtp.SetInt(kFtpPropFirewallType, type), 0);
    CheckResult(fFtp.Set(kFtpPropFirewallSecond, second), 0);
    CheckResult(fFtp.Set(kFtpPropFirewallThird, third), 0);
    CheckResult(fFtp.SetInt(kFtpPropFirewallPort, port), 0);
}

// Finds an item by listing its parent folder and comparing full paths exactly, including case. The
// root and the current folder are answered without asking the server. When nothing is found the
// result is false and `item` is unchanged.
bool GNComponentFTPConnectionImp::GetItemInfo(const std::string& path, GNFtpItem& item) {
    std::string full = Resolve(path, fCurrentFolder);
    std::string relative = MakeRelative(full, fCurrentFolder);
    if (full == "/") {
        item = GNFtpItem{true, "/", "", 0};
        return true;
    }
    if (relative.empty()) {
        item = GNFtpItem{true, GetName(full), GetFolder(full, false), 0};
        return true;
    }
    std::string parent = GetFolder(full, false);
    if (fFtp.Set(kFtpPropRemoteFolder, parent) == 0) {
        CheckResult(fFtp.SetInt(kFtpPropTransferMode, 1), 0);
        CheckResult(fFtp.Set(kFtpPropRemoteFile, ""), 0);
        GNFtpItemTable table;
        CheckResult(fFtp.ListEntries(parent, table), 0);
        for (size_t i = 0; i < table.GetItems().GetCount(); ++i) {
            const GNFtpItem& entry = table.GetItems()[i];
            if (entry.GetFullPath() == full) {
                item = entry;
                return true;
            }
        }
        return false;
    }
    // Reached when the parent cannot be entered, for instance for lack of rights. An item that can
    // itself be entered must be a folder; a file in such a place is reported as not found.
    if (fFtp.Set(kFtpPropRemoteFolder, full) == 0 || fFtp.Set(kFtpPropRemoteFolder, relative) == 0) {
        item = GNFtpItem{true, GetName(full), parent, 0};
        return true;
    }
    return false;
}

bool GNComponentFTPConnectionImp::IsFile(const std::string& path) {
    fAbort = false;
    GNFtpItem item;
    return GetItemInfo(path, item) && !item.isFolder;
}

bool GNComponentFTPConnectionImp::IsFolder(const std::string& path) {
    fAbort = false;
    // An empty path stands for the current folder.
    if (path.empty()) return true;
    GNFtpItem item;
    return GetItemInfo(path, item) && item.isFolder;
}

// A path that is missing or is a file gives false, so false does not prove that the folder has
// entries.
bool GNComponentFTPConnectionImp::IsFolderEmpty(const std::string& path) {
    if (!IsFolder(path)) return false;
    GNFtpItemTable table;
    ListFolder(path, table);
    return table.GetItems().GetCount() == 0;
}

bool GNComponentFTPConnectionImp::Exists(const std::string& path) {
    // The setting is changed for this lookup and put to 1 on both ways out, whatever it was
    // before, so an exception cannot leave it at 0.
    fFtp.SetShowHidden(0);
    try {
        bool exists = IsFolder(path) || IsFile(path);
        fFtp.SetShowHidden(1);
        return exists;
    } catch (...) {
        fFtp.SetShowHidden(1);
        throw;
    }
}

// Servers differ in the paths they accept, so two forms are tried. For "/a/b.txt" the method first
// gets "b.txt" with the parent as remote folder, then "/a/b.txt" unless the first result is final.
// If the parent cannot be entered, only the full path is tried.
void GNComponentFTPConnectionImp::ApplyWithRetry(int method, const std::string& full) {
    if (fFtp.Set(kFtpPropRemoteFolder, GetFolder(full, true)) != 0) {
        CheckResult(fFtp.Do(method, {full}), 0);
        return;
    }
    int first = fFtp.Do(method, {GetName(full)});
    if (IsFinalFTPError(first)) {
        CheckResult(first, 0);
        return;
    }
    // When both forms fail, the first error is reported and the second is dropped.
    if (fFtp.Do(method, {full}) != 0) CheckResult(first, 0);
}

void GNComponentFTPConnectionImp::DeleteFile(const std::string& path, bool companion) {
    fAbort = false;
    if (path.empty()) return;
    ApplyWithRetry(kFtpDoDeleteFile, Resolve(path, fCurrentFolder));
    if (companion) {
        // The companion of "docs/a.txt" is "docs/._a.txt". It is deleted with the flag off, so no
        // companion of the companion is looked for.
        std::string other = Join(GetFolder(path, true), "._" + GetName(path));
        if (Exists(other)) DeleteFile(other, false);
    }
}

void GNComponentFTPConnectionImp::RemoveEmptyFolder(const std::string& path) {
    fAbort = false;
    if (path.empty()) return;
    ApplyWithRetry(kFtpDoRemoveFolder, Resolve(path, fCurrentFolder));
}

// A path that is neither file nor folder is passed over without an error.
void GNComponentFTPConnectionImp::Delete(const std::string& path, bool companion) {
    if (path.empty()) return;
    if (IsFile(path))
        DeleteFile(path, companion);
    else if (IsFolder(path))
        DeleteFolder(path, companion);
}

void GNComponentFTPConnectionImp::DeleteFolder(const std::string& path, bool companion) {
    fAbort = false;
    // An empty path would resolve to the current folder, so this check keeps its contents from
    // being deleted.
    if (path.empty()) return;
    GNFtpItemTable table;
    ListFolder(path, table);
    DeleteFolderContents(path, table.GetItems(), companion);
    RemoveEmptyFolder(path);
}

// Works depth first, so each subfolder is emptied before its removal. Each level holds its entries
// in its own table, because the wrapper's records are reset by every listing. The first failure
// raises at once, and what was deleted before it stays deleted.
void GNComponentFTPConnectionImp::DeleteFolderContents(const std::string& folder, const GTable<GNFtpItem>& entries,
                                                       bool companion) {
    for (size_t i = 0; i < entries.GetCount(); ++i) {
        const GNFtpItem& entry = entries[i];
        std::string entryPath = folder + "/" + entry.name;
        if (entry.isFolder) {
            GNFtpItemTable inner;
            ListFolder(entryPath, inner);
            DeleteFolderContents(entryPath, inner.GetItems(), companion);
            RemoveEmptyFolder(entryPath);
        } else {
            DeleteFile(entryPath, companion);
        }
    }
}

// Adds file sizes and recurses into subfolders, with at least one listing for each folder. Files
// of 100 and 50 bytes beside a folder holding 30 give 180.
int64_t GNComponentFTPConnectionImp::GetFolderSize(const std::string& path) {
    fAbort = false;
    GNFtpItemTable table;
    ListFolder(path, table);
    int64_t total = 0;
    for (size_t i = 0; i < table.GetItems().GetCount(); ++i) {
        const GNFtpItem& entry = table.GetItems()[i];
        total += entry.isFolder ? GetFolderSize(entry.GetFullPath()) : entry.size;
    }
    return total;
}

void GNComponentFTPConnectionImp::Rename(const std::string& path, const std::string& newName) {
    fAbort = false;
    if (path.empty() || newName.empty()) return;
    std::string full = Resolve(path, fCurrentFolder);
    CheckResult(fFtp.Set(kFtpPropRemoteFolder, GetFolder(full, true)), 0);
    CheckResult(fFtp.Set(kFtpPropRemoteFile, full), 0);
    // The new name is passed on as given, not resolved; the remote folder has already been set to
    // the item's parent.
    CheckResult(fFtp.Do(kFtpDoRename, {newName}), 0);
}

void GNComponentFTPConnectionImp::CreateFolder(const std::string& path) {
    fAbort = false;
    if (path.empty() || IsFolder(path)) return;
    std::string full = Resolve(path, fCurrentFolder);
    // If the parent can be entered, only the last folder is missing and one call is enough.
    if (fFtp.Set(kFtpPropRemoteFolder, GetFolder(full, true)) == 0) {
        ApplyWithRetry(kFtpDoMakeFolder, full);
        return;
    }
    // Make the missing parents one by one.
    std::string step = fCurrentFolder;
    const std::vector<std::string> parts = Split(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) {
            if (i == 0) step = "/";  // an absolute path starts at the root
            continue;
        }
        step = Resolve(part, step);
        // Entering a folder serves as the test that it exists. For "/a/b/c" where only "/a"
        // exists, "/a" is entered, then "/a/b" and "/a/b/c" are made. Empty parts from doubled
        // slashes have been skipped above.
        if (fFtp.Set(kFtpPropRemoteFolder, step) != 0) CheckResult(fFtp.Do(kFtpDoMakeFolder, {step}), 0);
    }
}

void GNComponentFTPConnectionImp::Upload(const std::string& remote, const GPathName& local, int32_t offset) {
    fAbort = false;
    std::string full = Resolve(remote, fCurrentFolder);
    // The start byte is a property of the component and would carry over to the next transfer, so
    // the destructor clears it on every way out, exceptions included. Its result is not checked,
    // because a destructor must not throw. Offsets below 1 send the file from its start.
    struct OffsetReset {
        GNComponentMyFTP& ftp;
        bool set;
        ~OffsetReset() {
            if (set) ftp.Set(kFtpPropStartByte, "");
        }
    } reset{fFtp, offset >= 1};
    if (offset >= 1) CheckResult(fFtp.Set(kFtpPropStartByte, std::to_string(offset)), 0);
    CheckResult(fFtp.SetInt(kFtpPropTransferMode, 2), 0);
    CheckResult(fFtp.Set(kFtpPropRemoteFile, full), 0);
    // The local file goes to the component by its native path as it is, also when it is
    // not ASCII: our component opens local files by their UTF-8 native path, so no ASCII
    // stand-in copy (as the e-mail attachments need for the mail headers) is made for it.
    CheckResult(fFtp.Set(kFtpPropLocalFile, local.GetNativePath()), 0);
    CheckResult(fFtp.Do(kFtpDoUpload), 4);
}

std::string GNComponentFTPConnectionImp::PathOfURL(const std::string& url) {
    std::string rest = url;
    if (rest.find(':', 1) != std::string::npos) {
        size_t scheme = rest.find("://");
        if (scheme != std::string::npos) rest.erase(0, scheme + 3);
    }
    size_t slash = rest.find('/', 1);
    if (slash != std::string::npos) rest.erase(0, slash);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return rest;
}

void GNComponentFTPConnectionImp::UploadToURL(const std::string& url, const GPathName& local, GProgressor* progressor) {
    fFtp.SetProgressor(progressor);
    try {
        std::string rest = PathOfURL(url);
        // The target folders must exist before the upload. The path has no leading slash, so it is
        // resolved against the current folder.
        CreateFolder(GetFolder(rest, false));
        Upload(rest, local, 0);
        fFtp.CompleteProgress();
    } catch (...) {
        // Detaches without moving to the end, so a failed upload does not show as complete and the
        // component keeps no pointer to the caller's progressor.
        fFtp.SetProgressor(nullptr);
        throw;
    }
}

void GNComponentFTPConnectionImp::DownloadWithProgress(const std::string& remote, const GPathName& local,
                                                       GProgressor* progressor) {
    fFtp.SetProgressor(progressor);
    try {
        // Overwriting is off here, so an existing local file raises before anything is
        // transferred.
        Download(remote, local, false);
    } catch (...) {
        try {
            fFtp.CompleteProgress();
        } catch (...) {
            // the transfer's own failure is the one to report
        }
        throw;
    }
    fFtp.CompleteProgress();
}

// Downloads into a new file beside the target and puts it in place only when the transfer
// worked, so that a failed download never loses an existing file.
void GNComponentFTPConnectionImp::DownloadTo(const std::string& remote, const GPathName& local, bool overwrite,
                                             bool retryWhenEmpty) {
    // Reports the existing file with the component's own code for it, so that callers see the same
    // message, 10111190, from either source.
    if (!overwrite && GFileSystemBase::TryFileExists(local)) throw GNException(MapFTPError(148, 5));
    GPathName temp = GFileSystemBase::CreateFileBeside(local);
    try {
        CheckResult(fFtp.SetInt(kFtpPropTransferMode, 2), 0);
        CheckResult(fFtp.Set(kFtpPropRemoteFile, Resolve(remote, fCurrentFolder)), 0);
        CheckResult(fFtp.Set(kFtpPropLocalFile, temp.GetNativePath()), 0);
        // This concerns the new file, which already exists when the transfer starts; the target is
        // not touched until ReplaceFile.
        CheckResult(fFtp.SetInt(kFtpPropOverwrite, 1), 0);
        CheckResult(fFtp.Do(kFtpDoDownload), 5);
        std::error_code ec;
        bool missing = !std::filesystem::exists(temp.Path(), ec);
        bool empty = !missing && std::filesystem::file_size(temp.Path(), ec) == 0;
        // A missing file always causes one more attempt, an empty one only when the caller asks,
        // since an empty remote file is valid. The second outcome is accepted even if it is empty
        // again. A failing file_size returns the largest value, so it does not count as empty.
        if (missing || (retryWhenEmpty && empty)) CheckResult(fFtp.Do(kFtpDoDownload), 5);
        GFileSystemBase::ReplaceFile(temp, local);
    } catch (...) {
        GFileSystemBase::TryToRemoveFile(temp);
        throw;
    }
}

void GNComponentFTPConnectionImp::Download(const std::string& remote, const GPathName& local, bool overwrite) {
    fAbort = false;
    DownloadTo(remote, local, overwrite, false);
}

// Creates a uniquely named file in the folder and downloads over it. The unique part goes before
// the last extension: "report.pdf" uses "report_XXXXXX.pdf". A name without a dot, or with its
// only dot in front like ".profile", gets it at the end.
void GNComponentFTPConnectionImp::DownloadToFolder(const std::string& remote, const GPathName& folder,
                                                   GPathName& local) {
    std::string name = GetName(remote);
    size_t dot = name.find_last_of('.');
    std::string pattern =
        dot == std::string::npos || dot == 0 ? name + "_XXXXXX" : name.substr(0, dot) + "_XXXXXX" + name.substr(dot);
    local = GFileSystemBase::CreateUniqueFile(folder.Child(GString(pattern)));
    try {
        // The flag is not cleared here as it is in Download, so an abort made before this call
        // still stops it.
        if (fAbort) throw GNException(10111172);
        // Overwriting must be on, because the unique file already exists under the target name.
        DownloadTo(remote, local, true, true);
    } catch (...) {
        GFileSystemBase::TryToRemoveFile(local);
        throw;
    }
}

// Gives -1 when the path does not exist.
int64_t GNComponentFTPConnectionImp::GetFileSize(const std::string& path) {
    fAbort = false;
    if (!Exists(path)) return -1;
    // The lookup in Exists can leave the transfer mode at 1 and the remote file empty, so both are
    // set after it and before the size is read.
    CheckResult(fFtp.SetInt(kFtpPropTransferMode, 2), 0);
    CheckResult(fFtp.Set(kFtpPropRemoteFile, Resolve(path, fCurrentFolder)), 0);
    return fFtp.GetInt64(kFtpPropFileSize);
}

// Changes only the stored base path. The server is not asked, so a folder that does not exist
// shows up at a later operation.
void GNComponentFTPConnectionImp::ChangeFolder(const std::string& path) {
    fAbort = false;
    fCurrentFolder = Resolve(path, fCurrentFolder);
}

// ---- the facade ----

std::string GNFtpItem::GetFullPath() const {
    // Avoids a doubled slash: "/" with "a" gives "/a", and "/docs" with "a" gives "/docs/a". The
    // root item has no folder and is returned as its name, "/".
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

GNFtpConnection::GNFtpConnection(int32_t serverType) {
    // Only server type 0 is supported. Any other type, a missing factory and a factory that
    // returns nothing all end in the same exception, so a constructed connection has an
    // implementation.
    GNFactory* factory = serverType == 0 ? GetNetworkFactory() : nullptr;
    if (factory) fImp.reset(factory->CreateFTPConnection());
    if (!fImp) throw GNException(kGNErrUnsupportedServerType);
}
