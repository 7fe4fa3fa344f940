// The mill feature tab over the program's own dialogs 313 and 314: construction for each kind,
// the commits of its items into the current process's record (the linked bottom shared with
// the other linked processes), the difference test at the display precision, the pictures and
// help indices, the attribute pop-ups, the reset of the links, the drilling retract radios, the
// red link frames as drawn, and the pictures the diagram and rapid-in items draw from the images
// file.
#include "ui/processdlg/mill_feature_tab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/defaults/process_sections.h"
#include "document/feat_heights.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/table/window_table.h"
#include "geometry/coord_systems.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/processdlg/tab_marks.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// While this is 1, a linked contour shows diagram 3800, or 3802 with an incremental CP1, in place
// of the linked diagram 3820.
constexpr OpInfoField<int32_t> kHeightsLock{3238};
// Chooses the picture of the surface buttons, items 31 and 32: 31702 for 0 and 31703 for 1.
constexpr OpInfoField<uint8_t> kSurfRapidIn{421};
// Holds the choice of the drilling tab's four radios: 57 stores 0, 58 stores 1, 59 stores 2 and 67
// stores 3. Only mode 2 shows the value item 62.
constexpr OpInfoField<int32_t> kRetractMode{3163};

// The attribute definitions that the hook set in SetUp hands out. It reads them at each call, so a
// test can fill or change them after SetUp, even with a tab open.
std::vector<UserAttr> gReals, gIntegers;

std::vector<uint8_t> Bytes(double v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// The values for Record, given by position. The records here keep two relations: the linked bottom
// is Z bottom less the base, and the depth is the linked bottom less Z top. With top 0.5, bottom
// -1 and base 0.25 that is -1 - 0.25 = -1.25 and -1.25 - 0.5 = -1.75.
struct Heights {
  double ZTop, ZBottom, base, linkedBottom, depth;
  bool linked;
};

class MillFeatTab : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // The file numbers are kept before they are changed below, so that TearDown can put back the
    // ones that were there before the test.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    // A commit in the tab also saves process defaults. They go to this scratch file, and the tests
    // read them back from it.
    defaults_ = std::make_unique<ScratchResFile>("feature_tab_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    MakeTool(1, 0, 0.25);
    // The CSs a test makes go with it: later tests (and their pictures) list the part's CSs.
    CaptureCSListState(savedCS_);
    gReals.clear();
    gIntegers.clear();
    AttrLinkHooks h;
    // A mask other than the real or the integer one gives an empty list, so the tab finds no
    // definitions of other types.
    h.globalAttrs = [](uint32_t mask, std::vector<UserAttr>* out) {
      *out = mask == kAttrMaskReal ? gReals : mask == kAttrMaskInteger ? gIntegers : std::vector<UserAttr>{};
    };
    SetAttrLinkHooks(h);
  }
  void TearDown() override {
    // Closes what a test left open, either because it ended on a failed assertion or because it
    // does not delete its tab. A window with a dialog object goes through that object; a bare one
    // is disposed here and its table entry cleared, so no pointer to it stays behind.
    for (int16_t w : {133, 136, 231}) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
    ClearWindowTable();
    SetAttrLinkHooks({});
    // The swap puts the list from before the test back in place and leaves the test's own CSs in
    // savedCS_, which is what the next line then disposes of.
    SwapCSListState(savedCS_);
    DisposeCSListState(savedCS_);
    CloseResFile(program_);
    CloseResFile(language_);
    // The earlier file numbers return before the scratch file is destroyed, so defaultRefNum does
    // not go on naming a file that is gone.
    refnums = saved_;
    defaults_.reset();
    ProcRulesTest::TearDown();
  }

  static trOpInfo Record(int32_t kind, const Heights& v) {
    trOpInfo info = Mill(kind);
    info.set(OpInfoMill::kTopZ, v.ZTop);
    info.set(OpInfoMill::kBottomZ, v.ZBottom);
    trFeatHeights h{};
    h.base = v.base;
    h.linkedBottom = v.linkedBottom;
    h.depth = v.depth;
    h.linked = v.linked ? 1 : 0;
    // Mode 1 is the first entry of each source pop-up, the typed value. Tests that need another
    // source read the block back, change that mode and put it again.
    h.cp1Mode = h.cp2Mode = h.bottomMode = h.topMode = h.csMode = 1;
    PutFeatHeights(info, h);
    return info;
  }
  // Fills slot n with tool 1, which SetUp makes. A test that wants the slot out of use sets status
  // 0 after this call, since the call itself sets the status.
  static void Store(int16_t n, const trOpInfo& info, int32_t status = 2) {
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  }
  static trFeatHeights BlockOf(int16_t n) {
    trFeatHeights h{};
    GetFeatHeights(&h, ProcessOpInfo(n));
    return h;
  }
  // The tab over process 1 (current) of that record.
  CMillFeatTab* Open(const trOpInfo& info, int16_t window = kMillFeatTabWindow, int16_t dialog = kMillFeatTabDialog) {
    // The record has to be stored and its process made current before the dialog opens, because
    // the tab fills its items from the current process. The result is looked up by window, so it
    // is null when no feature tab stands there. The caller deletes the tab before opening another
    // in the same window.
    Store(1, info);
    SetCurrentProcess(1);
    auto* tab = new CMillFeatTab(window, dialog);
    EXPECT_TRUE(OpenNewDialog(tab)) << "DLOG " << dialog;
    return FeatTabOf(window);
  }
  static bool Shown(int16_t item, int16_t window = kMillFeatTabWindow) { return TKIsItemVisible(window, item); }
  static double ZTopOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kTopZ); }
  static double ZBottomOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kBottomZ); }

  RefNums saved_{};
  std::unique_ptr<ScratchResFile> defaults_;
  int16_t program_ = -1, language_ = -1;
  CSListState savedCS_;
};

TEST_F(MillFeatTab, EachKindShowsItsOwnItems) {
  struct Case {
    const char* what;
    int32_t kind;
    int16_t window, dialog;
    bool checks, surfaceButtons, drillItems;
  };
  const Case cases[] = {
      {"contour", 1, 133, 313, true, false, false},
      {"pocket", 2, 133, 313, true, false, false},
      {"surface", 4, 133, 313, false, true, false},
      {"drilling", 0, 136, 314, false, false, true},
  };
  for (const Case& c : cases) {
    // Only the pocket is linked, so the radio checks below see both states: item 1 is the linked
    // radio and item 2 the unlinked one.
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.kind == 2});
    CMillFeatTab* tab = Open(info, c.window, c.dialog);
    ASSERT_NE(tab, nullptr) << c.what;
    EXPECT_EQ(tab->dialogId(), c.dialog) << c.what;
    EXPECT_EQ(tab->drilling(), c.kind == 0) << c.what;
    // Check 3 goes with an absolute CP1, check 4 with an incremental one.
    EXPECT_EQ(Shown(3, c.window), c.checks) << c.what;
    EXPECT_FALSE(Shown(4, c.window)) << c.what;
    EXPECT_EQ(Shown(31, c.window), c.surfaceButtons) << c.what;
    // Item 32 only while CP1 is incremental.
    EXPECT_FALSE(Shown(32, c.window)) << c.what;
    if (!c.drillItems)
      for (int16_t item : {65, 66, 38, 40}) EXPECT_FALSE(Shown(item, c.window)) << c.what << " item " << item;
    // The radios follow the record's link.
    EXPECT_EQ(TKGetItemValue(c.window, 1) != 0, c.kind == 2) << c.what;
    EXPECT_EQ(TKGetItemValue(c.window, 2) != 0, c.kind != 2) << c.what;
    EXPECT_NEAR(GetItemReal(c.window, 19), 0.5, 1e-9) << c.what;
    EXPECT_EQ(TKGetPopUpValue(c.window, 10), 1) << c.what;
    EXPECT_EQ(GetFeatTabDefaultItem(), 22);
    // The first three cases share window 133, so each tab has to go before the next one opens.
    delete tab;
  }
}

TEST_F(MillFeatTab, CommitsStoreTheItemIntoTheRecord) {
  struct Case {
    const char* what;
    bool linked;
    int16_t item;
    double value;
    double ZTop, ZBottom, linkedBottom, depth, CP1, CP2;
  };
  // Unlinked: Z top 0.5, Z bottom -1, base 0.25; the linked values derived as every link keeps them.
  const Case cases[] = {
      {"Z top", false, 19, 0.75, 0.75, -1.0, -1.25, -2.0, 0, 0},
      {"Z bottom, unlinked", false, 28, -2.0, 0.5, -2.0, -2.25, -2.75, 0, 0},
      {"clearance 1", false, 22, 1.5, 0.5, -1.0, -1.25, -1.75, 1.5, 0},
      {"clearance 2", false, 46, 2.5, 0.5, -1.0, -1.25, -1.75, 0, 2.5},
      {"depth, linked", true, 16, -2.0, 0.5, -1.25, -1.5, -2.0, 0, 0},
      {"linked bottom, linked", true, 25, -3.0, 0.5, -2.75, -3.0, -3.5, 0, 0},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    CMillFeatTab* tab = Open(info);
    ASSERT_NE(tab, nullptr) << c.what;
    // Setting the item changes only what it shows. The record follows with ItemChanged, which
    // stands for the user leaving the field.
    SetItemReal(kMillFeatTabWindow, c.item, c.value);
    EXPECT_EQ(tab->ItemChanged(c.item), 1) << c.what;
    const trOpInfo r = ProcessOpInfo(1);
    const trFeatHeights h = BlockOf(1);
    EXPECT_NEAR(ZTopOf(1), c.ZTop, 1e-9) << c.what;
    EXPECT_NEAR(ZBottomOf(1), c.ZBottom, 1e-9) << c.what;
    // With the link on, a typed depth of -2 gives a linked bottom of -2 + 0.5 = -1.5 and a Z
    // bottom of -1.5 + 0.25 = -1.25. The linked values are compared for the linked rows and for Z
    // bottom; in the other rows these two columns are not checked.
    if (c.linked || c.item == 28) {
      EXPECT_NEAR(h.linkedBottom, c.linkedBottom, 1e-9) << c.what;
      EXPECT_NEAR(h.depth, c.depth, 1e-9) << c.what;
    }
    EXPECT_NEAR(r.get(OpInfoCommon::kClearance0), c.CP1, 1e-9) << c.what;
    EXPECT_NEAR(r.get(OpInfoCommon::kClearance1), c.CP2, 1e-9) << c.what;
    delete tab;
  }
}

TEST_F(MillFeatTab, ADepthCommittedOnALinkedProcessReachesEveryOtherLinkedProcess) {
  // Slot 2 linked with its own base, slot 3 unlinked, slot 4 not in use, slot 99 linked.
  Store(2, Record(2, {0.2, -1.0, 0.1, -1.1, -1.3, true}));
  Store(3, Record(1, {0.0, -0.5, 0.0, -0.5, -0.5, false}));
  Store(4, Record(1, {0.0, -0.5, 0.0, -0.5, -0.5, true}));
  // Set after Store, which had put the slot in use. The record itself is linked, so only the
  // status keeps the commit away from it.
  SetProcessStatus(4, 0);
  Store(99, Record(4, {0.2, -1.0, 0.1, -1.1, -1.3, true}));
  // This tab is not deleted by the test; TearDown closes it.
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}));
  ASSERT_NE(tab, nullptr);
  SetItemReal(kMillFeatTabWindow, 16, -2.0);
  tab->ItemChanged(16);
  EXPECT_NEAR(BlockOf(1).linkedBottom, -1.5, 1e-9);
  EXPECT_NEAR(ZBottomOf(1), -1.25, 1e-9);
  // The processes share the linked bottom, and each works out the rest from its own base and top.
  // With base 0.1 and top 0.2 a linked bottom of -1.5 gives Z bottom -1.5 + 0.1 = -1.4 and depth
  // -1.5 - 0.2 = -1.7. Slot 99 shows that the walk reaches high slots, and that a surface follows
  // a contour.
  for (int16_t n : {2, 99}) {
    EXPECT_NEAR(BlockOf(n).linkedBottom, -1.5, 1e-9) << n;
    EXPECT_NEAR(ZBottomOf(n), -1.4, 1e-9) << n;
    EXPECT_NEAR(BlockOf(n).depth, -1.7, 1e-9) << n;
  }
  EXPECT_NEAR(ZBottomOf(3), -0.5, 1e-9);
  // The slot not in use keeps what it held.
  SetProcessStatus(4, 2);
  EXPECT_NEAR(BlockOf(4).linkedBottom, -0.5, 1e-9);
}

TEST_F(MillFeatTab, AValueEqualToTheStoredOneAtTheDisplayPrecisionCommitsNothing) {
  const int16_t d = GetRealPrecision();
  const double q = std::pow(10.0, -d);
  trOpInfo info = Record(1, {0.123456789, -1.0, 0.25, -1.25, -1.75, false});
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  // Rounds the stored value to the last digit shown. With four decimals, for example, q is 0.0001
  // and 0.123456789 becomes 0.1235, a difference of about 0.00004 that must not count as an edit.
  const double shown = std::floor(0.123456789 / q + 0.5) * q;
  SetItemReal(kMillFeatTabWindow, 19, shown);
  EXPECT_FALSE(ItemDiffersFromRecord(kMillFeatTabWindow, 19));
  tab->ItemChanged(19);
  // Compared exactly and not within a tolerance: a commit of the rounded value would lose the
  // digits that are not shown, and a near comparison could miss that.
  EXPECT_EQ(ZTopOf(1), 0.123456789) << "the stored value keeps its own digits";
  // One step of the last digit is the smallest change a user can type, and it has to be stored.
  SetItemReal(kMillFeatTabWindow, 19, shown + q);
  EXPECT_TRUE(ItemDiffersFromRecord(kMillFeatTabWindow, 19));
  tab->ItemChanged(19);
  EXPECT_NEAR(ZTopOf(1), shown + q, 1e-12);
  // Item 28 of a linked process compares with the base.
  delete tab;
  tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}));
  SetItemReal(kMillFeatTabWindow, 28, 0.25);
  EXPECT_FALSE(ItemDiffersFromRecord(kMillFeatTabWindow, 28));
  // The value -1 is this record's Z bottom, so without the link the item would be equal to it.
  // With the link on it is compared with the base 0.25 and differs.
  SetItemReal(kMillFeatTabWindow, 28, -1.0);
  EXPECT_TRUE(ItemDiffersFromRecord(kMillFeatTabWindow, 28));
  delete tab;
}

TEST_F(MillFeatTab, ACommitSavesTheDefaultsOfItsKind) {
  struct Case {
    int32_t kind;
    int16_t section;
  };
  // The section is not the kind: a surface, kind 4, keeps its defaults in section 17.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{4, 17}}) {
    CMillFeatTab* tab = Open(Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
    ASSERT_NE(tab, nullptr);
    // A different top for each section, 0.625, 0.75 and 2.625, so defaults saved under the wrong
    // section can't pass for the right ones.
    const double top = 0.5 + 0.125 * c.section;
    SetItemReal(kMillFeatTabWindow, 19, top);
    tab->ItemChanged(19);
    trOpInfo defaults = Mill(c.kind);
    ASSERT_EQ(LoadProcessDefaults(defaults, c.section), 0) << "section " << c.section;
    EXPECT_NEAR(defaults.get(OpInfoMill::kTopZ), top, 1e-9) << "section " << c.section;
    delete tab;
  }
}

TEST_F(MillFeatTab, APocketCommitCopiesItsHeightsIntoTheOtherMillKindsDefaults) {
  CMillFeatTab* tab = Open(Record(2, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  SetItemReal(kMillFeatTabWindow, 22, 1.375);
  tab->ItemChanged(22);
  struct Case {
    int32_t kind;
    int16_t section;
  };
  // The pocket's own section comes first, then those of drilling, contour and surface. All four
  // have to hold the new clearance, although only a pocket process was edited.
  for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{1, 1}, Case{4, 17}}) {
    trOpInfo d = Mill(c.kind);
    ASSERT_EQ(LoadProcessDefaults(d, c.section), 0) << c.section;
    EXPECT_NEAR(d.get(OpInfoCommon::kClearance0), 1.375, 1e-9) << "section " << c.section;
  }
  delete tab;
}

TEST_F(MillFeatTab, HelpIndicesAndSurfacePictures) {
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  // The call returns the index and also keeps it as the tab's current one, which the next line
  // reads.
  EXPECT_EQ(tab->ItemHelpIndex(150), -23650);
  EXPECT_EQ(tab->currentHelpIndex(), -23650);
  EXPECT_EQ(tab->ItemHelpIndex(28), 23628);
  // With the linked radio on, item 28 stands for the base and no longer for Z bottom, so it has a
  // help index of its own, one higher.
  TKSetRadio(kMillFeatTabWindow, 1);
  EXPECT_EQ(tab->ItemHelpIndex(28), 23629);
  EXPECT_EQ(tab->ItemHelpIndex(10), 23610);
  EXPECT_EQ(tab->ItemPictID(31, 0), -1) << "a contour process has no surface buttons";
  delete tab;
  for (uint8_t rapid : {uint8_t(0), uint8_t(1)}) {
    trOpInfo info = Record(4, {0.5, -1.0, 0.25, -1.25, -1.75, false});
    info.set(kSurfRapidIn, rapid);
    tab = Open(info);
    // Both buttons take their picture from the record's switch. The tab is opened again for each
    // value, so this is the picture at opening.
    EXPECT_EQ(tab->ItemPictID(31, 0), rapid ? 31703 : 31702);
    EXPECT_EQ(tab->ItemPictID(32, 0), rapid ? 31703 : 31702);
    delete tab;
  }
  // The drilling tab's own indices.
  tab = Open(Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, false}), kDrillFeatTabWindow, kDrillFeatTabDialog);
  ASSERT_NE(tab, nullptr);
  // The same item numbers have other help indices on the drilling tab: item 10 gives 23606 here
  // and 23610 on the mill tab.
  EXPECT_EQ(tab->ItemHelpIndex(10), 23606);
  EXPECT_EQ(tab->ItemHelpIndex(44), 23607);
  EXPECT_EQ(tab->ItemHelpIndex(22), 23608);
  EXPECT_EQ(tab->ItemHelpIndex(46), 23609);
  delete tab;
}

TEST_F(MillFeatTab, TheDiagramFollowsTheLinkTheLockAndTheCursor) {
  struct Case {
    const char* what;
    int32_t kind;
    bool linked;
    int32_t lock, cp1Mode;
    int16_t cursor;
    int16_t diagram, focus;
  };
  // The lock comes before the link: locked, the diagram is 3800, or 3802 with an incremental CP1.
  // Unlocked and linked, a contour gets 3820 and a surface with an incremental CP1 3830. A focus
  // picture needs the linked diagram and the cursor in item 16 or 25; otherwise it is -1.
  const Case cases[] = {
      {"locked contour, linked", 1, true, 1, 1, 0, 3800, -1},
      {"locked contour, incremental", 1, true, 1, 2, 0, 3802, -1},
      {"linked surface, incremental", 4, true, 0, 2, 0, 3830, -1},
      {"linked contour, cursor in the depth", 1, true, 0, 1, 16, 3820, 3821},
      {"linked contour, cursor in the linked bottom", 1, true, 0, 1, 25, 3820, 3822},
      {"unlinked contour, cursor in the depth", 1, false, 0, 1, 16, 3800, -1},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    info.set(kHeightsLock, c.lock);
    // The block is read from the record, changed and put back, so that the link and the heights
    // set by Record stay as they are.
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = c.cp1Mode;
    PutFeatHeights(info, h);
    CMillFeatTab* tab = Open(info);
    ASSERT_NE(tab, nullptr) << c.what;
    // A cursor of 0 leaves the selection as the opening set it. For the others the cursor is moved
    // first, because UpdateFeatPictures chooses the pictures by the item it stands in.
    if (c.cursor) {
      SelectDialogItemText(GetWindowOfNumber(kMillFeatTabWindow), c.cursor, 0, 0);
      tab->UpdateFeatPictures();
    }
    EXPECT_EQ(tab->lastDiagramPict(), c.diagram) << c.what;
    EXPECT_EQ(tab->lastFocusPict(), c.focus) << c.what;
    DlogItemRec* r = TKItemRec(kMillFeatTabWindow, 48);
    ASSERT_NE(r, nullptr);
    const int16_t shown = r->data.bgPict.pictId;
    EXPECT_EQ(shown, c.diagram) << c.what;
    // Item 49 carries the focus picture and is hidden while there is none.
    EXPECT_EQ(Shown(49), c.focus > 0) << c.what;
    delete tab;
  }
}

TEST_F(MillFeatTab, ChoosingTheAttributeSourceTakesTheFirstSortedName) {
  // Zeta is listed first on purpose: taking the first definition as it comes would give 2.0, the
  // first by name gives Alpha's 1.25.
  gReals = {{"k_z", u"Zeta", kAttrTypeReal, Bytes(2.0)}, {"k_a", u"Alpha", kAttrTypeReal, Bytes(1.25)}};
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  // Item 10 is the source of CP1, and its entry 3 is the attribute. The value set in the pop-up
  // takes effect with ItemChanged, which stores the mode and the name, fills item 22 and makes it
  // read-only.
  TKSetPopUpValue(kMillFeatTabWindow, 10, 3, false);
  tab->ItemChanged(10);
  const trFeatHeights h = BlockOf(1);
  EXPECT_EQ(int32_t(h.cp1Mode), 3);
  EXPECT_EQ(h.cp1Attr.get(), u"Alpha");
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 22), 1.25, 1e-9);
  EXPECT_TRUE(ZMKXGetDialogItemReadOnlyFlag(TKDialogOf(kMillFeatTabWindow), 22));
  EXPECT_TRUE(Shown(11));
  // Back to the typed value: the stored CP1 shows again.
  TKSetPopUpValue(kMillFeatTabWindow, 10, 1, false);
  tab->ItemChanged(10);
  EXPECT_EQ(int32_t(BlockOf(1).cp1Mode), 1);
  // The record's own clearance was 0 all along, and the attribute's 1.25 was only shown in its
  // place.
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 22), 0.0, 1e-9);
  EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(TKDialogOf(kMillFeatTabWindow), 22));
  delete tab;
}

TEST_F(MillFeatTab, ANewSelectionAppliesTheAttributeLinksAgain) {
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(0.875)}};
  trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false});
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  // For Z top the attribute is source 2, whereas for CP1 it is source 3.
  h.topMode = 2;
  h.topAttr.set(u"Top");
  PutFeatHeights(info, h);
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 19), 0.875, 1e-9);
  // The attribute's value changes (another feature selected): the link shows the new one.
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(1.125)}};
  // The open tab does not notice that the definitions changed; this call reads them again and
  // shows the new value.
  tab->ReapplyAttrLinks();
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 19), 1.125, 1e-9);
  delete tab;
}

TEST_F(MillFeatTab, WithoutDefinitionsTheAttributeSourceStoresNoName) {
  trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false});
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  h.cp1Attr.set(u"Old");
  PutFeatHeights(info, h);
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  TKSetPopUpValue(kMillFeatTabWindow, 10, 3, false);
  tab->ItemChanged(10);
  // With no real attribute to choose from, the name stored earlier stays and item 22 shows the
  // value 0.
  EXPECT_EQ(BlockOf(1).cp1Attr.get(), u"Old");
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 22), 0.0, 1e-9);
  delete tab;
}

TEST_F(MillFeatTab, ACSAttributeThatIsNoCSFallsBackOnTheFirstCSOfThePart) {
  trMatrix m;
  GetIdentityMatrix(m);
  ASSERT_GT(NewCSFromMatrix(m, 1, "First"), 0);
  ASSERT_GT(NewCSFromMatrix(m, 1, "Second"), 0);
  ASSERT_GT(GetCSListCount(), 1);
  // The second CS is made the current one, so that falling back on the first is a change the test
  // can see.
  SetCurOpCS(uint16_t(GetCSListEntry(1)));
  // The integer attribute's value is meant as a CS, and -2 is none in the list. Its four bytes are
  // stored as they lie in memory, as Bytes does for a double.
  int32_t bad = -2;
  std::vector<uint8_t> b(sizeof bad);
  std::memcpy(b.data(), &bad, sizeof bad);
  gIntegers = {{"k_cs", u"CS", kAttrTypeInteger, b}};
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(TKIsItemEnabled(kMillFeatTabWindow, 73));
  // Item 34 is the source of the CS and its entry 2 the attribute. The CS pop-up, item 73, can be
  // used until then and is disabled afterwards, since the attribute decides.
  TKSetPopUpValue(kMillFeatTabWindow, 34, 2, false);
  tab->ItemChanged(34);
  const trFeatHeights h = BlockOf(1);
  EXPECT_EQ(int32_t(h.csMode), 2);
  EXPECT_EQ(h.csAttr.get(), u"CS");
  EXPECT_EQ(int32_t(GetCurOpCS()), int32_t(GetCSListEntry(0)));
  EXPECT_FALSE(TKIsItemEnabled(kMillFeatTabWindow, 73));
  delete tab;
}

TEST_F(MillFeatTab, TheCSPopUpTakesTheEntryTheOtherTabsChoose) {
  trMatrix m;
  GetIdentityMatrix(m);
  ASSERT_GT(NewCSFromMatrix(m, 1, "First"), 0);
  ASSERT_GT(NewCSFromMatrix(m, 1, "Second"), 0);
  SetCurOpCS(uint16_t(GetCSListEntry(0)));
  CMillFeatTab* tab = Open(Record(2, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  ASSERT_GE(CountMItems(TKGetPopUpMenu(kMillFeatTabWindow, 73)), 2);
  // List entries count from 0 and menu positions from 1, so the CS of entry 0 stands at position
  // 1.
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 73), 1);
  SetCSPopUpOnTabs(2);
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 73), 2);
  // Rebuilt, the pop-up stands on the current operation CS again.
  SetCurOpCS(uint16_t(GetCSListEntry(0)));
  tab->RebuildCSPopUp();
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 73), 1);
  // Unless the CS comes from an attribute, the dialog's choice is not handed on.
  tab->SelectFeatCSUnlessLinked(2);
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 73), 2);
  // Only the source pop-up is changed, with no ItemChanged call. That is enough for the next call
  // to leave item 73 on 2 and not move it to 1.
  TKSetPopUpValue(kMillFeatTabWindow, 34, 2, false);
  tab->SelectFeatCSUnlessLinked(1);
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 73), 2);
  delete tab;
}

TEST_F(MillFeatTab, ResetLeavesTheProcessUnlinkedWithEverySourceOnItsFirstEntry) {
  trOpInfo info = Record(2, {0.5, -1.0, 0.25, -1.25, -1.75, true});
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  // Each source starts on an entry other than the first, and the link is on, so a source that the
  // reset passes over would show in the checks below.
  h.cp1Mode = 2;
  h.cp2Mode = 3;
  h.topMode = 2;
  h.bottomMode = 2;
  h.csMode = 2;
  PutFeatHeights(info, h);
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  EventRecord e{};
  // Item 64 is the reset. It has to change the record, the source pop-ups and the link radio
  // together.
  tab->ItemHit(64, e);
  const trFeatHeights after = BlockOf(1);
  EXPECT_EQ(int32_t(after.linked), 0);
  EXPECT_EQ(int32_t(after.cp1Mode), 1);
  EXPECT_EQ(int32_t(after.cp2Mode), 1);
  EXPECT_EQ(int32_t(after.topMode), 1);
  EXPECT_EQ(int32_t(after.bottomMode), 1);
  EXPECT_EQ(int32_t(after.csMode), 1);
  // The source pop-ups of CP1, CP2, Z top, Z bottom and the CS, in that order.
  for (int16_t item : {10, 44, 12, 14, 34}) EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, item), 1) << item;
  EXPECT_NE(TKGetItemValue(kMillFeatTabWindow, 2), 0);
  // Each change was saved as the pocket defaults.
  trOpInfo defaults = Mill(2);
  ASSERT_EQ(LoadProcessDefaults(defaults, 2), 0);
  trFeatHeights d{};
  GetFeatHeights(&d, defaults);
  EXPECT_EQ(int32_t(d.linked), 0);
  EXPECT_EQ(int32_t(d.topMode), 1);
  delete tab;
}

TEST_F(MillFeatTab, AClickOnAReadOnlyItemDoesNothing) {
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  TKSetItemReadOnly(kMillFeatTabWindow, 1, true);
  EventRecord e{};
  // The click on the read-only radio must leave both the item and the record's link unchanged. The
  // same click is repeated below with the flag off, which shows that the flag alone had stopped
  // it.
  tab->ItemHit(1, e);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 1), 0);
  EXPECT_EQ(int32_t(BlockOf(1).linked), 0);
  TKSetItemReadOnly(kMillFeatTabWindow, 1, false);
  tab->ItemHit(1, e);
  EXPECT_NE(TKGetItemValue(kMillFeatTabWindow, 1), 0);
  EXPECT_EQ(int32_t(BlockOf(1).linked), 1);
  // Turning the link on keeps the geometry: the linked bottom is -1 - 0.25 = -1.25 and the depth
  // -1.25 - 0.5 = -1.75, the values that already went with the unlinked heights.
  EXPECT_NEAR(BlockOf(1).linkedBottom, -1.25, 1e-9);
  EXPECT_NEAR(BlockOf(1).depth, -1.75, 1e-9);
  delete tab;
}

TEST_F(MillFeatTab, TheDrillingHoleFeatureValueItem) {
  constexpr OpInfoField<double> kHoleValue{3462};
  const int16_t w = kDrillFeatTabWindow;
  trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, false});
  info.set(kHoleValue, 0.625);
  CMillFeatTab* tab = Open(info, w, kDrillFeatTabDialog);
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(Shown(36, w));
  EXPECT_NEAR(GetItemReal(w, 36), 0.625, 1e-9);
  // A typed value is stored and saved as the drilling defaults; the other heights stay.
  SetItemReal(w, 36, -0.375);
  EXPECT_EQ(tab->ItemChanged(36), 1);
  EXPECT_NEAR(ProcessOpInfo(1).get(kHoleValue), -0.375, 1e-9);
  EXPECT_NEAR(ZTopOf(1), 0.5, 1e-9);
  trOpInfo defaults = Mill(0);
  ASSERT_EQ(LoadProcessDefaults(defaults, 0), 0);
  EXPECT_NEAR(defaults.get(kHoleValue), -0.375, 1e-9);
  // Stored elsewhere: the item shows the record again.
  CommitProcessField(1, kHoleValue, 1.25);
  tab->ItemSetUp(36);
  EXPECT_NEAR(GetItemReal(w, 36), 1.25, 1e-9);
  // The item follows the hole feature tab's leave to show the depth items.
  static bool allows = true;
  HoleTabStateHooks hole;
  hole.allowsDepthItems = [] { return allows; };
  SetHoleTabStateHooks(hole);
  for (bool a : {false, true}) {
    allows = a;
    ShowFeatItem36();
    EXPECT_EQ(Shown(36, w), a) << a;
  }
  delete tab;
  allows = false;
  tab = Open(info, w, kDrillFeatTabDialog);
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(Shown(36, w)) << "set up hidden while the hole feature tab hides the depth items";
  // The hook is shared by the whole program, so it is cleared here to keep the later tabs and
  // tests from asking it.
  SetHoleTabStateHooks({});
  delete tab;
  // Not a drilling tab: item 36 of dialog 313 is left alone.
  tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  const bool before = Shown(36);
  ShowFeatItem36();
  EXPECT_EQ(Shown(36), before);
  delete tab;
}

// The drilling tab's label 55 shows unless the second clearance plane's source, pop-up 44, is
// its entry 2: at the opening, and when the source is set from a mode changed elsewhere.
TEST_F(MillFeatTab, TheDrillingTabsSecondPlaneLabelHidesWhileItsSourceIsEntryTwo) {
  // Gives records that differ in the CP2 mode alone, so a change in label 55 can come from nothing
  // else.
  auto withCP2Mode = [](int32_t mode) {
    trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, false});
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp2Mode = mode;
    PutFeatHeights(info, h);
    return info;
  };
  const int16_t w = kDrillFeatTabWindow;
  for (const auto& [mode, shown] : {std::pair<int32_t, bool>{1, true}, {2, false}}) {
    CMillFeatTab* tab = Open(withCP2Mode(mode), w, kDrillFeatTabDialog);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(TKGetPopUpValue(w, 44), mode);
    EXPECT_EQ(Shown(55, w), shown) << "opened with mode " << mode;
    delete tab;
  }
  CMillFeatTab* tab = Open(withCP2Mode(1), w, kDrillFeatTabDialog);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Shown(55, w));
  // The record changes behind the open tab. SyncFeatureCP2Mode then carries the mode over, and the
  // label has to follow without any click on pop-up 44.
  SetProcessOpInfo(1, withCP2Mode(2));
  SyncFeatureCP2Mode();
  EXPECT_FALSE(Shown(55, w)) << "mirrored to entry 2";
  SetProcessOpInfo(1, withCP2Mode(1));
  SyncFeatureCP2Mode();
  EXPECT_TRUE(Shown(55, w)) << "and back";
  delete tab;
}

TEST_F(MillFeatTab, TheRetractRadiosOfTheDrillingTab) {
  trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, false});
  info.set(kRetractMode, 2);
  CMillFeatTab* tab = Open(info, kDrillFeatTabWindow, kDrillFeatTabDialog);
  ASSERT_NE(tab, nullptr);
  const int16_t w = kDrillFeatTabWindow;
  // Mode 2 turns on radio 59. Items 62 and 63 take turns: 62 is shown in mode 2 and 63 in the
  // other modes.
  EXPECT_NE(TKGetItemValue(w, 59), 0);
  EXPECT_TRUE(Shown(62, w));
  EXPECT_FALSE(Shown(63, w));
  struct Case {
    int16_t radio;
    int32_t mode;
    bool valueShown;
  };
  EventRecord e{};
  // The order makes each click a real change of mode, from 2 to 0, 3, 2 and 1. It passes through
  // mode 2 once more, so the value item is seen to appear as well as to go.
  for (const Case& c : {Case{57, 0, false}, Case{67, 3, false}, Case{59, 2, true}, Case{58, 1, false}}) {
    tab->ItemHit(c.radio, e);
    EXPECT_EQ(ProcessOpInfo(1).get(kRetractMode), c.mode) << c.radio;
    EXPECT_EQ(Shown(62, w), c.valueShown) << c.radio;
    EXPECT_EQ(Shown(63, w), !c.valueShown) << c.radio;
  }
  // A reload from the record turns on the stored mode's radio.
  CommitProcessField(1, kRetractMode, int32_t(2));
  RefreshRetractItems();
  EXPECT_NE(TKGetItemValue(w, 59), 0);
  EXPECT_EQ(TKGetItemValue(w, 58), 0);
  EXPECT_TRUE(Shown(62, w));
  delete tab;
}

TEST_F(MillFeatTab, AReloadFromOutsideShowsTheLinkState) {
  CMillFeatTab* tab = Open(Record(4, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  trOpInfo info = ProcessOpInfo(1);
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  h.linked = 1;
  h.topMode = 2;
  h.bottomMode = 3;
  PutFeatHeights(info, h);
  // Writes the link and two sources straight into the record, so the items still show the old
  // state until ReloadFeatTab reads it again.
  SetProcessOpInfo(1, info);
  tab->ReloadFeatTab(true);
  EXPECT_NE(TKGetItemValue(kMillFeatTabWindow, 1), 0);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 2), 0);
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 12), 2);
  EXPECT_EQ(TKGetPopUpValue(kMillFeatTabWindow, 14), 3);
  // Item 25 shows the linked bottom from the reloaded block.
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 25), -1.25, 1e-9);
  delete tab;
}

// ---- The link frames as drawn --------------------------------------------------------------------

constexpr int32_t kShotW = 460, kShotH = 260;

DecodedPNG Shot(CMillFeatTab* tab) {
  WindowPtr w = GetWindowOfNumber(kMillFeatTabWindow);
  // The window has to be shown before it is drawn, and the tab's Refresh comes after the dialog's
  // drawing, so that what the tab draws itself lies on top when the pixels are read.
  ShowWindow(w);
  DrawDialog(w);
  tab->Refresh();
  return xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), kShotW, kShotH);
}

// Pure red pixels inside a rectangle widened by six pixels.
int RedAround(const DecodedPNG& img, const Rect& r) {
  // Only exact 0xFF0000 counts, so a blended or darker red does not. Six pixels are enough to take
  // in a frame edge that lies four pixels outside the item, and the limits keep the loops inside
  // the picture.
  int n = 0;
  for (int y = std::max(0, r.top - 6); y < std::min<int>(kShotH, r.bottom + 6); ++y)
    for (int x = std::max(0, r.left - 6); x < std::min<int>(kShotW, r.right + 6); ++x)
      if (kvimage::PixelAt(img, x, y) == 0xFF0000) ++n;
  return n;
}

TEST_F(MillFeatTab, ALinkedProcessShowsRedFramesRoundItsLinkedItems) {
  CMillFeatTab* tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}));
  ASSERT_NE(tab, nullptr);
  // The cursor in the depth, item 16, brings up the focus picture 3821 besides the linked diagram
  // 3820.
  SelectDialogItemText(GetWindowOfNumber(kMillFeatTabWindow), 16, 0, 0);
  tab->UpdateFeatPictures();
  EXPECT_EQ(tab->lastDiagramPict(), 3820);
  EXPECT_EQ(tab->lastFocusPict(), 3821);
  const DecodedPNG linked = Shot(tab);
  // The frames round the depth and the linked bottom, and round their frame partners (17, 26),
  // whose place is the dialog's item box: each frame's top edge, four pixels above its item,
  // is red along the item's width, and the box's own edge (the sunken frame) is not.
  for (int16_t item : {16, 25}) EXPECT_GT(RedAround(linked, TKGetItemRecRect(kMillFeatTabWindow, item)), 200) << item;
  for (int16_t item : {16, 17, 25, 26}) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(GetWindowOfNumber(kMillFeatTabWindow), item, &type, &h, &box);
    // A hidden item stands 16384 to the right of its place. One whose left edge belongs at 100 is
    // found at 16484, past the limit of 8193, and is moved back to 100.
    if (box.left >= 8193) OffsetRect(&box, -16384, 0);  // a hidden frame partner's shown place
    int red = 0;
    for (int x = box.left; x < box.right; ++x) red += kvimage::PixelAt(linked, x, box.top - 4) == 0xFF0000;
    // Two pixels may be missing at the ends: an item 80 wide needs at least 78 red pixels along
    // its top edge.
    EXPECT_GE(red, box.right - box.left - 2) << item;
    EXPECT_NE(kvimage::PixelAt(linked, (box.left + box.right) / 2, box.top), 0xFF0000u) << item;
  }
  // Nothing red near the window's corner, where a zero rectangle's frame would fall.
  EXPECT_EQ(RedAround(linked, Rect{0, 0, 0, 0}), 0);
  EXPECT_EQ(RedAround(linked, TKGetItemRecRect(kMillFeatTabWindow, 28)), 0);
  // The comparison returns an empty text when the picture matches, and otherwise a message that
  // the failed check prints.
  EXPECT_EQ(kvimage::CompareWithGolden(linked, "mill_feature_tab_linked.png", {}), "");
  delete tab;

  tab = Open(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}));
  ASSERT_NE(tab, nullptr);
  const DecodedPNG unlinked = Shot(tab);
  // The same items, and Z top and item 28 with them, must have no red at all without the link.
  for (int16_t item : {16, 25, 17, 26, 19, 28})
    EXPECT_EQ(RedAround(unlinked, TKGetItemRecRect(kMillFeatTabWindow, item)), 0) << item;
  delete tab;
}


// ---- The pictures as drawn -------------------------------------------------------------------------

// The tab with the program's images file behind the picture look-ups, as the program opens it.
class MillFeatTabPictures : public MillFeatTab {
 protected:
  // Static, because the hook below is a lambda without captures and can reach the file number only
  // in this way.
  static inline int16_t images_ = -1;
  void SetUp() override {
    MillFeatTab::SetUp();
    const std::string lang = KV_LANGUAGE_FILE;
    // The images file lies beside the language file: "res/english.rsc" leads to "res/images.rsc".
    // In a path without a slash, rfind gives npos, which becomes 0 when 1 is added, so the plain
    // name "images.rsc" is left.
    const std::string path = lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
    images_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(images_, 0) << path;
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks t = savedHooks_;
    t.imagesFile = [] { return images_; };
    SetToolkitHooks(t);
    // Pictures kept from an earlier test may come from other files, so the cache starts empty once
    // the new file is behind the look-ups.
    gPicCache.Clear();
  }
  void TearDown() override {
    // The base class goes first and closes the dialogs while the images file is still open. The
    // cached pictures are dropped next, and the file is closed last, after the hook that names it
    // is gone.
    MillFeatTab::TearDown();
    gPicCache.Clear();
    SetToolkitHooks(savedHooks_);
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
  }
  ToolkitHooks savedHooks_{};
};

DecodedPNG Crop(const DecodedPNG& img, const Rect& r) {
  DecodedPNG out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // A pixel outside the picture reads as black, so a rectangle that runs over the edge gives a
      // crop of full size and a failed comparison, not a read past the data.
      const uint32_t c = kvimage::PixelOrBlack(img, x, y);
      out.rgb.insert(out.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  return out;
}

// The picture of the id drawn by itself into a w x h port.
DecodedPNG Alone(int16_t id, int16_t w, int16_t h) {
  // The picture is stretched to the size given, which is the item's own, so the result can be
  // compared pixel by pixel with what the tab draws there.
  const Rect r{0, 0, h, w};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  // The port is cleared to white first, so places the picture does not paint have a known colour.
  EraseRect(&r);
  PicHandle pic = GetPictFromResFiles(id);
  EXPECT_NE(pic, nullptr) << "PICT " << id;
  // A picture that can't be found fails the expectation above, and the function still goes on to
  // return the white area.
  if (pic) DrawPicture(pic, &r);
  DecodedPNG img = xtest::PortRGB(port, w, h);
  // The earlier port is made current again before this one is disposed of, so the current port
  // does not point to freed memory.
  SetPort(saved);
  DisposeOffscreenPort(port);
  return img;
}

bool SamePixels(const DecodedPNG& a, const DecodedPNG& b) {
  // Exact equality with no tolerance: one channel of one pixel that differs is enough to fail.
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

DecodedPNG WholeTab(CMillFeatTab* tab) {
  WindowPtr w = GetWindowOfNumber(kMillFeatTabWindow);
  ShowWindow(w);
  DrawDialog(w);
  tab->Refresh();
  // Takes in 680 by 270 pixels, more than Shot does; a part of an item beyond this area would read
  // as black in Crop.
  return xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 680, 270);
}

TEST_F(MillFeatTabPictures, TheDiagramItemDrawsThePictureItsRuleChooses) {
  struct Case {
    const char* what;
    int32_t kind;
    bool linked;
    int32_t lock, cp1Mode;
    int16_t cursor;
    // The two differ when there is a focus picture: with the cursor in the depth, item 48 keeps
    // 3820, but 3821 is what can be seen in its place.
    int16_t diagram, drawn;  // the diagram item's picture, and the picture seen where it stands
  };
  const Case cases[] = {
      {"unlinked contour", 1, false, 0, 1, 0, 3800, 3800},
      {"locked contour, incremental", 1, true, 1, 2, 0, 3802, 3802},
      {"linked contour, cursor in CP1", 1, true, 0, 1, 22, 3820, 3820},
      {"linked contour, cursor in the depth", 1, true, 0, 1, 16, 3820, 3821},
      {"linked contour, cursor in the linked bottom", 1, true, 0, 1, 25, 3820, 3822},
      {"linked surface, incremental", 4, true, 0, 2, 0, 3830, 3830},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    info.set(kHeightsLock, c.lock);
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = c.cp1Mode;
    PutFeatHeights(info, h);
    CMillFeatTab* tab = Open(info);
    ASSERT_NE(tab, nullptr) << c.what;
    if (c.cursor) {
      SelectDialogItemText(GetWindowOfNumber(kMillFeatTabWindow), c.cursor, 0, 0);
      tab->UpdateFeatPictures();
    }
    const DlogItemRec* r = TKItemRec(kMillFeatTabWindow, 48);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(int16_t(r->data.bgPict.pictId), c.diagram) << c.what;
    const Rect box = TKGetItemRecRect(kMillFeatTabWindow, 48);
    const int16_t w = int16_t(box.right - box.left), ht = int16_t(box.bottom - box.top);
    // The area of item 48 is cut from the whole window, so whatever is drawn over the item is part
    // of what is compared.
    const DecodedPNG seen = Crop(WholeTab(tab), box);
    EXPECT_TRUE(SamePixels(seen, Alone(c.drawn, w, ht))) << c.what << ": not picture " << c.drawn;
    // The neighbouring pictures of the same family are not what is seen.
    for (int16_t other : {3800, 3802, 3820, 3821, 3822, 3830})
      if (other != c.drawn) EXPECT_FALSE(SamePixels(seen, Alone(other, w, ht))) << c.what << ": " << other;
    delete tab;
  }
}

TEST_F(MillFeatTabPictures, TheSurfaceRapidInButtonShowsItsSwitchPicture) {
  for (uint8_t rapid : {uint8_t(0), uint8_t(1)}) {
    trOpInfo info = Record(4, {0.5, -1.0, 0.25, -1.25, -1.75, false});
    info.set(kSurfRapidIn, rapid);
    CMillFeatTab* tab = Open(info);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(Shown(31));
    const Rect box = TKGetItemRecRect(kMillFeatTabWindow, 31);
    const int16_t w = int16_t(box.right - box.left), ht = int16_t(box.bottom - box.top);
    // The switch's title is drawn from the left: the lamp at the right end is the picture's own.
    const Rect lamp{box.top, int16_t(box.right - 14), box.bottom, box.right};
    const Rect lampAlone{0, int16_t(w - 14), ht, w};
    // Only the right 14 pixels are compared, in the window and in the picture drawn alone, since
    // the title's text would make the rest differ.
    const DecodedPNG seen = Crop(WholeTab(tab), lamp);
    const int16_t on = 31703, off = 31702;
    EXPECT_TRUE(SamePixels(seen, Crop(Alone(rapid ? on : off, w, ht), lampAlone))) << int(rapid);
    // The other switch picture must not match, which shows that the two differ in the part
    // compared and that the check above can tell them apart.
    EXPECT_FALSE(SamePixels(seen, Crop(Alone(rapid ? off : on, w, ht), lampAlone))) << int(rapid);
    delete tab;
  }
}

}  // namespace
