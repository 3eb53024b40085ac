#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "GContainers.h"
#include "GNonCopyable.h"
#include "GPathName.h"

class GProgressor;

// One entry of a remote folder listing.
struct GNFtpItem {
    bool isFolder = false;
    std::string name;    // UTF-8 as the server sends it
    std::string folder;  // the listed remote folder
    int64_t size = 0;    // 0 for folders

    std::string GetFullPath() const;
    bool operator==(const GNFtpItem& o) const {
        return isFolder == o.isFolder && name == o.name && folder == o.folder && size == o.size;
    }
};

// Receives the entries of a listing.
class GNFtpItemCallback {
public:
    virtual ~GNFtpItemCallback() = default;
    virtual void AddItem(const GNFtpItem& /*item*/) {}
};

class GNFtpItemTable : public GNFtpItemCallback {
public:
    void AddItem(const GNFtpItem& item) override { fItems.Append(item); }
    const GTable<GNFtpItem>& GetItems() const { return fItems; }

private:
    GTable<GNFtpItem> fItems;
};

// Appends the entries to a caller's table.
class FtpItemCollector : public GNFtpItemCallback {
public:
    explicit FtpItemCollector(GTable<GNFtpItem>& items) : fItems(items) {}
    void AddItem(const GNFtpItem& item) override { fItems.Append(item); }

private:
    GTable<GNFtpItem>& fItems;
};

// Receives the command and reply trail of a connection, one line at a time.
class GNFtpConnectionLog {
public:
    virtual ~GNFtpConnectionLog() = default;
    virtual void LogLine(const char* text) = 0;
};

// Server kinds recognised from the greeting.
enum GNFtpServerKind : int32_t {
    kGNFtpServerUnknown = -1,
    kGNFtpServerCerberus = 0,
    kGNFtpServerPureFtpd = 1,
    kGNFtpServerRumpus = 2,
    kGNFtpServerMicrosoft = 3,
};

// The operations of an FTP connection; remote paths are '/'-separated, a relative path is
// taken against the current folder. Failures raise GNException.
class GNFtpConnectionImp : GNonCopyable {
public:
    virtual ~GNFtpConnectionImp() = default;
    virtual bool IsLoggedOn() = 0;
    virtual void Reserved() {}
    virtual void Logon(const std::string& host, const std::string& user, const std::string& password, int32_t timeout,
                       uint16_t port) = 0;
    virtual void Logoff() = 0;
    virtual int32_t SetPassive(bool flag) = 0;
    virtual int32_t Abort() = 0;
    virtual void ListFolder(const std::string& path, GNFtpItemCallback& receiver) = 0;
    // Connects through a firewall or proxy from now on: type 0 = none (nothing changes),
    // 1 = HTTP tunnel, 2 = SOCKS4, 3 = SOCKS5, 10 = SOCKS4A; second and third are the
    // firewall's user and password.
    virtual void SetFirewall(uint8_t type, const std::string& host, const std::string& second, const std::string& third,
                             uint16_t port) = 0;
    virtual int64_t GetFolderSize(const std::string& path) = 0;
    virtual void Delete(const std::string& path, bool companion) = 0;
    virtual void DeleteFile(const std::string& path, bool companion) = 0;
    virtual void DeleteFolder(const std::string& path, bool companion) = 0;
    virtual void RemoveEmptyFolder(const std::string& path) = 0;
    virtual void Rename(const std::string& path, const std::string& newName) = 0;
    virtual void CreateFolder(const std::string& path) = 0;
    virtual void Upload(const std::string& remote, const GPathName& local, int32_t offset) = 0;
    // Uploads to the path of the URL (its scheme and host are dropped; the path is taken
    // against the current folder), making the missing folders, with progress.
    virtual void UploadToURL(const std::string& url, const GPathName& local, GProgressor* progressor) = 0;
    virtual void DownloadToFolder(const std::string& remote, const GPathName& folder, GPathName& local) = 0;
    virtual void Download(const std::string& remote, const GPathName& local, bool overwrite) = 0;
    virtual void DownloadWithProgress(const std::string& remote, const GPathName& local, GProgressor* progressor) = 0;
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    virtual bool IsFolderEmpty(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual void ChangeFolder(const std::string& path) = 0;
    virtual std::string GetCurrentFolder() = 0;
    // The receiver of the transferred byte counts (not owned; null detaches).
    virtual void SetProgressor(GProgressor* progressor) = 0;
    // Moves the progress to its maximum and detaches the receiver.
    virtual void CompleteProgress() = 0;
    virtual void AddLogListener(GNFtpConnectionLog* log) = 0;
    virtual void RemoveLogListener(GNFtpConnectionLog* log) = 0;
    virtual int32_t GetServerType() = 0;
    virtual int64_t GetFileSize(const std::string& path) = 0;
    // A login without TLS is refused unless allowed here.
    virtual void AllowPlainLogin(bool allow) = 0;
};

// The FTP client of the system: forwards every operation to its implementation.
class GNFtpConnection : GNonCopyable {
public:
    // Type 0 asks the network factory for the implementation; any other type, no factory or
    // no implementation raises GNException 10111173.
    explicit GNFtpConnection(int32_t serverType = 0);
    explicit GNFtpConnection(GNFtpConnectionImp* imp) : fImp(imp) {}
    virtual ~GNFtpConnection() = default;

    bool IsLoggedOn() { return fImp->IsLoggedOn(); }
    void Logon(const std::string& host, const std::string& user, const std::string& password, int32_t timeout,
               uint16_t port) {
        fImp->Logon(host, user, password, timeout, port);
    }
    void Logoff() { fImp->Logoff(); }
    int32_t SetPassive(bool flag) { return fImp->SetPassive(flag); }
    int32_t Abort() { return fImp->Abort(); }
    int32_t Interrupt() { return fImp->Abort(); }
    void ListFolder(const std::string& path, GNFtpItemCallback& receiver) { fImp->ListFolder(path, receiver); }
    void ListFolder(const std::string& path, GTable<GNFtpItem>& items) {
        FtpItemCollector collector(items);
        fImp->ListFolder(path, collector);
    }
    void SetFirewall(uint8_t type, const std::string& host, const std::string& second, const std::string& third,
                     uint16_t port) {
        fImp->SetFirewall(type, host, second, third, port);
    }
    int64_t GetFolderSize(const std::string& path) { return fImp->GetFolderSize(path); }
    void Delete(const std::string& path, bool companion) { fImp->Delete(path, companion); }
    void DeleteFile(const std::string& path, bool companion) { fImp->DeleteFile(path, companion); }
    void DeleteFolder(const std::string& path, bool companion) { fImp->DeleteFolder(path, companion); }
    void RemoveEmptyFolder(const std::string& path) { fImp->RemoveEmptyFolder(path); }
    void Rename(const std::string& path, const std::string& newName) { fImp->Rename(path, newName); }
    void CreateFolder(const std::string& path) { fImp->CreateFolder(path); }
    void Upload(const std::string& remote, const GPathName& local, int32_t offset) {
        fImp->Upload(remote, local, offset);
    }
    void UploadToURL(const std::string& url, const GPathName& local, GProgressor* progressor) {
        fImp->UploadToURL(url, local, progressor);
    }
    void DownloadToFolder(const std::string& remote, const GPathName& folder, GPathName& local) {
        fImp->DownloadToFolder(remote, folder, local);
    }
    void Download(const std::string& remote, const GPathName& local, bool overwrite) {
        fImp->Download(remote, local, overwrite);
    }
    void DownloadWithProgress(const std::string& remote, const GPathName& local, GProgressor* progressor) {
        fImp->DownloadWithProgress(remote, local, progressor);
    }
    bool IsFile(const std::string& path) { return fImp->IsFile(path); }
    bool IsFolder(const std::string& path) { return fImp->IsFolder(path); }
    bool IsFolderEmpty(const std::string& path) { return fImp->IsFolderEmpty(path); }
    bool Exists(const std::string& path) { return fImp->Exists(path); }
    void ChangeFolder(const std::string& path) { fImp->ChangeFolder(path); }
    std::string& GetCurrentFolder(std::string& buffer) { return buffer = fImp->GetCurrentFolder(); }
    void SetProgressor(GProgressor* progressor) { fImp->SetProgressor(progressor); }
    void CompleteProgress() { fImp->CompleteProgress(); }
    void AddLogListener(GNFtpConnectionLog* log) { fImp->AddLogListener(log); }
    void RemoveLogListener(GNFtpConnectionLog* log) { fImp->RemoveLogListener(log); }
    int32_t GetServerType() { return fImp->GetServerType(); }
    int64_t GetFileSize(const std::string& path) { return fImp->GetFileSize(path); }
    void AllowPlainLogin(bool allow) { fImp->AllowPlainLogin(allow); }

private:
    std::unique_ptr<GNFtpConnectionImp> fImp;
};
