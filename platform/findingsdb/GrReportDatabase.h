#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "GADoc.h"
#include "GBuffer.h"
#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOPageSignature.h"
#include "GPathName.h"
#include "GRange.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"

// The run's own reading of a page at the moment its signature was kept: the fingerprint of
// everything the page's content was read from then (GOVDocModelAccess::PageContentInputs)
// and, for each entry of the signature, where a report places the object found at that
// entry, in full precision (the stored signature keeps its boxes with three decimals, too
// few for the reports' coordinates). A report that finds the page still read from the same
// inputs takes the places from here instead of reading the page again.
// A reading can also be made later in the run, when the run reads the page again from changed
// inputs (a fix changed a font the page uses, say) and its content reads as the signature
// kept earlier matches it: the places are then those of the objects the match finds.
struct GrRDBPageReading {
    struct Place {
        GRect box;
        int32_t present = -1;  // the position of the object placed, in the reading's content
        bool found = false;    // an annotation or a painted element stands at the entry
        bool boxSet = false;   // box is the object's box (an element without extent: empty)
    };
    uint64_t inputs = 0;
    bool skipDefaults = false;  // the fingerprint leaves out the default colour spaces
    std::vector<Place> places;

    // The places of a signature's own entries, each at its own position.
    static std::shared_ptr<GrRDBPageReading> OfSignature(const GOPageSignature& signature);
    // The places of the entries of a signature kept earlier (stored) in content that reads as
    // present: for each stored entry, of the present entries the match finds for it (in the
    // match's order), the first that has a place. Null when the two do not match.
    static std::shared_ptr<GrRDBPageReading> OfMatch(const GOPageSignature& stored, const GOPageSignature& present);
};

// What the database keeps of one page of a processed document: the page's signature
// as it was when the findings were logged (bytes that the object model computes and
// matches against the page as it is now, to find the logged objects again) and the
// subtypes of its annotations, in /Annots order. Beside the signature, while the findings
// stay in memory, the run's reading of the page (never stored: a database read back from
// bytes has none).
class GrRDBSlicePage {
public:
    explicit GrRDBSlicePage(int32_t pageIndex = -1) : fPage(pageIndex) {}
    int32_t GetPageIndex() const { return fPage; }
    const GBuffer& GetLinkedPageSignature() const { return fSignature; }
    // A new signature lets go of the reading kept with the one before.
    void SetLinkedPageSignature(const GBuffer& signature) {
        fSignature = signature;
        fReading.reset();
    }
    // The reading made with the signature (null when none was kept).
    const std::shared_ptr<const GrRDBPageReading>& GetRunReading() const { return fReading; }
    void SetRunReading(std::shared_ptr<const GrRDBPageReading> reading) { fReading = std::move(reading); }
    const GTable<int32_t>& GetAnnotSignature() const { return fAnnots; }
    void SetAnnotSignature(const GTable<int32_t>& subtypes) { fAnnots = subtypes; }

private:
    int32_t fPage;
    GBuffer fSignature;
    std::shared_ptr<const GrRDBPageReading> fReading;
    GTable<int32_t> fAnnots;
};

// The part of a database that belongs to one processed document.
class GrRecord;
class GrReportDatabase;

class GrRDBSliceDoc {
public:
    GrRDBSliceDoc(GrReportDatabase& database, int32_t id, const GString& path)
        : fDatabase(&database), fID(id), fPath(path) {}
    int32_t GetID() const { return fID; }
    // The path of the processed document (its device-independent text).
    const GString& GetProcessDocPathName() const { return fPath; }
    // The slice of a page, or nullptr when nothing was kept for it.
    GrRDBSlicePage* FindSliceForPage(int32_t pageIndex);
    const GrRDBSlicePage* FindSliceForPage(int32_t pageIndex) const;
    GrRDBSlicePage& GetOrCreateSliceForPage(int32_t pageIndex);
    // Keeps the run's reading with the signature of a page (in place of the one kept before),
    // while the places kept for the document stay within kMaxReadingPlaces (a bound on
    // memory: a place costs 40 bytes); false when it was not kept.
    bool KeepRunReading(int32_t pageIndex, std::shared_ptr<const GrRDBPageReading> reading);
    static constexpr size_t kMaxReadingPlaces = 500000;
    const std::map<int32_t, GrRDBSlicePage>& GetPageSlices() const { return fPages; }
    // The logging handle of a configuration for findings of this document.
    GrRecord GetRecord(GrRecordConfiguration& configuration);

private:
    GrReportDatabase* fDatabase;
    int32_t fID;
    GString fPath;
    std::map<int32_t, GrRDBSlicePage> fPages;
    size_t fReadingPlaces = 0;
};

// The logging handle of one configuration: logs values for objects into the database
// (and, when made from a document slice, marks the findings as belonging to it).
class GrRecord {
public:
    static const GName cInstances;  // the count of instances of a document-level finding

    GrRecord(GrReportDatabase& database, GrRecordConfiguration& configuration, int32_t sliceID = -1)
        : fDatabase(&database), fConfig(&configuration), fSlice(sliceID) {}

    // Logs one named value for an object. Consecutive values for the same object go into
    // one occurrence until a name repeats, which starts the next occurrence.
    GrLoggedValues& Log(const GName& name, const GrValue& value, const GrObjectID& id, int32_t pageIndex = -1,
                        const GRect* bbox = nullptr);
    // Logs an occurrence without values.
    GrLoggedValues& Log(const GrObjectID& id, int32_t pageIndex = -1, const GRect* bbox = nullptr);

    GrRecordConfiguration& GetConfiguration() const { return *fConfig; }

private:
    GrReportDatabase* fDatabase;
    GrRecordConfiguration* fConfig;
    int32_t fSlice;
};

// The findings of one run (or of one report's own notes): configurations, the logged
// occurrences in logging order, and the document slices. Derived classes may add
// behaviour (a report's limited database derives from it).
//
// Logging: GrRecord (or AddLog) appends occurrences; FinishLogging closes the logging of
// a page range. Reading: GrRDBIterator walks the occurrences page by page.
// Storage: Save/Load give the database as bytes (the format of GrRDBStorage.h), which
// go into a file or a PDF stream.
class GrReportDatabase : GNonCopyable {
public:
    // An occurrence held in place (a run logs a hundred thousand and more of them: a block of
    // its own each would cost a pointer and an allocation more), reached as through a pointer
    // (`values->`, `*values`, `values.get()`), valid while the database holds it.
    class HeldValues {
    public:
        HeldValues(const GrObjectID& id, int32_t pageIndex) : fValues(id, pageIndex) {}
        GrLoggedValues* get() const { return &fValues; }
        GrLoggedValues* operator->() const { return &fValues; }
        GrLoggedValues& operator*() const { return fValues; }

    private:
        mutable GrLoggedValues fValues;
    };
    struct LogEntry {
        LogEntry(GrRecordConfiguration& configuration, const GrObjectID& id, int32_t pageIndex, int32_t sliceID)
            : configuration(&configuration), values(id, pageIndex), sliceID(sliceID) {}
        GrRecordConfiguration* configuration;
        HeldValues values;
        int32_t sliceID;
    };

    GrReportDatabase();
    virtual ~GrReportDatabase();

    GrRecordConfigMgr& GetConfigMgr() { return fConfigMgr; }
    // A new configuration owned by the database (GrRecordConfigMgr calls this).
    GrRecordConfiguration* NewConfiguration(GrWarningLevel::Type level, bool allowSignOff);
    size_t GetNumConfigurations() const { return fConfigurations.size(); }
    GrRecordConfiguration* GetConfiguration(size_t index) const { return fConfigurations[index].get(); }
    GrRecordConfiguration* FindConfiguration(uint32_t number) const;

    GrRecord GetRecord(GrRecordConfiguration& configuration, int32_t sliceID = -1) {
        return GrRecord(*this, configuration, sliceID);
    }
    // Appends a new occurrence for an object of a configuration of this database.
    GrLoggedValues& AddLog(GrRecordConfiguration& configuration, const GrObjectID& id, int32_t pageIndex,
                           const GRect* bbox = nullptr, int32_t sliceID = -1, int32_t reportContext = 0);
    // Ends logging for the given pages (an empty range: the whole run). Logging may go on
    // afterwards (a later run step), and a second call is harmless.
    virtual void FinishLogging(const GRange& pages);
    bool IsLoggingFinished() const { return fFinished; }

    size_t GetNumLogs() const { return fLogs.size(); }
    const LogEntry& GetLog(size_t index) const { return fLogs[index]; }
    GrLoggedValues& GetLogValues(size_t index) { return *fLogs[index].values; }
    // Moves an occurrence to another configuration of this database.
    void SetLogConfiguration(size_t index, GrRecordConfiguration& configuration) {
        fLogs[index].configuration = &configuration;
    }

    // Document slices, made on first request for a document path.
    GrRDBSliceDoc* GetRDBSliceDoc(const GString& documentPath, bool create = true);
    // The slice of an open document: by its file's DI path, or "memory:<id>" for a
    // document that has no file.
    GrRDBSliceDoc* GetRDBSliceDoc(const GADoc& document, bool create = true);
    GrRDBSliceDoc* GetRDBSliceDocByID(int32_t id) const;
    GTable<int32_t> GetDocSliceIDs() const;

    // Empties the database.
    void Clear();
    // Makes this database a copy of another (configurations keep their numbers).
    void CopyFrom(const GrReportDatabase& other);

    // The database as bytes and back. Load replaces the content; it raises GException
    // for bytes that are not a database (the database is then empty).
    GBuffer Save() const;
    void Load(const GBuffer& bytes);
    void SaveToFile(const GPathName& path) const;
    void LoadFromFile(const GPathName& path);

    // Sets the named values of an occurrence of this database (as GrSetNamedValue does, in
    // order), its texts shared with equal texts of the database's other occurrences. The
    // values of an occurrence that had none are shared with a recent occurrence that was
    // given an equal list this way, if any.
    void SetLogValues(GrLoggedValues& logged, const GrNamedValues& values);
    // The value as an occurrence of this database keeps it (see SetLogValues).
    GrValue SharedValue(const GrValue& value) { return value.SharedIn(fTexts); }

private:
    friend class GrRDBStorage;
    GrRecordConfiguration* NewConfigurationWithNumber(uint32_t number, GrWarningLevel::Type level, bool allowSignOff);

    GrRecordConfigMgr fConfigMgr;
    std::vector<std::unique_ptr<GrRecordConfiguration>> fConfigurations;
    // In blocks (a deque): growing never moves what is held, so occurrences stay where they
    // were logged (88 bytes each, identifier included).
    std::deque<LogEntry> fLogs;
    std::vector<std::unique_ptr<GrRDBSliceDoc>> fSlices;
    uint32_t fNextNumber = 1;
    bool fFinished = false;
    GrTextPool fTexts;
    // The lists of values SetLogValues gave last (kRecentValueLists, the oldest replaced
    // first): the checks that log on one object take turns, each logging the same few values
    // over and over.
    static constexpr size_t kRecentValueLists = 16;
    std::vector<std::shared_ptr<GrNamedValues>> fRecentValues;
    size_t fNextRecentValues = 0;
};
