#pragma once
#include "GBuffer.h"

// Preferences of the preset tools: the "do not show again" answers that users gave to the
// tools' questions, kept in section "FileManagerMessages" of the application's module (-3).
class GfmtPreferences {
public:
    static constexpr int32_t kModule = -3;
    static const char* const kSection;

    // The stored answer of a question, empty when the user is to be asked.
    static GBuffer GetMessageAnswer(const GBuffer& messageKey);
    static void SetMessageAnswer(const GBuffer& messageKey, const GBuffer& answer);
    // Forgets every stored answer, so that all questions are asked again.
    static void ResetAllMessages();
};
