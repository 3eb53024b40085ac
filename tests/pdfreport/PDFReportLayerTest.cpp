// The report layer with the services of the PDF reports registered: the text engine starts
// and stops with it, and its last stop releases the cached report layouts.
#include <gtest/gtest.h>

#include "GOVTextEditActions.h"
#include "GrPDFReportLayer.h"
#include "GrPDFReportLayout.h"
#include "GrReportLayer.h"
#include "GrReportTools.h"
#include "GtxTextEditLayer.h"
#include "PdfBuilderTestDir.h"

namespace {

class PDFReportLayer : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RegisterPDFReportLayerServices();
        ASSERT_EQ(GetReportLayerStartCount(), 0);
        ASSERT_EQ(GetTextEditLayerStartCount(), 0);
        ClearReportLayoutCache();
        fEditActionStarts = GOVTextEditActions::GetStartCount();
    }
    void TearDown() override {
        while (GetReportLayerStartCount() > 0) FinalizeReportLayer();
        while (GetTextEditLayerStartCount() > 0) FinalizeTextEditLayer();
        ClearReportLayoutCache();
        PdfBuilderTestDir::TearDown();
    }
    // A layout path without a file: the built-in layout.
    GPathName LayoutPath() { return GPathName(Path("Builtin.prefs")); }

    long fEditActionStarts = 0;
};

TEST_F(PDFReportLayer, NestedStartsKeepTheLayerAndTheLastStopTakesItDown) {
    EXPECT_TRUE(InitializeReportLayer());
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), fEditActionStarts + 1);
    GrPDFReportLayout* layout = GetReportLayout(LayoutPath());
    ASSERT_NE(GrReportToolManager::GetInstance(), nullptr);

    EXPECT_TRUE(InitializeReportLayer());  // nested: touches nothing
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(GetReportLayerStartCount(), 1);
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), fEditActionStarts + 1);
    EXPECT_EQ(GetReportLayoutCacheSize(), 1u);
    EXPECT_EQ(GetReportLayout(LayoutPath()), layout);  // kept, not loaded again
    EXPECT_TRUE(GrReportToolManager::HasInstance());

    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(GetReportLayerStartCount(), 0);
    EXPECT_EQ(GetTextEditLayerStartCount(), 0);
    EXPECT_EQ(GetTextEditLayerRegistrarCount(), 0u);
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), fEditActionStarts);
    EXPECT_EQ(GetReportLayoutCacheSize(), 0u);
    EXPECT_FALSE(GrReportToolManager::HasInstance());

    // The next start brings everything up again; layouts load anew on first use.
    EXPECT_TRUE(InitializeReportLayer());
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_NE(GetReportLayout(LayoutPath()), nullptr);
    EXPECT_EQ(GetReportLayoutCacheSize(), 1u);
    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(GetReportLayoutCacheSize(), 0u);
}

// A stop without a start leaves the layouts, the text engine a caller started itself and the
// counter alone; the next start still brings the layer up, and its stop keeps the caller's
// text engine start.
TEST_F(PDFReportLayer, StopWithoutStartChangesNothing) {
    ASSERT_NE(GetReportLayout(LayoutPath()), nullptr);
    ASSERT_TRUE(InitializeTextEditLayer());

    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(GetReportLayerStartCount(), 0);
    EXPECT_EQ(GetReportLayoutCacheSize(), 1u);
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), fEditActionStarts + 1);

    EXPECT_TRUE(InitializeReportLayer());
    EXPECT_EQ(GetReportLayerStartCount(), 1);
    EXPECT_EQ(GetTextEditLayerStartCount(), 2);
    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(GetReportLayerStartCount(), 0);
    EXPECT_EQ(GetReportLayoutCacheSize(), 0u);
    EXPECT_EQ(GetTextEditLayerStartCount(), 1);
    EXPECT_EQ(GOVTextEditActions::GetStartCount(), fEditActionStarts + 1);
    EXPECT_EQ(FinalizeTextEditLayer(), 0);
}

}  // namespace
