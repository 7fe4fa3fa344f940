/*
 * Answers questions about an operation from its stored record, usually by testing machine type and
 * kind before reading a field whose meaning depends on them. Thin wrappers taking an operation
 * number fetch the record and pass it to rules that work on the record alone. Whatever belongs to
 * neighbouring subsystems goes through one shared hook table, where an empty member yields a
 * neutral answer. The custom drill cycle list, the menu target and the modifiers item number are
 * plain file-level state without locking. The cycle list has to be filled before availability is
 * asked, and the modifiers item appended before its command is handled.
 */
#include "document/op_kinds.h"

#include "document/op_value_queries.h"

#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"

#include <cstring>
#include <utility>

namespace {

OpKindHooks gHooks;
std::vector<CustomDrillCycle> gCustomCycles;
int16_t gMenuTarget = -1;
// 0 means that no item was appended, which makes HandleOpModifiersCommand refuse every item.
int16_t gModifiersItem = 0;

bool IsMill(const trOpInfo& info) { return info.machineType() == 0; }
bool IsLathe(const trOpInfo& info) { return info.machineType() == 1; }
int32_t Cycle(const trOpInfo& info) { return info.get(OpInfoDrill::kCycle); }

bool IsVerticalAxis(const TPt3d& a) { return a.x * a.x + a.y * a.y < 2.5e-9 && a.z > 0; }

bool IsToolAxisType(int32_t t) { return t == 32 || t == 33 || t == 35 || t == 36 || t == 38; }

// Whether element f shows attribute bit.
bool FeatureHasAttr(const CFeature& f, int32_t bit) {
  const int32_t t = f.type;
  switch (bit) {
    case 1: return IsToolAxisType(t);
    case 2: return t == kFeatSpline;
    // The type is tested before u.ctool is read, since the control code is meaningful only in
    // elements of that type.
    case 4: return t == kFeatCTool && f.u.ctool.code == 55;
    case 16: return t == kFeatCTool && f.u.ctool.code == 6;
    case 32: return IsOpFiveAxisMove(f);
    default: return false;
  }
}

// Combined values such as 3 and the unused bit 8 are refused, because OpPathHasAttr can record an
// answer for one known bit at a time.
bool IsAttrBit(int32_t bit) { return bit == 1 || bit == 2 || bit == 4 || bit == 16 || bit == 32; }

}  // namespace

void SetOpKindHooks(const OpKindHooks& hooks) { gHooks = hooks; }
const OpKindHooks& GetOpKindHooks() { return gHooks; }

// ---- Custom drill cycles ------------------------------------------------------------------------

void RegisterCustomDrillCycle(int32_t type, const std::string& macroName, const std::string& name) {
  // Entries are numbered by their order of registration and duplicates are kept. Both names are
  // cut to the limit without notice.
  gCustomCycles.push_back(
      CustomDrillCycle{type, name.substr(0, kDrillCycleNameMax), macroName.substr(0, kDrillCycleNameMax)});
}
void ClearCustomDrillCycles() { gCustomCycles.clear(); }
int32_t CountCustomDrillCycles() { return static_cast<int32_t>(gCustomCycles.size()); }

// The pointer leads into the vector itself, so it holds only until the next registration or
// clearing.
const CustomDrillCycle* GetCustomDrillCycle(int32_t number) {
  if (number < 1 || number > CountCustomDrillCycles()) return nullptr;
  return &gCustomCycles[size_t(number - 1)];
}

// The result is a 1-based number that can go straight to GetCustomDrillCycle; of several matching
// entries the lowest number wins. For types other than 14 the macro name is ignored.
int32_t FindCustomDrillCycle(int32_t type, const std::string& macroName) {
  for (size_t i = 0; i < gCustomCycles.size(); ++i) {
    const CustomDrillCycle& c = gCustomCycles[i];
    if (c.type == type && (type != 14 || c.macro == macroName)) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

bool IsStdDrillCycle(int32_t type) { return !((type >= 6 && type <= 11) || type == 14); }

// ---- Small services of the operation checks ------------------------------------------------------

bool GetOpCustomFlag(int16_t op, const char* name) {
  int32_t size = 0, offset = 0, flag = 0, v = 0;
  // The size must be exactly 4 because the value is then written into the 32-bit v; a longer field
  // would not fit there.
  if (!GetOpCustomDataFieldSize(op, name, &size, &offset, &flag) || size != 4) return false;
  return GetOpCustomDataField(op, name, &v) && v != 0;
}

bool OpMayMoveTool(int16_t op) {
  if (GetOpCustomFlag(op, "MovesTool")) return true;
  return GetOpCustomFlag(op, "AllowTool");
}

int32_t CountLoneCRs(const char16_t* text) {
  if (!text) return 0;
  int32_t n = 0;
  // Looking at p[1] stays inside the text because *p is not the terminator, so the next unit is at
  // worst the terminator. A return at the very end therefore counts: "a\r\nb\r" gives 1.
  for (const char16_t* p = text; *p; ++p)
    if (*p == 13 && p[1] != 10) ++n;
  return n;
}

int32_t CountLoneCRs(Handle text) {
  if (!text || !*text) return 0;
  const Size size = GetHandleSize(text);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*text);
  int32_t n = 0;
  // The handle need not hold a terminator, as its size bounds the scan. An odd last byte is
  // dropped: 7 bytes give 3 units.
  const Size units = size / 2;
  for (Size i = 0; i < units; ++i) {
    const char16_t c = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    if (c == 0) break;
    // Past the last unit the text is treated as ended, so a final carriage return counts here as
    // it does in the other overload.
    const char16_t next = i + 1 < units ? char16_t(b[2 * i + 2] | (b[2 * i + 3] << 8)) : 0;
    if (c == 13 && next != 10) ++n;
  }
  return n;
}

// Appends the lathe records of kind 4 that share both process ID and process item with op. The
// list is not cleared and op itself is never added. An operation that is not stored adds nothing,
// so its ID is not compared.
void CollectSiblingUtilityOps(int16_t op, std::vector<int16_t>& list) {
  if (GetOpStoredStatus(op) == 0) return;
  const int16_t id = GetOpProcessID(op), item = GetOpProcessItem(op);
  for (int16_t o = 1; o <= kMaxOps; ++o) {
    if (o == op || GetOpStatus(o) != 2) continue;
    trOpInfo info;
    if (!ReadRawOpInfo(o, info) || !IsLathe(info) || info.kind() != 4) continue;
    if (GetOpProcessID(o) == id && GetOpProcessItem(o) == item) list.push_back(o);
  }
}

// Matches the number that isParentOp gives for op against the one each finished candidate names
// through isChildOp. Only one level is collected; children of children are not followed.
void CollectChildOps(int16_t op, std::vector<int16_t>& list) {
  const int16_t parent = gHooks.isParentOp ? gHooks.isParentOp(op) : 0;
  if (parent <= 0 || !gHooks.isChildOp) return;
  for (int16_t o = 1; o <= kMaxOps; ++o)
    if (GetOpStatus(o) == 2 && gHooks.isChildOp(o) == parent) list.push_back(o);
}

int16_t AddOpModifiersMenuItem(MenuHandle menu) {
  // Cleared before the early return, so that a number from an earlier menu cannot match a command
  // when nothing is appended this time.
  gModifiersItem = 0;
  if (!menu || !gHooks.hasOpModifiers || !gHooks.hasOpModifiers()) return 0;
  appendmenu(menu, "- ");
  // String 33 of the program's string table; the short form when the table lacks it.
  const std::vector<std::string> texts = LoadStringList(33, false);
  const std::string text = texts.empty() || texts[0].empty() ? "Operation Modifiers..." : texts[0];
  appendmenu(menu, text.substr(0, 255).c_str());
  // Counted after the separator and the text are both in, so the count is the position of the text
  // item. A menu of 10 items gets the separator as 11 and this item as 12.
  gModifiersItem = CountMItems(menu);
  return gModifiersItem;
}
int16_t GetOpModifiersMenuItem() { return gModifiersItem; }

bool HandleOpModifiersCommand(int16_t item, int32_t, int16_t op) {
  if (gModifiersItem == 0 || item != gModifiersItem) return false;
  // -1 is replaced by the operation under the mouse, and stays -1 when the hook is empty. The
  // command counts as handled even if no manager is there to receive it.
  if (op == -1) op = gHooks.opUnderMouse ? gHooks.opUnderMouse() : int16_t(-1);
  // The manager's entry for "edit the modifiers of an operation".
  constexpr int32_t kEditOpModifiers = 4097;
  if (gHooks.opModifierManagerInfo) gHooks.opModifierManagerInfo(kEditOpModifiers, 1, op);
  return true;
}

int32_t FindFirstFeatureOfType(CPath& path, int32_t from, int32_t type) {
  const int32_t n = path.count();
  for (int32_t i = from < 0 ? 0 : from; i < n; ++i)
    if (path.type_at(i) == type) return i;
  return -1;
}

int32_t FindFirstFiveAxisMove(CPath& path, int32_t from) {
  const int32_t n = path.count();
  for (int32_t i = from < 0 ? 0 : from; i < n; ++i) {
    // The cheap type test comes first, so only tool-axis elements are fetched in full.
    if (!IsToolAxisType(path.type_at(i))) continue;
    CFeature f;
    if (path.get_raw(i, f) && IsOpFiveAxisMove(f)) return i;
  }
  return -1;
}

bool IsOpFiveAxisMove(const CFeature& f) {
  const int32_t t = f.type;
  if (!IsToolAxisType(t)) return false;
  // One leaning end is enough for any tool-axis type. With both ends vertical, types 32 and 33 are
  // not five-axis moves, while 35, 36 and 38 still are.
  if (!IsVerticalAxis(f.start_ijk()) || !IsVerticalAxis(f.end_ijk())) return true;
  return t == 35 || t == 36 || t == 38;
}

// ---- Synchronisation, attributes, overrides ---------------------------------------------------------

bool IsOpSyncOutput(int16_t op, int32_t channel) {
  if (GetOpSync(op, channel) == 0) return false;  // alerts for a missing operation
  // A custom flag can suppress the output on channels 5 and 0 only; on other channels a
  // synchronisation that is set is always output.
  if (channel == 5) return !GetOpCustomFlag(op, "NoStartSyncOutput");
  if (channel == 0) return !GetOpCustomFlag(op, "NoEndSyncOutput");
  return true;
}

bool OpPathHasAttr(int16_t op, int32_t bit) {
  uint8_t* p = OpStoredRecordBytes(op);
  // Only the five single bits are cached; anything else would poison the mask.
  if (!p || !IsAttrBit(bit)) return false;
  // The mask tells which bits have been determined, the second word holds their answers. With mask
  // 1 and bits 1, asking for bit 4 walks the path; if nothing is found the mask becomes 5 and the
  // bits stay 1, and the next call answers false from here.
  if (ReadLE<int32_t>(p + OpHead::kPathAttrMask.offset) & bit)
    return (ReadLE<int32_t>(p + OpHead::kPathAttrBits.offset) & bit) != 0;

  bool found = false;
  CPath path = OpenOpToolpath(op, false);
  if (path.is_open()) {
    const int32_t n = path.count();
    for (int32_t i = 0; i < n && !found; ++i) {
      CFeature f;
      if (path.get_raw(i, f)) found = FeatureHasAttr(f, bit);
    }
  }
  // The cache lives in the record itself: no copy-on-write and no change report.
  p = OpStoredRecordBytes(op);
  // The record pointer was fetched again after the path was opened instead of trusting the earlier
  // one. Without a record the answer is still returned, just not cached.
  if (!p) return found;
  int32_t bits = ReadLE<int32_t>(p + OpHead::kPathAttrBits.offset);
  // A negative answer clears the bit explicitly, so that no older value remains once the mask
  // declares it valid.
  bits = found ? (bits | bit) : (bits & ~bit);
  WriteLE<int32_t>(p + OpHead::kPathAttrBits.offset, bits);
  WriteLE<int32_t>(p + OpHead::kPathAttrMask.offset,
                   ReadLE<int32_t>(p + OpHead::kPathAttrMask.offset) | bit);
  return found;
}

namespace {
bool CopyOverrides(int16_t op, int32_t offset, uint8_t* out44) {
  // Zeroed before the lookup, so a missing operation leaves 44 zero bytes rather than the caller's
  // old contents. A null buffer merely asks whether the record exists.
  if (out44) std::memset(out44, 0, 44);
  const uint8_t* p = OpStoredRecordBytes(op);
  if (!p) return false;
  if (out44) std::memcpy(out44, p + offset, 44);
  return true;
}
}  // namespace

bool GetOpRotHeadInterOpOverrides(int16_t op, uint8_t* out44) {
  return CopyOverrides(op, OpHead::kInterOverridesOffset, out44);
}
bool GetOpRotHeadIntraOpOverrides(int16_t op, uint8_t* out44) {
  return CopyOverrides(op, OpHead::kIntraOverridesOffset, out44);
}

// ---- Kind predicates ---------------------------------------------------------------------------------

bool IsOpSpecialDrill(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && IsMill(info) && info.kind() == 0 &&
         OpInfoDrill::IsSpecialCycle(Cycle(info));
}

bool IsOpStdMillDrill(int16_t op) {
  // Read in place: a posting run asks this at every step, and a copy of the whole record for
  // three fields was what the question cost.
  const trOpInfo* info = StoredOpInfo(op);
  return info && IsMill(*info) && info->kind() == 0 && !OpInfoDrill::IsSpecialCycle(Cycle(*info));
}

bool IsOpSpecialDrillOrMarked(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && IsOpInfoDrillSpecial(info);
}

bool IsAutoClearanceOp(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && IsAutoClearanceInfo(info);
}

bool InfoLFlagA(const trOpInfo& info) {
  return IsLathe(info) && (info.kind() == 0 || info.kind() == 1) &&
         info.get(OpInfoField<uint8_t>{522}) != 0;
}
bool OpLFlagA(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && InfoLFlagA(info);
}

// Never true together with InfoLFlagA: kind 0 is not accepted here, and kind 1 needs the byte at
// 522 to be 0 where InfoLFlagA needs it set. For the accepted kinds the byte at 402 decides last.
bool InfoLFlagB(const trOpInfo& info) {
  if (InfoUsesAutoClearance(info)) return false;
  bool kindAllows = false;
  switch (info.kind()) {
    case 1: {
      const int32_t method = info.get(OpInfoLathe::kRoughMethod);
      kindAllows = method != 1 && method != 3 && info.get(OpInfoField<uint8_t>{522}) == 0;
      break;
    }
    case 2: kindAllows = info.get(OpInfoField<int32_t>{597}) != 1; break;
    case 3: kindAllows = true; break;
    default: break;
  }
  return kindAllows && info.get(OpInfoField<uint8_t>{402}) != 0;
}
bool OpLFlagB(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && InfoLFlagB(info);
}

bool OpHasPathWorkgroup(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && IsMill(info) && info.kind() != 5 &&
         info.get(OpInfoMill::kRebuildFromWG) != 0;
}

int16_t GetOpPathWorkgroup(int16_t op) {
  trOpInfo info;
  // The kind is limited to 0 to 4 before WorkgroupField chooses the field by the record;
  // everything else answers -1.
  if (!ReadRawOpInfo(op, info) || !IsMill(info) || info.kind() == 5 || info.kind() < 0 ||
      info.kind() > 4)
    return -1;
  return int16_t(info.get(OpInfoMill::WorkgroupField(info)));
}

bool OpFlagC(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && info.get(OpInfoField<uint8_t>{3205}) != 0;
}

// False also comes back for lathe records and missing operations, so it does not prove that one of
// the three bits is set.
bool OpInfoBitsClear(int16_t op) {
  trOpInfo info;
  if (op < 1 || op > kMaxOps || !ReadRawOpInfo(op, info) || IsLathe(info)) return false;
  const uint8_t bits = info.get(OpInfoMill::ModBitsField(info));
  return !BitTst(&bits, 0) && !BitTst(&bits, 1) && !BitTst(&bits, 2);
}

// Looks for a cutting operation in the same process as a drilling one. The machine types need not
// agree: a lathe drill is also matched by a mill operation of kind 1, 2 or 4.
bool DrillOpHasCutSibling(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return false;
  const bool millDrill = IsMill(info) && info.kind() == 0;
  const bool latheDrill = IsLathe(info) && info.kind() == 3;
  if (!millDrill && !latheDrill) return false;
  const int16_t id = GetOpProcessID(op);
  for (int16_t o = 1; o <= kMaxOps; ++o) {
    trOpInfo other;
    if (o == op || !ReadRawOpInfo(o, other) || GetOpProcessID(o) != id) continue;
    const int32_t k = other.kind();
    if (IsLathe(other) && (k == 0 || k == 1)) return true;
    if (IsMill(other) && (k == 1 || k == 2 || k == 4)) return true;
  }
  return false;
}

bool trOpInfo::AllowsCutterComp() const {
  if (IsLathe(*this)) return kind() == 0;
  if (!IsMill(*this)) return false;
  switch (kind()) {
    case 0: return OpInfoDrill::IsSpecialCycle(Cycle(*this));
    // A depth block mode of 0 allows compensation outright; in other modes the record's own
    // permission byte decides.
    case 1: return get(OpInfoCut::kDepthBlockMode) == 0 || get(OpInfoCut::kCompAllowed) != 0;
    case 2: return get(OpInfoCut::kPocketType) == 1;
    case 3: return true;
    default: return false;
  }
}

bool IsOpThreadMill(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) && IsMill(info) && info.kind() == 3;
}

bool IsOpMillHoleKind(int16_t op) {
  return IsOpStdMillDrill(op) || IsOpSpecialDrill(op) || IsOpThreadMill(op);
}

bool IsOpWorkgroupPathKind(int16_t op) {
  if (op <= 0 || GetOpMachineType(op) != 0 || GetOpStoredStatus(op) == 0) return false;
  // Standard drills leave here because OpHasPathWorkgroup accepts kind 0 and would let one through
  // whose rebuild byte is set. Special drills and thread mills pass below without that byte being
  // asked.
  if (IsOpStdMillDrill(op)) return false;
  return IsOpSpecialDrill(op) || IsOpThreadMill(op) || OpHasPathWorkgroup(op);
}

bool OpToolUsable(int16_t op) {
  if (op <= 0) return false;
  // A utility operation counts only when one of its custom flags lets it move the tool; other
  // positive numbers pass without a check that the operation exists.
  return !(IsLUtilityOp(op) && !OpMayMoveTool(op));
}

bool GetOpCutDirFlag(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return false;
  // Lathe kinds 0 to 3 compare the operation with its tool; for all other records the tool alone
  // answers, through the hook.
  if (IsLathe(info) && info.kind() >= 0 && info.kind() <= 3) return IsOpToolCutDirMatch(op);
  return gHooks.toolCutsXMinus && gHooks.toolCutsXMinus(GetOpTool(op));
}

bool IsOpDrillCycleAvailable(int16_t op) {
  const int32_t type = GetOp5AxisCycleType(op);
  // Standard cycles need no entry in the machine's list. Type 7 needs an entry of type 7, while
  // type 14 also needs the operation's macro name to match.
  if (IsStdDrillCycle(type)) return true;
  return FindCustomDrillCycle(type, type == 14 ? GetOpCustomCycleMacroName(op) : std::string()) > 0;
}

bool InfoUsesSolidGeometry(const trOpInfo& info) {
  if (!IsMill(info) || info.kind() == 3) return false;
  using OpInfoMill::GetBindingSource;
  if (info.kind() == 0) {
    // With the hole module loaded, a value of 4 at 545 settles the matter for a drill record.
    // Otherwise both bytes at 3279 and 3280 must be set, and the binding sources below still have
    // to agree.
    if (gHooks.holeModuleLoaded && gHooks.holeModuleLoaded() &&
        info.get(OpInfoField<int32_t>{545}) == 4)
      return true;
    if (info.get(OpInfoField<uint8_t>{3279}) == 0 || info.get(OpInfoField<uint8_t>{3280}) == 0)
      return false;
  }
  if ((info.kind() == 1 || info.kind() == 2) && info.get(OpInfoCut::kDepthBlockMode) == 1)
    return false;
  // The source numbers differ by binding: 1 and 2 count only with source 3, 3 and 4 with source 2
  // or 3, and 5 only with source 2.
  const int32_t b3 = GetBindingSource(info, 3), b4 = GetBindingSource(info, 4);
  return GetBindingSource(info, 1) == 3 || GetBindingSource(info, 2) == 3 || b3 == 2 || b3 == 3 ||
         b4 == 2 || b4 == 3 || GetBindingSource(info, 5) == 2;
}

bool AnyDoneOpHasPath() {
  for (int16_t o = 1; o <= kMaxOps; ++o) {
    if (GetOpStoredStatus(o) != 2) continue;
    CPath path = OpenOpToolpath(o, false);
    if (path.is_open()) return true;
  }
  return false;
}

bool AnyListedOpExists(const std::vector<int16_t>& ops) {
  for (int16_t o : ops)
    if (o > 0 && GetOpStoredStatus(o) != 0) return true;
  return false;
}

// ---- Tile menu ----------------------------------------------------------------------------------------

std::string GetOpCustomCycleMacroName(int16_t op) {
  std::string name;
  // The name is passed on only when the hook reports success, so text left behind by a failed call
  // is dropped.
  if (gHooks.customCycleMacroName && gHooks.customCycleMacroName(op, &name)) return name;
  return {};
}

int16_t OpAtTilePoint(int32_t h, int32_t v) {
  if (v == -1) return gHooks.syncChartOp ? gHooks.syncChartOp() : int16_t(-1);
  return gHooks.opAtTilePoint ? gHooks.opAtTilePoint(h, v) : int16_t(-1);
}

void SetOpMenuTarget(int16_t op) { gMenuTarget = op; }
int16_t GetOpMenuTarget() { return gMenuTarget; }

int32_t UpdateOpTileMenu(MenuHandle menu, int32_t menuId, int32_t row) {
  int16_t op = -1;
  if (row == -1)
    op = gHooks.syncChartOp ? gHooks.syncChartOp() : int16_t(-1);
  else
    op = gHooks.tileRowToIndex ? gHooks.tileRowToIndex(row) : int16_t(row);
  // Menu 341 and rows without an operation keep their items as they are, but the list-manager hook
  // at the end still runs for them.
  if (menu && menuId != 341 && op > 0) {
    if (GetOpStoredStatus(op) == 0) {
      EnableItem(menu, 11);
      EnableItem(menu, 12);
      for (int16_t item : {7, 1, 2, 10, 5, 3}) DisableItem(menu, item);
    } else {
      // Item 3 is only ever disabled here, never enabled, so its enabled state has to come from
      // the menu as passed in.
      if (int16_t(GetOpTool(op)) == -1) DisableItem(menu, 3);
      const bool item2 = gHooks.isOpMenuItem2Allowed ? gHooks.isOpMenuItem2Allowed(op) : true;
      if (item2)
        EnableItem(menu, 2);
      else
        DisableItem(menu, 2);
      AddOpModifiersMenuItem(menu);
    }
  }
  return gHooks.appendListManagerItems ? gHooks.appendListManagerItems(menu, menuId, row) : 0;
}

void KillOpWithDependents(int16_t op) {
  // The whole list is built before anything is deleted, because both collectors need op's record
  // and links to find the dependents. Deleting op first would leave them behind.
  std::vector<int16_t> list{op};
  CollectSiblingUtilityOps(op, list);
  CollectChildOps(op, list);
  for (int16_t o : list) KillOp(o);
}

bool ApplyFeatureAttrDepths(trOpInfo& info, int32_t feature) {
  if (!InfoUsesSolidGeometry(info)) return false;
  using OpInfoMill::GetBindingName;
  using OpInfoMill::GetBindingSource;
  const int32_t s1 = GetBindingSource(info, 1), s2 = GetBindingSource(info, 2),
                s3 = GetBindingSource(info, 3), s4 = GetBindingSource(info, 4);
  // Fields are named by byte offset. Bindings 1 and 2 supply 49 and 57, bindings 3 and 4 supply
  // 402 and 410.
  const OpInfoField<double> k49{49}, k57{57}, k402{402}, k410{410};
  bool changed = false;

  std::vector<int32_t> features;
  if (gHooks.featureAttrList) gHooks.featureAttrList(&features);
  for (int32_t f : features) {
    // A requested feature must also be in the attribute list to have any effect. With -1 each
    // feature overwrites the fields set by the one before, so the last value found stays.
    if (feature != -1 && f != feature) continue;
    auto found = [&](int binding, double* v) {
      return gHooks.findAttOnFeature &&
             gHooks.findAttOnFeature(GetBindingName(info, binding), f, v);
    };
    double v = 0;
    if (s1 == 3 && found(1, &v)) {
      info.set(k49, v);
      changed = true;
    }
    if (s3 == 2 && found(3, &v)) {
      info.set(k402, v);
      changed = true;
    } else if (s3 == 3) {
      info.set(k402, -0.1);
    }
    if (s4 == 2 && found(4, &v)) {
      info.set(k410, v);
      changed = true;
    } else if (s4 == 3) {
      // Runs after 402 has been settled for this feature, since 410 is derived from it: an
      // attribute of 2.0 for binding 3 makes 410 equal 2.1.
      info.set(k410, info.get(k402) + 0.1);
    }
    if (s2 == 3 && found(2, &v)) {
      info.set(k57, v);
      changed = true;
    } else if (s2 == 2 && (info.kind() != 4 || s1 == 3)) {
      // Copies 49 after binding 1 has had its turn, so a value just read from the feature is
      // carried over. The copy counts as a change even if no attribute was found.
      info.set(k57, info.get(k49));
      changed = true;
    }
  }
  if (changed) return true;
  // With no change recorded, the dependent field is still derived from its partner, 0.1 apart.
  // Source 3 on binding 4 takes precedence: 402 at 1.5 puts 410 at 1.6, and 402 is then left
  // alone.
  if (s4 == 3) {
    info.set(k410, info.get(k402) + 0.1);
    return true;
  }
  if (s3 == 3) {
    info.set(k402, info.get(k410) - 0.1);
    return true;
  }
  return false;
}
