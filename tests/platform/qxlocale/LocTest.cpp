/*
 * Loads translation databases from XML files written to a fresh temporary folder and looks keys up
 * in them. A database is added by name and language, through the folder set as a context property,
 * or by its full path. The Loc instance is shared, so it is reset before each use to drop what
 * earlier steps loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "HostileXml.h"
#include "Loc.h"

namespace fs = std::filesystem;

TEST(Loc, DatabasesByFileAndByNameInTheLocaleFolder) {
    char pattern[] = "/tmp/loc_testXXXXXX";
    fs::path dir = mkdtemp(pattern);
    std::ofstream(dir / "names.de.xml")
        << "<Localization database=\"names\" language=\"de\"><String key=\"k\">Kunde</String></Localization>";
    // No database attribute here: the lookup below finds this one as "other", after the file name.
    std::ofstream(dir / "other.xml")
        << "<Localization language=\"fr\"><String key=\"k\">Client</String></Localization>";
    std::ofstream(dir / "broken.de.xml") << "<Localization";

    Loc& loc = Loc::Instance();
    loc.Reset();
    QX_TDict props;
    props.Set(QX_TString("dev.dat.locale"), QX_TAny(QX_TString(dir.string())));
    loc.SetContextProperties(props);
    EXPECT_EQ(loc.GetContextProperty(QX_TString("dev.dat.locale")).Get8Bit(), dir.string());

    // The name and language together lead to names.de.xml in the locale folder, which is why "ja"
    // fails further down.
    EXPECT_TRUE(loc.AddDatabase(QX_TString("names"), QX_TString("de")));
    EXPECT_TRUE(loc.AddDatabase(QX_TString((dir / "other.xml").string()), QX_TString("fr")));
    EXPECT_FALSE(loc.AddDatabase(QX_TString("broken"), QX_TString("de")));
    EXPECT_FALSE(loc.AddDatabase(QX_TString("names"), QX_TString("ja")));
    EXPECT_FALSE(loc.AddDatabase(QX_TString("../names"), QX_TString("de")));

    EXPECT_EQ(loc.Translate(QX_TString("k"), QX_TString("names"), QX_TString("de")).Get8Bit(), "Kunde");
    EXPECT_EQ(loc.Translate(QX_TString("k"), QX_TString("other"), QX_TString("fr")).Get8Bit(), "Client");
    // The key exists in French, but only in "other"; a lookup does not fall back to another
    // database or language and gives an empty string.
    EXPECT_EQ(loc.Translate(QX_TString("k"), QX_TString("names"), QX_TString("fr")).Get8Bit(), "");
    EXPECT_EQ(loc.Translate(QX_TString("missing"), QX_TString("names"), QX_TString("de")).Get8Bit(), "");
    loc.Reset();
    fs::remove_all(dir);
}

TEST(Loc, EntityExpansionAndExternalEntitiesStayWithinBounds) {
    char pattern[] = "/tmp/loc_testXXXXXX";
    fs::path dir = mkdtemp(pattern);
    std::ofstream(dir / "secret.txt") << "SECRET";
    for (const HostileXml& doc :
         HostileXmlDocuments("Localization", "database=\"h\" language=\"de\"", "<String key=\"k\">", "</String>",
                             (dir / "secret.txt").string())) {
        // Each document overwrites the same file, so truncation keeps the rest of a longer
        // predecessor out.
        std::ofstream(dir / "hostile.xml", std::ios::trunc) << doc.xml;
        const LimitedChildResult r = RunInLimitedChild(
            [&] {
                Loc& loc = Loc::Instance();
                loc.Reset();
                // Result 0 means the document was refused, 1 that it loaded with a short text free
                // of the secret file's content, and 2 that the content leaked or the text reached
                // 1024 bytes.
                if (!loc.AddDatabase(QX_TString((dir / "hostile.xml").string()), QX_TString("de"))) return 0;
                const std::string text = loc.Translate(QX_TString("k"), QX_TString("h"), QX_TString("de")).Get8Bit();
                return text.find("SECRET") == std::string::npos && text.size() < 1024 ? 1 : 2;
            },
            size_t(1) << 30, 120);
        EXPECT_EQ(HostileXmlVerdict(doc, r), "");
    }
    fs::remove_all(dir);
}
