#pragma once
#include <cstdint>

#include <QString>

#include "GException.h"

// The variable engine's exception: a message id of the variable layer's table
// (4380000 to 4380300, or another pooled text) with its parameters. Its description is
// the pooled text with "%1", "%2" replaced by the parameters.
class GvException : public GException {
public:
    explicit GvException(int32_t id);
    GvException(int32_t id, const GString& param);
    GvException(int32_t id, const GString& param1, const GString& param2);
    // The buffer is read as UTF-8 text.
    GvException(int32_t id, const GBuffer& param);
    GvException(int32_t id, const QString& param);
    // Takes over the id and parameters of a localised message.
    explicit GvException(const GLngString& message);
    // The message's text becomes the one parameter.
    GvException(int32_t id, const GLngString& message);

    GException* Clone() const override { return new GvException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};

// Message ids of the variable layer.
enum GvMessageIds : int32_t {
    kGvMsgNameValue = 4380000,
    kGvMsgUsedRecursively = 4380001,
    kGvMsgConfigurationIncomplete = 4380002,
    kGvMsgUsedInOwnDefinition = 4380003,
    kGvMsgUndefinedVariable = 4380004,
    kGvMsgUnknownVariableType = 4380005,
    kGvMsgTypeJobTicket = 4380010,
    kGvMsgTypeTextWithVariables = 4380011,
    kGvMsgTypeScriptExpression = 4380012,
    kGvMsgNoAppliedSet = 4380100,
    kGvMsgNoSuchVariable = 4380101,
    kGvMsgUnknownEnvironment = 4380102,
    kGvMsgUnknownOperator = 4380103,
    kGvMsgEvaluationError = 4380104,
    kGvMsgJavascriptError = 4380105,
    kGvMsgNoConditionIn = 4380106,
    kGvMsgNoConditionForVariable = 4380107,
    kGvMsgPlainText = 4380108,
    kGvMsgMoreThanOneRoot = 4380109,
    kGvMsgGraphHasCycle = 4380110,
    kGvMsgInfiniteRecursion = 4380111,
    kGvMsgOperatorSaveError = 4380112,
    kGvMsgMissingParameters = 4380113,
    kGvMsgUnsupportedParameters = 4380114,
    kGvMsgUnsupportedUnit = 4380115,
    kGvMsgXmlParameterCount = 4380150,
    kGvMsgXmlParseError = 4380151,
    kGvMsgXmlParseErrorWithText = 4380152,
    kGvMsgXPathNoValue = 4380153,
    kGvMsgXPathMultipleValues = 4380154,
    kGvMsgExternalXmlNotSpecified = 4380155,
    kGvMsgExternalXmlNotFound = 4380156,
    kGvMsgDocumentXmpNotSpecified = 4380157,
    kGvMsgDocumentXmpNotFound = 4380158,
    kGvMsgUnsupportedXmlSource = 4380159,
    kGvMsgNewVariable = 4380200,
    kGvMsgCopy = 4380201,
    kGvMsgNewerSettings = 4380300,
};
