#pragma once
// The lathe roughing process dialog (window 69, from dialog resource 142), its pattern-shift
// sub-dialog (window 77, dialog resource 145) with the plunge-roughing module, the pick of
// positions from geometry, and the part-information window (81).
#include <cstdint>

#include "toolkit/items/item_picks.h"

void OnLatheRoughItem(int16_t item);
void RefreshLatheRoughItem(int16_t item);
// selectItem: the item to select, -1 for none.
void SetUpLatheRoughDialog(int16_t selectItem);
void RegisterRoughSyncItems();

void RememberRoughItem54(double value);
double GetRememberedRoughItem54();  // -1 when none
void ForgetRoughItem54();
void RestoreRoughItem54(int16_t window);

// The pick callback of the position items 8 to 18 and 87 of window 69.
void OnRoughPointPicked(int16_t window, int16_t item, const ItemPick& pick);

void OpenRoughSubDialog();
void CloseRoughSubDialog();
void SetUpRoughSubDialog();
void RefreshRoughSubItem(int16_t item);
void OnRoughSubItem(int16_t item);

void SetUpWindow81();
