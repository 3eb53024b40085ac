/*
 * Builds the fixed tail of a visitor table. The selection goes in first and without logging, and
 * each inform behind it passes through one helper that also switches its logging on. Without a
 * profile the list ends after the pages and filter informs.
 */
#include "GpetVersion1Informs.h"

#include <memory>

#include "GOVInformFilterFormatCompr.h"
#include "GOVInformInventory.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"

namespace GpetVersion1Inform {

// Appends an inform visitor and turns its logging on (the table's last visitor is it).
void Append(GOVTable& table, std::unique_ptr<GOVisitorBase> inform) {
    table.Append(std::move(inform));
    const GTable<GOVisitorBase*>& visitors = table.GetVisitors();
    // The move has emptied the argument, so the visitor is reached again as the table's last
    // entry.
    visitors[visitors.GetCount() - 1]->SetLogging(true);
}

}  // namespace GpetVersion1Inform

bool AddVersion1InformVisitors(GOVTable& table, GmProfile* profile) {
    using GpetVersion1Inform::Append;
    table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    Append(table, std::make_unique<GOVInformPages>());
    Append(table, std::make_unique<GOVInformFilterFormatCompr>());
    if (!profile) return true;
    Append(table, std::make_unique<GOVInformFonts>());
    Append(table, std::make_unique<GOVInformColors>());
    Append(table, std::make_unique<GOVInformImages>());
    Append(table, std::make_unique<GOVInformOPI>());
    Append(table, std::make_unique<GOVInformPageBoxes>());
    Append(table, std::make_unique<GOVInformOutputIntent>());
    return true;
}
