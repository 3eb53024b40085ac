/*
 * Each constructor turns its arguments into GString parameters and hands them with the message id
 * to GException, so all of them end in the same form of id plus list.
 */
#include "GvException.h"

#include "GvQtBridge.h"

GvException::GvException(int32_t id) : GException(id, std::vector<GString>{}) {}

GvException::GvException(int32_t id, const GString& param) : GException(id, std::vector<GString>{param}) {}

GvException::GvException(int32_t id, const GString& param1, const GString& param2)
    : GException(id, std::vector<GString>{param1, param2}) {}

GvException::GvException(int32_t id, const GBuffer& param)
    : GException(id, std::vector<GString>{GString(param.Str())}) {}

GvException::GvException(int32_t id, const QString& param)
    : GException(id, std::vector<GString>{QStringToGString(param, true)}) {}

GvException::GvException(const GLngString& message) : GException(message.GetID(), message.GetParams()) {}

// The message is reduced to its finished text here, so its own id is not kept, unlike in the
// constructor above.
GvException::GvException(int32_t id, const GLngString& message)
    : GException(id, std::vector<GString>{message.GetText()}) {}
