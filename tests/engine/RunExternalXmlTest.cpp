// A run whose profile reads a variable from the job's external XML file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GrRDBChain.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"
#include "GvxXmlVariables.h"
#include "PdfBuilder.h"

namespace fs = std::filesystem;

namespace {

// The action placed in the list that the variable switches on or off.
constexpr long kInformPagesAction = 1101;
// The finding the page inform logs, once per page.
constexpr int32_t kPageInformMessage = 1101001;

// How many findings of that message id were logged.
size_t CountMessages(GrRDBChain& chain, int32_t id) {
    const std::vector<int32_t> ids = LoggedMessageIDs(chain, false);
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
}

class ExternalXmlRun : public ConfiguredEngineTest<> {
protected:
    void SetUp() override {
        ConfiguredEngineTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a half-prepared engine.
        if (HasFatalFailure()) return;

        PdfBuilder pdf;
        for (int i = 0; i < 2; ++i) pdf.AddPage("/MediaBox [0 0 200 200]", "0 0 10 10 re f");
        input = scratch.Path() / "in.pdf";
        ASSERT_TRUE(pdf.WriteTo(input.string()));

        // The job's variable set: "Informs" is true when the job ticket asks for page informs.
        GvVariableSet set;
        // The same name links three things: the variable in the set, its definition and the switch
        // in the profile.
        GString name("Informs");
        set.AddVariable(name, kGvSourceTypeExternalXml, GvVariableTypes::kBoolean);
        auto graph = std::make_shared<GvOperatorGraph>();
        // The XPath comparison yields a boolean, which fits the variable's type: true for a ticket
        // with "yes", false for one with "no".
        SetXmlVariableDefinition(graph, kGvxExternalXmlKey, QStringLiteral("/Job/PageInforms = 'yes'"));
        set.SetVariableGraph(name, graph);
        const fs::path setFile = scratch.Path() / "job-variables.xml";
        set.WriteToFile(GPathName(setFile));

        // A profile whose embedded list of page informs is switched on by that variable.
        GmAcquiredProfile profile;
        FillSwitchedListProfile(*profile.GetProfile(), GString("Page informs"), {kInformPagesAction}, name);
        // Without this the ticket could have no effect on the run, and the tests below would say
        // nothing about it.
        ASSERT_TRUE(ProfileUsesVariables(profile.GetProfile()));

        config->GetPreflight().SetProfile(*profile.GetProfile());
        // The configuration is given only the path, so the set has to be written to the file
        // before a run.
        config->GetPreflight().SetVariableSetFile(GPathName(setFile));
        manager->SetCurrentConfig(config);
    }

    fs::path Ticket(const std::string& leaf, const std::string& text) {
        const fs::path path = scratch.Path() / leaf;
        // The temporary stream is closed at the end of this statement, so the ticket is complete
        // on disk when its path is returned.
        std::ofstream(path) << text;
        return path;
    }

    fs::path input;
};

}  // namespace

TEST_F(ExternalXmlRun, TheTicketsValueSwitchesTheListOfTheCompiledProfile) {
    // The general item informs about the pages in any case; the switched list adds one
    // inform per page of the two-page input.
    struct Case {
        const char* name;
        const char* ticket;
        size_t extraInforms;
    } cases[] = {
        {"the ticket does not ask for informs", "<Job><PageInforms>no</PageInforms></Job>", 0},
        {"the ticket asks for informs", "<Job><PageInforms>yes</PageInforms></Job>", 2},
    };
    size_t base = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the process information, which is given a pointer to it, so the document
        // is destroyed last.
        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        info.SetDocument(&document);
        info.SetExternalXMLFile(GPathName(Ticket("ticket" + std::to_string(n++) + ".xml", c.ticket)));
        ASSERT_NO_THROW(GPrInterface::GetInstance()->Process(info));
        std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
        ASSERT_NE(chain, nullptr);
        const size_t informs = CountMessages(*chain, kPageInformMessage);
        // The case without extra informs has to come first, as it sets the base for the next one.
        // If it logs 2 informs, the second case must log 4.
        if (c.extraInforms == 0) base = informs;
        EXPECT_GT(informs, 0u);
        EXPECT_EQ(informs, base + c.extraInforms);
    }
}

TEST_F(ExternalXmlRun, AMissingTicketFailsTheRunWithTheVariableEnginesError) {
    struct Case {
        const char* name;
        // An empty path stands for a job that names no external file.
        fs::path ticket;
        // A missing file is named in the description. With no file given there is nothing to name
        // but the variable.
        const char* reason;  // part of the exception's description
    } cases[] = {
        {"no such file", scratch.Path() / "missing-ticket.xml", "missing-ticket.xml"},
        {"no file given", fs::path(), "Informs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        info.SetDocument(&document);
        info.SetExternalXMLFile(c.ticket.empty() ? GPathName() : GPathName(c.ticket));
        // Only the variable exception is caught. A different one leaves the test body and is
        // reported by GoogleTest as a failure.
        try {
            GPrInterface::GetInstance()->Process(info);
            ADD_FAILURE() << "the run did not fail";
        } catch (const GPrVariableException& e) {
            EXPECT_EQ(e.GetErrorID(), 3504);
            EXPECT_EQ(e.GetVariableName().GetUTF8(), "Informs");
            EXPECT_NE(e.GetDescription().GetUTF8().find(c.reason), std::string::npos) << e.GetDescription().GetUTF8();
        }
        // The chain is taken after the exception, because a failed run must still hand over what
        // it logged, including one finding for the failure itself.
        std::unique_ptr<GrRDBChain> chain = info.TakeRDBChain();
        ASSERT_NE(chain, nullptr) << "the findings stay with the process information";
        EXPECT_EQ(CountMessages(*chain, 10003504), 1u);
        // The next case runs with the same configuration, so a failed run has to release it.
        EXPECT_FALSE(config->IsLocked());
    }
}
