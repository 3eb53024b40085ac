#include "DocioTestSupport.h"

namespace {
// A dictionary that refers to one shared dictionary twice and to a stream.
GADict MakeSource(const GADoc& doc) {
    GADict shared(doc, GAPersistentObject::kIndirect);
    shared.PutText("Name", GString("shared"));
    GAStream data(doc, GBuffer("stream data"), {GAFlateFilter()});
    GADict root(doc, GAPersistentObject::kIndirect);
    root.Put("A", shared);
    GAArray arr(doc);
    arr.Append(shared);
    arr.Append(data);
    root.Put("List", arr);
    root.Put("Self", root);  // a cycle
    return root;
}

// An opened document holding MakeSource's dictionary.
GADict OpenWithSource(GADoc& doc) {
    doc.Open();
    return MakeSource(doc);
}

// The strategy's copy of root, checked to be an object of its own.
template <class Strategy>
GADict CopyOf(Strategy& strategy, const GADict& root) {
    GADict copy(strategy.Clone(root));
    EXPECT_FALSE(copy.IsEqual(root));
    return copy;
}
}  // namespace

TEST_F(DocioTest, DeepCloneBetweenDocuments) {
    GADoc source, target;
    source.Open();
    target.Open();
    GADict root = MakeSource(source);
    GADeepCloneStrategy strategy(target);
    GADict copy(strategy.Clone(root));
    EXPECT_TRUE(copy.GetDoc().IsEqual(target));
    EXPECT_TRUE(copy.IsIndirect());
    GAArray list(copy.Get("List"));
    EXPECT_TRUE(copy.Get("A").IsEqual(list.Get(0)));  // shared once
    EXPECT_FALSE(copy.Get("A").IsEqual(root.Get("A")));
    EXPECT_TRUE(copy.Get("Self").IsEqual(copy));
    EXPECT_EQ(GAStream(list.Get(1)).GetDecodedData().Str(), "stream data");
    target.GetCatalog().Put("Copied", copy);
    EXPECT_TRUE(target.IsDirty());
    source.Close();  // the copy no longer needs its source once written
    target.Save(GADocSaveParams(1, GPathName(Path("clone.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("clone.pdf")));
    GADoc again{GPathName(Path("clone.pdf"))};
    GADict readBack;
    ASSERT_TRUE(again.GetCatalog().GetDict("Copied", readBack));
    GString name;
    EXPECT_TRUE(GADict(readBack.Get("A")).GetText("Name", name));
    EXPECT_EQ(name.GetUTF8(), "shared");
}

TEST_F(DocioTest, DeepCloneInsideOneDocument) {
    GADoc doc;
    GADict root = OpenWithSource(doc);
    GADeepCloneStrategy strategy(doc);
    GADict copy = CopyOf(strategy, root);
    EXPECT_TRUE(copy.Get("Self").IsEqual(copy));
    EXPECT_FALSE(copy.Get("A").IsEqual(root.Get("A")));
    // Within one start point the same source gives the same copy; after a new start point a new one.
    EXPECT_TRUE(strategy.Clone(root).IsEqual(copy));
    strategy.NewStartpoint();
    EXPECT_FALSE(strategy.Clone(root).IsEqual(copy));
    // Direct objects copy as direct objects.
    GADict direct(doc);
    direct.Put("Ref", root.Get("A"));
    GAObject directCopy = strategy.Clone(direct);
    EXPECT_FALSE(directCopy.IsIndirect());
}

TEST_F(DocioTest, ShallowCloneSharesWhatItRefersTo) {
    GADoc doc;
    GADict root = OpenWithSource(doc);
    GAShallowCloneStrategy strategy(doc);
    GADict copy = CopyOf(strategy, root);
    EXPECT_TRUE(copy.Get("A").IsEqual(root.Get("A")));
    copy.PutInteger("Extra", 1);
    EXPECT_FALSE(root.Has("Extra"));
    // Into another document, a shallow copy still cannot refer back: it copies what it needs.
    GADoc other;
    other.Open();
    GADict foreign(GAShallowCloneStrategy(other).Clone(root));
    EXPECT_TRUE(foreign.Get("A").GetDoc().IsEqual(other) ||
                foreign.Get("A").GetHandle().getOwningQPDF() == &other.GetQPDF());
    other.GetCatalog().Put("X", foreign);
    other.Save(GADocSaveParams(1, GPathName(Path("shallow.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("shallow.pdf")));
}

TEST_F(DocioTest, ObjectsOfAnotherDocumentAreRefusedWhereTheyArePut) {
    GADoc a, b;
    a.Open();
    b.Open();
    GADict foreign(a, GAPersistentObject::kIndirect);
    GADict local(b);
    GAArray list(b);
    ExpectGException([&] { local.Put("X", foreign); }, kGAErrForeignObject);
    ExpectGException([&] { list.Append(foreign); }, kGAErrForeignObject);
    ExpectGException([&] { b.GetCatalog().Put("X", foreign); }, kGAErrForeignObject);
    // Copied, it goes in.
    b.GetCatalog().Put("X", GADeepCloneStrategy(b).Clone(foreign));
    EXPECT_TRUE(b.GetCatalog().Get("X").IsDict());
}
