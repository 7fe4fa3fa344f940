// The modifier-key palette made from the program's own dialog and string table: its toggles as
// the program's modifier tests read them, its stored open state and its labels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/wizards/modifier_palette.h"
#include "platform/native_windows.h"

namespace {

// Drives the modifier palette through its dialog object and reads the outcome back through the
// event tests, the key queries, the item records and the stored default. The fixture points the
// global file references at the program and string-table files and at a scratch defaults file,
// then installs hooks that write gChecks and read gPrefs0. A test can therefore watch menu check
// marks and set the preference byte through plain globals. TearDown puts the shared references
// back, so the order of its steps matters.
std::vector<std::pair<int32_t, bool>> gChecks;  // command, check mark
// The preference byte at offset 0, served by the fixture's hook: with 0 item 2 reads "Command" and
// item 3 "Option", with 1 the two captions trade places.
uint8_t gPrefs0 = 0;

class ModifierPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    SetKeyModifiers(0);
    // Saved whole before the lines below change single fields, so TearDown can restore everything
    // in one assignment.
    saved_ = refnums;
    savedTable_ = gTextFileRefs.uiText;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    table_ = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    ASSERT_GT(table_, 0);
    refnums.appRefNum = program_;
    gTextFileRefs.uiText = table_;
    defaults_ = std::make_unique<ScratchResFile>("modifier_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    gChecks.clear();
    gPrefs0 = 0;
    ModifierPaletteHooks hooks;
    // Marks for other menus are dropped, so a test can compare the entire list with what the
    // palette's own command should produce.
    hooks.checkMenuCommand = [](int16_t menu, int32_t command, bool on) {
      if (menu == kModifierPaletteMenu) gChecks.push_back({command, on});
    };
    SetModifierPaletteHooks(hooks);
    ModifierKeyHooks keys;
    keys.dlogPrefsByte = [](int32_t offset) { return offset == 0 ? gPrefs0 : uint8_t(0); };
    SetModifierKeyHooks(keys);
    InstallModifierPalette();
  }
  void TearDown() override {
    // Several tests end with the palette open. Its dialog goes first, while the files and hooks it
    // was made with are still in place.
    if (CDlog* d = DialogObjectOf(kModifierPaletteWindow)) delete d;
    ClearWindowTable();
    SetModifierKeyHooks(ModifierKeyHooks{});
    SetModifierPaletteHooks(ModifierPaletteHooks{});
    CloseResFile(program_);
    CloseResFile(table_);
    gTextFileRefs.uiText = savedTable_;
    refnums = saved_;
    // Released after refnums is restored, so defaultRefNum no longer names the scratch file when
    // it goes away.
    defaults_.reset();
  }
  // Calls the item handler directly with a zeroed event, so the click itself carries no modifier
  // bits. A failed assertion here returns from this helper, not from the calling test.
  static void Hit(int16_t item) {
    CDlog* d = DialogObjectOf(kModifierPaletteWindow);
    ASSERT_NE(d, nullptr);
    EventRecord e{};
    d->ItemHit(item, e);
  }
  // A missing item gives "?", which fails the caption comparison readably instead of dereferencing
  // null.
  static std::string Title(int16_t item) {
    const DlogItemRec* r = TKItemRec(kModifierPaletteWindow, item);
    return r ? std::string(r->data.textPictCOCO.normalText) : "?";
  }
  // Returns 1 for stored open, 0 for stored closed, and -7 when no record exists, so "never
  // stored" cannot be mistaken for "closed".
  static int32_t Stored() {
    DlogDefaults record(kModifierPaletteWindow);
    record.ForceEngV();
    int32_t v = -7;
    if (!record.Exists()) return v;
    record.Load(&v, sizeof v);
    return v;
  }

  RefNums saved_{};
  int16_t savedTable_ = -1, program_ = -1, table_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};

// What each of the program's modifier tests reads for a plain click.
struct Reading {
  bool shift, command, option, control, optionDown;
};
// The event and the key map passed in are both empty, so a field that reads true has to come from
// a palette toggle.
Reading Read() {
  EventRecord plain{};
  KeyMap keys{};
  return {EventHasShiftKey(&plain), EventHasCmdKey(&plain), EventHasOptionKey(&plain), EventHasControlKey(&plain),
          ModifierKeyDown(keys, kKeyMapOption)};
}
bool operator==(const Reading& a, const Reading& b) {
  return a.shift == b.shift && a.command == b.command && a.option == b.option && a.control == b.control &&
         a.optionDown == b.optionDown;
}

TEST_F(ModifierPaletteTest, EachToggleActsAsItsKeyWhileThePaletteIsOpen) {
  EXPECT_EQ(Read(), (Reading{false, false, false, false, false})) << "closed: the keyboard only";
  ASSERT_TRUE(OpenModifierPalette());
  EXPECT_TRUE(IsModifierPaletteOpen());
  EXPECT_EQ(Read(), (Reading{false, false, false, false, false})) << "the toggles start off";
  struct Case {
    int16_t item;
    Reading reading;
  };
  // Item 3 sets two fields because the option toggle answers both the event test and the key-map
  // test.
  const Case cases[] = {{1, {true, false, false, false, false}},
                        {2, {false, true, false, false, false}},
                        {3, {false, false, true, false, true}},
                        {4, {false, false, false, true, false}}};
  for (const Case& c : cases) {
    Hit(c.item);
    EXPECT_EQ(Read(), c.reading) << c.item;
    Hit(c.item);  // off again
    EXPECT_EQ(Read(), (Reading{false, false, false, false, false})) << c.item;
  }
  // Item 1 is left on deliberately: the checks after closing need a toggle that was still set.
  Hit(1);
  Hit(5);  // not a toggle
  EXPECT_TRUE(GetModifierToggle(1));
  // A real key still counts beside the toggles.
  EventRecord withCommand{};
  // Of the toggles just item 1 is on, so a true command reading must come from this event bit.
  withCommand.modifiers = cmdKey;
  EXPECT_TRUE(EventHasCmdKey(&withCommand));
  CloseModifierPalette();
  EXPECT_FALSE(IsModifierPaletteOpen());
  EXPECT_EQ(Read(), (Reading{false, false, false, false, false})) << "a toggle left on reads off once closed";
  EXPECT_FALSE(GetModifierToggle(1));
}

TEST_F(ModifierPaletteTest, TheStoredOpenStateDecidesTheNextStart) {
  // The result is true although nothing opens, so it does not tell whether the palette is open.
  EXPECT_TRUE(OpenModifierPaletteAtStart());
  EXPECT_FALSE(IsModifierPaletteOpen()) << "never opened: stays closed";
  ToggleModifierPalette();  // the menu command opens it
  EXPECT_TRUE(IsModifierPaletteOpen());
  EXPECT_EQ(Stored(), 1);
  ToggleModifierPalette();  // and closes it
  EXPECT_FALSE(IsModifierPaletteOpen());
  EXPECT_EQ(Stored(), 0);
  // Two toggles give exactly two entries, on then off; the start call before them added none.
  EXPECT_EQ(gChecks, (std::vector<std::pair<int32_t, bool>>{{127, true}, {127, false}}));
  OpenModifierPaletteAtStart();
  EXPECT_FALSE(IsModifierPaletteOpen());

  // Quitting with it open closes the window without the command: 1 stays, and it opens again.
  ASSERT_TRUE(OpenModifierPalette());
  CloseSlotWindow(kModifierPaletteWindow);
  EXPECT_FALSE(IsModifierPaletteOpen());
  EXPECT_EQ(Stored(), 1);
  OpenModifierPaletteAtStart();
  EXPECT_TRUE(IsModifierPaletteOpen());
  int32_t flags1 = 0, flags2 = 0;
  ZMKXGetResizeFlags(GetWindowOfNumber(kModifierPaletteWindow), &flags1, &flags2);
  EXPECT_EQ(flags1, kModifierPaletteResize1);
  EXPECT_EQ(flags2, kModifierPaletteResize2);
  EXPECT_TRUE(ZMKXGetToolbarMode(GetWindowOfNumber(kModifierPaletteWindow)));
}

TEST_F(ModifierPaletteTest, SwappedLabelsKeepEachToggleItsKey) {
  ASSERT_TRUE(OpenModifierPalette());
  EXPECT_EQ(Title(1), "Shift");
  EXPECT_EQ(Title(2), "Command");
  EXPECT_EQ(Title(3), "Option");
  Hit(2);
  gPrefs0 = 1;
  RebuildModifierPaletteItems();
  EXPECT_EQ(Title(1), "Shift");
  EXPECT_EQ(Title(2), "Option");
  EXPECT_EQ(Title(3), "Command");
  EXPECT_EQ(Read(), (Reading{false, true, false, false, false})) << "item 2 is still the command toggle";
  // Item 3 now reads "Command" yet still sets option: the item number decides the key, not the
  // caption.
  Hit(3);
  EXPECT_TRUE(Read().option);
}

TEST_F(ModifierPaletteTest, ItemsTakeTheirPictures) {
  struct Case {
    int16_t item, state, picture;
  };
  // The on state is the off picture plus 100, as 19061 and 19161 for item 4. Items 5 and 0 have no
  // picture and give 0.
  const Case cases[] = {{1, 0, 19060}, {3, 1, 19160}, {4, 0, 19061}, {4, 1, 19161}, {5, 0, 0}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ModifierItemPicture(c.item, c.state), c.picture) << c.item;
  // Every face the palette asks for is among the program's pictures.
  const int16_t images = openresfile((std::string(KV_LANGUAGE_FILE).substr(0, std::string(KV_LANGUAGE_FILE).rfind('/')) +
                                      "/images.rsc").c_str(), fsRdPerm);
  ASSERT_GT(images, 0);
  for (int16_t id : {19060, 19160, 19061, 19161}) {
    // Get1Resource searches just the current file, so a picture in another open file cannot
    // satisfy the check.
    UseResFile(images);
    EXPECT_NE(Get1Resource(FourCC("PICT"), id), nullptr) << id;
  }
  CloseResFile(images);
}

TEST_F(ModifierPaletteTest, TheKeyQueriesReadTheTogglesOnlyWhileThePaletteIsOpen) {
  // Kept in item order, so queries[k - 1] belongs to toggle k.
  bool (*const queries[])() = {ModShiftOn, ModCmdOn, ModOptionOn, ModControlOn};
  for (auto q : queries) EXPECT_FALSE(q());
  ASSERT_TRUE(OpenModifierPalette());
  for (int16_t item = 1; item <= 4; ++item) {
    Hit(item);
    for (int16_t k = 1; k <= 4; ++k) EXPECT_EQ(queries[k - 1](), k == item) << item << " " << k;
    Hit(item);
  }
  for (int16_t item = 1; item <= 4; ++item) Hit(item);  // all on, then closed
  for (auto q : queries) EXPECT_TRUE(q());
  CloseModifierPalette();
  for (auto q : queries) EXPECT_FALSE(q());
}

TEST_F(ModifierPaletteTest, ThePaletteDocksLeftOfTheTrashPaletteAsTallAsIt) {
  // Rect order is top, left, bottom, right: 300 tall and 60 wide.
  const Rect bounds{120, 400, 420, 460};  // window 8's content
  WindowPtr trash = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, reinterpret_cast<WindowPtr>(-1),
                               false, 0);
  ASSERT_NE(trash, nullptr);
  gWindowTable[kTrashPaletteWindow].window = trash;
  auto box = [](RgnHandle r) { return (**r).rgnBBox; };
  auto check = [&](const char* when) {
    WindowPtr palette = GetWindowOfNumber(kModifierPaletteWindow);
    ASSERT_NE(palette, nullptr);
    // The palette's outer frame meets the other window's content edge, while its height comes from
    // that window's outer frame. After the move to 600, 200 its right edge is 600 and its top 200.
    const Rect frame = box(palette->strucRgn), origin = box(trash->contRgn), trashFrame = box(trash->strucRgn);
    EXPECT_EQ(frame.right, origin.left) << when;
    EXPECT_EQ(frame.top, origin.top) << when;
    EXPECT_EQ(frame.bottom - frame.top, trashFrame.bottom - trashFrame.top) << when;
  };
  // The palette is made in native-window mode, where showing it keeps the place it was given
  // (drawn windows are placed again as they are shown).
  ZMKXSetNativeModeForTests(true);
  // The result is held so native mode is switched off before the assertion can leave the test.
  const bool opened = OpenModifierPalette();
  ZMKXSetNativeModeForTests(false);
  ASSERT_TRUE(opened);
  const Rect content = box(GetWindowOfNumber(kModifierPaletteWindow)->contRgn);
  check("made");
  MoveWindow(trash, 600, 200, false);
  SizeWindow(trash, 60, 150, true);
  DockModifierPalette();
  check("docked again");
  const Rect now = box(GetWindowOfNumber(kModifierPaletteWindow)->contRgn);
  EXPECT_EQ(now.right - now.left, content.right - content.left) << "its own width";
  gWindowTable[kTrashPaletteWindow].window = nullptr;
  DockModifierPalette();  // without window 8: stays
  EXPECT_EQ(box(GetWindowOfNumber(kModifierPaletteWindow)->contRgn).left, now.left);
  DisposeWindow(trash);
}

TEST_F(ModifierPaletteTest, CaptionsTakeTheCaptionFontAndSwapWithThePreferenceKeepingTheToggles) {
  ScratchResFile prompt("modifier_prompt.rsc");
  prompt.Add("fntr", kModifierCaptionFont, {3, 0, 14, 0});
  const int16_t savedPrompt = refnums.promptRefNum;
  // Set before opening, because the captions are expected to carry font 3 and size 14 as soon as
  // the palette is up.
  refnums.promptRefNum = prompt.Ref();
  ASSERT_TRUE(OpenModifierPalette());
  for (int16_t item = 1; item <= 3; ++item) {
    const DlogItemRec* r = TKItemRec(kModifierPaletteWindow, item);
    ASSERT_NE(r, nullptr);
    const int16_t font = r->data.textPictCOCO.style.font, size = r->data.textPictCOCO.style.size;
    EXPECT_EQ(font, 3) << item;
    EXPECT_EQ(size, 14) << item;
  }
  Hit(3);
  gPrefs0 = 1;
  SetModifierPaletteCaptions();
  EXPECT_EQ(Title(2), "Option");
  EXPECT_EQ(Title(3), "Command");
  EXPECT_TRUE(ModOptionOn()) << "the option toggle stays on under its new caption";
  EXPECT_FALSE(ModCmdOn());
  gPrefs0 = 0;
  SetModifierPaletteCaptions();
  EXPECT_EQ(Title(2), "Command");
  EXPECT_EQ(Title(3), "Option");
  EXPECT_TRUE(ModOptionOn());
  // Put back here because the prompt scratch file is destroyed when the test body ends, before
  // TearDown restores refnums.
  refnums.promptRefNum = savedPrompt;
}

}  // namespace
