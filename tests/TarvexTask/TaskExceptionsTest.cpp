/*
 * Checks that task exceptions keep their class, text and argument when thrown, printed and packed,
 * and that the static helpers of TarvexTask convert paths, strings and job orders as expected. The
 * first test runs a table of raising functions through one catch block, which compares class data
 * and printed text and then sends the exception through PackedRoundTrip. Both exception tests call
 * RegisterTaskExceptionClasses before they look up or unpack a class. The helper tests need no
 * registration, folder or job host.
 */
#include <gtest/gtest.h>

#include <functional>

#include "QXM_Exceptions.h"
#include "QX_TScalars.h"
#include "TW_Exceptions.h"
#include "TarvexTask.h"
#include "TaskExceptions.h"
#include "PackedRoundTrip.h"

TEST(TaskExceptions, CarryTheirContentPrintAndCrossThePackedForm) {
    RegisterTaskExceptionClasses();
    struct Case {
        std::function<void()> raise;
        const char* className;
        const char* baseName;
        const char* printed;
    } cases[] = {
        {[] { QX_THROW(TX_EException(QX_TString("plain"))); }, "TX_EException", "QX_EException",
         "TX_EException: plain"},
        {[] {
             QX_THROW(TX_EBadProfileOrActionListException(QX_TString("TarvexTask.Profile"),
                                                          QX_TAny(QX_TURL::FromPath("/p.kfp"))));
         },
         "TX_EBadProfileOrActionListException", "TX_EException",
         "TX_EBadProfileOrActionListException: TarvexTask.Profile (file:///p.kfp)"},
        {[] { QX_THROW(TX_ECannotEditNormalizedPDFException(QX_TString("TarvexTask.Message.NormalizedPDFProfile"))); },
         "TX_ECannotEditNormalizedPDFException", "TX_EException",
         "TX_ECannotEditNormalizedPDFException: TarvexTask.Message.NormalizedPDFProfile"},
        {[] { QX_THROW(TX_EIllegalICCProfileException(QX_TString("Unknown RGB"))); }, "TX_EIllegalICCProfileException",
         "TX_EException", "TX_EIllegalICCProfileException: Unknown RGB"},
        {[] {
             // An exception can itself be the argument: it prints as its own class name and text
             // inside the outer parentheses, without the bracketed part that a thrown one carries.
             QX_THROW(TX_EIllegalReportLocationException(QX_TString("<Missing/>/r"),
                                                         QX_TAny(QX_EException(QX_TString("Unknown Runename")))));
         },
         "TX_EIllegalReportLocationException", "TX_EException",
         "TX_EIllegalReportLocationException: <Missing/>/r (QX_EException: Unknown Runename)"},
        {[] { QX_THROW(TX_ENoProfileNoActionListException()); }, "TX_ENoProfileNoActionListException", "TX_EException",
         "TX_ENoProfileNoActionListException: "},
        {[] { QX_THROW(TX_ERNResolveException(QX_TString("TarvexTask.Certified.User"), QX_TAny(QX_TString("<U/>")))); },
         "TX_ERNResolveException", "TX_EException", "TX_ERNResolveException: TarvexTask.Certified.User (<U/>)"},
        {[] {
             QX_THROW(TX_EVerificationProfileDoesNotExistException(QX_TString("TarvexTask.Certified.VerifyProfile"),
                                                                   QX_TAny(QX_TString(""))));
         },
         "TX_EVerificationProfileDoesNotExistException", "TX_EException",
         "TX_EVerificationProfileDoesNotExistException: TarvexTask.Certified.VerifyProfile ()"},
        {[] { QX_THROW(QXM_EException(QX_TString("down"))); }, "QXM_EException", "QX_EException",
         "QXM_EException: down"},
        {[] { QX_THROW(QXM_ENoSuchServerMethod(QX_TString("Foo"))); }, "QXM_ENoSuchServerMethod", "QXM_EException",
         "QXM_ENoSuchServerMethod: Foo"},
        {[] { QX_THROW(TW_ETaskException(QX_TString("framework"))); }, "TW_ETaskException", "QX_EException",
         "TW_ETaskException: framework"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only when raise returns without throwing; the failure names the class and
            // the loop goes on to the next case.
            ADD_FAILURE() << c.className;
        } catch (const QX_EException& e) {
            EXPECT_EQ(e.GetClassName(), c.className);
            QX_TClass* cls = QX_TClass::FindClassObject(c.className);
            // Must be an assertion that stops the test, because the lines below dereference cls.
            ASSERT_NE(cls, nullptr);
            // Registration is demanded only of the TX_ classes: rfind from position 0 gives 0 only
            // for a name that starts with TX_, so for the QXM_ and TW_ names the second half is
            // already true.
            EXPECT_TRUE(cls->IsRegistered() || std::string(c.className).rfind("TX_", 0) != 0);
            EXPECT_EQ(cls->GetBase()->GetName(), c.baseName);
            // The file is expected without its folders, so the throwing lambdas have to stay in a
            // source file of this name.
            EXPECT_EQ(e.GetFile(), "TaskExceptionsTest.cpp");
            const std::string printed = e.Print();
            // Cuts the printed text before " [", so the table need not hold what follows it;
            // without a bracket find gives npos and the whole text is compared.
            EXPECT_EQ(printed.substr(0, printed.find(" [")), c.printed);
            QX_TAny copy = PackedRoundTrip(e);
            // Compares the full text, bracketed part included, so the packed form has to carry
            // that as well.
            EXPECT_EQ(copy.Print(), printed);
            EXPECT_EQ(copy.GetClassName(), c.className);
        }
    }
}

TEST(TaskExceptions, RaisedCopiesKeepTheirClass) {
    RegisterTaskExceptionClasses();
    TX_ERNResolveException original(QX_TString("k"), QX_TAny(QX_TString("v")));
    QX_TAny copy = PackedRoundTrip(original);
    // Raise is called through the base class reference, yet the exception that arrives must be of
    // the derived class, so that handlers for the specific type still match after unpacking.
    EXPECT_THROW(QX_DYNAMIC_CAST(QX_EException, copy).Raise(), TX_ERNResolveException);
    TX_ERNResolveException defaulted;
    EXPECT_TRUE(defaulted.GetText().IsEmpty());
    EXPECT_FALSE(defaulted.GetArgument().HasValue());
}

TEST(TarvexTaskHelpers, ForceExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/out/doc", ".pdf", "/out/doc.pdf"},           {"/out/doc.pdf", ".pdf", "/out/doc.pdf"},
        {"/out/doc.PDF", ".pdf", "/out/doc.PDF"},       {"/out/doc.txt", ".pdf", "/out/doc.pdf"},
        {"/out/doc.v2.txt", ".xml", "/out/doc.v2.xml"}, {"/out.d/doc", ".xml", "/out.d/doc.xml"},
    };
    // A path that already ends in the extension, whatever its case, stays as it is, so doc.PDF
    // keeps its capitals. Otherwise only the last extension is replaced, doc.v2.txt with .xml
    // giving doc.v2.xml, and a dot in a folder name does not count: /out.d/doc becomes
    // /out.d/doc.xml.
    for (const Case& c : cases) {
        QX_TURL url = QX_TURL::FromPath(c.path);
        TarvexTask::ForceExtension(url, QX_TString(c.ext));
        EXPECT_EQ(url.GetPath().Get8Bit(), c.result) << c.path;
    }
    EXPECT_EQ(TarvexTask::URLToPathName(QX_TURL::FromPath("/a b/c.pdf")).GetNativePath(), "/a b/c.pdf");
    // The euro sign lies outside Latin-1, so a conversion that went through that encoding would
    // fail here even if the umlauts survived.
    EXPECT_EQ(TarvexTask::ToQXString(TarvexTask::ToGString(QX_TString("Grüße €"))).Get8Bit(), "Grüße €");
}

TEST(TarvexTaskHelpers, NamedOutputsAndJobKinds) {
    WO_TJobOrder order;
    order.taskType = QX_TString("TARVEXTASK_VERIFY");
    EXPECT_TRUE(TarvexTask::IsVerifyJob(AT_TTicket(order)));
    EXPECT_FALSE(TarvexTask::HasNamedOutputs(AT_TTicket(order)));
    order.taskType = QX_TString("TARVEXTASK");
    order.alternateRoutingText = QX_TString("x");
    EXPECT_TRUE(TarvexTask::IsPreflightJob(AT_TTicket(order)));
    EXPECT_TRUE(TarvexTask::HasNamedOutputs(AT_TTicket(order)));
    TW_TTaskOutput output =
        TarvexTask::MakeTaskOutput(QX_TString("TarvexOK"), {QX_TURL::FromPath("/a.pdf"), QX_TURL::FromPath("/b.pdf")});
    // Stops the test on a wrong count, since the second entry is read by index below.
    ASSERT_EQ(output.GetFiles().size(), 2u);
    EXPECT_EQ(output.GetFiles()[1].first.GetFileName().Get8Bit(), "b.pdf");
    EXPECT_EQ(output.GetFiles()[1].second.Get8Bit(), "apptype.none");
    QX_TClass* cls = TarvexTask::QX_ClassObject();
    EXPECT_EQ(cls->GetName(), "TarvexTask");
    EXPECT_TRUE(cls->IsRegistered());
    EXPECT_TRUE(cls->IsKindOf(TW_TTask::QX_ClassObject()));
}
