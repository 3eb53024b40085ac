#pragma once
#include <cstdint>

#include "GBuffer.h"
#include "GString.h"

// Help links of findings: the help topic of a check's action id, its web-help URL, and
// the live-help URL of the certification service's web site.

// The URL template of live help: the service's address followed by
// "/livehelp/livehelp.php?param=%1&language=%2", the product and its version numbers.
// The placeholders stay for GetWebHelpURLForAction.
void GetLiveHelpURL(const GBuffer& product, GBuffer& url);
// With a template, "%1" becomes the topic and "%2" the string pools' language; with an
// empty template, the product variant's help URL of the topic. False (outputs untouched)
// for an action id without a help topic.
bool GetWebHelpURLForAction(const GString& urlTemplate, int32_t actionID, GString& topic, GString& url);
void EnsureHelpTopicTable();
void BuildHelpTopicTable();
size_t GetHelpTopicCount();

// The scheme and host of the live-help service (a setting; no request is ever made here).
void SetLiveHelpHost(const GBuffer& host);
GBuffer GetLiveHelpHost();
