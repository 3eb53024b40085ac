/*
 * Checks that the object offsets and section sizes a document reports agree with the raw bytes of
 * its file. The first test appends a record as an incremental update, overwrites its numbers at
 * the reported offset and reads them back through a newly opened document. The second follows one
 * object from a document with no file through two full saves, without and then with object
 * streams. Offsets are asked for again after each save, since a save can move or hide an object.
 */
#include "DocioTestSupport.h"

namespace {
// A negative offset, reported for an object without a place of its own in the file, gives an empty
// string, so the comparison fails instead of substr throwing.
std::string At(const std::string& bytes, int64_t offset, size_t n) {
    return offset < 0 ? std::string() : bytes.substr(static_cast<size_t>(offset), n);
}
}  // namespace

// The file-level services that fields filled after a save rely on: object offsets,
// in-place writes and the update sections.
TEST_F(DocioTest, ObjectOffsetsAndInPlaceWrites) {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 100 100]");
    ASSERT_TRUE(b.WriteTo(Path("in.pdf")));
    const std::string original = PdfBuilder::ReadFile(Path("in.pdf"));
    GADoc doc{GPathName(Path("in.pdf"))};
    EXPECT_EQ(At(original, doc.GetByteOffset(doc.GetCatalog()), 8), "1 0 obj\n");
    EXPECT_EQ(doc.GetFileUpdateSizes(), std::vector<int64_t>{static_cast<int64_t>(original.size())});
    EXPECT_EQ(doc.GetFile().GetPathName().GetNativePath(), Path("in.pdf"));

    // A record with a reserved field of 24 numbers, saved as an update of the same file.
    GADict record(doc, GAPersistentObject::kIndirect);
    GAArray field(doc, GAPersistentObject::kIndirect);
    for (int i = 0; i < 24; ++i) field.AppendInteger(999);
    record.Put("Stamp", field);
    doc.GetCatalog().Put("Record", record);
    EXPECT_EQ(doc.GetByteOffset(field), -1);  // not in the file yet
    GADocSaveParams update(GADocSaveParams::kSaveIncremental, GPathName(Path("in.pdf")));
    update.SetAllowOverwriteInput(true);
    doc.Save(update);
    const std::string saved = PdfBuilder::ReadFile(Path("in.pdf"));
    EXPECT_EQ(saved.compare(0, original.size(), original), 0);
    // An unchanged object keeps its place in the original bytes.
    GAObject page = GAArray(GADict(doc.GetCatalog().Get("Pages")).Get("Kids")).Get(0);
    const int64_t pageOffset = doc.GetByteOffset(page);
    EXPECT_LT(pageOffset, static_cast<int64_t>(original.size()));
    // The 6 is the length of " 0 obj", added to the digits of the object number.
    EXPECT_EQ(At(saved, pageOffset, std::to_string(page.GetObjNum()).size() + 6),
              std::to_string(page.GetObjNum()) + " 0 obj");
    const int64_t offset = doc.GetByteOffset(field);
    const std::string header = std::to_string(field.GetObjNum()) + " 0 obj\n[999 999";
    EXPECT_EQ(At(saved, offset, header.size()), header);
    const std::vector<int64_t> sizes = doc.GetFileUpdateSizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], static_cast<int64_t>(original.size()));
    // Each entry is the length of one section, not an end offset, so the two add up to the whole
    // file.
    EXPECT_EQ(sizes[0] + sizes[1], static_cast<int64_t>(saved.size()));

    // Writing the field in place keeps the file valid and its length.
    GAPDFFile file = doc.GetFile();
    EXPECT_EQ(file.GetLength(), static_cast<int64_t>(saved.size()));
    // The header ends in "999 999", 7 characters, so stepping back 7 from its end lands on the
    // first digit after the bracket.
    const int64_t fieldStart = offset + static_cast<int64_t>(header.size()) - 7;
    std::string text;
    for (int i = 0; i < 24; ++i) text += std::string(i ? " " : "") + "  " + std::to_string(i % 10);
    // The first number takes 3 characters and the other 23 take 4 with their separator: 3 + 23 * 4
    // = 95, exactly the span of the reserved numbers. A longer text would run over the closing
    // bracket.
    ASSERT_EQ(text.size(), 95u);
    file.SetWritePosition(fieldStart);
    file.Write(GBuffer(text));
    EXPECT_EQ(file.GetLength(), static_cast<int64_t>(saved.size()));
    EXPECT_EQ(file.CreateInStream(fieldStart)->ReadAll().Str().substr(0, 95), text);
    EXPECT_TRUE(QpdfCheck(Path("in.pdf")));
    GADoc again{GPathName(Path("in.pdf"))};
    GADict readRecord;
    GAArray readField;
    ASSERT_TRUE(again.GetCatalog().GetDict("Record", readRecord));
    ASSERT_TRUE(readRecord.GetArray("Stamp", readField));
    ASSERT_EQ(readField.GetSize(), 24u);
    long v = -1;
    EXPECT_TRUE(readField.GetInteger(23, v));
    // The last number written is 23 % 10 = 3.
    EXPECT_EQ(v, 3);
}

TEST_F(DocioTest, OffsetsAfterAFullSave) {
    GADoc doc;
    doc.Open();
    GADict d(doc, GAPersistentObject::kIndirect);
    d.PutInteger("Value", 1);
    doc.GetCatalog().Put("D", d);
    EXPECT_FALSE(doc.GetFile().IsValid());
    EXPECT_EQ(doc.GetByteOffset(d), -1);
    doc.Save(GADocSaveParams(1, GPathName(Path("full.pdf")), GADocSaveParams::kObjectStreamsDisable));
    const std::string saved = PdfBuilder::ReadFile(Path("full.pdf"));
    const int64_t offset = doc.GetByteOffset(d);
    ASSERT_GE(offset, 0);
    EXPECT_NE(At(saved, offset, 40).find(" 0 obj"), std::string::npos);
    EXPECT_NE(At(saved, offset, 60).find("/Value 1"), std::string::npos);
    // Objects inside object streams have no header of their own.
    doc.Save(GADocSaveParams(1, GPathName(Path("objstm.pdf")), GADocSaveParams::kObjectStreamsGenerate));
    EXPECT_EQ(doc.GetByteOffset(d), -1);
    // A full save writes the file as a single section, even after an earlier save.
    EXPECT_EQ(doc.GetFileUpdateSizes().size(), 1u);
}
