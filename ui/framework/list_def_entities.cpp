// List definitions 4, 5 and 6: workgroups, coordinate systems and work pieces, one per row with
// a 16-pixel visibility icon; the first two with an extra last row in italics.
#include "ui/framework/list_def_support.h"
#include "ui/framework/list_defs.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/port_state.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"
#include "toolpaths/surfacepasses/wp_list_text.h"

#include <cstddef>
#include <cstdio>
#include <string>

using namespace listdefs;

Handle gWPListRows = nullptr;
int16_t gWPListRowCount = 0;

namespace {

enum class Kind { kWorkgroups, kCoordSystems, kWorkpieces };

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kOrange{0xFF00, 0xF800, 0x1000};
constexpr RGBColor kFaceGrey{0xDC28, 0xDC28, 0xDC28};
constexpr int16_t kIconEdge = 16;

// What a row shows: its text, and for an entity row which icon and whether it is marked.
struct RowLook {
  bool exists = false;   // a row of the list (an entity row or the extra row)
  bool extra = false;    // the extra last row: italic text, no icon
  std::string text;
  bool icon = false;     // an entity whose record was found: it has an icon
  bool hidden = false;   // the second icon
  bool marked = false;
};

// The extra row's text: a string of the list's text file.
std::string ExtraRowText(int16_t textFile, int16_t list, int16_t index) {
  const int16_t saved = CurResFile();
  UseResFile(textFile);
  Str255 s;
  GetIndString(s, list, index);
  UseResFile(saved);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

bool RowEntry(Handle index, int16_t row, ListRowIndexEntry* out) {
  return row >= 0 && ReadAt(index, int64_t(row) * int64_t(sizeof *out), out, int32_t(sizeof *out));
}

// The flag word's bit 1 alone (or none) shows the entity; any other bit hides it.
bool HiddenByFlags(int32_t flags) { return (flags & ~int32_t(2)) != 0; }

// What every row of both lists starts with: nothing past the extra row, the extra row's text from
// the list's strings, else the row's index entry (in *e) and its mark. True for an entity's row.
bool EntityRowStart(const EntityListData& data, int16_t row, int16_t strings, int16_t extraString,
                    RowLook* look, ListRowIndexEntry* e) {
  const int16_t count = int16_t(SizeOf(data.rowIndex) / int32_t(sizeof(ListRowIndexEntry)));
  if (row > count) return false;
  look->exists = true;
  if (row == count) {
    look->extra = true;
    look->text = ExtraRowText(data.textFile, strings, extraString);
    return false;
  }
  RowEntry(data.rowIndex, row, e);
  look->marked = e->mark != 0;
  return true;
}

RowLook WorkgroupRow(const EntityListData& data, int16_t row) {
  RowLook look;
  ListRowIndexEntry e{};
  if (!EntityRowStart(data, row, kWorkgroupStrings, kWorkgroupExtraRowString, &look, &e)) {
    return look;
  }
  WGRec wg;
  if (e.entity >= 0 && ReadAt(data.records, int64_t(e.entity) * kWGRecSize, &wg, kWGRecSize)) {
    char name[kWGCommentSize + 1];
    NameText(wg.comment, name, sizeof name);
    look.text = name;
    look.icon = true;
    look.hidden = HiddenByFlags(wg.displayState);
  }
  return look;
}

RowLook CSRow(const EntityListData& data, int16_t row) {
  RowLook look;
  ListRowIndexEntry e{};
  if (!EntityRowStart(data, row, kCSStrings, kCSExtraRowString, &look, &e)) return look;
  const CSRec* cs = GetCSRec(e.entity);
  if (!cs) return look;
  char name[kCSNameSize + 1];
  NameText(cs->name, name, sizeof name);
  look.icon = true;
  look.hidden = HiddenByFlags(cs->displayState);
  look.text = std::string("       ") + name;
  if (GetWPCount() > 1) {
    const int32_t wp = GetCSWorkpiece(e.entity);
    std::string wpName;
    GetWPName(wp, &wpName);
    const std::string lead = ExtraRowText(data.textFile, kCSStrings, kCSWorkpieceString);
    char num[16];
    std::snprintf(num, sizeof num, "%d: ", int(wp));
    look.text += lead + num + wpName;
  }
  return look;
}

RowLook WorkpieceRow(int16_t row) {
  RowLook look;
  ListRowIndexEntry e{};
  if (row >= gWPListRowCount || !RowEntry(gWPListRows, row, &e)) return look;
  look.exists = true;
  look.marked = e.mark != 0;
  FormatWPListText(e.entity, &look.text);
  look.icon = true;
  look.hidden = !IsWPShown(e.entity, false);
  return look;
}

RowLook LookOf(Kind kind, ListHandle l, int16_t row) {
  if (kind == Kind::kWorkpieces) return WorkpieceRow(row);
  EntityListData data{};
  if (!UserRecord(l, &data)) return RowLook{};
  return kind == Kind::kWorkgroups ? WorkgroupRow(data, row) : CSRow(data, row);
}

// The highlight of definitions 4 to 6: orange over white in the front window, face grey behind;
// the icon column (a rectangle ending left of 17) of definitions 4 and 6 has a face-grey ground.
void Hilite(Kind kind, ListHandle l, const Rect& r) {
  const bool front = reinterpret_cast<GrafPtr>(FrontWindow()) == (**l).port;
  const RGBColor highlight = front ? kOrange : kFaceGrey;
  const RGBColor background = kind != Kind::kCoordSystems && r.right < 17 ? kFaceGrey : kWhite;
  HiliteRectColors(&r, &background, &highlight);
}

Rect TextPart(const Rect& cell) { return Rect{cell.top, int16_t(cell.left + kIconEdge), cell.bottom, cell.right}; }

void DrawRow(Kind kind, ListHandle l, const Rect& cell, int16_t row, bool selected) {
  const RowLook look = LookOf(kind, l, row);
  if (!look.exists) return;
  RGBBackColor(&kWhite);
  FontInfo fi;
  GetFontInfo(&fi);
  MoveTo(int16_t(cell.left + 4), int16_t(cell.top + fi.ascent));
  EraseRect(&cell);
  const int16_t length = int16_t(look.text.size() > 255 ? 255 : look.text.size());
  if (look.extra) {
    TextFace(italic);
    DrawText(look.text.data(), 0, length);
  } else {
    DrawText(look.text.data(), 0, length);
    // The icon reaches from the cell's corner to horizontal 16: these lists sit at their
    // window's left edge.
    const Rect icon{cell.top, cell.left, int16_t(cell.top + kIconEdge), kIconEdge};
    const ListIconPair* pair = reinterpret_cast<const ListIconPair*>((**l).refCon);
    if (look.icon && pair && pair->icons[look.hidden ? 1 : 0]) DrawPicture(pair->icons[look.hidden ? 1 : 0], &icon);
    if (look.marked) Hilite(kind, l, icon);
  }
  if (selected) Hilite(kind, l, TextPart(cell));
}

int32_t EntityListDef(Kind kind, int16_t message, bool selected, Rect* cellRect, int32_t cell, void* list) {
  if (message != lDrawMsg && message != lHiliteMsg) return cell;
  ListHandle l = ListOf(list);
  if (!l || !cellRect) return 0;
  PortDrawingScope scope((**l).port, true);
  if (message == lDrawMsg)
    DrawRow(kind, l, *cellRect, RowOf(cell), selected);
  else
    Hilite(kind, l, TextPart(*cellRect));
  return 0;
}

}  // namespace

int32_t ListDefProc4(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t, int16_t, void* list) {
  return EntityListDef(Kind::kWorkgroups, message, selected, cellRect, cell, list);
}

int32_t ListDefProc5(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t, int16_t, void* list) {
  return EntityListDef(Kind::kCoordSystems, message, selected, cellRect, cell, list);
}

int32_t ListDefProc6(int16_t message, bool selected, Rect* cellRect, int32_t cell, int16_t, int16_t, void* list) {
  return EntityListDef(Kind::kWorkpieces, message, selected, cellRect, cell, list);
}
