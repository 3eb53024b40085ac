#include "GADoc.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include "GADict.h"
#include "GADocSaveParams.h"
#include "GADocioErrors.h"
#include "GFileSystemBase.h"
#include "GTestPause.h"
#include "GADocIncrementalWriter.h"
#include "GADocFileDigest.h"
#include "GADocFileKey.h"
#include "GADocKeepFile.h"
#include "GADocMessages.h"
#include "GADocReadState.h"
#include "GADocRecovery.h"
#include "GADocOpenProbe.h"
#include "GADocOpenState.h"
#include "GADocOutputRewriter.h"
#include "GADocLocation.h"
#include "GAFileInputSource.h"
#include "GADocSaveCheck.h"
#include "GAObject.h"
#include "GAPDFFile.h"

// The state shared by all handles of one document.
struct GADocData {
    std::shared_ptr<QPDF> qpdf;
    GPathName path;
    GPathName location;  // where the document stands when `path` is a private copy of it
    GString description;
    std::shared_ptr<std::string> memory;  // bytes of an in-memory document (qpdf reads them in place)
    bool dirty = false;
    bool repaired = false;
    bool ownerAuthorized = false;
    std::string openPassword;  // the password the document was read with
    // The file key the document was read with (encrypted documents): readers of the same
    // file, or of a file saved with the encryption kept, take it instead of the password.
    std::shared_ptr<const GADocFileKey> fileKey;
    std::vector<GString> warnings;
    // Objects a warning of the library named while reading them, with the first such warning.
    std::map<QPDFObjGen, std::string> warnedObjects;
    // What the library said of the damage it read past, each without the file's name
    // ("object 3 0: dictionary has duplicated key /Rotate; ..."), with the object it named.
    std::vector<std::pair<QPDFObjGen, std::string>> damageRemarks;
    // Objects the library could not read that the document refers to (GAGetUnreadObjects).
    std::vector<GAUnreadObject> unreadObjects;
    std::string structureGuess;  // how a file the library could not open was opened
    long inputPages = 0;         // pages the input's page tree shows, unreadable ones included
    long pagesRemoved = 0;       // pages removed on purpose since
    GBuffer minimumVersion;
    GBuffer forcedVersion;            // exactly the header written on a full save, when not empty
    long objectStreamsOnSave = 0;     // GADocSaveParams::ObjectStreams for saves that preserve them
    bool binaryHeaderComment = true;  // the input marks itself binary after its header
    bool asciiOnSave = false;         // a fix asked for a 7-bit file
    bool fillsFileDigest = false;     // the save fills in a file digest the document holds
    std::string fileDigestKey;        // the key of the file digest's code
    bool keepsFileOnSave = false;     // a run that edited nothing: a default save keeps the file's bytes
    bool savedAnew = false;           // the run acting on the document edits it: the save writes it anew
    bool binaryCommentOnSave = false; // a fix asked for the binary comment also where the input had none
    bool xrefRebuilt = false;         // the cross-reference data were rebuilt from the objects found
    // What the objects read as when the file was opened (null: not recorded).
    std::shared_ptr<const GADocOpenState> openState;
    long id = 0;
    // The file of the last save, and where its objects begin (resolved on first request).
    GPathName savedPath;
    std::string savedPassword;
    std::shared_ptr<const GADocFileKey> savedKey;  // the file key, when the save kept the encryption
    std::map<QPDFObjGen, QPDFObjGen> renumbered;
    std::map<QPDFObjGen, int64_t> savedOffsets;
    bool offsetsResolved = false;

    ~GADocData();
    void CollectWarnings();
    // Finds the objects the library warned about and handed back as null, and keeps those the
    // document refers to.
    void FindUnreadObjects();
};

namespace {
std::mutex gRegistryLock;
std::map<const QPDF*, std::weak_ptr<GADocData>>& Registry() {
    static std::map<const QPDF*, std::weak_ptr<GADocData>> registry;
    return registry;
}
std::atomic<long> gNextID{1};

void Register(const std::shared_ptr<GADocData>& data) {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    Registry()[data->qpdf.get()] = data;
}

void Unregister(const QPDF* qpdf) {
    if (!qpdf) return;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    Registry().erase(qpdf);
}

GString DescribeQPDFExc(const QPDFExc& e) {
    // The library's own message names file, object and offset; keep it whole.
    return GString(e.what());
}

// True when the first kilobyte holds a PDF header (the library would otherwise try to
// "recover" any file at all into an empty document).
bool HasPDFHeader(const std::string& firstBytes) {
    return firstBytes.find("%PDF-") != std::string::npos;
}

// Resolves every indirect object once, so that damage that the library repairs lazily
// (bad stream lengths, broken objects) shows as warnings of the open.
void ResolveAllObjects(QPDF& qpdf) {
    int maxID = 0;
    for (auto& obj : qpdf.getAllObjects()) {
        (void)obj.getTypeCode();
        maxID = std::max(maxID, obj.getObjectID());
    }
    QPDFObjectHandle root = qpdf.getRoot();
    if (!root.isDictionary()) throw std::runtime_error("the document catalog is missing");
    // A reconstructed trailer may lack /Size, which the writer needs for a sound xref table.
    QPDFObjectHandle trailer = qpdf.getTrailer();
    QPDFObjectHandle size = trailer.getKey("/Size");
    // (long long: object numbers go up to the largest int.)
    if (!size.isInteger() || size.getIntValue() <= maxID)
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(static_cast<long long>(maxID) + 1));
}

// The start of the warning that tells what a page tree repair did.
const char* const kPageTreeRepaired = "the page tree was repaired: ";

// What a page tree repair did, by kind, so that the open reports each repair as what it is.
struct PageTreeRepairs {
    int nonDictionaryKids = 0;  // /Kids entries that are no dictionaries (removed)
    int directKids = 0;         // dictionaries written into /Kids (made indirect objects)
    int repeatedKids = 0;       // entries listed a second time (copied)
    int loopingKids = 0;        // entries that name an ancestor (removed)
    int counts = 0;             // /Count entries missing or wrong
    int missingKids = 0;        // nodes without a /Kids array
    int types = 0;              // /Type entries set
    long pages = 0;             // pages the repaired tree holds
    long unreadPages = 0;       // /Kids entries naming objects the library could not read (removed)
    const std::set<QPDFObjGen>* unread = nullptr;  // those objects
    int parents = 0;            // /Parent entries set or removed
    int contents = 0;           // /Contents entries that are no streams (removed)
    bool catalogPage = false;   // the catalog's /Pages named a page
    bool noTree = false;        // the catalog named no page tree
    bool directRoot = false;    // the catalog's page tree was a direct dictionary
    bool info = false;          // a document information entry that is no dictionary (removed)
    // Page tree entries visited; a tree whose repeated nodes multiply beyond the page limit stops.
    uint64_t visited = 0;
    uint64_t maxVisits = 0;

    bool Any() const {
        return nonDictionaryKids || directKids || repeatedKids || loopingKids || counts || missingKids || types ||
               parents || contents || catalogPage || noTree || directRoot || info;
    }
    // "the page tree was repaired: …" naming each kind of repair.
    std::string Describe() const {
        std::vector<std::string> parts;
        auto add = [&](int n, const char* what) {
            if (n > 0) parts.push_back(std::to_string(n) + " " + what);
        };
        if (catalogPage)
            parts.emplace_back("the catalog's /Pages named a page, which was put into a new page tree node");
        if (noTree) parts.emplace_back("the catalog named no page tree, an empty one was made");
        if (directRoot) parts.emplace_back("the catalog's page tree was a direct object and became an indirect one");
        add(directKids, "page tree entries written directly into /Kids became indirect objects");
        add(repeatedKids, "page tree entries listed a second time became copies");
        add(loopingKids, "page tree entries looping back to an ancestor were removed");
        add(nonDictionaryKids, "/Kids entries that are no pages were removed");
        add(counts, "/Count entries missing or wrong were set to the pages held");
        add(missingKids, "page tree nodes without /Kids got an empty one");
        add(types, "/Type entries of pages or nodes were set");
        add(parents, "/Parent entries were set");
        add(contents, "/Contents entries that are no streams were removed");
        if (info) parts.emplace_back("a document information entry that is no dictionary was removed");
        std::string text = kPageTreeRepaired;
        for (size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
        return text;
    }
};

// Thrown when repeated page tree nodes would multiply the pages beyond the open limit.
struct TooManyPages {};

// A page's /Contents must be a stream or an array of streams: other entries are dropped
// (a page without contents is an empty page).
void RepairPageContents(QPDFObjectHandle page, PageTreeRepairs& repairs) {
    if (!page.hasKey("/Contents")) return;
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream()) return;
    if (contents.isArray()) {
        for (int i = contents.getArrayNItems(); i-- > 0;) {
            if (!contents.getArrayItem(i).isStream()) {
                contents.eraseItem(i);
                ++repairs.contents;
            }
        }
        return;
    }
    page.removeKey("/Contents");
    ++repairs.contents;
}

// Whether a page tree entry is a node (else a page).
bool IsPagesNode(QPDFObjectHandle dict) {
    return dict.getKey("/Kids").isArray() || dict.getKey("/Type").isNameAndEquals("/Pages");
}

// Walks the page tree and mends what readers and writers stumble over, keeping every page
// a viewer shows: a page written directly into /Kids becomes an indirect object, an entry
// listed a second time becomes a copy of its own (a viewer shows the page twice); only
// entries that are no dictionaries and entries looping back to an ancestor go. Also sets
// missing /Type, wrong /Parent and missing or wrong /Count. `ancestors` holds the nodes
// above `node`, `seen` every entry met so far. Returns the number of pages below the node.
long RepairPageNode(QPDF& qpdf, QPDFObjectHandle node, std::set<QPDFObjGen>& ancestors, std::set<QPDFObjGen>& seen,
                    int depth, PageTreeRepairs& repairs) {
    if (depth > 64) throw std::runtime_error("the page tree is nested too deeply");
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
        kids = QPDFObjectHandle::newArray();
        node.replaceKey("/Kids", kids);
        ++repairs.missingKids;
    }
    long count = 0;
    for (int i = 0; i < kids.getArrayNItems();) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (!kid.isDictionary()) {
            // An entry whose object cannot be read still counts as the page it stands for.
            if (kid.isIndirect() && repairs.unread && repairs.unread->count(kid.getObjGen())) ++repairs.unreadPages;
            kids.eraseItem(i);
            ++repairs.nonDictionaryKids;
            continue;
        }
        if (++repairs.visited > repairs.maxVisits) throw TooManyPages();
        if (!kid.isIndirect()) {
            kid = qpdf.makeIndirectObject(kid);
            kids.setArrayItem(i, kid);
            ++repairs.directKids;
        } else if (ancestors.count(kid.getObjGen())) {
            kids.eraseItem(i);
            ++repairs.loopingKids;
            continue;
        } else if (seen.count(kid.getObjGen())) {
            // A copy of the entry (its direct parts copied, what it refers to shared); the
            // entries of a node's copy are then repeated themselves and copied in turn.
            kid = qpdf.makeIndirectObject(kid.shallowCopy());
            kids.setArrayItem(i, kid);
            ++repairs.repeatedKids;
        }
        seen.insert(kid.getObjGen());
        QPDFObjectHandle parent = kid.getKey("/Parent");
        if (!parent.isIndirect() || parent.getObjGen() != node.getObjGen()) {
            kid.replaceKey("/Parent", node);
            ++repairs.parents;
        }
        if (IsPagesNode(kid)) {
            if (!kid.getKey("/Type").isNameAndEquals("/Pages")) {
                kid.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
                ++repairs.types;
            }
            ancestors.insert(kid.getObjGen());
            count += RepairPageNode(qpdf, kid, ancestors, seen, depth + 1, repairs);
            ancestors.erase(kid.getObjGen());
        } else {
            if (!kid.getKey("/Type").isNameAndEquals("/Page")) {
                kid.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
                ++repairs.types;
            }
            RepairPageContents(kid, repairs);
            ++count;
        }
        ++i;
    }
    QPDFObjectHandle c = node.getKey("/Count");
    if (!c.isInteger() || c.getIntValue() != count) {
        node.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
        ++repairs.counts;
    }
    return count;
}

// Mends the page tree and the trailer's document information entry; returns what had to
// change (nothing when Any() is false). Throws TooManyPages when repeated nodes would make
// more than maxPages pages.
PageTreeRepairs RepairPageTree(QPDF& qpdf, uint64_t maxPages, const std::set<QPDFObjGen>& unread) {
    PageTreeRepairs repairs;
    repairs.unread = &unread;
    repairs.maxVisits = maxPages + qpdf.getXRefTable().size();
    QPDFObjectHandle root = qpdf.getRoot();
    QPDFObjectHandle pages = root.getKey("/Pages");
    auto newNode = [&] {
        QPDFObjectHandle node = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
        node.replaceKey("/Kids", QPDFObjectHandle::newArray());
        return node;
    };
    if (!pages.isDictionary()) {
        pages = newNode();
        root.replaceKey("/Pages", pages);
        repairs.noTree = true;
    } else if (!IsPagesNode(pages) && (pages.getKey("/Type").isNameAndEquals("/Page") || pages.hasKey("/Contents"))) {
        // The catalog names a page itself: viewers show it, so it goes into a node of its own.
        QPDFObjectHandle page = pages.isIndirect() ? pages : qpdf.makeIndirectObject(pages);
        pages = newNode();
        pages.getKey("/Kids").appendItem(page);
        root.replaceKey("/Pages", pages);
        repairs.catalogPage = true;
    } else if (!pages.isIndirect()) {
        pages = qpdf.makeIndirectObject(pages);
        root.replaceKey("/Pages", pages);
        repairs.directRoot = true;
    }
    if (pages.hasKey("/Parent")) {
        pages.removeKey("/Parent");
        ++repairs.parents;
    }
    std::set<QPDFObjGen> ancestors{pages.getObjGen()};
    std::set<QPDFObjGen> seen{pages.getObjGen()};
    repairs.pages = RepairPageNode(qpdf, pages, ancestors, seen, 0, repairs);
    // A document information entry that is no dictionary is dropped.
    QPDFObjectHandle trailer = qpdf.getTrailer();
    if (trailer.hasKey("/Info") && !trailer.getKey("/Info").isDictionary()) {
        trailer.removeKey("/Info");
        repairs.info = true;
    }
    return repairs;
}

[[noreturn]] void ThrowOpenError(const GString& name) {
    try {
        throw;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) throw GException(kGAErrPassword, std::vector<GString>{name});
        if (e.getErrorCode() == qpdf_e_damaged_pdf) throw GException(kGAErrDamaged, {name, DescribeQPDFExc(e)});
        GADocioRethrow(kGAErrOpen, {name});
    } catch (...) {
        GADocioRethrow(kGAErrOpen, {name});
    }
}

// Runs the whole open (read) in a child process first when the open limits ask for it;
// raises the limit or crash errors, or returns (also when the child met an ordinary error,
// which the open in this process then reports with its full text). True when the child
// read every object of the file without a repair or a warning: the open in this process
// then need not read them all again.
bool ProbeBeforeOpen(const GString& name, const std::function<std::shared_ptr<GADocData>()>& read) {
    const GADocOpenLimits limits = GADocOpenProbe::GetLimits();
    if (!limits.probe) return false;
    std::string detail;
    const auto result = GADocOpenProbe::RunRead(
        [&] {
            std::shared_ptr<GADocData> data = read();
            // The library turns objects it has no memory for into warnings; over the limit,
            // that is what the probe is there to find.
            for (const GString& w : data->warnings)
                if (w.GetUTF8().find("bad_alloc") != std::string::npos) throw std::bad_alloc();
            return !data->repaired && data->warnings.empty();
        },
        detail);
    switch (result) {
        case GADocOpenProbe::kTimedOut:
            throw GException(kGAErrOpenLimit, {name, GString(std::to_string(limits.timeoutSeconds) + " s")});
        case GADocOpenProbe::kOutOfMemory:
            throw GException(kGAErrOpenLimit, {name, GString(std::to_string(limits.memoryBytes >> 20) + " MiB")});
        case GADocOpenProbe::kCrashed:
            throw GException(kGAErrOpenCrash, {name, GString(detail)});
        case GADocOpenProbe::kPassed:
            return true;
        default:
            return false;
    }
}

std::shared_ptr<GADocData> NewData() {
    // The PDF library makes some of its own statics when its first document goes away.
    // Make them now, before any static document of ours, so that they outlive ours at exit.
    static const bool warmedUp = [] {
        QPDF q;
        q.emptyPDF();
        return true;
    }();
    (void)warmedUp;
    auto data = std::make_shared<GADocData>();
    data->qpdf = std::make_shared<QPDF>();
    data->qpdf->setSuppressWarnings(true);
    data->id = gNextID++;
    return data;
}

// The object number and generation of the document catalog, found by scanning the bytes
// for its dictionary; false when there is none.
bool FindCatalog(const std::string& bytes, int& number, int& generation) {
    size_t pos = bytes.rfind("/Catalog");
    while (pos != std::string::npos) {
        const size_t obj = bytes.rfind(" obj", pos);
        if (obj != std::string::npos && pos - obj < 400) {
            // "N G obj": walk back over the generation and the number.
            size_t i = obj;
            auto readBack = [&](long& value) {
                while (i > 0 && std::isspace(static_cast<unsigned char>(bytes[i - 1]))) --i;
                size_t end = i;
                while (i > 0 && std::isdigit(static_cast<unsigned char>(bytes[i - 1]))) --i;
                if (i == end || end - i > 10) return false;
                value = std::stol(bytes.substr(i, end - i));
                return true;
            };
            long gen = 0, num = 0;
            if (readBack(gen) && readBack(num) && num > 0) {
                number = static_cast<int>(num);
                generation = static_cast<int>(gen);
                return true;
            }
        }
        if (pos == 0) break;
        pos = bytes.rfind("/Catalog", pos - 1);
    }
    return false;
}

std::shared_ptr<GADocData> OpenWithoutTrailer(const GPathName& path, const std::string& password) {
    std::ifstream in(path.Path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find("trailer") != std::string::npos || bytes.find("/XRef") != std::string::npos) return nullptr;
    int number = 0, generation = 0;
    if (!FindCatalog(bytes, number, generation)) return nullptr;
    bytes += "\ntrailer\n<< /Root " + std::to_string(number) + " " + std::to_string(generation) + " R >>\n%%EOF\n";
    auto data = NewData();
    data->memory = std::make_shared<std::string>(std::move(bytes));
    try {
        const std::string desc = path.GetNativePath();
        data->qpdf->processMemoryFile(desc.c_str(), data->memory->data(), data->memory->size(),
                                      password.empty() ? nullptr : password.c_str());
        data->fileKey = GADocFileKey::Take(*data->qpdf, password);
        ResolveAllObjects(*data->qpdf);
    } catch (...) {
        return nullptr;
    }
    data->CollectWarnings();
    data->warnings.push_back(GString("the file has no trailer; its catalog was found by scanning"));
    data->structureGuess = "the file has no trailer; its catalog was found by scanning its bytes";
    data->repaired = true;
    data->xrefRebuilt = true;
    return data;
}
}  // namespace

// Repairs what the library leaves for its callers and sets the "repaired on open" flag.
static void FinishOpen(GADocData& data) {
    const GADocOpenLimits limits = GADocOpenProbe::GetLimits();
    // The objects the cross-reference data name (the library's object count is the highest
    // object number, which a single object can make as large as it likes).
    if (data.qpdf->getXRefTable().size() > limits.maxObjects)
        throw GException(kGAErrOpenLimit, {data.description, GString(std::to_string(limits.maxObjects) + " objects")});
    data.CollectWarnings();
    // Before the page tree repair, which drops entries that are no dictionaries.
    data.FindUnreadObjects();
    std::set<QPDFObjGen> unread;
    for (const GAUnreadObject& u : data.unreadObjects) unread.insert(QPDFObjGen(u.number, u.generation));
    try {
        const PageTreeRepairs repairs = RepairPageTree(*data.qpdf, limits.maxPages, unread);
        if (repairs.Any()) data.warnings.push_back(GString(repairs.Describe()));
        data.inputPages = repairs.pages + repairs.unreadPages;
    } catch (const TooManyPages&) {
        throw GException(kGAErrOpenLimit, {data.description, GString(std::to_string(limits.maxPages) + " pages")});
    } catch (...) {
        GADocioRethrow(kGAErrDamaged, {data.description});
    }
    if (data.qpdf->getRoot().getKey("/Pages").getKey("/Count").getIntValue() > static_cast<long long>(limits.maxPages))
        throw GException(kGAErrOpenLimit, {data.description, GString(std::to_string(limits.maxPages) + " pages")});
    data.CollectWarnings();
    data.xrefRebuilt = data.xrefRebuilt || std::any_of(data.warnings.begin(), data.warnings.end(), [](const GString& w) {
                           return w.GetUTF8().find("reconstruct cross-reference table") != std::string::npos;
                       });
    // Only a warning about damage makes the file repaired; a remark on what the file holds
    // does not (the structure checks judge such things on the file itself).
    data.repaired = data.repaired || std::any_of(data.warnings.begin(), data.warnings.end(),
                                                 [](const GString& w) { return GAIsDamageWarning(w.GetUTF8()); });
}

// The last resort for damaged files: a file rebuilt from the objects found in the bytes.
static std::shared_ptr<GADocData> OpenRebuilt(const GPathName& path) {
    std::ifstream in(path.Path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string rebuilt;
    if (!GADocRecovery::Rebuild(bytes, rebuilt)) return nullptr;
    auto data = NewData();
    data->memory = std::make_shared<std::string>(std::move(rebuilt));
    try {
        const std::string desc = path.GetNativePath();
        data->qpdf->processMemoryFile(desc.c_str(), data->memory->data(), data->memory->size());
        ResolveAllObjects(*data->qpdf);
    } catch (...) {
        return nullptr;
    }
    data->CollectWarnings();
    data->warnings.push_back(GString("the file was rebuilt from the objects found in it"));
    data->structureGuess = "the file could not be read as it is; it was rebuilt from the objects found in it";
    data->repaired = true;
    data->xrefRebuilt = true;
    return data;
}

// Reads the file through an input of its own (GAFileInputSource): the library jumps about
// the file, and a jump within the input's window costs no system call.
static void OpenBuffered(GADocData& data, const GPathName& path, const std::string& pw) {
    const std::string native = path.GetNativePath();
    auto input = GAFileInputSource::Open(native, data.description.IsEmpty() ? native : data.description.GetUTF8());
    if (!input) {
        // The library's own open gives the error its usual text.
        data.qpdf->processFile(native.c_str(), pw.empty() ? nullptr : pw.c_str());
        return;
    }
    data.qpdf->processInputSource(input, pw.empty() ? nullptr : pw.c_str());
}

// Reads a document from its file, repairing what can be repaired.
// With `probed`, a probe has read every object without a repair: they are read when used.
// With `recordState`, what the objects read as is kept for a save that keeps the file's bytes.
static std::shared_ptr<GADocData> ReadFileData(const GPathName& path, const std::string& pw, const GString& name,
                                               bool probed = false, bool recordState = true) {
    auto data = NewData();
    data->path = path;
    data->description = name;
    try {
        OpenBuffered(*data, path, pw);
        data->fileKey = GADocFileKey::Take(*data->qpdf, pw);
        if (probed) {
            if (!data->qpdf->getRoot().isDictionary()) throw std::runtime_error("the document catalog is missing");
        } else {
            ResolveAllObjects(*data->qpdf);
            // Every object as read, before the open repairs anything: a save that keeps the
            // file's bytes learns from it what changed since.
            if (recordState) data->openState = GADocOpenState::Record(*data->qpdf, path.GetNativePath());
        }
    } catch (const QPDFExc& e) {
        // A file cut off before its trailer (an interrupted copy) keeps its objects: find the
        // catalog and read the file again with a trailer that names it; failing that, rebuild
        // the file from the objects found in it.
        if (e.getErrorCode() != qpdf_e_damaged_pdf) ThrowOpenError(name);
        auto repaired = OpenWithoutTrailer(path, pw);
        if (!repaired) repaired = OpenRebuilt(path);
        if (!repaired) ThrowOpenError(name);
        repaired->path = path;
        repaired->description = name;
        data = std::move(repaired);
    } catch (...) {
        ThrowOpenError(name);
    }
    FinishOpen(*data);
    return data;
}

// Reads a document held in memory.
static std::shared_ptr<GADocData> ReadMemoryData(const GBuffer& bytes, const std::string& pw,
                                                 const GString& description) {
    auto data = NewData();
    data->description = description;
    data->memory = std::make_shared<std::string>(bytes.Str());
    try {
        const std::string desc = description.GetUTF8();
        data->qpdf->processMemoryFile(desc.c_str(), data->memory->data(), data->memory->size(),
                                      pw.empty() ? nullptr : pw.c_str());
        data->fileKey = GADocFileKey::Take(*data->qpdf, pw);
        ResolveAllObjects(*data->qpdf);
    } catch (...) {
        ThrowOpenError(description);
    }
    FinishOpen(*data);
    return data;
}

GADocData::~GADocData() {
    Unregister(qpdf.get());
}

namespace {
// The object a warning of the library is about ("object 12 0" in its object field, or a
// detail that begins "object 12/0: "); false when it names none. The file's name is not
// looked at: a sender chooses it.
bool WarnedObject(const QPDFExc& w, QPDFObjGen& og) {
    auto parse = [&](const std::string& text, char separator, bool whole) {
        int number = 0, generation = 0;
        char sep = 0;
        int used = 0;
        if (text.compare(0, 7, "object ") != 0) return false;
        if (std::sscanf(text.c_str() + 7, "%d%c%d%n", &number, &sep, &generation, &used) != 3) return false;
        if (sep != separator || number <= 0 || generation < 0) return false;
        const char* rest = text.c_str() + 7 + used;
        if (whole ? *rest != '\0' : *rest != ':') return false;
        og = QPDFObjGen(number, generation);
        return true;
    };
    return parse(w.getObject(), ' ', true) || parse(w.getMessageDetail(), '/', false);
}
}  // namespace

void GADocData::CollectWarnings() {
    if (!qpdf) return;
    for (const auto& w : qpdf->getWarnings()) {
        warnings.push_back(GString(w.what()));
        QPDFObjGen og;
        const bool named = WarnedObject(w, og);
        if (named) warnedObjects.emplace(og, w.getMessageDetail());
        if (GAIsDamageWarning(w.what())) {
            const std::string where = w.getObject();
            damageRemarks.emplace_back(named ? og : QPDFObjGen(),
                                       where.empty() ? w.getMessageDetail() : where + ": " + w.getMessageDetail());
        }
    }
}

void GADocData::FindUnreadObjects() {
    if (!qpdf || warnedObjects.empty()) return;
    QPDF& q = *qpdf;
    std::map<QPDFObjGen, const std::string*> unread;
    for (const auto& [og, reason] : warnedObjects)
        if (q.getObjectByID(og.getObj(), og.getGen()).isNull()) unread.emplace(og, &reason);
    if (unread.empty()) return;
    // Every object the trailer reaches (an object a gap leaves out of reach is no part of the
    // document a viewer shows).
    std::set<QPDFObjGen> seen;
    std::set<QPDFObjGen> found;
    std::vector<QPDFObjectHandle> stack{q.getTrailer()};
    while (!stack.empty()) {
        QPDFObjectHandle h = std::move(stack.back());
        stack.pop_back();
        if (h.isIndirect()) {
            const QPDFObjGen og = h.getObjGen();
            if (!seen.insert(og).second) continue;
            if (unread.count(og)) {
                found.insert(og);
                continue;
            }
        }
        if (h.isStream()) h = h.getDict();
        if (h.isArray()) {
            for (int i = h.getArrayNItems(); i-- > 0;) stack.push_back(h.getArrayItem(i));
        } else if (h.isDictionary()) {
            // (The entries as they are: the key list leaves out those whose value is null.)
            for (auto& entry : h.getDictAsMap()) stack.push_back(entry.second);
        }
    }
    for (const QPDFObjGen& og : found) {
        const bool known = std::any_of(unreadObjects.begin(), unreadObjects.end(), [&](const GAUnreadObject& u) {
            return u.number == og.getObj() && u.generation == og.getGen();
        });
        if (!known) unreadObjects.push_back({og.getObj(), og.getGen(), *unread[og]});
    }
}

GADoc::GADoc() = default;

GADoc::GADoc(const GPathName& path, const GString& password) {
    Open(path, password);
}

void GADoc::Adopt(std::shared_ptr<GADocData> data) {
    Register(data);
    fData = std::move(data);
}

void GADoc::Open() {
    auto data = NewData();
    try {
        data->qpdf->emptyPDF();
        // A new document starts as PDF 1.4, the oldest version with everything we write.
        data->minimumVersion = "1.4";
    } catch (...) {
        GADocioRethrow();
    }
    Adopt(std::move(data));
}

namespace {
// The location documents opened now stand at (GADocLocation).
thread_local GPathName tOpenLocation;
}  // namespace

GADocLocation::GADocLocation(const GPathName& location) : fPrevious(tOpenLocation) {
    tOpenLocation = location;
}

GADocLocation::~GADocLocation() {
    tOpenLocation = fPrevious;
}

GPathName GADocLocation::Of(const GADoc& doc) {
    if (!doc.IsValid()) return GPathName();
    const auto it = Registry().find(&doc.GetQPDF());
    const std::shared_ptr<GADocData> data = it == Registry().end() ? nullptr : it->second.lock();
    if (!data) return doc.GetPathName();
    return data->location.IsEmpty() ? data->path : data->location;
}

void GADoc::Open(const GPathName& path, const GString& password, OpenUse use) {
    const GPathName location = tOpenLocation;
    const GString name = location.IsEmpty() ? path.GetNativeString() : location.GetNativeString();
    const std::string native = path.GetNativePath();
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw GException(kGErrFileNotFound, std::vector<GString>{name});
    // The header is looked at with a plain read: no stream of the C++ library is set up (and
    // its locale and buffer faulted in) for a kilobyte.
    std::string head(1024, '\0');
    {
        const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw GException(kGErrFileRead, std::vector<GString>{name});
        size_t got = 0;
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        ::close(fd);
        head.resize(got);
        if (!HasPDFHeader(head)) throw GException(kGAErrNotPDF, {name, GString("no PDF header")});
    }
    const std::string pw = password.GetUTF8();
    const bool probed = ProbeBeforeOpen(name, [&] { return ReadFileData(path, pw, name); });
    auto data = ReadFileData(path, pw, name, probed, use == kOpenToEdit);
    data->openPassword = pw;
    data->binaryHeaderComment = GAHasBinaryHeaderComment(head);
    data->location = location;
    Adopt(std::move(data));
}

void GADoc::OpenFromMemory(const GBuffer& bytes, const GString& description, const GString& password) {
    if (!HasPDFHeader(bytes.Str().substr(0, 1024)))
        throw GException(kGAErrNotPDF, {description, GString("no PDF header")});
    const std::string pw = password.GetUTF8();
    ProbeBeforeOpen(description, [&] { return ReadMemoryData(bytes, pw, description); });
    auto data = ReadMemoryData(bytes, pw, description);
    data->openPassword = pw;
    data->binaryHeaderComment = GAHasBinaryHeaderComment(bytes.Str().substr(0, 1024));
    Adopt(std::move(data));
}

void GADoc::Close() {
    if (!fData || !fData->qpdf) return;
    GADocGoingAwayMessage message{*this};
    GSignalBase::GetSignal(GADocMessage::kGoingAway).Notify(GADocMessage::kGoingAway, &message);
    if (!fData->qpdf) return;  // an observer closed it already
    Unregister(fData->qpdf.get());
    // Objects still held elsewhere keep the qpdf document alive only as far as qpdf
    // allows; using them after Close raises errors, never touches freed memory.
    fData->qpdf.reset();
    fData->memory.reset();
    fData->fileKey.reset();
    fData->savedKey.reset();
    fData->dirty = false;
}

bool GADoc::IsValid() const {
    return fData && fData->qpdf;
}

GADocData& GADoc::Data() const {
    if (!IsValid()) throw GException(kGAErrNoDocument);
    return *fData;
}

QPDF& GADoc::GetQPDF() const {
    return *Data().qpdf;
}

long GADoc::GetID() const {
    return fData ? fData->id : 0;
}

GADoc GADoc::FromQPDF(const QPDF* qpdf) {
    if (!qpdf) return GADoc();
    std::lock_guard<std::mutex> lock(gRegistryLock);
    auto it = Registry().find(qpdf);
    if (it == Registry().end()) return GADoc();
    return GADoc(it->second.lock());
}

GPathName GADoc::GetPathName() const {
    return fData ? fData->path : GPathName();
}

bool GADoc::IsDirty() const {
    return IsValid() && fData->dirty;
}

void GADoc::SetDirty(bool dirty) const {
    if (fData) fData->dirty = dirty;
}

bool GADoc::IsRepairedOnOpen() const {
    return fData && fData->repaired;
}

std::vector<GString> GADoc::GetWarnings() const {
    if (!fData) return {};
    fData->CollectWarnings();
    return fData->warnings;
}

bool GADoc::IsEncrypted() const {
    return GADocioGuard([&] { return Data().qpdf->isEncrypted(); });
}

uint32_t GADoc::GetPermissions() const {
    return GADocioGuard([&]() -> uint32_t {
        QPDF& q = *Data().qpdf;
        const uint32_t all = kGAPermPrint | kGAPermModify | kGAPermCopy | kGAPermAnnotate | kGAPermFullAccess;
        if (!q.isEncrypted() || q.ownerPasswordMatched() || fData->ownerAuthorized) return all;
        uint32_t bits = 0;
        if (q.allowPrintLowRes()) bits |= kGAPermPrint;
        if (q.allowModifyOther()) bits |= kGAPermModify;
        if (q.allowExtractAll()) bits |= kGAPermCopy;
        if (q.allowModifyAnnotation()) bits |= kGAPermAnnotate;
        return bits;
    });
}

bool GADoc::Authorize(const GString& password) {
    GADocData& d = Data();
    if (!d.qpdf->isEncrypted()) return true;
    if (d.path.IsEmpty() && !d.memory) return false;
    // Check the password on a second reading of the file; the open document stays as it
    // is so that objects already handed out remain valid.
    try {
        QPDF probe;
        probe.setSuppressWarnings(true);
        const std::string pw = password.GetUTF8();
        if (d.memory)
            probe.processMemoryFile(d.description.GetUTF8().c_str(), d.memory->data(), d.memory->size(), pw.c_str());
        else
            probe.processFile(d.path.GetNativePath().c_str(), pw.c_str());
        if (probe.ownerPasswordMatched()) d.ownerAuthorized = true;
        return true;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) return false;
        GADocioRethrow(kGAErrOpen, {d.description});
    } catch (...) {
        GADocioRethrow(kGAErrOpen, {d.description});
    }
}

GADict GADoc::GetCatalog() const {
    return GADocioGuard([&] { return GADict(GAObject(*this, Data().qpdf->getRoot())); });
}

GADict GADoc::GetTrailer() const {
    return GADocioGuard([&] { return GADict(GAObject(*this, Data().qpdf->getTrailer())); });
}

GADict GADoc::GetInfo(bool create) const {
    return GADocioGuard([&] {
        QPDF& q = *Data().qpdf;
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (info.isDictionary()) return GADict(GAObject(*this, info));
        if (!create) return GADict();
        info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
        SetDirty();
        return GADict(GAObject(*this, info));
    });
}

GBuffer GADoc::GetPDFVersion() const {
    return GADocioGuard([&] {
        if (!fData->forcedVersion.IsEmpty()) return fData->forcedVersion;
        GBuffer v(Data().qpdf->getPDFVersion());
        if (!fData->minimumVersion.IsEmpty() && v.GetReal() < fData->minimumVersion.GetReal())
            v = fData->minimumVersion;
        return v;
    });
}

void GADoc::SetMinimumPDFVersion(const GBuffer& version) const {
    GADocData& d = Data();
    if (d.minimumVersion.IsEmpty() || d.minimumVersion.GetReal() < version.GetReal()) {
        d.minimumVersion = version;
        d.dirty = true;
    }
    if (!d.forcedVersion.IsEmpty() && d.forcedVersion.GetReal() < version.GetReal()) {
        d.forcedVersion = version;
        d.dirty = true;
    }
}

void GADoc::ForcePDFVersion(const GBuffer& version) const {
    GADocData& d = Data();
    d.forcedVersion = version;
    d.minimumVersion = GBuffer();
    d.dirty = true;
}

void GADoc::SetObjectStreamsOnSave(long mode) const {
    GADocData& d = Data();
    d.objectStreamsOnSave = mode;
    d.dirty = true;
}

long GADoc::GetObjectStreamsOnSave() const {
    return Data().objectStreamsOnSave;
}

namespace {
// The shared state of an open document, found through the library's document.
std::shared_ptr<GADocData> DataOf(const GADoc& doc) {
    if (!doc.IsValid()) throw GException(kGAErrNoDocument);
    std::lock_guard<std::mutex> lock(gRegistryLock);
    auto it = Registry().find(&doc.GetQPDF());
    std::shared_ptr<GADocData> data = it == Registry().end() ? nullptr : it->second.lock();
    if (!data) throw GException(kGAErrNoDocument);
    return data;
}
}  // namespace

void GASetKeepsFileOnSave(const GADoc& doc, bool keep) {
    DataOf(doc)->keepsFileOnSave = keep;
}

bool GAKeepsFileOnSave(const GADoc& doc) {
    return doc.IsValid() && DataOf(doc)->keepsFileOnSave;
}

std::shared_ptr<const GADocOpenState> GAGetOpenState(const GADoc& doc) {
    return doc.IsValid() ? DataOf(doc)->openState : nullptr;
}

std::shared_ptr<const GADocFileKey> GAGetFileKey(const GADoc& doc) {
    return doc.IsValid() ? DataOf(doc)->fileKey : nullptr;
}

void GASetSavedAnew(const GADoc& doc, bool anew) {
    GADocData& data = *DataOf(doc);
    data.savedAnew = anew;
    // What the objects read as at open serves only a save that keeps the file's bytes; a
    // document written anew drops it (a later save that keeps them compares with the file).
    if (anew) data.openState.reset();
}

bool GAIsSavedAnew(const GADoc& doc) {
    return doc.IsValid() && DataOf(doc)->savedAnew;
}

void GASetBinaryCommentOnSave(const GADoc& doc, bool binary) {
    GADocData& d = *DataOf(doc);
    if (d.binaryCommentOnSave == binary) return;
    d.binaryCommentOnSave = binary;
    d.dirty = true;
}

bool GAWritesBinaryComment(const GADoc& doc) {
    if (!doc.IsValid()) return false;
    const GADocData& d = *DataOf(doc);
    return !d.asciiOnSave && (d.binaryHeaderComment || d.binaryCommentOnSave);
}

bool GAIsCrossReferenceRebuilt(const GADoc& doc) {
    return doc.IsValid() && DataOf(doc)->xrefRebuilt;
}

std::vector<GAUnreadObject> GAGetUnreadObjects(const GADoc& doc) {
    if (!doc.IsValid()) return {};
    std::vector<GAUnreadObject> unread = DataOf(doc)->unreadObjects;
    std::sort(unread.begin(), unread.end(), [](const GAUnreadObject& a, const GAUnreadObject& b) {
        return a.number != b.number ? a.number < b.number : a.generation < b.generation;
    });
    return unread;
}

std::string GAGetStructureGuess(const GADoc& doc) {
    return doc.IsValid() ? DataOf(doc)->structureGuess : std::string();
}

long GAGetExpectedPageCount(const GADoc& doc) {
    if (!doc.IsValid()) return 0;
    const GADocData& d = *DataOf(doc);
    return std::max(0L, d.inputPages - d.pagesRemoved);
}

void GANotePageRemoved(const GADoc& doc) {
    if (doc.IsValid()) ++DataOf(doc)->pagesRemoved;
}

GString GAPageTreeRepair(const GADoc& doc) {
    if (!doc.IsValid()) return GString();
    for (const GString& warning : DataOf(doc)->warnings)
        if (warning.GetUTF8().rfind(kPageTreeRepaired, 0) == 0) return warning;
    return GString();
}

GString GAOpenRepairs(const GADoc& doc, size_t most) {
    if (!doc.IsValid()) return GString();
    const GADocData& d = *DataOf(doc);
    std::set<QPDFObjGen> unread;
    for (const GAUnreadObject& u : d.unreadObjects) unread.insert(QPDFObjGen(u.number, u.generation));
    std::vector<const std::string*> said;
    for (const auto& [og, remark] : d.damageRemarks) {
        // An object that could not be read has a finding of its own.
        if (unread.count(og)) continue;
        if (std::none_of(said.begin(), said.end(), [&](const std::string* s) { return *s == remark; }))
            said.push_back(&remark);
    }
    std::string text;
    for (size_t i = 0; i < said.size() && i < most; ++i) text += (i ? "; " : "") + *said[i];
    if (said.size() > most) text += "; and " + std::to_string(said.size() - most) + " more";
    return GString(text);
}

bool GAIsDamageWarning(const std::string& warning) {
    // Remarks of the PDF library that say nothing about damage: a trailer /Size that counts
    // a cross-reference stream its own /Index leaves out is right, also when the library
    // finds no higher object than the one before it.
    static const char* const kRemarks[] = {"is not one plus the highest object number"};
    for (const char* remark : kRemarks)
        if (warning.find(remark) != std::string::npos) return false;
    return true;
}

void GAFileDigest::FillOnSave(const GADoc& doc, const std::string& key) {
    DataOf(doc)->fillsFileDigest = true;
    DataOf(doc)->fileDigestKey = key;
}

bool GAFileDigest::FillsOnSave(const GADoc& doc) {
    return doc.IsValid() && DataOf(doc)->fillsFileDigest;
}

void GADoc::SetASCIIOnSave(bool ascii) const {
    GADocData& d = Data();
    if (d.asciiOnSave == ascii) return;
    d.asciiOnSave = ascii;
    d.dirty = true;
}

bool GADoc::GetASCIIOnSave() const {
    return Data().asciiOnSave;
}

GAObject GADoc::GetObject(int objNum, int genNum) const {
    return GADocioGuard([&] {
        GADocData& d = Data();
        const size_t before = d.qpdf->numWarnings();
        QPDFObjectHandle h = d.qpdf->getObjectByID(objNum, genNum);
        if (h.isNull() && d.qpdf->numWarnings() > before) {
            // Read now for the first time, and not readable: the reader that asked for it
            // learns of it as of the objects the open could not read.
            d.CollectWarnings();
            const auto warned = d.warnedObjects.find(QPDFObjGen(objNum, genNum));
            if (warned != d.warnedObjects.end() &&
                std::none_of(d.unreadObjects.begin(), d.unreadObjects.end(), [&](const GAUnreadObject& u) {
                    return u.number == objNum && u.generation == genNum;
                }))
                d.unreadObjects.push_back({objNum, genNum, warned->second});
        }
        return GAObject(*this, h);
    });
}

std::vector<GAObject> GADoc::GetAllObjects() const {
    return GADocioGuard([&] {
        std::vector<GAObject> result;
        for (auto& h : Data().qpdf->getAllObjects()) result.emplace_back(*this, h);
        return result;
    });
}

size_t GADoc::GetObjectCount() const {
    return GADocioGuard([&] { return Data().qpdf->getObjectCount(); });
}

namespace {
// The save is written to a new file beside the target and renamed onto it: a reader of
// the target never sees half a file, and a link planted at the target is replaced, not
// followed. The file has a short name of its own (a long target name stays valid) and the
// permissions of an ordinary new file. It stays open from its making to its placing:
// every writer and the read-back reach it through its descriptor ("/proc/self/fd/N"),
// never through its name, so whatever another party puts at that name in the meantime is
// neither written nor checked, and what is renamed onto the target is compared with the
// file written (device and inode).
class SaveFile {
public:
    explicit SaveFile(const std::filesystem::path& target) : fTarget(target) {
        try {
            fName = GFileSystemBase::CreateFileBeside(GPathName(target), &fFd).GetNativePath();
        } catch (const GException&) {
            throw GException(kGAErrSave,
                             {GString(target.string()), GString("no temporary file can be made beside it")});
        }
        fPath = "/proc/self/fd/" + std::to_string(fFd);
        GTestPause("save-temp", target.string(), {fName});
    }
    ~SaveFile() {
        if (!fPlaced && IsOurs(fName)) ::unlink(fName.c_str());
        if (fFd >= 0) ::close(fFd);
    }
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Where writers and readers open the file: the descriptor's own entry.
    const std::string& Path() const { return fPath; }

    // Renames the file onto the target. When what the rename put there is not the file
    // written (its name was taken over meanwhile), that entry goes and the written data
    // are put in place again through a new file of the same kind.
    void PlaceOnTarget() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (::rename(fName.c_str(), fTarget.c_str()) != 0)
                throw GException(kGAErrSave, {GString(fTarget.string()), GString(std::strerror(errno))});
            if (IsOurs(fTarget.string())) {
                fPlaced = true;
                return;
            }
            ::unlink(fTarget.c_str());
            int fd = -1;
            const std::string name = GFileSystemBase::CreateFileBeside(GPathName(fTarget), &fd).GetNativePath();
            // The written file is read through its descriptor's entry (it was opened for
            // writing only).
            const int reader = ::open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
            try {
                if (reader < 0) throw std::runtime_error("the written file cannot be read");
                GFileSystemBase::CopyFileData(reader, fd);
                ::close(reader);
            } catch (const std::exception&) {
                if (reader >= 0) ::close(reader);
                ::close(fd);
                ::unlink(name.c_str());
                throw GException(kGAErrSave, {GString(fTarget.string()), GString("the written file cannot be copied")});
            }
            ::close(fFd);
            fFd = fd;
            fName = name;
        }
        throw GException(kGAErrSave,
                         {GString(fTarget.string()), GString("the written file was replaced while it was placed")});
    }

private:
    bool IsOurs(const std::string& name) const {
        struct stat mine {}, there{};
        return fFd >= 0 && ::fstat(fFd, &mine) == 0 && ::lstat(name.c_str(), &there) == 0 &&
               mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }
    std::filesystem::path fTarget;
    std::string fName;
    std::string fPath;
    int fFd = -1;
    bool fPlaced = false;
};

// The writer copies the encryption of the document from its encryption dictionary, taking
// the key length from /Length. Where /Length is missing or odd (readers fall back to a
// default or round it), the copy would get another key than the data were read with and
// its streams would no longer decrypt: give the dictionary the length of the key the
// document was really read with.
void MendEncryptionKeyLength(QPDF& q) {
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
    if (!q.isEncrypted(R, P, V, stream, string, file) || V < 2) return;
    QPDFObjectHandle encrypt = q.getTrailer().getKey("/Encrypt");
    if (!encrypt.isDictionary()) return;
    const long long bits = static_cast<long long>(q.getEncryptionKey().size()) * 8;
    if (bits == 0) return;
    QPDFObjectHandle length = encrypt.getKey("/Length");
    if (length.isInteger() && length.getIntValue() == bits) return;
    encrypt.replaceKey("/Length", QPDFObjectHandle::newInteger(bits));
}

// Under RC4 and 128-bit AES encryption (revisions 2 to 4) the file key depends on the first
// element of /ID (an empty string without /ID). The writer copies the encryption with the
// document's current /ID, so after a fix gave the document a new identifier the copy's data
// would be encrypted with another key than its /U entry confirms, and no password would open
// the output. Recompute /U for the key of the new identifier (ISO 32000-1, 7.6.3.4,
// algorithms 4 and 5); /O depends on the passwords only and stays.
void MendEncryptionForID(QPDF& q) {
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
    if (!q.isEncrypted(R, P, V, stream, string, file) || V >= 5 || R < 2 || R > 4) return;
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    if (!encrypt.isDictionary() || !encrypt.getKey("/O").isString()) return;
    QPDFObjectHandle id = trailer.getKey("/ID");
    const std::string id1 = id.isArray() && id.getArrayNItems() > 0 && id.getArrayItem(0).isString()
                                ? id.getArrayItem(0).getStringValue()
                                : std::string();
    const std::string oldKey = q.getEncryptionKey();
    QPDFObjectHandle metadata = encrypt.getKey("/EncryptMetadata");
    const QPDF::EncryptionData data(V, R, static_cast<int>(oldKey.size()), P, encrypt.getKey("/O").getStringValue(),
                                    std::string(), "", "", "", id1, !metadata.isBool() || metadata.getBoolValue());
    const std::string key = QPDF::compute_encryption_key(q.getPaddedUserPassword(), data);
    if (key == oldKey) return;
    const std::string u = GAUserEntryOfKey(key, R, id1);
    encrypt.replaceKey("/U", QPDFObjectHandle::newString(u));
}

// With the compression kept, the writer must not filter streams anew: streams that have
// filters pass with their bytes as they are (the writer would decode stacked filters in
// full, outside the decoding limits, and compress them again), and streams without a filter
// whose data are still those of the input stay without one. Streams a change replaced or
// added without a filter get Flate as before. The input is read a second time to compare;
// when it cannot be, unfiltered streams are compressed as before. Restores the streams' own
// setting when it goes.
class KeepUnchangedStreams {
public:
    KeepUnchangedStreams(const GADocData& d, const GADocSaveParams& p) {
        if (p.GetCompression() != GADocSaveParams::kCompressionPreserve) return;
        std::vector<QPDFObjectHandle> candidates;
        for (auto& h : d.qpdf->getAllObjects()) {
            if (!h.isStream() || !h.getFilterOnWrite()) continue;
            if (HasFilter(h)) {
                h.setFilterOnWrite(false);
                fKept.push_back(h);
            } else {
                candidates.push_back(h);
            }
        }
        if (candidates.empty() || (d.path.IsEmpty() && !d.memory)) return;
        try {
            // Read with the document's key where the file is still the one it was read from.
            const std::unique_ptr<QPDF> input =
                GADocFileKey::Read(d.fileKey.get(), d.openPassword, [&](QPDF& reader, const char* password) {
                    if (d.memory)
                        reader.processMemoryFile(d.description.GetUTF8().c_str(), d.memory->data(), d.memory->size(),
                                                 password);
                    else
                        GAReadFile(reader, d.path.GetNativePath(), password);
                });
            for (auto& h : candidates) {
                QPDFObjectHandle original = input->getObjectByObjGen(h.getObjGen());
                if (!original.isStream() || HasFilter(original)) continue;
                const auto before = original.getRawStreamData();
                const auto now = h.getRawStreamData();
                // (An empty buffer may hold no memory at all: only bytes are compared.)
                if (before->getSize() != now->getSize() ||
                    (now->getSize() != 0 && std::memcmp(before->getBuffer(), now->getBuffer(), now->getSize()) != 0))
                    continue;
                h.setFilterOnWrite(false);
                fKept.push_back(h);
            }
        } catch (...) {
            // The input cannot be compared: the writer compresses as it always did.
        }
    }
    ~KeepUnchangedStreams() {
        for (auto& h : fKept) h.setFilterOnWrite(true);
    }
    // The streams the writer writes with their data as they are.
    std::set<QPDFObjGen> Kept() const {
        std::set<QPDFObjGen> kept;
        for (const auto& h : fKept) kept.insert(h.getObjGen());
        return kept;
    }

private:
    static bool HasFilter(QPDFObjectHandle stream) {
        QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
        return !filter.isNull() && !(filter.isArray() && filter.getArrayNItems() == 0);
    }
    std::vector<QPDFObjectHandle> fKept;
};

// Whether the file holds the bytes, read in pieces (the written file need not fit in memory).
bool FileContains(const std::string& file, const std::string& needle) {
    std::ifstream in(file, std::ios::binary);
    std::string window;
    // Read in pieces that are not cleared first: most saved files are a fraction of a
    // megabyte, which a cleared megabyte made the process take fresh memory for.
    constexpr size_t kPiece = 64u << 10;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    while (in) {
        in.read(piece.get(), static_cast<std::streamsize>(kPiece));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        window.append(piece.get(), got);
        if (window.find(needle) != std::string::npos) return true;
        window.erase(0, window.size() - std::min(window.size(), needle.size() - 1));
    }
    return false;
}

// The second /ID string the writer makes when it writes to a pipeline comes from the time in
// seconds and the information entries only: two files with the same entries saved within one
// second would share it. It is replaced in the written file, in place (the same number of
// hex digits, so no offset moves), by the digest of fresh random bytes, the writer's value,
// the file's size and its name. The first string stays where it is the input's permanent
// identifier or feeds the encryption key; where the writer made both strings from nothing
// (no identifier before, no encryption) the first is replaced by the same value.
// False when the trailer's /ID was not found where the end of the file says it is.
bool GiveSavedFileAnIDOfItsOwn(const std::string& path, bool replaceFirst) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0) return false;
    auto readAt = [&](std::streamoff at, std::streamoff length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        file.seekg(at);
        file.read(bytes.data(), length);
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
        file.clear();
        return bytes;
    };
    constexpr std::streamoff kWindow = 8192;
    const std::streamoff tailStart = std::max<std::streamoff>(0, size - kWindow);
    const std::string tail = readAt(tailStart, size - tailStart);
    const size_t startxref = tail.rfind("startxref");
    if (startxref == std::string::npos) return false;
    const long long xref = std::atoll(tail.c_str() + startxref + 9);
    if (xref <= 0 || xref >= size) return false;

    // "/ID [<hex><hex>]" as the writer writes it; the position of the second hex string.
    auto parse = [](const std::string& bytes, size_t at, size_t& second, size_t& length, std::string& first) {
        const std::string lead = "/ID [<";
        if (bytes.compare(at, lead.size(), lead) != 0) return false;
        size_t i = at + lead.size();
        const size_t firstAt = i;
        while (i < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[i]))) ++i;
        if (i + 1 >= bytes.size() || bytes[i] != '>' || bytes[i + 1] != '<') return false;
        first = bytes.substr(firstAt, i - firstAt);
        second = i + 2;
        i = second;
        while (i < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[i]))) ++i;
        if (i + 1 >= bytes.size() || bytes[i] != '>' || bytes[i + 1] != ']') return false;
        length = i - second;
        return length == 32;
    };
    std::streamoff base = 0;
    std::string window;
    size_t at = std::string::npos;
    // A cross-reference table: the trailer follows it at the end of the file.
    const size_t trailer = tail.rfind("trailer");
    if (trailer != std::string::npos && trailer < startxref) {
        at = tail.find("/ID [<", trailer);
        if (at > startxref) at = std::string::npos;
        base = tailStart;
        window = tail;
    }
    // A cross-reference stream: /ID is in its dictionary, before its data.
    if (at == std::string::npos) {
        window = readAt(xref, std::min<std::streamoff>(kWindow, size - xref));
        base = xref;
        const size_t data = window.find("stream");
        at = window.find("/ID [<");
        if (data == std::string::npos || at > data) at = std::string::npos;
    }
    size_t second = 0, length = 0;
    std::string first;
    if (at == std::string::npos || !parse(window, at, second, length, first)) return false;
    const std::string old = window.substr(second, length);

    unsigned char fresh[16];
    QUtil::initializeWithRandomBytes(fresh, sizeof fresh);
    std::string seed(reinterpret_cast<const char*>(fresh), sizeof fresh);
    seed += ":" + old + ":" + std::to_string(size) + ":" + path;
    auto md5 = QPDFCryptoProvider::getImpl();
    md5->MD5_init();
    md5->MD5_update(reinterpret_cast<const unsigned char*>(seed.data()), seed.size());
    md5->MD5_finalize();
    unsigned char digest[16];
    md5->MD5_digest(digest);
    std::string hex;
    static const char kDigits[] = "0123456789abcdef";
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    file.seekp(base + static_cast<std::streamoff>(second));
    file.write(hex.data(), static_cast<std::streamsize>(hex.size()));
    if (replaceFirst && first == old) {
        file.seekp(base + static_cast<std::streamoff>(at + 6));
        file.write(hex.data(), static_cast<std::streamsize>(hex.size()));
    }
    file.flush();
    return static_cast<bool>(file);
}

// The writer's output: the bytes go on to the file, and the pieces are watched for a
// sequence of bytes (also where it spans two pieces), so that the written file need not be
// read again to learn whether it holds them.
class WatchedOutput : public Pipeline {
public:
    WatchedOutput(const std::string& path, std::string needle)
        : Pipeline("saved file", nullptr), fNeedle(std::move(needle)), fBuffer(new char[kBufferSize]) {
        if (fNeedle.empty() || fNeedle.size() > sizeof fTail + 1) throw std::logic_error("no sequence to watch for");
        // The file was made empty for the save: it is opened without being cut to nothing
        // (a file system that sees a file cut to nothing writes it out when it is closed),
        // and cut only when it holds bytes after all.
        int fd;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
            if (fd >= 0) ::close(fd);
            throw std::runtime_error("the file cannot be written");
        }
        fFD = fd;
    }
    ~WatchedOutput() override {
        if (fFD >= 0) ::close(fFD);
    }
    WatchedOutput(const WatchedOutput&) = delete;
    WatchedOutput& operator=(const WatchedOutput&) = delete;

    // The writer hands over many small pieces (its tokens) and the large data of streams:
    // the small ones gather in a buffer of our own, large ones go to the file at once. The
    // bytes are watched as they go to the file.
    void write(unsigned char const* data, size_t len) override {
        if (len == 0) return;
        const char* bytes = reinterpret_cast<const char*>(data);
        if (len <= kBufferSize - fUsed) {
            std::memcpy(fBuffer.get() + fUsed, bytes, len);
            fUsed += len;
            return;
        }
        if (!Flush()) WriteFailed();
        if (len < kBufferSize) {
            std::memcpy(fBuffer.get(), bytes, len);
            fUsed = len;
            return;
        }
        if (!fFound) Watch(bytes, len);
        if (!WriteAll(bytes, len)) WriteFailed();
    }
    // A failure to write what is buffered shows when the file is closed.
    void finish() override {
        if (!Flush()) fFailed = true;
    }
    // Writes what is buffered and closes the file.
    void Close() {
        const bool flushed = fFD >= 0 && Flush();
        const int fd = fFD;
        fFD = -1;
        if (fd < 0 || !flushed || fFailed || ::close(fd) != 0) throw std::runtime_error("the file cannot be written");
    }
    bool Found() const { return fFound; }

private:
    static constexpr size_t kBufferSize = 16 * 1024;

    // A failed write raises what the library's file output raised.
    [[noreturn]] void WriteFailed() {
        throw std::runtime_error(std::string("saved file: Pl_StdioFile::write: ") + std::strerror(errno));
    }
    bool WriteAll(const char* data, size_t len) {
        while (len > 0) {
            const ssize_t put = ::write(fFD, data, len);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            data += put;
            len -= static_cast<size_t>(put);
        }
        return true;
    }
    bool Flush() {
        const size_t used = fUsed;
        fUsed = 0;
        if (used > 0 && !fFound) Watch(fBuffer.get(), used);
        return used == 0 || WriteAll(fBuffer.get(), used);
    }
    // Whether the bytes hold the sequence. Its first byte (a CR) is rare in what is written,
    // mostly compressed data: it is looked for alone, the rest compared only where it is.
    bool Holds(const char* data, size_t len) const {
        const size_t size = fNeedle.size();
        if (len < size) return false;
        const char* const end = data + (len - size + 1);  // past the last place the sequence may start
        for (const char* at = data; at < end; ++at) {
            at = static_cast<const char*>(std::memchr(at, fNeedle[0], size_t(end - at)));
            if (!at) return false;
            if (std::memcmp(at + 1, fNeedle.data() + 1, size - 1) == 0) return true;
        }
        return false;
    }
    void Watch(const char* data, size_t len) {
        const size_t keep = fNeedle.size() - 1;
        // Where the sequence starts in the bytes kept from the pieces before.
        if (fTailLength > 0) {
            char joint[2 * sizeof fTail];
            const size_t more = std::min(len, keep);
            std::memcpy(joint, fTail, fTailLength);
            std::memcpy(joint + fTailLength, data, more);
            if (Holds(joint, fTailLength + more)) fFound = true;
        }
        if (!fFound && Holds(data, len)) fFound = true;
        if (len >= keep) {
            std::memcpy(fTail, data + len - keep, keep);
            fTailLength = keep;
        } else {
            const size_t total = fTailLength + len;
            const size_t drop = total > keep ? total - keep : 0;
            std::memmove(fTail, fTail + drop, fTailLength - drop);
            std::memcpy(fTail + fTailLength - drop, data, len);
            fTailLength = total - drop;
        }
    }
    std::string fNeedle;
    char fTail[16];  // the last bytes written, fewer than the sequence has
    size_t fTailLength = 0;
    bool fFound = false;
    bool fFailed = false;
    int fFD = -1;
    std::unique_ptr<char[]> fBuffer;
    size_t fUsed = 0;
};

void ConfigureWriter(QPDFWriter& w, const GADocSaveParams& p, const GBuffer& minimumVersion,
                     const GBuffer& forcedVersion, bool encryptedOutput, long objectStreamsOnSave) {
    const long objectStreams =
        p.GetObjectStreams() == GADocSaveParams::kObjectStreamsPreserve ? objectStreamsOnSave : p.GetObjectStreams();
    switch (objectStreams) {
        case GADocSaveParams::kObjectStreamsDisable:
            w.setObjectStreamMode(qpdf_o_disable);
            break;
        case GADocSaveParams::kObjectStreamsGenerate:
            w.setObjectStreamMode(qpdf_o_generate);
            break;
        default:
            w.setObjectStreamMode(qpdf_o_preserve);
            break;
    }
    switch (p.GetCompression()) {
        case GADocSaveParams::kCompressionCompress:
            w.setCompressStreams(true);
            w.setDecodeLevel(qpdf_dl_generalized);
            break;
        case GADocSaveParams::kCompressionUncompress:
            w.setCompressStreams(false);
            w.setDecodeLevel(qpdf_dl_generalized);
            break;
        default:
            // Streams pass as they are; only streams whose data were replaced without a filter
            // get Flate (see KeepUnchangedStreams).
            w.setCompressStreams(true);
            w.setDecodeLevel(qpdf_dl_none);
            break;
    }
    if (!forcedVersion.IsEmpty()) {
        // The writer drops encryption a forced version cannot carry; an encrypted output
        // keeps its encryption and takes the version as a minimum instead.
        if (encryptedOutput)
            w.setMinimumPDFVersion(forcedVersion.Str());
        else
            w.forcePDFVersion(forcedVersion.Str());
    } else if (!minimumVersion.IsEmpty()) {
        w.setMinimumPDFVersion(minimumVersion.Str());
    }
    // An EOL of its own before every endstream keyword, so that /Length counts exactly the
    // data also where they end with a line feed (as the PDF/A file-structure rules ask).
    w.setNewlineBeforeEndstream(true);
    if (p.GetDeterministicID()) w.setDeterministicID(true);
    if (p.GetRemoveSecurity()) w.setPreserveEncryption(false);
    if (p.HasNewEncryption()) {
        const auto& e = p.GetNewEncryptionParams();
        const std::string user = p.GetNewUserPassword().GetUTF8();
        const std::string owner = p.GetNewOwnerPassword().GetUTF8();
        const bool assemble = e.GetChanges() >= GADocEncryptionParams::kChangesAssembly;
        const bool forms = e.GetChanges() >= GADocEncryptionParams::kChangesFormFill;
        const bool annotate = e.GetChanges() >= GADocEncryptionParams::kChangesAnnotate;
        const bool other = e.GetChanges() >= GADocEncryptionParams::kChangesAll;
        const qpdf_r3_print_e print = e.GetPrint() == GADocEncryptionParams::kPrintNone     ? qpdf_r3p_none
                                      : e.GetPrint() == GADocEncryptionParams::kPrintLowRes ? qpdf_r3p_low
                                                                                            : qpdf_r3p_full;
        if (e.GetType() == GADocEncryptionParams::kAES128) {
            w.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), true, e.GetGeneral(), assemble, annotate,
                                                forms, other, print, e.GetMetadata(), true);
        } else {
            w.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, e.GetGeneral(), assemble, annotate, forms,
                                        other, print, e.GetMetadata());
        }
    }
}
}  // namespace

namespace {
// True when a default save may keep the bytes of the document's file: a document whose
// run edited nothing (SetKeepsFileOnSave), from a file read as it is (no repair, no
// encryption) that marks itself binary (a file without the mark is written as 7-bit text
// in full), saved without anything that changes the whole file (version, 7-bit text,
// object streams, compression, encryption).
bool KeepsInputBytes(const GADocData& d, const GADocSaveParams& p) {
    return p.GetSaveMode() == GADocSaveParams::kSaveDefault && d.keepsFileOnSave && !d.path.IsEmpty() && !d.memory &&
           !d.repaired && d.binaryHeaderComment && !d.qpdf->isEncrypted() && d.minimumVersion.IsEmpty() &&
           d.forcedVersion.IsEmpty() && !d.asciiOnSave &&
           d.objectStreamsOnSave == GADocSaveParams::kObjectStreamsPreserve &&
           p.GetObjectStreams() == GADocSaveParams::kObjectStreamsPreserve &&
           p.GetCompression() == GADocSaveParams::kCompressionPreserve && !p.HasNewEncryption() &&
           !p.GetRemoveSecurity() && !p.GetDeterministicID();
}
}  // namespace

void GADoc::Save(const GADocSaveParams& params) const {
    GADocData& d = Data();
    GPathName target = params.GetPathName().IsEmpty() ? d.path : params.GetPathName();
    if (target.IsEmpty()) throw GException(kGAErrSave, {GString(""), GString("no file name")});
    const GString targetName = target.GetNativeString();
    std::error_code ec;
    if (!d.path.IsEmpty() && std::filesystem::exists(target.Path(), ec) &&
        std::filesystem::equivalent(target.Path(), d.path.Path(), ec) && !params.GetAllowOverwriteInput())
        throw GException(kGAErrSaveOverInput, std::vector<GString>{targetName});

    // Every page the input's page tree shows is written, or nothing is: a page whose object
    // could not be read (or that got lost otherwise) is not dropped without a word.
    const long expectedPages = std::max(0L, d.inputPages - d.pagesRemoved);
    if (expectedPages > 0) {
        const long pages = GADocioGuard([&] { return static_cast<long>(d.qpdf->getAllPages().size()); });
        if (pages < expectedPages)
            throw GException(kGAErrSave, {targetName, GString(("it would hold " + std::to_string(pages) + " of the " +
                                                               std::to_string(expectedPages) +
                                                               " pages its input's page tree shows")
                                                                  .c_str())});
    }

    GADocWillSaveMessage willSave{*this, target};
    GSignalBase::GetSignal(GADocMessage::kWillSave).Notify(GADocMessage::kWillSave, &willSave);
    GADocDidSaveMessage didSave{*this, target, 0};
    std::unique_ptr<SaveFile> file;
    std::string readPassword;
    // A file saved with the document's encryption is read back with its key (where it is
    // the file's: see GADocFileKey).
    const GADocFileKey* readKey =
        params.HasNewEncryption() || params.GetRemoveSecurity() ? nullptr : d.fileKey.get();
    try {
        file = std::make_unique<SaveFile>(target.Path());
        const std::string& temp = file->Path();
        std::map<QPDFObjGen, int64_t> offsets;
        std::map<QPDFObjGen, QPDFObjGen> renumbered;
        std::set<QPDFObjGen> dataAsTheyAre;  // streams the writer wrote with their data as they are
        const bool incremental = params.GetSaveMode() == GADocSaveParams::kSaveIncremental;
        bool appended = false;
        if (!incremental && KeepsInputBytes(d, params)) {
            // A document the run did not edit keeps the file's bytes; what the run added
            // (report data, certification) follows as an update.
            GADocIncrementalWriter writer(*this, d.path, GBuffer());
            if (writer.AppendUpdate(temp)) {
                appended = true;
                GACheckAppendedFile(*d.qpdf, temp, writer.GetWritten(), targetName.GetUTF8());
                for (const auto& [og, entry] : d.qpdf->getXRefTable())
                    if (entry.getType() == 1) offsets[og] = static_cast<int64_t>(entry.getOffset());
                for (const auto& [og, offset] : writer.GetOffsets()) offsets[og] = offset;
            }
        }
        if (appended) {
            readPassword = d.openPassword;
        } else if (incremental) {
            GADocIncrementalWriter writer(*this, d.path, d.memory ? GBuffer(*d.memory) : GBuffer());
            writer.Write(temp);
            // Unchanged objects stay where the original bytes have them; written ones moved.
            for (const auto& [og, entry] : d.qpdf->getXRefTable())
                if (entry.getType() == 1) offsets[og] = static_cast<int64_t>(entry.getOffset());
            for (const auto& [og, offset] : writer.GetOffsets()) offsets[og] = offset;
        } else {
            // Data that end in a CR meet the writer's end-of-line before endstream.
            WatchedOutput output(temp, "\r\nendstream");
            QPDFWriter w(*d.qpdf);
            w.setOutputPipeline(&output);
            const bool keepsEncryption =
                d.qpdf->isEncrypted() && !params.GetRemoveSecurity() && !params.HasNewEncryption();
            const bool encryptedOutput = params.HasNewEncryption() || keepsEncryption;
            if (keepsEncryption) {
                MendEncryptionKeyLength(*d.qpdf);
                MendEncryptionForID(*d.qpdf);
            }
            ConfigureWriter(w, params, d.minimumVersion, d.forcedVersion, encryptedOutput, d.objectStreamsOnSave);
            {
                KeepUnchangedStreams keep(d, params);
                w.write();
                output.Close();
                dataAsTheyAre = keep.Kept();
            }
            // 7-bit text where the writer would not (its header comment, high bytes of
            // strings), when the input had no binary mark and no fix asked for one, or a fix
            // asked for ASCII.
            const bool asText = d.asciiOnSave || (!d.binaryHeaderComment && !d.binaryCommentOnSave);
            if (asText)
                GARewriteFile(temp, [](std::string_view bytes, GARewrite& rewrite) {
                    return GARewriteAsTextOutput(bytes, rewrite);
                });
            // Data that end in a CR get an end-of-line of their own before endstream (the
            // text rewrite may have changed the bytes the writer wrote: then it is looked for
            // in what that rewrite left).
            if (output.Found() || (asText && FileContains(temp, "\r\nendstream")))
                GARewriteFile(temp, [](std::string_view bytes, GARewrite& rewrite) {
                    return GAMendStreamEnds(bytes, rewrite);
                });
            if (!params.GetDeterministicID() && !GiveSavedFileAnIDOfItsOwn(temp, !encryptedOutput))
                throw GException(kGAErrSave, {targetName, GString("its identifier (/ID) was not found to be renewed")});
            // A file rewritten after the writer is read back in full.
            if (asText || output.Found()) dataAsTheyAre.clear();
            for (auto& h : d.qpdf->getAllObjects()) renumbered[h.getObjGen()] = w.getRenumberedObjGen(h.getObjGen());
        }
        if (!appended) {
            // The file must read back as well as the document does before it replaces the target.
            readPassword = params.HasNewEncryption()    ? params.GetNewUserPassword().GetUTF8()
                           : params.GetRemoveSecurity() ? std::string()
                                                        : d.openPassword;
            GACheckSavedFile(*d.qpdf, temp, readPassword, renumbered, targetName.GetUTF8(), &dataAsTheyAre,
                             !incremental, readKey);
        }
        // The file digest the document holds covers the file as written, so it is filled in last.
        if (d.fillsFileDigest) GAFileDigest::Fill(temp, d.fileDigestKey);
        file->PlaceOnTarget();
        d.savedPath = target;
        d.savedPassword = readPassword;
        d.savedKey = readKey ? d.fileKey : nullptr;
        d.savedOffsets = std::move(offsets);
        d.renumbered = std::move(renumbered);
        d.offsetsResolved = incremental || appended;
    } catch (...) {
        file.reset();
        d.CollectWarnings();
        try {
            GADocioRethrow(kGAErrSave, {targetName});
        } catch (const GException& e) {
            didSave.status = e.GetID() ? e.GetID() : kGAErrSave;
            GSignalBase::GetSignal(GADocMessage::kDidSave).Notify(GADocMessage::kDidSave, &didSave);
            throw;
        }
    }
    d.CollectWarnings();
    d.dirty = false;
    GSignalBase::GetSignal(GADocMessage::kDidSave).Notify(GADocMessage::kDidSave, &didSave);
}

std::shared_ptr<const std::string> GADoc::GetMemoryBytes() const {
    if (!fData) return nullptr;
    return fData->memory;
}

GAPDFFile GADoc::GetFile() const {
    if (!fData) return GAPDFFile();
    return GAPDFFile(fData->savedPath.IsEmpty() ? fData->path : fData->savedPath);
}

int64_t GADoc::GetByteOffset(const GAObject& object) const {
    GADocData& d = Data();
    if (!object.IsIndirect()) return -1;
    const QPDFObjGen og = object.GetHandle().getObjGen();
    try {
        if (d.savedPath.IsEmpty()) {
            if (d.path.IsEmpty()) return -1;
            const auto table = d.qpdf->getXRefTable();
            auto it = table.find(og);
            return it != table.end() && it->second.getType() == 1 ? static_cast<int64_t>(it->second.getOffset()) : -1;
        }
        if (!d.offsetsResolved) {
            // Read the saved file's cross-reference table and map our objects to it.
            const std::string native = d.savedPath.GetNativePath();
            const std::unique_ptr<QPDF> saved = GADocFileKey::Read(
                d.savedKey.get(), d.savedPassword,
                [&](QPDF& reader, const char* password) { reader.processFile(native.c_str(), password); });
            const auto table = saved->getXRefTable();
            for (const auto& [ours, theirs] : d.renumbered) {
                auto it = table.find(theirs);
                if (it != table.end() && it->second.getType() == 1)
                    d.savedOffsets[ours] = static_cast<int64_t>(it->second.getOffset());
            }
            d.offsetsResolved = true;
        }
        auto it = d.savedOffsets.find(og);
        return it == d.savedOffsets.end() ? -1 : it->second;
    } catch (...) {
        GADocioRethrow(kGAErrOpen, {d.savedPath.IsEmpty() ? d.description : d.savedPath.GetNativeString()});
    }
}

std::vector<int64_t> GADoc::GetFileUpdateSizes() const {
    GAPDFFile file = GetFile();
    if (!file.IsValid()) return {};
    return file.GetUpdateSizes();
}

GADoc GAScratchDoc::GetInstance() {
    // Lives until the process ends; never destroyed, so that no order of destruction at
    // exit can touch it.
    static GADoc* scratch = [] {
        auto* doc = new GADoc;
        doc->Open();
        return doc;
    }();
    return *scratch;
}
