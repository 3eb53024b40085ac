#include "GenerateVariableSet.h"

#include "QXM_Exceptions.h"

void GenerateVariableSetXml(const TName&, QX_TAny&, bool)
{
    QX_THROW(QXM_EException(QX_TString("Variable sets cannot be made: this build has no variable engine")));
}
