#pragma once
// The display switches the drawing code reads: which entities and markers are drawn, entity
// labels, the annotation font, and the state of the display-options toolbar (window 121).
//
// The toolbar (window 121, ui/framework/display_toolbar.h) owns its item values and writes each
// change here, so that the drawing code reads them without the window layer. Before the toolbar
// is set up (headless runs, tests) the items hold their start state: items 5 (geometry), 14
// (dimensions and texts) and 23 (hole features) on, items 7 and 9 (markers and the profile
// overlay in full) 1, every other item off. Setters exist for the code that changes them
// (the toolbar, capture, tests).
#include <cstdint>
#include <string>

#include "platform/types.h"

bool ArePointsShown();
void SetPointsShown(bool on);
bool GetDisplayOption50();
void SetDisplayOption50(bool on);
bool AreWorkpieceOutlinesShown();
void SetWorkpieceOutlinesShown(bool on);
bool AreEntityLabelsShown();
void SetEntityLabelsShown(bool on);
bool IsIdleGeoRepaintEnabled();
void SetIdleGeoRepaintEnabled(bool on);
int32_t GetCustomDisplayMode();
void SetCustomDisplayMode(int32_t mode);
int32_t GetPickApertureSize();
// The first of the display flags the renderer reads: toolpaths over solids are depth-tested.
bool GetGeoDisplayFlag1();
void SetGeoDisplayFlag1(bool on);
// True while CaptureGeoImage redraws.
uint8_t* GetGeoCaptureFlag();

int16_t GetDimFontNumber();
int16_t GetDimFontSize();
const std::string& GetDimFontName();
// Registers the font by name (style 3), keeps its number, size and name and saves them in the
// "DimFontPrefs" record of the defaults file.
void SetDimFont(const char* name, int16_t size);
// At start-up: the stored dimension font (made "Arial" with the current number and size when
// there is none) applied with SetDimFont.
void LoadDimFont();

// Items of the display-options toolbar.
int32_t GetDisplayBarItem(int16_t item);
void SetDisplayBarItem(int16_t item, int32_t value);
bool IsDisplayBarItem4On();
bool IsDisplayBarItem5On();
bool IsDisplayBarItem6On();
// Item 7 is not 0 and item 6 is on.
bool IsDisplayBarItem6And7On();
int32_t GetDisplayBarItem7();
bool IsDisplayBarItem8On();
int32_t GetDisplayBarItem9();
bool IsDisplayBarItem11On();
bool IsDisplayBarItem12On();
bool IsDisplayBarItem14On();
bool IsDisplayBarItem15On();
bool IsDisplayBarItem16On();
bool IsDisplayBarItem18On();
bool IsDisplayBarItem19On();
bool IsDisplayBarItem22On();
bool IsDisplayBarItem23On();

// ---- Axis labels and captions ---------------------------------------------------------------
// The axis letter text (counted, 256 bytes) of axis 0..2 of a CS: the wrapped axis text in the
// long form of a wrapping CS, else the plain label.
StringPtr GetAxisLabel(StringPtr buffer, int16_t cs, int32_t axis, bool longForm);
// The axis texts the windows show (counted strings): short (L), of the work piece's reference
// CS (M) and long (W) texts of axes 0..2 of the current CS; for a lathe part D1 and DM1, the
// second (radius) form of axis 1 of the current and the reference CS, else empty.
struct AxisLabelTexts {
  Str255 L[3];
  Str255 M[3];
  Str255 W[3];
  Str255 D1;
  Str255 DM1;
};
void GetAxisLabelTexts(AxisLabelTexts* out);

// The windows that show axis texts, as the window layer reaches them. A null member: no window
// is open, nothing is set, items count as off and radio groups choose 0.
struct AxisLabelWindowHooks {
  bool (*isOpen)(int16_t window) = nullptr;
  void (*setItemTitle)(int16_t window, int16_t item, ConstStr255Param text) = nullptr;
  void (*setWindowTitle)(int16_t window, ConstStr255Param text) = nullptr;
  bool (*itemOn)(int16_t window, int16_t item) = nullptr;
  int32_t (*radioChoice)(int16_t window, int16_t group) = nullptr;
  void (*showItem)(int16_t window, int16_t item, bool visible) = nullptr;
  void (*invalItem)(int16_t window, int16_t item) = nullptr;
  // The window object's own refresh after its texts changed (375: every window's).
  void (*refreshWindow)(int16_t window) = nullptr;
  // The process dialogs: their three tabs with axis texts (before the windows) and their own
  // axis texts (after them); then the status display.
  void (*refreshProcessTabs)() = nullptr;
  void (*updateProcessDialogs)() = nullptr;
  void (*refreshStatus)() = nullptr;
  // The current interaction mode and, for mode 14 of window 11, the item its table names.
  int32_t (*interactionMode)() = nullptr;
  int16_t (*modeItem)(int32_t mode) = nullptr;
};
void SetAxisLabelWindowHooks(const AxisLabelWindowHooks& hooks);
// Rewrites the axis texts of the open windows (375: all) as item titles; nothing while no part
// is open.
void UpdateAxisLabels(int16_t window);
// Titles of the coordinate-system list (window 122) and, while it is open, the workgroup list
// (window 10): the current CS's and workgroup's names without their number prefix.
void SetCSWindowCaption();
void SetWGWindowCaption();
// In place. The reversed text keeps at most 255 characters.
void RemoveBlanks(char* text);
void ReverseString(char* text);
// When the buffer starts with prefix (or, failing that, with item `number` of list 143 without
// its blanks, reversed when asked), the buffer becomes a blank and the text after the prefix.
bool StripLabelPrefix(char* buffer, const char* prefix, int16_t number, bool reversed);
void SetAxisLabelPartOpenHook(bool (*hook)());

// Everything back to the start values (part close, tests).
void ResetDisplayOptions();

// The letter of an entity label: 'P' point (0), 'L' line (1), 'C' circle (2), 'B' curve (5).
char EntityTypeLetter(int32_t type);
