// The tool dialog's information (4097) and action (4098) requests on the current tool.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/path_tables.h"
#include "services/alerts.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/catalogue/insert_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/holders/tool_holders.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/part/tool_checks.h"
#include "tools/sections/tool_section.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/part/tool_data_tables.h"
#include "tools/part/tool_dialog_fields.h"
#include "tools/part/tool_dialog_picture.h"
#include "tools/part/tool_dialog_records.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

// List 0 holds the lead words: item 34 goes before a group number (information 21), item 35 before
// a position number (information 22).
constexpr int16_t kDefaultsList = 0;
constexpr int16_t kGroupItem = 34;
constexpr int16_t kPositionItem = 35;

// A hook may be unset, so calls through one are made after testing it.
const ToolDlgBridgeHooks& Hooks() { return GetToolDlgBridgeHooks(); }

// Writes the first four bytes only; the record's second value stays as the caller left it.
void PutInt(void* record, int32_t v) { static_cast<ToolDlgCodeRecord*>(record)->value = v; }
// Writes byte 0 only. Codes 0 and 19 use other bytes and fill them directly.
void PutFlag(void* record, bool on) { static_cast<ToolDlgFlagRecord*>(record)->flag[0] = on ? 1 : 0; }
std::vector<std::u16string>* AsList(void* record) {
  return static_cast<std::vector<std::u16string>*>(record);
}

// Each byte becomes the UTF-16 unit of the same value. Going through unsigned char keeps bytes
// above 127 positive: 0xE9 gives 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(char16_t(c));
  return out;
}

std::string ListItem(int16_t list, int16_t item) {
  char text[256] = {};
  getlocalresstr(text, list, item);
  return text;
}

// The turret groups that exist, lowest first.
std::vector<int32_t> ExistingGroups() {
  // Group numbers start at 1 and may have gaps, so a place in this list is not a group number.
  // With a count of 3 and group 2 absent the list is 1, 3, and index 1 means group 3. Information
  // codes 10, 21 and 30 and action 10 all count by this list.
  std::vector<int32_t> groups;
  const int32_t n = GetTGCount();
  for (int32_t tg = 1; tg <= n; ++tg)
    if (TGExists(tg)) groups.push_back(tg);
  return groups;
}

// The place of the tool's group in the list above. A group that is not in it gives 0, the same
// answer as the first group.
int32_t GroupIndex(const QV_MarskTool* t) {
  const std::vector<int32_t> groups = ExistingGroups();
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] == t->GetTG()) return int32_t(i);
  return 0;
}

// Redraws the tool's tile and those of the operations and processes that use it, for changes that
// show there too, such as a new group or position. Slots with status 0 are passed over.
void RefreshUsers(int32_t tool) {
  if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
  if (Hooks().refreshOpTile) {
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpStatus(op) != 0 && GetOpTool(op) == tool) Hooks().refreshOpTile(op);
  }
  if (Hooks().refreshProcessTile) {
    for (int16_t p = 1; p <= kMaxProcesses; ++p)
      if (GetProcessStatus(p) != 0 && GetProcessTool(p) == tool) Hooks().refreshProcessTile(p);
  }
}

// Mill holders of the tool's front type and shank, as the holder summary loads them.
int32_t ReloadMillHolders(const QV_MillTool* m) {
  // The shank is held as a radius, so it is doubled, and the same diameter is passed for both size
  // arguments.
  const double d = 2 * m->GetShankRad(false);
  return LoadDBMillHolders(m->GetFrontHolderType(), d, d, m->GetUnits() == kToolInch);
}

// The dialog's text box breaks lines at carriage return and line feed.
void PutSummaryText(ToolDlgHolderSummary* out, const std::string& text) {
  std::u16string wide;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      // Either break character alone becomes the full pair, so "A\nB" turns into A, CR, LF, B. The
      // text grows by this before it is cut to the record's length.
      wide += u"\r\n";
    } else {
      wide.push_back(char16_t(static_cast<unsigned char>(c)));
    }
  }
  PutToolDlgText(out->text, wide);
}

// Only a tool of holder type 0 is matched against the holder list. For other types count and index
// stay as they came in the record and just the text is filled.
void MillHolderSummary(int32_t tool, QV_MillTool* m, ToolDlgHolderSummary* out) {
  if (m->GetHolderType() == 0) {
    out->count = ReloadMillHolders(m);
    out->index = GetCurHolderIndex();
    // With no holder to show, the path stored for the tool's cell is deleted, so that none from an
    // earlier choice remains. A negative cell index means the tool has no cell.
    if (out->count == 0) {
      const int32_t cell = GetToolCellIndex(tool);
      if (cell >= 0) DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
    }
  }
  // While an entry of the holder list is current the summary leads with its place in the list
  // and the gauge length it gives, then the rest of the entry's description.
  std::string line;
  // When BuildHolderText gives no line, control falls through to the general holder text below.
  if (m->GetHolderType() == 0) {
    std::string rest;
    const std::string name = RegisteredHolderName(out->index, &rest);
    if (BuildHolderText(tool, out->index, out->count, " " + name, line)) {
      PutSummaryText(out, line + rest);
      return;
    }
  }
  char text[256] = {};
  // A result other than 0 is a failure; the text is emptied so that a partly filled buffer is not
  // shown.
  if (GetMillHolderInfoText(text, tool) != 0) text[0] = 0;
  PutSummaryText(out, text);
}

// Holder types 0 and 1 are looked up among the matching lathe holders, and the index is found from
// the holder id the tool stores. Other types leave count and index as they came. The text comes
// from the hook alone, and is written empty without it.
void LatheHolderSummary(int32_t tool, QV_LatheTool* l, ToolDlgHolderSummary* out) {
  const int32_t h = l->GetHolderType();
  if (h == 0 || h == 1) {
    // The registered count is used only if the load found something; otherwise 0 is reported,
    // which leads to the branch that deletes the stored path.
    out->count = LoadMatchingLatheHolders(tool) > 0 ? GetRegisteredHolderCount(true) : 0;
    out->index = FindLatheHolderIndex(tool, l->GetHolderID());
    if (out->count > 0) {
      MatchLatheHolderAngle(tool);
    } else {
      const int32_t cell = GetToolCellIndex(tool);
      if (cell >= 0) DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
    }
  }
  std::string text;
  if (Hooks().latheToolDescription) Hooks().latheToolDescription(tool, out->index, out->count, &text);
  PutSummaryText(out, text);
}

// Texts of the insert lists are in the system code page; the dialog's are UTF-16.
std::string Narrow(const std::u16string& s) {
  // Undoes Widen for units below 256. Anything higher becomes a question mark, so the length stays
  // the same.
  std::string out;
  for (char16_t c : s) out.push_back(c < 256 ? char(c) : '?');
  return out;
}

std::vector<std::u16string> WideList(const std::vector<std::string>& list) {
  std::vector<std::u16string> out;
  for (const std::string& s : list) out.push_back(Widen(s));
  return out;
}

// The first column's text of the first record, by id, whose thread style is the tool's; an empty
// text when none is.
InsertColumnValue LaydownStyleText(const QV_ThreadLLT* laydown, const InsertRecordContainer& c) {
  // A negative first id ends the loop before its first pass, and the empty value is returned.
  const double first = c.get_first_insert_id();
  const double last = c.get_last_insert_id();
  trInsertRecord rec;
  for (double id = first; id >= 0 && id <= last; id += 1) {
    // Ids may have gaps; one that cannot be retrieved is skipped and the search goes on.
    if (c.retrieve_insert(id, rec) != 0) continue;
    if (ThreadLStyleFromCode(rec.thread_style) == int32_t(laydown->GetThreadStyle()))
      return GetInsertFirstText(laydown, rec);
  }
  return InsertColumnValue{};
}

// Information 14: the four insert lists of the tool's record and the current texts in them.
void InsertChoiceInfo(int32_t tool, const QV_LatheTool* l, ToolDlgInsertChoice* out) {
  // The inserts of the tool's type are loaded first, because the record is then fetched from the
  // shared container. A tool without a record (negative index) borrows the first one, so its lists
  // can still be shown. If no record can be had, the caller's structure is left untouched.
  LoadLatheInserts(l->GetType());
  InsertRecordContainer& c = InsertRecordContainer::instance();
  const int32_t index = l->GetIndex();
  const double id = index >= 0 ? double(index) : c.get_first_insert_id();
  trInsertRecord rec;
  if (id < 0 || c.retrieve_insert(id, rec) != 0) return;
  // The lists are built and the record selected in them before the loop, which reads both back
  // column by column.
  BuildInsertListsFromRecord(tool, int32_t(id));
  SelectInsertInLists(int32_t(id));
  std::vector<std::u16string>* lists[4] = {&out->list0, &out->list1, &out->list2, &out->list3};
  std::u16string* texts[4] = {&out->text0, &out->text1, &out->text2, &out->text3};
  // The record stores index1 ahead of index0, so the columns are reached through pointers and not
  // by stepping through memory.
  int32_t* indices[4] = {&out->index0, &out->index1, &out->index2, &out->index3};
  for (int32_t k = 0; k < 4; ++k) {
    *lists[k] = WideList(GetInsertList(k));
    *texts[k] = Widen(GetSelectedInsertText(k));
    if (k == 0 && index < 0) {
      if (const auto* laydown = dynamic_cast<const QV_ThreadLLT*>(l)) {
        // A laydown thread tool of no record shows the thread style it has, through the first
        // record of that style.
        const InsertColumnValue style = LaydownStyleText(laydown, c);
        if (style.text[0] != 0) *texts[0] = Widen(style.text);
      }
    }
    // The first equal text gives the index. If the current text is not in its list, the index
    // keeps the value it came with.
    for (size_t i = 0; i < lists[k]->size(); ++i) {
      if ((*lists[k])[i] == *texts[k]) {
        *indices[k] = int32_t(i);
        break;
      }
    }
  }
}

// Action 14: the column the user picked (the value at 96) at the positions given.
void InsertChoiceAction(int32_t tool, const ToolDlgInsertChoice& in) {
  const int32_t positions[4] = {in.index0, in.index1, in.index2, in.index3};
  if (in.value < 0 || in.value > 3) return;
  // Positions the lists do not have change nothing.
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t n = int32_t(GetInsertList(k).size());
    // Only the picked column's position has to be valid; the other three are passed on unchecked
    // by this function.
    if (k == in.value && (positions[k] < 0 || positions[k] >= n)) return;
  }
  // The insert lists are shared and belong to one tool at a time. If they were made for another
  // tool, the positions mean nothing here and the pick is dropped.
  if (GetInsertListTool() != tool) return;
  const std::u16string* texts[4] = {&in.text0, &in.text1, &in.text2, &in.text3};
  // Columns before the picked one are selected again from the dialog's texts, so the pick is made
  // within them. A pick in column 2 first selects text0 and text1, then hands over column 2 with
  // all four positions.
  for (int32_t k = 0; k < in.value; ++k) SelectInsertText(k, Narrow(*texts[k]));
  OnInsertColumnPicked(in.value, positions);
  if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
}

int32_t SingleOrientation(const QV_MarskTool* t) {
  return TGToolPosSingleOrient(t->GetTG(), t->GetTGPos()) ? 1 : 0;
}

// Takes a place in the group list and an offset from the group's lowest position, as information
// 10 gives them. The group is changed first, then the position, and last the orientation is
// brought in line with the place reached.
int64_t MoveToGroupAndPosition(int32_t tool, QV_MarskTool* t, const ToolDlgCodeRecord& rec) {
  const std::vector<int32_t> groups = ExistingGroups();
  // A plug-in's index outside the groups changes nothing.
  if (rec.value < 0 || rec.value >= int32_t(groups.size())) return 0;
  if (groups[size_t(rec.value)] != t->GetTG()) {
    SetToolTG(tool, groups[size_t(rec.value)]);
    RefreshUsers(tool);
  }
  // Read after the group change, so the limits are those of the new group. For positions 11 to 20
  // the range is 9, and offset 4 gives position 15.
  const int32_t lowest = GetTGMinToolPos(t->GetTG());
  const int32_t range = GetTGMaxToolPos(t->GetTG()) - lowest;
  // Taken before the position changes; compared with isSingle below, it tells whether the move
  // entered or left a single-orientation position.
  const bool wasSingle = SingleOrientation(t) != 0;
  bool moved = false;
  // -1 keeps the position, and so does an offset beyond the group's positions.
  if (rec.second >= 0 && rec.second <= range && rec.second != t->GetTGPos() - lowest) {
    t->SetTGPos(lowest + rec.second);
    RefreshUsers(tool);
    moved = true;
  }
  const bool isSingle = SingleOrientation(t) != 0;
  if (QV_LatheTool* l = GetLatheTool(t)) {
    if (HasITPos(l) || isSingle) {
      // At such a place a lathe tool may keep orientation 5 or 6; any other becomes 6. Nothing is
      // forced if the position did not change and was not single before.
      if ((moved || wasSingle) && l->GetOrientation() != 5 && l->GetOrientation() != 6) l->SetOrientation(6);
    } else if (wasSingle != isSingle && Hooks().holderDefOrientation) {
      // isSingle is false here, so the tool has just left a single-orientation position and takes
      // its holder's default. Results outside 0 to 7 are ignored.
      const int32_t o = Hooks().holderDefOrientation(tool);
      if (o >= 0 && o <= 7) l->SetOrientation(o);
    }
  } else if (QV_MillTool* m = GetMillTool(t)) {
    // Unlike a lathe tool, a mill tool takes the default both on entering and on leaving a
    // single-orientation position, and any code from 0 up is accepted.
    if (wasSingle != isSingle && Hooks().holderDefOrientation) {
      const int32_t o = Hooks().holderDefOrientation(tool);
      if (o >= 0) m->SetOrientation(o);
    }
  }
  if (Hooks().refreshSyncChart) Hooks().refreshSyncChart();
  return 0;
}

}  // namespace

// A mill tool stores the choice itself; for a lathe tool it goes into a flag on the bridge.
// Without a tool of either kind the function returns before any refresh.
void SetToolDlgOptions(int32_t tool, bool on) {
  QV_MarskTool* t = GetTool(tool);
  if (QV_MillTool* m = GetMillTool(t)) {
    m->SetOptions(on);
  } else if (QV_LatheTool* l = GetLatheTool(t)) {
    // Off: a tool without an insert takes the database's values; on: the insert tables of its
    // record (the type's first without one) are loaded and their record applied.
    if (!on && l->GetIndex() < 0) l->InitValuesFromDB();
    if (on) {
      // The lists are assigned to this tool first, since the call that fills them is not given a
      // tool number.
      SetInsertListTool(tool);
      InitInsertListsForType(false);
    }
    // One flag serves all lathe tools. Information codes 18 and 19 read it back.
    GetToolDlgBridge().latheDBFlag = on;
  } else {
    return;
  }
  if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
  RefreshToolDlg(kRefreshAll);
  RefreshToolDlg(kRefreshUnits);
}

// Answers one request by filling the record, whose real type depends on the code; the casts are
// unchecked, so the caller must pass the matching one. Codes handled before the tool test work
// without a current tool. The others then return 0 with the record untouched, as does an unknown
// code, so 0 does not prove that anything was written.
int64_t GetToolInfoForDlg(int32_t code, void* record) {
  if (!record) return -1;
  ToolDlgBridge& b = GetToolDlgBridge();
  const int32_t tool = GetCurrentToolNumber();
  QV_MarskTool* t = GetTool(tool);
  if (code == 0) {
    // The picking state is in byte 1, where action 0 reads it too; byte 0 is left alone.
    static_cast<ToolDlgFlagRecord*>(record)->flag[1] = b.HolderPicking() ? 1 : 0;
    return 0;
  }
  if (code == 12) {
    PutInt(record, tool);
    return 0;
  }
  if (code == 15) {
    PutFlag(record, IsHolderDBReady());
    return 0;
  }
  if (code == 25) {
    // The first condition that holds decides: a multi-task machine gives 0 even if it also has
    // live tooling.
    PutInt(record, IsMultiTaskMachine() ? 0 : HasLiveTooling() ? 1 : LathePart() ? 2 : 3);
    return 0;
  }
  if (code == 30) {
    PutInt(record, int32_t(ExistingGroups().size()));
    return 0;
  }
  if (code == 21) {
    const std::string lead = ListItem(kDefaultsList, kGroupItem);
    for (int32_t tg : ExistingGroups()) {
      char text[512];
      // With a lead of "G", group 2 named "Upper" reads "G2:Upper"; without the name hook it reads
      // "G2:". Entries are added to whatever the list already holds, so the caller should pass it
      // empty. Code 22 does the same, while code 20 replaces the contents.
      std::snprintf(text, sizeof text, "%s%d:%s", lead.c_str(), tg, (Hooks().turretGroupName ? Hooks().turretGroupName(tg) : std::string()).c_str());
      AsList(record)->push_back(Widen(text));
    }
    return 0;
  }
  if (!t) return 0;
  QV_MillTool* m = GetMillTool(t);
  QV_LatheTool* l = GetLatheTool(t);
  switch (code) {
    case 1: PutInt(record, GetHolderChoice()); break;
    case 2: PutInt(record, m ? m->GetFrontHolderType() : -1); break;
    case 3:
      if (m) MillHolderSummary(tool, m, static_cast<ToolDlgHolderSummary*>(record));
      else if (l) LatheHolderSummary(tool, l, static_cast<ToolDlgHolderSummary*>(record));
      break;
    case 4: {
      // Starts from the record's own value because the reading may leave it alone; the same number
      // is then written back.
      int32_t choice = static_cast<ToolDlgCodeRecord*>(record)->value;
      if (GetToolDlgOrientChoice(&choice)) PutInt(record, choice);
      break;
    }
    case 5: PutFlag(record, t->UseID()); break;
    case 6:
      // On means spindle direction 0 for a mill tool and not flipped for a lathe tool. Action 6
      // applies the same sense in reverse.
      if (m) PutFlag(record, m->GetSpindleDir() == 0);
      else PutFlag(record, !IsLatheToolFlipped(tool));
      break;
    case 8: {
      // Stays 0 when the hook is unset or no name equals the tool's, which looks the same as the
      // first name being chosen.
      int32_t index = 0;
      if (Hooks().itPositionNames) {
        std::vector<std::u16string> names;
        Hooks().itPositionNames(tool, &names);
        const std::wstring own = t->GetITCSName();
        const std::u16string wanted(own.begin(), own.end());
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == wanted) index = int32_t(i);
      }
      PutInt(record, index);
      break;
    }
    case 9: GetToolDlgClassType(static_cast<ToolDlgClassType*>(record)); break;
    case 10: {
      auto* rec = static_cast<ToolDlgCodeRecord*>(record);
      rec->value = GroupIndex(t);
      // An offset, not a position number: position 15 in a group that starts at 11 gives 4.
      rec->second = t->GetTGPos() - GetTGMinToolPos(t->GetTG());
      break;
    }
    case 14:
      if (l) InsertChoiceInfo(tool, l, static_cast<ToolDlgInsertChoice*>(record));
      break;
    case 16: PutFlag(record, HasITPos(t) || SingleOrientation(t)); break;
    case 17: {
      bool allows = false;
      if (IsMultiTaskMachine()) {
        allows = l ? TGPosAllowsLatheSubPos(t->GetTG(), t->GetTGPos())
                   : TGPosAllowsMillSubPos(t->GetTG(), t->GetTGPos());
      }
      PutFlag(record, allows);
      break;
    }
    case 18:
      // A lathe tool without an insert record reads as on, whatever the shared flag says.
      PutFlag(record, m ? m->GetOptions() : (b.latheDBFlag || l->GetIndex() < 0));
      break;
    case 20: {
      std::vector<std::u16string> names;
      ListCenterDrillNames(&names);
      *AsList(record) = names;
      break;
    }
    case 22: {
      const std::string lead = ListItem(kDefaultsList, kPositionItem);
      // The group's existence is part of the loop condition, so a missing group gives no entries.
      for (int32_t p = GetTGMinToolPos(t->GetTG()); p <= GetTGMaxToolPos(t->GetTG()) && TGExists(t->GetTG()); ++p) {
        char text[512];
        std::snprintf(text, sizeof text, "%s%d", lead.c_str(), p);
        AsList(record)->push_back(Widen(text));
      }
      break;
    }
    case 23:
      if (Hooks().itPositionNames) Hooks().itPositionNames(tool, AsList(record));
      break;
    case 24: {
      auto* pic = static_cast<ToolDlgPictureRecord*>(record);
      pic->picture = DrawToolPicture(tool, pic->width, pic->height);
      break;
    }
    case 27: PutFlag(record, ToolReachesXYAxis(tool)); break;
    case 28: {
      auto* rec = static_cast<ToolDlgNumberText*>(record);
      char text[kToolTextSize] = {};
      FormatToolNumber(text, rec->value, t->GetUnits() == kToolInch ? 5 : 3);
      PutToolDlgText(rec->text, Widen(text));
      break;
    }
    case 29:
    case 34: PutFlag(record, t->GetUseSubPos()); break;
    // The highest offset, one less than the number of positions: 1 to 12 gives 11. It is the upper
    // limit action 10 accepts.
    case 31: PutInt(record, GetTGMaxToolPos(t->GetTG()) - GetTGMinToolPos(t->GetTG())); break;
    case 32: PutInt(record, Hooks().machineItemsHidden && Hooks().machineItemsHidden() ? 1 : 0); break;
    // Always 0 outside a lathe part. Within one, a lathe tool gives 1, and another tool gives 1
    // unless its position is a static lathe one.
    case 33: PutInt(record, LathePart() ? (l || !IsStaticLatheToolPos(t) ? 1 : 0) : 0); break;
    case 35: PutFlag(record, TGUsesStoredToolID(t->GetTG())); break;
    case 36: PutFlag(record, IsToolATC(tool)); break;
    case 37:
      if (auto* thread = dynamic_cast<const QV_ThreadLT*>(t)) PutFlag(record, thread->IsTPIStyle());
      break;
    case 39:
      if (l) {
        const int32_t type = l->GetType();
        // Type 214 lies between the two ranges and gives true, as do types below 210 and above
        // 217.
        PutFlag(record, !((type >= 210 && type <= 213) || (type >= 215 && type <= 217)));
      } else {
        PutFlag(record, false);
      }
      break;
    case 40: PutFlag(record, l && TGHasXYAxis(t->GetTG())); break;
    case 41: PutFlag(record, l ? !l->UsePresetAsFull() : true); break;
    case 19:
      if (l) {
        // The two lathe holder look-ups: database holders for either hand.
        auto* f = static_cast<ToolDlgFlagRecord*>(record);
        f->flag[0] = LookUpLatheHolder(0, tool, 1);
        f->flag[1] = LookUpLatheHolder(1, tool, 0);
        f->flag[2] = b.latheDBFlag ? 1 : 0;
      }
      break;
    case 42: {
      bool allowed = false;
      if (l) {
        const int32_t h = l->GetHolderType();
        // Holder type 1 is refused, and so are types 2 and 3 with dimension type 1. Otherwise type
        // 2 follows its holder data and the rest are allowed: type 3 with dimension type 0 gives
        // true.
        if (h == 1 || ((h == 2 || h == 3) && l->GetHolderDataDimType() == 1)) allowed = false;
        else allowed = h == 2 ? l->GetHolderDataAllowToolBlock() : true;
      }
      PutFlag(record, allowed);
      break;
    }
    case 43:
      // The dialog's numbers are 3 for dimension type 0 and 4 for anything else; action 43 turns 3
      // back into 0 and other values into 1.
      if (l) PutInt(record, l->GetHolderDataDimType() != 0 ? 4 : 3);
      break;
    case 44: PutFlag(record, qv_AllowNegSideTurn()); break;
    case 45: {
      const double bZero = Hooks().turretGroupBZero ? Hooks().turretGroupBZero(t->GetTG()) : 0;
      // The size of the angle counts, not its sign, and up to 0.00005 is taken as zero: -90
      // passes, 0.00004 does not.
      PutFlag(record, ToolReachesXYAxis(tool) && std::fabs(bZero) > 0.00005);
      break;
    }
    case 46: PutFlag(record, !ToolReachesXYAxis(tool)); break;
    default:
      break;
  }
  return 0;
}

// Applies one request to the current tool, with the same unchecked pairing of code and record as
// the reading side. The wizard hook is called before the code is looked at, so even a request that
// changes nothing marks the tool as changed. Without a tool the result is 0 and nothing happens.
int64_t SetToolInfoFromDlg(int32_t code, void* record) {
  if (!record) return -1;
  ToolDlgBridge& b = GetToolDlgBridge();
  const int32_t tool = GetCurrentToolNumber();
  QV_MarskTool* t = GetTool(tool);
  if (!t) return 0;
  if (Hooks().markWizardToolChanged) Hooks().markWizardToolChanged();
  QV_MillTool* m = GetMillTool(t);
  QV_LatheTool* l = GetLatheTool(t);
  const auto* rec = static_cast<const ToolDlgCodeRecord*>(record);
  const auto* flags = static_cast<const ToolDlgFlagRecord*>(record);
  switch (code) {
    case 0: b.SetHolderPicking(flags->flag[1] != 0, flags->flag[0]); return 0;
    case 1: SetHolderChoice(rec->value, false); return 0;
    case 2: {
      if (!m) return -1;
      // Choosing the same type again must not reload the list, as that could replace the holder
      // the tool has.
      if (rec->value == m->GetFrontHolderType()) return 0;
      m->SetFrontHolderType(rec->value);
      // The reload reads the front type from the tool, so it has to follow the setter. The current
      // index it leaves is then used to pick the holder.
      const int32_t found = ReloadMillHolders(m);
      const int32_t index = GetCurHolderIndex();
      if (index >= 0 && index < GetRegisteredHolderCount(false)) m->SetHolderID(GetRegisteredHolderID(index, false));
      // Type 3 marks a holder found in the list. Type 0 means none was found, and the holder id
      // then keeps its value unless the index check above passed.
      m->SetCustomHolderType(found > 0 ? 3 : 0);
      return 0;
    }
    case 3: {
      // The second value lies at offset 4, the same place as the index in the holder summary.
      const int32_t index = rec->second;
      if (m) {
        // An index outside the list the dialog was given changes nothing.
        if (index < 0 || index >= GetRegisteredHolderCount(false)) return 0;
        // The index is made current first, because the id and the offset below are both read
        // through it.
        SetCurHolderIndex(index, false);
        m->SetHolderID(GetRegisteredHolderID(GetCurHolderIndex(), false));
        SetToolHolderOffset(tool, GetHolderOffset(GetCurHolderIndex(), GetCurToolBackend(), tool));
      } else if (l) {
        if (index < 0 || index >= GetRegisteredHolderCount(true)) return 0;
        const double id = GetRegisteredHolderID(index, true);
        // An id of -1 or less is not stored, yet the entry still becomes current and the angle is
        // matched.
        if (id > -1) l->SetHolderID(id);
        SetCurHolderIndex(index, true);
        MatchLatheHolderAngle(tool);
      }
      return 0;
    }
    case 4: SetToolDlgOrientChoice(rec->value); return 0;
    case 5:
      t->SetUseID(flags->flag[0] != 0);
      // Where the group goes by the stored ID, operations and processes using the tool are redrawn
      // as well; otherwise its own tile is enough.
      if (TGUsesStoredToolID(t->GetTG())) RefreshUsers(tool);
      else if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
      return 0;
    case 6:
      if (m) m->SetSpindleDir(flags->flag[0] != 0 ? 0 : 1);
      else SetLatheToolFlipped(tool, flags->flag[0] == 0);
      return 0;
    case 8: {
      // Both hooks are needed: one turns the index into a name, the other stores that name.
      if (!Hooks().itPositionNames || !Hooks().setITPositionName) return 0;
      std::vector<std::u16string> names;
      Hooks().itPositionNames(tool, &names);
      if (rec->value < 0 || rec->value >= int32_t(names.size())) return 0;
      Hooks().setITPositionName(tool, names[size_t(rec->value)]);
      RefreshToolDlg(kRefreshAll);
      return 0;
    }
    // This may put a new tool in place of the current one, so t, m and l must not be used after
    // it.
    case 9: return SetToolDlgClassType(*static_cast<const ToolDlgClassType*>(record));
    case 10: return MoveToGroupAndPosition(tool, t, *rec);
    case 13: {
      // The simulation preview is absent until it is offered: nothing to forward to.
      if (!Hooks().simPreview) return 0;
      const auto* preview = static_cast<const ToolDlgPreviewRecord*>(record);
      return Hooks().simPreview(preview->message, preview->a, preview->b);
    }
    case 14:
      if (l) InsertChoiceAction(tool, *static_cast<const ToolDlgInsertChoice*>(record));
      return 0;
    case 18:
      SetToolDlgOptions(tool, flags->flag[0] != 0);
      return 0;
    case 26:
      // The tool changed as a whole: its profile is made again from what it holds now. A mill
      // form tool's profile is its drawn section, which is checked and gives the tool its values.
      BuildToolProfileCell(tool);
      // Runs after the profile is rebuilt. Type 216 also has dialog field 57 refreshed.
      if (l) {
        l->ChangedData();
        if (l->GetType() == 216) RefreshToolDlg(kRefreshField, 57);
      } else if (m) {
        // For type 19 the section is checked, then the values are derived from it, and only then
        // is the change announced, so that ChangedData finds the new values.
        if (m->GetType() == 19) {
          WarnIfSectionClimbs(tool);
          DeriveSectionValues(tool);
        }
        m->ChangedData();
        if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
        RefreshToolDlg(kRefreshField, 105);
      }
      return 0;
    case 34: t->SetUseSubPos(flags->flag[0] != 0); return 0;
    case 43:
      if (l) l->SetHolderDataDimType(rec->value != 3 ? 1 : 0);
      return 0;
    default:
      return 0;
  }
}
