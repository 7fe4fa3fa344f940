#pragma once
// The entity context menu of the geometry window: its state (open, the window-local point where
// it opened, the entity under the mouse), the builder that fills and enables its items and the
// handler of its commands. Items of the menu of other entities: 1 join or break joins, 3 make the
// entity's CS current, 4 air / cut geometry, 5 arc direction, 6 spline editor, 8 cursor-position
// palette, 10 and 11 the attribute editor (entity, selection), 13 and 14 the utility-marker
// commands. A hole feature's menu is rebuilt with three items: 1 activate its CS, 2 reverse it,
// 3 edit it.
#include "geometry/georef.h"

#include <cstdint>

struct MenuInfo;

bool IsContextMenuOpen();
void SetContextMenuOpen(bool open);
int32_t GetContextMenuPoint();  // packed window-local point: v in the high half, h in the low
void SetContextMenuPoint(int32_t point);
GeoRef GetContextMenuEntity();
void SetContextMenuEntity(const GeoRef& ref);

// 'STR#' 5 items read here and the string-table texts of the hole feature menu.
constexpr int16_t kGeoMenuTextsList = 5;
constexpr int32_t kHoleMenuTexts[3] = {9052, 9053, 9054};

void BuildGeoContextMenu(MenuInfo** menu);
// True when the item was executed (by the text module, the menu manager or here).
bool HandleGeoContextMenu(int16_t item, MenuInfo** menu);
