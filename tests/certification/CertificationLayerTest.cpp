/*
 * Checks that the certification layer and the Sealmark service layer count their starts: two
 * starts need two stops, and the count falls to zero only with the last one. The service settings
 * are then written and read back.
 */
#include <gtest/gtest.h>

#include "GNNetworkLayer.h"
#include "GStringPool.h"
#include "GsmCertificationLayer.h"

TEST(CertificationLayer, CountedStartRegistersTheModuleTexts) {
    EXPECT_TRUE(InitializeCertificationLayer());
    EXPECT_TRUE(InitializeCertificationLayer());
    EXPECT_EQ(GetCertificationLayerStartCount(), 2);
    EXPECT_EQ(GLngString(1600010, {GString("1.0")}).GetText().GetUTF8(), "Brenmoor Preflight Certificate v1.0");
    FinalizeCertificationLayer();
    FinalizeCertificationLayer();
    // One stop more than there were starts: the count must end at 0, not at -1.
    FinalizeCertificationLayer();
    EXPECT_EQ(GetCertificationLayerStartCount(), 0);
}

TEST(SealmarkService, StartsTheNetworkLayerWithoutListenerAndKeepsItsSettings) {
    InitializeSealmarkServiceLayer();
    InitializeSealmarkServiceLayer();
    EXPECT_EQ(GetNetworkLayerStartCount(), 1);
    FinalizeSealmarkServiceLayer();
    EXPECT_EQ(GetNetworkLayerStartCount(), 1);
    FinalizeSealmarkServiceLayer();
    EXPECT_EQ(GetNetworkLayerStartCount(), 0);

    // Written through the reference after the last stop and read through fresh calls, so the
    // settings don't depend on a running layer.
    GsmSealmarkServiceSettings& settings = GetSealmarkServiceSettings();
    SetSealmarkServiceConnection(settings, GBuffer("host"), 990, GBuffer("user"), GBuffer("pw"), 7);
    SetSealmarkServiceUserEmail(settings, GString("a@b"));
    EXPECT_EQ(GetSealmarkServiceSettings().port, 990);
    EXPECT_EQ(GetSealmarkServiceSettings().serverPassword, "pw");
    EXPECT_EQ(GetSealmarkServiceSettings().userEmail, GString("a@b"));
}
