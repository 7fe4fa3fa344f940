/*
 * Keeps up to two prompt windows, one shared by palettes 10 and 11 and one for palette 13, and
 * fills each with a sentence picked from a string list by the current state. OpenPromptWindows
 * makes, places and fills them; ShowPromptText works out the sentence number and redraws only when
 * it differs from the one in the window's 5-byte record. That record ties the parts together: its
 * list and index say where a retyped text belongs, and its flag says whether it must be written
 * back. Typing sets the flag, and the text has to be stored before the sentence is replaced or the
 * window is disposed. In native mode no window exists and the text goes to the toolbox instead.
 */
#include "ui/dialogs/prompt_palettes.h"

#include <cstring>
#include <vector>

#include "document/op_services.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/processes.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "solids/table/solid_table.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kGeoPalette = 10, kCreationPalette = 11, kCamPalette = 13;
// Also one past the last state in GeoPromptIndex's table, so state 40 can never pick a sentence
// there.
constexpr int32_t kNoCreationState = 40;
constexpr int16_t kItemEditText = 16, kItemDisabledStatic = 136;

PromptPaletteHooks gHooks;
// Set by OpenPromptWindows and nulled by DisposePrompt; functions that reach a prompt through them
// must accept null.
WindowPtr gGeoPrompt = nullptr, gCamPrompt = nullptr;

bool Shown() { return gHooks.promptsShown && gHooks.promptsShown(); }
bool Editable() { return gHooks.promptsEditable && gHooks.promptsEditable(); }
int16_t PaletteMode() { return gHooks.paletteMode ? gHooks.paletteMode() : 12; }
int32_t CreationState() { return gHooks.creationState ? gHooks.creationState() : kNoCreationState; }

WindowPtr SlotWindow(int16_t n) { return GetWindowOfNumber(n); }

// The 5-byte record: list and index as little-endian 16-bit values, then the flag.
Handle RefHandle(WindowPtr prompt) {
  // A null result covers no prompt, a window already gone and a record that is missing or too
  // short, so WriteRef and GetPromptRef need no checks of their own on the bytes.
  if (!prompt || !IsValidWindowPtr(prompt)) return nullptr;
  Handle h = reinterpret_cast<Handle>(GetWRefCon(prompt));
  return (h && *h && GetHandleSize(h) >= 5) ? h : nullptr;
}
void WriteRef(WindowPtr prompt, const PromptRef& r) {
  Handle h = RefHandle(prompt);
  if (!h) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  p[0] = uint8_t(r.list & 0xFF), p[1] = uint8_t((r.list >> 8) & 0xFF);
  p[2] = uint8_t(r.index & 0xFF), p[3] = uint8_t((r.index >> 8) & 0xFF);
  p[4] = r.edited;
}

Handle ItemHandle(WindowPtr dialog, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dialog, item, &type, &h, &box);
  return h;
}

// The prompt of a palette and the slots it is recorded in.
WindowPtr& PromptVar(int16_t window) { return window == kCamPalette ? gCamPrompt : gGeoPrompt; }

// Makes the dialog just behind its palette, or behind the first window of its class when the
// palette is not open. The record handle belongs to the window from here on, and DisposePrompt
// frees it.
WindowPtr MakePrompt(int16_t dialogId, int16_t palette) {
  WindowPtr behind = SlotWindow(palette);
  DialogPtr d = GetNewDialog(dialogId, nullptr, behind ? behind : kFirstWindowOfClass());
  if (!d) return nullptr;
  ZMKXSetResizeFlags(d, -1300, 0);
  Handle ref = NewHandleClear(5);
  SetWRefCon(d, reinterpret_cast<intptr_t>(ref));
  // A cleared handle would read as list 0, index 0; writing the defaults stores -1 for both, which
  // marks that no sentence is shown yet.
  WriteRef(d, PromptRef{});
  return d;
}

void Record(int16_t palette, WindowPtr prompt) {
  if (WindowSlotRec* slot = WindowSlotOf(palette)) slot->secondWindow = prompt;
}

// Takes the global by reference so that it ends up null. The record is freed first, because it is
// reached only through the window; for a window that is no longer valid just the pointer is
// dropped.
void DisposePrompt(WindowPtr& prompt) {
  if (!prompt) return;
  if (IsValidWindowPtr(prompt)) {
    if (Handle h = reinterpret_cast<Handle>(GetWRefCon(prompt))) DisposeHandle(h);
    SetWRefCon(prompt, 0);
    DisposeDialog(prompt);
  }
  prompt = nullptr;
}

// Reads from the prompt file when one is open, otherwise from the current resource file, and puts
// the current file back. The output is an empty string when the index is below 1.
bool ReadListString(int16_t list, int16_t index, Str255 out) {
  out[0] = 0;
  if (index < 1) return false;
  const int16_t saved = CurResFile();
  if (refnums.promptRefNum > 0) UseResFile(refnums.promptRefNum);
  GetIndString(out, list, index);
  // Taken before UseResFile, which sets a resource result of its own.
  const bool ok = ResError() == noErr;
  UseResFile(saved);
  return ok;
}

// Changes only the item's type; its handle and box are read and put back as they were. Leaving
// edit mode moves the selection to the other item, so the caret does not stay in a text that can
// no longer be typed into.
void ApplyEditable(WindowPtr prompt, bool editable) {
  if (!prompt) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(prompt, kPromptTextItem, &type, &h, &box);
  SetDialogItem(prompt, kPromptTextItem, editable ? kItemEditText : kItemDisabledStatic, h, &box);
  if (editable) SelectDialogItemText(prompt, kPromptTextItem, 0, 32767);
  else SelectDialogItemText(prompt, kPromptSelectItem, 0, 32767);
}

int16_t WindowWidth(WindowPtr w) { return int16_t(w->portRect.right - w->portRect.left); }

}  // namespace

void SetPromptPaletteHooks(const PromptPaletteHooks& hooks) { gHooks = hooks; }
const PromptPaletteHooks& GetPromptPaletteHooks() { return gHooks; }

// On false the output is left untouched, so a caller that starts from a default PromptRef goes on
// with list and index -1.
bool GetPromptRef(WindowPtr prompt, PromptRef* out) {
  Handle h = RefHandle(prompt);
  if (!h || !out) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  out->list = int16_t(p[0] | (p[1] << 8));
  out->index = int16_t(p[2] | (p[3] << 8));
  out->edited = p[4];
  return true;
}

// Palette modes count only for window 10 with no creation state; otherwise the state indexes the
// table. State 4 gives sentence 21, states 22 and 23 both give 19, and state 19 has -1 and hands
// back the current index.
int16_t GeoPromptIndex(int16_t window, int16_t paletteMode, int32_t creationState, int16_t current) {
  if (window == kGeoPalette && creationState == kNoCreationState) {
    switch (paletteMode) {
      case 0: return 2;
      case 1: return 9;
      case 2: return 16;
      case 3: return 41;
      case 4: return 42;
      case 5: return 43;
      case 9: return 47;
      case 10: return 6;
      case 11: return 50;
      case 12: return 1;
      default: return current;
    }
  }
  static constexpr int16_t kByState[40] = {3,  4,  7,  8,  21, 22, 23, 24, 25, 26, 10, 11, 12, 13,
                                           14, 15, 27, 28, 29, -1, 17, 18, 19, 19, 30, 31, 32, 33,
                                           34, 35, 36, 37, 38, 39, 40, -1, 44, 45, 46, 5};
  if (creationState < 0 || creationState >= 40 || kByState[creationState] < 0) return current;
  return kByState[creationState];
}

// Adds one term from each group, spaced so the sums do not collide: geometry 0, 2 or 4, tool 1 or
// 2, process in steps of 6, solids in steps of 24. Selected geometry, an active process with a
// tool, no solid and some tool give 4 + 12 + 0 + 2 = 18. The result lies between 1 and 72.
int16_t CamPromptIndex(const CamPromptState& s) {
  int16_t index = s.geoSelected ? 4 : (s.workgroupGeometry ? 2 : 0);
  // An active process hides a ready one. Without a tool, machine type 2 adds nothing and so shares
  // its sentences with a part that has no process.
  if (s.activeProcess > 0) index += s.activeHasTool ? 12 : (s.activeMachineType == 2 ? 0 : 18);
  else if (s.someProcessReady) index += 6;
  index += s.solidSelection ? 48 : (s.liveSolid ? 24 : 0);
  index += s.anyTool ? 2 : 1;
  return index;
}

CamPromptState GatherCamPromptState() {
  CamPromptState s;
  s.geoSelected = GetGeoSelectList().Count() > 0;
  for (int16_t i = 1, n = GetWGListCount(); i <= n && !s.workgroupGeometry; ++i) {
    const WGRec* r = GetWGRec(GetWGListEntry(i));
    if (r && (r->pointCount > 0 || r->lineCount > 0 || r->circleCount > 0 || r->curveCount > 0))
      s.workgroupGeometry = true;
  }
  // Runs through all processes even after the active one is found, since a process of status 2 may
  // come later; only the first of status 1 is kept.
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    const int32_t status = GetProcessStatus(p);
    if (status == 1 && s.activeProcess == 0) {
      s.activeProcess = p;
      s.activeHasTool = GetProcessTool(p) > 0;
      s.activeMachineType = GetProcessMachineType(p);
    } else if (status == 2) {
      s.someProcessReady = true;
    }
  }
  s.solidSelection = HasSolidSelection();
  if (SolidTableLoaded())
    for (int32_t i = 1, n = SolidCount(); i <= n && !s.liveSolid; ++i) s.liveSolid = IsSolidLive(i);
  for (int32_t t = 1; t <= 999 && !s.anyTool; ++t) s.anyTool = GetToolStatus(t) != 0;
  return s;
}

WindowPtr PromptWindowOf(int16_t window) {
  if (window == kGeoPalette || window == kCreationPalette) return gGeoPrompt;
  if (window == kCamPalette) return gCamPrompt;
  return nullptr;
}

// Can be called again while the prompts are open: an existing window is reused, then recorded,
// placed and shown anew. Without its palette a prompt is made and recorded but neither placed nor
// shown.
void OpenPromptWindows() {
  if (ZMKXGetNativeMode()) return;
  struct One {
    int16_t dialog, palette;
  };
  for (const One& o : {One{kGeoPromptDialog, kGeoPalette}, One{kCamPromptDialog, kCamPalette}}) {
    WindowPtr& prompt = PromptVar(o.palette);
    if (!prompt) prompt = MakePrompt(o.dialog, o.palette);
    if (!prompt) continue;
    Record(o.palette, prompt);
    // The geometry prompt is entered in both slots, so events routed through either window 10 or
    // window 11 find it.
    if (o.palette == kGeoPalette) Record(kCreationPalette, prompt);
    WindowPtr palette = SlotWindow(o.palette);
    if (!palette) continue;
    const bool underCreation = o.palette == kGeoPalette && SlotWindow(kCreationPalette);
    PlacePromptWindow(underCreation ? kCreationPalette : o.palette, false);
    // For the geometry prompt this tests window 10 even when the prompt hangs under window 11. The
    // text is set before ShowWindow because it also gives the window its size.
    if (palette->visible && !ZMKXIsWindowCollapsed(palette)) {
      ShowPromptText(underCreation ? kCreationPalette : o.palette);
      ShowWindow(prompt);
    }
  }
}

void ClosePromptWindows() {
  if (ZMKXGetNativeMode()) {
    for (int16_t n : {kGeoPalette, kCreationPalette, kCamPalette})
      if (WindowPtr w = SlotWindow(n)) ZMKXSetPromptState(w, 0, nullptr);
    return;
  }
  // The slots are cleared before the windows go, so that no slot keeps a pointer to a disposed
  // window.
  for (int16_t n : {kGeoPalette, kCreationPalette, kCamPalette}) Record(n, nullptr);
  DisposePrompt(gGeoPrompt);
  DisposePrompt(gCamPrompt);
}

// Works out the sentence for the palette, then either hands it to the toolbox or refits the prompt
// window to it. The current port, pen, foreground colour and resource file are restored at the
// end; the early returns come before any of them is changed.
void ShowPromptText(int16_t window) {
  const bool cam = window == kCamPalette;
  const int32_t state = CreationState();
  const bool geo10 = window == kGeoPalette && state == kNoCreationState;
  const int16_t list = cam ? kCamPromptList : kGeoPromptList;
  WindowPtr prompt = PromptWindowOf(window);
  PromptRef ref;
  if (prompt) GetPromptRef(prompt, &ref);
  int16_t index = -1;
  if (cam) index = CamPromptIndex(GatherCamPromptState());
  else index = GeoPromptIndex(geo10 ? kGeoPalette : kCreationPalette, PaletteMode(), state, ref.index);
  // Reached with -1 when the state has no sentence and none was shown before; whatever is on
  // screen stays.
  if (index < 1) return;

  if (ZMKXGetNativeMode()) {
    Str255 text;
    if (!ReadListString(list, index, text)) return;
    char c[256];
    // A counted string holds at most 255 bytes, so the ending zero always fits in the 256.
    std::memcpy(c, text + 1, text[0]);
    c[text[0]] = 0;
    const int16_t target = cam ? kCamPalette : (SlotWindow(kCreationPalette) ? kCreationPalette : kGeoPalette);
    if (WindowPtr w = SlotWindow(target)) ZMKXSetPromptState(w, 1, c);
    return;
  }
  // An unchanged sentence is left alone, which also keeps text the user is in the middle of
  // retyping.
  if (!prompt || (ref.list == list && ref.index == index)) return;

  const int16_t saved = CurResFile();
  if (refnums.promptRefNum > 0) UseResFile(refnums.promptRefNum);
  // Must come before the record and the item text change: StorePromptText takes the list and index
  // from the record and the words from the dialog. It also needs the prompt file chosen just
  // above.
  if (ref.edited) StorePromptText(window);
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SetPort(prompt);
  PenState pen{};
  GetPenState(&pen);
  RGBColor fore{};
  GetForeColor(&fore);
  FontRec font{0, 10};
  GetFontRes(&font, kPromptFontRecord);
  // Set before the lines are counted, since the count wraps in the port's current font. Three
  // lines at a line height of 12 make the window 36 high, while its width stays.
  TextFont(font.font);
  TextSize(font.size);
  FontInfo info{};
  GetFontInfo(&info);
  const int16_t lineHeight = int16_t(info.ascent + info.descent + info.leading);

  Str255 text;
  GetIndString(text, list, index);
  WriteRef(prompt, PromptRef{list, index, 0});
  const int16_t width = WindowWidth(prompt);
  const int16_t lines = CountTextLines(text, width);
  const int16_t height = int16_t(lines * lineHeight);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(prompt, kPromptTextItem, &type, &h, &box);
  box.right = int16_t(box.left + width);
  box.bottom = int16_t(box.top + height);
  SetDialogItem(prompt, kPromptTextItem, type, h, &box);
  SizeWindow(prompt, width, height, true);
  SetDialogItemText(h, text);
  ApplyEditable(prompt, Editable());
  SetPenState(&pen);
  RGBForeColor(&fore);
  SetPort(savedPort);
  UseResFile(saved);
}

// Hangs the prompt from the palette's lower left corner. With the corner at left 10, bottom 200,
// the geometry prompt goes to 12, 207 and the CAM prompt to 14, 205.
void PlacePromptWindow(int16_t window, bool keepOnScreen) {
  if (ZMKXGetNativeMode()) return;
  WindowPtr prompt = PromptWindowOf(window);
  WindowPtr palette = SlotWindow(window);
  if (!prompt || !palette) return;
  const Rect r = GetWindowFullGlobalRect(window);
  Point anchor{r.bottom, r.left};
  if (window == kGeoPalette || window == kCreationPalette) anchor.h -= 2, anchor.v += 2;
  if (keepOnScreen) {
    Rect main{};
    GetMainDeviceBounds(&main);
    const int16_t promptHeight = int16_t(prompt->portRect.bottom - prompt->portRect.top);
    // Summed in 32 bits, so a low palette and a tall prompt cannot overflow the 16-bit
    // coordinates.
    const int32_t over = int32_t(anchor.v) + promptHeight - main.bottom;
    if (over > 0) {
      const int16_t up = int16_t(over - 8);
      auto moveUp = [up](int16_t n) {
        if (WindowPtr w = SlotWindow(n)) {
          const Rect g = GetWindowFullGlobalRect(n);
          MoveWindow(w, g.left, int16_t(g.top - up), false);
        }
      };
      moveUp(window);
      anchor.v = int16_t(anchor.v - up);
      // What belongs with the palette moves by the same amount, so the group keeps its
      // arrangement: the companion window in modes 3 and 9, or window 10 when the prompt hangs
      // under window 11.
      const int16_t mode = PaletteMode();
      if (window == kGeoPalette && (mode == 3 || mode == 9) && gHooks.companionWindow) {
        const int16_t companion = gHooks.companionWindow(mode);
        if (companion >= 0 && companion < kNoWindow) moveUp(companion);
      } else if (window == kCreationPalette) {
        moveUp(kGeoPalette);
      }
    }
  }
  MoveWindow(prompt, int16_t(anchor.h + 4), int16_t(anchor.v + 5), false);
  BringToFront(prompt);
  // Raised last, so the palette ends up in front of its prompt.
  BringToFront(palette);
}

void SetPromptsEditable(bool editable) {
  if (ZMKXGetNativeMode()) return;
  for (WindowPtr p : {gGeoPrompt, gCamPrompt}) ApplyEditable(p, editable);
}

// Selects the prompt file around StorePromptText, which looks only in the current resource file.
// Does nothing for a prompt that is missing or not marked edited.
void SavePromptIfEdited(int16_t window) {
  if (ZMKXGetNativeMode()) return;
  PromptRef ref;
  if (!GetPromptRef(PromptWindowOf(window), &ref) || !ref.edited) return;
  const int16_t saved = CurResFile();
  if (refnums.promptRefNum > 0) UseResFile(refnums.promptRefNum);
  StorePromptText(window);
  UseResFile(saved);
}

// The dialog manager draws the caret itself, so the idle time of an editable prompt goes to
// noticing the user's typing: a text that no longer reads as its list's string is marked edited,
// to be written back when the prompt changes or edit mode ends.
void IdlePrompts() {
  if (ZMKXGetNativeMode()) return;
  for (WindowPtr p : {gGeoPrompt, gCamPrompt}) {
    PromptRef ref;
    // A prompt already marked is skipped, so its list string is not read again at every idle call.
    if (!GetPromptRef(p, &ref) || ref.edited || ref.index < 1) continue;
    Str255 shown, stored;
    GetDialogItemText(ItemHandle(p, kPromptTextItem), shown);
    // A string that cannot be read gives nothing to compare with and does not count as an edit.
    if (!ReadListString(ref.list, ref.index, stored)) continue;
    // The length byte is compared too, so a longer text with the same beginning differs at the
    // first byte.
    if (std::memcmp(shown, stored, size_t(shown[0]) + 1) != 0) {
      ref.edited = 1;
      WriteRef(p, ref);
    }
  }
}

void MarkPromptEdited(int16_t window) {
  WindowPtr prompt = PromptWindowOf(window);
  PromptRef ref;
  if (!GetPromptRef(prompt, &ref)) return;
  ref.edited = 1;
  WriteRef(prompt, ref);
}

// Lets a temporary TextEdit record do the wrapping. The caller must have set the port and its font
// first, because TENew takes its text style from them; a null text or a failed record counts as 0
// lines.
int16_t CountTextLines(ConstStr255Param text, int16_t width) {
  if (!text) return 0;
  const Rect r{0, 0, 500, width};
  TEHandle te = TENew(&r, &r);
  if (!te) return 0;
  TESetText(text + 1, text[0], te);
  TECalText(te);
  const int16_t lines = (**te).nLines;
  TEDispose(te);
  return lines;
}

// Walks the length bytes to the wanted string and rebuilds the list around it; the count does not
// change. With "AB", "C", "DEF" (11 bytes), replacing string 2 by "XYZ" keeps bytes 0 to 4, adds 4
// and copies the last 4, making 13.
bool ReplaceListString(Handle list, int16_t index, ConstStr255Param text) {
  if (!list || !*list || !text) return false;
  const Size size = GetHandleSize(list);
  if (size < 2) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*list);
  const uint16_t count = uint16_t(p[0] | (p[1] << 8));
  if (index < 1 || index > count) return false;
  Size at = 2;
  for (int16_t i = 1; i < index; ++i) {
    // Checked at each step, so a list whose count promises more strings than it holds is refused
    // before anything is read past its end.
    if (at >= size) return false;
    at += 1 + p[at];
  }
  if (at >= size || at + 1 + p[at] > size) return false;
  const Size after = at + 1 + p[at];
  // Rebuilt as the part before, the new string and the rest after (nothing after the last one).
  std::vector<uint8_t> out(p, p + at);
  out.insert(out.end(), text, text + 1 + text[0]);
  out.insert(out.end(), p + after, p + size);
  // The new contents are already in the vector, because resizing may move the block and leave p
  // pointing at the old place. If the resize fails, nothing has been written to the list.
  SetHandleSize(list, Size(out.size()));
  if (MemError() != noErr) return false;
  std::memcpy(*list, out.data(), out.size());
  return true;
}

// The caller must have made the prompt file current, since Get1Resource searches that file alone.
// The list is changed in memory, marked as changed and then written out at once.
bool StorePromptText(int16_t window) {
  WindowPtr prompt = PromptWindowOf(window);
  PromptRef ref;
  if (!GetPromptRef(prompt, &ref) || ref.list < 0) return false;
  Handle list = Get1Resource(FourCC("STR#"), ref.list);
  if (!list) return false;
  Str255 text;
  GetDialogItemText(ItemHandle(prompt, kPromptTextItem), text);
  if (!ReplaceListString(list, ref.index, text)) return false;
  ChangedResource(list);
  if (ResError() != noErr) return false;
  WriteResource(list);
  return ResError() == noErr;
}

// Hiding saves both prompts before closing them, as closing disposes the typed text. Entering edit
// mode opens the prompts first if they were hidden, so there is something to edit.
void PromptsCommand(int32_t command, bool wasShown, bool wasEditable) {
  if (command == 87) {
    if (!wasShown) {
      OpenPromptWindows();
      SetPromptsEditable(Editable());
    } else {
      SavePromptIfEdited(kGeoPalette);
      SavePromptIfEdited(kCamPalette);
      ClosePromptWindows();
    }
  } else if (command == 89) {
    if (wasEditable) {
      SavePromptIfEdited(kGeoPalette);
      SavePromptIfEdited(kCamPalette);
    } else if (!wasShown) {
      OpenPromptWindows();
    }
    SetPromptsEditable(!wasEditable);
  }
}

int16_t PromptPaletteOf(WindowPtr window) {
  // Without this test a null window would match a prompt variable that is null because its prompt
  // is closed.
  if (!window) return -1;
  if (window == gGeoPrompt) return kGeoPalette;
  if (window == gCamPrompt) return kCamPalette;
  return -1;
}

bool HandlePromptWindowEvent(EventRecord* event, int16_t palette) {
  if (!event || ZMKXGetNativeMode()) return false;
  WindowPtr prompt = PromptWindowOf(palette);
  if (!prompt || !IsValidWindowPtr(prompt)) return false;
  DialogPtr dialog = nullptr;
  int16_t item = 0;
  switch (event->what) {
    case mouseDown:
      // A sentence that cannot be retyped is only read: the click ends here.
      if (!Editable()) return true;
      SelectWindow(prompt);
      // Clicking only places the caret or selects text, so the edited flag is left alone here.
      DialogSelect(event, &dialog, &item);
      return true;
    case keyDown:
    case autoKey: {
      if (!Editable() || FrontWindow() != prompt || (event->modifiers & cmdKey)) return false;
      Str255 before, after;
      // The text is read before and after the key, so an arrow key or another key that changes
      // nothing does not mark the prompt.
      GetDialogItemText(ItemHandle(prompt, kPromptTextItem), before);
      DialogSelect(event, &dialog, &item);
      GetDialogItemText(ItemHandle(prompt, kPromptTextItem), after);
      if (std::memcmp(before, after, size_t(before[0]) + 1) != 0) MarkPromptEdited(palette);
      return true;
    }
    default:
      return false;
  }
}

// A slot without a second window gives palette -1 and the event is passed on. For the geometry
// prompt the palette comes out as 10 from either slot, which finds the same window.
bool RoutePromptWindowEvent(EventRecord* event, int16_t slot) {
  const WindowSlotRec* rec = WindowSlotOf(slot);
  const int16_t palette = rec ? PromptPaletteOf(rec->secondWindow) : int16_t(-1);
  return palette >= 0 && HandlePromptWindowEvent(event, palette);
}

// Relies on the shown setting staying the same until ReopenPromptsAfterLayout, which tests it
// again to decide whether to bring the prompts back.
void ClosePromptsForLayout() {
  if (!Shown()) return;
  SavePromptIfEdited(kGeoPalette);
  SavePromptIfEdited(kCamPalette);
  ClosePromptWindows();
}

void ReopenPromptsAfterLayout() {
  if (!Shown()) return;
  OpenPromptWindows();
  // The windows are made anew, so the edit mode has to be applied to them again, including a
  // prompt that was not filled because its palette is hidden.
  SetPromptsEditable(Editable());
}
