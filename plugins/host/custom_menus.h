#pragma once
// Plug-in items in the attribute pop-up menus of the dialogs. Plug-ins name a pop-up by a custom
// menu number, which a fixed table maps to the pop-up's menu id; the manager keeps the items per
// menu id, appends them below a separator each time the dialog toolkit pops the menu up, and
// turns a choice of one of them into calls of the registered menu callbacks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/menus.h"

// (custom menu number, item counted from the separator: 0 the separator, 1 the first plug-in
// item, ...; the callback's user data).
using CustomMenuCallback = void (*)(int32_t menu, int32_t item, int64_t userData);

struct CustomAttribMenuItem {
  std::string text;  // the toolbox's character set
  int32_t command = 0;
  uint8_t marked = 0;
  uint8_t enabled = 1;
  int64_t user_data = 0;
};

struct CustomAttribMenu {
  int32_t number = 0;   // for a menu several numbers name: the last table row's
  int32_t menu_id = 0;
  int16_t base_count = 0;  // the menu's own items when the plug-in items were last appended
  std::vector<CustomAttribMenuItem> items;
};

class CCustomAttribMenuManager {
 public:
  CCustomAttribMenuManager();
  virtual ~CCustomAttribMenuManager();
  CCustomAttribMenuManager(const CCustomAttribMenuManager&) = delete;
  CCustomAttribMenuManager& operator=(const CCustomAttribMenuManager&) = delete;

  // Every operation that takes a custom menu number gives -1 for a number the table lacks.
  // A null text is empty; a position below 0 or at or past the count appends.
  int32_t AddCustomMenuItem(int32_t number, int32_t position, const char* text, int32_t command, uint8_t marked,
                            uint8_t enabled, int64_t userData);
  // By position (0 or more) or, for a negative one, the first item with the command id; a null
  // text keeps the item's text.
  int32_t SetCustomMenuItem(int32_t number, int32_t position, int32_t command, const char* text, uint8_t enabled,
                            uint8_t marked, int64_t userData);
  // A negative position looks the item up by *command (a null pointer: the id -1). text, when
  // given, takes 255 bytes.
  int32_t GetCustomMenuItem(int32_t number, int32_t position, int32_t* command, char* text, uint8_t* enabled,
                            uint8_t* marked, int64_t* userData) const;
  int32_t GetCustomMenuItemCount(int32_t number) const;
  int32_t ClearCustomMenuItems(int32_t number);
  int32_t DeleteCustomMenuItem(int32_t number, int32_t position, int32_t command);

  // A function is registered once: registering it again moves it to the end with the new data.
  int32_t SetCustomMenuCallback(CustomMenuCallback fn, int64_t userData);
  int32_t RemoveCustomMenuCallback(CustomMenuCallback fn);

  // Before the toolkit pops the menu of that id up: the plug-in items below a separator.
  void AppendCustomMenuItems(MenuHandle menu, int32_t menuId);
  // After the pop-up closed: true when the chosen item was one of the appended ones (the
  // callbacks have been told, and the pop-up counts as closed without a choice).
  bool DispatchCustomMenuChoice(int32_t menuId, int32_t chosenItem);

  // The menu id a custom menu number names; 0 when the table does not list it.
  static int32_t MenuIdOfNumber(int32_t number);
  const CustomAttribMenu* MenuOfId(int32_t menuId) const;

 private:
  CustomAttribMenu* MenuOfNumber(int32_t number);
  const CustomAttribMenu* MenuOfNumber(int32_t number) const;

  std::map<int32_t, CustomAttribMenu> menus_;  // by menu id
  std::vector<CustomMenuCallback> callbacks_;
  std::vector<int64_t> callback_data_;
};

// The one manager of the process.
CCustomAttribMenuManager& GetCustomAttribMenuManager();

// The dialog toolkit's calls around its pop-up tracking (the hooks app/ fills reach these).
void AppendCustomMenuItems(MenuHandle menu, int32_t menuId);
bool DispatchCustomMenuChoice(int32_t menuId, int32_t chosenItem);
