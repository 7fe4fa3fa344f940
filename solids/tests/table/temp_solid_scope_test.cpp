// The temporary solid of one scope in a new part's solid table: entered with its auxiliary
// history, freed at the end (its body destroyed only when asked), and a scope the table could
// not take removing nothing.
#include "solids/table/temp_solid_scope.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "solids/table/solid_records.h"
#include "table_fixture.h"

namespace {

using solidtest::SolidTableTest;

constexpr int32_t kAuxiliaryOp = 48;

class TempSolidScopeTest : public SolidTableTest {};

TEST_F(TempSolidScopeTest, TheBodyIsASolidForTheScopeAndItsSlotIsFreedAfter) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroying" : "keeping");
    const int32_t kept = AddBlock("kept");
    const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
    int32_t slot = 0;
    {
      TempSolidScope scope(body, destroy);
      slot = scope.Slot();
      ASSERT_GT(slot, 0);
      SolidRec r;
      ASSERT_TRUE(GetSolidRec(r, slot));
      EXPECT_EQ(CBiId(r.bodyId), body);
      EXPECT_EQ(r.opKind, kAuxiliaryOp);
      EXPECT_EQ(r.opWorkgroup, GetCurWG());
      EXPECT_EQ(r.opCS, GetCurCS());
      EXPECT_EQ(r.cs, GetCurCS());
      EXPECT_EQ(r.useCount, 1);
      EXPECT_EQ(BitoVuzID(body), slot);
    }
    EXPECT_EQ(GetSolidStatus(slot), 1) << "the slot is free again";
    EXPECT_EQ(BitoVuzID(body), 0);
    EXPECT_EQ(CBiBody(body).is(), !destroy);
    EXPECT_TRUE(IsSolidLive(kept)) << "the other solids stay";
    if (!destroy) BiBodyDestroy(body);
  }
}

TEST(TempSolidScopeWithoutTable, ASlotOfZeroRemovesNothingAtTheEnd) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  {
    TempSolidScope scope(body, true);  // no part: the table takes nothing
    EXPECT_EQ(scope.Slot(), 0);
  }
  EXPECT_TRUE(CBiBody(body).is()) << "a scope without a slot does not destroy the body";
  BiBodyDestroy(body);
  BiDatabaseClose();
}

}  // namespace
