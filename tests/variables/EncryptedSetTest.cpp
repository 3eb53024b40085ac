/*
 * Checks that a GvVariableSet with a password survives an encrypted write and read, and that
 * damaged or foreign input leaves an invalid, empty set. Fill builds the sample set, a test writes
 * it into the test folder, and Read loads the file into a fresh set. EncryptedText and
 * RewriteEncrypted work on the hex digits of the Encrypted element, so a test can damage a file
 * after a normal write. The last test recomputes hashes, check and key with openssl, independently
 * of the class. The key sequence is shared by reads and writes, so a test that replaces it must
 * set it again.
 */
#include <regex>

#include "GMD5Digest.h"
#include "ProcessSupport.h"
#include "VariablesTestSupport.h"
#include "OutsideJudges.h"

namespace {
class EncryptedSetTest : public VariableLayerTest {
protected:
    TestFolder folder{"variables_encrypted"};

    // An encrypted write needs both the password and the flag; with either one missing the file
    // comes out plain. One graph is a bare constant, the other an operator with an argument, so
    // losing child links on the way through the file would spoil "Upper" but not "Seven".
    void Fill(GvVariableSet& set) {
        set.SetName(GString("Secret set"));
        set.SetDescription(GString("Described"));
        auto a = Const(QVariant(7));
        AddVariableWithGraph(set, "Seven", GraphOf(a), GvVariableTypes::kNumber);
        auto join = CreateVariableOperator(GName("com.brenmoor.operator.touppercase"));
        AddVariableWithGraph(set, "Upper", GraphOf(GvOperatorPtr(std::move(join)), {Const(QVariant("abc"))}),
                             GvVariableTypes::kString);
        set.SetPassword(GString("pass word"));
        set.SetEncrypted(true);
    }

    // A file that cannot be decrypted does not raise here: the caller gets a set with IsValid()
    // false and no variables, and has to test for that.
    std::unique_ptr<GvVariableSet> Read(const std::string& leaf) {
        auto set = std::make_unique<GvVariableSet>();
        ReadXmlPresetFile(GPathName(folder.File(leaf)), *set);
        return set;
    }

    static std::string EncryptedText(const std::string& file) {
        std::smatch m;
        if (!std::regex_search(file, m, std::regex("<Encrypted>([0-9A-Fa-f]*)</Encrypted>"))) return std::string();
        return m[1];
    }

    // Replaces the element's text in a written file.
    void RewriteEncrypted(const std::string& from, const std::string& to, const std::string& hex) {
        // The source file stays intact as long as the two names differ. std::regex_replace treats
        // its replacement text as a format, so `hex` must not contain a '$'.
        std::string text = ReadWholeFile(folder.File(from));
        text = std::regex_replace(text, std::regex("<Encrypted>[0-9A-Fa-f]*</Encrypted>"),
                                  "<Encrypted>" + hex + "</Encrypted>");
        WriteWholeFile(folder.File(to), text);
    }
};
}  // namespace

TEST_F(EncryptedSetTest, RoundTripKeepsVariablesNamesAndPassword) {
    GvVariableSet set;
    Fill(set);
    set.WriteToFile(GPathName(folder.File("enc.xml")));
    const std::string text = ReadWholeFile(folder.File("enc.xml"));
    EXPECT_EQ(text.find("Seven"), std::string::npos);  // the variables are not in clear
    EXPECT_NE(text.find("<Version>2</Version>"), std::string::npos);
    EXPECT_NE(text.find("Secret set"), std::string::npos);

    auto read = Read("enc.xml");
    ASSERT_TRUE(read->IsValid());
    EXPECT_TRUE(read->IsEncrypted());
    EXPECT_TRUE(read->CheckPassword(GString("pass word")));
    EXPECT_FALSE(read->CheckPassword(GString("other")));
    EXPECT_EQ(read->GetPasswordSalt(), set.GetPasswordSalt());
    EXPECT_EQ(read->GetName().GetUTF8(), "Secret set");
    EXPECT_EQ(read->GetDescription().GetUTF8(), "Described");
    GvVariableEngine engine(read.get());
    EXPECT_EQ(engine.EvaluateVariable(GString("Seven")), QVariant(7));
    EXPECT_EQ(engine.EvaluateVariable(GString("Upper")), QVariant("ABC"));

    // A second write draws new random fields: another text, equally readable.
    read->WriteToFile(GPathName(folder.File("enc2.xml")));
    EXPECT_NE(EncryptedText(ReadWholeFile(folder.File("enc2.xml"))), EncryptedText(text));
    EXPECT_EQ(Read("enc2.xml")->GetVariableCount(), 2u);
}

TEST_F(EncryptedSetTest, PasswordIsSaltedOnlyWhenItChanges) {
    GvVariableSet set;
    EXPECT_FALSE(set.HasPassword());
    set.SetPassword(GString("a"));
    const GBuffer salt = set.GetPasswordSalt();
    EXPECT_EQ(salt.GetSize(), 16u);
    EXPECT_EQ(set.GetPasswordHash(), HashVariableSetPassword(GString("a"), salt));
    // Clearing the flag makes HasChanged tell about the next call alone. The same password again
    // keeps the old salt and counts as no change, while "b" draws a new salt and sets the flag.
    set.SetChanged(false);
    set.SetPassword(GString("a"));
    EXPECT_EQ(set.GetPasswordSalt(), salt);
    EXPECT_FALSE(set.HasChanged());
    set.SetPassword(GString("b"));
    EXPECT_NE(set.GetPasswordSalt(), salt);
    EXPECT_TRUE(set.HasChanged());
    // H = MD5(MD5(P) + S)
    const GBuffer h = GMD5Digest::DigestToBuffer(GMD5Digest::DigestToBuffer(GBuffer("b")) + set.GetPasswordSalt());
    EXPECT_EQ(set.GetPasswordHash(), h);
}

TEST_F(EncryptedSetTest, DamagedOrForeignElementsMakeTheSetInvalid) {
    GvVariableSet set;
    Fill(set);
    set.WriteToFile(GPathName(folder.File("enc.xml")));
    const std::string hex = EncryptedText(ReadWholeFile(folder.File("enc.xml")));
    // The edits below index digit 150 and cut at digit 126, so a shorter text has to stop the test
    // here.
    ASSERT_GT(hex.size(), 200u);

    struct Case {
        const char* name;
        std::string hex;
    };
    std::string changed = hex;
    // Two digits make a byte and the header takes 64 bytes, so digit 150 lies in byte 75, counted
    // from 0, which is ciphertext.
    changed[150] = changed[150] == '0' ? '1' : '0';
    std::string changedHeader = hex;
    // Digit 30 lies in byte 15, inside the masked password hash that starts at byte 11.
    changedHeader[30] = changedHeader[30] == 'A' ? 'B' : 'A';
    // The short case keeps 126 digits, which is 63 bytes and one less than the header needs. The
    // odd case ends in half a byte. A changed digit keeps the length and has to be noticed by
    // content.
    Case cases[] = {
        {"ciphertext digit changed", changed},
        {"header digit changed", changedHeader},
        {"too short", hex.substr(0, 126)},
        {"odd length", hex.substr(0, hex.size() - 1)},
        {"not hex", "XYZ"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        RewriteEncrypted("enc.xml", "bad.xml", c.hex);
        auto read = Read("bad.xml");
        EXPECT_FALSE(read->IsValid()) << c.name;
        EXPECT_EQ(read->GetVariableCount(), 0u) << c.name;
    }

    // Another key sequence passes the header check but cannot decrypt: invalid, not an empty valid set.
    SetVariableSetKeySequence(GBuffer("0123456789ABCDEF"));
    // The header check is an MD5 over R, H, S, O and the ciphertext, so it does not depend on the
    // key sequence. The sequence goes into the AES key, and the mismatch shows only when
    // decrypting.
    auto foreign = Read("enc.xml");
    // Done before the assertions because the sequence is state outside the set, and the last read
    // below needs the one enc.xml was written with.
    SetVariableSetKeySequence(GBuffer());
    EXPECT_FALSE(foreign->IsValid());
    EXPECT_EQ(foreign->GetVariableCount(), 0u);
    EXPECT_TRUE(Read("enc.xml")->IsValid());
}

TEST_F(EncryptedSetTest, PasswordWithoutEncryptionIsWrittenPlain) {
    GvVariableSet set;
    Fill(set);
    set.SetEncrypted(false);
    set.WriteToFile(GPathName(folder.File("plain.xml")));
    auto read = Read("plain.xml");
    EXPECT_TRUE(read->IsValid());
    EXPECT_FALSE(read->HasPassword());
    EXPECT_EQ(read->GetVersion(), 2);  // set back to the maximum by the read
    EXPECT_NE(ReadWholeFile(folder.File("plain.xml")).find("<Version>1</Version>"), std::string::npos);

    // Encrypted without a password cannot carry a key: written plain as well.
    GvVariableSet nopass;
    nopass.SetEncrypted(true);
    nopass.WriteToFile(GPathName(folder.File("nopass.xml")));
    EXPECT_NE(ReadWholeFile(folder.File("nopass.xml")).find("<Version>1</Version>"), std::string::npos);
}

// The element decodes to R (11 bytes), masked H (16), masked S (16), check (16), O (5) and then
// the ciphertext. The lengths before the ciphertext add up to 64, and tail -c +N counts from 1, so
// the ciphertext starts at +65. The other offsets follow the same way: 1 + 11 = 12, then 28, 44
// and 60.
TEST_F(EncryptedSetTest, OpensslCommandLineDecryptsTheDocument) {
    RequireTools("openssl", "xxd", "xmllint");
    GvVariableSet set;
    Fill(set);
    set.WriteToFile(GPathName(folder.File("enc.xml")));
    const std::string dir = folder.path.string();
    auto sh = [&](const std::string& script) { return RunTestCommand("cd " + ShellQuote(dir) + " && " + script); };
    // Split the element's bytes into the header fields and the ciphertext.
    ASSERT_EQ(sh("xmllint --xpath 'string(//*[local-name()=\"Encrypted\"])' enc.xml | xxd -r -p > all.bin && "
                 "head -c 11 all.bin > r.bin && tail -c +12 all.bin | head -c 16 > mh.bin && "
                 "tail -c +28 all.bin | head -c 16 > ms.bin && tail -c +44 all.bin | head -c 16 > c.bin && "
                 "tail -c +60 all.bin | head -c 5 > o.bin && tail -c +65 all.bin > cipher.bin")
                  .exitCode,
              0);
    // H = masked H xor MD5(R+O); S = masked S xor MD5(O+R)
    auto hexOf = [&](const std::string& cmd) {
        std::string out = sh(cmd).output;
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    };
    // The results are compared as text with openssl output and pasted into later commands, so the
    // encoding must use the same digit case as openssl prints.
    auto xorHex = [](const std::string& a, const std::string& b) {
        GBuffer x, y;
        GHexDecode(GBuffer(a), x);
        GHexDecode(GBuffer(b), y);
        return GHexEncode(XorBuffers(x, y), true).Str();
    };
    // XOR undoes itself, so applying the mask again uncovers the field. Hashing R and O in
    // opposite orders gives H and S different masks from the same two fields.
    const std::string h = xorHex(hexOf("xxd -p mh.bin"), hexOf("cat r.bin o.bin | openssl dgst -md5 -r | cut -c1-32"));
    const std::string s = xorHex(hexOf("xxd -p ms.bin"), hexOf("cat o.bin r.bin | openssl dgst -md5 -r | cut -c1-32"));
    EXPECT_EQ(h, GHexEncode(set.GetPasswordHash(), true).Str());
    EXPECT_EQ(s, GHexEncode(set.GetPasswordSalt(), true).Str());
    // H = MD5(MD5(P) + S)
    const std::string md5p = hexOf("printf %s 'pass word' | openssl dgst -md5 -r | cut -c1-32");
    EXPECT_EQ(hexOf("printf '" + md5p + s + "' | xxd -r -p | openssl dgst -md5 -r | cut -c1-32"), h);
    // The check covers R + H + S + O + ciphertext.
    EXPECT_EQ(hexOf("(cat r.bin; printf '" + h + s +
                    "' | xxd -r -p; cat o.bin cipher.bin) | openssl dgst -md5 -r | cut -c1-32"),
              hexOf("xxd -p c.bin"));
    // AESKEY = MD5(MD5(H + S) + K)
    const std::string k = GHexEncode(GetVariableSetKeySequence(), true).Str();
    const std::string inner = hexOf("printf '" + h + s + "' | xxd -r -p | openssl dgst -md5 -r | cut -c1-32");
    const std::string key = hexOf("printf '" + inner + k + "' | xxd -r -p | openssl dgst -md5 -r | cut -c1-32");
    // The MD5 result is 16 bytes, just the size of an AES-128 key, and -K takes it as is, without
    // deriving a key from a passphrase. The test stops on failure because the steps below read
    // plain.xml.
    ASSERT_EQ(sh("openssl enc -d -aes-128-cbc -K " + key +
                 " -iv 00000000000000000000000000000000 -in cipher.bin -out plain.xml")
                  .exitCode,
              0);
    EXPECT_EQ(sh("xmllint --noout plain.xml").exitCode, 0);
    // The decrypted document equals the plain write of the same set.
    GvVariableSet plain;
    plain.SetLocalizedName(set.GetLocalizedName());
    plain.SetLocalizedDescription(set.GetLocalizedDescription());
    for (const char* name : {"Seven", "Upper"}) {
        GString n(name);
        plain.AddVariable(n, set.GetVariableRef(n).sourceType, set.GetVariableRef(n).resultType);
        plain.SetVariableGraph(n, set.GetVariableRef(n).graph);
    }
    plain.WriteToFile(GPathName(folder.File("expected.xml")));
    EXPECT_EQ(ReadWholeFile(folder.File("plain.xml")), ReadWholeFile(folder.File("expected.xml")));
}
