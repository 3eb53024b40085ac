/*
 * Holds two process-wide creator functions and appends the informs they make to a visitor table,
 * pages first. The creators must be installed before GpetAppendRunInforms runs; a creator that is
 * missing or returns null leaves out its own inform.
 */
#include "GpetRunInforms.h"

#include "GOVTable.h"
#include "GOVisitorBase.h"

namespace {

struct Creators {
    GpetInformCreator pages = nullptr;
    GpetInformCreator filters = nullptr;
};

Creators& Installed()
{
    // Made at the first call, so installing does not depend on the order of static initialisation.
    static Creators creators;
    return creators;
}

void AppendWithLogging(GOVTable& table, GpetInformCreator create)
{
    if (!create) return;
    if (GOVisitorBase* inform = create()) {
        inform->SetLogging(true);
        table.Append(inform);
    }
}

}  // namespace

void GpetSetRunInformCreators(GpetInformCreator informPages, GpetInformCreator informFilterFormatCompr)
{
    Installed().pages = informPages;
    Installed().filters = informFilterFormatCompr;
}

bool GpetHasRunInformCreators()
{
    return Installed().pages && Installed().filters;
}

void GpetAppendRunInforms(GOVTable& table)
{
    AppendWithLogging(table, Installed().pages);
    AppendWithLogging(table, Installed().filters);
}
