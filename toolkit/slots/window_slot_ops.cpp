/*
 * Opens windows and dialogs into numbered slots of the window table, then selects, shows, places
 * and frames them by number. Opening refuses an occupied slot, builds the window in the slot's
 * storage, gives it its number and layer, and fills in the slot record. Selecting and showing pass
 * through MakeFront, which stores the front slot before SetFrontSlot moves the coloured frame.
 * Code that draws or converts coordinates sets the window's port and puts the caller's back, and
 * resource lookups do the same with the current file. The rest handles dialog tabs and finds and
 * exports pictures.
 */
#include "toolkit/slots/window_slot_ops.h"

#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_item_rec.h"
#include "platform/bmp_image.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTagDlog = 0x444C4F47;  // 'DLOG'
constexpr int32_t kTagWind = 0x57494E44;  // 'WIND'
// The room counts the terminating null, so the longest path that fits has 511 characters.
constexpr size_t kExportPathRoom = 512;
// A picture begins with a two-byte size and an eight-byte frame; an embedded BMP starts right
// behind them, at byte 10.
constexpr size_t kPictHeadSize = 10;
// In a 'DLOG' the bounds take eight bytes and the window definition two, so the visible flag is at
// byte 10.
constexpr size_t kDlogVisibleByte = 10;
// The shell's windows docked at the screen's edges: the actions palette and the display toolbar.
constexpr int16_t kActionsWindowNumber = 2, kToolbarWindowNumber = 121;

// The slot last framed as the front one. SetFrontSlot compares the new front with it to skip
// needless drawing and to know which frame to turn back.
int16_t gFramedSlot = kNoWindow;
// True between the two key events of a two-byte character: DialogSelectTab has seen the first byte
// and must let the next key pass untested.
bool gLeadBytePending = false;

// Zero and negative numbers count as no file; the hook wrappers below give -1 when their hook is
// not installed.
bool Open(int16_t file) { return file > 0; }

// Makes a file current for a scope and puts the caller's back at its end.
class CurrentFile {
 public:
  CurrentFile() : saved_(CurResFile()) {}
  ~CurrentFile() { UseResFile(saved_); }
  // A copy would put the saved file back a second time, at the end of its own scope.
  CurrentFile(const CurrentFile&) = delete;
  CurrentFile& operator=(const CurrentFile&) = delete;
  int16_t saved() const { return saved_; }

 private:
  int16_t saved_;
};

int16_t ImagesFile() {
  const ToolkitHooks& h = GetToolkitHooks();
  return h.imagesFile ? h.imagesFile() : -1;
}
int16_t OptionFile() {
  const ToolkitHooks& h = GetToolkitHooks();
  return h.optionFile ? h.optionFile() : -1;
}

void Unpark(int16_t window) {
  if (const ToolkitHooks& h = GetToolkitHooks(); h.unparkIfParked) h.unparkIfParked(window);
}

bool OneOf(int16_t n, std::initializer_list<int16_t> list) {
  for (int16_t v : list)
    if (v == n) return true;
  return false;
}

bool IsPalette(int16_t window) { return OneOf(window, {2, 3, 4, 5, 8, 10, 11, 12, 13, 14, 17, 178}); }

// The window's number in the table, kNoWindow when it holds none of the slots.
int16_t NumberOf(WindowPtr w) {
  // Null must be refused before the search: an empty slot holds null too, so the loop would answer
  // with the first free number.
  if (!w) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == w) return n;
  return kNoWindow;
}

Rect GlobalRect(WindowPtr w) {
  Rect r = w->portRect;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // LocalToGlobal converts by the current port's origin, so the window's port has to be current
  // for both corners.
  SetPort(w);
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(saved);
  return Rect{tl.v, tl.h, br.v, br.h};
}

// The window's frame with its title bar, in global coordinates; its content where it has none.
Rect StructureOf(WindowPtr w) {
  // Where the structure region is missing or empty there is no frame to measure, and the content
  // rectangle stands in.
  if (w->strucRgn && *w->strucRgn && !EmptyRect(&(**w->strucRgn).rgnBBox)) return (**w->strucRgn).rgnBBox;
  return GlobalRect(w);
}

Rect Desktop() {
  Rect screen{0, 0, 0, 0};
  if (GDHandle device = GetMainDevice(); device && *device) screen = (*device)->gdRect;
  // The menu bar is cut off the top, so a window reaching under it counts as outside the desktop
  // in PlaceWindowSlot.
  screen.top = int16_t(screen.top + GetMBarHeight());
  return screen;
}

// Why a dialog could not be made, for the log: the chosen file is current.
std::string DialogFailure(int16_t dlogId) {
  // The checks go in the order in which one depends on the other: the item list's number is known
  // only once the 'DLOG' is decoded. The dialog manager's own error is reported only when both
  // records are there and readable.
  Handle d = GetResource(FourCC("DLOG"), dlogId);
  if (!d || !*d) return "there is no 'DLOG' " + std::to_string(dlogId);
  DlogRecord dlog;
  if (DecodeDlog(*d, size_t(GetHandleSize(d)), &dlog) != noErr)
    return "its 'DLOG' is damaged (not a 'DLOG' record)";
  Handle l = GetResource(FourCC("DITL"), dlog.itemsID);
  if (!l || !*l) return "there is no 'DITL' " + std::to_string(dlog.itemsID);
  DitlRecord items;
  if (DecodeDitl(*l, size_t(GetHandleSize(l)), &items) != noErr)
    return "its 'DITL' " + std::to_string(dlog.itemsID) + " is damaged: the item count does not match its bytes";
  return "the dialog manager refused it (error " + std::to_string(ResRecordError()) + ")";
}

void FrameSlot(int16_t window, int16_t colour) {
  // Only windows 3 to 5 carry the coloured frame. SetFrontSlot may pass another number, and
  // nothing is drawn for it.
  if (window < 3 || window > 5) return;
  FrameWindowPort(window, colour);
}

}  // namespace

void FrameWindowPort(int16_t window, int16_t colour) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // Pen and foreground colour belong to the port, so they are saved after SetPort(w) and restored
  // before the caller's port returns. In the other order the caller's port would receive this
  // window's settings.
  PenState pen{};
  GetPenState(&pen);
  RGBColor fg{};
  GetForeColor(&fg);
  const RGBColor c = ZmkColor(colour);
  RGBForeColor(&c);
  PenNormal();
  FrameRect(&w->portRect);
  SetPenState(&pen);
  RGBForeColor(&fg);
  SetPort(saved);
}

namespace {

// The front slot becomes n and its frame follows.
void MakeFront(int16_t n) {
  // The number is stored first because SetFrontSlot reads it back to decide which frame to draw.
  SetFrontWindowSlot(n);
  SetFrontSlot(false);
}

// A mode other than 0 selects the window, which also activates it; 0 only raises it in the window
// order.
void SelectNow(WindowPtr w, int16_t mode) {
  if (mode != 0)
    SelectWindow(w);
  else
    BringToFront(w);
}

WindowPtr MakeWindowSlot(int16_t resId, int16_t window, WindowPtr behind, bool visible) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot) return nullptr;
  // An open window is left alone and the request fails, unlike in CScrollTextWind, which closes
  // the old window. Building over it would overwrite the storage the open window still uses.
  if (slot->window) {
    KvLogInfo("NewWindowSlot: window %d is already open; 'WIND' %d not opened", window, resId);
    return nullptr;
  }
  Handle res = GetResource(FourCC("WIND"), resId);
  const int16_t home = res ? HomeResFile(res) : -1;
  WindowPtr w = GetNewCWindow(resId, WindowStorageOf(window), behind);
  if (!w) {
    KvLogInfo("NewWindowSlot: 'WIND' %d for window %d could not be made", resId, window);
    return nullptr;
  }
  // The flag can only hide. With visible true, a window whose 'WIND' says hidden stays hidden
  // until it is shown, for example by ShowWindowSlot.
  if (!visible) HideWindow(w);
  NumberSlotWindow(w, window);
  slot->window = w;
  slot->resFile = home;
  slot->resourceId = resId;
  slot->kindTag = kTagWind;
  // A plain window has no items. The handle start-up made is given back; a dialog opened in
  // this slot later gets a new one.
  if (slot->itemRecords) DisposeHandle(slot->itemRecords);
  slot->itemRecords = nullptr;
  return w;
}

bool PathFits(char* out, const char* fmt, const char* folder, int16_t id) {
  // snprintf returns the length the whole text needs, even when it had to cut it. A result of 511
  // fits with its null; 512 means the last character was lost, and the path is refused.
  const int n = std::snprintf(out, kExportPathRoom, fmt, folder, int(id));
  return n >= 0 && size_t(n) < kExportPathRoom;
}

bool WriteBytes(const char* path, const uint8_t* bytes, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, size, f) == size;
  // fclose stands first so that the file is closed after a short write too. Its result counts as
  // well, since buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

// The pixels of a picture of our own format, drawn at its own size.
bool PicturePixels(PicHandle pic, BmpImage* out) {
  if (CheckPicture(pic) != noErr) return false;
  const Rect frame = (*pic)->picFrame;
  const int16_t width = int16_t(frame.right - frame.left), height = int16_t(frame.bottom - frame.top);
  // Empty and reversed frames are refused here. So are frames wider or higher than 32767, since
  // the cast turns them negative: from -20000 to 20000 is 40000, which becomes -25536.
  if (width <= 0 || height <= 0) return false;
  const Rect r{0, 0, height, width};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  if (!port) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  DrawPicture(pic, &r);
  SetPort(saved);
  PixMapHandle pm = GetPortPixMap(port);
  const Ptr base = GetPixBaseAddr(pm);
  // The two top bits of rowBytes are flags, not part of the row length. The rows are stepped by
  // this stride rather than by width times four, as a row may be padded.
  const int32_t stride = (*pm)->rowBytes & 0x3FFF;
  BmpImage img;
  img.width = width;
  img.height = height;
  img.pixels.resize(size_t(width) * size_t(height));
  for (int16_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(stride));
    // Each 32-bit pixel keeps its three colour bytes; the unused top byte is cleared.
    for (int16_t x = 0; x < width; ++x) img.pixels[size_t(y) * size_t(width) + size_t(x)] = row[x] & 0x00FFFFFFu;
  }
  // The pixels belong to the port, so it may go only after the last row is copied.
  DisposeOffscreenPort(port);
  *out = std::move(img);
  return true;
}

// One picture to its two files; false (logged) when it was skipped.
bool ExportOne(Handle h, int16_t id, const char* folder) {
  char plain[kExportPathRoom], deep[kExportPathRoom];
  // Both paths are checked before anything is written, so a picture with a path too long leaves no
  // file behind.
  if (!PathFits(plain, "%s/%d.bmp", folder, id) || !PathFits(deep, "%s/24bpp/zmk%d.bmp", folder, id)) {
    KvLogInfo("ExportPictures: 'PICT' %d skipped: its path does not fit in %zu bytes", id, kExportPathRoom - 1);
    return false;
  }
  const size_t size = size_t(GetHandleSize(h));
  const auto* data = reinterpret_cast<const uint8_t*>(*h);
  // The size is tested first, so that the signature and the length bytes read next lie inside the
  // handle.
  if (size >= kPictHeadSize + kBmpFileHeaderSize && data[kPictHeadSize] == 'B' && data[kPictHeadSize + 1] == 'M') {
    // The BMP's length follows its two signature bytes, lowest byte first. Bytes 36 30 00 00
    // (hexadecimal) give 0x3036, or 12342.
    const uint32_t bmpSize = uint32_t(data[12]) | (uint32_t(data[13]) << 8) | (uint32_t(data[14]) << 16) |
                             (uint32_t(data[15]) << 24);
    if (bmpSize == 0) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: its BMP size is 0", id);
      return false;
    }
    // The subtraction cannot wrap, as the size test above ensured more than ten bytes. A length of
    // 12342 needs a handle of at least 12352 bytes.
    if (bmpSize > size - kPictHeadSize) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: its BMP size %u points past its %zu bytes", id, bmpSize, size);
      return false;
    }
    BmpImage img;
    std::string error;
    // Decoding only proves that the BMP is readable. The file gets the embedded bytes unchanged,
    // so its colour depth and palette survive in the plain copy.
    if (!DecodeBmp(data + kPictHeadSize, bmpSize, &img, &error)) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: its BMP cannot be read (%s)", id, error.c_str());
      return false;
    }
    if (!WriteBytes(plain, data + kPictHeadSize, bmpSize)) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: \"%s\" cannot be written", id, plain);
      return false;
    }
  } else {
    BmpImage img;
    if (!PicturePixels(reinterpret_cast<PicHandle>(h), &img)) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: it is neither a BMP nor a picture of ours", id);
      return false;
    }
    std::string error;
    if (!WriteBmp24File(plain, img, &error)) {
      KvLogInfo("ExportPictures: 'PICT' %d skipped: \"%s\" cannot be written (%s)", id, plain, error.c_str());
      return false;
    }
  }
  // The 24-bit copy is a by-product: the picture counts as exported without it.
  ConvertImageTo24bpp(plain, deep);
  return true;
}

}  // namespace

// ---- Opening ---------------------------------------------------------------------------------

WindowPtr NewWindowSlot(int16_t resId, int16_t window, bool visible) {
  return MakeWindowSlot(resId, window, kFirstWindowOfClass(), visible);
}

WindowPtr NewWindowSlotBehind(int16_t resId, int16_t window, WindowPtr behind) {
  return MakeWindowSlot(resId, window, behind, true);
}

bool NewDlogWindow(int16_t dlogId, int16_t window, bool useCurrentResFile) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot) {
    KvLogInfo("NewDlogWindow: 'DLOG' %d: window number %d is outside the window table", dlogId, window);
    return false;
  }
  if (slot->window) {
    KvLogInfo("NewDlogWindow: 'DLOG' %d: window %d is already open", dlogId, window);
    return false;
  }
  CurrentFile current;
  int16_t chosen = current.saved();
  Handle found = nullptr;
  if (!useCurrentResFile) {
    // When no file of the list has the dialog, the application file is the place to look, or the
    // caller's file if that is not open.
    chosen = Open(refnums.appRefNum) ? refnums.appRefNum : current.saved();
    for (int16_t file : {gTextFileRefs.branches, refnums.flavorRefNum, refnums.lumStrRefNum, refnums.wizardRefNum}) {
      if (!Open(file)) continue;
      UseResFile(file);
      // Get1Resource looks in the current file alone, so a hit names the file that really holds
      // the dialog, and the first file in the list wins.
      if (Handle h = Get1Resource(FourCC("DLOG"), dlogId)) {
        chosen = file;
        found = h;
        break;
      }
    }
  }
  UseResFile(chosen);
  // Unlike the search above, this lookup also goes through the files opened before the chosen one.
  if (!found) found = GetResource(FourCC("DLOG"), dlogId);
  // Window 123's dialog opens hidden: its template is read with the visible flag clear, and
  // the resource keeps its own flag afterwards.
  bool restoreVisible = false;
  uint8_t visibleByte = 0;
  if (window == kAttributeWindowNumber && found && *found && size_t(GetHandleSize(found)) > kDlogVisibleByte) {
    visibleByte = uint8_t((*found)[kDlogVisibleByte]);
    (*found)[kDlogVisibleByte] = 0;
    restoreVisible = true;
  }
  WindowPtr w = GetNewDialog(dlogId, WindowStorageOf(window), kFirstWindowOfClass());
  // The flag goes back before the result is tested, so that a failed opening restores it too.
  if (restoreVisible && *found) (*found)[kDlogVisibleByte] = char(visibleByte);
  if (!w) {
    // The reason is worked out here because the chosen file is still current; the caller's file
    // returns when the function ends.
    const std::string why = DialogFailure(dlogId);
    KvLogInfo("NewDlogWindow: 'DLOG' %d for window %d could not be made: %s", dlogId, window, why.c_str());
    ResetWindowSlot(window);
    return false;
  }
  NumberSlotWindow(w, window);
  slot->window = w;
  slot->resFile = chosen;
  slot->resourceId = dlogId;
  slot->kindTag = kTagDlog;
  slot->ownerObject = nullptr;
  // The caller's file is made current before the colours, item records and statistics hook run.
  // The scope object sets it again at the end, which changes nothing more.
  UseResFile(current.saved());
  SetDlogWindowColors(window);
  TKInitItemRecords(window);
  if (const ToolkitHooks& h = GetToolkitHooks(); h.usageStatistic) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(dlogId));
    h.usageStatistic("Open Dialog", text);
  }
  return true;
}

void SetDlogWindowColors(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // These three windows get a white background, the others a light grey of about 86 percent
  // (0xDC28 of 0xFFFF).
  const bool listWindow = window == 115 || window == 127 || window == 129;
  const RGBColor back = listWindow ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0xDC28, 0xDC28, 0xDC28};
  const RGBColor fore{0, 0, 0};
  RGBBackColor(&back);
  RGBForeColor(&fore);
  SetPort(saved);
}

// ---- Front slot, selecting, showing, placing ---------------------------------------------------

void SelectWindowSlot(int16_t window, int16_t mode) {
  // Any open window is unparked first; what follows depends on its number. Window 0 is not raised,
  // the prompt window is selected only if the hook allows it, and the geo window becomes the front
  // slot without being raised. The windows in the list below are raised but leave the front slot
  // as it is. The rest do both.
  WindowPtr w = window == kNoWindow ? nullptr : GetWindowOfNumber(window);
  if (!w) return;
  Unpark(window);
  if (window == 0) return;
  if (window == kPromptWindowNumber) {
    const ToolkitHooks& h = GetToolkitHooks();
    if (h.promptWindowSelectable && h.promptWindowSelectable()) SelectWindow(w);
    return;
  }
  if (window == kGeoWindowNumber) {
    MakeFront(window);
    return;
  }
  if (OneOf(window, {2, 8, 12, 13, 14, 17, 53, 54, 55, 178})) {
    SelectNow(w, mode);
    return;
  }
  MakeFront(window);
  SelectNow(w, mode);
}

void ShowWindowSlot(int16_t window, bool place) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  // Placing comes before showing, so the window does not appear at its old position and then jump.
  if (place) PlaceWindowSlot(window);
  if (w->visible) Unpark(window);
  ZMKShowWindow(w);
  // The listed windows appear without taking the front slot. Palettes 3, 4 and 5 are absent from
  // the list, so showing one of them also moves the coloured frame to it.
  if (!OneOf(window, {0, 2, 8, 10, 12, 13, 14, 17, 178})) MakeFront(window);
}

void PlaceWindowSlot(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  // In native mode a window stays where it is if it lies wholly on the desktop or its second
  // resize flag is set. Otherwise, and in the other mode at each call, it gets its default
  // position.
  if (ZMKXGetNativeMode()) {
    int32_t flags1 = 0, flags2 = 0;
    ZMKXGetResizeFlags(w, &flags1, &flags2);
    const Rect r = GlobalRect(w);
    const Rect screen = Desktop();
    const bool clipped = r.top < screen.top || r.left < screen.left || r.bottom > screen.bottom || r.right > screen.right;
    if (flags2 != 0 || !clipped) return;
  }
  PlaceWindowDefault(window);
}

void PlaceWindowDefault(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  // The main window's content is the area to place in. The desktop serves when there is no main
  // window or when the main window itself is being placed.
  Rect area = Desktop();
  if (WindowPtr main = GetWindowOfNumber(0); main && main != w) area = GlobalRect(main);
  const Rect r = GlobalRect(w);
  const int16_t width = int16_t(r.right - r.left), height = int16_t(r.bottom - r.top);
  int32_t left, top;
  if (window == kActionsWindowNumber) {
    // The actions palette is the one docked at the top right: its content there.
    left = area.right - width;
    top = area.top;
  } else if (IsPalette(window)) {
    // The palette's whole frame lies in the main window's content, its title bar under the menu
    // bar, and beside the shell's docked windows rather than over them: left of the actions
    // palette at the right edge and below the display toolbar under the menu bar. Over them it
    // would hide the actions palette's switches, so the switch that shows it could no longer
    // hide it again.
    const Rect frame = StructureOf(w);
    // What the frame adds above and to the right of the content is measured, because MoveWindow
    // places the content. With 20 above, 1 at the right, a content width of 200, an area top of 20
    // and the actions palette's frame starting at 700, the content goes to left 499 and top 40,
    // and the frame ends exactly at 700.
    const int16_t frameAbove = int16_t(r.top - frame.top), frameRight = int16_t(frame.right - r.right);
    int32_t right = area.right, frameTop = area.top;
    if (WindowPtr actions = GetWindowOfNumber(kActionsWindowNumber); actions && actions->visible)
      right = std::min<int32_t>(right, StructureOf(actions).left);
    if (WindowPtr bar = GetWindowOfNumber(kToolbarWindowNumber); bar && bar->visible) {
      const Rect b = StructureOf(bar);
      // The toolbar pushes the palette down only if it overlaps the columns the frame will take
      // and starts at or above the frame's top. A toolbar that merely touches those columns does
      // not count.
      if (b.left < right && b.right > right - (frame.right - frame.left) && b.top <= frameTop)
        frameTop = std::max<int32_t>(frameTop, b.bottom);
    }
    left = right - frameRight - width;
    top = frameTop + frameAbove;
  } else {
    // Centred in the area: from 100 to 900, a width of 300 gives 100 + (800 - 300) / 2 = 350. A
    // window wider than the area sticks out on both sides.
    left = area.left + (area.right - area.left - width) / 2;
    top = area.top + (area.bottom - area.top - height) / 2;
  }
  if (ZMKXGetNativeMode()) {
    const Rect desk = Desktop();
    // Right and bottom are corrected before left and top, so a window larger than the desktop
    // keeps its top left corner in view.
    if (left + width > desk.right) left = desk.right - width;
    if (top + height > desk.bottom) top = desk.bottom - height;
    if (left < desk.left) left = desk.left;
    if (top < desk.top) top = desk.top;
  }
  // The last argument moves the window without bringing it to the front.
  MoveWindow(w, int16_t(left), int16_t(top), false);
}

int16_t WindowLayerOfNumber(int16_t window) {
  if (window == 0) return kBackgroundWindowLayer;
  if (IsPalette(window) || window == 15 || window == 121) return kFloatingWindowLayer;
  return kDocumentWindowLayer;
}

// Plain windows and dialogs opened in this file both pass through here, so the layer follows from
// the number alone.
void NumberSlotWindow(WindowPtr w, int16_t window) {
  ZMKXSetWindowNumber(w, window);
  ZMKXSetWindowLayer(w, WindowLayerOfNumber(window));
}

void SetFrontSlot(bool force) {
  int16_t front = GetFrontWindowSlot();
  if (front != kNoWindow && !GetWindowOfNumber(front)) {
    // The front one closed: the front-most open window of the table takes its place.
    front = kNoWindow;
    // The window list runs from front to back, so the first visible window that has a slot is the
    // front-most. If there is none, the front slot becomes kNoWindow.
    for (WindowPtr w = LMGetWindowList(); w; w = w->nextWindow) {
      const int16_t n = NumberOf(w);
      if (n != kNoWindow && w->visible) {
        front = n;
        break;
      }
    }
    SetFrontWindowSlot(front);
  }
  // With force the frame is drawn again even though the front slot is unchanged.
  if (!force && front == gFramedSlot) return;
  const int16_t previous = gFramedSlot;
  gFramedSlot = front;
  FrameSlot(front, 12);  // the selection blue
  // A forced call with the same front must skip this, or the frame just drawn would be painted
  // over in the plain colour. From 3 to 4, window 4 gets colour 12 and window 3 colour 22; from 3
  // to 9, only window 3 is repainted.
  if (previous != front) FrameSlot(previous, 22);
}

int16_t GetFramedFrontSlot() { return gFramedSlot; }

// ---- Per-slot forms of toolbox calls -----------------------------------------------------------

void SetPortSlot(int16_t window) {
  if (WindowPtr w = GetWindowOfNumber(window)) SetPort(w);
}

void SelectDialogItemTextSlot(int16_t window, int16_t item) {
  // The range from 0 to 32767 selects the item's whole text. A plain window has no dialog record
  // to work on, hence the test.
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

void GlobalToLocalSlot(int16_t window, Point* point) {
  WindowPtr w = GetWindowOfNumber(window);
  // With the window closed the point stays in global coordinates, and the caller is not told.
  if (!w || !point) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  GlobalToLocal(point);
  SetPort(saved);
}

int16_t FindWindowInDesk(Point point, WindowPtr* window) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  const int16_t part = ZMKFindWindow(point, window);
  SetPort(saved);
  return part;
}

// ---- Dialog events -----------------------------------------------------------------------------

bool DialogSelectTab(const EventRecord* event, DialogPtr* dialog, int16_t* item) {
  // The toolbox handles the event first, and its answer is returned unchanged except for a tab
  // that lands in a text field.
  const bool hit = DialogSelect(event, dialog, item);
  if (!event || (event->what != keyDown && event->what != autoKey)) return hit;
  // The second byte of a character can have the value of a first byte, so it must not be tested.
  // Events other than keys have returned already and leave the flag set.
  if (gLeadBytePending) {
    gLeadBytePending = false;
    return hit;
  }
  const char c = char(event->message & charCodeMask);
  // A first byte is known by the byte after it: any valid trail byte stands in for it.
  const char probe[3] = {c, 'A', 0};
  if (CharacterByteType(probe, 0, smCurrentScript) == smFirstByte) {
    gLeadBytePending = true;
    return hit;
  }
  if (c != '\t') return hit;
  DialogPtr d = dialog && *dialog ? *dialog : FrontWindow();
  if (!d || !IsDialog(d)) return hit;
  // editField counts from 0 and is -1 without an active text field, while items count from 1: 4
  // gives item 5, and -1 gives 0, which reports no hit. It is read after DialogSelect, so it names
  // the field active once the tab was handled.
  const int16_t current = int16_t(reinterpret_cast<DialogPeek>(d)->editField + 1);
  if (current <= 0) return hit;
  if (dialog) *dialog = d;
  if (item) *item = current;
  return true;
}

// After this the next key is taken as the start of a character, not as the second half of one.
void ResetDialogSelectTab() { gLeadBytePending = false; }

// ---- Pictures ----------------------------------------------------------------------------------

PicHandle GetPictFromResFiles(int16_t pictId) {
  CurrentFile current;
  // Each file alone: a chained lookup from one file would also reach the files opened before
  // it, and a later layer would then shadow an earlier one.
  const int16_t files[] = {OptionFile(),          refnums.flavorRefNum, refnums.wizardRefNum, refnums.lumStrRefNum,
                           gTextFileRefs.branches, ImagesFile(),         refnums.appRefNum};
  for (int16_t file : files) {
    if (!Open(file)) continue;
    UseResFile(file);
    // The handle remains the resource manager's, so the caller must not free it as an ordinary
    // handle.
    if (Handle h = Get1Resource(FourCC("PICT"), pictId)) return reinterpret_cast<PicHandle>(h);
  }
  return nullptr;
}

int32_t ExportPictures(const char* folder, int16_t resFile) {
  if (!folder || !Open(resFile)) return 0;
  CurrentFile current;
  UseResFile(resFile);
  // UseResFile returns nothing, so the current file is read back; a number that belongs to no open
  // file ends the export with 0.
  if (CurResFile() != resFile) return 0;
  int32_t exported = 0;
  const int16_t count = Count1Resources(FourCC("PICT"));
  for (int16_t index = 1; index <= count; ++index) {
    // The file is selected anew for each picture, because the index is valid only within the file
    // that was counted.
    UseResFile(resFile);
    Handle h = Get1IndResource(FourCC("PICT"), index);
    if (!h || !*h) continue;
    int16_t id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    if (ExportOne(h, id, folder)) ++exported;
  }
  return exported;
}

bool ConvertImageTo24bpp(const char* sourcePath, const char* destinationPath) {
  if (!sourcePath || !destinationPath) return false;
  BmpImage img;
  std::string error;
  // The image is decoded completely before the destination is opened, so an unreadable source does
  // not touch an existing destination file.
  if (!ReadBmpFile(sourcePath, &img, &error)) {
    KvLogInfo("ConvertImageTo24bpp: \"%s\" cannot be read: %s", sourcePath, error.c_str());
    return false;
  }
  if (!WriteBmp24File(destinationPath, img, &error)) {
    KvLogInfo("ConvertImageTo24bpp: \"%s\" cannot be written: %s", destinationPath, error.c_str());
    return false;
  }
  return true;
}
