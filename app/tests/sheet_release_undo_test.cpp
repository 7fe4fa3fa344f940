// The slots the shape spreadsheet releases when it closes are the ones a deletion keeps for undo
// (status 2): released, the deleted lines still come back with Undo and go again with Redo,
// because the workgroup's undo state holds its own copy of the lists.
#include "app/context/delete_geometry.h"
#include "delete_fixture.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "ui/spreadsheet/sheet_window.h"

namespace deltest {
namespace {

using SheetRelease = DeletionPart;

TEST_F(SheetRelease, DeletedLinesReleasedWhenTheSheetClosesStillComeBackWithUndo) {
  const int16_t wg = GetCurWG();
  const GeoRef a = LineIn(GetCurCS(), 0, 0, 4, 0), b = LineIn(GetCurCS(), 4, 0, 4, 3);
  const GeoRef kept = LineIn(GetCurCS(), 0, 0, 0, 3);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  DeleteSelectedGeometry();
  ASSERT_EQ(GetGeoStatus(wg, a), kGeoDeletedForUndo);
  ASSERT_EQ(GetGeoStatus(wg, b), kGeoDeletedForUndo);
  EXPECT_EQ(ReleaseSheetSlots(), 2);
  EXPECT_EQ(GetGeoStatus(wg, a), kGeoFree);
  EXPECT_EQ(GetGeoStatus(wg, b), kGeoFree);
  EXPECT_EQ(GetGeoStatus(wg, kept), kGeoLive);
  UndoLastStep();
  ASSERT_TRUE(IsValidGeo(a));
  ASSERT_TRUE(IsValidGeo(b));
  trLine l{};
  ASSERT_TRUE(GetLineRecord(b.slot, false, l));
  EXPECT_DOUBLE_EQ(l.start[0], 4);
  EXPECT_DOUBLE_EQ(l.end[1], 3);
  RedoNextStep();
  EXPECT_FALSE(IsValidGeo(a));
  EXPECT_FALSE(IsValidGeo(b));
  EXPECT_TRUE(IsValidGeo(kept));
}

}  // namespace
}  // namespace deltest
