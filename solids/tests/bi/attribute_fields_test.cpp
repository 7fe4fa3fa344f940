// Modeller attributes of every field type, their handles, and the name, layer and import id of
// bodies, faces and edges, over both implementations of the body interface.
#include <cwchar>
#include <string>
#include <vector>

#include "solids/tests/bi/bi_fixture.h"

namespace {

// Adds nothing to the base fixture. Deriving from it gives every test below a new database, once
// for each implementation in the type list.
template <class Impl>
class AttributeFields : public BiTest<Impl> {};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(AttributeFields, Impls);

// The error hook takes a plain function, which has no object to count in, so the count lives here.
// It carries over between tests, and a test that reads it must set it to 0 first.
int gReported = 0;
void CountReport(int) { ++gReported; }

// The body, a face and an edge of a block: the three kinds the attributes are put on.
struct Three {
  CBiId body;
  CBiEntity entities[3];
  const char* names[3] = {"body", "face", "edge"};
};
// Takes the second face and the third edge rather than the first ones, so code that always
// answered for the first entity of its kind would be noticed.
Three BlockEntities() {
  Three t;
  t.body = SixInchBlock();
  CBiTopology top = CBiBody(t.body).first_topology();
  t.entities[0] = CBiBody(t.body);
  t.entities[1] = top.first_face().next();
  t.entities[2] = top.first_edge().next().next();
  return t;
}

TYPED_TEST(AttributeFields, EveryFieldTypeReadsBackWhatWasCreated) {
  // The position in this array is the field number used in every call below: 0 is the int field
  // and 6 the vector field. The arrays of counts and values run parallel to it.
  const int types[7] = {kBiFieldInt, kBiFieldDouble, kBiFieldText, kBiFieldPointer,
                        kBiFieldWideText, kBiFieldPoint, kBiFieldVector};
  const BiAttrDef def = BiAttributeDefCreate("fields:all", 7, types);
  ASSERT_NE(def, 0u);
  Three t = BlockEntities();
  int a = 1, b = 2;
  // The values sit at the edges of their types: 2147483647 is the largest 32-bit int, and -1e-300
  // would become zero if it passed through a float.
  const int32_t ints[3] = {-4, 0, 2147483647};
  const double dbl[2] = {0.125, -1e-300};
  // The two escaped bytes are one accented letter in UTF-8. The space after them also ends the hex
  // escape, which would otherwise take in a following digit.
  const char* text = "Pocket \xC3\xA9 1";
  void* ptrs[2] = {&a, &b};
  const wchar_t* wide = L"Wand \u00e9";
  const double pts[6] = {1, 2, 3, 4, 5, 6};
  const double vec[3] = {0, 0, -1};
  // Counts are in items, not in numbers: the two points take six doubles, so item 1 of field 5 is
  // (4, 5, 6). A text counts as one item whatever its length.
  const int counts[7] = {3, 2, 1, 2, 1, 2, 1};
  // A text is passed as the pointer to its characters, while the pointer field takes an array of
  // pointers.
  const void* values[7] = {ints, dbl, text, ptrs, wide, pts, vec};
  for (CBiEntity& e : t.entities) {
    ASSERT_EQ(e.create_attribute(def, counts, values), 0);
    const BiAttr h = e.find_attribute(def);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BiAttributeGetDef(h), def);
    for (int f = 0; f < 7; ++f) EXPECT_EQ(BiAttributeGetItemCount(h, f), counts[f]) << "field " << f;
    for (int i = 0; i < 3; ++i) {
      int v = 99;
      EXPECT_EQ(BiAttributeGetInt(h, 0, i, &v), 0);
      EXPECT_EQ(v, ints[i]);
    }
    double d = 0;
    EXPECT_EQ(BiAttributeGetDouble(h, 1, 1, &d), 0);
    // Compared exactly, without a tolerance: the double must come back unchanged.
    EXPECT_EQ(d, -1e-300);
    std::string s;
    EXPECT_EQ(BiAttributeGetString(h, 2, &s), 0);
    EXPECT_EQ(s, text);
    // This overload hands out the attribute's own characters instead of filling a string, so its
    // address can be compared with the caller's.
    const char* raw = nullptr;
    EXPECT_EQ(BiAttributeGetString(h, 2, &raw), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_STREQ(raw, text);
    EXPECT_NE(raw, text) << "the attribute keeps its own copy";
    void* p = nullptr;
    EXPECT_EQ(BiAttributeGetPointer(h, 3, 1, &p), 0);
    EXPECT_EQ(p, &b);
    std::wstring w;
    EXPECT_EQ(BiAttributeGetWString(h, 4, &w), 0);
    EXPECT_EQ(w, wide);
    CBiPoint q;
    EXPECT_EQ(BiAttributeGetPoint(h, 5, 1, &q), 0);
    EXPECT_TRUE(Near(q, CBiPoint(4, 5, 6), 0));
    CBiVector n;
    EXPECT_EQ(BiAttributeGetVector(h, 6, 0, &n), 0);
    EXPECT_EQ(n.z, -1);
  }
  // What the caller handed over may change afterwards: the attribute does not.
  char buffer[8] = "abc";
  // A field with count 0 may have a null array. The face already carries this attribute with three
  // ints, so creating it again also shows that old fields are not merged in.
  const int one[7] = {0, 0, 1, 0, 0, 0, 0};
  const void* textOnly[7] = {nullptr, nullptr, buffer, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(t.entities[1].create_attribute(def, one, textOnly), 0);
  buffer[0] = 'X';
  std::string s;
  EXPECT_EQ(BiAttributeGetString(t.entities[1].find_attribute(def), 2, &s), 0);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(BiAttributeGetItemCount(t.entities[1].find_attribute(def), 0), 0) << "replaced whole";
  EXPECT_EQ(BiAttributeDefDelete(def), 0);
}

TYPED_TEST(AttributeFields, SettersWriteOrAppendOneItemAndRefuseWhatDoesNotFit) {
  const int types[4] = {kBiFieldInt, kBiFieldText, kBiFieldWideText, kBiFieldPointer};
  const BiAttrDef def = BiAttributeDefCreate("fields:set", 4, types);
  ASSERT_NE(def, 0u);
  CBiFace face = CBiBody(SixInchBlock()).first_topology().first_face();
  // Creating by handle gives an attribute whose fields are all empty, to be filled by the setters
  // one item at a time.
  const BiAttr h = BiAttributeCreate(face.entity(), def);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(face.find_attribute(def), h) << "one handle names the face's attribute";
  for (int f = 0; f < 4; ++f) EXPECT_EQ(BiAttributeGetItemCount(h, f), 0);
  // An item number equal to the present count appends and a smaller one overwrites. After 5, 6 and
  // then 7 at item 0 the field holds 7 and 6, so the next free item is 2 and item 3 is refused.
  EXPECT_EQ(BiAttributeSetInt(h, 0, 0, 5), 0);
  EXPECT_EQ(BiAttributeSetInt(h, 0, 1, 6), 0);
  EXPECT_EQ(BiAttributeSetInt(h, 0, 0, 7), 0) << "an existing item is overwritten";
  EXPECT_EQ(BiAttributeSetInt(h, 0, 3, 8), kBiErrBadArgument) << "no gap";
  EXPECT_EQ(BiAttributeGetItemCount(h, 0), 2);
  int v = 0;
  EXPECT_EQ(BiAttributeGetInt(h, 0, 0, &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(BiAttributeSetString(h, 1, "first"), 0);
  EXPECT_EQ(BiAttributeSetString(h, 1, "second"), 0);
  EXPECT_EQ(BiAttributeGetItemCount(h, 1), 1) << "a text field holds one text";
  std::string s;
  EXPECT_EQ(BiAttributeGetString(h, 1, &s), 0);
  EXPECT_EQ(s, "second");
  EXPECT_EQ(BiAttributeSetWString(h, 2, L"w"), 0);
  EXPECT_EQ(BiAttributeSetPointer(h, 3, 0, &v), 0);
  void* p = nullptr;
  EXPECT_EQ(BiAttributeGetPointer(h, 3, 0, &p), 0);
  EXPECT_EQ(p, &v);

  // Refusals: each answers its status and leaves the output and the attribute as they were.
  struct Bad {
    const char* what;
    int status;
    // Lambdas without captures convert to this plain function pointer, so the handle and the
    // output have to come in as arguments.
    int (*call)(BiAttr, int*);
  };
  // The limits follow from the state above: the definition has fields 0 to 3, so 4 and -1 lie
  // outside, and the int field holds items 0 and 1, so item 2 is the first one missing.
  const Bad bad[] = {
      {"a field of another type", kBiErrWrongKind, [](BiAttr a, int* o) { return BiAttributeGetInt(a, 1, 0, o); }},
      {"a field beyond the definition", kBiErrBadArgument, [](BiAttr a, int* o) { return BiAttributeGetInt(a, 4, 0, o); }},
      {"a negative field", kBiErrBadArgument, [](BiAttr a, int* o) { return BiAttributeGetInt(a, -1, 0, o); }},
      {"an item beyond the field", kBiErrBadArgument, [](BiAttr a, int* o) { return BiAttributeGetInt(a, 0, 2, o); }},
      {"a null output", kBiErrBadArgument, [](BiAttr a, int*) { return BiAttributeGetInt(a, 0, 0, nullptr); }},
      {"the null handle", kBiErrNoAttribute, [](BiAttr, int* o) { return BiAttributeGetInt(0, 0, 0, o); }},
      {"a handle never handed out", kBiErrNoAttribute, [](BiAttr a, int* o) { return BiAttributeGetInt(a + 1000, 0, 0, o); }},
      {"setting text into an int field", kBiErrWrongKind, [](BiAttr a, int*) { return BiAttributeSetString(a, 0, "x"); }},
      {"a null text", kBiErrBadArgument, [](BiAttr a, int*) { return BiAttributeSetString(a, 1, nullptr); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    int out = -123;
    // Clearing the error first makes sure that the status read below comes from this call and not
    // from the row before.
    BiErrorSet(0);
    EXPECT_EQ(b.call(h, &out), b.status);
    EXPECT_EQ(BiError(), b.status);
    EXPECT_EQ(out, -123);
  }
  EXPECT_EQ(BiAttributeGetString(h, 1, &s), 0);
  EXPECT_EQ(s, "second");
  EXPECT_EQ(BiAttributeGetItemCount(h, 0), 2);

  // Once the face no longer carries it, the handle names nothing; a new one is named again.
  EXPECT_EQ(face.delete_attribute(def), 0);
  // The count is -1 when the handle names nothing, which keeps it apart from the 0 of an attribute
  // whose field is empty.
  EXPECT_EQ(BiAttributeGetItemCount(h, 0), -1);
  EXPECT_EQ(BiError(), kBiErrNoAttribute);
  EXPECT_EQ(BiAttributeGetDef(h), 0u);
  // The same face and definition give the same handle value again, so a handle kept from before
  // the delete now names the new attribute.
  EXPECT_EQ(BiAttributeCreate(face.entity(), def), h);
  EXPECT_EQ(BiAttributeGetItemCount(h, 0), 0) << "the new attribute starts empty";
  EXPECT_EQ(BiAttributeDefDelete(def), 0);
  EXPECT_EQ(BiAttributeGetDef(h), 0u) << "its definition went";
  EXPECT_EQ(BiAttributeCreate(face.entity(), def), 0u);
  // Neither argument is usable here: the entity is 0, and the definition of that name has just
  // been deleted.
  EXPECT_EQ(BiAttributeCreate(0, BiAttributeDefFind("fields:set")), 0u);
}

TYPED_TEST(AttributeFields, CreateRefusesMalformedItemsAndKeepsTheAttributeItHad) {
  const int types[3] = {kBiFieldInt, kBiFieldText, kBiFieldWideText};
  const BiAttrDef def = BiAttributeDefCreate("fields:refuse", 3, types);
  ASSERT_NE(def, 0u);
  CBiEdge edge = CBiBody(SixInchBlock()).first_topology().first_edge();
  // The value 41 marks the attribute that has to survive each refused call below.
  const int32_t ints[1] = {41};
  const int good[3] = {1, 0, 0};
  const void* goodValues[3] = {ints, nullptr, nullptr};
  ASSERT_EQ(edge.create_attribute(def, good, goodValues), 0);
  struct Case {
    const char* what;
    int counts[3];
    const void* values[3];
  };
  // Each row breaks one rule: a text field of either width takes at most one item, a count cannot
  // be negative, and a count above 0 needs an array, which the third row leaves null for its text.
  const Case cases[] = {
      {"two texts in a text field", {0, 2, 0}, {nullptr, "ab", nullptr}},
      {"a negative count", {-1, 0, 0}, {ints, nullptr, nullptr}},
      {"items without their array", {1, 1, 0}, {ints, nullptr, nullptr}},
      {"two wide texts", {0, 0, 2}, {nullptr, nullptr, L"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(edge.create_attribute(def, c.counts, c.values), kBiErrBadArgument);
    // Read back after every row, since a create that dropped the old attribute before checking its
    // arguments would lose the 41 here.
    int v = 0;
    EXPECT_EQ(BiAttributeGetInt(edge.find_attribute(def), 0, 0, &v), 0);
    EXPECT_EQ(v, 41) << "the attribute it carried stays";
  }
  // A default-constructed edge names no entity, and that is answered with a different status from
  // a bad definition.
  EXPECT_EQ(CBiEdge().create_attribute(def, good, goodValues), kBiErrNoSuchEntity);
  EXPECT_EQ(edge.create_attribute(def + 500, good, goodValues), kBiErrBadArgument) << "no such definition";
  EXPECT_EQ(BiAttributeDefDelete(def), 0);
}

TYPED_TEST(AttributeFields, ListNamesEveryAttributeOnceByItsHandle) {
  const int types[1] = {kBiFieldInt};
  const BiAttrDef d1 = BiAttributeDefCreate("fields:list1", 1, types);
  const BiAttrDef d2 = BiAttributeDefCreate("fields:list2", 1, types);
  const BiAttrDef d3 = BiAttributeDefCreate("fields:list3", 1, types);
  ASSERT_TRUE(d1 && d2 && d3);
  Three t = BlockEntities();
  for (CBiEntity& e : t.entities) {
    // With a null array the call only counts, and an entity without attributes gives 0.
    EXPECT_EQ(e.list_attributes(nullptr), 0);
    // Created in the order d3, d1, so the order checked below cannot be that of creation. No
    // entity carries d2, so it must not turn up in the list.
    ASSERT_NE(BiAttributeCreate(e.entity(), d3), 0u);
    ASSERT_NE(BiAttributeCreate(e.entity(), d1), 0u);
    // The 77 lies past the two handles expected and shows whether the call writes further than it
    // reports.
    BiAttr handles[4] = {0, 0, 0, 77};
    EXPECT_EQ(e.count_attributes(), 2);
    ASSERT_EQ(e.list_attributes(handles), 2);
    EXPECT_EQ(handles[0], e.find_attribute(d1)) << "by definition number";
    EXPECT_EQ(handles[1], e.find_attribute(d3));
    EXPECT_EQ(handles[3], 77u) << "nothing written beyond the count";
    EXPECT_EQ(BiAttributeGetDef(handles[1]), d3);
  }
  // Handles of different entities are different.
  EXPECT_NE(t.entities[0].find_attribute(d1), t.entities[1].find_attribute(d1));
  // No entity gives -1 and sets the error, unlike the 0 of a real entity that has no attributes.
  EXPECT_EQ(CBiEntity(UBiEntity(0)).list_attributes(nullptr), -1);
  EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
  for (BiAttrDef d : {d1, d2, d3}) BiAttributeDefDelete(d);
}

TYPED_TEST(AttributeFields, NamesLayersAndImportIdsRoundTripAndSurviveSaveAndCopy) {
  Three t = BlockEntities();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(t.names[k]);
    CBiEntity& e = t.entities[k];
    // The starting values of out and id show whether a failed read touches its output.
    const char* out = "untouched";
    int32_t id = 1234;
    EXPECT_EQ(e.get_name(&out), kBiErrNoAttribute);
    EXPECT_EQ(e.get_layer(&out), kBiErrNoAttribute);
    EXPECT_EQ(e.get_import_id(&id), kBiErrNoAttribute);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(id, 1234);
    const std::string name = std::string("named ") + t.names[k];
    EXPECT_EQ(e.set_name(name.c_str()), 0);
    EXPECT_NE(e.set_layer((std::string("layer ") + t.names[k]).c_str()), 0) << "set_layer: 1 on success";
    // Gives -7, -8 and -9 to body, face and edge, so that a mix-up between the three would show.
    EXPECT_EQ(e.set_import_id(-7 - k), 0);
    ASSERT_EQ(e.get_name(&out), 0);
    EXPECT_EQ(std::string(out), name);
    ASSERT_EQ(e.get_layer(&out), 0);
    EXPECT_EQ(std::string(out), std::string("layer ") + t.names[k]);
    EXPECT_EQ(e.layer(), std::string("layer ") + t.names[k]) << "the older reading agrees";
    ASSERT_EQ(e.get_import_id(&id), 0);
    EXPECT_EQ(id, -7 - k);
  }
  // An empty name must read back as a success with an empty text, not as the missing attribute
  // seen before any name was set.
  EXPECT_EQ(t.entities[1].set_name(""), 0) << "an empty name is a name";
  const char* out = nullptr;
  EXPECT_EQ(t.entities[1].get_name(&out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(t.entities[1].set_name("face again"), 0);
  // Through the database: saved and opened again, the same ids carry the same values.
  const CBiId faceId = t.entities[1].id(), edgeId = t.entities[2].id();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BiDatabaseSave(bytes), 0);
  ASSERT_EQ(BiDatabaseOpen(bytes.data(), bytes.size()), 0) << BiError();
  CBiEntity again[3] = {CBiBody(t.body), CBiFace(t.body, faceId), CBiEdge(t.body, edgeId)};
  // The face is expected under the last name it was given, not the one set in the loop.
  const char* names[3] = {"named body", "face again", "named edge"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(t.names[k]);
    ASSERT_TRUE(again[k].is());
    ASSERT_EQ(again[k].get_name(&out), 0);
    EXPECT_STREQ(out, names[k]);
    int32_t id = 0;
    ASSERT_EQ(again[k].get_import_id(&id), 0);
    EXPECT_EQ(id, -7 - k);
    ASSERT_EQ(again[k].get_layer(&out), 0);
    EXPECT_EQ(std::string(out), std::string("layer ") + t.names[k]);
  }
  // A copy carries them on its entities of the same ids.
  const CBiId copy = BiBodyDuplicate(t.body);
  ASSERT_NE(copy, 0u);
  ASSERT_EQ(CBiFace(copy, faceId).get_name(&out), 0);
  EXPECT_STREQ(out, "face again");
  int32_t id = 0;
  ASSERT_EQ(CBiEdge(copy, edgeId).get_import_id(&id), 0);
  // The edge is the third entity, k = 2, so its import id is -7 - 2 = -9.
  EXPECT_EQ(id, -9);
}

TYPED_TEST(AttributeFields, ConvenienceCallsOnNoEntityOrNullPointersAnswerTheirStatus) {
  CBiFace face = CBiBody(SixInchBlock()).first_topology().first_face();
  CBiEntity none(UBiEntity(0));
  const char* out = "kept";
  int32_t id = 5;
  // Set to 0 because the counter is shared, and before the hook goes in so that only the calls
  // below are counted.
  gReported = 0;
  BiHookErrorSet(CountReport);
  EXPECT_EQ(face.get_name(&out), kBiErrNoAttribute);
  // The missing name does set the error status; it is only the hook that stays silent.
  EXPECT_EQ(BiError(), kBiErrNoAttribute);
  EXPECT_EQ(face.get_import_id(&id), kBiErrNoAttribute);
  EXPECT_EQ(gReported, 0) << "an entity without a name is no error to report";
  EXPECT_EQ(none.get_name(&out), kBiErrNoSuchEntity);
  EXPECT_EQ(none.set_name("x"), kBiErrNoSuchEntity);
  EXPECT_EQ(none.get_layer(&out), kBiErrNoSuchEntity);
  EXPECT_EQ(none.get_import_id(&id), kBiErrNoSuchEntity);
  EXPECT_EQ(none.set_import_id(3), kBiErrNoSuchEntity);
  // One report for each of the five calls on the missing entity, the getters as well as the
  // setters.
  EXPECT_EQ(gReported, 5) << "a missing entity is";
  // The hook comes out before the bad arguments are tried, so those refusals are checked by status
  // alone.
  BiHookErrorSet(nullptr);
  EXPECT_EQ(face.set_name(nullptr), kBiErrBadArgument);
  EXPECT_EQ(face.set_name(std::string(4097, 'n').c_str()), kBiErrBadArgument);
  EXPECT_EQ(face.get_name(nullptr), kBiErrBadArgument);
  EXPECT_EQ(face.get_import_id(nullptr), kBiErrBadArgument);
  // Both outputs have been through every failed read above and must still hold what they started
  // with.
  EXPECT_STREQ(out, "kept");
  EXPECT_EQ(id, 5);
  EXPECT_EQ(face.get_name(&out), kBiErrNoAttribute) << "nothing was set by the refusals";
}

}  // namespace
