#pragma once
// Our preferences module, the plug-in the renderer looks for by the name "settingsui.dll". It
// keeps the display preferences record between runs in the settings store and hands it to the
// renderer's callback: at registration (message 8192) and whenever the record changes.
//
// A stored record of any size but 4,042 bytes is outside input: it is dropped with a line in the
// log and the renderer keeps its defaults. The "-gl" option sets the OpenGL switch for the run
// only; the stored record keeps the user's own value.
#include <cstddef>
#include <cstdint>

inline constexpr const char* kPrefsModuleName = "settingsui.dll";
// Where the record lives in the settings store: hex text, two digits a byte.
inline constexpr const char* kPrefsModuleKey = "Software\\Marsk\\Korvanex\\DisplayPrefs";
inline constexpr const char* kPrefsModuleValue = "Record";

// The module's entry: 8192 registers the callback (argument: the callback), 4097 answers 0 to
// every question (argument 17: no video-memory message wanted); the view-set requests of
// prefs_view_sets.h are handled there. Others answer 0.
int64_t PrefsModuleGetInfo(int32_t message, int64_t argument, void* pointer);

// The user applied a record: it is stored and handed to the renderer, which redraws when
// `redraw` is set. False for a record of the wrong size (nothing stored) or a failed write.
bool PrefsModuleApply(const uint8_t* record, size_t size, bool redraw);

// The OpenGL switch for this run ("-gl"): 1 in every record handed over while set.
void PrefsModuleSetRunOpenGL(bool on);
bool PrefsModuleRunOpenGL();

// The module's end at shutdown: the callback is forgotten.
void PrefsModuleEnd();
bool PrefsModuleConnected();
