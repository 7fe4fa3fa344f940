/*
 * Manages sets of 16 by 16 icons that stand at 3-D positions in a drawing window: loads their
 * pictures, draws, erases, hit-tests and drags them. A CTool projects its position to the screen
 * and lays its icon around the cursor's hot spot. A CToolSet owns its tools through an array of
 * pointers in a memory handle, and its HandleClick turns a mouse press into a drag, then a
 * deletion or a new selection. Projection, window and script functions come from service tables
 * shared by all tools; where one is not set, its step is skipped.
 */
#include "services/ctool.h"

#include <cstring>

#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/offscreen_worlds.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/offscreen_ports.h"
#include "services/port_utils.h"

namespace {
ScriptMouseHooks gScript;
CToolDrawServices gDraw;
CToolWindowServices gWindows;
// One switch for all tool sets, read by ClearTools; constructing or copying a set turns it on
// again.
bool gEraseOnDelete = true;
bool gTrashLit = false;

constexpr Rect kIconRect{0, 0, 16, 16};
// The position of a tool whose projection is clamped, for the grab offset of a drag.
constexpr int16_t kClampedScreen = 16384;

Point Offset(Point p, int16_t dv, int16_t dh) { return Point{int16_t(p.v + dv), int16_t(p.h + dh)}; }

// A handle's full copy (the cursor and the region of a copied tool).
template <class H>
H Duplicate(H h) {
  if (!h) return nullptr;
  // HandToHand overwrites the variable it is given with the handle of the copy, so it gets a local
  // one and the source keeps its own.
  Handle copy = reinterpret_cast<Handle>(h);
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<H>(copy);
}

// release tells the caller who owns the picture: one from the getPicture service is left alone,
// one from the resource file is released after drawing.
PicHandle GetToolPicture(int16_t id, bool* release) {
  if (gDraw.getPicture) {
    *release = false;
    return gDraw.getPicture(id);
  }
  *release = true;
  return reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), id));
}

// Draws the picture into the record's new port of the picture's frame (8 bits with eightBit);
// false when the picture is missing or no port can be had (the record is then closed).
bool DrawIntoNewPort(int16_t pictId, OffscreenPortRec* rec, bool colour, bool eightBit) {
  CloseOffscreenPort(rec);
  bool release = false;
  PicHandle pic = GetToolPicture(pictId, &release);
  if (!pic) return false;
  const Rect frame = (*pic)->picFrame;
  const bool made = OpenOffscreenPort(rec, &frame, colour, true, eightBit) == noErr;
  if (made) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(rec->port);
    DrawPicture(pic, &frame);
    SetPort(saved);
  }
  if (release) ReleaseResource(reinterpret_cast<Handle>(pic));
  return made;
}

bool FillSlot(int16_t pictId, int32_t slot, bool colour) {
  if (slot < 0 || slot >= kPaletteOffscreenPortCount) return false;
  return DrawIntoNewPort(pictId, &gPaletteOffscreenPorts[slot], colour, false);
}

// A tool kind without its mask picture is masked by its own picture: the picture's white (index
// 0 of the colour table) is left out and everything else drawn. The slot stays closed when the
// picture is missing too.
void MaskFromPicture(int16_t pictId, int32_t maskSlot) {
  if (maskSlot < 0 || maskSlot >= kPaletteOffscreenPortCount) return;
  // The mask is made from colour indexes, so the picture is first drawn into a temporary 8-bit
  // port. That port is closed at the end; the mask stays open in its slot.
  OffscreenPortRec indexed{true, nullptr};
  if (!DrawIntoNewPort(pictId, &indexed, true, true)) return;
  PixMapHandle pm = GetPortPixMap(indexed.port);
  const Rect frame = (**pm).bounds;
  OffscreenPortRec* mask = &gPaletteOffscreenPorts[maskSlot];
  if (OpenOffscreenPort(mask, &frame, false, true, false) == noErr)
    MaskFromIndex(indexed.port, mask->port, frame, Point{frame.top, frame.left}, 0);
  CloseOffscreenPort(&indexed);
}
}  // namespace

// ---- Script mouse -----------------------------------------------------------------------------

void SetScriptMouseHooks(const ScriptMouseHooks& hooks) { gScript = hooks; }

// Tests stillDown as well, because ScriptStillDown calls it without a test of its own.
bool ScriptIsPlaying() { return gScript.playing && gScript.playing() && gScript.stillDown; }

bool ScriptStillDown(Point* mouse) {
  if (ScriptIsPlaying()) return gScript.stillDown(mouse);
  const bool down = StillDown();
  // GetMouse answers in the current port's local coordinates, so the caller sets the port first,
  // as Track does before its loop.
  if (mouse) GetMouse(mouse);
  return down;
}

// ---- Services ---------------------------------------------------------------------------------

void SetCToolDrawServices(const CToolDrawServices& services) { gDraw = services; }
const CToolDrawServices& GetCToolDrawServices() { return gDraw; }
void SetCToolWindowServices(const CToolWindowServices& services) { gWindows = services; }
const CToolWindowServices& GetCToolWindowServices() { return gWindows; }
bool IsCToolTrashLit() { return gTrashLit; }

void SetToolSetEraseOnDelete(bool on) { gEraseOnDelete = on; }
bool GetToolSetEraseOnDelete() { return gEraseOnDelete; }

// ---- Pictures ---------------------------------------------------------------------------------

void LoadToolPictures(int16_t base, int32_t imageSlot, int32_t maskSlot) {
  // With base 100 the image is picture 7100 and the mask picture 7600; when 7600 cannot be drawn,
  // the mask is derived from 7100.
  FillSlot(int16_t(base + 7000), imageSlot, true);
  if (!FillSlot(int16_t(base + 7500), maskSlot, false)) MaskFromPicture(int16_t(base + 7000), maskSlot);
}

void LoadToolPicture(int16_t pictId, int32_t slot) { FillSlot(pictId, slot, true); }

void FreeToolPictures(int32_t imageSlot, int32_t maskSlot) {
  for (int32_t slot : {imageSlot, maskSlot})
    if (slot >= 0 && slot < kPaletteOffscreenPortCount) CloseOffscreenPort(&gPaletteOffscreenPorts[slot]);
}

CGrafPtr ToolPicturePort(int32_t slot) {
  return slot >= 0 && slot < kPaletteOffscreenPortCount ? gPaletteOffscreenPorts[slot].port : nullptr;
}

// ---- Colour state -----------------------------------------------------------------------------

void SaveColorState(ColorState* state) {
  GetForeColor(&state->fore);
  GetBackColor(&state->back);
  GetPenState(&state->pen);
}

// QuickDraw tints copied images with the port's fore and back colours; black on white leaves a
// picture's colours as they are.
void ResetPortDrawState() {
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  PenNormal();
}

void RestoreColorState(const ColorState& state) {
  RGBForeColor(&state.fore);
  RGBBackColor(&state.back);
  SetPenState(&state.pen);
}

// ---- CTool ------------------------------------------------------------------------------------

CTool::~CTool() { ReleaseCursorRgn(); }

// Each tool disposes its own cursor and region, so both are duplicated rather than shared. A
// duplicate that fails is null, and the methods then load what they need for the time of the call.
CTool::CTool(const CTool& other)
    : kind_(other.kind_),
      imageSlot_(other.imageSlot_),
      maskSlot_(other.maskSlot_),
      cursor_(Duplicate(other.cursor_)),
      iconRgn_(Duplicate(other.iconRgn_)),
      grab_(other.grab_),
      placed_(other.placed_) {}

CTool& CTool::operator=(const CTool& other) {
  // Without this test, ReleaseCursorRgn would dispose the very handles that are to be duplicated.
  if (this == &other) return *this;
  ReleaseCursorRgn();
  kind_ = other.kind_;
  imageSlot_ = other.imageSlot_;
  maskSlot_ = other.maskSlot_;
  cursor_ = Duplicate(other.cursor_);
  iconRgn_ = Duplicate(other.iconRgn_);
  grab_ = other.grab_;
  placed_ = other.placed_;
  return *this;
}

// The cursor resource is 200 + kind_. The region is the icon's square with the hot spot as its
// origin: a hot spot of 8, 8 gives -8 to 8 both ways, so offsetting it by the tool's screen
// position lays it over the icon. When no cursor can be had, the hot spot counts as 0, 0 and the
// region runs from 0 to 16.
void CTool::LoadCursorRgn() {
  ReleaseCursorRgn();
  CursHandle c = ZMKGetCursor(int16_t(200 + kind_));
  Point hot{0, 0};
  if (c) {
    // The tool keeps a copy of its own: the resource's handle stays the file's.
    Handle copy = reinterpret_cast<Handle>(c);
    if (HandToHand(&copy) == noErr) {
      HNoPurge(copy);
      cursor_ = copy;
      hot = reinterpret_cast<CursHandle>(cursor_)[0]->hotSpot;
    }
  }
  iconRgn_ = NewRgn();
  Rect r = kIconRect;
  OffsetRect(&r, int16_t(-hot.h), int16_t(-hot.v));
  RectRgn(iconRgn_, &r);
  HNoPurge(reinterpret_cast<Handle>(iconRgn_));
}

void CTool::ReleaseCursorRgn() {
  if (iconRgn_) DisposeRgn(iconRgn_);
  if (cursor_) DisposeHandle(cursor_);
  iconRgn_ = nullptr;
  cursor_ = nullptr;
}

// The tool's own copy is preferred, and Drag shifts the hot spot in that copy while the drag
// lasts. Otherwise the cursor resource answers, or 0, 0 when there is none.
Point CTool::HotSpot() const {
  if (cursor_) return reinterpret_cast<CursHandle>(cursor_)[0]->hotSpot;
  CursHandle c = ZMKGetCursor(int16_t(200 + kind_));
  return c ? (*c)->hotSpot : Point{0, 0};
}

// clamped must not be null. It comes back true when the projection says so or when there is no
// projection service, and the point is then 16384, 16384 instead of a usable position.
Point CTool::ScreenPosition(bool* clamped) const {
  TPt3d p{};
  GetPosition(&p);
  *clamped = true;
  if (!gDraw.worldToScreen) return Point{kClampedScreen, kClampedScreen};
  const Point s = gDraw.worldToScreen(p, clamped);
  return *clamped ? Point{kClampedScreen, kClampedScreen} : s;
}

void CTool::Draw() {
  if (!IsPlaced()) return;
  const bool hadCursor = cursor_ != nullptr;
  if (!hadCursor) LoadCursorRgn();
  const Point hot = HotSpot();
  if (!hadCursor) ReleaseCursorRgn();
  bool clamped = true;
  const Point s = ScreenPosition(&clamped);
  if (clamped || !gDraw.geoPort) return;
  GrafPtr port = gDraw.geoPort();
  if (!port) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  // Icons go onto the window only: the off-screen image keeps the drawing without them, so that
  // redrawing an icon's rectangle from it erases the icon.
  const bool offscreen = gDraw.isGeoOffscreenInUse && gDraw.isGeoOffscreenInUse();
  if (offscreen && gDraw.useGeoOffscreen) gDraw.useGeoOffscreen(false);
  ColorState colours;
  SaveColorState(&colours);
  ResetPortDrawState();
  Rect dst = kIconRect;
  // The hot spot, not the icon's corner, falls on the projected point: h 100, v 50 with a hot spot
  // of 8, 8 puts the icon at 92 to 108 across and 42 to 58 down.
  OffsetRect(&dst, int16_t(s.h - hot.h), int16_t(s.v - hot.v));
  CopyMaskBits(ToolPicturePort(imageSlot_), ToolPicturePort(maskSlot_), port, &kIconRect, &kIconRect, &dst);
  // Colours and pen belong to the current port, so they are put back before the port is switched.
  RestoreColorState(colours);
  SetPort(saved);
  if (offscreen && gDraw.useGeoOffscreen) gDraw.useGeoOffscreen(true);
}

// Has the icon's square repainted by the redrawGeoRect service. It works from the present position
// and does nothing for an unplaced tool, so call it before the tool is moved or marked as not
// placed.
void CTool::Erase() {
  if (!IsPlaced()) return;
  bool clamped = true;
  const Point s = ScreenPosition(&clamped);
  if (clamped) return;
  const Point hot = HotSpot();
  Rect r = kIconRect;
  OffsetRect(&r, int16_t(s.h - hot.h), int16_t(s.v - hot.v));
  if (gDraw.redrawGeoRect) gDraw.redrawGeoRect(r);
}

bool CTool::HitTest(Point pt) {
  if (!IsPlaced()) return false;
  bool clamped = true;
  const Point s = ScreenPosition(&clamped);
  if (clamped) return false;
  const bool hadRgn = iconRgn_ != nullptr;
  if (!hadRgn) LoadCursorRgn();
  // The region itself is moved to the screen position and back again. Without the second offset, a
  // region kept loaded would be out of place at the next test.
  OffsetRgn(iconRgn_, s.h, s.v);
  const bool hit = PtInRgn(pt, iconRgn_);
  OffsetRgn(iconRgn_, int16_t(-s.h), int16_t(-s.v));
  if (!hadRgn) ReleaseCursorRgn();
  return hit;
}

// Placement and clamping are not tested here; FindTool calls this after a hit, which has settled
// both.
Rect CTool::GetToolRect() {
  bool clamped = true;
  const Point s = ScreenPosition(&clamped);
  const bool hadRgn = iconRgn_ != nullptr;
  if (!hadRgn) LoadCursorRgn();
  Rect r = (*iconRgn_)->rgnBBox;
  if (!hadRgn) ReleaseCursorRgn();
  OffsetRect(&r, s.h, s.v);
  return r;
}

Point CTool::Drag(Point pt) {
  LoadCursorRgn();
  bool clamped = true;
  const Point s = ScreenPosition(&clamped);
  // A tool projected at h 100 and taken at h 105 has a grab of 5, so a hot spot of 8 becomes 13
  // during the drag. Releasing at h 205 returns 200: the tool's new point, not the mouse's.
  grab_ = Point{int16_t(pt.v - s.v), int16_t(pt.h - s.h)};
  // The hot spot follows the grab, so that the icon stays under the mouse where it was taken.
  Cursor* c = cursor_ ? reinterpret_cast<CursHandle>(cursor_)[0] : nullptr;
  if (c) c->hotSpot = Offset(c->hotSpot, grab_.v, grab_.h);
  Point release = pt;
  Track(&release);
  const Point result = Offset(release, int16_t(-grab_.v), int16_t(-grab_.h));
  if (c) c->hotSpot = Offset(c->hotSpot, int16_t(-grab_.v), int16_t(-grab_.h));
  grab_ = Point{0, 0};
  ReleaseCursorRgn();
  return result;
}

// Gives the release point both in pt and as the result, still with the grab offset that Drag then
// takes off. The begin and end services bracket the loop, and the former port is set again
// afterwards.
Point CTool::Track(Point* pt) {
  if (gWindows.trashDragBegin) gWindows.trashDragBegin();
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (gDraw.geoPort && gDraw.geoPort()) SetPort(gDraw.geoPort());
  const bool hadCursor = cursor_ != nullptr;
  if (!hadCursor) LoadCursorRgn();
  if (cursor_) ZMKSetCursor(reinterpret_cast<CursHandle>(cursor_));
  if (!hadCursor) ReleaseCursorRgn();

  Rect trash{};
  const bool haveTrash = gWindows.trashRect && gWindows.trashRect(&trash);
  Point mouse = *pt;
  while (ScriptStillDown(&mouse)) {
    if (!haveTrash) continue;
    // The trash is tested with the tool's own point in global coordinates, as AcceptDrop does
    // after the drag. It is redrawn only when the answer changes, not on each turn of the loop.
    Point hot = Offset(mouse, int16_t(-grab_.v), int16_t(-grab_.h));
    if (gWindows.geoToGlobal) hot = gWindows.geoToGlobal(hot);
    const bool over = PtInRect(hot, &trash);
    if (over != gTrashLit) {
      gTrashLit = over;
      if (gWindows.drawTrash) gWindows.drawTrash(over);
    }
  }
  // The button came up at a point the loop may not have seen; a script gave its last one.
  if (!ScriptIsPlaying()) GetMouse(&mouse);
  if (gWindows.trashDragEnd) gWindows.trashDragEnd();
  gTrashLit = false;
  SetPort(saved);
  *pt = mouse;
  return mouse;
}

// ---- CToolSet ---------------------------------------------------------------------------------

CToolSet::CToolSet(int32_t window) : window_(window), tools_(NewHandle(0)) { gEraseOnDelete = true; }

// tools_ starts as the other set's handle; HandToHand swaps in a copy of the pointer array, and
// Clone then gives this set tools of its own, since each set deletes what it holds. When the copy
// fails, a new empty handle takes its place, so that the other set's handle is not disposed twice.
CToolSet::CToolSet(const CToolSet& other)
    : window_(other.window_), count_(other.count_), current_(other.current_), tools_(other.tools_) {
  gEraseOnDelete = true;
  if (HandToHand(&tools_) != noErr) {
    tools_ = NewHandle(0);
    count_ = 0;
    return;
  }
  CTool** t = toolArray();
  for (int32_t i = 0; i < count_; ++i)
    if (t[i]) t[i] = t[i]->Clone();
}

CToolSet::~CToolSet() { ClearTools(true); }

CTool** CToolSet::toolArray() const { return tools_ ? reinterpret_cast<CTool**>(*tools_) : nullptr; }

// Returns the new count, the tool's index plus one. When the array cannot grow, the old count
// comes back and the tool is not taken over; once added, the set deletes it. The array is fetched
// after the resize because SetHandleSize may move the block.
int32_t CToolSet::AddTool(CTool* tool) {
  if (!tools_) tools_ = NewHandle(0);
  SetHandleSize(tools_, Size(sizeof(CTool*)) * (count_ + 1));
  if (MemError() != noErr) return count_;
  toolArray()[count_++] = tool;
  return count_;
}

CTool* CToolSet::GetTool(int32_t index) const {
  return index >= 0 && index < count_ ? toolArray()[index] : nullptr;
}

// Only the pointer is replaced: the former tool is not deleted and is left to the caller.
void CToolSet::SetToolAt(int32_t index, CTool* tool) {
  if (index >= 0 && index < count_) toolArray()[index] = tool;
}

void CToolSet::DrawAllTools() {
  for (int32_t i = 0; i < count_; ++i)
    if (CTool* t = toolArray()[i]) t->Draw();
}

void CToolSet::EraseAllTools() {
  for (int32_t i = 0; i < count_; ++i)
    if (CTool* t = toolArray()[i]) t->Erase();
}

// Where icons overlap, the lowest index wins. A miss sets index to -1 and leaves rect untouched.
bool CToolSet::FindTool(Point pt, int32_t* index, Rect* rect) {
  for (int32_t i = 0; i < count_; ++i) {
    CTool* t = toolArray()[i];
    if (t && t->HitTest(pt)) {
      if (index) *index = i;
      if (rect) *rect = t->GetToolRect();
      return true;
    }
  }
  if (index) *index = -1;
  return false;
}

// False makes HandleClick delete the tool. A drop is refused when its global point lies in the
// set's own window or in the trash; noTarget is written, as false, only on a refusal.
bool CToolSet::AcceptDrop(Point pt, int32_t /*index*/, bool* noTarget, bool /*undoRecorded*/) {
  const Point global = gWindows.geoToGlobal ? gWindows.geoToGlobal(pt) : pt;
  bool refused = false;
  if (window_ != kNoToolSetWindow && gWindows.windowContains)
    refused = gWindows.windowContains(int16_t(window_), global);
  Rect trash{};
  if (!refused && gWindows.trashRect && gWindows.trashRect(&trash)) refused = PtInRect(global, &trash);
  if (refused && noTarget) *noTarget = false;
  return !refused;
}

// The index is stored unchecked; GetTool's range test means that one outside the set draws
// nothing.
void CToolSet::Select(int32_t index) {
  if (gDraw.beginDrawSection) gDraw.beginDrawSection();
  current_ = index;
  if (CTool* t = GetTool(index)) t->Draw();
  if (gDraw.endDrawSection) gDraw.endDrawSection();
}

void CToolSet::SelectNext(bool forward) {
  if (count_ < 2) return;
  // Wraps at both ends: with three tools, forward from 2 goes to 0 and backward from 0 to 2.
  int32_t next = current_ + (forward ? 1 : -1);
  if (next < 0) next = count_ - 1;
  if (next >= count_) next = 0;
  Select(next);
}

// The index must be in range, which DeleteTool checks. Removing index 1 of 4 moves two pointers
// down; the handle shrinks only after that, or the last pointer would be cut off. current_ is left
// for DeleteTool to adjust.
void CToolSet::RemoveToolAt(int32_t index) {
  CTool** t = toolArray();
  delete t[index];
  std::memmove(t + index, t + index + 1, sizeof(CTool*) * size_t(count_ - index - 1));
  --count_;
  SetHandleSize(tools_, Size(sizeof(CTool*)) * count_);
}

void CToolSet::DeleteTool(int32_t index) {
  // A negative index is refused too: it would reach before the first tool.
  if (index < 0 || index > count_ - 1) {
    OK_Alert("CToolSet::DeleteTool ", "Index out of range!");
    return;
  }
  RemoveToolAt(index);
  if (count_ == 0) return;  // current stays as it was
  // Keeps current_ on the same tool when the ones behind the gap move down: with 3 current,
  // deleting 1 makes it 2. Deleting the current tool selects the first.
  if (index == current_) Select(0);
  else if (index < current_) --current_;
}

// False means that no tool lies under pt. Otherwise index receives the tool's final place, or -1
// after a refused drop. A double click takes precedence over a context click, and a fixed tool is
// selected without a drag.
bool CToolSet::HandleClick(Point pt, int32_t* index, bool context, bool doubleClick) {
  int32_t i = -1;
  if (!FindTool(pt, &i, nullptr)) return false;
  if (index) *index = i;
  CTool* t = GetTool(i);
  if (doubleClick) {
    DoubleClick(i);
  } else if (context) {
    ContextClick(pt, i);
  } else if (!t->IsFixed()) {
    // Erase skips unplaced tools, so it has to come before SetPlaced(false). Draw skips them too,
    // so DrawAllTools then draws the other icons without the dragged one.
    t->Erase();
    t->SetPlaced(false);
    BeginDrag(i);
    DrawAllTools();
    const Point drop = t->Drag(pt);
    bool noTarget = false;
    if (!AcceptDrop(drop, i, &noTarget, false)) {
      // This deletes the tool t points to, so the method returns before the code below can use it.
      DeleteTool(i);
      if (index) *index = -1;
      return true;
    }
  }
  // A subclass's drop may have moved the tool in the set (a sort): follow the pointer.
  int32_t at = i;
  for (int32_t k = 0; k < count_; ++k)
    if (toolArray()[k] == t) at = k;
  t->SetPlaced(true);
  Select(at);
  if (index) *index = at;
  return true;
}

// Deletes the tools, erasing each first while the shared switch is on. With dispose the handle
// goes too, as in the destructor; without it an empty handle stays for later additions. current_
// is not changed.
void CToolSet::ClearTools(bool dispose) {
  CTool** t = toolArray();
  for (int32_t i = 0; i < count_; ++i) {
    if (!t[i]) continue;
    if (gEraseOnDelete) t[i]->Erase();
    delete t[i];
  }
  count_ = 0;
  if (!tools_) return;
  if (dispose) {
    DisposeHandle(tools_);
    tools_ = nullptr;
  } else {
    SetHandleSize(tools_, 0);
  }
}

void CToolSet::PurgeInvalidTools() {
  // Runs from the end down, so that a deletion moves only tools already examined.
  for (int32_t i = count_ - 1; i >= 0; --i) {
    CTool* t = GetTool(i);
    if (t && !t->IsValid()) {
      // DeleteTool does not erase, so the icon is taken off the window while the tool still exists
      // to give its position.
      t->Erase();
      DeleteTool(i);
    }
  }
}
