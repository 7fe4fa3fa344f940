/*
 * Stores the items that plug-ins add to numbered pop-up menus, puts them into a menu before it is
 * shown and reports a choice of one to the registered callbacks. The qv_ functions that take a
 * menu number first turn refused numbers away, then pass the call to one shared manager, which
 * maps the number to a menu id and edits the list kept under that id. For one menu, appending has
 * to come before dispatching: appending records in base_count how many items the menu had of its
 * own, and dispatching subtracts that count to recognise a plug-in's item.
 */
#include "plugins/host/custom_menus.h"

#include <algorithm>
#include <cstring>

#include "platform/mac_str.h"
#include "plugins/api/api_support_checks.h"
#include "plugins/api/qv_plugin.h"

namespace {

struct NumberRow {
  int32_t number;
  int32_t menu_id;
};

// In table order; 50 ends it. 43 is listed twice, and 14/43, 15/44, 19/47 and 20/48 name the
// same menus: a scan from the start finds a number's first row, the menu keeps its last one.
constexpr NumberRow kNumberTable[] = {
    {0, 301},  {1, 303},  {2, 304},  {3, 305},  {4, 306},  {5, 307},  {6, 308},  {7, 309},  {8, 310},
    {9, 311},  {10, 312}, {11, 313}, {12, 314}, {13, 315}, {14, 316}, {15, 317}, {43, 316}, {44, 317},
    {43, 316}, {45, 340}, {46, 341}, {49, 342}, {16, 318}, {17, 328}, {18, 330}, {19, 331}, {20, 332},
    {47, 331}, {48, 332}, {21, 334}, {22, 502}, {23, 503}, {42, 302}, {50, 0},
};
constexpr int32_t kTableEnd = 50;

// Item texts are kept to what the plug-in interface's 255-byte text buffers hold with the NUL.
constexpr size_t kItemTextMax = 254;

// The length limit also bounds the read: 300 bytes of text give the first 254, and a buffer
// without a NUL among its first 254 bytes is not read beyond them.
std::string CutText(const char* text) {
  if (!text) return {};
  return std::string(text, strnlen(text, kItemTextMax));
}

// An item's index by position (0 or more), else by command id; -1 when none.
int32_t Select(const CustomAttribMenu& m, int32_t position, int32_t command) {
  // A position past the end does not fall back to the command id: with three items, position 3
  // gives -1 even if the command is in the list.
  if (position >= 0) return position < int32_t(m.items.size()) ? position : -1;
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].command == command) return int32_t(i);
  return -1;
}

}  // namespace

// Makes an entry for each listed menu id up front, so lookups succeed before a plug-in has added
// anything. Rows that share an id write to the same entry: id 316 gets number 14 first and then
// 43, so its callbacks are told 43.
CCustomAttribMenuManager::CCustomAttribMenuManager() {
  for (const NumberRow& r : kNumberTable) {
    // Stopping before the end row keeps id 0 out of the map; 0 is what MenuIdOfNumber returns for
    // a number without a menu.
    if (r.number == kTableEnd) break;
    CustomAttribMenu& m = menus_[r.menu_id];
    m.number = r.number;
    m.menu_id = r.menu_id;
    m.base_count = 0;
    m.items.clear();
  }
}

CCustomAttribMenuManager::~CCustomAttribMenuManager() = default;

int32_t CCustomAttribMenuManager::MenuIdOfNumber(int32_t number) {
  for (const NumberRow& r : kNumberTable) {
    if (r.number == kTableEnd) break;
    if (r.number == number) return r.menu_id;
  }
  return 0;
}

// Numbers 14 and 43 both lead to id 316 and so to one shared item list. The entry's number is left
// alone here, so it stays the one the constructor stored, whichever number the caller used. A map
// does not move its entries, so the pointer stays good while items change.
CustomAttribMenu* CCustomAttribMenuManager::MenuOfNumber(int32_t number) {
  const int32_t id = MenuIdOfNumber(number);
  if (id == 0) return nullptr;
  CustomAttribMenu& m = menus_[id];
  m.menu_id = id;
  return &m;
}

// The map's operator[] can insert and so cannot be used on a const manager; the lookup goes
// through find instead.
const CustomAttribMenu* CCustomAttribMenuManager::MenuOfNumber(int32_t number) const {
  const int32_t id = MenuIdOfNumber(number);
  return id == 0 ? nullptr : MenuOfId(id);
}

const CustomAttribMenu* CCustomAttribMenuManager::MenuOfId(int32_t menuId) const {
  auto it = menus_.find(menuId);
  return it == menus_.end() ? nullptr : &it->second;
}

int32_t CCustomAttribMenuManager::AddCustomMenuItem(int32_t number, int32_t position, const char* text,
                                                    int32_t command, uint8_t marked, uint8_t enabled,
                                                    int64_t userData) {
  CustomAttribMenu* m = MenuOfNumber(number);
  if (!m) return -1;
  CustomAttribMenuItem item{CutText(text), command, marked, enabled, userData};
  // With items A and B, position 1 gives A, new, B, while 2 or -1 puts the new item last. The sign
  // is tested first because a negative value cast to size_t would become a huge one.
  if (position < 0 || size_t(position) >= m->items.size())
    m->items.push_back(std::move(item));
  else
    m->items.insert(m->items.begin() + position, std::move(item));
  return 0;
}

int32_t CCustomAttribMenuManager::SetCustomMenuItem(int32_t number, int32_t position, int32_t command,
                                                    const char* text, uint8_t enabled, uint8_t marked,
                                                    int64_t userData) {
  CustomAttribMenu* m = MenuOfNumber(number);
  if (!m) return -1;
  // The item is looked up before its fields change. With a position, command is the new id to
  // store; with a negative position it is the id to search for and stays the same.
  const int32_t i = Select(*m, position, command);
  if (i < 0) return -1;
  CustomAttribMenuItem& item = m->items[size_t(i)];
  item.command = command;
  item.enabled = enabled;
  item.marked = marked;
  item.user_data = userData;
  if (text) item.text = CutText(text);
  return 0;
}

int32_t CCustomAttribMenuManager::GetCustomMenuItem(int32_t number, int32_t position, int32_t* command, char* text,
                                                    uint8_t* enabled, uint8_t* marked, int64_t* userData) const {
  const CustomAttribMenu* m = MenuOfNumber(number);
  if (!m) return -1;
  // *command is read here as the search key and overwritten below with the item's id. When nothing
  // is found, the function returns before it writes to any output.
  const int32_t i = Select(*m, position, command ? *command : -1);
  if (i < 0) return -1;
  const CustomAttribMenuItem& item = m->items[size_t(i)];
  if (command) *command = item.command;
  if (text) {
    const size_t n = std::min(item.text.size(), kItemTextMax);
    std::memcpy(text, item.text.data(), n);
    text[n] = 0;
  }
  if (enabled) *enabled = item.enabled;
  if (marked) *marked = item.marked;
  if (userData) *userData = item.user_data;
  return 0;
}

int32_t CCustomAttribMenuManager::GetCustomMenuItemCount(int32_t number) const {
  // Checked separately so that an unlisted number gives -1 and a listed menu without items gives
  // 0.
  if (MenuIdOfNumber(number) == 0) return -1;
  const CustomAttribMenu* m = MenuOfNumber(number);
  return m ? int32_t(m->items.size()) : 0;
}

int32_t CCustomAttribMenuManager::ClearCustomMenuItems(int32_t number) {
  CustomAttribMenu* m = MenuOfNumber(number);
  if (!m) return -1;
  m->items.clear();
  return 0;
}

int32_t CCustomAttribMenuManager::DeleteCustomMenuItem(int32_t number, int32_t position, int32_t command) {
  CustomAttribMenu* m = MenuOfNumber(number);
  if (!m) return -1;
  const int32_t i = Select(*m, position, command);
  if (i < 0) return -1;
  // Later items move up by one: after position 1 of three is deleted, the former item 2 is found
  // at position 1.
  m->items.erase(m->items.begin() + i);
  return 0;
}

int32_t CCustomAttribMenuManager::SetCustomMenuCallback(CustomMenuCallback fn, int64_t userData) {
  // A result of -1 only means that the function is new, so it is ignored. The two vectors grow and
  // shrink together: index i in one belongs to index i in the other.
  RemoveCustomMenuCallback(fn);
  callbacks_.push_back(fn);
  callback_data_.push_back(userData);
  return 0;
}

int32_t CCustomAttribMenuManager::RemoveCustomMenuCallback(CustomMenuCallback fn) {
  auto it = std::find(callbacks_.begin(), callbacks_.end(), fn);
  if (it == callbacks_.end()) return -1;
  // The index has to be taken before the erase, which invalidates the iterator.
  const auto i = it - callbacks_.begin();
  callbacks_.erase(it);
  callback_data_.erase(callback_data_.begin() + i);
  return 0;
}

void CCustomAttribMenuManager::AppendCustomMenuItems(MenuHandle menu, int32_t menuId) {
  auto it = menus_.find(menuId);
  // A menu without plug-in items gets no separator either.
  if (it == menus_.end() || it->second.items.empty() || !menu || !*menu) return;
  CustomAttribMenu& m = it->second;
  // Counted before the separator is added: in a menu with 5 items of its own the separator becomes
  // item 6 and the first plug-in item 7.
  m.base_count = CountMenuItems(menu);
  appendmenu(menu, "-");
  // A blank item is appended first, and the new count of the menu is then its item number, which
  // the calls for text, mark and state need.
  for (const CustomAttribMenuItem& item : m.items) {
    // The text goes in literally: a plug-in's text is no list of items with metacharacters.
    appendmenu(menu, " ");
    // Item numbers are the toolbox's 16 bits; one that comes out with the 0x8000 bit set names
    // no item, and the toolbox leaves it alone.
    const int16_t n = CountMenuItems(menu);
    setmenuitemtext(menu, n, item.text.c_str());
    CheckItem(menu, n, item.marked != 0);
    if (item.enabled)
      EnableItem(menu, n);
    else
      DisableItem(menu, n);
  }
}

bool CCustomAttribMenuManager::DispatchCustomMenuChoice(int32_t menuId, int32_t chosenItem) {
  auto it = menus_.find(menuId);
  if (it == menus_.end() || it->second.items.empty()) return false;
  const CustomAttribMenu& m = it->second;
  if (chosenItem <= m.base_count) return false;
  // Continuing with a base_count of 5, a choice of 6 gives item 0 and 7 gives item 1. Both values
  // are copied out before a callback runs, since a callback may change the menu's items.
  const int32_t number = m.number, item = chosenItem - m.base_count - 1;
  // The functions listed when the walk begins: one that registers or removes callbacks changes
  // the next walk, never this one.
  const std::vector<CustomMenuCallback> fns = callbacks_;
  // Copied along with the functions, so that index i still pairs a function with its own data
  // after a callback has removed one.
  const std::vector<int64_t> data = callback_data_;
  // Registration accepts a null function, so the walk has to step over it. The choice counts as
  // handled even when no callback is registered.
  for (size_t i = 0; i < fns.size(); ++i)
    if (fns[i]) fns[i](number, item, data[i]);
  return true;
}

// The manager is built on the first call, whichever entry point makes it, so the table has been
// read before an operation runs.
CCustomAttribMenuManager& GetCustomAttribMenuManager() {
  static CCustomAttribMenuManager manager;
  return manager;
}

void AppendCustomMenuItems(MenuHandle menu, int32_t menuId) {
  GetCustomAttribMenuManager().AppendCustomMenuItems(menu, menuId);
}

bool DispatchCustomMenuChoice(int32_t menuId, int32_t chosenItem) {
  return GetCustomAttribMenuManager().DispatchCustomMenuChoice(menuId, chosenItem);
}

extern "C" {

int32_t qv_AddCustomMenuItem(int32_t menu, int32_t position, const char* text, int32_t command, uint8_t marked,
                             uint8_t enabled, int64_t userData) {
  if (IsRefusedCustomMenuNumber(menu) != 0) return -1;
  // The toolbox's character set, in a work area of 255 bytes: at most 254 characters.
  char converted[255] = {};
  // A null text leaves the zeroed buffer as it is, and the item gets an empty text.
  if (text) GetMacStr(text, converted, sizeof converted);
  return GetCustomAttribMenuManager().AddCustomMenuItem(menu, position, converted, command, marked, enabled,
                                                        userData);
}

int32_t qv_SetCustomMenuItem(int32_t menu, int32_t position, int32_t command, const char* text, uint8_t enabled,
                             uint8_t marked, int64_t userData) {
  if (IsRefusedCustomMenuNumber(menu) != 0) return -1;
  return GetCustomAttribMenuManager().SetCustomMenuItem(menu, position, command, text, enabled, marked, userData);
}

int32_t qv_GetCustomMenuItem(int32_t menu, int32_t position, int32_t* command, char* text, uint8_t* enabled,
                             uint8_t* marked, int64_t* userData) {
  if (IsRefusedCustomMenuNumber(menu) != 0) return -1;
  return GetCustomAttribMenuManager().GetCustomMenuItem(menu, position, command, text, enabled, marked, userData);
}

int32_t qv_GetCustomMenuItemCount(int32_t menu) {
  if (IsRefusedCustomMenuNumber(menu) != 0) return -1;
  return GetCustomAttribMenuManager().GetCustomMenuItemCount(menu);
}

int32_t qv_DelCustomMenuItem(int32_t menu, int32_t position, int32_t command) {
  if (IsRefusedCustomMenuNumber(menu) != 0) return -1;
  CCustomAttribMenuManager& m = GetCustomAttribMenuManager();
  // Position -2 has to be picked out here: the manager would treat it like other negative
  // positions and delete the first item with the command id.
  return position == -2 ? m.ClearCustomMenuItems(menu) : m.DeleteCustomMenuItem(menu, position, command);
}

// A callback is not tied to a menu number, so there is none to check; it hears of choices in all
// the custom menus.
int32_t qv_SetCustomMenuCallback(qv_custom_menu_proc proc, int64_t userData) {
  return GetCustomAttribMenuManager().SetCustomMenuCallback(proc, userData);
}

int32_t qv_RemoveCustomMenuCallback(qv_custom_menu_proc proc) {
  return GetCustomAttribMenuManager().RemoveCustomMenuCallback(proc);
}

}  // extern "C"
