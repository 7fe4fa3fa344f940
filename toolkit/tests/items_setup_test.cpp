// The set-up calls of the dialog items: what each writes into its item record, the records of a
// dialog, the bounds of the queries, and the set-up of items that own menus and controls.
#include <functional>
#include <set>

#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/item_values.h"
#include "platform/quickdraw.h"
#include "toolkit/tests/items_fixture.h"

namespace items_test {
namespace {

// Holds the window and item pairs noted by NoteLoad. It lasts as long as the process, so a test
// that reads it has to clear it first.
std::vector<std::pair<int16_t, int16_t>>& Loads() {
  static std::vector<std::pair<int16_t, int16_t>> v;
  return v;
}
void NoteLoad(int16_t window, int16_t item) { Loads().push_back({window, item}); }
// This and the next two functions do nothing when called; the tests only check that their
// addresses reach the record or the dialog item.
void ThrottleMoved(int16_t, int16_t, double) {}
void OwnDraw(DialogPtr, int16_t) {}
void AfterChange(int16_t, int16_t) {}

// Fills a style block whose text is a Pascal string: "Feed" becomes the length byte 4 followed by
// four letters. The length must fit in one byte. Each other field gets a nonzero value, so a field
// that was not copied shows up in a comparison.
TextStyleBlock Block(const char* text) {
  TextStyleBlock b{};
  b.text[0] = uint8_t(std::strlen(text));
  std::memcpy(b.text + 1, text, b.text[0]);
  b.font = 3;
  b.size = 10;
  b.style = 1;
  b.color = RGBColor{0x1111, 0x2222, 0x3333};
  b.justification = 1;
  b.value = 7;
  b.indent = 4;
  return b;
}

// Only value and placement vary between specs, which is enough to tell which one landed in which
// picture slot.
GenButtonPictSpec Spec(int16_t value, int16_t placement) {
  GenButtonPictSpec s{};
  s.value = value;
  s.placement = placement;
  s.offsetV = 2;
  s.offsetH = 3;
  s.ownRect = 1;
  s.rect = Rect{1, 2, 3, 4};
  return s;
}

// One row of the set-up table: the call to make and the state expected afterwards. The enabled and
// visible fields are separate because some kinds stay shown while disabled, and data is null when
// a kind has nothing more to check.
struct SetUpCase {
  const char* name;
  int16_t item;
  std::function<void()> setUp;
  int32_t kind;
  bool enabled;
  int16_t helpId;
  bool visible;
  std::function<void(const DlogItemRec&)> data;  // the kind data the call writes
};

class ItemsSetUpTest : public ItemsTest {};

// Each row runs on a freshly opened dialog, so rows can reuse an item number without seeing what
// an earlier row wrote. The loop at the end checks the common fields, and the row's own function
// checks the data of its kind.
TEST_F(ItemsSetUpTest, EachSetUpCallWritesItsRecordFields) {
  // Lambdas can use static locals without capturing them, which also lets the specs be passed by
  // address. The tags are never read; they only supply three distinct pointers.
  static int tag0, tag1, tag2;
  static const TextStyleBlock kBlock = Block("Feed");
  static const GenButtonPictSpec kSpec0 = Spec(11, 1), kSpec2 = Spec(22, 4);
  static const RGBColor kFace{0xDC28, 0xDC28, 0xDC28};
  const std::vector<SetUpCase> cases = {
      {"Button", 1, [] { TKInitButton(true, kWin, 1, 7); }, kTKButton, true, 7, true,
       [](const DlogItemRec&) {
         // A Button keeps its pictures in the shared table and not in its item record, so they are
         // looked up by window and item.
         const ButtonPictEntry* e = TKButtonPictAt(TKFindButtonPict(kWin, 1));
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->dialog, Dlg());
         // The ids come from ShellPictId: 1000 + 10 x 1 + 0 = 1010 for the normal picture, and
         // variant 1 gives 1011.
         EXPECT_EQ(e->normalPict, 1010);
         EXPECT_EQ(e->pressedPict, 1011);
         EXPECT_EQ(e->state, 0);
         EXPECT_TRUE(SameRect(e->rect, Box(1)));
       }},
      {"TextButton", 2, [] { TKInitTextButton(false, kWin, 2, 8); }, kTKTextButton, false, 8, true, nullptr},
      {"Check", 3, [] { TKInitCheck(true, 1, kWin, 3, 9); }, kTKCheck, true, 9, true,
       [](const DlogItemRec& r) { EXPECT_EQ(Val(r.data.check.value), 1); }},
      {"Radio", 4, [] { TKInitRadio(true, 4, true, kWin, 4, 10); }, kTKRadio, true, 10, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.radio.group), 4);
         EXPECT_EQ(Val(r.data.radio.on), 1);
       }},
      {"PopUp", 9, [] { TKInitPopUp(true, 600, 2, kWin, 9, 11, true); }, kTKPopUp, true, 11, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.popUp.menuId), 600);
         EXPECT_EQ(Val(r.data.popUp.selected), 2);
         EXPECT_EQ(Val(r.data.popUp.drawable), 1);
         // The record holds the loaded menu itself besides its id, so later calls can use the menu
         // without fetching it again.
         ASSERT_NE(Val(r.data.popUp.menu), nullptr);
         EXPECT_EQ((**r.data.popUp.menu).menuID, 600);
         EXPECT_EQ(GetDItemType(Dlg(), 9), userItem);  // drawn by the toolkit
       }},
      // A frame's zero rectangle is replaced at once by the shown or hidden item's rectangle.
      {"Frame", 7, [] { TKInitFrame(true, kWin, 7, 99); }, kTKFrame, true, -1, true, nullptr},
      {"DiameterFrame", 7, [] { TKInitDiameterFrame(false, kWin, 7); }, kTKFrame, false, 0, false, nullptr},
      {"PictureButton", 12, [] { TKInitPictureButton(true, true, kWin, 12, 13, 3); }, kTKPictureButton, true, 13,
       true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.pictButton.on), 1);
         EXPECT_EQ(Val(r.data.pictButton.group), 3);
         // For item 12 the shell's rule gives 1000 + 120 + 0 = 1120, and 1121 for the pressed
         // variant. The other picture kinds set up on this item expect the same pair.
         EXPECT_EQ(Val(r.data.pictButton.normalPict), 1120);
         EXPECT_EQ(Val(r.data.pictButton.pressedPict), 1121);
       }},
      {"PictureCOCO", 12, [] { TKInitPictureCOCO(true, false, kWin, 12, 14, true); }, kTKPictureCOCO, true, 14,
       true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.pictCOCO.on), 0);
         EXPECT_EQ(Val(r.data.pictCOCO.nativeFrame), 1);
         EXPECT_EQ(Val(r.data.pictCOCO.normalPict), 1120);
         EXPECT_EQ(Val(r.data.pictCOCO.pressedPict), 1121);
       }},
      {"EditText", 6, [] { TKInitEditText(true, kWin, 6, 7, 3, 15); }, kTKEditText, true, 15, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.edit.frameItem), 7);
         EXPECT_EQ(Val(r.data.edit.checkCode), 3);
         // Setting up the field also turns the item named as its frame into a disabled Frame,
         // which overwrites whatever record that item had.
         EXPECT_EQ(TKGetItemKind(kWin, 7), kTKFrame);
         EXPECT_FALSE(TKIsItemEnabled(kWin, 7));
         EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6));
       }},
      {"MultiLineEditText", 6, [] { TKInitMultiLineEditText(false, kWin, 6, 7, 4, 16); }, kTKMultiLineEditText,
       false, 16, true,  // not one of the kinds a disabled state hides
       [](const DlogItemRec& r) { EXPECT_EQ(Val(r.data.edit.checkCode), 4); }},
      {"DOSEditText", 6,
       [] {
         // The flag is raised beforehand to show that this set-up leaves it alone; the numeric
         // set-up further down starts the same way and clears it.
         ZMKXSetDialogItemReadOnlyFlag(Dlg(), 6, true);
         TKInitDOSEditText(true, kWin, 6, 7, 3, 17);
       },
       kTKDOSEditText, true, 17, true,
       [](const DlogItemRec&) { EXPECT_TRUE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6)); }},
      {"DisplayOnlyText", 6, [] { TKInitDisplayOnlyText(true, kWin, 6, 7, 18); }, kTKDisplayOnlyText, true, 18,
       true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.edit.frameItem), 7);
         // The check code 5 is not among the arguments: this kind supplies it itself and also
         // makes the field read-only.
         EXPECT_EQ(Val(r.data.edit.checkCode), 5);
         EXPECT_TRUE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6));
       }},
      {"NumericEditText", 6,
       [] {
         // Raised first so that the last check of this row proves the set-up clears the flag.
         ZMKXSetDialogItemReadOnlyFlag(Dlg(), 6, true);
         TKInitNumericEditText(true, kWin, 6, 7, 4, 19, 6, 123456, 45, &tag0, &tag1, &tag2);
       },
       kTKNumericEditText, true, 19, true,
       [](const DlogItemRec& r) {
         // Both start at -1 so that the expected 0.0 and 6 can only have come from the record.
         double value = -1;
         int32_t format = -1;
         // The fixed offsets pin the packed layout: the double starts at byte 47 and the format at
         // byte 59. Neither is aligned, so they are copied out instead of being read through a
         // typed pointer. Adding or resizing an earlier field breaks this check.
         std::memcpy(&value, reinterpret_cast<const char*>(&r) + 47, sizeof value);
         std::memcpy(&format, reinterpret_cast<const char*>(&r) + 59, sizeof format);
         EXPECT_EQ(value, 0.0);
         EXPECT_EQ(format, 6);
         EXPECT_EQ(Val(r.data.numeric.frameItem), 7);
         EXPECT_EQ(Val(r.data.numeric.checkCode), 4);
         EXPECT_EQ(Val(r.data.numeric.isDiameter), 0);
         EXPECT_EQ(Val(r.extraLong), 123456);
         EXPECT_EQ(Val(r.extraShort), 45);
         EXPECT_EQ(Val(r.extraPtr[0]), &tag0);
         EXPECT_EQ(Val(r.extraPtr[1]), &tag1);
         EXPECT_EQ(Val(r.extraPtr[2]), &tag2);
         EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6));
       }},
      {"RadDiaNumericEditText", 6,
       [] {
         TKInitRadDiaNumericEditText(true, kWin, 6, 7, 4, 20, 99, 8, &tag0,
                                     reinterpret_cast<void*>(&AfterChange), &tag2);
       },
       kTKRadDiaNumericEditText, true, 20, true,
       [](const DlogItemRec& r) {
         // This set-up call takes no format argument, and the record's format code is 0.
         EXPECT_EQ(Val(r.data.numeric.formatCode), 0);
         EXPECT_EQ(Val(r.data.numeric.checkCode), 4);
         EXPECT_EQ(Val(r.extraLong), 99);
         EXPECT_EQ(Val(r.extraShort), 8);
         EXPECT_EQ(Val(r.extraPtr[1]), reinterpret_cast<void*>(&AfterChange));
       }},
      {"StaticText", 8, [] { TKInitStaticText(false, kWin, 8, 21); }, kTKStaticText, false, 21, true,
       [](const DlogItemRec& r) { EXPECT_EQ(Val(r.data.staticText.needsRedraw), 0); }},
      {"RadDiaStaticText", 8, [] { TKInitRadDiaStaticText(true, kWin, 8, 22); }, kTKRadDiaStaticText, true, 22,
       true, [](const DlogItemRec& r) { EXPECT_EQ(Val(r.data.radDiaStatic.flag), 0); }},
      // A static frame keeps its flag without applying it: disabled yet shown.
      {"StaticFrame", 10, [] { TKInitStaticFrame(false, kWin, 10, 23); }, kTKStaticFrame, false, 23, true,
       [](const DlogItemRec&) { EXPECT_EQ(GetDItemType(Dlg(), 10), userItem); }},
      {"Generic", 10, [] { TKInitGenericItem(false, kWin, 10, 24); }, kTKGeneric, false, 24, false, nullptr},
      {"UserText", 10, [] { TKInitUserText(true, kWin, 10, &kBlock, 25); }, kTKUserText, true, 25, true,
       [](const DlogItemRec& r) {
         // The record contains the whole style block, not a pointer to the caller's, so all its
         // bytes are compared.
         EXPECT_EQ(std::memcmp(&r.data.userText.style, &kBlock, sizeof kBlock), 0);
       }},
      {"Tabs", 10, [] { TKInitTabs(false, kWin, 10, 3, 2, 700, 4, 26); }, kTKTabs, false, 26, true,
       [](const DlogItemRec& r) {
         const auto& t = r.data.tabs;
         EXPECT_EQ(Val(t.ownItem), 10);
         EXPECT_EQ(Val(t.tabCount), 3);
         EXPECT_EQ(Val(t.selected), 2);
         EXPECT_EQ(Val(t.labelStrId), 700);
         EXPECT_EQ(Val(t.firstLabel), 4);
         EXPECT_LT(Val(t.tabWidth), 0);  // measured by the first drawing
         EXPECT_EQ(Val(t.spacing), 10);
         EXPECT_EQ(Val(t.hotTab), -1);
         EXPECT_TRUE(SameRect(t.strip, Rect{0, 0, 0, 0}));
         ASSERT_NE(Val(t.flags), nullptr);
         // Three tabs at four bytes each make 12 bytes, and each flag starts at 1. The rectangles
         // live in a second handle with one Rect per tab. The record owns both handles, and
         // TKDisposeItemHandles releases them at the end of the row.
         ASSERT_EQ(GetHandleSize(t.flags), 12);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(reinterpret_cast<uint32_t*>(*t.flags)[i], 1u) << i;
         ASSERT_NE(Val(t.rects), nullptr);
         EXPECT_EQ(GetHandleSize(t.rects), Size(3 * sizeof(Rect)));
       }},
      {"UserClickUI", 10, [] { TKInitUserClickUI(kWin, 10); }, kTKUserClickUI, true, 0, true, nullptr},
      {"TextPictCOCO", 12, [] { TKInitTextPictCOCO(true, true, kWin, 12, &kBlock, 27, 2); }, kTKTextPictCOCO, true,
       27, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.textPictCOCO.on), 1);
         EXPECT_EQ(Val(r.data.textPictCOCO.secondState), 2);
         EXPECT_EQ(Val(r.data.textPictCOCO.normalPict), 1120);
         EXPECT_EQ(Val(r.data.textPictCOCO.pressedPict), 1121);
         EXPECT_EQ(std::memcmp(&r.data.textPictCOCO.style, &kBlock, sizeof kBlock), 0);
       }},
      {"TextPictButton", 12, [] { TKInitTextPictButton(true, false, kWin, 12, &kBlock, 28); }, kTKTextPictButton,
       true, 28, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.textPictButton.on), 0);
         EXPECT_EQ(Val(r.data.textPictButton.normalPict), 1120);
         EXPECT_EQ(Val(r.data.textPictButton.pressedPict), 1121);
         EXPECT_EQ(Val(r.data.textPictButton.style.indent), 4);
       }},
      {"Throttle", 10, [] { TKInitThrottle(true, kWin, 10, ThrottleMoved, 29); }, kTKThrottle, true, 29, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.throttle.changed), &ThrottleMoved);
         EXPECT_EQ(Val(r.data.throttle.detentCount), 0);
         // Set up without more: the value 1, the thumb at the right end of the track.
         EXPECT_EQ(Val(r.data.throttle.thumb.right), Box(10).right - r.data.throttle.leftMargin);
         EXPECT_EQ(Val(r.data.throttle.thumb.top), Box(10).top);
       }},
      {"UserDraw", 10, [] { TKInitUserDraw(true, kWin, 10, 30, OwnDraw); }, kTKUserDraw, true, 30, true,
       [](const DlogItemRec&) {
         int16_t type;
         Handle h;
         Rect box;
         GetDialogItem(Dlg(), 10, &type, &h, &box);
         EXPECT_EQ(type, userItem);
         // A user item keeps its drawing procedure where other items keep a handle, so the value
         // is cast back to a function pointer before the comparison.
         EXPECT_EQ(reinterpret_cast<UserItemProcPtr>(h), &OwnDraw);
       }},
      {"UserButton", 12, [] { TKInitUserButton(true, kWin, 12, 31); }, kTKUserButton, true, 31, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.userButton.pressed), 0);
         EXPECT_EQ(Val(r.data.userButton.normalPict), 1120);
         EXPECT_EQ(Val(r.data.userButton.pressedPict), 1121);
       }},
      {"GenButton", 12,
       [] { TKInitGenButton(kWin, 12, 2, &kFace, &kSpec0, &kBlock, 6, nullptr, &kSpec2, nullptr, nullptr); },
       kTKGenButton, true, 5, true,
       [](const DlogItemRec& r) {
         const auto& g = r.data.genButton;
         EXPECT_EQ(Val(g.pressed), 0);
         EXPECT_EQ(Val(g.secondState), 0);
         EXPECT_EQ(Val(g.look), 2);
         EXPECT_EQ(Val(g.group), 6);
         EXPECT_EQ(Val(g.face.red), 0xDC28);
         EXPECT_EQ(Val(g.hasPictures), 1);
         EXPECT_EQ(Val(g.hasText), 1);
         EXPECT_EQ(Val(g.isDefault), 0);
         // Specs keep their position: the one passed after a null lands in slot 2, and the slot
         // for the null reads 0 instead of being closed up.
         EXPECT_EQ(std::memcmp(&g.picts[0], &kSpec0, sizeof kSpec0), 0);
         EXPECT_EQ(std::memcmp(&g.picts[2], &kSpec2, sizeof kSpec2), 0);
         EXPECT_EQ(Val(g.picts[1].value), 0);
         EXPECT_EQ(std::memcmp(&g.style, &kBlock, sizeof kBlock), 0);
       }},
      {"BGPict", 12, [] { TKInitBGPict(true, kWin, 12, 900, 32, true, false); }, kTKBGPict, true, 32, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.bgPict.pictId), 900);
         EXPECT_EQ(Val(r.data.bgPict.clipToFree), 1);
         EXPECT_EQ(Val(r.data.bgPict.keepBackground), 0);
         // The item list declares item 12 as a picture; the set-up changes it to a user item.
         EXPECT_EQ(GetDItemType(Dlg(), 12), userItem);
       }},
      {"List", 10, [] { TKInitList(true, 1, false, true, kWin, 10, 33, 0); }, kTKList, true, 33, true,
       [](const DlogItemRec& r) {
         EXPECT_EQ(Val(r.data.list.row), -1);
         EXPECT_EQ(Val(r.data.list.column), -1);
       }},
      {"ListMedium", 10, [] { TKInitListMedium(false, 2, true, true, kWin, 10, 34, 0); }, kTKList, false, 34, true,
       [](const DlogItemRec& r) { EXPECT_EQ(Val(r.data.list.row), -1); }},
      {"ScrollBar", 11, [] { TKInitScrollBar(true, 400, 11, kWin, 11, 35); }, kTKScrollBar, true, 35, true,
       [](const DlogItemRec& r) {
         ControlHandle c = r.data.scrollBar.control;
         ASSERT_TRUE(IsValidControlHandle(c));
         EXPECT_EQ(TKGetItemControl(kWin, 11), c);
         EXPECT_EQ(GetControlMinimum(c), 0);
         // The 'CNTL' resource says 50, but the set-up replaces that with the count it was given
         // less one: 11 gives 0 to 10. The control also takes the item's rectangle in place of the
         // resource's own.
         EXPECT_EQ(GetControlMaximum(c), 10);
         EXPECT_EQ(GetControlValue(c), 0);
         EXPECT_TRUE(SameRect((**c).contrlRect, Box(11)));
       }},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing and reopening gives new records and restores the item types, rectangles and control
    // state that the previous row changed.
    TKCloseDialog(kWin);
    ASSERT_TRUE(Open(kWin));
    // Taken before the set-up, because a call that hides the item moves its rectangle.
    const Rect box = Box(c.item);
    const int32_t beeps = GetSysBeepCount();
    c.setUp();
    // A refused set-up beeps, so an unchanged count shows that the call accepted its item.
    EXPECT_EQ(GetSysBeepCount(), beeps);
    const DlogItemRec& r = Rec(c.item);
    EXPECT_EQ(Val(r.kind), c.kind);
    EXPECT_EQ(Val(r.enabled), c.enabled ? 1 : 0);
    // The stored help id is not always an argument of the call: TKInitFrame is passed 99 and the
    // record holds -1, while the GenButton row expects 5 without passing it.
    EXPECT_EQ(Val(r.helpId), c.helpId);
    EXPECT_EQ(TKIsItemVisible(kWin, c.item), c.visible);
    Rect expect = box;
    // A hidden item keeps its size and is moved right by the offset. The disabled DiameterFrame on
    // item 7 goes from left 107 to 107 + 16384 = 16491.
    if (!c.visible) OffsetRect(&expect, kHiddenItemOffset, 0);
    EXPECT_TRUE(SameRect(r.rect, expect)) << r.rect.left << " " << expect.left;
    if (c.data) c.data(r);
    // Frees the handles this record owns before the next row closes the dialog and its records go.
    TKDisposeItemHandles(kWin, c.item);
  }
}

TEST_F(ItemsSetUpTest, EditKindsLoadTheirValueThroughTheWindowsHandler) {
  Loads().clear();
  WindowItemHandler h;
  h.loadItem = NoteLoad;
  // The handler must be registered before the set-up calls, since each edit kind asks it for a
  // value during its own set-up.
  RegisterWindowItemHandler(kWin, h);
  TKInitEditText(true, kWin, 6, 7, 3, 0);
  TKInitNumericEditText(true, kWin, 6, 7, 3, 0, 1, 0, 0, nullptr, nullptr, nullptr);
  TKInitDisplayOnlyText(true, kWin, 6, 7, 0);
  TKInitStaticText(true, kWin, 8, 0);  // not an edit kind: nothing to load
  // The registration is not tied to this dialog's life, so it is removed here to keep NoteLoad out
  // of later tests that use the same window number.
  UnregisterWindowItemHandler(kWin);
  const std::vector<std::pair<int16_t, int16_t>> expect = {{kWin, 6}, {kWin, 6}, {kWin, 6}};
  // Comparing the whole list checks the count and the order too: one load for each edit set-up and
  // none for the static text.
  EXPECT_EQ(Loads(), expect);
}

TEST_F(ItemsSetUpTest, TwelveItemsHaveThirteenRecordsAndItemThirteenIsRefused) {
  EXPECT_EQ(TKCountItems(Dlg()), 12);
  EXPECT_EQ(TKGetLastItem(kWin), 12);
  // Records are indexed directly by item number, so twelve items need thirteen of them, with index
  // 0 as an extra one.
  EXPECT_EQ(GetHandleSize(gWindowTable[kWin].itemRecords), Size(13 * sizeof(DlogItemRec)));
  EXPECT_FALSE(TKItemRecordsStale(kWin));
  // New records, index 0 included, start as disabled Generic items until a set-up call gives them
  // a kind.
  for (int16_t i = 0; i <= 12; ++i) {
    EXPECT_EQ(TKGetItemKind(kWin, i), kTKGeneric) << i;
    EXPECT_FALSE(TKIsItemEnabled(kWin, i)) << i;
  }
  TKInitCheck(true, 1, kWin, 3, 5);
  // A snapshot of all the records, so that the comparison below catches a refused call writing
  // into any of them, not just the one it names.
  const std::string before = RecordBytes();
  const int32_t beeps = GetSysBeepCount();
  TKInitCheck(true, 1, kWin, 13, 5);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_TRUE(Logged("TKInitCheck: window 140 has no item 13")) << (LogLines().empty() ? "" : LogLines()[0]);
  // A negative number and one far past the end are refused like 13, the first number past the end.
  // Each refusal beeps once, which brings the total to three.
  TKInitNumericEditText(true, kWin, -2, 7, 3, 0, 1, 0, 0, nullptr, nullptr, nullptr);
  TKInitGenButton(kWin, 400, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetSysBeepCount(), beeps + 3);
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_EQ(GetHandleSize(gWindowTable[kWin].itemRecords), Size(13 * sizeof(DlogItemRec)));
}

TEST_F(ItemsSetUpTest, QueriesOutsideTheRecordsAnswerNothing) {
  TKInitCheck(true, 1, kWin, 3, 5);
  // One below the first index, one past the last, and one far beyond.
  for (int16_t item : {int16_t(-1), int16_t(13), int16_t(32000)}) {
    EXPECT_EQ(TKGetItemKind(kWin, item), 0) << item;
    EXPECT_FALSE(TKIsItemEnabled(kWin, item)) << item;
    EXPECT_FALSE(TKIsItemVisible(kWin, item)) << item;
    EXPECT_EQ(TKGetItemHandle(kWin, item), nullptr) << item;
    char name[32];
    TKGetItemKindName(kWin, item, name);
    EXPECT_STREQ(name, "UNDEFINED");
  }
  // A slot without a window, and a window number outside the table.
  for (int16_t window : {int16_t(200), int16_t(-3), int16_t(900)}) {
    EXPECT_EQ(TKGetItemKind(window, 1), 0);
    EXPECT_FALSE(TKIsItemEnabled(window, 1));
    EXPECT_EQ(TKGetLastItem(window), 0);
  }
  // A valid item still answers, so the empty results above do not come from queries that always
  // fail.
  EXPECT_EQ(TKGetItemKind(kWin, 3), kTKCheck);
  EXPECT_TRUE(TKIsItemEnabled(kWin, 3));
}

TEST_F(ItemsSetUpTest, KindNamesAndTextKinds) {
  // The position in this array is the kind number, so a new kind has to be added at the same place
  // here as in the toolkit.
  const char* names[kTKKindCount] = {
      "Button", "TextButton", "Check", "Radio", "PopUp", "Frame", "List", "PictureButton", "PictureCOCO",
      "EditText", "MultiLineEditText", "NumericEditText", "StaticText", "StaticFrame", "DOSEditText",
      "ScrollBar", "Generic", "RadDiaNumericEditText", "RadDiaStaticText", "UserText", "PictureNstring", "TABS",
      "UserClickUI", "TextPictCOCO", "TextPictButton", "Throttle", "ThrottleThumb", "UserDraw", "UserButton",
      "GenButton", "BGPict", "TriButton", "DisplayOnlyText", "QuadButton", "QuintButton"};
  // The numbers index the list above: 9 is EditText, 18 RadDiaStaticText and 32 DisplayOnlyText.
  // StaticText (12), DOSEditText (14) and UserText (19) do not count as text kinds.
  const std::set<int32_t> textKinds = {9, 10, 11, 17, 18, 32};
  for (int32_t k = 0; k < kTKKindCount; ++k) {
    EXPECT_STREQ(TKKindName(k), names[k]) << k;
    EXPECT_EQ(TKIsTextKind(k), textKinds.count(k) == 1) << k;
  }
  // The kinds run from 0 to 34, so 35 and -1 are the nearest values outside them.
  EXPECT_STREQ(TKKindName(35), "UNDEFINED");
  EXPECT_STREQ(TKKindName(-1), "UNDEFINED");
  TKInitRadio(true, 1, false, kWin, 4, 0);
  char name[32];
  TKGetItemKindName(kWin, 4, name);
  EXPECT_STREQ(name, "Radio");
  // A kind outside the range must give the fallback name instead of reading past the end of the
  // name table.
  TKSetItemKind(kWin, 4, 77);
  TKGetItemKindName(kWin, 4, name);
  EXPECT_STREQ(name, "UNDEFINED");
}

TEST_F(ItemsSetUpTest, ItemHandleIsTheDialogItemsOwn) {
  Handle h = TKGetItemHandle(kWin, 6);
  ASSERT_NE(h, nullptr);
  char text[256];
  getdialogitemtext(h, text);
  EXPECT_STREQ(text, "12.5");
}

TEST_F(ItemsSetUpTest, RadioSetUpOnTurnsOffTheRestOfItsGroupWhateverTheirNumbers) {
  // Item 5 goes on first so that the later set-up of item 4 has to reach a higher number. Turning
  // item 5 on again then has to reach a lower one, so a scan in one direction only would fail.
  TKInitRadio(true, 1, true, kWin, 5, 0);
  TKInitRadio(true, 2, true, kWin, 3, 0);  // another group
  TKInitRadio(true, 1, true, kWin, 4, 0);  // a lower number than the one it turns off
  EXPECT_EQ(Val(Rec(4).data.radio.on), 1);
  EXPECT_EQ(Val(Rec(5).data.radio.on), 0);
  EXPECT_EQ(Val(Rec(3).data.radio.on), 1);
  TKInitRadio(true, 1, true, kWin, 5, 0);  // and a higher one
  EXPECT_EQ(Val(Rec(4).data.radio.on), 0);
  EXPECT_EQ(Val(Rec(5).data.radio.on), 1);
  EXPECT_EQ(Val(Rec(3).data.radio.on), 1);
  TKInitRadio(true, 1, false, kWin, 4, 0);  // set up off: the group stays as it is
  EXPECT_EQ(Val(Rec(5).data.radio.on), 1);
}

TEST_F(ItemsSetUpTest, PopUpMenuComesFromTheFirstFileInTheLoadingOrder) {
  // Opened in this order, so that a file's search never reaches the files asked after it.
  TestResFile flavour, language, wizard, branch;
  auto add = [](TestResFile& f, int16_t id, const char* title) { f.Add("MENU", id, MenuBytes(id, title, 2)); };
  // Ids 610 to 612 are each in two files and the title's letter tells which copy was taken: 610
  // must give F and not L, 611 L and not B, 612 W and not B. Only the branch file has 613, so it
  // shows that the search gets that far.
  add(flavour, 610, "F");
  add(language, 610, "L");
  add(language, 611, "L");
  add(branch, 611, "B");
  add(wizard, 612, "W");
  add(branch, 612, "B");
  add(branch, 613, "B");
  UseResFile(flavour.Ref());
  refnums.flavorRefNum = flavour.Ref();
  // The language file is left current on purpose; the check after the loop expects to find it
  // current again.
  UseResFile(language.Ref());
  refnums.lumStrRefNum = language.Ref();
  refnums.wizardRefNum = wizard.Ref();
  gTextFileRefs.branches = branch.Ref();
  struct Case {
    int16_t item, menuId;
    const char* title;
  } cases[] = {{9, 610, "F"}, {10, 611, "L"}, {11, 612, "W"}, {12, 613, "B"}};
  for (const Case& c : cases) {
    TKInitPopUp(true, c.menuId, 1, kWin, c.item, 0, true);
    MenuHandle m = Rec(c.item).data.popUp.menu;
    ASSERT_NE(m, nullptr) << c.menuId;
    // The menu's data begins with its title as a Pascal string, so byte 0 is the length and the
    // letters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((**m).menuData + 1), (**m).menuData[0]), c.title)
        << c.menuId;
  }
  EXPECT_EQ(CurResFile(), language.Ref());  // the file current before is current again
  // A menu no file has is stored as none, with a line saying so.
  TKInitPopUp(true, 614, 1, kWin, 9, 0, true);
  EXPECT_EQ(Val(Rec(9).data.popUp.menu), nullptr);
  EXPECT_EQ(Val(Rec(9).data.popUp.menuId), 614);
  EXPECT_TRUE(Logged("no 'MENU' 614"));
  // The four files are locals and close when this body ends, before TearDown runs. Their reference
  // numbers must therefore be dropped here, or the globals would name closed files.
  refnums.flavorRefNum = refnums.lumStrRefNum = refnums.wizardRefNum = -1;
  gTextFileRefs.branches = -1;
  TKCloseDialog(kWin);  // releases the three menus before the files go
}

TEST_F(ItemsSetUpTest, ScrollBarWithAShortCntlHasNoControlAndSaysSo) {
  // 'CNTL' 401 is the record that SetUp cuts to ten bytes. The item still becomes a ScrollBar,
  // only without a control.
  TKInitScrollBar(true, 401, 5, kWin, 11, 0);
  EXPECT_EQ(TKGetItemKind(kWin, 11), kTKScrollBar);
  EXPECT_EQ(Val(Rec(11).data.scrollBar.control), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin, 11), nullptr);
  EXPECT_TRUE(Logged("'CNTL' 401 is missing or damaged"));
  // Disabling, hiding and showing must all cope with the missing control, and the rectangle must
  // still move away and come back.
  TKEnableItem(kWin, 11, false);
  TKSetItemVisible(kWin, 11, false);
  EXPECT_FALSE(TKIsItemVisible(kWin, 11));
  TKSetItemVisible(kWin, 11, true);
  EXPECT_TRUE(SameRect(TKGetItemRecRect(kWin, 11), Box(11)));
  // A missing one is told the same way.
  TKInitScrollBar(true, 499, 5, kWin, 11, 0);
  EXPECT_TRUE(Logged("'CNTL' 499 is missing or damaged"));
}

TEST_F(ItemsSetUpTest, ScrollBarControlHidesWithItsItem) {
  TKInitScrollBar(true, 400, 3, kWin, 11, 0);
  ControlHandle c = TKGetItemControl(kWin, 11);
  ASSERT_NE(c, nullptr);
  // Three positions give a maximum of 2, because the range starts at 0.
  EXPECT_EQ(GetControlMaximum(c), 2);
  TKSetItemVisible(kWin, 11, false);
  // In a control record 0 means hidden and 255 means visible.
  EXPECT_EQ((**c).contrlVis, 0);
  TKSetItemVisible(kWin, 11, true);
  EXPECT_EQ((**c).contrlVis, 255);
}

// A picture of our format, w x h palette pixels.
std::vector<uint8_t> PictBytes(int16_t w, int16_t h) {
  // A 24-byte header followed by one byte per pixel: a 6 x 16 picture takes 24 + 96 = 120 bytes.
  // The pixels all stay 0, as the tests use only the picture's size.
  std::vector<uint8_t> b(24 + size_t(w) * size_t(h), 0);
  Picture p{};
  // The size field has 16 bits, so the whole picture has to stay under 32768 bytes.
  p.picSize = int16_t(b.size());
  // A Rect lists top, left, bottom, right, so the height comes before the width.
  p.picFrame = Rect{0, 0, h, w};
  std::memcpy(&p.magic, "KVPC", 4);
  p.version = 1;
  p.depth = 8;
  p.width = w;
  p.height = h;
  std::memcpy(b.data(), &p, sizeof p);
  return b;
}

TEST_F(ItemsSetUpTest, ThrottleTakesItsMarginsAndThumbFromThePicturesAndStartsAtOne) {
  // The widths differ on purpose: 542 gives the left margin of 6, 544 the right margin of 4, and
  // 538 the 10 x 14 thumb, so a mix-up shows in the checks.
  file_.Add("PICT", 542, PictBytes(6, 16));
  file_.Add("PICT", 544, PictBytes(4, 16));
  file_.Add("PICT", 538, PictBytes(10, 14));
  // The set-up finds the pictures through this reference number, so it must be set before the
  // call.
  refnums.lumStrRefNum = file_.Ref();
  TKInitThrottle(true, kWin, 10, ThrottleMoved, 0);
  const DlogItemRec& r = Rec(10);
  const Rect item = Box(10);  // 90 wide
  EXPECT_EQ(Val(r.data.throttle.leftMargin), 6);
  EXPECT_EQ(Val(r.data.throttle.rightMargin), 4);
  EXPECT_NE(Val(r.data.throttle.thumbPict), nullptr);
  // The travel counts the left margin twice: 90 - 10 - 2 x 6 = 68 from item left + 6.
  const Rect thumb = r.data.throttle.thumb;
  // With the item's left edge at 210 the thumb runs from 210 + 6 + 68 = 284 to 294, six pixels
  // short of the right edge at 300. Its height of 14 comes from the picture, not from the item.
  EXPECT_TRUE(SameRect(thumb, Rect{item.top, int16_t(item.left + 6 + 68), int16_t(item.top + 14),
                                   int16_t(item.left + 6 + 68 + 10)}));
  // Native mode: no margins and an 8 x 16 thumb.
  ZMKXSetNativeModeForTests(true);
  // The same item is set up again, which also shows that the earlier margins and thumb picture are
  // replaced and that a null callback is accepted.
  TKInitThrottle(true, kWin, 10, nullptr, 0);
  EXPECT_EQ(Val(Rec(10).data.throttle.leftMargin), 0);
  EXPECT_EQ(Val(Rec(10).data.throttle.thumbPict), nullptr);
  // With no margins the thumb touches the item's right edge: 300 - 8 = 292 to 300.
  EXPECT_TRUE(SameRect(Rec(10).data.throttle.thumb,
                       Rect{item.top, int16_t(item.right - 8), int16_t(item.top + 16), item.right}));
}

TEST_F(ItemsSetUpTest, TabsWithoutTabsHaveNoSizes) {
  TKInitTabs(true, kWin, 10, 0, 0, 700, 1, 0);
  const DlogItemRec& r = Rec(10);
  EXPECT_EQ(Val(r.data.tabs.tabCount), 0);
  // With no tabs the width is 0 and not the negative mark for "still to be measured", and the
  // spacing is 0 instead of 10.
  EXPECT_EQ(Val(r.data.tabs.tabWidth), 0);
  EXPECT_EQ(Val(r.data.tabs.tabHeight), 0);
  EXPECT_EQ(Val(r.data.tabs.spacing), 0);
  EXPECT_EQ(Val(r.data.tabs.hotTab), -1);
  TKDisposeItemHandles(kWin, 10);
  // Disposing leaves the field null, so the record does not keep a stale handle.
  EXPECT_EQ(Val(Rec(10).data.tabs.flags), nullptr);
}

// A dialog object gives its own picture ids; the shell's rule is not asked.
class PictDlog : public CDlog {
 public:
  // The base constructor opens the test dialog in the second slot, so the fixture's own dialog in
  // kWin stays open beside it.
  PictDlog() : CDlog(kDlogId, kWin2, true) {}
  // Numbers chosen to stay clear of the shell's rule: item 12 gives 2012, and 2112 for variant 1,
  // where the shell would give 1120 and 1121.
  int16_t GetItemPictID(int16_t item, int16_t variant) override { return int16_t(2000 + item + 100 * variant); }
};

TEST_F(ItemsSetUpTest, PictureIdsComeFromTheDialogObject) {
  // Allocated with new so that the test can delete it partway and look at what its destructor
  // leaves behind.
  auto* dlog = new PictDlog;
  ASSERT_TRUE(dlog->HasWindow());
  ASSERT_EQ(DialogObjectOf(kWin2), dlog);
  TKInitPictureButton(true, false, kWin2, 12, 0, 1);
  EXPECT_EQ(Val(Rec(12, kWin2).data.pictButton.normalPict), 2012);
  EXPECT_EQ(Val(Rec(12, kWin2).data.pictButton.pressedPict), 2112);
  TKInitButton(true, kWin2, 1, 0);
  const ButtonPictEntry* e = TKButtonPictAt(TKFindButtonPict(kWin2, 1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->normalPict, 2001);
  EXPECT_EQ(e->pressedPict, 2101);
  // Without an object the shell's rule answers; without that, none.
  TKInitPictureButton(true, false, kWin, 12, 0, 1);
  EXPECT_EQ(Val(Rec(12).data.pictButton.normalPict), 1120);
  SetToolkitHooks(ToolkitHooks{});
  TKInitPictureButton(true, false, kWin, 12, 0, 1);
  // With no object and no hook to ask, the id is -1.
  EXPECT_EQ(Val(Rec(12).data.pictButton.normalPict), -1);
  // Only the Button set-up added an entry; picture buttons keep their ids in their own records.
  ASSERT_EQ(TKButtonPictCount(), 1);
  // Deleting the object closes its window and takes its button pictures out of the table, as the
  // next two checks confirm.
  delete dlog;
  EXPECT_EQ(GetWindowOfNumber(kWin2), nullptr);
  EXPECT_EQ(TKButtonPictCount(), 0);
}

}  // namespace
// A text item fitted to its text ends 2 pixels past the text's width in the dialog's font, on
// its own left edge; a longer text widens it again; items that are not there are left alone.
TEST_F(ItemsSetUpTest, FitItemToTextSetsTheRightEdgeFromTheTextsWidth) {
  const Rect before = Box(8);
  // Text is measured with the font of the current port, so the dialog is made current for the call
  // and the previous port is put back. Measuring in another port could give a different width.
  const auto widthOf = [](const char* text) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(Dlg());
    const int16_t w = TextWidth(text, 0, int16_t(std::strlen(text)));
    SetPort(saved);
    return w;
  };
  FitItemToText(kWin, 8);
  Rect fitted = Box(8);
  EXPECT_EQ(fitted.left, before.left);
  EXPECT_EQ(fitted.top, before.top);
  EXPECT_EQ(fitted.bottom, before.bottom);
  EXPECT_EQ(fitted.right, before.left + widthOf("Depth:") + 2);
  EXPECT_LT(fitted.right, before.right) << "a short label narrows its wide resource box";
  // The second text is longer than the first, so the item has to grow again; this shows that the
  // width is worked out from the text and not limited by the earlier box.
  TKSetItemText(kWin, 8, "Depth of the first cut below the stock:");
  FitItemToText(kWin, 8);
  const Rect wider = Box(8);
  EXPECT_EQ(wider.right, before.left + widthOf("Depth of the first cut below the stock:") + 2);
  EXPECT_GT(wider.right, fitted.right);
  // Items run from 1 to 12, so 0 and 13 are the nearest numbers that name no item.
  for (int16_t item : {int16_t(0), int16_t(13)}) FitItemToText(kWin, item);
  FitItemToText(kWin2, 8);  // no dialog in that slot
  // None of the calls that found no item may have touched the item fitted before them.
  EXPECT_EQ(Box(8).right, wider.right);
}

}  // namespace items_test
