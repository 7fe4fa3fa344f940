// Editing one modifier: the selection it was made for comes back (a solid face and a line among
// it), the type hears the edit begin, end and the operation change, a commit merges the new
// configuration and selection into the stored record, and the process's selection is put back.
#include "document/op_services.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "document/processes.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/opmods/tpt_manager.h"
#include "plugins/tests/opmods/opmods_fixture.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace opmodtest;

std::vector<int16_t> gPutBack;

class OpModEdit : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    ResetTptManager();
    GetGeoSelectList().Reset();
    GetSolidSelectList().ClearQuiet();
    SetOpStatus(1, 2);
    ASSERT_TRUE(NewOp(1));
    a_.name = "ALPHA";
    a_.usesSelection = 1;
    a_.log = &log_;
    qv_TPTAdd("ALPHA", RecordingType, &a_);
    gPutBack.clear();
    saved_ = GetOpServiceHooks();
    OpServiceHooks h = saved_;
    h.restoreGroupSelection = [](int16_t g) { gPutBack.push_back(g); };
    SetOpServiceHooks(h);
    SetCurrentProcess(1);
  }
  void TearDown() override {
    SetCurrentProcess(0);
    SetOpServiceHooks(saved_);
    ResetTptManager();
    GetGeoSelectList().Reset();
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
  }
  GeoRef Line() {
    trLine l{};
    l.end[0] = 1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
  }
  // One face of a new block, selected.
  std::pair<int32_t, UBiEntity> SelectFace() {
    const int32_t solid = AddBlock("block");
    CBiFace face = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    GetSolidSelectList().Add(solid, face.entity(), kSolidListFace, false);
    return {solid, face.entity()};
  }
  static void ClearSelection() {
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
  }

  TypeState a_;
  std::vector<std::string> log_;
  OpServiceHooks saved_;
};

TEST_F(OpModEdit, AnEditBringsBackTheRecordsSelectionAndACommitMergesTheChange) {
  const GeoRef line = Line();
  ASSERT_GT(line.slot, 0);
  GetGeoSelectList().Add(line, false);
  const auto [solid, face] = SelectFace();
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x01", 1), 0);
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x02", 1), 0);
  const std::vector<OpModRecord> before = GetTptManager().ReadOpMods(1);
  ASSERT_EQ(before.size(), 2u);
  const std::vector<SelectionPart> parts = DecodeSelectionParts(before[0].selection.data(), before[0].selection.size());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].tag, OpModTag("FACE"));
  EXPECT_EQ(parts[0].bytes.size(), kSolidListRecordSize);

  ClearSelection();
  OpModAttrList list{};
  ASSERT_EQ(qv_TPTGetAttrList(1, &list), 0);
  log_.clear();
  // The module begins editing the first record through the host's callback.
  EXPECT_EQ(TptHostCallback(kTptHostBeginEdit, 1, &list.entries[0]), 0);
  EXPECT_TRUE(GetTptManager().Editing());
  EXPECT_TRUE(GetGeoSelectList().Contains(line));
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  EXPECT_TRUE(GetSolidSelectList().Contains(solid, face));
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 5 1 ALPHA [1]"}));
  // A second begin while editing does nothing.
  log_.clear();
  EXPECT_EQ(TptHostCallback(kTptHostBeginEdit, 1, &list.entries[1]), 0);
  EXPECT_TRUE(log_.empty());

  // The user drops the face and commits new bytes: the record takes the selection as it is now.
  GetSolidSelectList().ClearQuiet();
  log_.clear();
  EXPECT_EQ(qv_TPTEndEdit(1, 2, "\x07\x08", nullptr), 0);
  EXPECT_FALSE(GetTptManager().Editing());
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 6 1 ALPHA [1]"}));
  EXPECT_FALSE(gPutBack.empty()) << "the process's selection is put back";
  const std::vector<OpModRecord> after = GetTptManager().ReadOpMods(1);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].config, (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(after[0].identifier, before[0].identifier);
  const std::vector<SelectionPart> now = DecodeSelectionParts(after[0].selection.data(), after[0].selection.size());
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(now[0].tag, OpModTag("GEOM")) << "no face any more";
  EXPECT_FALSE(after[1].Differs(before[1])) << "the other record is untouched";
  qv_TPTDeleteAttrList(&list);
}

TEST_F(OpModEdit, EndingWithNotificationTellsTheTypeTheOperationChanged) {
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x03", 1), 0);
  OpModAttrList list{};
  ASSERT_EQ(qv_TPTGetAttrList(1, &list), 0);
  ASSERT_EQ(GetTptManager().EditModifier(1, &list.entries[0], 0), 0);
  log_.clear();
  EXPECT_EQ(qv_TPTEndEdit(2, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 6 1 ALPHA [3]", "ALPHA 7 1 ALPHA [3]"}));
  EXPECT_FALSE(GetTptManager().Editing());
  // Ending again: no edit, nothing heard.
  log_.clear();
  EXPECT_EQ(qv_TPTEndEdit(2, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(Work(log_).empty());
  // A record whose type is gone: every registered type hears the change with -1.
  TypeState b;
  b.name = "BETA";
  b.log = &log_;
  qv_TPTAdd("BETA", RecordingType, &b);
  ASSERT_EQ(GetTptManager().EditModifier(1, &list.entries[0], 0), 0);
  qv_TPTDelete("ALPHA");
  log_.clear();
  EXPECT_EQ(qv_TPTEndEdit(2, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"BETA 7 -1 BETA []"}));
  qv_TPTDeleteAttrList(&list);
}

TEST_F(OpModEdit, AnEditBegunWithoutASelectionTellsTheOperationChanged) {
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x04", 1), 0);
  OpModEntry entry{};
  entry.name = const_cast<char*>("ALPHA");
  entry.identifier = 0;
  entry.priority = -1;
  entry.enabled = 1;
  uint8_t cfg = 4;
  entry.config = &cfg;
  entry.configSize = 1;
  log_.clear();
  ASSERT_EQ(GetTptManager().EditModifier(1, &entry, 0), 0);
  EXPECT_EQ(Work(log_), (std::vector<std::string>{"ALPHA 7 1 ALPHA [4]", "ALPHA 5 1 ALPHA [4]"}));
}

TEST_F(OpModEdit, ACommitBeforeAnyEditStoresNothing) {
  EXPECT_EQ(qv_TPTEndEdit(1, 1, "\x01", nullptr), -1);
  EXPECT_EQ(qv_TPTEndEdit(0, 1, "\x01", nullptr), -1);
  EXPECT_EQ(qv_TPTEndEdit(1, 1, nullptr, nullptr), -1);
  EXPECT_FALSE(GetTptManager().OpHasModifiers(1));
}

TEST_F(OpModEdit, RestoringASelectionTakesWholeFaceRecordsOnlyAndExistingGeometry) {
  const GeoRef line = Line();
  GetGeoSelectList().Add(line, false);
  const auto [solid, face] = SelectFace();
  std::vector<uint8_t> block = CaptureSelection();
  ClearSelection();
  // A reference to nothing, and a face part with a partial record after its whole one.
  std::vector<SelectionPart> parts = DecodeSelectionParts(block.data(), block.size());
  for (SelectionPart& p : parts) {
    if (p.tag == OpModTag("FACE")) p.bytes.insert(p.bytes.end(), {1, 2, 3, 4, 5});
    if (p.tag == OpModTag("GEOM")) p.bytes.insert(p.bytes.end(), {99, 0, 0, 0, 1, 0, 0, 0});
  }
  std::vector<uint8_t> damaged = EncodeSelectionParts(parts);
  RestoreSelection(damaged);
  EXPECT_TRUE(damaged.empty()) << "the block is used up";
  EXPECT_TRUE(GetSolidSelectList().Contains(solid, face));
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(line));
  EXPECT_FALSE(GetGeoSelectList().Contains(MakeGeoRef(99, kGeoLine)));
}

// A run over an operation whose process is stored: each record's own selection is the current
// one while the record is processed, and the types that use the selection see it.
struct Seen {
  bool line = false, face = false;
};
std::vector<Seen> gSeen;
GeoRef gLine;
int32_t gSolid = 0;
UBiEntity gFace = 0;

TEST_F(OpModEdit, ARunRestoresEachRecordsSelectionAroundIt) {
  // The operation's process stored in its group: one 'prcs' record whose item is the operation's.
  SetOpProcessID(1, 7);
  SetOpProcessItem(1, 3);
  Handle prcs = NewHandleClear(kStoredProcessSize);
  (*prcs)[2] = 3;
  UseResFile(refnums.docRefNum);
  addresource(prcs, FourCC("prcs"), 7, "");
  ASSERT_TRUE(OpProcessExists(1));
  SetOpProcessItem(1, 4);
  EXPECT_FALSE(OpProcessExists(1)) << "no stored process of that item";
  SetOpProcessItem(1, 3);

  gLine = Line();
  GetGeoSelectList().Add(gLine, false);
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x01", 1), 0);  // the line
  ClearSelection();
  std::tie(gSolid, gFace) = SelectFace();
  ASSERT_EQ(qv_TPTAddOpMod(1, "ALPHA", 1, "\x02", 1), 0);  // the face
  ClearSelection();
  gSeen.clear();
  a_.onProcess = [](int16_t, const OpModData*) {
    gSeen.push_back({GetGeoSelectList().Contains(gLine), GetSolidSelectList().Contains(gSolid, gFace)});
  };
  gPutBack.clear();
  ASSERT_EQ(qv_TPTProcessOp(1, 0), 0);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_TRUE(gSeen[0].line);
  EXPECT_FALSE(gSeen[0].face);
  EXPECT_FALSE(gSeen[1].line);
  EXPECT_TRUE(gSeen[1].face);
  EXPECT_FALSE(gPutBack.empty()) << "the process's selection is put back after the run";
  // A type that does not use the selection leaves it as it stands.
  a_.usesSelection = 0;
  gSeen.clear();
  ClearSelection();
  ASSERT_EQ(qv_TPTProcessOp(1, 0), 0);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_FALSE(gSeen[0].line);
  EXPECT_FALSE(gSeen[1].face);
}

}  // namespace
