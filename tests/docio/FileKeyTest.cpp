// The file key of an encrypted document is derived once, when the document is opened; readers
// of the same file, and of a file saved with the encryption kept, take it instead of the
// password, and read exactly what the password reads. A file the key is not the key of is
// read with the password; a key never lets a wrong password in or a damaged file pass.
#include <functional>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include "DocioTestSupport.h"
#include "GADocFileKey.h"
#include "GADocSaveCheck.h"
#include "GADocioErrors.h"
#include "ParamCaseName.h"

namespace {

// qpdf encrypts `plain` into `out` with the arguments between "--encrypt" and "--" (the
// streams' data as they are).
::testing::AssertionResult Encrypt(const std::string& plain, const std::string& args, const std::string& out) {
    const auto r = RunTestCommand("qpdf --allow-weak-crypto --stream-data=preserve --encrypt " + args + " -- " +
                                  ShellQuote(plain) + " " + ShellQuote(out) + " 2>&1");
    if (r.exitCode != 0) return ::testing::AssertionFailure() << r.output;
    return ::testing::AssertionSuccess();
}

// A reader of the file through the key (where it applies) or the password.
std::unique_ptr<QPDF> OpenReader(const GADocFileKey* key, const std::string& password, const std::string& file) {
    return GADocFileKey::Read(key, password,
                              [&](QPDF& reader, const char* pw) { reader.processFile(file.c_str(), pw); });
}

// A reading with a password matches the user or the owner password; a reading with the key
// matches neither.
bool TookTheKey(QPDF& reader) {
    return reader.isEncrypted() && !reader.userPasswordMatched() && !reader.ownerPasswordMatched();
}

// Everything a reader reads: every object as it reads (strings decrypted), the decoded data of
// every stream (or that they fail), and the warnings of the reading.
std::string Reading(QPDF& reader) {
    std::string text;
    for (QPDFObjectHandle& h : reader.getAllObjects()) {
        text += h.getObjGen().unparse() + ": ";
        if (h.isStream()) {
            text += h.getDict().unparseResolved() + " data ";
            try {
                const auto data = h.getStreamData(qpdf_dl_generalized);
                text += QUtil::hex_encode(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
            } catch (const std::exception&) {
                text += "(fails)";
            }
        } else {
            text += h.unparseResolved();
        }
        text += "\n";
    }
    for (const QPDFExc& w : reader.getWarnings()) text += std::string("warning: ") + w.what() + "\n";
    return text;
}

// Overwrites the first byte of the hex string that follows `marker` in the file (the
// same number of bytes: the cross-reference data stay right); false when it is not there.
bool DamageHexAfter(const std::string& path, const std::string& marker) {
    std::string bytes = PdfBuilder::ReadFile(path);
    const size_t at = bytes.find(marker);
    if (at == std::string::npos) return false;
    const size_t digit = bytes.find('<', at + marker.size());
    if (digit == std::string::npos) return false;
    char& c = bytes[digit + 1];
    c = c == '0' ? '1' : '0';
    return PdfBuilder::WriteFile(path, bytes);
}

bool ReplaceBytes(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = PdfBuilder::ReadFile(path);
    const size_t at = bytes.find(from);
    if (at == std::string::npos || from.size() != to.size()) return false;
    bytes.replace(at, from.size(), to);
    return PdfBuilder::WriteFile(path, bytes);
}

struct KeyCase {
    std::string name;
    std::string qpdfArgs;  // between "--encrypt" and "--"
    std::string password;  // opens the file
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<KeyCase> kKinds = {
    {"R2 RC4 40", "u o 40", "u"},
    {"R3 RC4 128", "u o 128 --use-aes=n", "u"},
    {"R3 empty user password", "'' o 128 --use-aes=n", ""},
    {"R3 opened with the owner password", "u o 128 --use-aes=n", "o"},
    {"R4 AES 128", "u o 128 --use-aes=y", "u"},
    {"R4 AES 128 with clear metadata", "u o 128 --use-aes=y --cleartext-metadata", "u"},
    {"R5 AES 256", "u o 256 --force-R5", "u"},
    {"R6 AES 256", "u o 256", "u"},
    {"R6 empty user password", "'' o 256", ""},
    {"R6 opened with the owner password", "u o 256", "o"},
    {"R6 with clear metadata", "u o 256 --cleartext-metadata", "u"},
    {"R6 with restrictions", "u o 256 --print=none --modify=none --extract=n", "u"},
};

class FileKey : public DocioTest, public ::testing::WithParamInterface<KeyCase> {};
}  // namespace

TEST_P(FileKey, ReadersTakeTheKeyOfTheOpenDocumentAndReadWhatThePasswordReads) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    const std::string input = Path("in.pdf");
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.qpdfArgs, input));
    QPDF byPassword;
    byPassword.setSuppressWarnings(true);
    byPassword.processFile(input.c_str(), c.password.c_str());

    GADoc doc{GPathName(input), GString(c.password)};
    const uint32_t permissions = doc.GetPermissions();
    // The document itself is read with the password: what it says of the passwords is the
    // library's word on them.
    EXPECT_EQ(doc.GetQPDF().userPasswordMatched(), byPassword.userPasswordMatched());
    EXPECT_EQ(doc.GetQPDF().ownerPasswordMatched(), byPassword.ownerPasswordMatched());
    const std::shared_ptr<const GADocFileKey> key = GAGetFileKey(doc);
    ASSERT_TRUE(key);

    // A reader of the same file takes the key and reads it exactly as the password does.
    std::unique_ptr<QPDF> reader = OpenReader(key.get(), c.password, input);
    EXPECT_TRUE(TookTheKey(*reader));
    EXPECT_EQ(Reading(*reader), Reading(byPassword));
    // The key is bound to the password it came with: a wrong password still fails, and
    // another right one is read with itself.
    try {
        OpenReader(key.get(), "wrong", input);
        ADD_FAILURE() << "a wrong password read the file";
    } catch (const QPDFExc& e) {
        EXPECT_EQ(e.getErrorCode(), qpdf_e_password);
    }
    EXPECT_FALSE(TookTheKey(*OpenReader(key.get(), c.password == "o" ? "u" : "o", input)));

    // A save that keeps the encryption reads its file back with the key; the file is one
    // qpdf reads without a fault, and the key reads it as the password does.
    const std::string output = Path("out.pdf");
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(output)));
    const auto check =
        RunTestCommand("qpdf --check --password=" + ShellQuote(c.password) + " " + ShellQuote(output) + " 2>&1");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    QPDF savedByPassword;
    savedByPassword.setSuppressWarnings(true);
    savedByPassword.processFile(output.c_str(), c.password.c_str());
    std::unique_ptr<QPDF> saved = OpenReader(key.get(), c.password, output);
    EXPECT_TRUE(TookTheKey(*saved));
    EXPECT_EQ(Reading(*saved), Reading(savedByPassword));

    // The save changed nothing the document says of its passwords.
    EXPECT_EQ(doc.GetPermissions(), permissions);
    EXPECT_EQ(doc.GetQPDF().userPasswordMatched(), byPassword.userPasswordMatched());
    EXPECT_EQ(doc.GetQPDF().ownerPasswordMatched(), byPassword.ownerPasswordMatched());
    // The key goes with the document.
    doc.Close();
    EXPECT_FALSE(GAGetFileKey(doc));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKey, ::testing::ValuesIn(kKinds), ParamCaseName());

namespace {
struct ReplacedCase {
    std::string name;
    std::string qpdfArgs;
    std::string password;
    std::string otherArgs;  // the same password, another key
};

void PrintTo(const ReplacedCase& c, std::ostream* os) {
    *os << c.name;
}

class FileKeyOfAReplacedFile : public DocioTest, public ::testing::WithParamInterface<ReplacedCase> {};
}  // namespace

TEST_P(FileKeyOfAReplacedFile, IsNotTakenAndTheFileIsReadWithThePassword) {
    const ReplacedCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    const std::string input = Path("in.pdf");
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.qpdfArgs, input));
    GADoc doc{GPathName(input), GString(c.password)};
    const std::shared_ptr<const GADocFileKey> key = GAGetFileKey(doc);
    ASSERT_TRUE(key);

    // The same password, another key, and another title.
    ASSERT_TRUE(EncryptionSource("Another title").WriteTo(Path("plain2.pdf")));
    ASSERT_TRUE(Encrypt(Path("plain2.pdf"), c.otherArgs, Path("other.pdf")));
    std::unique_ptr<QPDF> other = OpenReader(key.get(), c.password, Path("other.pdf"));
    EXPECT_FALSE(TookTheKey(*other));
    EXPECT_NE(Reading(*other).find("(Another title)"), std::string::npos) << Reading(*other);
    EXPECT_FALSE(key->IsKeyOf(*other));

    // The same at the path the document was read from: its save compares the streams with
    // the file's (the content streams without a filter stay so where they are the file's);
    // read with a wrong key, none would compare equal and they would be compressed.
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.otherArgs, input));
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("out.pdf"))));
    std::unique_ptr<QPDF> saved = OpenReader(nullptr, c.password, Path("out.pdf"));
    int unfiltered = 0;
    for (QPDFObjectHandle page : saved->getAllPages()) {
        QPDFObjectHandle contents = page.getKey("/Contents");
        if (contents.isStream() && contents.getDict().getKey("/Filter").isNull()) ++unfiltered;
    }
    EXPECT_EQ(unfiltered, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKeyOfAReplacedFile,
                         ::testing::Values(
                             // A new random key at every encryption.
                             ReplacedCase{"R6 empty user password", "'' o 256", "", "'' o 256"},
                             ReplacedCase{"R6 user password", "u o 256", "u", "u o 256"},
                             // The key follows from the owner entry as well.
                             ReplacedCase{"R4 AES 128", "u o 128 --use-aes=y", "u", "u o2 128 --use-aes=y"},
                             ReplacedCase{"R3 empty user password", "'' o 128 --use-aes=n", "",
                                          "'' o2 128 --use-aes=n"}),
                         ParamCaseName());

namespace {
struct EditCase {
    std::string name;
    std::string qpdfArgs;
    std::string password;
    std::function<bool(const std::string&)> edit;  // the same number of bytes
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class FileKeyOfAnEditedEncryption : public DocioTest, public ::testing::WithParamInterface<EditCase> {};
}  // namespace

// A file whose encryption entries differ from those the key was taken with in one entry
// is never read with the key: it reads (or fails) as with its password.
TEST_P(FileKeyOfAnEditedEncryption, IsReadAsWithThePassword) {
    const EditCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.qpdfArgs, Path("in.pdf")));
    GADoc doc{GPathName(Path("in.pdf")), GString(c.password)};
    const std::shared_ptr<const GADocFileKey> key = GAGetFileKey(doc);
    ASSERT_TRUE(key);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("edited.pdf"), PdfBuilder::ReadFile(Path("in.pdf"))));
    ASSERT_TRUE(c.edit(Path("edited.pdf")));

    std::string byPassword;
    try {
        byPassword = Reading(*OpenReader(nullptr, c.password, Path("edited.pdf")));
    } catch (const QPDFExc& e) {
        byPassword = std::string("fails: ") + e.what();
    }
    std::string byKey;
    try {
        std::unique_ptr<QPDF> reader = OpenReader(key.get(), c.password, Path("edited.pdf"));
        EXPECT_FALSE(TookTheKey(*reader));
        byKey = Reading(*reader);
    } catch (const QPDFExc& e) {
        byKey = std::string("fails: ") + e.what();
    }
    EXPECT_EQ(byKey, byPassword);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FileKeyOfAnEditedEncryption,
    ::testing::Values(
        EditCase{"R6 Perms damaged", "'' o 256", "",
                 [](const std::string& path) { return DamageHexAfter(path, "/Perms"); }},
        EditCase{"R6 permissions changed", "'' o 256", "",
                 [](const std::string& path) { return ReplaceBytes(path, "/P -4", "/P -8"); }},
        EditCase{"R6 UE damaged", "u o 256", "u", [](const std::string& path) { return DamageHexAfter(path, "/UE"); }},
        EditCase{"R3 first ID changed", "'' o 128 --use-aes=n", "",
                 [](const std::string& path) { return DamageHexAfter(path, "/ID ["); }},
        // (Under revision 2 /U does not depend on /ID: the key would still give it.)
        EditCase{"R2 first ID changed", "u o 40", "u",
                 [](const std::string& path) { return DamageHexAfter(path, "/ID ["); }},
        EditCase{"R4 permissions changed", "u o 128 --use-aes=y", "u",
                 [](const std::string& path) { return ReplaceBytes(path, "/P -4", "/P -8"); }}),
    ParamCaseName());

TEST_F(DocioTest, AFileWhosePermsDoNotMatchItsKeyGivesNoKeyAndWarnsAsBefore) {
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), "'' o 256", Path("in.pdf")));
    ASSERT_TRUE(DamageHexAfter(Path("in.pdf"), "/Perms"));
    GADoc doc{GPathName(Path("in.pdf"))};
    EXPECT_FALSE(GAGetFileKey(doc));
    bool warned = false;
    for (const GString& w : doc.GetWarnings()) warned = warned || w.GetUTF8().find("/Perms") != std::string::npos;
    EXPECT_TRUE(warned);
    // Its save reads the file back with the password, and the warning is the file's again.
    doc.Save(GADocSaveParams(GADocSaveParams::kSaveDefault, GPathName(Path("out.pdf"))));
    EXPECT_NE(Reading(*OpenReader(nullptr, "", Path("out.pdf"))).find("/Perms field"), std::string::npos);
}

namespace {
class FileKeyReadBack : public DocioTest, public ::testing::WithParamInterface<KeyCase> {};
}  // namespace

// The read-back check with the key refuses a file whose streams no longer decode as it does
// without the key, and passes the good file, also with the key of another file.
TEST_P(FileKeyReadBack, RefusesWhatThePasswordRefuses) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(EncryptionSource().WriteTo(Path("plain.pdf")));
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.qpdfArgs, Path("in.pdf")));
    ASSERT_TRUE(Encrypt(Path("plain.pdf"), c.qpdfArgs, Path("other.pdf")));
    GADoc doc{GPathName(Path("in.pdf")), GString(c.password)};
    GADoc otherDoc{GPathName(Path("other.pdf")), GString(c.password)};
    const std::shared_ptr<const GADocFileKey> key = GAGetFileKey(doc), otherKey = GAGetFileKey(otherDoc);
    ASSERT_TRUE(key && otherKey);

    // The compressed form's data damaged at their first byte: the zlib header under RC4, and
    // under AES the first byte of the initialisation vector, which the first byte of the
    // decrypted data (the zlib header again) depends on.
    std::string bytes = PdfBuilder::ReadFile(Path("in.pdf"));
    const size_t form = bytes.find("/Subtype /Form");
    ASSERT_NE(form, std::string::npos);
    const size_t data = bytes.find("stream\n", form);
    ASSERT_NE(data, std::string::npos);
    bytes[data + 7] = static_cast<char>(bytes[data + 7] ^ 0x5a);
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("damaged.pdf"), bytes));

    for (const GADocFileKey* k : {key.get(), otherKey.get(), static_cast<const GADocFileKey*>(nullptr)}) {
        SCOPED_TRACE(k == key.get() ? "its key" : k ? "another file's key" : "no key");
        GACheckSavedFile(doc.GetQPDF(), Path("in.pdf"), c.password, {}, Path("target.pdf"), nullptr, true, k);
        ExpectGException(
            [&] {
                GACheckSavedFile(doc.GetQPDF(), Path("damaged.pdf"), c.password, {}, Path("target.pdf"), nullptr, true,
                                 k);
            },
            kGAErrSave);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKeyReadBack,
                         ::testing::Values(KeyCase{"R6 AES 256", "'' o 256", ""},
                                           KeyCase{"R4 AES 128", "u o 128 --use-aes=y", "u"},
                                           KeyCase{"R3 RC4 128", "'' o 128 --use-aes=n", ""}),
                         ParamCaseName());
