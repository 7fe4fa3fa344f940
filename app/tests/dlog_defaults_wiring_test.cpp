// The dialogs' defaults records through the toolkit's registry: test dialogs made from small
// 'DLOG'/'DITL' resources carry each record's item numbers and kinds; a first show writes the
// factory record, a store reads the items back into it, and the next opening shows them.
#include "app/tests/dialog_typing.h"
#include "app/dlog_defaults_wiring.h"

#include "app/startup_hooks.h"
#include "display/opengl/pre_select.h"
#include "document/defaults/dlog_records.h"
#include "document/partio/defaults_store.h"
#include "document/tests/defaults/dlog_records_expected.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/key_pref.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cadpalette/construction_windows.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using dlogrec_expect::RealAt;

constexpr int16_t kPopUpMenu = 600;

// An item of a test dialog: 'R' a numeric edit field, 'C' a check, 'O' a radio of group 1,
// 'Q' a radio of group 2, 'P' a pop-up, 'G' a state button.
struct Item {
  int16_t number;
  char kind;
};

// A field of a record as the dialog meets it, written from the records' description:
// 'R' real of item, 'C' switch of item (width bytes), 'P' item with its opposite partner,
// 'O' radio group (radios, values), 'W' whole number of item.
struct Bind {
  char kind;
  int offset;
  int16_t item = 0;
  int width = 1;
  int16_t partner = 0;
  std::vector<std::pair<int16_t, int32_t>> radios = {};
};

struct Case {
  int16_t id;
  std::vector<Bind> binds;
};

Bind R(int off, int16_t item) { return {'R', off, item}; }
Bind C(int off, int16_t item, int width = 1) { return {'C', off, item, width}; }
Bind P(int off, int16_t item, int16_t partner, int width) { return {'P', off, item, width, partner}; }
Bind O(int off, int width, std::vector<std::pair<int16_t, int32_t>> radios) {
  return {'O', off, 0, width, 0, std::move(radios)};
}
Bind W(int off, int16_t item) { return {'W', off, item, 2}; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> c = {
      {16, {O(0, 4, {{2, 1}}), R(4, 4), R(12, 6), R(20, 8), R(28, 10)}},
      {23, {R(0, 28)}},
      {27, {R(0, 8), R(8, 9), R(16, 23), R(24, 7), R(32, 5), R(40, 6), R(48, 21), C(56, 22)}},
      {28, {R(0, 5), R(8, 3), R(16, 9), R(24, 11), R(32, 17), R(40, 15), R(48, 13), R(56, 7), R(64, 19), C(72, 34)}},
      {31, {R(0, 2), O(8, 2, {{4, 4}, {5, 5}, {6, 6}, {7, 7}, {3, 3}, {11, 11}, {12, 12}})}},
      {32, {R(0, 2)}},
      {33, {C(0, 2), C(1, 4), C(2, 6), R(3, 3), R(11, 5), R(19, 7), C(27, 8)}},
      {34, {R(0, 2), R(8, 4), P(24, 6, 7, 4), R(28, 8), C(36, 10)}},
      {35, {R(0, 2), C(8, 6), C(9, 7)}},
      {36, {R(0, 2), R(8, 4), R(16, 6), C(24, 8)}},
      {37, {R(0, 2), R(8, 4), R(16, 6)}},
      {45, {R(0, 8), O(8, 4, {{3, 0}, {4, 1}, {5, 2}, {6, 3}})}},
      {82, {O(0, 4, {{2, 0}, {3, 1}, {4, 2}}), C(4, 14), C(5, 16), C(6, 5), R(7, 8), R(15, 11)}},
      {83, {R(0, 2)}},
      {88, {P(0, 1, 2, 1), C(2, 17)}},
      {97, {C(4, 20), R(5, 18), R(13, 8), R(21, 11), R(29, 15), R(37, 2), R(45, 5)}},
      {98, {C(0, 22), R(1, 20), R(9, 10), R(17, 13), R(25, 17), C(33, 6), R(34, 8), W(42, 3)}},
      {99, {O(0, 4, {{3, 0}, {4, 1}, {5, 2}}), C(4, 9), R(5, 7)}},
      {107, {O(0, 4, {{2, 1}, {3, 2}, {5, 3}, {4, 4}}), R(4, 9), R(12, 12), R(20, 6)}},
      {108, {R(0, 2), R(8, 5), R(16, 8), R(24, 11)}},
      {109, {R(0, 2), R(8, 5), R(16, 9), C(24, 8), C(25, 11)}},
      {110, {P(0, 2, 3, 1), R(1, 4), R(9, 7)}},
      {118, {R(0, 5), R(8, 11), R(16, 17), R(24, 2), R(32, 8), R(40, 14)}},
      {121, {C(0, 5), C(1, 6), C(2, 4), C(5, 8), C(8, 11), C(9, 12), C(10, 14), C(11, 15), C(15, 19),
             C(16, 18, 2), C(19, 23)}},
      {125, {C(0, 2)}},
  };
  return c;
}

// The dialog's items for a case: reals, checks and radios as bound, the rest static texts.
std::vector<Item> ItemsOf(const Case& c) {
  std::vector<Item> items;
  for (const Bind& b : c.binds) {
    switch (b.kind) {
      case 'R':
      case 'W': items.push_back({b.item, 'R'}); break;
      case 'C': items.push_back({b.item, 'C'}); break;
      case 'P':
        items.push_back({b.item, 'Q'});
        items.push_back({b.partner, 'Q'});
        break;
      case 'O':
        for (const auto& [radio, value] : b.radios) items.push_back({radio, 'O'});
        break;
    }
  }
  if (c.id == 99) items.push_back({10, 'P'}), items.push_back({6, 'R'});
  if (c.id == 121) items.push_back({20, 'C'}), items.push_back({7, 'G'}), items.push_back({9, 'G'});
  return items;
}

int64_t Field(const std::vector<uint8_t>& b, int off, int width) {
  int64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[size_t(off + i)];
  if (width == 2) return int16_t(v);
  if (width == 4) return int32_t(v);
  return v;
}

class DlogDefaultsWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ClearWindowTable();
    char tmpl[] = "/tmp/kv_dlgrec_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    defaults_ = Make("sysdef.rsc");
    user_ = Make("user_prefs.rsc");
    res_ = Make("dialogs.rsc");
    MenuRecord m;
    m.menuID = kPopUpMenu;
    m.title = "Degree";
    for (int i = 1; i <= 5; ++i) m.items.push_back({"Entry " + std::to_string(i)});
    Add(res_, "MENU", kPopUpMenu, EncodeMenu(m));
    refnums.defaultRefNum = defaults_;
    refnums.userDefaultsRefNum = user_;
    refnums.flavorRefNum = res_;
    SetPartUnits(true);
    SetPaletteState(kPaletteResting);
    savedKeys_ = GetModifierKeyHooks();
    ClearDlogDefaultsRegistry();
    FlushDefaults();
    WireDlogDefaults();
  }
  void TearDown() override {
    for (int16_t w = 0; w < kNoWindow; ++w) Close(w);
    ClearWindowTable();
    ClearDlogDefaultsRegistry();
    UnregisterAppStep("ShowDlogDefaults88");
    SetModifierKeyHooks(savedKeys_);
    SetDlogRecordStateHooks({});
    SetPaletteState(kPaletteResting);
    FlushDefaults();
    SetPartUnits(true);
    EnablePreSelect(false);
    MarskSetKeyPref(0);
    refnums.defaultRefNum = refnums.userDefaultsRefNum = refnums.flavorRefNum = -1;
    for (int16_t f : {defaults_, user_, res_})
      if (f > 0) CloseResFile(f);
    InitMenus();
    InitWindows();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int16_t Make(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    return ref;
  }
  static void Add(int16_t file, const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    ASSERT_EQ(AddResToFile(h, file, FourCC(type), id, ""), noErr);
  }
  // A dialog of window number w holding these items (others up to the highest are static texts).
  void Open(int16_t w, const std::vector<Item>& items) {
    int16_t last = 2;
    std::map<int16_t, char> kinds;
    for (const Item& i : items) {
      kinds[i.number] = i.kind;
      last = std::max(last, i.number);
    }
    DitlRecord d;
    for (int16_t n = 1; n <= last; ++n) {
      const int16_t top = int16_t(4 + 18 * ((n - 1) % 16)), left = int16_t(4 + 120 * ((n - 1) / 16));
      const RecRect box{top, left, int16_t(top + 16), int16_t(left + 110)};
      const auto k = kinds.find(n);
      const char kind = k == kinds.end() ? 'T' : k->second;
      switch (kind) {
        case 'R': d.items.push_back({0, box, editText, "0"}); break;
        case 'C': d.items.push_back({0, box, uint8_t(ctrlItem + chkCtrl), "Check"}); break;
        case 'O':
        case 'Q': d.items.push_back({0, box, uint8_t(ctrlItem + radCtrl), "Radio"}); break;
        default: d.items.push_back({0, box, userItem, ""}); break;
      }
    }
    const int16_t dlogId = int16_t(3000 + w);
    DlogRecord dlog;
    dlog.bounds = {40, 40, 340, 560};
    dlog.procID = 0;
    dlog.visible = true;
    dlog.itemsID = dlogId;
    dlog.title = "Defaults";
    if (!Get1ResInFile(res_, FourCC("DLOG"), dlogId, false)) {
      Add(res_, "DLOG", dlogId, EncodeDlog(dlog));
      Add(res_, "DITL", dlogId, EncodeDitl(d));
    }
    UseResFile(res_);
    DialogPtr dialog = GetNewDialog(dlogId, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(dialog, nullptr);
    gWindowTable[w].window = dialog;
    gWindowTable[w].resourceId = dlogId;
    TKInitItemRecords(w);
    for (const auto& [n, kind] : kinds) {
      switch (kind) {
        case 'R': TKInitNumericEditText(true, w, n, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr); break;
        case 'C': TKInitCheck(true, 0, w, n, 0); break;
        case 'O': TKInitRadio(true, 1, false, w, n, 0); break;
        case 'Q': TKInitRadio(true, 2, false, w, n, 0); break;
        case 'P': TKInitPopUp(true, kPopUpMenu, 1, w, n, 0, false); break;
        case 'G': TKInitGenButton(w, n, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr); break;
      }
    }
  }
  static void Close(int16_t w) {
    WindowSlotRec* s = WindowSlotOf(w);
    if (!s || !s->window) return;
    TKCloseDialog(w);
    if (s->itemRecords) DisposeHandle(s->itemRecords);
    s->itemRecords = nullptr;
    s->window = nullptr;
  }
  std::vector<uint8_t> Stored(int16_t id, bool user = false, ResType type = FourCC("EngV")) const {
    Handle h = nullptr;
    if (GetResFromFile(user ? user_ : defaults_, type, id, true, &h) != noErr || !h || !*h) return {};
    return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
  }
  // Key presses into an edit item, as the dialog takes them from the event queue.
  static void TypeInto(int16_t w, int16_t item, const std::string& text) {
    SelectWindow(GetWindowOfNumber(w));
    TypeIntoDialogItem(w, item, text);
  }
  // Through the registry; the procedures directly for the windows whose owners register theirs.
  static bool Theirs(int16_t w) { return w == 51 || (w >= 31 && w <= 36); }
  static void Show(int16_t w) { Theirs(w) ? ShowDlogRecord(w) : ShowDlogDefaults(w); }
  static void Store(int16_t w) { Theirs(w) ? StoreDlogRecord(w) : ChangedDefaults(w); }
  static bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }
  static void Check(int16_t w, int16_t item, bool on) { TKSetItemValue(w, item, on ? 1 : 0, true); }

  std::string dir_;
  int16_t defaults_ = -1, user_ = -1, res_ = -1;
  ModifierKeyHooks savedKeys_;
};

// The first show of every record writes its factory bytes, under its name and type, into the
// fresh defaults file (or user defaults file); a second show changes nothing.
TEST_F(DlogDefaultsWiringTest, FirstShowWritesEveryRecordsFactoryBytes) {
  for (bool inches : {true, false}) {
    SetPartUnits(inches);
    for (const dlogrec_expect::Expected& e : dlogrec_expect::Records()) {
      SCOPED_TRACE(std::to_string(e.id) + (inches ? " inch" : " metric"));
      EXPECT_EQ(HasDlogDefaults(e.id), !Theirs(e.id));
      Show(e.id);
      const ResType type = e.pair && !inches ? FourCC("MetV") : FourCC("EngV");
      EXPECT_EQ(Stored(e.id, e.user, type), dlogrec_expect::FactoryBytes(e, inches));
      Show(e.id);
      EXPECT_EQ(Stored(e.id, e.user, type), dlogrec_expect::FactoryBytes(e, inches));
    }
  }
}

// Per record: the items changed from what the first show set, stored at close, read back byte
// for byte, and shown again by the next opening.
TEST_F(DlogDefaultsWiringTest, EachRecordRoundTripsThroughItsItems) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.id);
    const dlogrec_expect::Expected* e = nullptr;
    for (const auto& x : dlogrec_expect::Records())
      if (x.id == c.id) e = &x;
    ASSERT_NE(e, nullptr);
    Open(c.id, ItemsOf(c));
    Show(c.id);
    const std::vector<uint8_t> factory = dlogrec_expect::FactoryBytes(*e, true);
    ASSERT_EQ(Stored(c.id, e->user), factory);
    std::vector<uint8_t> want = factory;
    // What the show set, then new values into the items.
    for (const Bind& b : c.binds) {
      switch (b.kind) {
        case 'R': {
          EXPECT_EQ(GetItemReal(c.id, b.item), RealAt(factory, size_t(b.offset))) << "item " << b.item;
          const double v = 1.25 + b.offset;
          SetItemRealValue(c.id, b.item, v);
          std::memcpy(&want[size_t(b.offset)], &v, 8);
          break;
        }
        case 'W':
          EXPECT_EQ(GetItemReal(c.id, b.item), double(Field(factory, b.offset, 2)));
          SetItemRealValue(c.id, b.item, 7.75);
          want[size_t(b.offset)] = 7, want[size_t(b.offset) + 1] = 0;
          break;
        case 'C':
        case 'P': {
          const bool was = Field(factory, b.offset, b.width) != 0;
          EXPECT_EQ(On(c.id, b.item), was) << "item " << b.item;
          if (b.kind == 'P') EXPECT_EQ(On(c.id, b.partner), !was) << "item " << b.partner;
          Check(c.id, b.item, !was);
          if (b.kind == 'P') Check(c.id, b.partner, was);
          for (int i = 0; i < b.width; ++i) want[size_t(b.offset + i)] = i == 0 && !was ? 1 : 0;
          break;
        }
        case 'O': {
          const int32_t was = int32_t(Field(factory, b.offset, b.width));
          for (const auto& [radio, value] : b.radios) EXPECT_EQ(On(c.id, radio), value == was) << "radio " << radio;
          // The last radio of the list on, the others off.
          const auto& [radio, value] = b.radios.back();
          for (const auto& r : b.radios) Check(c.id, r.first, r.first == radio);
          for (int i = 0; i < b.width; ++i) want[size_t(b.offset + i)] = uint8_t(uint32_t(value) >> (8 * i));
          break;
        }
      }
    }
    Store(c.id);
    EXPECT_EQ(Stored(c.id, e->user), want);
    Close(c.id);

    Open(c.id, ItemsOf(c));
    Show(c.id);
    for (const Bind& b : c.binds) {
      if (b.kind == 'R') EXPECT_EQ(GetItemReal(c.id, b.item), RealAt(want, size_t(b.offset))) << b.item;
      if (b.kind == 'W') EXPECT_EQ(GetItemReal(c.id, b.item), 7.0);
      if (b.kind == 'C' || b.kind == 'P') EXPECT_EQ(On(c.id, b.item), want[size_t(b.offset)] != 0) << b.item;
      if (b.kind == 'O')
        for (const auto& r : b.radios) EXPECT_EQ(On(c.id, r.first), r.first == b.radios.back().first) << r.first;
    }
    Close(c.id);
  }
}

TEST_F(DlogDefaultsWiringTest, SortDialogStoresItsRadioAsTheItemNumberMinusTwo) {
  const std::vector<Item> items = {{2, 'O'}, {3, 'O'}, {4, 'O'}, {5, 'C'}, {8, 'R'}, {11, 'R'}, {14, 'C'}, {16, 'C'}};
  Open(82, items);
  ShowDlogDefaults(82);
  Check(82, 2, false);
  Check(82, 3, true);
  ChangedDefaults(82);
  EXPECT_EQ(Stored(82)[0], 1);
  Close(82);
  Open(82, items);
  Check(82, 2, true);
  ShowDlogDefaults(82);
  EXPECT_FALSE(On(82, 2));
  EXPECT_TRUE(On(82, 3));
  EXPECT_FALSE(On(82, 4));
  // No radio on: the stored choice stays.
  for (int16_t r : {2, 3, 4}) Check(82, r, false);
  ChangedDefaults(82);
  EXPECT_EQ(Stored(82)[0], 1);
}

TEST_F(DlogDefaultsWiringTest, ConstructionDialogStoresOnlyTheCurrentMethodsFields) {
  std::vector<Item> items;
  for (int16_t n : {5, 7, 9, 11, 13, 31, 34, 37, 41, 44, 47, 51, 54, 57}) items.push_back({n, 'R'});
  items.push_back({22, 'Q'});
  items.push_back({23, 'Q'});
  Open(11, items);
  SetPaletteState(0);
  ShowDlogDefaults(11);
  const std::vector<uint8_t> before = Stored(11);
  ASSERT_EQ(before.size(), 129u);
  for (int16_t n : {5, 7, 9, 11, 13, 31, 34, 37}) SetItemRealValue(11, n, 40 + n);
  SetPaletteState(11);
  ChangedDefaults(11);
  std::vector<uint8_t> want = before;
  const double v = 47;
  std::memcpy(&want[32], &v, 8);
  EXPECT_EQ(Stored(11), want);
  // Method 22 shows the fields of 23 and stores nothing.
  SetPaletteState(22);
  ShowDlogDefaults(11);
  EXPECT_EQ(GetItemReal(11, 57), 2.0);  // +121
  EXPECT_EQ(GetItemReal(11, 41), 1.0);  // +81
  SetItemRealValue(11, 31, 99);
  ChangedDefaults(11);
  EXPECT_EQ(Stored(11), want);
  // Method 14: check 22 and its partner 23.
  SetPaletteState(14);
  ShowDlogDefaults(11);
  EXPECT_TRUE(On(11, 22));
  EXPECT_FALSE(On(11, 23));
  Check(11, 22, false);
  Check(11, 23, true);
  ChangedDefaults(11);
  EXPECT_EQ(Stored(11)[56], 0);
}

TEST_F(DlogDefaultsWiringTest, ClosedWindowsStoreNothingAndDisabledMaterialItemKeepsItsValue) {
  Open(35, {{2, 'R'}, {6, 'C'}, {7, 'C'}});
  Show(35);
  SetItemRealValue(35, 2, 4.0);
  Close(35);
  const std::vector<uint8_t> before = Stored(35);
  Store(35);
  EXPECT_EQ(Stored(35), before);

  Open(23, {{28, 'R'}});
  ShowDlogDefaults(23);
  SetItemRealValue(23, 28, 3.0);
  TKEnableItem(23, 28, false);
  ChangedDefaults(23);
  EXPECT_EQ(RealAt(Stored(23), 0), 0.5);
  TKEnableItem(23, 28, true);
  ChangedDefaults(23);
  EXPECT_EQ(RealAt(Stored(23), 0), 3.0);

  // A missing record is not made by a store.
  Open(36, {{2, 'R'}, {4, 'R'}, {6, 'R'}, {8, 'C'}});
  ChangedDefaults(36);
  EXPECT_TRUE(Stored(36).empty());
}

// A short record is grown before the items are written into it; an out-of-range whole number is
// clamped, never wrapped.
TEST_F(DlogDefaultsWiringTest, ShortRecordsAndOutOfRangeWholeNumbersAreStoredSoundly) {
  Add(defaults_, "EngV", 98, {1, 2, 3});
  const std::vector<Item> items = {{3, 'R'}, {6, 'C'}, {8, 'R'}, {10, 'R'}, {13, 'R'}, {17, 'R'}, {20, 'R'}, {22, 'C'}};
  Open(98, items);
  ChangedDefaults(98);  // grown, then written: no write past the three stored bytes
  std::vector<uint8_t> b = Stored(98);
  ASSERT_EQ(b.size(), 44u);
  SetItemRealValue(98, 3, 1e6);
  ChangedDefaults(98);
  b = Stored(98);
  EXPECT_EQ(Field(b, 42, 2), 32767);
  SetItemRealValue(98, 3, -1e6);
  ChangedDefaults(98);
  EXPECT_EQ(Field(Stored(98), 42, 2), -32768);
  // A record of the right id under another name is used as it stands.
  Add(defaults_, "EngV", 35, std::vector<uint8_t>(10, 0));
  Open(35, {{2, 'R'}, {6, 'C'}, {7, 'C'}});
  Show(35);
  SetItemRealValue(35, 2, 3.5);
  Store(35);
  EXPECT_EQ(RealAt(Stored(35), 0), 3.5);
}

TEST_F(DlogDefaultsWiringTest, ShapeOffsetItemsAreCopiedAsEditedAndMarkedAtClose) {
  Open(103, {{2, 'R'}, {5, 'R'}, {8, 'C'}});
  ShowDlogDefaults(103);
  FlushDefaults();
  SetItemRealValue(103, 5, 0.25);
  Check(103, 8, true);
  StoreShapeOffsetItem(5);
  StoreShapeOffsetItem(8);
  EXPECT_EQ(RealAt(Stored(103), 8), 0.25);
  EXPECT_EQ(Stored(103)[16], 1);
  EXPECT_EQ(CountPendingDefaultsMarks(), 0);
  SetItemRealValue(103, 2, 9.0);  // not copied: only the close marks
  ChangedDefaults(103);
  EXPECT_EQ(RealAt(Stored(103), 0), 0.5);
  EXPECT_EQ(CountPendingDefaultsMarks(), 1);
}

int16_t gPlayback = -1;
int32_t gFillet = -1;
int16_t gDisplayMode = -1;

TEST_F(DlogDefaultsWiringTest, ProgramStateValuesAreAppliedOnShowAndTakenOnStore) {
  DlogRecordStateHooks hooks;
  hooks.setPlaybackMode = [](int16_t m) { gPlayback = m; };
  hooks.playbackMode = [] { return int16_t(5); };
  hooks.partHasOperations = [] { return false; };
  hooks.setChamferFilletMode = [](int32_t m) { gFillet = m; };
  hooks.chamferFilletMode = [](int32_t* m) { return *m = 2, true; };
  hooks.setViewportState = [](int16_t mode, uint8_t) { gDisplayMode = mode; };
  SetDlogRecordStateHooks(hooks);

  Open(17, {});
  ShowDlogDefaults(17);
  EXPECT_EQ(gPlayback, 2);
  ChangedDefaults(17);  // no operation table: 0
  EXPECT_EQ(Field(Stored(17), 0, 2), 0);

  Open(45, {{3, 'O'}, {4, 'O'}, {5, 'O'}, {6, 'O'}, {8, 'R'}});
  ShowDlogDefaults(45);
  EXPECT_EQ(gFillet, 0);
  EXPECT_TRUE(On(45, 3));
  ChangedDefaults(45);
  EXPECT_EQ(Field(Stored(45), 8, 4), 2);

  Open(121, {{18, 'C'}, {19, 'C'}, {20, 'C'}});
  Add(defaults_, "EngV", 121, {1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1, 0, 1, 1});
  Check(121, 20, true);
  ShowDlogRecord(121);
  EXPECT_EQ(gDisplayMode, 2);
  EXPECT_TRUE(IsPreSelectEnabled());
  EXPECT_FALSE(On(121, 20));  // always shown off
  EXPECT_TRUE(On(121, 19));
}

TEST_F(DlogDefaultsWiringTest, SplineDialogShowsItsItemsByTheCurveKind) {
  const std::vector<Item> items = {{3, 'O'}, {4, 'O'}, {5, 'O'}, {6, 'R'}, {7, 'R'}, {9, 'C'}, {10, 'P'}};
  Open(99, items);
  ShowDlogDefaults(99);  // factory kind 1: the pop-up shown, entry 3
  EXPECT_TRUE(On(99, 4));
  EXPECT_TRUE(TKIsItemVisible(99, 10));
  EXPECT_EQ(TKGetPopUpValue(99, 10), 3);
  TKSetPopUpValue(99, 10, 5, false);
  Check(99, 4, false);
  Check(99, 5, true);
  ChangedDefaults(99);
  EXPECT_EQ(Field(Stored(99), 13, 4), 5);
  EXPECT_EQ(Field(Stored(99), 0, 4), 2);
  Close(99);
  Open(99, items);
  ShowDlogDefaults(99);  // kind 2: items 6, 7, 9 and the pop-up hidden
  for (int16_t i : {6, 7, 9, 10}) EXPECT_FALSE(TKIsItemVisible(99, i)) << i;
}

// The dialog preferences: radio 1 is handed to the key preference on every show (the window
// open or not) and chooses which key is the primary modifier.
TEST_F(DlogDefaultsWiringTest, DialogPrefsSetTheKeyPreferenceAndTheModifierKeys) {
  MarskSetKeyPref(1);
  ASSERT_TRUE(RunAppStep("ShowDlogDefaults88", false));  // registered at start-up
  EXPECT_FALSE(MarskGetKeyPref());
  EXPECT_EQ(Stored(88, true).size(), 8u);
  EXPECT_EQ(GetDlogPrefsByte(2), 1);  // the window-placement switch, through the modifier hook

  Open(88, {{1, 'Q'}, {2, 'Q'}, {17, 'C'}});
  ShowDlogDefaults(88);
  EXPECT_FALSE(On(88, 1));
  EXPECT_TRUE(On(88, 2));
  Check(88, 1, true);
  Check(88, 2, false);
  ChangedDefaults(88);
  Close(88);
  ShowDlogDefaults(88);
  EXPECT_TRUE(MarskGetKeyPref());
  EXPECT_EQ(GetDlogPrefsByte(0), 1);

  struct KeyCase {
    uint8_t pref;
    EventModifiers held;
    bool primary, secondary;
  } cases[] = {
      {1, cmdKey, true, false},
      {1, shiftKey, false, true},
      {0, cmdKey, false, true},
      {0, shiftKey, true, false},
  };
  for (const KeyCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.pref) + " " + std::to_string(k.held));
    std::vector<uint8_t> rec = Stored(88, true);
    rec[0] = k.pref;
    PutDlogRecord(88, rec);
    SetKeyModifiers(k.held);
    EXPECT_EQ(PrimaryModifierDown(), k.primary);
    EXPECT_EQ(SecondaryModifierDown(), k.secondary);
  }
  SetKeyModifiers(0);
}

// The scale page of the transform palette: a factor typed into item 2 is stored when the window
// closes, the next opening shows it, and a metric part keeps its own record.
TEST_F(DlogDefaultsWiringTest, ScaleFactorTypedIntoTheScalePageComesBackAtTheNextOpening) {
  const std::vector<Item> items = {{2, 'R'}, {6, 'C'}, {7, 'C'}};
  Open(35, items);
  Show(35);
  EXPECT_EQ(GetItemReal(35, 2), 1.0);
  TypeInto(35, 2, "2.5");
  Store(35);
  Close(35);
  const std::vector<uint8_t> inch = Stored(35);
  ASSERT_EQ(inch.size(), 10u);
  EXPECT_EQ(RealAt(inch, 0), 2.5);
  Handle h = Get1ResInFile(defaults_, FourCC("EngV"), 35, false);
  Str255 name = {};
  int16_t id;
  ResType type;
  GetResInfo(h, &id, &type, name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Scale.Eng");

  Open(35, items);
  SelectDialogItemText(GetWindowOfNumber(35), 2, 1, 1);  // the caret inside the field
  Show(35);
  EXPECT_EQ(GetItemReal(35, 2), 2.5);
  int16_t edit = 0, from = -1, to = -1;
  GetDialogItemSelection(GetWindowOfNumber(35), &edit, &from, &to);
  EXPECT_EQ(edit, 2);
  EXPECT_EQ(from, 0);  // the active text item selected whole
  EXPECT_EQ(to, 3);
  Close(35);

  SetPartUnits(false);
  Open(35, items);
  Show(35);
  EXPECT_EQ(GetItemReal(35, 2), 1.0);
  EXPECT_EQ(RealAt(Stored(35, false, FourCC("MetV")), 0), 1.0);
}

// The bolt circle window from the program's dialog 11 opens with the factory values of its
// record (6 holes of radius 1, 15 degrees apart, equal steps) and keeps a typed count when it
// goes.
TEST_F(DlogDefaultsWiringTest, TheBoltCircleWindowOpensWithItsDefaultsAndKeepsTheTypedCount) {
  const int16_t program = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(program, 0);
  const int16_t savedApp = refnums.appRefNum;
  refnums.appRefNum = program;
  ASSERT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  EXPECT_EQ(GetItemReal(27, 7), 6.0);
  EXPECT_EQ(GetItemReal(27, 5), 1.0);
  EXPECT_EQ(GetItemReal(27, 21), 15.0);
  EXPECT_EQ(TKGetItemValue(27, 22), 1);
  EXPECT_FALSE(TKIsItemEnabled(27, 21)) << "equal steps take no step angle";
  TKSetItemText(27, 7, "9");
  delete WindowObjectOf(kBoltCircleWindow);
  EXPECT_EQ(GetWindowOfNumber(kBoltCircleWindow), nullptr);
  EXPECT_EQ(RealAt(Stored(27), 24), 9.0);
  refnums.appRefNum = savedApp;
  CloseResFile(program);
}

}  // namespace
