#pragma once
// The annotation palette (window 172, dialog 14003): ten picture switches, the text tool (item 1)
// and the nine dimension tools (items 2 to 10); at most one is on, and turning one on starts its
// tool. The text tool places new texts with a click in the geometry window (ui/framework/
// annot_text_edit.h); a dimension tool runs the dimension command registered for its item.
#include "platform/events.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kAnnotPalWindow = 172;
constexpr int16_t kAnnotPalDialog = 14003;
constexpr int16_t kAnnotPalItems = 10;
constexpr int16_t kAnnotPalPicture = 28100;  // + item; pressed + 100

// The dimension commands of items 2 to 10, registered by whoever builds dimensions (the command
// gets the palette's item). Unset: a dimension tool turns on and runs nothing.
using AnnotationCommandProc = void (*)(int16_t item);
void SetAnnotationCommand(AnnotationCommandProc proc);
// Refreshes the CAM palette's items after a tool started (unset: nothing).
void SetAnnotPalCamRefresh(void (*refresh)());

class CAnnotPal : public CDlog {
 public:
  CAnnotPal();
  ~CAnnotPal() override;
  // Turns off what is on (ending the text edit and the text selection when it was the text
  // tool); the item clicked, unless it was the one on, turns on and starts its tool.
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  // The window's drag (within the desktop inset by 4, journalled, its position stored); the
  // windows attached to the palette follow by the same offset when the dialog preference says
  // so (the CAD palette's hooks: attachedWindowsFollow, moveAttachedWindows).
  void Drag(Point where) override;
};

// Opens the palette (nothing when open; false when the dialog could not be made).
bool OpenAnnotPalette();
// Annotations shown (display toolbar item 14), then the item's dimension command (items 2 to 10;
// the text tool runs none), then the CAM palette's refresh.
void StartAnnotationTool(int16_t item);
// Runs the tool that is on again; false when none is on.
bool RestartAnnotationTool();
