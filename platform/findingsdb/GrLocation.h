#pragma once
#include <cstdint>

class GrReportDatabase;

// The logging position of the running thread: the database findings go into, the
// report context in force (0: none; set and reset by report-context brackets) and the
// document slice of the document being processed (-1: none).
class GrLocation {
public:
    static GrReportDatabase* GetCurrentRDB();
    static void SetCurrentRDB(GrReportDatabase* database);
    static int32_t GetReportContext();
    static void SetReportContext(int32_t contextID);
    static int32_t GetCurrentSliceID();
    static void SetCurrentSliceID(int32_t sliceID);

    // Makes a database current for its lifetime and restores the previous position.
    class Scope {
    public:
        explicit Scope(GrReportDatabase* database, int32_t sliceID = -1);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GrReportDatabase* fPrevious;
        int32_t fPreviousContext;
        int32_t fPreviousSlice;
    };
};
