/*
 * Lets the user type, edit and drag text annotations directly in the geometry window. One TextEdit
 * record is open at a time; BeginAnnotText starts it for a new text and TextAnnotMouseDown for an
 * existing one. Keys, cut and paste change the record, then FitAnnotTextRect sizes its box and
 * SaveAnnotText copies it into the annotation list, so ending an edit has nothing left to store.
 * The entry points first drop an edit whose list or workgroup is no longer current. Drawing with
 * the record happens inside an EditDrawing scope, which lends the window's port the annotation
 * font and colours.
 */
#include "ui/framework/annot_text_edit.h"

#include "display/annotations/annot_list.h"
#include "display/annotations/annotation_drawing.h"
#include "display/annotations/text_annot.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/geo_events.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/pick_records.h"
#include "ui/framework/pick_searches.h"
#include "ui/framework/select_other.h"
#include "ui/framework/trash_palette.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Null when no text is being edited. The record is owned here and released by EndAnnotTextEdit or
// DropOrphanedEdit.
TEHandle gEdit = nullptr;
// Zero-based place of the edited text in the list, or -1 while a new text has not been stored yet.
// A GeoRef slot for the same text is one higher.
int32_t gIndex = -1;
// The list and workgroup the edit stores into: an edit that outlives them (its part closed, its
// workgroup no longer current) is dropped rather than written into another list.
AnnotationList* gEditStore = nullptr;
// Set together with gEditStore when the record is made; both must still match for the edit to be
// used.
int16_t gEditWG = -1;
AnnotTextEditHooks gHooks;

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kDestMargin = 20;
constexpr int16_t kDragCursorEntry = 1003;  // the gripping hand of the cursor table (entry 5)
constexpr uint32_t kTextPickMask = 512;

AnnotationList* Store() { return GetWGAnnotations(GetCurWG()); }

// The geometry window's port drawing black on white in the annotation font for a while: the
// edit record draws the text itself over the window.
class EditDrawing {
 public:
  // port_ is set last, so the destructor restores colours and font only if they were really
  // changed. The previous port is put back in either case.
  EditDrawing() {
    GetPort(&saved_);
    WindowPtr w = GetGeoWindow();
    if (w == nullptr) return;
    SetPort(w);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    font_ = w->txFont;
    size_ = w->txSize;
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    TextFont(GetAnnotFontNum());
    TextSize(GetAnnotFontSize());
    port_ = w;
  }
  ~EditDrawing() {
    if (port_) {
      // The colour and font calls act on the current port, so code within the scope must leave the
      // geometry window's port set, and these calls must come before SetPort.
      RGBForeColor(&fore_);
      RGBBackColor(&back_);
      TextFont(font_);
      TextSize(size_);
    }
    SetPort(saved_);
  }

 private:
  GrafPtr saved_ = nullptr;
  GrafPtr port_ = nullptr;
  RGBColor fore_{}, back_{};
  int16_t font_ = 0, size_ = 0;
};

// TextEdit wraps lines at the destination rectangle, so making it larger than the view keeps text
// that just fits the view from wrapping.
Rect Extended(const Rect& view) {
  return Rect{view.top, view.left, int16_t(view.bottom + kDestMargin), int16_t(view.right + kDestMargin)};
}

// A new edit record over view in the geometry window with the text's drawing values.
bool NewEdit(const Rect& view, int16_t ascent, int16_t lineHeight, int16_t alignment, const std::string& chars) {
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return false;
  EditDrawing drawing;
  const Rect dest = Extended(view);
  // On failure gEdit is null, which the other functions read as no edit at all.
  gEdit = TENew(&dest, &view);
  if (gEdit == nullptr) return false;
  TERec& te = **gEdit;
  te.inPort = w;
  te.txFont = GetAnnotFontNum();
  te.txSize = GetAnnotFontSize();
  // The record draws its ink over the white it erases to; the stored text keeps this mode.
  te.txMode = srcOr;
  te.fontAscent = ascent;
  te.lineHeight = lineHeight;
  te.just = alignment;
  TESetText(chars.data(), int32_t(chars.size()), gEdit);
  TEActivate(gEdit);
  // Remembers the owner at this moment for the later checks in EditStillOwned.
  gEditStore = Store();
  gEditWG = GetCurWG();
  return true;
}

// The edit still belongs to the current workgroup's list of an open part.
bool EditStillOwned() { return gEdit != nullptr && Store() == gEditStore && GetCurWG() == gEditWG && GetGeoWindow(); }

// An edit whose list went is let go without a store.
void DropOrphanedEdit() {
  // Unlike EndAnnotTextEdit, this neither repaints nor touches a highlight: gIndex refers to the
  // old list and would mean another text, or none, in the current one.
  if (gEdit == nullptr || EditStillOwned()) return;
  TEDispose(gEdit);
  gEdit = nullptr;
  gIndex = -1;
  gEditStore = nullptr;
  gEditWG = -1;
}

// The text record's box at its anchor's screen point.
Rect TextAnnotRecScreenRect(const TextAnnotRec& rec) {
  // Only the coordinate system, anchor and box are filled in, on a temporary object that serves
  // the calculation of the rectangle.
  CText t;
  t.cs = rec.cs;
  t.anchor = TPt3d{rec.anchor[0], rec.anchor[1], rec.anchor[2]};
  t.box = Rect{rec.boxTop, rec.boxLeft, rec.boxBottom, rec.boxRight};
  return t.GetScreenRect();
}

std::string EditText() {
  if (gEdit == nullptr) return std::string();
  const TERec& te = **gEdit;
  // The characters behind the handle are counted, not zero-terminated, so the length must be
  // passed along.
  return te.teLength > 0 ? std::string(*te.hText, size_t(te.teLength)) : std::string();
}

void TextToolOn() {
  // An installed hook replaces the direct setting of the palette item; it does not run in addition
  // to it.
  if (gHooks.turnTextToolOn) {
    gHooks.turnTextToolOn();
    return;
  }
  TKSetItemValue(kAnnotPaletteWindow, kAnnotTextToolItem, 1, true);
}

int16_t FrontNumber() {
  WindowPtr front = FrontWindow();
  if (front == nullptr) return kNoWindow;
  // kNoWindow is both the end of the search and the answer when the front window has no number.
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (GetWindowOfNumber(n) == front) return n;
  return kNoWindow;
}

}  // namespace

void SetAnnotTextEditHooks(const AnnotTextEditHooks& hooks) { gHooks = hooks; }
void InstallAnnotTextEditing() { SetAnnotTextSelectionProc(AnnotTextGetSelection); }
TEHandle GetAnnotEditRecord() { return gEdit; }
int32_t GetAnnotEditIndex() { return gIndex; }

// Measures in the annotation font on whatever port is current and then restores that port's font
// and size. The length is capped at 32767 because TextWidth takes a 16-bit count.
int16_t AnnotTextWidth(const char* text, int32_t length) {
  GrafPtr port = GetQDPort();
  if (port == nullptr || text == nullptr || length <= 0) return 0;
  const int16_t font = port->txFont, size = port->txSize;
  TextFont(GetAnnotFontNum());
  TextSize(GetAnnotFontSize());
  const int16_t w = TextWidth(text, 0, int16_t(std::min<int32_t>(length, 32767)));
  TextFont(font);
  TextSize(size);
  return w;
}

bool IsAnnotPaletteFront() { return FrontNumber() == kAnnotPaletteWindow; }

bool IsGeoPaletteFront() {
  switch (FrontNumber()) {
    case 2: case 3: case 4: case 5: case 8: case 12: case 13: case kAnnotPaletteWindow: return true;
    default: return false;
  }
}

// An edit can exist without being active, as during a paste, when the record is deactivated for a
// while.
bool AnnotTextActive() {
  DropOrphanedEdit();
  return gEdit != nullptr && (**gEdit).active != 0;
}
bool AnnotTextTakesKeys() { return AnnotTextActive() && IsGeoPaletteFront(); }

// With just a caret the result is false, yet start and end are still written; they stay untouched
// only when there is no edit. Either pointer may be null.
bool AnnotTextGetSelection(int16_t* start, int16_t* end) {
  DropOrphanedEdit();
  if (gEdit == nullptr) return false;
  if (start) *start = (**gEdit).selStart;
  if (end) *end = (**gEdit).selEnd;
  return (**gEdit).selStart != (**gEdit).selEnd;
}

// Sizes the view to the widest line and the number of lines, plus room for a character about to be
// typed. With left at 100, a widest line of 40 and extraWidth 8, the right edge becomes 151.
void FitAnnotTextRect(int16_t extraWidth, int16_t extraHeight) {
  if (gEdit == nullptr) return;
  EditDrawing drawing;
  TERec& te = **gEdit;
  const std::string text = EditText();
  int32_t widest = 0, line = 0, lines = 1;
  for (char c : text) {
    if (c == '\r') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    } else {
      line += AnnotTextWidth(&c, 1);
    }
  }
  widest = std::max(widest, line);
  Rect& view = te.viewRect;
  const int32_t newRight = view.left + widest + extraWidth + 3;
  int32_t newBottom = view.top + te.lineHeight * lines + extraHeight;
  if (!text.empty() && text.back() == '\r') newBottom += te.lineHeight;
  // Growth is applied at once, but the box narrows only by more than half the text size. At size
  // 12 and a right edge of 150, a new edge of 145 changes nothing, while 143 narrows it.
  const bool narrowed = newRight + te.txSize / 2 < view.right;
  const bool repaint = narrowed || newBottom < view.bottom;
  if (repaint) {
    // The old box is copied and refreshed before the view changes, so that the strip it gives up
    // is repainted too.
    const Rect old = view;
    RefreshGeoWindow(false, &old);
  }
  if (narrowed || newRight > view.right) view.right = int16_t(newRight);
  view.bottom = int16_t(newBottom);
  te.destRect = Extended(view);
  // The line starts depend on the destination rectangle and are recalculated once it has changed.
  TECalText(gEdit);
  if (repaint) ValidWindowRect(kGeoWindow, &view);
}

// The first save of a new text adds it to the list and keeps its index; later saves update that
// entry. Geometry callbacks are told only of the addition, and only in a workgroup above 0.
void SaveAnnotText(bool redraw) {
  DropOrphanedEdit();
  AnnotationList* store = Store();
  if (gEdit == nullptr || store == nullptr) return;
  if (gIndex == -1) {
    gIndex = AddTextAnnotFromTE(store, gEdit);
    if (gIndex >= 0 && GetCurWG() > 0) CallGeomCallbacks(GetCurWG(), GeoRef{gIndex + 1, kGeoText}, 0);
  } else {
    UpdateTextAnnotFromTE(store, gEdit, gIndex);
  }
  // When the add returned -1, gIndex stays at -1 and the next save tries to add the text again.
  if (gIndex < 0) return;
  SetTextAnnotHighlight(store, 3, gIndex, redraw);
  // Into the window's image, so that a repaint shows what the edit record shows.
  GrafPtr saved = GetQDPort();
  // Without an offscreen image the annotation is drawn into the port that is already current.
  if (CGrafPtr image = GetGeoOffscreenPort()) SetPort(image);
  DrawAnnot(store, 3, gIndex, 0);
  SetPort(saved);
  if (redraw) GetOpenGLRender()->Flush();
}

// Opens an empty edit at the click, provided the text tool is on and there is a geometry window.
// Nothing enters the list yet; the first change does that through SaveAnnotText. The undo state is
// pushed before any edit still open is ended.
bool BeginAnnotText(Point local) {
  if (GetWindowOfNumber(kAnnotPaletteWindow) == nullptr ||
      TKGetItemValue(kAnnotPaletteWindow, kAnnotTextToolItem) == 0)
    return false;
  if (GetGeoWindow() == nullptr) return false;
  PushUndoState(kUndoAnnotText);
  EndAnnotTextEdit();
  int16_t ascent = 0, lineHeight = 0;
  GetAnnotFontInfo(&ascent, nullptr, nullptr, &lineHeight);
  const Rect view{local.v, local.h, int16_t(local.v + 14), int16_t(local.h + 3)};
  gIndex = -1;
  return NewEdit(view, ascent, lineHeight, 0, std::string());
}

void EndAnnotTextEdit() {
  DropOrphanedEdit();
  if (gEdit != nullptr) {
    // Copied by value, because the record is disposed of below.
    const Rect view = (**gEdit).viewRect;
    RefreshGeoWindow(false, &view);
    TEDispose(gEdit);
    if (GetCurWG() >= 0 && gIndex != -1) SetTextAnnotHighlight(Store(), 3, gIndex, false);
  }
  // Reset even when no edit was open, so callers may end an edit without checking first.
  gEdit = nullptr;
  gIndex = -1;
  gEditStore = nullptr;
  gEditWG = -1;
}

bool AnnotTextHit(Point local) {
  DropOrphanedEdit();
  return gEdit != nullptr && PtInRect(local, &(**gEdit).viewRect);
}

bool AnnotTextClick(Point local) {
  if (!AnnotTextHit(local)) return false;
  const bool hadSelection = (**gEdit).selStart != (**gEdit).selEnd;
  {
    // The inner block gives the port back its own font and colours before SaveAnnotText draws.
    EditDrawing drawing;
    TEClick(local, false, gEdit);
  }
  if (hadSelection && (**gEdit).clikStuff != 3) SaveAnnotText(true);
  return true;
}

void AnnotTextIdle() {
  DropOrphanedEdit();
  if (gEdit == nullptr) return;
  EditDrawing drawing;
  TEIdle(gEdit);
}

// True means that the key was used up, even if it changed nothing; false, without an active edit,
// leaves it to the caller. Key 27 closes the edit but keeps the text as last saved.
bool AnnotTextKey(int16_t key) {
  if (!AnnotTextActive()) return false;
  if (key == 27) {
    EndAnnotTextEdit();
    return true;
  }
  TERec& te = **gEdit;
  const int16_t length = te.teLength;
  switch (key) {
    case 1:
    case 4: {
      EditDrawing drawing;
      // Key 1 goes to the start of the text, key 4 to its end.
      const int16_t at = key == 1 ? 0 : length;
      TESetSelect(at, at, gEdit);
      TEUpdate(nullptr, gEdit);
      return true;
    }
    case 28:
    case 29: {
      EditDrawing drawing;
      const int32_t step = key == 28 ? -1 : 1;
      // Both ends move by one and are clamped separately, so a range shifts instead of collapsing:
      // 2 to 5 becomes 3 to 6 with key 29.
      TESetSelect(std::clamp<int32_t>(te.selStart + step, 0, length), std::clamp<int32_t>(te.selEnd + step, 0, length),
                  gEdit);
      TEUpdate(nullptr, gEdit);
      return true;
    }
    case 30:
    case 31: return true;
    case 8:
    case 127: {
      {
        EditDrawing drawing;
        // Without a selection, one character is selected first, before the caret for key 8 and
        // after it for key 127, so TEDelete has something to remove. At the matching end of the
        // text nothing gets selected.
        if (te.selStart == te.selEnd) {
          if (key == 8 && te.selStart > 0) TESetSelect(te.selStart - 1, te.selEnd, gEdit);
          if (key == 127 && te.selEnd < length) TESetSelect(te.selStart, te.selEnd + 1, gEdit);
        }
        TEDelete(gEdit);
      }
      FitAnnotTextRect(0, 0);
      SaveAnnotText(true);
      SetPartChanged(true);
      return true;
    }
    default: break;
  }
  // Enter types a line break as Return does.
  const char c = char(key == 3 ? 13 : key);
  {
    EditDrawing drawing;
    // A selection is removed before measuring, so the fit below works on the text the character
    // will join.
    if (te.selStart != te.selEnd) TEDelete(gEdit);
  }
  // A line break adds height rather than width.
  const int16_t width = c == 13 ? int16_t(0) : [&] {
    EditDrawing drawing;
    return AnnotTextWidth(&c, 1);
  }();
  {
    // The fit may repaint part of the geometry window: with OpenGL drawing it, the repaint and
    // the typed character go into one drawing section.
    GLDrawSection section;
    BeginGLDraw(&section, false, false, false);
    // The box grows before the key is inserted, so there is room to draw the character. Its width
    // is added to the widest line, whichever line the caret is in.
    FitAnnotTextRect(width, c == 13 ? (**gEdit).lineHeight : int16_t(0));
    {
      EditDrawing drawing;
      // The step through uint8_t keeps characters above 127 positive.
      TEKey(int16_t(uint8_t(c)), gEdit);
    }
    EndGLDraw(&section);
  }
  SaveAnnotText(true);
  SetPartChanged(true);
  return true;
}

bool AnnotTextCut() {
  if (!AnnotTextActive()) return false;
  {
    EditDrawing drawing;
    TECut(gEdit);
  }
  // The stored text follows the cut at once.
  FitAnnotTextRect(0, 0);
  SaveAnnotText(true);
  SetPartChanged(true);
  return true;
}

bool AnnotTextCopy() {
  if (!AnnotTextActive()) return false;
  // Copying draws nothing and leaves the text alone, so it needs no drawing scope, fit or save.
  TECopy(gEdit);
  return true;
}

bool AnnotTextPaste() {
  if (!AnnotTextActive()) return false;
  PushUndoState(kUndoAnnotText);
  {
    EditDrawing drawing;
    // The record stays inactive until the pasted text is fitted and saved. Both steps check only
    // that an edit exists, so they work on it in this state.
    TEDeactivate(gEdit);
    TEPaste(gEdit);
  }
  FitAnnotTextRect(0, 0);
  SaveAnnotText(true);
  TEActivate(gEdit);
  SetPartChanged(true);
  return true;
}

// Returns true when the click was used. A click in the open edit goes to it; otherwise a text
// under the mouse gets its context menu, is opened for editing if already selected, or is dragged
// or picked. out receives the text found, or slot -1 when there is none.
bool TextAnnotMouseDown(GeoRef* out, Point local, bool noPick, bool context) {
  if (out) *out = GeoRef{-1, 11};
  if (IsGeoPaletteFront() && AnnotTextHit(local)) return AnnotTextClick(local);
  WindowPtr w = GetGeoWindow();
  AnnotationList* store = Store();
  if (w == nullptr || store == nullptr) return false;
  GrafPtr savedPort = GetQDPort();
  if (IsGeoPaletteFront()) EndAnnotTextEdit();
  SetPort(w);
  PickList hits;
  GeoRef ref{};
  Rect rect{};
  if (!CollectPickHits(hits, local, kTextPickMask) || !FindAnnotAt(store, 3, local, &ref, &rect, nullptr)) {
    SetPort(savedPort);
    return false;
  }
  if (out) *out = ref;
  // Slots count from 1, list indexes from 0.
  const int32_t index = ref.slot - 1;
  if (context) {
    Point global = local;
    // LocalToGlobal converts from the current port, so this must precede the return to the saved
    // one.
    LocalToGlobal(&global);
    SetPort(savedPort);
    MarkAnnotationContextMenu();
    if (gHooks.contextMenu) gHooks.contextMenu(global, ref);
    return true;
  }
  TextAnnotRec rec;
  if (!GetTextAnnotAt(store, index, &rec)) {
    SetPort(savedPort);
    return false;
  }
  if (IsGeoPaletteFront() && IsAnnotSelected(store, 3, index)) {
    if (GetWindowOfNumber(kAnnotPaletteWindow) && TKGetItemValue(kAnnotPaletteWindow, kAnnotTextToolItem) == 0)
      TextToolOn();
    GetGeoSelectList().RemoveAllOfKind(kGeoText, false);
    const std::string chars = rec.text ? std::string(*rec.text, size_t(GetHandleSize(rec.text))) : std::string();
    // The record's text handle is released here on the editing path and at the end of the function
    // on the dragging path; chars keeps a copy for the new edit.
    if (rec.text) DisposeHandle(rec.text);
    int16_t ascent = 0;
    GetAnnotFontInfo(&ascent, nullptr, nullptr, nullptr);
    if (NewEdit(TextAnnotRecScreenRect(rec), ascent, rec.lineHeight, rec.alignment, chars)) {
      // Must be set before saving: with -1 there, SaveAnnotText would add a second copy of the
      // text.
      gIndex = index;
      SaveAnnotText(true);
      SetPort(savedPort);
      EditDrawing drawing;
      // The same click goes on to the new record, which places the caret where the user pressed.
      TEClick(local, false, gEdit);
    } else {
      SetPort(savedPort);
    }
    return true;
  }

  // Drag the text: its outline follows the mouse in steps of more than 3 pixels.
  GetGeoSelectList().RemoveAllOfKind(kGeoText, true);
  SetPort(w);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  // In exclusive-or mode, drawing the same frame a second time removes it, so the outline needs no
  // repaint of the window.
  PenMode(patXor);
  PenPat(&qd.gray);
  // Keeps the grabbed spot under the mouse: with the left edge at 100 and a press at 110, a mouse
  // at 150 puts the edge at 140.
  const Point grab{int16_t(local.v - rect.top), int16_t(local.h - rect.left)};
  Point last = local;
  bool moved = false, inside = true;
  Rect outline = rect;
  while (StillDown()) {
    Point m{};
    GetMouse(&m);
    // Measured from the last accepted position. Until the mouse has first gone more than 3 pixels,
    // the press still counts as a click.
    if (std::abs(m.h - last.h) <= 3 && std::abs(m.v - last.v) <= 3) continue;
    if (!moved) {
      moved = true;
      if (CursHandle hand = GetCursor(kDragCursorEntry); hand && *hand) SetCursor(*hand);
      // Pushed on the first real movement, while the list is unchanged, so a plain click leaves no
      // undo state for a move.
      PushUndoState(kUndoAnnotMove);
      TKEnableItem(kTrashWindow, kTrashItem, true);
    } else {
      FrameRect(&outline);
    }
    outline = rect;
    OffsetRect(&outline, int16_t(m.h - grab.h - rect.left), int16_t(m.v - grab.v - rect.top));
    FrameRect(&outline);
    inside = TrackPtInGeoWindow(m, inside);
    last = m;
  }
  if (moved) {
    // Removes the last outline still on the screen.
    FrameRect(&outline);
    rec.boxTop = outline.top;
    rec.boxLeft = outline.left;
    rec.boxBottom = outline.bottom;
    rec.boxRight = outline.right;
    TPt3d world{};
    // The text's own coordinate system has to be current for the conversion. If that fails, the
    // anchor keeps its former value while the box has already moved.
    SetDisplayCS(rec.cs, false);
    if (ScreenToWorld(PackPoint(Point{outline.top, outline.left}), 0, &world)) {
      rec.anchor[0] = world.x;
      rec.anchor[1] = world.y;
      rec.anchor[2] = world.z;
    }
    // A move is a delete followed by an add, so the text may get a new index, which n holds.
    // Released outside the window, it is not added again and is thereby deleted.
    DeleteAnnot(store, 3, index);
    if (inside) {
      const int32_t n = AddTextAnnot(store, rec);
      if (n >= 0) {
        DrawAnnot(store, 3, n, 0);
        SetTextAnnotHighlight(store, 3, n, false);
      }
    } else {
      DrawTrashPicture(false, false);
    }
    SetPartChanged(true);
  } else if (!noPick) {
    PickGeoAtPoint(ref, 1, false, 0, local);
    if (gHooks.selectionChanged) gHooks.selectionChanged();
  } else if (gHooks.selectionChanged) {
    gHooks.selectionChanged();
  }
  // Not before this point, because AddTextAnnot above still reads the record.
  if (rec.text) DisposeHandle(rec.text);
  SetPenState(&pen);
  InitCursor();
  SetPort(savedPort);
  return true;
}
