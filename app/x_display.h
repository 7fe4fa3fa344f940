#pragma once
// The X window in the program: the toolbox's X back-end (platform/x11/) shows the screen when
// DISPLAY is set and neither "-h" nor "-png" is given, and the run is neither the window-less
// instance ("-minimarsk") nor the compactor ("-proc_compactor"). A display that cannot be opened
// is logged with its name and the run goes on headless. The window manager's close request is
// the main window's WM_CLOSE: the program's own quit request.
#include <string>

// Called once the toolbox is set up, before the globals read the screen's resolution. True when
// the X window is open.
bool StartXDisplay();
// Before the toolbox layers go down.
void StopXDisplay();
// Whether this run's command line and environment ask for the X window (the rule above).
bool XDisplayWanted();
// Whether message boxes and alerts show in the X window now: the window open, and the run
// neither a script ("-s", or one playing) nor silent. Otherwise they answer as headless.
bool ScreenBoxesAllowed();
// A run whose boxes answer as headless although its window is open: a program that shows a part
// in the window only to be looked at and closed (the view test part's maker).
void KeepBoxesHeadless(bool keep);

// The message boxes' button labels in the language file, in the box layer's order
// (platform/modal_box.h's ModalBoxLabel); the boxes on the screen read them from there.
constexpr int16_t kMessageBoxLabels = 6050;
bool MessageBoxLabelFromLanguageFile(int16_t index, std::string* text);
