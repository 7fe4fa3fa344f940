#include "app/comm_settings_window.h"

#include "app/comm_protocols.h"
#include "app/utility_windows.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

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

}  // namespace

int32_t CommDelayFromReal(double value, int32_t old) {
  if (!std::isfinite(value)) return old;
  constexpr double lo = double(std::numeric_limits<int32_t>::min());
  constexpr double hi = double(std::numeric_limits<int32_t>::max());
  if (value <= lo) return std::numeric_limits<int32_t>::min();
  if (value >= hi) return std::numeric_limits<int32_t>::max();
  return int32_t(value);  // truncated toward zero
}

void ReadCommSettings(NCTransfer::ProtocolRecord* rec) {
  if (!rec) return;
  NCTransfer::SetProtocolName(*rec, ItemText(2));
  for (size_t i = 0; i < std::size(kChoices); ++i)
    SetChoice(*rec, i, TKFirstOnItem(kW, kChoices[i].first, kChoices[i].last) - kChoices[i].first);
  for (size_t i = 0; i < std::size(kTextItems); ++i) {
    std::string text = ItemText(kTextItems[i]);
    if (text.empty()) text = " ";
    char* out = TextField(*rec, i);
    std::memset(out, 0, kTextSize);
    std::memcpy(out, text.data(), std::min(text.size(), kTextSize - 1));
  }
  rec->lineDelay = CommDelayFromReal(GetItemReal(kW, kLineDelayItem), rec->lineDelay);
  rec->charDelay = CommDelayFromReal(GetItemReal(kW, kCharDelayItem), rec->charDelay);
}

bool ShowCommSettings(const NCTransfer::ProtocolRecord& rec) {
  for (size_t i = 0; i < std::size(kChoices); ++i) {
    const int32_t v = Choice(rec, i);
    if (v < 0 || v > kChoices[i].last - kChoices[i].first) return false;
  }
  TKSetItemTitle(kW, 2, NCTransfer::ProtocolName(rec).c_str());
  for (size_t i = 0; i < std::size(kChoices); ++i)
    for (int16_t item = kChoices[i].first; item <= kChoices[i].last; ++item)
      TKSetItemValue(kW, item, item - kChoices[i].first == Choice(rec, i) ? 1 : 0, true);
  for (size_t i = 0; i < std::size(kTextItems); ++i) {
    const char* field = TextField(rec, i);
    TKSetItemTitle(kW, kTextItems[i], std::string(field, strnlen(field, kTextSize)).c_str());
  }
  SetItemReal(kW, kLineDelayItem, rec.lineDelay);
  SetItemReal(kW, kCharDelayItem, rec.charDelay);
  return true;
}

void WireCommSettingsWindow() {
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.readCommSettings = [](CommProtocolRec* rec) {
    NCTransfer::ProtocolRecord r = ProtocolFromCommRec(*rec);
    ReadCommSettings(&r);
    CommRecFromProtocol(r, rec);
  };
  u.showCommSettings = [](const CommProtocolRec& rec) { ShowCommSettings(ProtocolFromCommRec(rec)); };
  SetUtilityWindowHooks(u);
}
