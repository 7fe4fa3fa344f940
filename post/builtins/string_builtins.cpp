/*
 * Supplies the texts a post asks for by numeric id, with the commands and booleans that go with
 * them. RegisterStringBuiltins enters the functions in the built-in tables; a producer then reads
 * the working operation, its tool, the part or the machine when its id is called, and CleanText is
 * the common last step before the text is handed back. Tool sizes are fetched by running number
 * built-ins through NumberBuiltinValue. The comment-line loop and the comment protection keep
 * their state in the one StringState object, so a command changes what later texts give until
 * ResetStringBuiltinState clears it.
 */
#include "post/builtins/string_builtins.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/custom_fields.h"
#include "document/op_post_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "platform/codepage.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/line_end.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_tool_list.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/output/work_offsets.h"
#include "post/run/named_functions.h"
#include "post/run/post_date_time.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/run_mode.h"
#include "services/version.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

using Korvanex::PostEngine::PostFormPtr;

namespace {

constexpr int16_t kMillCycleNames = 440;
constexpr int16_t kLatheCycleNames = 441;
// In this list entry 1 is the suffix of a mill cycle name, 2 the text for absolute and 3 the text
// for incremental mode.
constexpr int16_t kPostingTexts = 500;
constexpr int32_t kCycleNameEvent = 36;

// A fixed set that does not depend on the locale. The plain char comparison also keeps bytes with
// the high bit set out of it, so they are never trimmed.
bool IsClassicSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Trim(const std::string& text) {
  // The text kept is the half-open range from b to e. For a text of blanks only, b runs up to e,
  // the second loop does nothing and the result is empty.
  size_t b = 0, e = text.size();
  while (b < e && IsClassicSpace(text[b])) ++b;
  while (e > b && IsClassicSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Lead bytes of the double-byte code pages; any other code page (UTF-8 here) has none.
bool IsLeadByte(uint32_t codePage, unsigned char c) {
  switch (codePage) {
    // The gap between the two ranges holds the single-byte katakana, which must not swallow the
    // byte after them.
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936: case 949: case 950: return c >= 0x81 && c <= 0xFE;
    default: return false;
  }
}

// Every occurrence of `label` replaced by one blank, scanning on after each replacement.
void BlankOut(std::string& text, const std::string& label) {
  // An empty label would be found at every position, and since each replacement makes the text one
  // longer, the loop would never end.
  if (label.empty()) return;
  size_t at = 0;
  while ((at = text.find(label, at)) != std::string::npos) {
    text.replace(at, label.size(), " ");
    // Steps over the blank just written, so the search goes on in the text that has not been
    // looked at yet: "a((b" with the label "(" becomes "a", two blanks, "b".
    at += 1;
  }
}

// True in silent mode or under a script. Date, time, program version, machine model version and
// the two machine numbers are then empty.
bool Unattended() { return qvi_GetSilent() != 0 || IsScript(); }

std::string PostingText(int16_t list, int16_t index) {
  // Zeroed first, so a lookup that writes nothing gives an empty text.
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

OpInstID WhichOpId() {
  const PostOpInstance& w = CurWhichOp();
  return OpInstID{w.op, w.inst};
}
int16_t WhichOpNumber() { return CurWhichOp().op; }
int32_t PostOpToolNumber() { return GetPostOpTool(WhichOpId()); }

// The 16-bit tool number of the post record, as the texts take it (the sign bit: no tool).
int16_t ToolNumber16() { return static_cast<int16_t>(PostOpToolNumber()); }

// Null for a number of 0 or below and for a tool whose status in the part is 0, so callers have to
// test the pointer before they use it.
QVTools::QV_MarskTool* PartTool(int32_t tool) {
  if (tool <= 0 || GetPartToolStatus(tool) == 0) return nullptr;
  return QVTools::GetTool(tool);
}

std::string ToolPostTypeText() {
  const int16_t tool = ToolNumber16();
  // The sign bit marks "no tool" here; 0 and tools that are not in the part are caught by PartTool
  // below and give the same text.
  if (tool < 0) return "No Tool";
  const QVTools::QV_MarskTool* t = PartTool(tool);
  if (!t) return "No Tool";
  const char* type = t->GetPostTypeString();
  return CleanCText(type ? type : "");
}

std::string Utf16Text(const std::u16string& text) { return WideCharToMultiByte(0, text, true); }

// The file name is a length-prefixed string: byte 0 holds the length and the characters start at
// byte 1.
std::string PartName() { return std::string(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]); }

// The name cut at its last "." (a name whose only "." is its first character gives empty).
std::string BaseName(const std::string& name) {
  // Only the last dot counts: "part.v2.nc" gives "part.v2", and a name without a dot stays whole.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// ---- Producers ----
std::string S_Date() { return Unattended() ? std::string() : CleanText(GetDateString()); }
std::string S_Time() { return Unattended() ? std::string() : CleanText(GetTimeString()); }
std::string S_OutputFileName() {
  const PostOutputFilePtr f = PostFiles().GetCurrent();
  return CleanText(f ? f->name : std::string());
}
std::string S_PostFileName() { return CleanText(PostSettings ? PostSettings->PostProcessorFile.Name : std::string()); }
std::string S_DistanceModeText() {
  const bool incremental = !CodeState().AbsoluteMode || CodeState().InvertAbsInc;
  return CleanText(PostingText(kPostingTexts, incremental ? 3 : 2));
}

// The mill cycle index of an operation: -1 for none.
int32_t MillCycleIndex(int16_t op, const trOpInfo& info) {
  const int32_t kind = info.get(OpInfoCommon::kKind);
  // Drill values are read for kind 0 only; for other kinds the default object stands in, and the
  // tests below check the kind before they look at the cycle.
  const DrillValues drill = kind == 0 ? OpDrillValues(op) : DrillValues{};
  // Cycles 12, 13 and 15 belong to kind 0 too but have names of their own, so they are taken out
  // here and matched further down: cycle 13 gives index 1, 12 gives 2 and 15 gives 5.
  const bool trueDrilling = kind == 0 && drill.drilling && drill.cycle != 12 && drill.cycle != 13 && drill.cycle != 15;
  // Comes before the tests on the kind, so a 5-axis drill operation answers 0 whatever its kind
  // is.
  if (trueDrilling || qv_IsOp5AxisDrill(op)) return 0;
  if (kind == 1 || (kind == 0 && drill.cycle == 13)) return 1;
  if (kind == 2 || (kind == 0 && drill.cycle == 12)) return 2;
  if (kind == 4) return 4;
  if (kind == 3) return 3;
  if (kind == 0 && drill.cycle == 15) return 5;
  return -1;
}

std::string S_OpCycleName() {
  const int16_t op = WhichOpNumber();
  const std::string custom = op > 0 ? GetOpCustomName(op) : std::string();
  // A custom operation may name its own cycle. Without a callback for this event, or when the
  // callback reports a result other than 0, the built-in names below are used.
  if (!custom.empty() && CustomOpEventCallbacks::Get(custom.c_str(), kCycleNameEvent)) {
    // The callback fills a zeroed buffer; the text is read within its 255 bytes, so a callback
    // that fills it up to the last byte never runs the read past the buffer.
    char buffer[256] = {};
    // Starts at 0, the value that means success, so a callback that leaves it alone has its text
    // accepted.
    int32_t result = 0;
    CustomOpEventCallbacks::Invoke(custom.c_str(), kCycleNameEvent, op, reinterpret_cast<int64_t>(buffer), &result);
    if (result == 0) return CleanText(std::string(buffer, strnlen(buffer, sizeof buffer - 1)));
  }
  trOpInfo info;
  if (op <= 0 || !ActiveOpInfo(op, info)) return std::string();
  std::string text;
  if (IsPostableLatheOp(op)) {
    const int32_t kind = info.get(OpInfoCommon::kKind);
    // Kinds count from 0 and the text list from 1: kind 0 takes entry 1, kind 3 takes entry 4. Any
    // other kind leaves the text empty.
    if (kind >= 0 && kind <= 3) text = PostingText(kLatheCycleNames, static_cast<int16_t>(kind + 1));
  } else {
    const int32_t k = MillCycleIndex(op, info);
    if (k >= 0) text = PostingText(kMillCycleNames, static_cast<int16_t>(k + 1));
    // An operation of another kind that also has a stored path of kind 3 gets the suffix. If no
    // cycle name was found, the text starts with the joining blank, which CleanText trims off.
    if (info.get(OpInfoCommon::kKind) != 3 && OpenOpKind3Path(op).count() > 0)
      text += " " + PostingText(kPostingTexts, 1);
  }
  return CleanText(text);
}

// The workgroup's comment without its fixed ten-character head.
std::string S_WorkgroupComment() {
  const int16_t op = WhichOpNumber();
  if (op <= 0) return std::string();
  return CleanText(GetWGNameString(GetOpWorkgroup(op), true, false));
}
// The comment of the coordinate system the operation is posted in, without the head of the
// stored name.
std::string S_CSComment() {
  const int16_t cs = GetOpCSForPost(WhichOpId());
  return cs > 0 ? CleanText(GetCSNameString(cs, true)) : std::string();
}
std::string S_OpToolComment() {
  // Takes the tool from the operation's post record, whereas S_ToolComment asks GetPostOpTool; the
  // two are separate sources, and B_OutputToolComment tests this one.
  const int16_t tool = GetPostOpRecord(WhichOpId()).tool;
  return tool < 0 ? std::string() : GetToolComment(tool);
}
std::string S_ToolComment() { return CleanText(GetToolComment(PostOpToolNumber())); }
std::string S_OpComment() {
  const int16_t op = WhichOpNumber();
  return op > 0 ? CleanText(GetOpComment(op)) : std::string();
}
// The tool sizes of ids 17 and 27 come from the tool numbers 351, 3 and 109.
bool LatheToolOnLathePart(int32_t tool) { return PostRun().lathePart && GetToolType(tool) == 1; }
std::string S_ToolSizePartUnits() {
  const int32_t tool = PostOpToolNumber();
  if (tool <= 0) return std::string();
  // Type 217 is the exception among lathe tools: it is sized by number 3 as a diameter, like a
  // mill tool, and not by number 351 as a radius.
  const bool radius = LatheToolOnLathePart(tool) && GetLTlTypeChecked(tool) != 217;
  double size = 0;
  if (!NumberBuiltinValue(radius ? 351 : 3, size)) return std::string();
  // A factor of 0 counts as 1, which avoids a division by zero. With a factor of 25.4 a size of
  // 25.4 is written as "1 dia.".
  const double factor = PostRun().unitFactor != 0 ? PostRun().unitFactor : 1.0;
  return ToolSizeText(size / factor, radius);
}
std::string S_ToolSize() {
  const int32_t tool = PostOpToolNumber();
  if (tool <= 0) return "No Tool";
  // A lathe tool but a centre-form one (boolean 362) writes its radius.
  bool centreForm = false;
  // If boolean 362 has no row in the table, the tool counts as not being of centre form.
  if (BuiltinBooleanFn b = BooleanBuiltin(362)) centreForm = b();
  const bool radius = LatheToolOnLathePart(tool) && !centreForm;
  double size = 0;
  if (!NumberBuiltinValue(109, size)) return std::string();
  // Number 109 is treated as a diameter, so it is halved for the radius text: 0.8 becomes "0.4
  // rad.".
  return ToolSizeText(radius ? size / 2 : size, radius);
}
std::string S_ListToolComment() {
  double tool = 0;
  if (!NumberBuiltinValue(196, tool)) return std::string();
  // Number built-ins deliver doubles; the cast brings the tool number back to an integer.
  return CleanText(GetToolComment(static_cast<int32_t>(tool)));
}
std::string S_ToolCommentStart() {
  const int32_t n = StringToInt(GetRequiredLiteral());
  std::string comment = GetToolComment(PostOpToolNumber());
  // The literal is a length in bytes. Zero, a negative number or one not below the comment's
  // length leaves it whole. The cut comes before the cleaning, so "Drill 10" cut at 6 loses its
  // trailing blank as well and gives "Drill".
  if (n > 0 && static_cast<size_t>(n) < comment.size()) comment.resize(static_cast<size_t>(n));
  return CleanText(comment);
}
std::string S_PartName() { return CleanText(PartName()); }
// The labels go out uncleaned: with comment protection on, CleanText would replace the label
// itself by a blank.
std::string S_CommentClose() { return PostRun().commentClose; }
std::string S_CommentOpen() { return PostRun().commentOpen; }
std::string S_TurretGroupName() {
  const int32_t tg = GetToolTG(PostOpToolNumber());
  std::string name;
  if (tg <= 0 || !GetTGName(tg, name)) return std::string();
  return CleanText(name);
}
std::string S_WorkPieceName() {
  std::string name;
  if (!GetWPName(GetPostOpRecord(WhichOpId()).workpiece, &name)) return std::string();
  return CleanText(name);
}
std::string S_PluginString() {
  const std::string name = GetRequiredLiteral();
  const PostStringCallBack fn = FindPostStringCallBack(name);
  if (!fn) return std::string();
  char buffer[256] = {};
  fn(name.c_str(), buffer);
  // At most 255 bytes: a callback that fills the whole buffer leaves no terminating zero.
  return MakeAsciiSafe(std::string(buffer, strnlen(buffer, sizeof buffer - 1)));
}
std::string S_NCFileBaseName() { return CleanText(BaseName(PostFiles().MainName())); }
std::string S_PartBaseName() {
  // Always 7-bit, whatever the ASCII-only switch says.
  std::string name = PartName();
  // Done before CleanText, which blanks such bytes only while the ASCII-only switch is on. Here
  // each byte becomes its own blank.
  for (char& c : name)
    if (static_cast<unsigned char>(c) & 0x80) c = ' ';
  return CleanText(BaseName(name));
}
std::string MachineText(int32_t code) {
  std::string text;
  // The query returns 0 on success; any other result gives an empty text.
  if (GetMTKInfoS(GetCurMachineIndex(), code, text) != 0) return std::string();
  return CleanText(text);
}
std::string MachineNumber(int32_t code) {
  if (Unattended()) return std::string();
  int32_t value = 0;
  if (GetMTKInfoI(GetCurMachineIndex(), code, value) != 0) return std::string();
  // The longest 32-bit value, -2147483648, needs 11 characters and the terminating zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CleanText(text);
}
std::string S_MachineName() { return MachineText(0); }
std::string S_MachineInfo3() { return MachineNumber(3); }
std::string S_MachineInfo4() { return MachineNumber(4); }
std::string S_MachineFileName() { return MachineText(1); }
std::string S_MachineModelPath() { return MachineText(5); }
std::string S_MachineModelVersion() { return Unattended() ? std::string() : MachineText(6); }
std::string S_OpTypeName() {
  const int16_t op = WhichOpNumber();
  const std::string name = op > 0 ? GetOpCustomName(op) : std::string();
  const size_t dot = name.rfind('.');
  // The type is the part after the last dot: "Family.Probe" gives "Probe". A name without a dot,
  // or with nothing after the last one, is kept whole.
  if (dot == std::string::npos || dot + 1 == name.size()) return CleanText(name);
  return CleanText(name.substr(dot + 1));
}
std::string S_CustomCycleField() {
  GetRequiredLiteral();
  // The operations' custom drill cycle data are not built: no field has a text yet.
  return std::string();
}
std::string S_ProgramVersion() {
  if (Unattended()) return std::string();
  char text[kVersionTextSize] = {};
  // If the version cannot be read, the text is just "64 Bit", since CleanText trims the leading
  // blank.
  if (!GetProductVersionText(text, sizeof text)) text[0] = 0;
  return CleanText(std::string(text) + " 64 Bit");
}
std::string S_CommentLine() {
  const StringBuiltinState& st = StringState();
  // Covers the single pass of a loop over no lines, where the index 0 is already past the end, and
  // a use before any loop has been opened.
  if (st.CommentLineIndex < 0 || static_cast<size_t>(st.CommentLineIndex) >= st.CommentLines.size())
    return std::string();
  return CleanText(st.CommentLines[static_cast<size_t>(st.CommentLineIndex)]);
}

// The text a comment-line loop splits, by its object keyword; the tool, operation, workgroup
// and coordinate-system texts are those strings 11, 16, 9 and 20 give.
std::string CommentLoopText(std::string keyword) {
  // The keyword matches in any mix of cases. The cast to unsigned char is needed because tolower
  // is undefined for negative values.
  for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (keyword == "part") return Utf16Text(gPartComment);
  if (keyword == "tool") return S_OpToolComment();
  if (keyword == "op" || keyword == "operation") return S_OpComment();
  if (keyword == "wg" || keyword == "workgroup") return S_WorkgroupComment();
  if (keyword == "cs" || keyword == "coordinatesystem") return S_CSComment();
  // "feat"/"feature": the steps carry no text of their own, so there is nothing to split.
  return std::string();
}
// Command 818: opens the loop; its body runs at least once, also over no lines.
void StartCommentLineLoop(const std::string& keyword) {
  PushLoopStart();
  StringBuiltinState& st = StringState();
  // The text is split once, when the loop opens. The lines are copies, so the body can change what
  // the source text depends on without disturbing the loop.
  st.CommentLines = SplitCommentLines(CommentLoopText(keyword));
  st.CommentLineIndex = 0;
}
void C_EachCommentLine() { StartCommentLineLoop(GetRequiredLiteral()); }
// Command 796: the loop over the current feature's text, without a literal.
void C_EachFeatCommentLine() { StartCommentLineLoop("feat"); }
// Command 797: the next line, or the loop's end (at once after a break).
void C_NextCommentLine() {
  // A break ends the loop here before the index moves, and the loop start pushed by
  // StartCommentLineLoop still has to be popped.
  if (PostLoopEnded) {
    PopLoopStart();
    return;
  }
  StringBuiltinState& st = StringState();
  ++st.CommentLineIndex;
  // With two lines the index goes 0, 1 and jumps back, then 2 and ends. With no lines it goes to
  // 1, which is not below 0, so the body has run once.
  if (static_cast<size_t>(st.CommentLineIndex) < st.CommentLines.size())
    JumpToLoopStart();
  else
    PopLoopStart();
}
std::string S_LiteralText() {
  GetRequiredLiteral();
  // The definition carries no named literals yet: every name has none.
  return std::string();
}
std::string S_WFOText() { return GetWFOShiftText(WhichOpId()); }

// The name is a template argument so that each id gets a plain function pointer for the table. A
// string literal cannot be such an argument, hence the named arrays below.
template <const char* Name>
std::string Deprecated() {
  DeprecatedBuiltin(Name);
}
constexpr char kFormatCode[] = "S_FormatCode";
constexpr char kRapidTime[] = "S_RapidTime";
constexpr char kToolChangeTime[] = "S_ToolChangeTime";

// CleanText trims only the ends, so line breaks inside the comment survive; both writers of the
// part comment rely on that to split it.
std::string PartCommentText() { return CleanText(Utf16Text(gPartComment)); }
// Fills the row of id 22, whose text is written by WritePartCommentBlock instead of being
// returned.
std::string NoText() { return std::string(); }

void C_ProtectCommentText() { StringState().CommentProtection = true; }

// Booleans 538 and 68: their comment option, and a tool text to write (the tool the post
// operation gives, and the tool of its operation record).
bool B_OutputToolTypeCommentText() { return OutputTooTypeComment() && !GetToolComment(PostOpToolNumber()).empty(); }
bool B_OutputToolComment() {
  return OutputToolComment() && !GetToolComment(GetPostOpRecord(WhichOpId()).tool).empty();
}

}  // namespace

StringBuiltinState& StringState() {
  static StringBuiltinState state;
  return state;
}
// Clears the loop's lines and index together with the protection switch. The position label switch
// lives in BuiltinState and is not touched.
void ResetStringBuiltinState() { StringState() = StringBuiltinState{}; }

int16_t GetOpCSForPost(const OpInstID& inst) {
  int16_t cs = 0;
  // The order matters: outside the operation loop work piece 1 is taken even if the position label
  // switch is on.
  if (!PostOpActive)
    cs = GetWPRefCS(1);
  else if (BuiltinState().positionLabelSwitch)
    cs = GetWPRefCS(GetPostOpRecord(inst).workpiece);
  else if (inst.op > 0)
    cs = GetOpCS(inst.op);
  // A work piece's frame is a machine coordinate system (a negative number): the part's
  // coordinate system of the same placement stands for it, as it does for an operation's own.
  if (cs == 0) return 0;
  CSMatchRec match;
  const int16_t like = FindCSLikeCS(match, cs, 1).cs;
  if (like > 0) return like;
  // Without a match a part coordinate system stands for itself, while a machine one has no part
  // number to give: 5 stays 5, -3 becomes 0.
  return cs > 0 ? cs : 0;
}
// Only sets the flag that GetOpCSForPost reads, so the coordinate system comment (id 20) follows
// the work piece from then on.
static void C_SetPositionLabelSwitch() { BuiltinState().positionLabelSwitch = true; }

std::vector<std::string> SplitCommentLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string piece;
  for (const char c : text) {
    // Line feeds never split a line: "A\r\nB" gives A and B, but "A\nB" gives the one line AB.
    if (c == '\n') continue;
    if (c != '\r') {
      piece.push_back(c);
      continue;
    }
    if (!piece.empty()) lines.push_back(piece);
    piece.clear();
  }
  // The last line usually has no carriage return after it, so it is added here.
  if (!piece.empty()) lines.push_back(piece);
  return lines;
}

std::string MakeAsciiSafe(const std::string& text) {
  if (!PostRun().controlFilter) return text;
  const uint32_t codePage = GetACP();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Both bytes of the character go at once. For code page 932 the pair 0x83 0x41 becomes one
    // blank; handled singly, its second byte would stay behind as an "A". A lead byte at the very
    // end has no partner and is blanked below by its high bit.
    if (IsLeadByte(codePage, c) && i + 1 < text.size()) {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(c & 0x80 ? ' ' : text[i]);
    }
  }
  return out;
}

std::string CleanText(const std::string& text) {
  // Trimming comes after the ASCII step, so blanks that replaced characters at either end are
  // removed too.
  std::string out = Trim(MakeAsciiSafe(text));
  if (StringState().CommentProtection) {
    // The labels are trimmed so that one stored with blanks around it still matches. With "(" and
    // ")", "Drill (long)" becomes "Drill", two blanks, "long" and a blank at the end.
    BlankOut(out, Trim(PostRun().commentOpen));
    BlankOut(out, Trim(PostRun().commentClose));
  }
  return out;
}
std::string CleanCText(const char* text) { return CleanText(text ? std::string(text) : std::string()); }

std::string ToolSizeText(double size, bool radius) {
  return CleanText(std::string(NumberToShortText(size)) + (radius ? " rad." : " dia."));
}

bool NumberBuiltinValue(int32_t id, double& value) {
  // Set before anything can fail, so the caller also finds 0 after an early return or an
  // exception.
  value = 0;
  const BuiltinNumberFn fn = NumberBuiltin(id);
  if (!fn) return false;
  PostProgFunction* frame = GetCurFrame();
  // Remembers how deep the caller's math stacks are, so that exactly those opened from here on are
  // dropped afterwards.
  const size_t depth = frame->mathStacks ? frame->mathStacks->size() : 0;
  bool delivered = false;
  double result = 0;
  // The destination of the new stack captures two locals of this call. It runs when the stack is
  // reduced and takes the result instead of letting it go to the output.
  OpenMathStack([&delivered, &result](PostMathStack& s) {
    result = s.PopResult().value;
    delivered = true;
  });
  PushPassthroughItem();
  // The stack is the caller's scratch: whatever the number leaves of it is dropped, so the
  // capture never outlives this call.
  auto drop = [frame, depth] {
    if (frame->mathStacks)
      while (frame->mathStacks->size() > depth) frame->mathStacks->pop_back();
  };
  // The number may be asked for while another one is being evaluated, so the current call record
  // is put back on both ways out.
  const NumberCall saved = CurrentNumberCall();
  try {
    CurrentNumberCall() = NumberCall{id, 0};
    fn();
    // This is what makes the destination run; until then the number's items are only waiting on
    // the stack and nothing has been delivered.
    ReduceMathStacks();
  } catch (...) {
    drop();
    CurrentNumberCall() = saved;
    throw;
  }
  drop();
  CurrentNumberCall() = saved;
  value = result;
  return delivered;
}

std::string GetToolComment(int32_t tool) {
  const QVTools::QV_MarskTool* t = PartTool(tool);
  return t ? QVTools::ToolTextToUtf8(t->GetComment()) : std::string();
}

void WritePartCommentLines() { AddTextLines(PartCommentText(), false); }

void WritePartCommentBlock() {
  std::string comment = PartCommentText();
  // Without the line feeds, "\r\n" and a lone "\r" both end one line. Unlike SplitCommentLines
  // this keeps empty lines: "A\r\n\r\nB" gives A, an empty line and B.
  std::string noFeeds;
  for (char c : comment)
    if (c != '\n') noFeeds.push_back(c);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = noFeeds.find('\r', start);
    // The rest after the last carriage return is added even when it is empty, so there is at least
    // one line and lines.back() below is valid. An empty comment still writes one line.
    lines.push_back(noFeeds.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  const auto& def = PostFormPtr();
  const std::string& open = PostRun().commentOpen;
  const std::string& close = PostRun().commentClose;
  // Labels need both the definition's support for comments and an open label; the close label is
  // never written without the open one.
  const bool labels = def && def->formInfo.comments.supportComments && !open.empty();
  // Where the line end closes a comment, every line has to be a comment of its own with its own
  // labels. Otherwise one pair of labels encloses the whole block.
  if (def && def->formInfo.comments.closedByEOL) {
    for (const std::string& line : lines) {
      if (labels) Add(open, false);
      Add(line, false);
      if (labels) Add(close, false);
      C_EOL(true);
    }
    return;
  }
  if (labels) Add(open, false);
  // Stops before the last line, which must share its output line with the close label. Written as
  // i + 1 so that the unsigned size is never subtracted from.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // Cleaned again because the first pass trimmed only the ends of the whole comment, not those
    // of the single lines.
    Add(CleanText(lines[i]), false);
    C_EOL(true);
  }
  Add(CleanText(lines.back()), false);
  if (labels) Add(close, false);
  C_EOL(true);
}

void RegisterStringBuiltins() {
  struct Row {
    int32_t id;
    BuiltinStringFn fn;
  };
  static const Row kRows[] = {
      {1, &S_Date},                 {2, &S_Time},                {3, &S_OutputFileName},
      {4, &S_PostFileName},         {5, &PartCommentText},       {6, &Deprecated<kFormatCode>},
      {7, &S_DistanceModeText},     {8, &S_OpCycleName},         {9, &S_WorkgroupComment},
      {10, &ToolPostTypeText},      {11, &S_OpToolComment},      {12, &S_ToolComment},
      {13, &ToolPostTypeText},      {14, &Deprecated<kRapidTime>}, {15, &Deprecated<kToolChangeTime>},
      {16, &S_OpComment},           {17, &S_ToolSizePartUnits},  {18, &S_ListToolComment},
      {19, &S_ToolCommentStart},    {20, &S_CSComment},               {21, &S_PartName},
      {22, &NoText},                {23, &S_CommentClose},       {24, &S_CommentOpen},
      {25, &S_TurretGroupName},     {26, &S_WorkPieceName},      {27, &S_ToolSize},
      {28, &S_PluginString},        {29, &S_NCFileBaseName},     {30, &S_PartBaseName},
      {31, &S_MachineName},         {32, &S_MachineInfo3},       {33, &S_MachineInfo4},
      {34, &S_MachineFileName},     {35, &S_MachineModelPath},   {36, &S_MachineModelVersion},
      {37, &S_OpTypeName},          {38, &S_CustomCycleField},   {39, &S_ProgramVersion},
      {40, &S_CommentLine},         {41, &S_LiteralText},        {42, &S_WFOText},
  };
  // A new text needs only a row above. Ids 10 and 13 share one producer, and the rows of 5 and 22
  // stand beside the two writers that put out the part comment.
  for (const Row& r : kRows) SetStringBuiltin(r.id, r.fn);
  SetCommandBuiltin(829, &C_ProtectCommentText);
  SetCommandBuiltin(818, &C_EachCommentLine);
  SetCommandBuiltin(825, &C_SetPositionLabelSwitch);
  SetCommandBuiltin(797, &C_NextCommentLine);
  SetCommandBuiltin(796, &C_EachFeatCommentLine);
  SetBooleanBuiltin(538, &B_OutputToolTypeCommentText);
  SetBooleanBuiltin(68, &B_OutputToolComment);
}
