/*
 * Fills the transfer window (43) and the settings window (44), and moves protocol settings between
 * window 44's items and a ProtocolRecord. The tables kChoices and kTextItems tie record fields to
 * items, and the set-up, reading and showing code share them. WireCommSettingsWindow installs the
 * hooks through which the rest of the program gets here, converting to and from CommProtocolRec on
 * the way. Both windows use one protocol table, which a set-up opens only when the other window is
 * closed. Each set-up expects its window to exist already.
 */
#include "app/comm_settings_window.h"

#include "app/comm_protocols.h"
#include "app/event_pending.h"
#include "app/utility_windows.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "plugins/script/dialogs_tour.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <string>

namespace {

constexpr int16_t kW = kCommSettingsWindow;

// The radio groups by their first and last items, in the record's order of choices: baud rate,
// parity, data bits, stop bits, handshake, line end, port.
struct ChoiceGroup {
  int16_t first, last;
};
// A stored choice is the distance of the chosen item from the group's first: with items 19 to 21,
// item 21 is parity 2. The position in this list is also the index that Choice and SetChoice
// switch on, so the three must keep the same order.
constexpr ChoiceGroup kChoices[] = {{6, 16}, {19, 21}, {24, 25}, {28, 30}, {33, 36}, {39, 44}, {57, 60}};

// The record is packed: its fields are copied by value, never reached through a pointer.
int32_t Choice(const NCTransfer::ProtocolRecord& r, size_t i) {
  switch (i) {
    case 0: return r.baud;
    case 1: return r.parity;
    case 2: return r.dataBits;
    case 3: return r.stopBits;
    case 4: return r.handshake;
    case 5: return r.lineEndKind;
    default: return r.port;
  }
}
void SetChoice(NCTransfer::ProtocolRecord& r, size_t i, int32_t v) {
  switch (i) {
    case 0: r.baud = v; break;
    case 1: r.parity = v; break;
    case 2: r.dataBits = v; break;
    case 3: r.stopBits = v; break;
    case 4: r.handshake = v; break;
    case 5: r.lineEndKind = v; break;
    default: r.port = v; break;
  }
}

// The line-end, start and end strings (25 bytes each, zero-terminated).
constexpr int16_t kTextItems[] = {45, 49, 51};
// Indexes follow kTextItems. Characters need no alignment, so unlike the integer fields these may
// be reached by pointer; the pointer is good only as long as the record.
char* TextField(NCTransfer::ProtocolRecord& r, size_t i) {
  return i == 0 ? r.lineEnd : i == 1 ? r.startString : r.endString;
}
const char* TextField(const NCTransfer::ProtocolRecord& r, size_t i) {
  return i == 0 ? r.lineEnd : i == 1 ? r.startString : r.endString;
}
constexpr size_t kTextSize = sizeof(NCTransfer::ProtocolRecord::lineEnd);

constexpr int16_t kLineDelayItem = 63;
constexpr int16_t kCharDelayItem = 67;

std::string ItemText(int16_t item) {
  char text[256] = {};
  TKGetItemText(kW, item, text);
  return text;
}

constexpr int16_t kTransferWindow = 43;
constexpr int16_t kTransferProtocolMenu = 14, kSettingsProtocolMenu = 15;
constexpr int16_t kTransferTexts = 0, kSendTitle = 14;

bool Open(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// The table stays open while either window shows it; the session's preferences usually opened
// it already.
void OpenProtocolFile() {
  if (NCTransfer::ProtocolTableIsOpen()) return;
  // LoadProtocolTable is the fallback, called only when the table cannot be opened.
  if (!NCTransfer::OpenProtocolTable()) NCTransfer::LoadProtocolTable();
}

void StaticFitted(int16_t window, int16_t item) {
  TKInitStaticText(true, window, item, 0);
  FitItemToText(window, item);
}

// Preferences > Communications... (command 33 of menu 16).
constexpr int32_t kCommPrefsCommand = 33;
bool CommPrefsMenuCommand(const char* name, int32_t command) {
  // The null test has to come before strcmp. Any other command returns false with nothing opened.
  if (!name || std::strcmp(name, "MenuCommand") != 0 || command != kCommPrefsCommand) return false;
  OpenComSetUpWindow();
  return true;
}

void ShowInFront(int16_t window) {
  ShowWindowSlot(window, true);
  SelectWindowSlot(window, 1);
}

}  // namespace

int32_t FillProtocolPopUp(int16_t window, int16_t item, int16_t menuId, int16_t selected) {
  DlogItemRec* r = TKItemRec(window, item);
  // The kind is tested before data.popUp is used, since those fields apply to pop-up items.
  if (!r || r->kind != kTKPopUp) return 0;
  MenuHandle menu = TKGetPopUpMenu(window, item);
  // A menu is made only when the item has none. Later calls empty and refill the same one.
  if (!menu) r->data.popUp.menu = menu = newmenu(menuId, "");
  while (CountMItems(menu) > 0) DeleteMenuItem(menu, CountMItems(menu));
  int32_t count = 0;
  NCTransfer::ForEachProtocolName([&](const std::string& name) {
    // Appended blank, then named: a name's characters are never read as menu marks.
    appendmenu(menu, " ");
    setmenuitemtext(menu, CountMItems(menu), name.c_str());
    ++count;
  });
  // With three names, 3 stays 3, while 0 and 4 become 1. Callers can therefore pass 0 for a name
  // they did not find. With no names the value is still set to 1 and the count returned is 0.
  TKSetPopUpValue(window, item, selected >= 1 && selected <= count ? selected : 1, true);
  return count;
}

bool SetUpComWindow() {
  constexpr int16_t w = kTransferWindow;
  if (!Open(w)) return false;
  // This window is already open by now, so only the other one can tell whether the table is in
  // use.
  if (!Open(kW)) OpenProtocolFile();
  TKInitItemRecords(w);
  TKInitTextButton(true, w, 1, 0);
  char title[256] = {};
  getlocalresstr(title, kTransferTexts, kSendTitle);
  TKSetItemTitle(w, 1, title);
  TKInitButton(true, w, 4, 0);
  TKInitPictureButton(true, true, w, 2, 0, 1);
  TKInitPictureButton(true, false, w, 3, 0, 1);
  TKInitPopUp(true, kTransferProtocolMenu, 1, w, 6, 0, true);
  // The item must already be a pop-up, or FillProtocolPopUp returns 0 and lists nothing.
  FillProtocolPopUp(w, 6, kTransferProtocolMenu, NCTransfer::GetDefaultProtocolIndex());
  TKInitRadio(true, 1, true, w, 8, 0);
  TKInitRadio(true, 1, false, w, 9, 0);
  for (int16_t frame : {7, 10, 12}) TKInitStaticFrame(true, w, frame, 0);
  const TransferFile& last = LastTransferFile();
  TKInitStaticText(true, w, 5, 0);
  TKSetItemTitle(w, 5, last.good && !last.name.empty() ? last.name.c_str() : " ");
  // Fitted after the title is set, so that the width follows the file name just written.
  FitItemToText(w, 5);
  TKInitStaticText(true, w, 11, 0);
  ShowInFront(w);
  return true;
}

bool SetUpComSetUpWindow() {
  if (!Open(kW)) return false;
  if (!Open(kTransferWindow)) OpenProtocolFile();
  TKInitItemRecords(kW);
  TKInitTextButton(true, kW, 4, 0);
  TKInitTextButton(true, kW, 5, 0);
  constexpr int16_t texts[][2] = {{2, 3}, {45, 46}, {49, 50}, {51, 52}};
  for (const auto& t : texts) {
    TKInitEditText(true, kW, t[0], t[1], kTKCheckAny, 0);
    TKSetItemTitle(kW, t[0], " ");
  }
  for (int16_t item : {kLineDelayItem, kCharDelayItem})
    TKInitNumericEditText(true, kW, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SetItemReal(kW, kCharDelayItem, 0);
  SetItemReal(kW, kLineDelayItem, GetItemReal(kW, kLineDelayItem));
  for (int16_t item : {53, 54, 65, 66, 18, 23, 27, 32, 38, 48, 62, 56, 70}) StaticFitted(kW, item);
  TKInitPopUp(true, kSettingsProtocolMenu, 1, kW, 1, 0, true);
  FillProtocolPopUp(kW, 1, kSettingsProtocolMenu, 1);
  // Groups are numbered from 1, so index 1, parity, is radio group 2. Turning on each first item
  // gives every group a choice even when no protocol can be shown below.
  for (size_t g = 0; g < std::size(kChoices); ++g)
    for (int16_t item = kChoices[g].first; item <= kChoices[g].last; ++item)
      TKInitRadio(true, int16_t(g + 1), item == kChoices[g].first, kW, item, 0);
  for (int16_t frame : {17, 22, 26, 31, 37, 61, 47, 55, 69}) TKInitStaticFrame(true, kW, frame, 0);
  TKSetItemVisible(kW, 6, true);
  TKSetItemVisible(kW, 16, true);
  char first[256] = {};
  TKGetPopUpEntryTextC(kW, 1, first);
  // A blank stands in when the first entry has no text. LoadProtocol still succeeds with an open
  // table, giving default settings for a name it does not hold.
  const std::string name = first[0] ? first : " ";
  CommProtocolRec rec;
  if (LoadProtocol(name, &rec)) ShowCommSettings(ProtocolFromCommRec(rec));
  // Written again because a failed load or a record refused by ShowCommSettings leaves item 2 at
  // its preset blank.
  TKSetItemTitle(kW, 2, name.c_str());
  // Follows ShowCommSettings, which may change radio 44. That radio is the last line-end choice,
  // and item 45 holds the line-end string.
  TKEnableItem(kW, 45, TKGetItemValue(kW, 44) != 0);
  ShowInFront(kW);
  // The range 0 to 32767 takes in the whole name, so typing replaces it.
  if (WindowPtr w = GetWindowOfNumber(kW); w && IsDialog(w)) SelectDialogItemText(w, 2, 0, 32767);
  return true;
}

int32_t CommDelayFromReal(double value, int32_t old) {
  // Infinities are caught here too, so they keep the old value and are not held to a limit.
  if (!std::isfinite(value)) return old;
  constexpr double lo = double(std::numeric_limits<int32_t>::min());
  constexpr double hi = double(std::numeric_limits<int32_t>::max());
  // Converting a double outside the integer's range is undefined in C++, so both limits are tested
  // before the cast. 3e9 becomes 2147483647, 12.9 becomes 12 and -0.5 becomes 0.
  if (value <= lo) return std::numeric_limits<int32_t>::min();
  if (value >= hi) return std::numeric_limits<int32_t>::max();
  return int32_t(value);  // truncated toward zero
}

// The record is both input and output: it must hold valid delays on entry, because a delay that is
// not finite keeps them. Null is ignored.
void ReadCommSettings(NCTransfer::ProtocolRecord* rec) {
  if (!rec) return;
  NCTransfer::SetProtocolName(*rec, ItemText(2));
  // Item numbers turn back into choices by subtracting the group's first item: baud item 10 gives
  // 10 - 6 = 4.
  for (size_t i = 0; i < std::size(kChoices); ++i)
    SetChoice(*rec, i, TKFirstOnItem(kW, kChoices[i].first, kChoices[i].last) - kChoices[i].first);
  for (size_t i = 0; i < std::size(kTextItems); ++i) {
    std::string text = ItemText(kTextItems[i]);
    if (text.empty()) text = " ";
    char* out = TextField(*rec, i);
    // The field is cleared first and at most 24 of its 25 bytes are copied, so it stays
    // zero-terminated. A 30-character text loses its last six.
    std::memset(out, 0, kTextSize);
    std::memcpy(out, text.data(), std::min(text.size(), kTextSize - 1));
  }
  rec->lineDelay = CommDelayFromReal(GetItemReal(kW, kLineDelayItem), rec->lineDelay);
  rec->charDelay = CommDelayFromReal(GetItemReal(kW, kCharDelayItem), rec->charDelay);
}

bool ShowCommSettings(const NCTransfer::ProtocolRecord& rec) {
  // All choices are checked before the first write, so a refused record leaves the window as it
  // was. Stop bits, items 28 to 30, allow 0 to 2; a 3 is refused.
  for (size_t i = 0; i < std::size(kChoices); ++i) {
    const int32_t v = Choice(rec, i);
    if (v < 0 || v > kChoices[i].last - kChoices[i].first) return false;
  }
  TKSetItemTitle(kW, 2, NCTransfer::ProtocolName(rec).c_str());
  // Each radio is set explicitly, on or off, so the earlier choice is cleared and one item per
  // group remains on.
  for (size_t i = 0; i < std::size(kChoices); ++i)
    for (int16_t item = kChoices[i].first; item <= kChoices[i].last; ++item)
      TKSetItemValue(kW, item, item - kChoices[i].first == Choice(rec, i) ? 1 : 0, true);
  for (size_t i = 0; i < std::size(kTextItems); ++i) {
    const char* field = TextField(rec, i);
    // The length search stops at the field's size, so a field filled without a terminating zero is
    // not read past its end.
    TKSetItemTitle(kW, kTextItems[i], std::string(field, strnlen(field, kTextSize)).c_str());
  }
  SetItemReal(kW, kLineDelayItem, rec.lineDelay);
  SetItemReal(kW, kCharDelayItem, rec.charDelay);
  return true;
}

void WireCommSettingsWindow() {
  // Each hook set is fetched, changed in part and put back, so that hooks installed by others
  // survive. Writing a fresh set would empty them.
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.readCommSettings = [](CommProtocolRec* rec) {
    // The caller's record is converted first, so ReadCommSettings finds the old delays to fall
    // back on. rec must not be null.
    NCTransfer::ProtocolRecord r = ProtocolFromCommRec(*rec);
    ReadCommSettings(&r);
    CommRecFromProtocol(r, rec);
  };
  u.showCommSettings = [](const CommProtocolRec& rec) { ShowCommSettings(ProtocolFromCommRec(rec)); };
  // After a save or a delete the pop-ups list the table again: window 44's at the name saved,
  // window 43's at the current protocol.
  u.fillProtocolPopup44 = [](const std::string& name) {
    if (!Open(kW)) return;
    // An entry of 0 means the name was not found, as after a delete, and FillProtocolPopUp then
    // chooses entry 1. Should a name occur twice, the first one counts.
    int16_t entry = 0, k = 0;
    NCTransfer::ForEachProtocolName([&](const std::string& n) {
      ++k;
      if (entry == 0 && n == name) entry = k;
    });
    FillProtocolPopUp(kW, 1, kSettingsProtocolMenu, entry);
  };
  u.fillProtocolPopup43 = [] {
    // The default index is read at each call, so the pop-up follows a change made since the window
    // opened.
    if (Open(kTransferWindow))
      FillProtocolPopUp(kTransferWindow, 6, kTransferProtocolMenu, NCTransfer::GetDefaultProtocolIndex());
  };
  SetUtilityWindowHooks(u);
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.setUpComWindow = [] { SetUpComWindow(); };
  open.setUpComSetUpWindow = [] { SetUpComSetUpWindow(); };
  SetWindowOpenCommandHooks(open);
  RegisterMenuCommandHandler(CommPrefsMenuCommand);
  // The last of windows 43 and 44 to close writes the protocols back (the close table asks
  // whether the other one is still open).
  WindowTableHooks table = GetWindowTableHooks();
  // The public CloseProtocolFile goes through gHooks when called, so the protocol hooks may be
  // installed before or after this wiring.
  table.closeProtocolFile = CloseProtocolFile;
  SetWindowTableHooks(table);
  RegisterTourStep("CommunicationDialog", [](int32_t) { OpenComWindow(); });
}
