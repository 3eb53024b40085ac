#pragma once
#include "GPathName.h"

class GADoc;

// Where a document stands when the file the PDF library reads is a private copy of it (a
// job's input, copied from the file opened when the job's ticket was read): the open's
// messages name that place, and files the document refers to by relative names are looked
// for beside it.
class GADocLocation {
public:
    // While it lives, a document this thread opens from a file (GADoc::Open) stands at
    // `location`.
    explicit GADocLocation(const GPathName& location);
    ~GADocLocation();
    GADocLocation(const GADocLocation&) = delete;
    GADocLocation& operator=(const GADocLocation&) = delete;

    // Where the document stands: the location it was opened at, else its file (empty for
    // new and in-memory documents).
    static GPathName Of(const GADoc& doc);

private:
    GPathName fPrevious;
};
