/*
 * Converts between what plug-ins hand over and what the program keeps: texts with their line ends,
 * lengths in tool units, positions in the utility tool list and operation instances. For the
 * instance scheme, ResetApiOpInstance prepares a record, the plug-in's function fills it and
 * ApplyApiOpInstance turns it into an OpInst. The shell is reached through the process hooks
 * stored here; CalcCurrentProcessGroup passes over the null ones, so it can run without a shell
 * and then answers false.
 */
#include "plugins/api/api_op_support.h"

#include <cstddef>
#include <type_traits>

#include "document/op_info.h"
#include "document/opcreate/post_output_path.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/flow_itr.h"
#include "platform/vecmat.h"
#include "tools/sections/section_tool_values.h"
#include "tools/utility/utool.h"

// The record is shared with plug-ins by layout.
static_assert(std::is_standard_layout_v<QV_OpInstance>);
// The 12 matrix doubles run from 8 up to 104, and the pointer at 112 has 8 bytes before value at
// 120, so the layout is that of a 64-bit build. A moved or resized field stops the build instead
// of shifting what plug-ins read.
static_assert(sizeof(QV_OpInstance) == 128);
static_assert(offsetof(QV_OpInstance, id) == 0);
static_assert(offsetof(QV_OpInstance, second) == 2);
static_assert(offsetof(QV_OpInstance, placement) == 4);
static_assert(offsetof(QV_OpInstance, matrix) == 8);
static_assert(offsetof(QV_OpInstance, csFlag) == 104);
static_assert(offsetof(QV_OpInstance, data) == 112);
static_assert(offsetof(QV_OpInstance, value) == 120);

namespace {

template <class Char>
size_t NormalizeEnds(Char* text, size_t size) {
  if (!text || size == 0) return 0;
  size_t len = 0;
  while (len < size && text[len] != 0) ++len;
  if (len == size) {  // no NUL inside the buffer: keep the last place for one
    --len;
    text[len] = 0;
  }
  for (size_t i = 0; i < len; ++i) {
    // Looking one place past i stays in the buffer, because the NUL sits at text[len].
    if (text[i] != Char('\r') || text[i + 1] == Char('\n')) continue;
    // No room for one more character and the NUL: the rest stays as it is.
    if (len + 1 >= size) break;
    // The tail moves from the NUL backwards, so no character is overwritten before it is copied.
    // "a\rb" in 5 places becomes "a\r\nb" with length 4; in 4 places it stays as it is.
    for (size_t j = len + 1; j > i + 1; --j) text[j] = text[j - 1];
    text[i + 1] = Char('\n');
    ++len;
    ++i;
  }
  return len;
}

template <class String>
void StripFeeds(String& text) {
  // out never passes i, so the text can be compacted in place.
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\n') text[out++] = text[i];
  text.resize(out);
}

// The entry block places of a mill record.
constexpr int32_t kPocketEntryBlock = 3708;
constexpr int32_t kMillEntryBlock = 3184;
constexpr int32_t kPocketKind = 2;

// Writes fields back to back without padding, so the order of the d and i calls is the layout of
// the record and must not be changed.
class BlockWriter {
 public:
  BlockWriter(trOpInfo& info, int32_t at) : info_(info), at_(at) {}
  BlockWriter& d(double v) {
    info_.set(OpInfoField<double>{at_}, v);
    at_ += 8;
    return *this;
  }
  BlockWriter& i(int32_t v) {
    info_.set(OpInfoField<int32_t>{at_}, v);
    at_ += 4;
    return *this;
  }

 private:
  trOpInfo& info_;
  int32_t at_;
};

ApiProcessHooks gProcessHooks;
qv_op_instance_proc gOpInstanceProc = nullptr;
bool gRunningFromApi = false;

}  // namespace

size_t NormalizeLineEnds(char* text, size_t size) { return NormalizeEnds(text, size); }
size_t NormalizeLineEndsW(char16_t* text, size_t size) { return NormalizeEnds(text, size); }

size_t CopyOpInfoText(const std::string& source, char* buffer, size_t length) {
  if (!buffer) return 0;
  // Room for every carriage return to take its line feed: the copy is cut afterwards.
  std::string text = source;
  // The worst case, a text of carriage returns alone, doubles in length; the extra place is for
  // the NUL.
  text.resize(source.size() * 2 + 1, '\0');
  const size_t len = NormalizeLineEnds(text.data(), text.size());
  // The cut can fall between a carriage return and its line feed: "a\rb" with length 2 gives "a\r"
  // and returns 2.
  const size_t n = len < length ? len : length;
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  // A shorter text brings its own NUL; a text that fills the length gets one behind it.
  buffer[n] = 0;
  return n;
}

void StripNewlines(std::string& text) { StripFeeds(text); }
void StripNewlinesW(std::u16string& text) { StripFeeds(text); }

void ResetOpEntryDefaults(int32_t mode, trOpInfo& info) {
  if (info.machineType() != 0) return;
  const bool inch = PartUnitsInches();
  const double L = inch ? 0.25 : 6.35;
  const double H = inch ? 1.0 : 25.4;
  const double V = info.get(OpInfoCommon::kClearance1);
  const bool pocket = info.kind() == kPocketKind;
  const int32_t block = pocket ? kPocketEntryBlock : kMillEntryBlock;
  switch (mode) {
    case 1:
      BlockWriter(info, block).d(0).d(0).d(0);
      break;
    case 2:
      // Outside pockets the fields land at 3184, 3188, 3196, 3204, 3212, 3216 and 3224, with the
      // record's clearance at 3188. All 44 bytes are written, so no value of an earlier mode stays
      // in them.
      BlockWriter(info, block).i(0).d(V).d(L).d(H).i(0).d(0).i(0);
      break;
    case 3:
      if (pocket) BlockWriter(info, block).i(0).d(V).d(L).d(H).d(0).d(H).i(0).d(0).i(0);
      break;
    case 4:
      BlockWriter(info, kPocketEntryBlock).d(0).d(L);
      break;
    default:
      break;
  }
}

bool IsContourLikeInfo(const trOpInfo& info, bool millOnly) {
  const int32_t kind = info.kind();
  switch (info.machineType()) {
    case 0:
      return kind == 1 || kind == 2;
    case 1:
      return !millOnly && (kind == 0 || kind == 1);
    default:
      return false;
  }
}

int32_t ToolInfoLengthCount(int32_t code) {
  switch (code) {
    case 102: case 103: case 104: case 105: case 106: case 107: case 109:
    case 116: case 117: case 120: case 121: case 122: case 124: case 125:
    case 203: case 204: case 205: case 207: case 214: case 215:
    case 221: case 222: case 223: case 233: case 234: case 239: case 244:
    case 248: case 249: case 250:
      return 1;
    case 112: case 113: case 208: case 209:
      return 2;
    case 240: case 241:
      return 3;
    default:
      return 0;
  }
}

void ToolInfoToToolUnits(int32_t tool, int32_t code, const double* value, double* out) {
  if (!value || !out) return;
  // value and out must hold as many doubles as this count, up to three for codes 240 and 241.
  const int32_t count = ToolInfoLengthCount(code);
  if (count == 0) {
    out[0] = value[0];
    return;
  }
  const bool partInch = PartUnitsInches();
  const int32_t toolUnits = GetToolUnits(tool);  // 1 inches, 0 millimetres
  // Stays 1 when part and tool use the same unit. An inch part with a millimetre tool turns 1 into
  // 25.4; the reverse turns 25.4 into 1.
  double factor = 1.0;
  if (partInch && toolUnits == 0) factor = 25.4;
  else if (!partInch && toolUnits == 1) factor = 1.0 / 25.4;
  for (int32_t i = 0; i < count; ++i) out[i] = value[i] * factor;
}

namespace {

// A listed item: a feed rate whose position kind is not 3.
bool IsListedUTool(const UTool* t) {
  // The kind is tested first because the cast below is valid only for a feed-rate item.
  if (!t || t->kind() != kUFeedRate) return false;
  return static_cast<const UFeedRate*>(t)->mode != 3;
}

const UtilToolSet* UToolSetOf(int32_t op) {
  // Tested before the narrowing, so a large number cannot wrap onto another operation's set.
  if (op < 0 || op > kMaxUToolOp) return nullptr;
  return GetToolSetByIndex(int16_t(op));
}

}  // namespace

int32_t UtilToolRawToListIndex(int32_t op, int32_t index) {
  const UtilToolSet* set = UToolSetOf(op);
  if (!set || index < 0 || index >= set->CountTools()) return -1;
  if (!IsListedUTool(set->At(index))) return -1;
  // For three items of which only the middle one has mode 3, raw 2 gives position 1, while raw 1
  // was refused above.
  int32_t position = 0;
  for (int32_t i = 0; i < index; ++i)
    if (IsListedUTool(set->At(i))) ++position;
  return position;
}

int32_t UtilToolListToRawIndex(int32_t op, int32_t position) {
  const UtilToolSet* set = UToolSetOf(op);
  if (!set || position < 0) return -1;
  for (int32_t i = 0, seen = 0; i < set->CountTools(); ++i) {
    if (!IsListedUTool(set->At(i))) continue;
    // The comparison uses the count before this item, so positions start at 0: in a set whose raw
    // item 1 is not listed, position 1 gives raw 2.
    if (seen++ == position) return i;
  }
  return -1;
}

std::string BuildOpPostPath(int32_t op, int32_t first, int32_t second) {
  std::string path;
  // A number that does not fit the 16-bit operation number gives an empty path.
  if (op < 0 || op > INT16_MAX) return path;
  BuildPostOutputPath(path, int16_t(op), first, second, nullptr);
  return path;
}

void ResetApiOpInstance(QV_OpInstance& record) {
  record = QV_OpInstance{};
  record.second = 1;
  // The record keeps the 3 by 4 matrix row by row: row 1, column 3 is matrix[7].
  const trMatrix identity;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) record.matrix[r * 4 + c] = identity.m[r][c];
}

namespace {

// The 12 doubles, row by row, as a classified matrix.
trMatrix ApiMatrix(const double* matrix) {
  trMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = matrix[r * 4 + c];
  // The entries are stored directly, so the class can be worked out only once all 12 are in place.
  ClassifyMatrix(m);
  return m;
}

}  // namespace

void ApplyApiOpInstance(const QV_OpInstance& record, OpInst& out) {
  OpInstID id;
  id.op = record.id;
  id.inst = record.second;
  OpInst::set(out, id, record.placement != 0, ApiMatrix(record.matrix), record.value, record.csFlag != 0, record.data);
}

void ApplyApiOpInstance(const CallBackFlowRecord& record, OpInst& out) {
  OpInstID id;
  // The low 16 bits are read as a signed number: 0x10005 becomes 5, and 0xFFFF becomes -1.
  id.op = static_cast<int16_t>(static_cast<uint32_t>(record.op) & 0xFFFFu);
  id.inst = record.instance;
  OpInst::set(out, id, record.use_matrix != 0, ApiMatrix(record.matrix), 0, record.has_data != 0, record.data);
}

void InstallApiFlowItrHooks() {
  SetCallBackFlowRecordApplier([](const CallBackFlowRecord& record, OpInst& out) { ApplyApiOpInstance(record, out); });
}

void SetApiOpInstanceProc(qv_op_instance_proc proc) { gOpInstanceProc = proc; }
qv_op_instance_proc GetApiOpInstanceProc() { return gOpInstanceProc; }

bool OpInstanceSchemeCallback(int32_t op, bool flag, OpInst& instance, intptr_t userData) {
  if (!gOpInstanceProc) return false;
  QV_OpInstance record;
  ResetApiOpInstance(record);
  gOpInstanceProc(op, flag ? 1 : 0, &record, userData);
  // The instance is overwritten even when the answer is false: a plug-in that leaves the record
  // alone yields id 0 with the identity matrix.
  ApplyApiOpInstance(record, instance);
  return record.id > 0;
}

bool SelectFirstSelectedProcess() {
  for (int16_t n = 1; n <= 99; ++n) {
    const int32_t status = GetProcessStatus(n);
    // Mask 2 of the process flag marks a selected process. The lowest number wins, and when none
    // fits the current process stays as it was.
    if ((status == 1 || status == 2) && (GetProcessFlag(n) & 2)) {
      SetCurrentProcess(n);
      return true;
    }
  }
  return false;
}

void SetApiProcessHooks(const ApiProcessHooks& hooks) { gProcessHooks = hooks; }
const ApiProcessHooks& GetApiProcessHooks() { return gProcessHooks; }
bool IsRunningFromApi() { return gRunningFromApi; }

bool CalcCurrentProcessGroup(bool flag) {
  const ApiProcessHooks& h = gProcessHooks;
  constexpr int16_t kCamPaletteItem = 4;
  // The hook toggles, so it is called only after the item is reported off; calling it regardless
  // would switch off a palette that is on.
  if (h.actionsItemOn && h.toggleActionsItem && !h.actionsItemOn(kCamPaletteItem))
    h.toggleActionsItem(kCamPaletteItem);
  gRunningFromApi = true;
  if (h.utilMarkersOn && h.utilMarkersOn() && h.utilMarkersApply && h.utilMarkersApply() &&
      h.showAndUpdateUtilMarkers)
    h.showAndUpdateUtilMarkers();
  // The result is kept so that the flag can be cleared before returning. IsRunningFromApi thus
  // answers true during the marker update and the creation, but not during the palette toggle
  // above.
  const bool result = h.createOpsForCurrentGroup ? h.createOpsForCurrentGroup(flag) : false;
  gRunningFromApi = false;
  return result;
}
