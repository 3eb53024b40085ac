/*
 * Wraps the document in an access that lives for this one call.
 */
#include "GOVActor.h"
#include "GOVDocModelAccess.h"

void GOVDefaultActor::Act(GOVTable& table, GODocument& document, const GOVScope& scope, GrReportDatabase* database) {
    GOVDocModelAccess access(document);
    GOVActor::Act(table, access, scope, database);
}
