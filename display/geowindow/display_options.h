#pragma once
// The display switches the drawing code reads: which entities and markers are drawn, entity
// labels, the annotation font, and the state of the display-options toolbar (window 121).
//
// The toolbar is not built yet: its items hold their start state, items 5 (geometry), 14
// (dimensions and texts) and 23 (hole features) on, item 7 1 and item 11 off, as a toolbar not
// in use answers. Setters exist for the code that changes them (capture, tests).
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
// True while CaptureGeoImage redraws.
uint8_t* GetGeoCaptureFlag();

int16_t GetDimFontNumber();
int16_t GetDimFontSize();
const std::string& GetDimFontName();
// Registers the font by name (style 3) and keeps its number, size and name.
void SetDimFont(const char* name, int16_t size);

// Items of the display-options toolbar.
int32_t GetDisplayBarItem(int16_t item);
void SetDisplayBarItem(int16_t item, int32_t value);
bool IsDisplayBarItem5On();
bool IsDisplayBarItem14On();
bool IsDisplayBarItem23On();
bool IsDisplayBarItem6And7On();

// ---- Axis labels and captions ---------------------------------------------------------------
// The axis letter text (counted, 256 bytes) of axis 0..2 of a CS: the wrapped axis text in the
// long form of a wrapping CS, else the plain label.
StringPtr GetAxisLabel(StringPtr buffer, int16_t cs, int32_t axis, bool longForm);
// Rewrites the axis texts of the open windows (375: all). Nothing while no part is open; the
// windows that show them are reached through the hook the window layer installs.
void UpdateAxisLabels(int16_t window);
void SetAxisLabelWindowsHook(void (*hook)(int16_t window));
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
