// The attributes of definitions in database and body files, over both implementations of the
// body interface: every field type saved and opened again on the same entities, definitions
// the session lacks made again, one the session has with other fields left out, files of the
// first container version (without them) still read, and damaged or cut-off sections refused
// without reading past their end.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "solids/bi/body_store.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

template <class Impl>
class DefinitionAttrsFile : public BiTest<Impl> {
 protected:
  void TearDown() override {
    for (const char* n : {"file:all", "file:list", "file:shape", "file:T", "file:U"})
      if (BiAttributeDefFind(n)) BiAttributeDefDelete(n);
    BiTest<Impl>::TearDown();
  }
};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(DefinitionAttrsFile, Impls);

uint32_t U32At(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// Where the parts of a one-body block are: the payload starts after the 28-byte header and its
// 4-byte length; the shape's length and checksum stand right before the shape, which ends the
// payload, so the first position whose length and checksum fit what follows is the shape's
// (within the shape, eight zero bytes at its end would fit as an empty one).
constexpr size_t kPayload = 32;
size_t ShapeLengthAt(const std::vector<uint8_t>& v) {
  const size_t end = kPayload + U32At(v, 28);
  for (size_t q = kPayload; q + 8 <= end; ++q)
    if (U32At(v, q) == end - q - 8 && U32At(v, q + 4) == bi::Crc32(v.data() + q + 8, end - q - 8)) return q;
  return 0;
}
// The block with payload bytes [from, to) replaced, its lengths and checksums made right again.
std::vector<uint8_t> Splice(const std::vector<uint8_t>& v, size_t from, size_t to,
                            const std::vector<uint8_t>& with) {
  const size_t end = kPayload + U32At(v, 28);
  std::vector<uint8_t> out(v.begin(), v.begin() + std::ptrdiff_t(from));
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), v.begin() + std::ptrdiff_t(to), v.begin() + std::ptrdiff_t(end));
  const size_t plen = out.size() - kPayload;
  Put32(out, 28, uint32_t(plen));
  const uint32_t crc = bi::Crc32(out.data() + kPayload, plen);
  out.insert(out.end(), 4, 0);
  Put32(out, kPayload + plen, crc);
  return out;
}
void SetVersion(std::vector<uint8_t>& v, uint16_t version) {
  v[8] = uint8_t(version);
  v[9] = uint8_t(version >> 8);
  Put32(v, 24, bi::Crc32(v.data(), 24));
}
// Opens a copy held in a block of exactly its size, so that a read past the end is caught.
int OpenExact(const std::vector<uint8_t>& v) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[v.size()]);
  std::copy(v.begin(), v.end(), exact.get());
  return BiDatabaseOpen(exact.get(), v.size());
}

// A section written by hand, word by word.
struct Section {
  std::vector<uint8_t> b;
  Section& u8(uint8_t x) { b.push_back(x); return *this; }
  Section& u32(uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(x >> (8 * i)));
    return *this;
  }
  Section& text(const std::string& s) {
    u32(uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Section& def(const std::string& name, std::vector<uint8_t> fields) {
    text(name).u32(uint32_t(fields.size()));
    b.insert(b.end(), fields.begin(), fields.end());
    return *this;
  }
  Section& attr(uint8_t kind, uint32_t index, uint32_t def) { return u8(kind).u32(index).u32(def); }
};

CBiFace FaceAt(CBiId body, int n) {
  CBiFace f = CBiBody(body).first_topology().first_face();
  for (int i = 0; i < n; ++i) f = f.next();
  return f;
}
CBiEdge EdgeAt(CBiId body, int n) {
  CBiEdge e = CBiBody(body).first_topology().first_edge();
  for (int i = 0; i < n; ++i) e = e.next();
  return e;
}
int32_t IntOf(const CBiEntity& e, BiAttrDef def) {
  std::vector<int32_t> items;
  if (!e.attribute_ints(def, 0, &items) || items.size() != 1) return -1;
  return items[0];
}

}  // namespace

TYPED_TEST(DefinitionAttrsFile, EveryFieldTypeComesBackOnItsEntityAfterSaveAndOpen) {
  const int types[7] = {kBiFieldInt, kBiFieldDouble, kBiFieldText, kBiFieldPointer,
                        kBiFieldWideText, kBiFieldPoint, kBiFieldVector};
  const BiAttrDef all = BiAttributeDefCreate("file:all", 7, types);
  const int oneInt[1] = {kBiFieldInt}, oneDouble[1] = {kBiFieldDouble};
  const BiAttrDef list = BiAttributeDefCreate("file:list", 1, oneInt);
  const BiAttrDef shape = BiAttributeDefCreate("file:shape", 1, oneDouble);
  ASSERT_NE(all, 0u);
  ASSERT_NE(list, 0u);
  ASSERT_NE(shape, 0u);
  const CBiId body = SixInchBlock();
  const CBiId other = BiPrimitiveSphere({0, 0, 1}, 0.01);
  CBiEntity carriers[3] = {CBiBody(body), FaceAt(body, 1), EdgeAt(body, 2)};
  const CBiId faceId = carriers[1].id(), edgeId = carriers[2].id();
  int a = 1;
  const int32_t ints[3] = {-4, 0, 2147483647};
  const double dbl[2] = {0.125, -1e-300};
  void* ptrs[1] = {&a};
  const double pts[6] = {1, 2, 3, 4, 5, 6};
  const double vec[3] = {0, 0, -1};
  const int counts[7] = {3, 2, 1, 1, 1, 2, 1};
  const void* values[7] = {ints, dbl, "Pocket \xC3\xA9 1", ptrs, L"Wand \u00e9\U0001F600", pts, vec};
  for (CBiEntity& e : carriers) ASSERT_EQ(e.create_attribute(all, counts, values), 0);
  // The list numbers of one face and one edge, and another definition on a third entity.
  for (auto [e, n] : {std::pair<CBiEntity, int32_t>{FaceAt(body, 4), 42}, {EdgeAt(body, 7), 43}}) {
    const int c[1] = {1};
    const void* v[1] = {&n};
    ASSERT_EQ(e.create_attribute(list, c, v), 0);
  }
  const double half = 0.5;
  {
    const int c[1] = {1};
    const void* v[1] = {&half};
    ASSERT_EQ(FaceAt(body, 0).create_attribute(shape, c, v), 0);
  }
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BiDatabaseSave(bytes), 0);
  EXPECT_EQ(U32At(bytes, 8) & 0xFFFF, 2u) << "the container version that carries them";

  // The session then loses "file:all" (it is made again from the file) and has "file:shape"
  // with other fields (its attributes cannot be read as the file has them).
  ASSERT_EQ(BiAttributeDefDelete(all), 0);
  ASSERT_EQ(BiAttributeDefDelete(shape), 0);
  const BiAttrDef reshaped = BiAttributeDefCreate("file:shape", 1, oneInt);
  ASSERT_NE(reshaped, 0u);
  BiDatabaseClose();
  ASSERT_EQ(BiDatabaseOpen(bytes.data(), bytes.size()), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 2);

  const BiAttrDef made = BiAttributeDefFind("file:all");
  ASSERT_NE(made, 0u);
  EXPECT_NE(made, all) << "a deleted definition's number is not handed out again";
  std::vector<int> fields;
  ASSERT_EQ(BiAttributeDefFields(made, fields), 0);
  EXPECT_EQ(fields, std::vector<int>(types, types + 7));
  CBiEntity again[3] = {CBiBody(body), CBiFace(body, faceId), CBiEdge(body, edgeId)};
  const char* what[3] = {"body", "face", "edge"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(what[k]);
    ASSERT_TRUE(again[k].is());
    const BiAttr h = again[k].find_attribute(made);
    ASSERT_NE(h, 0u);
    const int expected[7] = {3, 2, 1, 0, 1, 2, 1};
    for (int f = 0; f < 7; ++f) EXPECT_EQ(BiAttributeGetItemCount(h, f), expected[f]) << "field " << f;
    for (int i = 0; i < 3; ++i) {
      int v = 99;
      EXPECT_EQ(BiAttributeGetInt(h, 0, i, &v), 0);
      EXPECT_EQ(v, ints[i]);
    }
    double d = 0;
    EXPECT_EQ(BiAttributeGetDouble(h, 1, 1, &d), 0);
    EXPECT_EQ(d, -1e-300);
    std::string s;
    EXPECT_EQ(BiAttributeGetString(h, 2, &s), 0);
    EXPECT_EQ(s, "Pocket \xC3\xA9 1");
    std::wstring w;
    EXPECT_EQ(BiAttributeGetWString(h, 4, &w), 0);
    EXPECT_EQ(w, L"Wand \u00e9\U0001F600");
    CBiPoint q;
    EXPECT_EQ(BiAttributeGetPoint(h, 5, 1, &q), 0);
    EXPECT_TRUE(Near(q, CBiPoint(4, 5, 6), 0));
    CBiVector n;
    EXPECT_EQ(BiAttributeGetVector(h, 6, 0, &n), 0);
    EXPECT_EQ(n.z, -1);
  }
  EXPECT_EQ(IntOf(FaceAt(body, 4), list), 42) << "a definition the session has keeps its number";
  EXPECT_EQ(IntOf(EdgeAt(body, 7), list), 43);
  EXPECT_EQ(IntOf(FaceAt(body, 3), list), -1) << "and stays on its own entities";
  EXPECT_EQ(FaceAt(body, 0).find_attribute(reshaped), 0u) << "other fields: left out";
  EXPECT_EQ(FaceAt(body, 1).find_attribute(reshaped), 0u);
  EXPECT_EQ(CBiBody(other).first_topology().first_face().count_attributes(), 0);

  // A body file of the one body carries them to the body it becomes.
  std::vector<uint8_t> file;
  ASSERT_EQ(BiDatabaseExport({body}, 80, file), 0);
  const CBiIds in = BiDatabaseImport(file.data(), file.size());
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(IntOf(FaceAt(in[0], 4), list), 42);
  EXPECT_EQ(IntOf(EdgeAt(in[0], 7), list), 43);
  EXPECT_NE(FaceAt(in[0], 1).find_attribute(made), 0u);
}

TYPED_TEST(DefinitionAttrsFile, AFileOfTheFirstVersionOpensWithoutThem) {
  // A database written before the attributes of definitions were kept.
  std::ifstream f(std::string(KV_TEST_DATA) + "/block_sphere.kvbidb", std::ios::binary);
  const std::vector<uint8_t> old((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(old.size(), 28u);
  ASSERT_EQ(old[8] | old[9] << 8, 1) << "the fixture is a file of the first version";
  if (std::is_same_v<TypeParam, OcctImpl>) {
    // Its shapes are the test kit's: over OpenCASCADE the same layout is made from a body of
    // this modeller, written now and taken back to the first version.
    const CBiId block = SixInchBlock();
    FaceAt(block, 2).mark_attach(5);
    std::vector<uint8_t> now;
    ASSERT_EQ(BiDatabaseSave(now), 0);
    const size_t q = ShapeLengthAt(now);
    ASSERT_GT(q, kPayload + 8);
    ASSERT_EQ(U32At(now, q - 8), 0u) << "no definitions";
    ASSERT_EQ(U32At(now, q - 4), 0u) << "no attributes";
    std::vector<uint8_t> first = Splice(now, q - 8, q, {});
    SetVersion(first, 1);
    ASSERT_EQ(OpenExact(first), 0) << BiError();
    int32_t m = 0;
    EXPECT_TRUE(FaceAt(block, 2).mark_attached(&m));
    EXPECT_EQ(m, 5);
    return;
  }
  ASSERT_EQ(OpenExact(old), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 2);
  int32_t m = -1;
  EXPECT_TRUE(CBiFace(CBiId{1}, CBiId{16}).mark_attached(&m));
  EXPECT_EQ(m, 2);
  EXPECT_EQ(CBiFace(CBiId{1}, CBiId{16}).count_attributes(), 0);
  // Saved again it is a file of the current version with the same content.
  const int oneInt[1] = {kBiFieldInt};
  const BiAttrDef list = BiAttributeDefCreate("file:list", 1, oneInt);
  const int c[1] = {1};
  const int32_t seven = 7;
  const void* v[1] = {&seven};
  ASSERT_EQ(CBiFace(CBiId{1}, CBiId{16}).create_attribute(list, c, v), 0);
  std::vector<uint8_t> now;
  ASSERT_EQ(BiDatabaseSave(now), 0);
  EXPECT_EQ(now[8] | now[9] << 8, 2);
  ASSERT_EQ(OpenExact(now), 0) << BiError();
  EXPECT_EQ(IntOf(CBiFace(CBiId{1}, CBiId{16}), list), 7);
  EXPECT_TRUE(CBiFace(CBiId{1}, CBiId{16}).mark_attached(&m));
  EXPECT_EQ(m, 2);
}

TYPED_TEST(DefinitionAttrsFile, DamagedSectionsAreRefusedAndLeaveTheOpenDatabase) {
  const CBiId block = SixInchBlock();  // 6 faces, 12 edges
  std::vector<uint8_t> base;
  ASSERT_EQ(BiDatabaseSave(base), 0);
  const size_t q = ShapeLengthAt(base);
  ASSERT_GT(q, kPayload + 8);
  const size_t from = q - 8;  // the empty section: no definitions, no attributes
  ASSERT_EQ(U32At(base, from), 0u);
  ASSERT_EQ(U32At(base, from + 4), 0u);
  const uint8_t I = kBiFieldInt, T = kBiFieldText, P = kBiFieldPointer;
  struct Case {
    const char* what;
    Section s;
  };
  const Case bad[] = {
      {"a definition count no bytes could hold", Section().u32(0x7FFFFFFF)},
      {"a definition without a name", Section().u32(1).def("", {I}).u32(0)},
      {"a name longer than what is left", Section().u32(1).u32(4000).u32(0).u32(0)},
      {"a field type of no kind", Section().u32(1).def("file:U", {8}).u32(0)},
      {"field type zero", Section().u32(1).def("file:U", {0}).u32(0)},
      {"65 fields", Section().u32(1).def("file:U", std::vector<uint8_t>(65, I)).u32(0)},
      {"two definitions of one name", Section().u32(2).def("file:U", {I}).def("file:U", {I}).u32(0)},
      {"an attribute count no bytes could hold", Section().u32(1).def("file:U", {I}).u32(100000)},
      {"an entity kind of no kind", Section().u32(1).def("file:U", {I}).u32(1).attr(5, 0, 0).u32(0)},
      {"a seventh face", Section().u32(1).def("file:U", {I}).u32(1).attr(2, 6, 0).u32(0)},
      {"a second body", Section().u32(1).def("file:U", {I}).u32(1).attr(0, 1, 0).u32(0)},
      {"a definition not in the list", Section().u32(1).def("file:U", {I}).u32(1).attr(2, 0, 1).u32(0)},
      {"one entity with one definition twice",
       Section().u32(1).def("file:U", {I}).u32(2).attr(2, 0, 0).u32(0).attr(2, 0, 0).u32(0)},
      {"an item count beyond the block", Section().u32(1).def("file:U", {I}).u32(1).attr(1, 0, 0).u32(0x40000000)},
      {"two texts in a text field", Section().u32(1).def("file:U", {T}).u32(1).attr(2, 0, 0).u32(2).text("a").text("b")},
      {"a text longer than what is left", Section().u32(1).def("file:U", {T}).u32(1).attr(2, 0, 0).u32(1).u32(0x7FFFFFF0)},
      {"a pointer in a file", Section().u32(1).def("file:U", {P}).u32(1).attr(2, 0, 0).u32(1).u32(0).u32(0)},
      {"a byte more than the section holds", Section().u32(1).def("file:U", {I}).u32(1).attr(2, 0, 0).u32(0).u8(0)},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(OpenExact(Splice(base, from, q, c.s.b)), 0);
    EXPECT_EQ(BiError(), kBiErrDatabaseDamaged);
    EXPECT_EQ(BiAttributeDefFind("file:U"), 0u) << "a refused block makes no definition";
    EXPECT_TRUE(CBiBody(block).is()) << "the open database stays";
  }
  // The same layout, well formed, opens with its attributes where it puts them.
  Section good;
  good.u32(2).def("file:T", {I, T}).def("file:U", {P}).u32(3);
  good.attr(2, 5, 0).u32(2).u32(11).u32(uint32_t(-12)).u32(1).text("top");
  good.attr(1, 11, 0).u32(0).u32(0);
  good.attr(2, 5, 1).u32(0);
  ASSERT_EQ(OpenExact(Splice(base, from, q, good.b)), 0) << BiError();
  const BiAttrDef t = BiAttributeDefFind("file:T");
  ASSERT_NE(t, 0u);
  std::vector<int32_t> items;
  ASSERT_TRUE(FaceAt(block, 5).attribute_ints(t, 0, &items));
  EXPECT_EQ(items, (std::vector<int32_t>{11, -12}));
  std::string s;
  EXPECT_EQ(BiAttributeGetString(FaceAt(block, 5).find_attribute(t), 1, &s), 0);
  EXPECT_EQ(s, "top");
  EXPECT_NE(EdgeAt(block, 11).find_attribute(t), 0u);
  EXPECT_NE(FaceAt(block, 5).find_attribute(BiAttributeDefFind("file:U")), 0u);
  EXPECT_EQ(FaceAt(block, 4).count_attributes(), 0);
}

TYPED_TEST(DefinitionAttrsFile, ASectionCutOffAnywhereIsRefused) {
  const CBiId block = SixInchBlock();
  std::vector<uint8_t> base;
  ASSERT_EQ(BiDatabaseSave(base), 0);
  const size_t from = ShapeLengthAt(base) - 8;
  const int types[3] = {kBiFieldInt, kBiFieldText, kBiFieldWideText};
  const BiAttrDef def = BiAttributeDefCreate("file:T", 3, types);
  const int32_t ints[2] = {1, 2};
  const int counts[3] = {2, 1, 1};
  const void* values[3] = {ints, "some text", L"wide"};
  ASSERT_EQ(FaceAt(block, 3).create_attribute(def, counts, values), 0);
  ASSERT_EQ(EdgeAt(block, 1).create_attribute(def, counts, values), 0);
  std::vector<uint8_t> full;
  ASSERT_EQ(BiDatabaseSave(full), 0);
  const size_t to = ShapeLengthAt(full);
  ASSERT_GT(to, from + 8);
  // The payload ends inside the section (its length and checksums right): nothing past it is
  // read, and nothing is taken.
  const size_t payloadEnd = kPayload + U32At(full, 28);
  for (size_t cut = from; cut < to; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut - from));
    EXPECT_NE(OpenExact(Splice(full, cut, payloadEnd, {})), 0);
    EXPECT_EQ(BiError(), kBiErrDatabaseDamaged);
  }
  EXPECT_NE(FaceAt(block, 3).find_attribute(def), 0u) << "the open database stays";
  ASSERT_EQ(OpenExact(full), 0) << BiError();
  EXPECT_NE(EdgeAt(block, 1).find_attribute(def), 0u);
}

// A database written by hand from FORMAT.md (zlib's CRC-32): the test kit's block with the
// list number 7 on its second face and 8 on its fourth edge, and on the body a text, a point
// and a wide text.
TEST(DefinitionAttrsFormat, AFileWrittenFromTheFormatDescriptionOpensWithItsAttributes) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  std::ifstream in(std::string(KV_TEST_DATA) + "/block_attributes.kvbidb", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(OpenExact(bytes), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 1);
  const CBiId body{1};
  const BiAttrDef list = BiAttributeDefFind("file:list"), t = BiAttributeDefFind("file:T");
  ASSERT_NE(list, 0u);
  ASSERT_NE(t, 0u);
  std::vector<int> fields;
  ASSERT_EQ(BiAttributeDefFields(t, fields), 0);
  EXPECT_EQ(fields, (std::vector<int>{kBiFieldText, kBiFieldPoint, kBiFieldWideText}));
  EXPECT_EQ(IntOf(FaceAt(body, 1), list), 7);
  EXPECT_EQ(IntOf(EdgeAt(body, 3), list), 8);
  EXPECT_EQ(IntOf(FaceAt(body, 0), list), -1);
  const BiAttr h = CBiBody(body).find_attribute(t);
  ASSERT_NE(h, 0u);
  std::string s;
  EXPECT_EQ(BiAttributeGetString(h, 0, &s), 0);
  EXPECT_EQ(s, "top");
  CBiPoint p;
  EXPECT_EQ(BiAttributeGetPoint(h, 1, 0, &p), 0);
  EXPECT_TRUE(Near(p, CBiPoint(1, 2, 3), 0));
  std::wstring w;
  EXPECT_EQ(BiAttributeGetWString(h, 2, &w), 0);
  EXPECT_EQ(w, L"W\u00e9");
  BiAttributeDefDelete(list);
  BiAttributeDefDelete(t);
  BiDatabaseClose();
  BiFreeLibrary();
}
