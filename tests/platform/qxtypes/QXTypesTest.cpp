/*
 * Pins down the behaviour of the value types that the rest of the platform passes around: strings,
 * URLs, dictionaries, the casts between them and their packed form. Values are wrapped in a
 * QX_TAny, taken out again with QX_DYNAMIC_CAST, and sent through packing and unpacking to see
 * that class and content survive. The last tests cover state shared by the whole process, namely
 * the class registry and the command line and environment handed over at initialisation, where the
 * order of the calls decides the result.
 */
#include <gtest/gtest.h>

#include "GString.h"
#include "QX_EException.h"
#include "QX_TContainers.h"
#include "QX_TScalars.h"
#include "QX_TypesModule.h"
#include "PackedRoundTrip.h"

TEST(QXTString, EncodingsAndComparison) {
    QX_TString s("Grüße");
    EXPECT_EQ(s.Get8Bit(), "Grüße");
    EXPECT_EQ(s.Get16Bit(), u"Grüße");
    // Five characters, although the UTF-8 form has seven bytes, since ü and ß take two each.
    EXPECT_EQ(s.GetLength(), 5u);
    // The second argument asks for a comparison without regard to case.
    EXPECT_EQ(QX_TString(".PDF").CompareWith(QX_TString(".pdf"), true), 0);
    EXPECT_NE(QX_TString(".PDF").CompareWith(QX_TString(".pdf"), false), 0);
    EXPECT_LT(QX_TString("a").CompareWith(QX_TString("b"), false), 0);
    EXPECT_TRUE(QX_TString().IsEmpty());
    EXPECT_TRUE(QX_TString("x") == "x");
}

// A QX_TString reads and gives back bytes as a GString does, malformed UTF-8 included (each
// malformed sequence one replacement character), from a std::string and from a C string.
TEST(QXTString, BytesAsAGStringTakesThem) {
    // The malformed ones are a two-byte sequence cut off at the end, a continuation byte with no
    // start, and a surrogate encoded as three bytes; the F0 sequence is a valid character beyond
    // 16 bits. Some literals are split because a hex escape swallows every hex digit after it, so
    // "\x9Fe" would be read as one number.
    const char* const texts[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e", "ab\xC3", "\x80x", "a\xF0\x9F\x98\x80" "b", "ab\xED\xA0\x80"};
    for (const char* text : texts) {
        const GString expected(text);
        EXPECT_EQ(QX_TString(std::string(text)).Get16Bit(), expected.GetUnicode()) << text;
        EXPECT_EQ(QX_TString(text).Get16Bit(), expected.GetUnicode()) << text;
        EXPECT_EQ(QX_TString(text).Get8Bit(), expected.GetUTF8()) << text;
    }
    // A null pointer counts as the empty string.
    EXPECT_EQ(QX_TString(static_cast<const char*>(nullptr)).Get8Bit(), "");
}

TEST(QXTURL, PathsNamesExtensionsAndChildren) {
    QX_TURL url = QX_TURL::FromPath("/data/in put/report.v2.pdf");
    // The text form holds the space as %20, while GetPath below gives it back decoded.
    EXPECT_EQ(url.GetText().Get8Bit(), "file:///data/in%20put/report.v2.pdf");
    EXPECT_TRUE(url.IsFile());
    EXPECT_EQ(url.GetPath().Get8Bit(), "/data/in put/report.v2.pdf");
    EXPECT_EQ(url.GetFileName().Get8Bit(), "report.v2.pdf");
    EXPECT_EQ(url.GetExtension().Get8Bit(), ".pdf");
    // Only the part from the last dot is exchanged: ".v2" stays in the name.
    url.SetExtension(QX_TString(".xml"));
    EXPECT_EQ(url.GetPath().Get8Bit(), "/data/in put/report.v2.xml");
    EXPECT_EQ(url.GetParent().GetPath().Get8Bit(), "/data/in put");
    // The # has to be escaped when the child is added, or the URL would end its path at "a" and
    // take the rest as a fragment.
    EXPECT_EQ(url.GetParent().Child(QX_TString("a#b.pdf")).GetPath().Get8Bit(), "/data/in put/a#b.pdf");

    QX_TURL noExt = QX_TURL::FromPath("/data/.hidden");
    // A leading dot marks a hidden file and starts no extension, so setting one appends to the
    // whole name.
    EXPECT_EQ(noExt.GetExtension().Get8Bit(), "");
    noExt.SetExtension(QX_TString(".pdf"));
    EXPECT_EQ(noExt.GetPath().Get8Bit(), "/data/.hidden.pdf");

    QX_TURL web(QX_TString("http://example.org/a/b.pdf?x=1"));
    EXPECT_FALSE(web.IsFile());
    // The query belongs to the URL but not to its path.
    EXPECT_EQ(web.GetPath().Get8Bit(), "/a/b.pdf");
    // A plain absolute path is taken as a file URL.
    EXPECT_EQ(QX_TURL(QX_TString("/x/y.pdf")).GetText().Get8Bit(), "file:///x/y.pdf");
}

TEST(QXTDict, LookupSetRemoveAndMissingKey) {
    QX_TDict d;
    d.Set(QX_TString("b"), QX_TAny(QX_TInt32(2)));
    d.Set(QX_TString("a"), QX_TAny(QX_TBool(true)));
    // Setting a key again replaces its value in place: the count stays 2 and "b" stays ahead of
    // "a".
    d.Set(QX_TString("b"), QX_TAny(QX_TInt32(3)));
    ASSERT_EQ(d.Count(), 2u);
    EXPECT_EQ(d.Entries()[0].first.Get8Bit(), "b");
    EXPECT_TRUE(d.HasKey("a"));
    EXPECT_EQ(QX_DYNAMIC_CAST(QX_TInt32, d.Get("b")).Get(), 3);
    // A missing key raises; it is not answered with an empty value.
    EXPECT_THROW(d.Get("zz"), QX_ENoSuchKey);
    EXPECT_TRUE(d.Remove(QX_TString("a")));
    EXPECT_FALSE(d.HasKey("a"));
}

TEST(QXTObject, DynamicCastRaisesIllegalCastWithLocation) {
    QX_TAny text(QX_TString("x"));
    EXPECT_EQ(QX_DYNAMIC_CAST(QX_TString, text).Get8Bit(), "x");
    try {
        QX_DYNAMIC_CAST(QX_TBool, text);
        FAIL() << "no exception";
    } catch (const QX_EIllegalCast& e) {
        EXPECT_EQ(e.GetText().Get8Bit(), "QX_TString is not a QX_TBool");
        // The cast records where it was written, and the file is given without its folder.
        EXPECT_EQ(e.GetFile(), "QXTypesTest.cpp");
        EXPECT_GT(e.GetLine(), 0);
    }
    // An empty QX_TAny raises the same exception as a value of the wrong class.
    EXPECT_THROW(QX_DYNAMIC_CAST(QX_TString, QX_TAny()), QX_EIllegalCast);
}

TEST(QXTPacker, ValuesSurviveTheRoundTrip) {
    QX_TDict inner;
    inner.Set(QX_TString("URL"), QX_TAny(QX_TURL::FromPath("/p/a.kfp")));
    QX_TArray array;
    array.Append(QX_TAny(inner));
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    array.Append(QX_TAny(QX_TDataBlock(std::string("\0\1\2", 3))));
    QX_TList list;
    list.Append(QX_TAny(QX_TString("é")));
    // An entry without a value has to keep its place in the list and come back without a value.
    list.Append(QX_TAny());
    QX_TDict dict;
    dict.Set(QX_TString("array"), QX_TAny(array));
    dict.Set(QX_TString("list"), QX_TAny(list));
    dict.Set(QX_TString("n"), QX_TAny(QX_TInt32(-7)));
    dict.Set(QX_TString("f"), QX_TAny(QX_TBool(false)));

    QX_TAny back = PackedRoundTrip(dict);
    // Printing compares the whole tree at once; the casts after it check the classes and the raw
    // bytes.
    EXPECT_EQ(back.Print(), dict.Print());
    const QX_TDict& d = QX_DYNAMIC_CAST(QX_TDict, back);
    const QX_TArray& a = QX_DYNAMIC_CAST(QX_TArray, d.Get("array"));
    EXPECT_EQ(QX_DYNAMIC_CAST(QX_TDataBlock, a.At(1)).GetBytes(), std::string("\0\1\2", 3));
    EXPECT_FALSE(QX_DYNAMIC_CAST(QX_TList, d.Get("list")).At(1).HasValue());
}

TEST(QXTPacker, ExceptionsKeepClassTextArgumentAndLocation) {
    QX_EIllegalCast e(QX_TString("bad"), QX_TAny(QX_TInt32(4)));
    // Sets the location by hand, without throwing; the printed form then shows Here.cpp without
    // its folder.
    e.PrepareForThrow("/src/Here.cpp", 12);
    QX_TAny back = PackedRoundTrip(e);
    const QX_EException& ex = QX_DYNAMIC_CAST(QX_EException, back);
    EXPECT_EQ(ex.GetClassName(), "QX_EIllegalCast");
    EXPECT_EQ(ex.Print(), "QX_EIllegalCast: bad (4) [Here.cpp:12]");
    // Raise throws the object's own class although it is called through a base reference, where a
    // plain throw of ex would slice it to QX_EException.
    EXPECT_THROW(ex.Raise(), QX_EIllegalCast);
}

TEST(QXTPacker, MalformedDataRaises) {
    // A string is packed as a four-byte length, high byte first, and then its bytes. The first
    // case promises 5 bytes and has 4. The third names its class in 10 bytes, then promises 16
    // bytes of content and has 2, which makes 4 + 10 + 4 + 2 = 20. The sizes are spelled out
    // because each case begins with a NUL.
    const std::vector<std::string> cases = {
        std::string("\0\0\0\x05QX_T", 8),      // truncated class name
        std::string("\0\0\0\x07NoSuchX", 11),  // unknown class
        std::string("\0\0\0\x0aQX_TString\0\0\0\x10"
                    "ab",
                    20),                          // content shorter than its length
        std::string("\0\0\0\x0aQX_TObject", 14),  // abstract class
    };
    for (const std::string& data : cases) {
        QX_TUnpacker unpacker(data);
        EXPECT_THROW(unpacker.GetObject(), QX_EException) << data;
    }
}

TEST(QXTClass, RegistryKeepsFirstEntryUnlessReplaced) {
    // The registry belongs to the process, so the name must not be that of a real class. With a
    // null last argument the class cannot create instances.
    QX_TClass* a = QX_TClass::GetClassObject(false, "TestRegistryClass", 8, QX_TObject::QX_ClassObject(), nullptr);
    QX_TClass* b = QX_TClass::GetClassObject(false, "TestRegistryClass", 16, nullptr, nullptr);
    // The second request finds the existing entry and returns it; its size of 16 is ignored.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetSize(), 8u);
    EXPECT_FALSE(a->CanCreate());
    EXPECT_THROW(a->CreateInstance(), QX_EException);
    // With true the entry is overwritten in place, so the pointer obtained earlier stays valid and
    // shows the new size.
    QX_TClass::GetClassObject(true, "TestRegistryClass", 16, QX_TObject::QX_ClassObject(), nullptr);
    EXPECT_EQ(a->GetSize(), 16u);
    // Having an entry is not the same as being registered; that mark is set separately.
    EXPECT_FALSE(a->IsRegistered());
    a->SetRegistered();
    EXPECT_TRUE(a->IsRegistered());
    EXPECT_TRUE(QX_EIllegalCast::QX_ClassObject()->IsKindOf(QX_EException::QX_ClassObject()));
    // The relation runs one way, from the derived class to its base.
    EXPECT_FALSE(QX_EException::QX_ClassObject()->IsKindOf(QX_EIllegalCast::QX_ClassObject()));
}

TEST(QXTypesModule, NeedsACommandLine) {
    char arg0[] = "prog";
    char* argv[] = {arg0, nullptr};
    // An initialisation that is refused must leave the module uninitialised.
    EXPECT_FALSE(__QX_INITIALIZATION_FUNCTION_qxtypes__(0, nullptr, nullptr));
    EXPECT_FALSE(QX_TypesIsInitialized());
    EXPECT_TRUE(__QX_INITIALIZATION_FUNCTION_qxtypes__(1, argv, nullptr));
    EXPECT_TRUE(QX_TypesIsInitialized());
    EXPECT_EQ(QX_GetCommandLine(), std::vector<std::string>{"prog"});
}

// The environment asked for is the one of the last initialisation, entry by entry, also
// when an entry of it was replaced after the initialisation; none when none was handed over.
TEST(QXTypesModule, GivesTheEnvironmentOfTheLastInitialisation) {
    // Static storage keeps these arrays alive after the test, whatever the module still refers to.
    static char arg0[] = "prog";
    static char a[] = "A=1", b[] = "B=two", c[] = "C=", replaced[] = "A=replaced";
    static char* argv[] = {arg0, nullptr};
    static char* first[] = {a, b, nullptr};
    static char* second[] = {c, a, nullptr};
    ASSERT_TRUE(__QX_INITIALIZATION_FUNCTION_qxtypes__(1, argv, first));
    // Reading the array when asked would now give "A=replaced", so the entries must have been kept
    // at the initialisation.
    first[0] = replaced;  // as setenv replaces an entry of the process's environment
    EXPECT_EQ(QX_GetEnvironment(), (std::vector<std::string>{"A=1", "B=two"}));
    // Asking does not use the answer up.
    EXPECT_EQ(QX_GetEnvironment(), (std::vector<std::string>{"A=1", "B=two"}));
    ASSERT_TRUE(__QX_INITIALIZATION_FUNCTION_qxtypes__(1, argv, second));
    // The new environment replaces the old one and is not merged with it: B is gone.
    EXPECT_EQ(QX_GetEnvironment(), (std::vector<std::string>{"C=", "A=1"}));
    ASSERT_TRUE(__QX_INITIALIZATION_FUNCTION_qxtypes__(1, argv, nullptr));
    // A null environment is accepted and clears what the previous initialisation left.
    EXPECT_TRUE(QX_GetEnvironment().empty());
}
