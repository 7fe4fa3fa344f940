/*
 * Paints the tiles of the operation, tool and process lists in layers: a bevelled button with its
 * picture covers the rectangle, then status marks, numbers and labels go over it. InstallTileFaces
 * registers the three face procedures with the lists. A face gathers its facts from the document,
 * machine and tool layers and from a shared hook table, where an empty hook gets a default answer.
 * A scope object saves the port's state first, so the helpers can change fonts and colours freely.
 * Operation and tool faces also hold a busy flag while they draw, because a picture callback may
 * lead back into them.
 */
#include "app/tile_faces.h"

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/workpieces/tg_table.h"
#include "platform/resources.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/keys/tool_info.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// SetTileFaceHooks replaces the whole table, so a pointer left null there drops an earlier hook.
// The faces test a pointer before they call through it.
TileFaceHooks gHooks;

constexpr int16_t kNumberFont = 26;
constexpr int16_t kOpToolFont = 27;
constexpr int16_t kToolTextFont = 28;
constexpr int16_t kProcessTFont = 29;
constexpr int16_t kPositionDigitsFont = 5;

// Pen, colours, clip and text settings of the current port, put back on every way out.
class FaceScope {
 public:
  FaceScope() {
    port_ = GetQDPort();
    GetPenState(&pen_);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    clip_ = NewRgn();
    if (clip_) GetClip(clip_);
    if (port_) {
      font_ = port_->txFont;
      size_ = port_->txSize;
      mode_ = port_->txMode;
    }
  }
  ~FaceScope() {
    // These settings belong to one port, so they go back only while that port is current;
    // otherwise they would change another one.
    if (port_ && GetQDPort() == port_) {
      SetPenState(&pen_);
      RGBForeColor(&fore_);
      RGBBackColor(&back_);
      if (clip_) SetClip(clip_);
      // The faces end on the program's default text settings.
      TextFont(0);
      TextSize(12);
      TextMode(mode_);
    }
    if (clip_) DisposeRgn(clip_);
  }
  FaceScope(const FaceScope&) = delete;
  FaceScope& operator=(const FaceScope&) = delete;

 private:
  GrafPtr port_ = nullptr;
  PenState pen_{};
  RGBColor fore_{}, back_{};
  RgnHandle clip_ = nullptr;
  int16_t font_ = 0, size_ = 12, mode_ = srcOr;
};

// A face that draws a face (a custom picture callback drawing a tile) is not entered again.
class ReentryGuard {
 public:
  // entered_ takes the old flag before the body sets it. A nested guard thus gets false, and its
  // destructor leaves the flag for the outer guard to clear.
  explicit ReentryGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
  ~ReentryGuard() {
    if (entered_) busy_ = false;
  }
  bool entered() const { return entered_; }

 private:
  bool& busy_;
  bool entered_;
};
bool gOpBusy = false, gToolBusy = false;

void UseFont(int16_t id) {
  FontRec f{0, 9};
  GetFontRes(&f, id);
  TextFont(f.font);
  TextSize(f.size);
}

int16_t Width(const std::string& s) { return TextWidth(s.data(), 0, int16_t(s.size())); }

void DrawAt(const std::string& s, int16_t h, int16_t v) {
  MoveTo(h, v);
  DrawText(s.data(), 0, int16_t(s.size()));
}

std::string Decimal(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(n));
  return text;
}

// A negative id means no picture. The handle belongs to the Resource Manager, so it must not go to
// KillPicture as a callback's picture does.
PicHandle TilePict(int16_t id) {
  if (id < 0) return nullptr;
  Handle h = GetResource(FourCC("PICT"), id);
  return h && *h ? reinterpret_cast<PicHandle>(h) : nullptr;
}

void DrawCentred(PicHandle pic, const Rect& r) {
  if (!pic || !*pic) return;
  const Rect at = CenterRectIn(r, (**pic).picFrame);
  DrawPicture(pic, &at);
}

// Right-aligned by the number of digits: 9, 13 or 17 pixels in from the right edge.
int16_t RightAlignedLeft(const Rect& r, size_t digits) {
  // Allows 4 pixels for a digit, so last digits line up: with right at 100, "7" starts at 91, "42"
  // at 87 and "128" at 83. Longer text also starts at 83.
  return int16_t(r.right - (digits <= 1 ? 9 : digits == 2 ? 13 : 17));
}

// The work piece of a coordinate system as the tiles show it: "S" and the number below 10.
std::string WorkPieceLabel(int16_t cs) {
  const int32_t wp = GetCSWorkpiece(cs);
  // 3 gives "S3" and 12 gives "12". Both are two characters, so DrawPositionColumn can start the
  // label at a fixed 13 pixels from the edge.
  return wp < 10 ? "S" + Decimal(wp) : Decimal(wp);
}

// The tool position numbers at the tile's right: the flow (or turret group) number, the tool's
// label when there is a tool, and the work piece label, on rows 9 pixels apart from top + 11.
void DrawPositionColumn(const Rect& r, int32_t flow, int32_t tool, int16_t cs) {
  UseFont(kNumberFont);
  ForeColor(blackColor);
  int16_t v = int16_t(r.top + 11);
  // The flow (or turret group) number takes two columns at most: 9 pixels in for one digit,
  // 13 for any longer number; only the tool label below has a third.
  const std::string f = Decimal(flow);
  DrawAt(f, int16_t(r.right - (f.size() <= 1 ? 9 : 13)), v);
  if (tool >= 1) {
    std::string label;
    // -1 with an empty text means the tool's group has no definition; the row is then skipped and
    // the work piece label moves up. With top at 100 the baselines are 111, 120 and 129 with a
    // tool label, 111 and 120 without.
    if (TileToolLabel(tool, &label) >= 0 || !label.empty()) {
      v = int16_t(v + 9);
      DrawAt(label, RightAlignedLeft(r, label.size()), v);
    }
  }
  v = int16_t(v + 9);
  DrawAt(WorkPieceLabel(cs), int16_t(r.right - 13), v);
}

void FrameRed(const Rect& r) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PenNormal();
  FrameRect(&r);
  ForeColor(blackColor);
}

bool InfoOf(int16_t op, trOpInfo& info) {
  if (GetOpStoredStatus(op) == 0) return false;
  GetOpInfo(&info, op);
  return true;
}

}  // namespace

void SetTileFaceHooks(const TileFaceHooks& hooks) { gHooks = hooks; }
const TileFaceHooks& GetTileFaceHooks() { return gHooks; }

// ---- Facts ----------------------------------------------------------------------------------

bool IsOpSynchronised(int16_t op) {
  if (GetOpStoredStatus(op) == 0) return false;
  for (int32_t slot = 0; slot <= 5; ++slot)
    if (GetOpSync(op, slot) > 0) return true;
  return false;
}

bool GetOpLatheFlag(int16_t op) {
  trOpInfo info;
  return InfoOf(op, info) && info.machineType() == 1 && info.get(OpInfoLathe::kAutoClearance) != 0;
}

namespace {
// The part's 'util' resource of that id; the current resource file stays as it was, since the
// faces read their pictures through it.
bool HasUtilRes(int16_t id) {
  if (refnums.docRefNum < 1) return false;
  const int16_t current = CurResFile();
  const bool found = GetDocRes(FourCC("util"), id, false) != nullptr;
  UseResFile(current);
  return found;
}
}  // namespace

bool HasUtilDataBefore(int16_t op) {
  // Data index 4 looks for id 5 here and for id -5 in HasUtilDataAfter, because ~4 is -5. Index 0
  // gives 1 and -1, so the two ids stay apart.
  return GetOpStoredStatus(op) != 0 && HasUtilRes(int16_t(GetOpDataIndex(op) + 1));
}

bool HasUtilDataAfter(int16_t op) {
  return GetOpStoredStatus(op) != 0 && HasUtilRes(int16_t(~GetOpDataIndex(op)));
}

bool GetProcessLatheFlag(int16_t n) {
  if (GetProcessStatus(n) == 0) return false;
  ProcessRecord rec{};
  return GetProcessRecord(&rec, n) && rec.info.machineType() == 1 &&
         rec.info.get(OpInfoLathe::kAutoClearance) != 0;
}

bool LaterProcessHasLatheFlag(int16_t n) {
  // Starts after n, so the last process gets false. The status must be exactly 2 here, while
  // GetProcessLatheFlag alone accepts any status but 0.
  for (int16_t m = int16_t(n + 1); m <= kMaxProcesses; ++m)
    if (GetProcessStatus(m) == 2 && GetProcessLatheFlag(m)) return true;
  return false;
}

int16_t OpKindTilePict(int32_t machineType, int32_t kind) {
  // The faces pass -1 on as it is: TilePict turns it into null and DrawCentred then draws nothing.
  // Mill kind 3 gives 74 and lathe kind 3 gives 11074.
  if (kind < 0 || kind == 5) return -1;
  if (machineType == 0) return int16_t(kMillOpTilePict + kind);
  if (machineType == 1) return int16_t(kLatheOpTilePict + kind);
  return -1;
}

namespace {
// The tool's turret group as the tool itself records it (the document's GetToolTG answers only
// once its tool hooks are given).
int32_t ToolTG(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetTG() : GetToolTG(tool);
}
}  // namespace

int32_t TileToolLabel(int32_t tool, std::string* text) {
  if (text) text->clear();
  const CTGDef* tg = GetTGDef(ToolTG(tool));
  if (!tg) return -1;
  int32_t n = 0;
  std::string s;
  if (tg->get_show_tl_id()) {
    // The returned number stays the real tool id even when the text becomes "--" or "###".
    n = GetToolID(tool);
    if (!IsToolATC(tool))
      s = "--";
    else if (n >= 1000)
      s = "###";
    else
      s = Decimal(n);
  } else {
    n = GetToolTGPos(tool);
    s = Decimal(n);
  }
  if (text) *text = s;
  return n;
}

// ---- Pieces ---------------------------------------------------------------------------------

void DrawTileButton(const TileButtonItem& item, PicHandle picture) {
  const Rect r = item.rect;
  if (r.bottom <= r.top || r.right <= r.left) return;
  RGBForeColor(&item.face);
  PenNormal();
  PaintRect(&r);
  ForeColor(whiteColor);
  // The pen paints below and to the right of its position, so the last column is right - 1 and the
  // last row bottom - 1. For a side from 0 to 35 that is 34.
  MoveTo(r.left, int16_t(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo(int16_t(r.right - 1), r.top);
  const RGBColor dark{0x8080, 0x8080, 0x8080};
  RGBForeColor(&dark);
  MoveTo(int16_t(r.left + 1), int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), int16_t(r.top + 1));
  ForeColor(blackColor);
  DrawCentred(picture ? picture : TilePict(item.pictId), r);
}

void DrawTilePicture(const Rect& r) {
  DrawCentred(TilePict(kToolClass2TilePict), r);
}

void DrawTileModifierIcon(const Rect& t) {
  PicHandle pic = TilePict(kModifierIconPict);
  if (!pic) return;
  const Rect at{int16_t(t.bottom - 12), int16_t(t.left + 7), int16_t(t.bottom - 4), int16_t(t.left + 15)};
  DrawPicture(pic, &at);
}

void DrawToolPositionDigits(const Rect& r, int16_t tool) {
  FontRec f{0, 9};
  GetFontRes(&f, kPositionDigitsFont);
  TextFont(f.font);
  TextSize(f.size);
  FontInfo fi{};
  GetFontInfo(&fi);
  const std::string digits = Decimal(GetToolTGPos(tool));
  // For a rectangle from 0 to 34 high, size 9, descent 2 and position 12, row is 11 and column 22.
  // The first baseline is (34 - 6 - 22) / 2 + 9 = 12 and the second 23.
  const int16_t row = int16_t(fi.descent + f.size);
  const int16_t column = int16_t(row * int16_t(digits.size()));
  int16_t v = int16_t(r.top + (r.bottom - r.top - 6 - column) / 2 + f.size);
  for (char c : digits) {
    DrawAt(std::string(1, c), int16_t(r.left + 3), v);
    v = int16_t(v + row);
  }
  TextFont(0);
  TextSize(12);
}

// ---- Faces ----------------------------------------------------------------------------------

void DrawOperationTile(const Rect& rect, int16_t op) {
  // Taken before the picture callback runs, since that may ask for an operation tile again; the
  // inner call then returns without drawing.
  ReentryGuard guard(gOpBusy);
  if (!guard.entered() || GetOpStoredStatus(op) == 0) return;
  FaceScope scope;
  PicHandle custom = HasOpCustomName(op) && gHooks.customTilePicture ? gHooks.customTilePicture(15, op) : nullptr;
  const int32_t machine = GetOpMachineType(op);
  const int16_t pict = custom ? int16_t(-1) : OpKindTilePict(machine, machine == 1 ? GetLOpType(op) : GetMOpType(op));
  TileButtonItem item;
  InitTileButtonItem(TileButtonKind::kOperation, rect, pict, op, &item, pict);
  // The button paints the whole rectangle, so it must come before the marks and text; later it
  // would cover them.
  DrawTileButton(item, custom);
  if (custom) KillPicture(custom);

  if (!ValidOp(op)) DrawInvalidMark(rect);
  // Synchronisation and data after the operation use the same flag position, and synchronisation
  // wins. Data before the operation has the other position and can show beside either.
  if (IsOpSynchronised(op))
    DrawCornerFlag(rect, true, GetOpLatheFlag(op) ? 3 : 4);
  else if (HasUtilDataAfter(op))
    DrawCornerFlag(rect, true, 5);
  if (HasUtilDataBefore(op)) DrawCornerFlag(rect, false, 5);
  if (gHooks.opHasModifier && gHooks.opHasModifier(op)) DrawTileModifierIcon(rect);
  TPt3d first{};
  if (GetOpPatternPoint(op, 0, first))
    DrawNotchMark(Rect{int16_t(rect.top + 15), int16_t(rect.left + 3), int16_t(rect.top + 20), int16_t(rect.left + 9)});

  TextMode(srcOr);
  UseFont(kOpToolFont);
  MoveTo(int16_t(rect.left + 10), int16_t(rect.top + 12));
  if (gHooks.checkOpConsistency && gHooks.checkOpConsistency(op) == 1) FrameRed(rect);

  const int32_t tool = int16_t(GetOpTool(op));  // no tool reads back as 65535
  const bool posIds = NeedsToolPosIDs();
  // Without a tool the face ends here. A lathe utility operation still shows its flow and work
  // piece, and the 0 passed as tool leaves out the label row.
  if (tool < 1) {
    if (IsLUtilityOp(op) && posIds) DrawPositionColumn(rect, GetOpFlow(op), 0, GetOpCS(op));
    return;
  }
  const bool uses = gHooks.opUsesTool ? gHooks.opUsesTool(op) : true;
  if (uses) {
    UseFont(kNumberFont);
    ForeColor(blackColor);
    DrawAt("T" + Decimal(tool), int16_t(rect.left + 18), int16_t(rect.top + 12));
  }
  if (posIds) DrawPositionColumn(rect, GetOpFlow(op), tool, GetOpCS(op));
}

void DrawProcessTile(const Rect& rect, int16_t n) {
  if (GetProcessStatus(n) == 0) return;
  FaceScope scope;
  PicHandle custom = HasProcessCustomName(n) && gHooks.customTilePicture ? gHooks.customTilePicture(16, n) : nullptr;
  const int32_t machine = GetProcessMachineType(n);
  const int16_t pict = custom ? int16_t(-1) : OpKindTilePict(machine, machine == 1 ? GetLProcessType(n) : GetMProcessType(n));
  Rect tile = rect;
  InsetRect(&tile, 2, 2);
  TileButtonItem item;
  InitTileButtonItem(TileButtonKind::kProcess, tile, pict, n, &item);
  DrawTileButton(item, custom);
  if (custom) KillPicture(custom);

  const int32_t bits = gHooks.processStatusBits ? gHooks.processStatusBits(n) : 0;
  // Bit 3 alone leaves the tile valid: 0x8 is masked to 0 and draws no mark, while 0x9 leaves 1
  // and draws it.
  if (bits & ~int32_t(0x8)) DrawInvalidMark(tile);
  const bool posIds = NeedsToolPosIDs();
  if (posIds && GetProcessStatus(n) == 2) {
    // A flag on a later process is asked for first and hides this process's own.
    if (LaterProcessHasLatheFlag(n))
      DrawCornerFlag(tile, true, 4);
    else if (GetProcessLatheFlag(n))
      DrawCornerFlag(tile, true, 3);
  }

  const int16_t tool = GetProcessTool(n);
  const bool uses = gHooks.processUsesTool ? gHooks.processUsesTool(n) : tool >= 1;
  // The box is 14 pixels wide. It moves 5 to the right when position numbers are shown, and from
  // tool 100 on it grows by 4 to hold a third digit.
  Rect box{int16_t(tile.top + 4), int16_t(tile.left + 12), int16_t(tile.top + 15), int16_t(tile.left + 26)};
  if (posIds) OffsetRect(&box, 5, 0);
  if (tool > 99) box.right = int16_t(box.right + 4);
  if (uses) {
    ForeColor(whiteColor);
    PaintRect(&box);
    ForeColor(blackColor);
    FrameRect(&box);
    TextMode(srcOr);
    UseFont(kProcessTFont);
    DrawAt("T", int16_t(box.left + 2), int16_t(box.bottom - 2));
    if (tool > 0) {
      ClipRect(&box);
      UseFont(kNumberFont);
      DrawAt(Decimal(tool), int16_t(box.left + 2 + Width("T")), int16_t(box.bottom - 2));
      // The number was cut at the box's edge, but the position column lies outside the box, so the
      // clip is opened wide. FaceScope brings the caller's clip back at the end.
      Rect everywhere{-32768, -32768, 32767, 32767};
      ClipRect(&everywhere);
    }
  }
  // A process has no system of its own yet: its operations go to the current one.
  if (posIds) DrawPositionColumn(tile, GetProcessToolTG(n), tool, GetCurCS());
}

void DrawToolTile(const Rect& rect, int16_t tool) {
  ReentryGuard guard(gToolBusy);
  if (!guard.entered()) return;
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return;
  FaceScope scope;
  const int32_t toolClass = QVTools::GetToolClass(t);
  // Class 2 is finished with its fixed picture and gets no button, marks or text. Classes other
  // than 0, 1 and 2 draw nothing.
  if (toolClass == 2) {
    DrawTilePicture(rect);
    return;
  }
  if (toolClass != 0 && toolClass != 1) return;
  char buffer[QVTools::kToolTextSize] = {};
  t->GetTileString(buffer);
  std::string text(buffer, strnlen(buffer, 5));
  PicHandle custom = gHooks.customTilePicture ? gHooks.customTilePicture(2, tool) : nullptr;
  int16_t pict = -1;
  if (!custom) {
    const int32_t lathe = GetLTlTypeChecked(tool);
    // 999 means there is no lathe type, so the mill kind picks the picture. Lathe type 200 gives
    // picture 12501.
    pict = lathe != 999 ? int16_t(kLatheToolTilePict + lathe) : int16_t(kMillToolTilePict + GetMTlTypeChecked(tool));
  }
  TileButtonItem item;
  InitTileButtonItem(TileButtonKind::kTool, rect, pict, tool, &item);
  DrawTileButton(item, custom);
  if (custom) KillPicture(custom);
  if (gHooks.toolValid && !gHooks.toolValid(tool)) DrawInvalidMark(rect);

  const bool posIds = NeedsToolPosIDs();
  TextMode(srcOr);
  UseFont(kToolTextFont);
  ForeColor(blackColor);
  // Position numbers use the right edge, so the text centres 6 pixels further left. In a tile from
  // 0 to 46 the centre is 17, and a text 20 wide starts at 7.
  const int16_t centre = int16_t((rect.left + rect.right) / 2 - (posIds ? 6 : 0));
  DrawAt(text, int16_t(centre - Width(text) / 2), int16_t(rect.bottom - 3));
  if (posIds) {
    UseFont(kNumberFont);
    const std::string tg = Decimal(ToolTG(tool));
    DrawAt(tg, RightAlignedLeft(rect, tg.size()), int16_t(rect.top + 12));
    std::string label;
    TileToolLabel(tool, &label);
    DrawAt(label, RightAlignedLeft(rect, label.size()), int16_t(rect.top + 24));
  }
}

void InstallTileFaces() {
  SetTileListProcs(3, TileListProcs{DrawOperationTile, nullptr});
  SetTileListProcs(4, TileListProcs{DrawToolTile, nullptr});
  SetTileListProcs(5, TileListProcs{DrawProcessTile, nullptr});
}
