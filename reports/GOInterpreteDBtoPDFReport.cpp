/*
 * Turns a findings database into a rendered report by way of seven intermediate chapter files of
 * table text. WritePDFReport drives the run: it opens the chapter files, interprets the database
 * record by record, closes the files, has the renderer lay them out and removes them again.
 * Actions write back through the row methods below. Document information, font, colour, image and
 * OPI rows go straight to their chapter, while finding rows are collected in three lists and
 * written after the last action, errors first, then warnings, then fixes. The current action id,
 * the open row and the flags for empty chapters are shared state, so one object serves one run at
 * a time.
 */
#include "GOInterpreteDBtoPDFReport.h"

#include <climits>
#include <cmath>
#include <mutex>
#include <string>

#include "GAObjectSupport.h"
#include "GEncoding.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GOActionRegistry.h"
#include "GOVisitorBase.h"
#include "GStringPool.h"
#include "GflFlavorData.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GrTableReportStrings.h"
#include "GrTableTextSealmark.h"

namespace GrTableTextRun {
namespace {

// Texts of the rows this interpreter writes itself.
enum RowTextID : int32_t {
    kGenericCannotShow = 308188,
    kGenericNewerVersion = 308189,
    kDocPlaceholder = 302032,
    kYes = 4502,
    kNo = 4503,
    // The ids from here to kFooterText are looked up with NeutralText, the others in this enum
    // with PoolText. A new id has to be read with the lookup that matches its table.
    kApplicationName = 2000000,
    kApplicationVersion = 2000006,
    kReleaseLabel = 2000009,
    kFooterText = 2000010,
    kAlphaLabel = 4523,
    kBetaLabel = 4520,
    kCandidateLabel = 4521,
};

// The column of a finding row's action link: the page link marks the first column, the
// action link the second, so that neither mark covers the other.
const int32_t kActionLinkColumn = 2;

GString PoolText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

GString NeutralText(int32_t id) {
    return GStringPool::GetInstance().GetString(GBuffer(GStringPool::cNeutral), id);
}

GString Number(long value) {
    return GString(std::to_string(value));
}

GString YesNo(bool on) {
    return PoolText(on ? kYes : kNo);
}

// The level of the highest entry of a section: 4 errors, 3 warnings, 1 informs, 0 none.
int32_t GetHighestEntryLevel(XAReportRecord& record, int32_t section) {
    // Walks the record through the entries of the section and stops early at 4, since nothing
    // ranks higher. An entry that cannot be selected or has no action type is skipped, so a
    // section made up of such entries gives 0.
    int32_t highest = 0;
    const int32_t entries = record.GetNumEntries(section);
    for (int32_t i = 0; i < entries && highest < 4; ++i) {
        if (!record.Set(section, i)) continue;
        XAReportName name;
        if (!record.Get(XAReportName::kActionType, name)) continue;
        int32_t level = 0;
        if (name.GetID() == XAReportName::kError)
            level = 4;
        else if (name.GetID() == XAReportName::kWarning)
            level = 3;
        else if (name.GetID() == XAReportName::kInform)
            level = 1;
        if (level > highest) highest = level;
    }
    // The loop leaves the record on some later entry. Going back to entry 0 lets the caller read
    // the record from its start, as InterpretProblemList does straight afterwards.
    record.Set(section, 0);
    return highest;
}

GString Substituted(int32_t id, const std::vector<GString>& params) {
    GString text = PoolText(id);
    text.SubstituteParams(params);
    return text;
}

// Joins the values with single blanks inside square brackets: 1, 2 and 3 give "[1 2 3]", an empty
// list gives "[]". WriteColorValues builds its own list because it separates with a comma and a
// blank.
GString Bracketed(const std::vector<GString>& values) {
    GString text("[");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += GString(" ");
        text += values[i];
    }
    return text + GString("]");
}

GString DateCell(const GString& utc, const GString& local) {
    // The UTC text alone decides whether there is a date; without it the placeholder stands for
    // the whole cell and the local text is ignored.
    if (utc.IsEmpty()) return PoolText(kDocPlaceholder);
    return GString("UTC: ") + utc + GString(" [ ") + local + GString(" ]");
}

GString OrPlaceholder(const GString& text) {
    return text.IsEmpty() ? PoolText(kDocPlaceholder) : text;
}

// The bytes of the buffer up to its first zero byte: never past the buffer's end.
std::string BoundedBytes(const GBuffer& bytes) {
    const char* data = reinterpret_cast<const char*>(bytes.GetData());
    size_t size = bytes.GetSize();
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '\0') {
            // A buffer without a zero byte keeps its full size, so the bytes need not be
            // terminated. The string is built from pointer and length for the same reason.
            size = i;
            break;
        }
    return std::string(data, size);
}

}  // namespace
}  // namespace GrTableTextRun

GOInterpreteDBtoPDFReport::GOInterpreteDBtoPDFReport() {
    // The string tables are shared by the whole process, so they are added by the first
    // interpreter only, even when several are constructed on different threads. If the
    // registration throws, the flag stays unset and the next constructor tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        GrTableText::AddTableTextReportTexts();
        AddTableReportStringTables();
    });
}

// The writers go first, so that their files are no longer held open when RemoveChapterFiles
// deletes them. Each reset has its own try block: an exception leaving a destructor would end the
// process, and one failing writer must not keep the others from being released.
GOInterpreteDBtoPDFReport::~GOInterpreteDBtoPDFReport() {
    for (auto& writer : fWriters) {
        try {
            writer.reset();
        } catch (...) {
        }
    }
    RemoveChapterFiles();
}

// Clearing the list makes a second call do nothing, which matters because a run, the start of the
// next run and the destructor all call this.
void GOInterpreteDBtoPDFReport::RemoveChapterFiles() {
    for (size_t i = 0; i < fChapterPaths.GetCount(); ++i) GFileSystemBase::TryToRemoveFile(fChapterPaths[i]);
    fChapterPaths.Clear();
}

GString GOInterpreteDBtoPDFReport::TextFromDocumentBytes(const GBuffer& bytes) {
    const char* data = reinterpret_cast<const char*>(bytes.GetData());
    const size_t size = bytes.GetSize();
    // The bytes FE FF at the start mark big-endian UTF-16. This test has to come before
    // BoundedBytes, because zero bytes are ordinary in UTF-16 and would cut the text short. A
    // stray last byte is dropped, since a code unit takes two: of 7 bytes, 6 are decoded.
    if (size >= 2 && static_cast<unsigned char>(data[0]) == 0xFE && static_cast<unsigned char>(data[1]) == 0xFF)
        return GString(GUnicodeEncoding::GetInstance().Decode(data, size - size % 2));
    // UTF-8 when the bytes are valid UTF-8, else PDFDocEncoding.
    return GAObjectSupport::GStringFromName(GBuffer(GrTableTextRun::BoundedBytes(bytes)));
}

// Stops at the first zero byte and puts a question mark for each byte outside 0x20 to 0x7E, so the
// bytes 41 E9 42 become "A?B". The replacement is per byte: a character stored in two such bytes
// gives two question marks.
GString GOInterpreteDBtoPDFReport::ASCIIFromBytes(const GBuffer& bytes) {
    std::string text = GrTableTextRun::BoundedBytes(bytes);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return GString(text);
}

// Writers exist only between OpenChapterFiles and CloseChapterFiles. A row written outside that
// span ends in this exception instead of a null pointer access. The interpreter keeps ownership of
// the writer returned.
GrTableText::ChapterWriter* GOInterpreteDBtoPDFReport::Writer(Chapter chapter) {
    GrTableText::ChapterWriter* writer = fWriters[chapter].get();
    if (!writer) throw GException(kGErrBadArgument, GString("The chapter files of the report are not open."));
    return writer;
}

// With marksWritten the chapter stops counting as empty, which spares it the "empty" row of
// WriteEmptyChapterRows and its removal in CloseChapterFiles.
void GOInterpreteDBtoPDFReport::WriteRow(Chapter chapter, const GString& row, bool marksWritten) {
    GrTableText::ChapterWriter* writer = Writer(chapter);
    writer->Write(row);
    writer->WriteEOL();
    if (marksWritten) MarkWritten(chapter);
}

// --- The writing run ---

int32_t GOInterpreteDBtoPDFReport::WritePDFReport(const XAReportDatabase& database, const GPathName& reportPath,
                                                  XAReportFileInfo& fileInfo, const GTable<GPathName>& chapterPaths,
                                                  int32_t chapterMask, GrSealmarkWorkflowInfo* record) {
    // The record is borrowed, not owned, and may be null; it then takes no part in the run and no
    // certification chapter is written. OpenChapterFiles reads it, so it must be set before that
    // call.
    fRecord = record;

    // The described document as seen from the report's folder.
    const GPathName described(fileInfo.GetDIPath());
    const GPathName reportFolder = reportPath.GetBranch();
    // A relative path exists only between places under the same root. With different roots the
    // full path is stored instead. An empty path takes the second branch as well.
    if (!described.IsEmpty() && described.GetRootPath() == reportFolder.GetRootPath())
        fileInfo.SetRelativeDIPath(described.GetRelativePathFrom(reportFolder));
    else
        fileInfo.SetRelativeDIPath(described.GetDIPathString());

    if (fRenderer) fRenderer->BeginDocument(reportPath);
    // Taken after the relative path has been set, so that the interpreter's own file information
    // holds it too. The caller's object is changed along the way.
    fFileInfo.Set(fileInfo);

    int32_t result = kNoErrors;
    try {
        OpenChapterFiles(reportPath, chapterPaths);
        // Has to follow OpenChapterFiles, which sets the mask back to 0. CloseChapterFiles is the
        // place that uses it.
        fChapterMask = chapterMask;
        result = InterpretReportDatabase(database) ? kNoErrors : kErrorsFound;
        if (fRecord) {
            // The outcome is stored in the record before the certification chapter is written,
            // because WriteSealmarkChapter asks the record whether an outgoing document was
            // generated. A run without errors stores 2, any other 0.
            SetOutgoingDocumentGeneratedForTableReport(*fRecord, result == kNoErrors ? 2 : 0);
            SetOutgoingPreflightStatusForTableReport(*fRecord, result == kNoErrors);
            if (fRecord->outgoingCertified || fRecord->incomingCertified) WriteSealmarkChapter();
        }
        // The files must be closed before RenderChapters gets their paths. Closing also takes
        // dropped chapters out of fChapterPaths, so the renderer sees just the ones to be shown.
        CloseChapterFiles();
    } catch (...) {
        // Clean-up on the way out: failures in closing or in ending the document are swallowed so
        // that the first exception is the one the caller gets. The chapter files still listed are
        // deleted by the destructor or by the next OpenChapterFiles.
        try {
            CloseChapterFiles();
        } catch (...) {
        }
        if (fRenderer) {
            try {
                fRenderer->EndDocument(false);
            } catch (...) {
            }
        }
        throw;
    }

    // The texts of every page.
    GString name = GrTableTextRun::NeutralText(GrTableTextRun::kApplicationName);
    // The pool may hold no text for the name or the version; the fixed substitutes keep the
    // application text from being blank, at worst "UnknownApp 0.0".
    if (name.IsEmpty()) name = GString("UnknownApp");
    GString version = GrTableTextRun::NeutralText(GrTableTextRun::kApplicationVersion);
    if (version.IsEmpty()) version = GString("0.0");
    const GString applicationText = name + GString(" ") + version;
    const GString footerText = GrTableTextRun::NeutralText(GrTableTextRun::kFooterText);
    // The label of build types 1 to 4 (alpha, beta, candidate: translated; release: neutral).
    struct BuildLabel {
        int32_t id;
        bool neutral;
    };
    // Indexed by build type minus 1, so the order of the entries matters: type 1 takes the alpha
    // entry, type 4 the release entry. Any other build type leaves the label empty.
    static const BuildLabel kBuildLabels[] = {{GrTableTextRun::kAlphaLabel, false},
                                              {GrTableTextRun::kBetaLabel, false},
                                              {GrTableTextRun::kCandidateLabel, false},
                                              {GrTableTextRun::kReleaseLabel, true}};
    GString buildLabel;
    const int32_t buildType = GflFlavorData::GetInstance().GetBuildType();
    if (buildType >= 1 && buildType <= 4) {
        const BuildLabel& label = kBuildLabels[buildType - 1];
        buildLabel = label.neutral ? GrTableTextRun::NeutralText(label.id) : GrTableTextRun::PoolText(label.id);
    }

    bool rendered = false;
    if (fRenderer) {
        try {
            rendered = fRenderer->RenderChapters(GPathName(fFileInfo.GetDIPath()), fChapterPaths, buildLabel,
                                                 applicationText, footerText);
        } catch (const GException&) {
            // A GException from the renderer is not passed on; it becomes the result
            // kRenderingFailed.
            rendered = false;
        }
    }
    // Replaces whatever the interpretation found: when no report could be made, kErrorsFound would
    // promise one. Without a renderer the run ends here as well.
    if (!rendered) result = kRenderingFailed;
    try {
        if (fRenderer) fRenderer->EndDocument(result != kRenderingFailed);
    } catch (...) {
        // The chapter files are temporary, so they are removed on this path too before the
        // exception goes on to the caller.
        RemoveChapterFiles();
        throw;
    }
    RemoveChapterFiles();
    // A failed report leaves no file behind (not even the empty one made at the start).
    if (result == kRenderingFailed) GFileSystemBase::TryToRemoveFile(reportPath);
    return result;
}

// Prepares a fresh run and may be called again on the same object. The paths must come in chapter
// order, because a chapter's number is used as the index into paths, writers and empty flags
// alike.
void GOInterpreteDBtoPDFReport::OpenChapterFiles(const GPathName& reportPath, const GTable<GPathName>& chapterPaths) {
    if (chapterPaths.GetCount() != size_t(GrTableText::kChapterCount))
        throw GException(kGErrBadArgument, GString("The table-text report needs seven chapter files."));
    if (GFileSystemBase::TryFileExists(reportPath)) GFileSystemBase::RemoveFile(reportPath);
    GFileSystemBase::CreateFile(reportPath);

    // What an earlier run left goes first: writers before files, so that no file is deleted while
    // its writer is open. After that come the collected rows and the half-built row, which would
    // otherwise turn up in the new report.
    for (auto& writer : fWriters) writer.reset();
    RemoveChapterFiles();
    fCurrentActionID = -1;
    fCurrentSubID = -1;
    fErrorRows.clear();
    fWarningRows.clear();
    fFixRows.clear();
    fCurrentRow.reset();
    // Remembered for CloseChapterFiles, which drops the certification file when neither side is
    // certified.
    fCertificationWanted = fRecord && (fRecord->outgoingCertified || fRecord->incomingCertified);
    fChapterMask = 0;
    for (size_t i = 0; i < chapterPaths.GetCount(); ++i) {
        fChapterEmpty[i] = true;
        // A file left over at the same path must not mix with the new content, so it is removed
        // before a writer is made for it. The path is listed from then on for the later clean-up.
        GFileSystemBase::TryToRemoveFile(chapterPaths[i]);
        fChapterPaths.Add(chapterPaths[i]);
    }
    for (int32_t c = 0; c < GrTableText::kChapterCount; ++c)
        fWriters[c] = std::make_unique<GrTableText::ChapterWriter>(fChapterPaths[c]);
    WriteChapterHeaders();
    // Titles and column headers do not count as content: a chapter that gets nothing more must
    // still be treated as empty at the end.
    fChapterEmpty.fill(true);
    WriteDocumentInfoChapter();
}

// The certification chapter is left out here, because WriteSealmarkChapter writes its title and
// header itself, and only when there is something certified.
void GOInterpreteDBtoPDFReport::WriteChapterHeaders() {
    for (Chapter chapter : {GrTableText::kFindings, GrTableText::kDocumentInfo, GrTableText::kFonts,
                            GrTableText::kColors, GrTableText::kImages, GrTableText::kOPI}) {
        const GrTableText::ChapterLayout& layout = GrTableText::GetChapterLayout(chapter);
        GrTableText::ChapterWriter* writer = Writer(chapter);
        writer->WriteChapterStart(layout.titleID);
        writer->Write(GString(layout.tableBlock));
        writer->WriteEOL();
        std::vector<GString> headers;
        // An id of 0 stands for a column without a heading. It still needs its empty cell, or the
        // headings after it would move one column to the left.
        for (int32_t id : layout.headerIDs) headers.push_back(id ? GrTableTextRun::PoolText(id) : GString());
        writer->WriteRow(headers);
    }
}

void GOInterpreteDBtoPDFReport::WriteDocumentInfoChapter() {
    GrTableText::ChapterWriter* w = Writer(GrTableText::kDocumentInfo);
    auto row = [&](int32_t labelID, const GString& value) { w->WriteRow({GrTableTextRun::PoolText(labelID), value}); };

    // The profile the document was checked with.
    bool profileRows = false;
    const std::pair<int32_t, GString> profile[] = {{302004, fFileInfo.GetProfileName()},
                                                   {302005, fFileInfo.GetProfileAuthor()},
                                                   {302006, fFileInfo.GetProfileCompany()}};
    // Empty profile fields get no row, and the blank line below is written only when at least one
    // row came before it. The document fields further down show a placeholder instead.
    for (const auto& entry : profile) {
        if (entry.second.IsEmpty()) continue;
        row(entry.first, entry.second);
        profileRows = true;
    }
    if (profileRows) w->WriteEOL();

    row(302031, GPathName(fFileInfo.GetDIPath()).GetLeaf());
    const int32_t major = fFileInfo.GetMajorVersion(), minor = fFileInfo.GetMinorVersion();
    // -1 marks an unknown version part; the row is left out unless both parts are known. Major 1
    // and minor 4 give "1.4".
    if (major != -1 && minor != -1)
        row(302021, GrTableTextRun::Number(major) + GString(".") + GrTableTextRun::Number(minor));
    row(302012,
        GrTableTextRun::DateCell(fFileInfo.GetCreationDate(true, true), fFileInfo.GetCreationDate(true, false)));
    row(302013, GrTableTextRun::DateCell(fFileInfo.GetModDate(true, true), fFileInfo.GetModDate(true, false)));
    const GString texts[] = {fFileInfo.GetProducer(), fFileInfo.GetCreator(), fFileInfo.GetAuthor(),
                             fFileInfo.GetTitle(),    fFileInfo.GetSubject(), fFileInfo.GetKeywords()};
    // The label ids run in step with the array: producer has 302014 and keywords, at index 5, has
    // 302019. A change in the order of the texts needs the same change in the ids.
    for (int32_t i = 0; i < 6; ++i) row(302014 + i, GrTableTextRun::OrPlaceholder(texts[i]));
    w->WriteEOL();

    const int32_t trapped = fFileInfo.GetTrapped();
    row(302020, GrTableTextRun::PoolText(trapped == 2 ? 300524 : trapped == 3 ? 300525 : 300526));
    const int32_t outputIntent = fFileInfo.GetOutputIntentState();
    row(302033, GrTableTextRun::PoolText(outputIntent == 2 ? 300527 : outputIntent == 3 ? 300525 : 300529));
    row(302022, GrTableTextRun::YesNo(fFileInfo.IsEncrypted()));
    row(302023, GrTableTextRun::YesNo(fFileInfo.IsLinearized()));
    const int32_t marked = fFileInfo.GetMarkedState();
    row(302024, GrTableTextRun::PoolText(marked == 2 ? 300524 : marked != 0 ? 300528 : 300525));
    row(302029, GrTableTextRun::PoolText(fFileInfo.HasForms() ? 300530 : 300531));
    row(302030, GrTableTextRun::YesNo(fFileInfo.HasEmbeddedFiles()));
    w->WriteEOL();

    const int32_t method = fFileInfo.GetEncryptionMethod();
    row(302034, GrTableTextRun::PoolText(method == 1 ? 302043 : method == 8 ? 302045 : method == 16 ? 302046 : 302044));
    const uint32_t permissions = fFileInfo.GetPermissions();
    const std::pair<int32_t, uint32_t> bits[] = {{302035, 0x40}, {302036, 0x80}, {302037, 0x08}, {302038, 0x08},
                                                 {302039, 0x10}, {302040, 0x20}, {302041, 0x04}};
    // One row per entry, and a row shows 302047 as soon as its bit is set. Permissions of 0x0C set
    // the bits 0x08 and 0x04, so the rows 302037, 302038 and 302041 show 302047 and the other four
    // 302048.
    for (const auto& bit : bits) row(bit.first, GrTableTextRun::PoolText((permissions & bit.second) ? 302047 : 302048));
    // Bit 0x02 is tested first and outranks 0x01: a value of 0x03 shows 302050, 0x01 alone shows
    // 302049, and neither bit shows 302048.
    row(302042, GrTableTextRun::PoolText((permissions & 0x02) ? 302050 : (permissions & 0x01) ? 302049 : 302048));
    w->WriteEOL();
}

// Sends each id of the database down one of three ways: the system's own records are written here,
// a registered action whose entries can be read writes its own rows, and everything else gets the
// two generic rows. The result turns false once an error is found or an action reports failure,
// and never turns true again.
bool GOInterpreteDBtoPDFReport::InterpretReportDatabase(const XAReportDatabase& database) {
    bool ok = true;
    const GTable<int32_t> ids = database.GetActionIDs();
    for (size_t n = 0; n < ids.GetCount(); ++n) {
        const int32_t id = ids[n];
        fCurrentActionID = id;
        // The current ids are tagged onto the rows written from here on and end up in their action
        // links, so they must be set before anything is written for this id.
        fCurrentSubID = -1;
        XAReportRecord record(database, id);
        if (id == GrSystemRecord::kRecordIncomplete) {
            int32_t code = 0;
            record.Get(XAReportName::kValue, code);
            // The stored code counts from 0 and the row from 1: a stored 0 is shown as 1.
            // INT32_MAX is passed on unchanged, because adding 1 would overflow. A record without
            // the value is treated as code 0.
            WriteErrorRow(kError, kTextProcessingIncomplete, code < INT32_MAX ? code + 1 : code, kNoObjects);
            fCurrentActionID = fCurrentSubID = -1;
            ok = false;
        } else if (id == GrSystemRecord::kRecordCancelled) {
            WriteErrorRow(kError, kTextPreflightCancelled, kNoObjects);
            fCurrentActionID = fCurrentSubID = -1;
            ok = false;
        } else if (id == GrSystemRecord::kRecordProblemList) {
            InterpretProblemList(record, ok);
        } else if (id >= GrSystemRecord::kRecordReadProblemFirst && id <= GrSystemRecord::kRecordReadProblemLast) {
            // Odd ids are warnings, even ids errors; each pair shares one text.
            const bool isError = id % 2 == 0;
            // With 7 as the first id, ids 9 and 10 both use kTextReadProblemFirst + 1, since (9 -
            // 7) / 2 and (10 - 7) / 2 are both 1 in integer division; 9 is a warning and 10 an
            // error.
            WriteSpecialRecordRow(isError ? kError : kWarning,
                                  kTextReadProblemFirst + (id - GrSystemRecord::kRecordReadProblemFirst) / 2, record);
            if (isError) ok = false;
        } else {
            std::unique_ptr<GOVisitorBase> action(GOActionRegistry::GetActionWithID(id));
            // One entry that cannot be selected, or has no version this action can read, is enough
            // to send the whole action to the generic rows; it is never reported in part. An
            // action with no entries counts as readable.
            bool readable = action != nullptr;
            if (action) {
                const long version = action->GetReportVersion();
                const int32_t entries = record.GetNumEntries(id);
                for (int32_t i = 0; i < entries && readable; ++i)
                    readable = record.Set(id, i) && record.GetLatestReadableVersion(version) >= 1;
            }
            if (readable) {
                // The check above has moved the record to its last entry; the action has to start
                // from the first.
                record.Set(id, 0);
                // WriteReport stands on the left so that it runs even when ok is already false.
                // Swapped, the first error would silence the actions after it.
                ok = action->WriteReport(record) && ok;
            } else {
                WriteGenericRows(record, id, ok);
            }
        }
    }

    long singleError = 0;
    if (database.GetDatabaseDict().GetInteger(GAKey(GrSystemRecord::kSingleErrorKey), singleError)) {
        // This error belongs to no action, so the ids are cleared before the row is written;
        // otherwise the row would be tied to the action handled last.
        fCurrentActionID = fCurrentSubID = -1;
        WriteErrorRow(kError, static_cast<int32_t>(singleError), kNoObjects);
    }

    // Both calls need the loop to be over: the lists must be complete for the sorting by severity,
    // and a chapter can be called empty only when no action can write to it any more.
    WriteCollectedRows();
    WriteEmptyChapterRows();
    return ok;
}

void GOInterpreteDBtoPDFReport::InterpretProblemList(XAReportRecord& record, bool& ok) {
    // The level is asked for first because that leaves the record on entry 0, where
    // WriteProblemListRows starts. Only a level of 4 counts as failure; a list of warnings leaves
    // ok as it was.
    ok = GrTableTextRun::GetHighestEntryLevel(record, GrSystemRecord::kRecordProblemList) != 4 && ok;
    WriteProblemListRows(record);
    fCurrentActionID = fCurrentSubID = -1;
}

void GOInterpreteDBtoPDFReport::WriteSpecialRecordRow(ReportSeverity severity, int32_t textID,
                                                      const XAReportRecord& record) {
    // Stays 0 when the record holds no count.
    int32_t count = 0;
    record.Get(XAReportName::kOccurences, count);
    WriteErrorRow(severity, GrTableTextRun::PoolText(textID), count, kNoObjects);
    fCurrentActionID = fCurrentSubID = -1;
}

// Stands in for an action whose records cannot be read by this application. Only the entries'
// severities are used: level 4 makes it an error and a failed result, any lower level, 0 included,
// a warning.
void GOInterpreteDBtoPDFReport::WriteGenericRows(XAReportRecord& record, int32_t actionID, bool& ok) {
    const int32_t level = GrTableTextRun::GetHighestEntryLevel(record, actionID);
    const ReportSeverity severity = level == 4 ? kError : kWarning;
    GString application = GrTableTextRun::NeutralText(GrTableTextRun::kApplicationName);
    if (application.IsEmpty()) application = GString("UnknownApp");
    GString first, second;
    GrTableText::AppendQuotedCellPair(first, GrTableTextRun::PoolText(severity),
                                      GrTableTextRun::Substituted(GrTableTextRun::kGenericCannotShow, {application}));
    // The second row continues the first, hence the empty severity cell. Both go into the same
    // list one after the other, so sorting by severity cannot separate them.
    GrTableText::AppendQuotedCellPair(second, GString(),
                                      GrTableTextRun::Substituted(GrTableTextRun::kGenericNewerVersion, {application}));
    auto& rows = level == 4 ? fErrorRows : fWarningRows;
    rows.emplace_back(first, actionID);
    rows.emplace_back(second, actionID);
    ok = ok && level != 4;
}

void GOInterpreteDBtoPDFReport::WriteCollectedRows() {
    for (auto* rows : {&fErrorRows, &fWarningRows, &fFixRows}) {
        // The rows were built as complete text when they were filed, so they are only copied out
        // here. Within a list they keep the order in which the actions produced them.
        for (const XAReportData& row : *rows) WriteRow(GrTableText::kFindings, row.GetText(), false);
        rows->clear();
    }
}

void GOInterpreteDBtoPDFReport::WriteEmptyChapterRows() {
    // Document information is not in the list, since WriteDocumentInfoChapter gives it rows in
    // each run; the certification chapter has its own texts for the uncertified case.
    for (Chapter chapter :
         {GrTableText::kFindings, GrTableText::kFonts, GrTableText::kColors, GrTableText::kImages, GrTableText::kOPI}) {
        if (!fChapterEmpty[chapter]) continue;
        const GrTableText::ChapterLayout& layout = GrTableText::GetChapterLayout(chapter);
        GrTableText::ChapterWriter* writer = Writer(chapter);
        writer->WriteEOL();
        std::vector<GString> cells{GString(), GrTableTextRun::PoolText(layout.emptyRowTextID)};
        // Fills the row up to the chapter's column count: with 2 trailing cells it has 4, counting
        // the empty first one and the text.
        for (int32_t i = 0; i < layout.emptyRowTrailingCells; ++i) cells.push_back(GString());
        writer->WriteRow(cells);
    }
}

void GOInterpreteDBtoPDFReport::WriteSealmarkHalf(bool certified, const GString& name, const GString& author,
                                                  const GString& company, const GString& documentStatus,
                                                  const GString& profileStatus) {
    GrTableText::ChapterWriter* w = Writer(GrTableText::kCertification);
    // Serves the incoming and the outgoing side alike. An uncertified side gets a single row
    // saying so, and its names and statuses are not looked at.
    if (!certified) {
        w->WriteRow({GString(), GrTableTextRun::PoolText(307107), GString()});
        return;
    }
    w->WriteRow({GString(), GrTableTextRun::PoolText(4100), name});
    w->WriteRow({GString(), GrTableTextRun::PoolText(4101), author});
    w->WriteRow({GString(), GrTableTextRun::PoolText(4102), company});
    w->WriteEOL();
    w->WriteRow({GString(), GrTableTextRun::PoolText(307130), documentStatus});
    w->WriteRow({GString(), GrTableTextRun::PoolText(307129), profileStatus});
}

void GOInterpreteDBtoPDFReport::WriteSealmarkChapter() {
    GrTableText::ChapterWriter* w = Writer(GrTableText::kCertification);
    const GrTableText::ChapterLayout& layout = GrTableText::GetChapterLayout(GrTableText::kCertification);
    w->WriteChapterStart(layout.titleID);
    w->Write(GString(layout.tableBlock));
    w->WriteEOL();
    w->WriteRow({GString(), GrTableTextRun::PoolText(302002), GrTableTextRun::PoolText(302003)});
    // WriteRow of the chapter writer does not touch the empty flags, so the chapter is marked by
    // hand.
    MarkWritten(GrTableText::kCertification);
    if (!fRecord) return;
    const GrSealmarkWorkflowInfo& r = *fRecord;

    w->WriteRow({GrTableTextRun::PoolText(307103), GString(), GString()});
    WriteSealmarkHalf(r.incomingCertified, r.incomingProfileName, r.incomingAuthor, r.incomingCompany,
                      r.incomingDocumentStatus, r.incomingProfileStatus);
    w->WriteEOL();
    w->WriteEOL();
    w->WriteRow({GrTableTextRun::PoolText(307123), GString(), GString()});
    for (size_t i = 0; i < r.actions.GetCount(); ++i) w->WriteRow({GString(), r.actions[i], GString()});
    w->WriteEOL();
    w->WriteEOL();
    w->WriteRow({GrTableTextRun::PoolText(307104), GString(), GString()});
    // Relies on the state WritePDFReport stored in the record beforehand. When no document was
    // generated, the outgoing names and statuses are not shown, even if the record holds some.
    if (!IsOutgoingDocumentGeneratedForTableReport(r))
        w->WriteRow({GString(), GrTableTextRun::PoolText(307141), GString()});
    else
        WriteSealmarkHalf(r.outgoingCertified, r.outgoingProfileName, r.outgoingAuthor, r.outgoingCompany,
                          r.outgoingDocumentStatus, r.outgoingProfileStatus);
}

void GOInterpreteDBtoPDFReport::CloseChapterFiles() {
    // Read before the loop, which empties the writers. On a second call it is false, so the
    // certification file is not dropped twice.
    const bool certificationOpen = fWriters[GrTableText::kCertification] != nullptr;
    for (Chapter chapter : {GrTableText::kFindings, GrTableText::kDocumentInfo, GrTableText::kFonts,
                            GrTableText::kColors, GrTableText::kImages, GrTableText::kOPI, GrTableText::kCertification})
        if (fWriters[chapter]) {
            // The writer leaves the array before it is closed. If Close throws, the second call
            // made by WritePDFReport finds this slot empty and goes on with the writers still
            // open.
            std::unique_ptr<GrTableText::ChapterWriter> writer = std::move(fWriters[chapter]);
            writer->Close();
        }
    // The steps below use chapter numbers as indices, which holds only while the list is complete.
    // It is shorter when opening failed halfway or when chapters have been dropped already.
    if (fChapterPaths.GetCount() != size_t(GrTableText::kChapterCount)) return;
    if (fChapterMask != 0) {
        // Listed from the last chapter to the first, because RemoveAt moves the later paths down:
        // removing OPI leaves the index of images unchanged, whereas the other way round would hit
        // the wrong file. The certification chapter comes before these four, so its index still
        // holds further below.
        const std::pair<Chapter, int32_t> optional[] = {{GrTableText::kOPI, GrTableText::kMaskOPI},
                                                        {GrTableText::kImages, GrTableText::kMaskImages},
                                                        {GrTableText::kColors, GrTableText::kMaskColors},
                                                        {GrTableText::kFonts, GrTableText::kMaskFonts}};
        for (const auto& entry : optional) {
            // A chapter is dropped only if it got no rows and its bit is set in the mask. An empty
            // chapter without its bit stays, with the row written by WriteEmptyChapterRows; a mask
            // of 0 keeps them all.
            if (!fChapterEmpty[entry.first] || !(fChapterMask & entry.second)) continue;
            GFileSystemBase::TryToRemoveFile(fChapterPaths[entry.first]);
            fChapterPaths.RemoveAt(entry.first);
            fChapterEmpty[entry.first] = false;
        }
    }
    if (certificationOpen && !fCertificationWanted) {
        GFileSystemBase::TryToRemoveFile(fChapterPaths[GrTableText::kCertification]);
        fChapterPaths.RemoveAt(GrTableText::kCertification);
    }
}

// --- Document information (chapter 2) ---

void GOInterpreteDBtoPDFReport::WriteDocInfoPageRange(const GString& label, const GRange& pages) {
    // Written at once, so the rows that actions add to this chapter come after the fixed ones from
    // WriteDocumentInfoChapter, in the order of the actions.
    GString row;
    GrTableText::AppendQuotedCellPair(row, label, pages.ToString(0, GString(", "), GString(" - ")));
    WriteRow(GrTableText::kDocumentInfo, row, true);
}

void GOInterpreteDBtoPDFReport::WriteDocInfoNumber(const GString& label, int32_t value) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, label, GrTableTextRun::Number(value));
    WriteRow(GrTableText::kDocumentInfo, row, true);
}

void GOInterpreteDBtoPDFReport::WriteDocInfoText(int32_t labelID, int32_t valueID) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), GrTableTextRun::PoolText(valueID));
    WriteRow(GrTableText::kDocumentInfo, row, true);
}

// --- Fonts (chapter 4) ---

void GOInterpreteDBtoPDFReport::WriteFontRowBytes(const GString& fontName, int32_t typeID, const GBuffer& text,
                                                  int32_t baseID, int32_t offsetA, int32_t offsetB, int32_t column,
                                                  int32_t page, const GRect& rect) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, fontName, GrTableTextRun::PoolText(typeID));
    // The text comes as raw bytes from the document, so it is reduced to printable ASCII before it
    // becomes a cell. WriteFontRow builds the same row with a text from the string pool.
    GrTableText::AppendQuotedCell(row, ASCIIFromBytes(text));
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(baseID + offsetA),
                                      GrTableTextRun::PoolText(baseID + offsetB));
    GrTableText::AppendPageLinkCell(row, column, page, rect);
    WriteRow(GrTableText::kFonts, row, true);
}

void GOInterpreteDBtoPDFReport::WriteFontRow(const GString& fontName, int32_t typeID, int32_t textID, int32_t baseID,
                                             int32_t offsetA, int32_t offsetB, int32_t column, int32_t page,
                                             const GRect& rect) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, fontName, GrTableTextRun::PoolText(typeID));
    GrTableText::AppendQuotedCell(row, GrTableTextRun::PoolText(textID));
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(baseID + offsetA),
                                      GrTableTextRun::PoolText(baseID + offsetB));
    GrTableText::AppendPageLinkCell(row, column, page, rect);
    WriteRow(GrTableText::kFonts, row, true);
}

// --- Colours (chapter 5) ---

void GOInterpreteDBtoPDFReport::WriteColorBreak() {
    // A blank line does not mark the chapter, so one that received nothing but breaks still counts
    // as empty. WriteOPIBreak works the same way.
    Writer(GrTableText::kColors)->WriteEOL();
}

void GOInterpreteDBtoPDFReport::WriteColorValues(int32_t labelID, const GTable<double>& values, int32_t decimals) {
    GString list("[");
    // The separator goes before each value but the first; an empty table gives "[]".
    for (size_t i = 0; i < values.GetCount(); ++i) {
        if (i) list += GString(", ");
        list += GrTableText::FormatDecimal(values[i], decimals);
    }
    list += GString("]");
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), list);
    WriteRow(GrTableText::kColors, row, true);
}

void GOInterpreteDBtoPDFReport::WriteColorNumber(int32_t labelID, double value, int32_t decimals) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID),
                                      GrTableText::FormatDecimal(value, decimals));
    WriteRow(GrTableText::kColors, row, true);
}

void GOInterpreteDBtoPDFReport::WriteColorString(int32_t labelID, GString value) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), value);
    WriteRow(GrTableText::kColors, row, true);
}

void GOInterpreteDBtoPDFReport::WriteColorTextAt(int32_t labelID, int32_t valueID, int32_t column, int32_t page,
                                                 const GRect& rect) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), GrTableTextRun::PoolText(valueID));
    GrTableText::AppendPageLinkCell(row, column, page, rect);
    WriteRow(GrTableText::kColors, row, true);
}

void GOInterpreteDBtoPDFReport::WriteColorText(int32_t labelID, int32_t valueID) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), GrTableTextRun::PoolText(valueID));
    WriteRow(GrTableText::kColors, row, true);
}

// --- Images (chapter 6) ---

void GOInterpreteDBtoPDFReport::WriteImageRow(int32_t labelID, int32_t baseID, int32_t offset,
                                              int32_t continuationOffset, const GSizeBase<double>& pixelSize,
                                              double resolutionX, double resolutionY, double third, bool f1, bool f2,
                                              bool f3, bool f4, bool f5, bool f6, int32_t column, int32_t page,
                                              const GRect& rect) {
    auto truncated = [](double v) {
        // Cuts off the fraction, so 612.9 becomes "612". Converting a double that does not fit
        // into long is undefined, so infinities, NaN and values of 2e9 or more become "0"; the
        // limit also fits a 32-bit long.
        return std::isfinite(v) && std::fabs(v) < 2e9 ? GrTableTextRun::Number(static_cast<long>(v)) : GString("0");
    };
    auto flag = [](bool on) { return GString(on ? "+" : "-"); };
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID),
                                      GrTableTextRun::PoolText(baseID + offset));
    GrTableText::AppendQuotedCell(row, truncated(pixelSize.width) + GString("x") + truncated(pixelSize.height));
    GrTableText::AppendQuotedCell(
        row, GrTableText::FormatDecimal(resolutionX, 1) + GString("x") + GrTableText::FormatDecimal(resolutionY, 1));
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::Number(page), GrTableText::FormatDecimal(third, 1));
    // The columns follow the table, not the parameter list: f2 comes before f1, and f5 and f6
    // before f3 and f4.
    for (bool on : {f2, f1, f5, f6, f3, f4}) GrTableText::AppendQuotedCell(row, flag(on));
    GrTableText::AppendPageLinkCell(row, column, page, rect);
    WriteRow(GrTableText::kImages, row, true);
    if (continuationOffset > 0) {
        GString more;
        GrTableText::AppendQuotedCellPair(more, GString(),
                                          GString("... ") + GrTableTextRun::PoolText(baseID + continuationOffset));
        // Ten empty cells after the pair make 12, as many as the row above has before its page
        // link: two pairs, size, resolution and six flags. A new column has to be added in both
        // places. An offset of 0 or less means there is no second row.
        for (int32_t i = 0; i < 10; ++i) GrTableText::AppendQuotedCell(more, GString());
        WriteRow(GrTableText::kImages, more, true);
    }
}

// --- OPI (chapter 7) ---

void GOInterpreteDBtoPDFReport::WriteOPIBreak() {
    Writer(GrTableText::kOPI)->WriteEOL();
}

void GOInterpreteDBtoPDFReport::WriteOPIText(int32_t labelID, int32_t valueID) {
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), GrTableTextRun::PoolText(valueID));
    WriteRow(GrTableText::kOPI, row, true);
}

// The first two rows are written for each record. Version kinds 1 and 3 then write the first group
// of fields and kinds 2 and 3 the second, so kind 3 gets both. Fields that are unset are mostly
// left out instead of shown empty.
void GOInterpreteDBtoPDFReport::WriteOPIInfo(const GOOPIRecord& r, int32_t column, int32_t page, const GRect& rect) {
    auto two = [](double v) { return GrTableText::FormatDecimal(v, 2); };
    auto pair = [&](int32_t labelID, const GString& value) {
        GString row;
        GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID), value);
        WriteRow(GrTableText::kOPI, row, true);
    };
    const GString overprint = GrTableTextRun::PoolText(r.overprint ? 300522 : 300523);

    GString first;
    GrTableText::AppendQuotedCellPair(first, GrTableTextRun::PoolText(306006), GrTableTextRun::Number(page));
    GrTableText::AppendPageLinkCell(first, column, page, rect);
    WriteRow(GrTableText::kOPI, first, true);
    // The version text follows from the kind: 1 gives 300519, 2 gives 300520 and 3 gives 300521,
    // unless the record asks for the replacement text 300546.
    pair(306005, GrTableTextRun::PoolText(r.replaceVersionText ? 300546 : 300518 + r.versionKind));

    if (r.versionKind == 1 || r.versionKind == 3) {
        pair(306007, TextFromDocumentBytes(r.fileSpec13));
        pair(306008,
             GrTableTextRun::Bracketed({GrTableTextRun::Number(r.cropRect[0]), GrTableTextRun::Number(r.cropRect[1]),
                                        GrTableTextRun::Number(r.cropRect[2]), GrTableTextRun::Number(r.cropRect[3])}));
        if (r.hasCropFixed)
            pair(306009, GrTableTextRun::Bracketed(
                             {two(r.cropFixed[0]), two(r.cropFixed[1]), two(r.cropFixed[2]), two(r.cropFixed[3])}));
        std::vector<GString> points;
        // The eight numbers are four points stored as x, y, x, y; for i = 3 the elements 6 and 7
        // are used.
        for (int32_t i = 0; i < 4; ++i)
            points.push_back(GString("(") + two(r.position[2 * i]) + GString(", ") + two(r.position[2 * i + 1]) +
                             GString(")"));
        pair(306010, GrTableTextRun::Bracketed(points));
        const GString colorName = TextFromDocumentBytes(r.colorName);
        if (!colorName.IsEmpty())
            pair(306011, GrTableTextRun::Bracketed({two(r.colorTints[0]), two(r.colorTints[1]), two(r.colorTints[2]),
                                                    two(r.colorTints[3]), colorName}));
        // Type 0 means no colour type; 1 gives text 306024, 2 gives 306025.
        if (r.colorType != 0) pair(306012, GrTableTextRun::PoolText(306023 + r.colorType));
        // A tint of -1 means none was given. It is compared with a tolerance because it is a
        // floating-point value: -1 gives 0 and no row, 0.5 gives 1.5 and a row.
        if (std::fabs(r.tint + 1) > 0.001) pair(306013, two(r.tint));
        const GString comment = TextFromDocumentBytes(r.text);
        if (!comment.IsEmpty()) pair(306014, comment);
        if (r.pair[0] != -1 && r.pair[1] != -1)
            pair(306015,
                 GrTableTextRun::Bracketed({GrTableTextRun::Number(r.pair[0]), GrTableTextRun::Number(r.pair[1])}));
        pair(306016, overprint);
        if (r.hasSize) pair(306017, GrTableTextRun::Bracketed({two(r.size[0]), two(r.size[1])}));
        if (r.hasResolution)
            pair(306018, GrTableTextRun::Bracketed(
                             {GrTableTextRun::Number(r.resolution[0]), GrTableTextRun::Number(r.resolution[1])}));
        if (r.yesNo != -1) pair(306019, GrTableTextRun::PoolText(r.yesNo > 0 ? 300522 : 300523));
    }
    if (r.versionKind == 2 || r.versionKind == 3) {
        // With kind 3 both groups use some of the same labels, such as 306007 and 306008. The
        // suffix tells the rows of the second group from those of the first; with kind 2 there is
        // nothing to confuse.
        const GString suffix(r.versionKind == 3 ? "(2.0)" : "");
        auto pair20 = [&](int32_t labelID, const GString& value) {
            GString row;
            GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(labelID) + GString(" ") + suffix, value);
            WriteRow(GrTableText::kOPI, row, true);
        };
        pair20(306007, TextFromDocumentBytes(r.fileSpec20));
        pair20(306018, GrTableTextRun::Bracketed({two(r.size20[0]), two(r.size20[1])}));
        pair20(306008, GrTableTextRun::Bracketed(
                           {two(r.cropRect20[0]), two(r.cropRect20[1]), two(r.cropRect20[2]), two(r.cropRect20[3])}));
        pair20(306020, GrTableTextRun::Bracketed(
                           {GrTableTextRun::Number(r.resolution20[0]), GrTableTextRun::Number(r.resolution20[1])}));
        if (r.number20 != -1) pair20(306021, GrTableTextRun::Number(r.number20));
        // Quality 0 means none was given; 1 gives text 306027.
        if (r.quality != 0) pair20(306022, GrTableTextRun::PoolText(306026 + r.quality));
        pair20(306016, overprint);
        const GString mainImage = ASCIIFromBytes(r.mainImage);
        if (!mainImage.IsEmpty()) pair20(306023, mainImage);
    }
}

// --- Finding rows (chapter 1) ---

void GOInterpreteDBtoPDFReport::BeginFindingRow(ReportSeverity severity, const GString& text) {
    // A finding row is built in steps: one of the Begin methods opens fCurrentRow, the Append
    // methods extend it and EndFindingRow files it. Beginning again before the end discards the
    // open row.
    GString row;
    GrTableText::AppendQuotedCellPair(row, GrTableTextRun::PoolText(severity), text);
    fCurrentRow = std::make_unique<XAReportData>(row, fCurrentActionID);
}

void GOInterpreteDBtoPDFReport::BeginCountedFindingRow(ReportSeverity severity, const GString& text, int32_t count,
                                                       bool counted) {
    if (!counted) return BeginFindingRow(severity, text);
    GString row;
    GrTableText::AppendCountedCellPair(row, GrTableTextRun::PoolText(severity), text, count);
    fCurrentRow = std::make_unique<XAReportData>(row, fCurrentActionID);
}

void GOInterpreteDBtoPDFReport::AppendPageLink(int32_t column, int32_t page, const GRect& rect) {
    // Needs an open row, since fCurrentRow is used without a check. The text is taken out,
    // extended and put back, so the cells stand in the order of the calls; callers that want both
    // kinds of link add the page link first.
    GString row = fCurrentRow->GetText();
    GrTableText::AppendPageLinkCell(row, column, page, rect);
    fCurrentRow->SetText(row);
}

void GOInterpreteDBtoPDFReport::AppendActionLinks() {
    GString row = fCurrentRow->GetText();
    GrTableText::AppendActionLinkCells(row, GrTableTextRun::kActionLinkColumn, fCurrentActionID, fCurrentSubID);
    fCurrentRow->SetText(row);
}

void GOInterpreteDBtoPDFReport::EndFindingRow(ReportSeverity severity) {
    // Marked when the row is filed, because WriteCollectedRows later writes the finding rows
    // without marking.
    MarkWritten(GrTableText::kFindings);
    // Moving the row out leaves fCurrentRow null, so the next row has to start with a Begin
    // method.
    std::unique_ptr<XAReportData> row = std::move(fCurrentRow);
    switch (severity) {
        case kError:
            fErrorRows.push_back(*row);
            break;
        case kWarning:
            fWarningRows.push_back(*row);
            break;
        case kFix:
            fFixRows.push_back(*row);
            break;
        default:
            break;  // not a finding: dropped
    }
}

void GOInterpreteDBtoPDFReport::WriteErrorRowCount(ReportSeverity severity, const GString& text, int32_t count,
                                                   ObjectCountEnum) {
    // The count is shown from 2 upwards; with 0 or 1 the row is the plain text. The object kind is
    // not used for the rows of this report.
    BeginCountedFindingRow(severity, text, count, count >= 2);
    AppendActionLinks();
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowText(ReportSeverity severity, const GString& text, ObjectCountEnum) {
    BeginFindingRow(severity, text);
    // Outside an action, as with the single error of the database, there is nothing to link to, so
    // the row stays without action links.
    if (fCurrentActionID != -1) {
        AppendActionLinks();
    }
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowAt(ReportSeverity severity, const GString& text, int32_t column,
                                                int32_t page, const GRect& rect, ObjectCountEnum) {
    BeginFindingRow(severity, text);
    AppendPageLink(column, page, rect);
    AppendActionLinks();
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowCountAt(ReportSeverity severity, const GString& text, int32_t count,
                                                     int32_t column, int32_t page, const GRect& rect, ObjectCountEnum) {
    BeginCountedFindingRow(severity, text, count, count >= 2);
    AppendPageLink(column, page, rect);
    AppendActionLinks();
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowCountPlain(ReportSeverity severity, const GString& text, int32_t count,
                                                        ObjectCountEnum) {
    // Like WriteErrorRowCount but without action links, whatever the current action is.
    BeginCountedFindingRow(severity, text, count, count >= 2);
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowCountAtPlain(ReportSeverity severity, const GString& text, int32_t count,
                                                          int32_t column, int32_t page, const GRect& rect,
                                                          ObjectCountEnum) {
    BeginCountedFindingRow(severity, text, count, count >= 2);
    AppendPageLink(column, page, rect);
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowPair(ReportSeverity severity, const GString& textA, const GString& textB,
                                                  ObjectCountEnum) {
    // The two texts share one cell, joined by a blank, so the row has the same columns as any
    // other finding.
    BeginFindingRow(severity, textA + GString(" ") + textB);
    AppendActionLinks();
    EndFindingRow(severity);
}

void GOInterpreteDBtoPDFReport::WriteErrorRowPairCount(ReportSeverity severity, const GString& textA,
                                                       const GString& textB, int32_t count, ObjectCountEnum) {
    // The count is left out only when it is 1, so unlike in the methods above a count of 0 is
    // passed on to the row.
    BeginCountedFindingRow(severity, textA + GString(" ") + textB, count, count != 1);
    AppendActionLinks();
    EndFindingRow(severity);
}
