/*
 * Checks the requested method's name, then turns a freshly filled name table into the XML answer.
 */
#include "ServerMethod.h"

#include "TaskVariables.h"
#include "QXM_Exceptions.h"
#include "TW_TemplateNames.h"
#include "TaskKeys.h"

void HandleServerRequest(const QX_TDict& request, QX_TAny& answer) {
    // Takes the place of a missing "M", so that the cast below raises and no null pointer is
    // dereferenced.
    static const QX_TAny kNoValue;
    const QX_TAny* found = request.Find(QX_TString("M"));
    const QX_TString& method = QX_DYNAMIC_CAST(QX_TString, found ? *found : kNoValue);
    if (method != TaskKeys::kMethodGenerateVariableSet) QX_THROW(QXM_ENoSuchServerMethod(method));
    TName names;
    PopulateTaskTemplateNames(TaskKeys::kTaskName, names);
    GenerateTaskVariableSetXml(names, answer, true);
}
