// Attributes through the exports: the part's definitions (install, the same name again, another
// type, removal and its refusals), the lists of solids, the typed setters and their refusals, and
// on the OpenCASCADE modeller the standard colour, import id, layer and name of bodies and faces
// and the modeller's own attribute definitions and values in an inch part. Oracles: the values
// the test stored, read back through the lower layers, and the inch factor 0.0254.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "geometry/attr_lists.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"

namespace {

using namespace solidpart;

// Adds an attribute store to the modeller part of the base fixture. The store is loaded after the
// base SetUp and freed before the base TearDown, so it lives wholly inside the part's lifetime.
class ApiAttributes : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    // A plain return here does not stop the test body from running, so each test repeats the
    // started_ check before touching the store or the modeller.
    if (!started_) return;
    // Null pointers with zero sizes load no saved data, so a test begins without attributes from a
    // file.
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  void TearDown() override {
    if (started_) FreeAttStore();
    OcctSolidPart::TearDown();
  }
  // Makes a block of 10 x 20 x 5 mm, given in metres, and returns its number in the solid table.
  int32_t Block() { return Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.005}), "block"); }
  // The exports take faces and edges as void pointers that carry the entity id itself. The value
  // is an id and must not be dereferenced.
  static void* Handle(const CBiEntity& e) { return reinterpret_cast<void*>(uintptr_t(uint64_t(e.id()))); }
};

TEST_F(ApiAttributes, DefinitionsInstallOnceByNameAndTypeAndGoWhenUnused) {
  if (!started_) return;
  // The first definition never goes: this one takes its place.
  ASSERT_EQ(qv_InstallAttDef("Fixture", kAttrText), 0);
  // The count is taken as a baseline because later checks are relative to it. A new definition
  // goes to the end: if before is 1, the count becomes 2 and the new index is 1.
  int32_t before = -1;
  ASSERT_EQ(qv_GetPartAttDefCount(&before), 0);
  ASSERT_GE(before, 1);
  ASSERT_EQ(qv_InstallAttDef("Clamp depth", kAttrReal), 0);
  int32_t count = -1, index = -9, type = -9;
  ASSERT_EQ(qv_GetPartAttDefCount(&count), 0);
  EXPECT_EQ(count, before + 1);
  ASSERT_EQ(qv_GetPartAttDef("Clamp depth", &index), 0);
  EXPECT_EQ(index, before);
  char name[32] = "x";
  ASSERT_EQ(qv_GetPartAttDefName(index, name), 0);
  EXPECT_STREQ(name, "Clamp depth");
  ASSERT_EQ(qv_GetPartAttDefType(index, &type), 0);
  EXPECT_EQ(type, kAttrReal);

  // Installing is idempotent for the same name and type, so a plug-in may repeat it at each start.
  // The same name with another type is a conflict and gives -1.
  EXPECT_EQ(qv_InstallAttDef("Clamp depth", kAttrReal), 0) << "the same name and type again";
  EXPECT_EQ(qv_InstallAttDef("Clamp depth", kAttrInt), -1) << "another type";
  EXPECT_EQ(qv_InstallAttDef(nullptr, kAttrInt), -1);
  ASSERT_EQ(qv_GetPartAttDefCount(&count), 0);
  EXPECT_EQ(count, before + 1) << "nothing added";
  ASSERT_EQ(qv_GetPartAttDef("clamp depth", &index), 0);
  // A failed lookup is not an error: the call answers 0 and reports the miss as index -1, so
  // callers have to test the index.
  EXPECT_EQ(index, -1) << "names are compared exactly";

  // Since count was read again just above, it is the first index past the end. Both outside
  // indexes answer 0 with an empty name and type 0, and the values set beforehand show that the
  // outputs are really overwritten.
  for (int32_t outside : {-1, count}) {
    std::strcpy(name, "x");
    type = -9;
    EXPECT_EQ(qv_GetPartAttDefName(outside, name), 0);
    EXPECT_STREQ(name, "") << outside;
    EXPECT_EQ(qv_GetPartAttDefType(outside, &type), 0);
    EXPECT_EQ(type, 0) << outside;
  }

  // In use it stays; unused it goes.
  const int32_t solid = Block();
  void* list = nullptr;
  ASSERT_EQ(qv_AddSolidAttList(solid, &list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(qv_GetPartAttDef("Clamp depth", &index), 0);
  void* value = nullptr;
  ASSERT_EQ(qv_AddAttribute(list, index, &value), 0);
  // One attribute on one solid is enough to block removal. Once it is deleted through the lower
  // layer, the same call succeeds.
  EXPECT_EQ(qv_UnInstallAttDef("Clamp depth"), -1);
  ASSERT_TRUE(DeleteAttribute(static_cast<AttList*>(list), index));
  EXPECT_EQ(qv_UnInstallAttDef("Clamp depth"), 0);
  ASSERT_EQ(qv_GetPartAttDef("Clamp depth", &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(qv_UnInstallAttDef("Clamp depth"), -1) << "gone already";
  // Fills name with "Fixture" for the removal attempt below, which is refused although no
  // attribute of that definition was added here.
  ASSERT_EQ(qv_GetPartAttDefName(0, name), 0);
  EXPECT_STREQ(name, "Fixture");
  EXPECT_EQ(qv_UnInstallAttDef(name), -1) << "the first definition never goes";
}

TEST_F(ApiAttributes, TypedValuesAreSetOnlyInTheirOwnType) {
  if (!started_) return;
  const int32_t solid = Block();
  // A non-null start value shows that the export clears the pointer when the solid has no list, so
  // a stale pointer cannot be taken for a result.
  void* list = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_GetSolidAttList(solid, &list), 0);
  EXPECT_EQ(list, nullptr) << "no list yet";
  ASSERT_EQ(qv_AddSolidAttList(solid, &list), 0);
  void* again = nullptr;
  ASSERT_EQ(qv_GetSolidAttList(solid, &again), 0);
  EXPECT_EQ(again, list);
  // Zero, a negative number and one past the last solid answer 0 with a null list, just like a
  // live solid without attributes.
  for (int32_t bad : {0, -1, SolidCount() + 1}) {
    again = reinterpret_cast<void*>(1);
    EXPECT_EQ(qv_GetSolidAttList(bad, &again), 0);
    EXPECT_EQ(again, nullptr) << bad;
  }

  // The position ties everything together: names[i], types[i], v[i] and setter number i in the
  // switch below all mean the same type, so a reordering has to be made in all of them.
  const char* names[] = {"n", "d", "t", "b", "p"};
  const int32_t types[] = {kAttrInt, kAttrReal, kAttrText, kAttrBinary, kAttrPoint};
  void* v[5] = {};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(qv_InstallAttDef(names[i], types[i]), 0);
    int32_t def = -1;
    ASSERT_EQ(qv_GetPartAttDef(names[i], &def), 0);
    ASSERT_EQ(qv_AddAttribute(list, def, &v[i]), 0);
    ASSERT_NE(v[i], nullptr);
  }
  const double p[3] = {1.5, -2, 3};
  EXPECT_EQ(qv_SetAttributeInt(v[0], 7), 0);
  EXPECT_EQ(qv_SetAttributeDouble(v[1], 2.25), 0);
  EXPECT_EQ(qv_SetAttributeText(v[2], "steel"), 0);
  EXPECT_EQ(qv_SetAttributeBinary(v[3], 3, "abc"), 0);
  EXPECT_EQ(qv_SetAttributePoint(v[4], p), 0);

  // Each setter on every other type: refused, the value kept.
  for (int setter = 0; setter < 5; ++setter)
    for (int target = 0; target < 5; ++target) {
      if (setter == target) continue;
      int32_t r = 0;
      switch (setter) {
        case 0: r = qv_SetAttributeInt(v[target], 1); break;
        case 1: r = qv_SetAttributeDouble(v[target], 1); break;
        case 2: r = qv_SetAttributeText(v[target], "x"); break;
        case 3: r = qv_SetAttributeBinary(v[target], 1, "x"); break;
        case 4: r = qv_SetAttributePoint(v[target], p); break;
      }
      EXPECT_EQ(r, -2) << "setter " << setter << " on " << target;
    }
  int32_t n = 0;
  double d = 0, q[3] = {};
  char text[16] = {};
  ASSERT_EQ(qv_GetAttributeInt(v[0], &n), 0);
  EXPECT_EQ(n, 7);
  ASSERT_EQ(qv_GetAttributeDouble(v[1], &d), 0);
  // Exact comparison is right here: 2.25 has an exact binary form and is stored without unit
  // scaling, as is the point below.
  EXPECT_EQ(d, 2.25);
  ASSERT_EQ(qv_GetAttributeText(v[2], text), 0);
  EXPECT_STREQ(text, "steel");
  ASSERT_EQ(qv_GetAttributePoint(v[4], q), 0);
  EXPECT_EQ(q[0], 1.5);
  EXPECT_EQ(q[1], -2) << "stored unchanged";

  // Empty texts and blocks hold no bytes; nulls are refused.
  int32_t size = -1;
  EXPECT_EQ(qv_SetAttributeText(v[2], ""), 0);
  // The size leaves out the terminating zero, so an empty text reports 0 and not 1.
  ASSERT_EQ(qv_GetAttributeTextSize(v[2], &size), 0);
  EXPECT_EQ(size, 0);
  // A null block is allowed when its size is 0. With size 2 it gives -1, and a negative size gives
  // -2 even with a valid pointer.
  EXPECT_EQ(qv_SetAttributeBinary(v[3], 0, nullptr), 0);
  ASSERT_EQ(qv_GetAttributeBinarySize(v[3], &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(qv_SetAttributeBinary(v[3], -1, "x"), -2);
  EXPECT_EQ(qv_SetAttributeBinary(v[3], 2, nullptr), -1);
  EXPECT_EQ(qv_SetAttributeText(v[2], nullptr), -1);
  EXPECT_EQ(qv_SetAttributePoint(v[4], nullptr), -1);
  EXPECT_EQ(qv_SetAttributeInt(nullptr, 1), -1);
  EXPECT_EQ(qv_SetAttributeDouble(nullptr, 1), -1);
}

TEST_F(ApiAttributes, StandardAttributesOfBodiesAndFacesRoundTrip) {
  if (!started_) return;
  const int32_t s = Block();
  const CBiBody body(GetSolidBiId(s));
  const CBiFace face = body.first_topology().first_face();
  // The edge belongs to the same body, so passing it as a face tests the check on the kind of
  // entity and not the check on ownership.
  const CBiEdge edge = body.first_topology().first_edge();
  double colour[3] = {0.25, 0.5, 1}, got[3] = {};
  ASSERT_EQ(qv_SetSolidBodyColorAttr(s, colour), 0);
  ASSERT_EQ(qv_GetSolidBodyColorAttr(s, got), 0);
  // Colours are compared with a tolerance, not bit for bit, while the import id must come back
  // exactly.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], colour[k], 1e-6);
  ASSERT_EQ(qv_SetSolidBodyImportIDAttr(s, 42), 0);
  int32_t id = 0;
  ASSERT_EQ(qv_GetSolidBodyImportIDAttr(s, &id), 0);
  EXPECT_EQ(id, 42);
  char layer[] = "Fixtures", faceName[] = "Datum A";
  ASSERT_EQ(qv_SetSolidBodyLayerAttr(s, layer), 0);
  char* text = nullptr;
  ASSERT_EQ(qv_GetSolidBodyLayerAttr(s, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Fixtures");
  ASSERT_EQ(qv_SetSolidFaceNameAttr(s, Handle(face), faceName), 0);
  text = nullptr;
  ASSERT_EQ(qv_GetSolidFaceNameAttr(s, Handle(face), &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Datum A");
  // Reading the name from the face directly rules out that the setter and getter merely agree with
  // each other through some store of their own.
  const char* direct = nullptr;
  ASSERT_EQ(face.get_name(&direct), 0);
  EXPECT_STREQ(direct, "Datum A") << "on the modeller's face itself";

  // Refusals: a solid that is not live, an id that names no face, an edge given as a face.
  EXPECT_EQ(qv_GetSolidBodyColorAttr(0, got), -1);
  EXPECT_EQ(qv_GetSolidBodyColorAttr(SolidCount() + 1, got), -1);
  EXPECT_EQ(qv_GetSolidFaceColorAttr(s, reinterpret_cast<void*>(uintptr_t(0x7ff0)), got), -2);
  EXPECT_EQ(qv_GetSolidFaceColorAttr(s, Handle(edge), got), -2);
  EXPECT_EQ(qv_GetSolidEdgeColorAttr(s, Handle(face), got), -2);
  EXPECT_EQ(qv_SetSolidEdgeImportIDAttr(s, Handle(edge), 9), 0);
  ASSERT_EQ(qv_GetSolidEdgeImportIDAttr(s, Handle(edge), &id), 0);
  EXPECT_EQ(id, 9);
  // The solid keeps its number, but with status 3 the exports treat it like one that does not
  // exist and answer -1.
  SetSolidStatus(s, 3);
  EXPECT_EQ(qv_GetSolidBodyImportIDAttr(s, &id), -1) << "dormant";
}

TEST_F(ApiAttributes, ModellerAttributesHoldPointsInModellerUnits) {
  if (!started_) return;
  // Switches the part to inches for this test; the last line switches it back. Without it the
  // point would show no difference between part units and the modeller's metres.
  Units(true);
  const int32_t s = Block();
  // Fields are addressed by position from here on: 0 holds points, 1 integers and 2 vectors.
  int32_t types[3] = {kBiFieldPoint, kBiFieldInt, kBiFieldVector};
  int32_t def = 0;
  char defName[] = "Probe point";
  ASSERT_EQ(qv_SolidAttributeDefCreate(defName, 3, types, &def), 0);
  ASSERT_NE(def, 0);
  int32_t found = 0, fields = 0, got[3] = {};
  ASSERT_EQ(qv_SolidAttributeDefFind(defName, &found), 0);
  EXPECT_EQ(found, def);
  ASSERT_EQ(qv_SolidAttributeDefFields(def, got), 0);
  EXPECT_EQ(got[0], kBiFieldPoint);
  EXPECT_EQ(got[1], kBiFieldInt);
  char name[64] = {};
  ASSERT_EQ(qv_SolidAttributeDefInfo(def, name, &fields), 0);
  EXPECT_STREQ(name, "Probe point");
  EXPECT_EQ(fields, 3);

  // Zero counts with null values create the attribute with empty fields; the setters further down
  // fill them.
  int32_t counts[3] = {0, 0, 0}, attr = 0, n = -1;
  void* values[3] = {nullptr, nullptr, nullptr};
  ASSERT_EQ(qv_SolidBodyAttributeCreate(s, defName, counts, values, &attr), 0);
  ASSERT_NE(attr, 0);
  ASSERT_EQ(qv_SolidBodyAttributeCount(s, &n), 0);
  EXPECT_EQ(n, 1);
  int32_t ids[4] = {};
  // The list call returns the number of attributes, so success is 1 here and not 0. Its refusals
  // are negative and cannot be mixed up with a count.
  EXPECT_EQ(qv_SolidBodyAttributeList(s, ids), 1);
  EXPECT_EQ(ids[0], attr);
  EXPECT_EQ(qv_SolidBodyAttributeList(s, nullptr), -3);
  EXPECT_EQ(qv_SolidBodyAttributeList(0, ids), -1);

  // The point is given in inches, so z = 3 is stored as 0.0762 m and read back as 3. The round
  // trip alone would also pass without any conversion, which is why the stored value is read
  // separately below.
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(qv_SolidAttributeSetPoint(attr, 0, 0, p), 0);
  double back[3] = {};
  ASSERT_EQ(qv_SolidAttributeGetPoint(attr, 0, 0, back), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-12);
  CBiPoint stored;
  ASSERT_EQ(BiAttributeGetPoint(BiAttr(attr), 0, 0, &stored), 0);
  EXPECT_NEAR(stored.z, 3 * 0.0254, 1e-15) << "kept in metres";
  // Writing item 1 of a field that holds only item 0 extends it, which is why the item count below
  // is 2.
  ASSERT_EQ(qv_SolidAttributeSetPoint(attr, 0, 1, p), 0);
  ASSERT_EQ(qv_SolidAttributeSetVector(attr, 2, 0, p), 0);
  ASSERT_EQ(qv_SolidAttributeGetVector(attr, 2, 0, back), 0);
  // A vector is passed through unscaled, so it must match exactly; a scaled one would have been
  // stored as 0.0762.
  EXPECT_EQ(back[2], 3) << "vectors are not scaled";
  EXPECT_NE(qv_SolidAttributeSetVector(attr, 0, 0, p), 0) << "a point field takes no vector";
  int32_t items = -1, owner = 0;
  ASSERT_EQ(qv_SolidAttributeGetItemCount(attr, 0, &items), 0);
  EXPECT_EQ(items, 2);
  ASSERT_EQ(qv_SolidAttributeGetDef(attr, &owner), 0);
  EXPECT_EQ(owner, def);
  EXPECT_EQ(qv_SolidAttributeSetInt(attr, 1, 0, 5), 0);
  int32_t i = 0;
  EXPECT_EQ(qv_SolidAttributeGetInt(attr, 1, 0, &i), 0);
  EXPECT_EQ(i, 5);
  EXPECT_NE(qv_SolidAttributeSetInt(attr, 0, 0, 5), 0) << "a point field takes no int";

  // The code names the argument at fault: -1 for the first, -2 for the second, -3 for the third.
  // The calls all run while the array is being built, before the loop compares them, so a failure
  // is identified by its row number k.
  struct Check {
    int32_t result, want;
  } checks[] = {
      {qv_SolidAttributeDefCount(nullptr), -1},       {qv_SolidAttributeDefFind(nullptr, &found), -1},
      {qv_SolidAttributeDefFields(0, got), -1},       {qv_SolidAttributeDefFields(def, nullptr), -2},
      {qv_SolidAttributeDefInfo(0, name, &fields), -1}, {qv_SolidAttributeDefInfo(def, nullptr, &fields), -2},
      {qv_SolidAttributeDefInfo(def, name, nullptr), -3}, {qv_SolidAttributeGetDef(0, &owner), -1},
      {qv_SolidAttributeGetDef(attr, nullptr), -2},   {qv_SolidAttributeGetItemCount(0, 0, &items), -1},
      {qv_SolidAttributeGetItemCount(attr, -1, &items), -2}, {qv_SolidAttributeGetItemCount(attr, 0, nullptr), -3},
      {qv_SolidAttributeDefList(nullptr), -1},
  };
  for (size_t k = 0; k < sizeof checks / sizeof checks[0]; ++k) EXPECT_EQ(checks[k].result, checks[k].want) << k;

  // Deletion goes by the definition's name, not by the attribute's id, and leaves the body with no
  // attributes.
  ASSERT_EQ(qv_SolidBodyAttributeDelete(s, defName), 0);
  ASSERT_EQ(qv_SolidBodyAttributeCount(s, &n), 0);
  EXPECT_EQ(n, 0);
  Units(false);
}

}  // namespace
