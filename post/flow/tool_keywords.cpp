#include "post/flow/tool_keywords.h"

#include <iterator>
#include <map>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_tool_list.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

namespace {

bool Among(const std::string& word, const std::vector<const char*>& words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// The type words of a tool type; empty for a type without words.
const std::vector<const char*>& TypeWords(int32_t type) {
  static const std::map<int32_t, std::vector<const char*>> kWords = {
      {0, {"ROUGHENDMILL", "ENDMILL", "RGHEM"}},
      {1, {"FINISHENDMILL", "ENDMILL", "FINEM"}},
      {2, {"BALLENDMILL", "ENDMILL", "BALLEM"}},
      {3, {"SHELLMILL", "SHELL", "SHELLENDMILL"}},
      {4, {"FACEMILL", "FACE", "FACEENDMILL"}},
      {5, {"KEYCUTTER", "KEYCUT"}},
      {6, {"DRILL", "DRILLTOOL"}},
      {7, {"CENTERDRILL", "CNTRD", "DRILLTOOL"}},
      {8, {"SPOTDRILL", "SPOTD", "DRILLTOOL"}},
      {9, {"BORE"}},
      {10, {"TAP", "TAPTOOL", "DRILLTOOL"}},
      {11, {"COUNTERSINK", "CSINK", "DRILLTOOL"}},
      {12, {"REAMER", "DRILLTOOL"}},
      {13, {"SPOTFACE", "SPOT", "DRILLTOOL"}},
      {14, {"FLYCUTTER", "FLYCUT", "FLY"}},
      {15, {"THREADMILL", "THDMILL"}},
      {16, {"BACKBORE", "BBORE"}},
      {17, {"RIDGIDTAP", "RTAP", "TAPTOOL", "DRILLTOOL"}},  // the spelling posts use
      {18, {"ROUNDOVER", "RNDOVER"}},
      {19, {"FORM", "FORMTOOL"}},
      {20, {"FORM", "FORMTOOL"}},
      {22, {"LOLLIPOP"}},
      {23, {"CONVEXTIP"}},
      {24, {"BARREL"}},
      {25, {"DOVETAIL"}},
      {200, {"80DEGDIAMOND", "DIAMOND", "80C"}},
      {201, {"55DEGDIAMOND", "DIAMOND", "55D"}},
      {202, {"33DEGDIAMOND", "DIAMOND", "35V"}},
      {203, {"ROUND", "RNDR"}},
      {204, {"SQUARE", "SQRS"}},
      {205, {"TRIANGLE", "TRIT"}},
      {206, {"TRIGON", "TGNW"}},
      {207, {"PENTAGON", "PENTP"}},
      {208, {"55DEGPARALLELGRAM", "55K"}},
      {209, {"RECTANGLE", "RECTL"}},
      {210, {"GROOVE", "GROOVING"}},
      {211, {"CUTOFF"}},
      {212, {"THREADINGGROVESTYLE", "THREAD", "LTHREAD", "THREADN"}},
      {213, {"THREADINGLAYDOWNSTYLE", "THREAD", "LTHREAD", "THREADLT"}},
      {214, {"35VN"}},
      {215, {"FORM", "LFORM"}},
      {216, {"FORM", "LFORM"}},
      {218, {"75DEGDIAMOND", "DIAMOND", "75E"}},
  };
  static const std::vector<const char*> kNone;
  const auto it = kWords.find(type);
  return it == kWords.end() ? kNone : it->second;
}

const char* ThreadFormName(int32_t type, int32_t style) {
  static const char* const kGroove[] = {"UN", "UNJ", "ACME", "STUB ACME", "API", "AB PF LEADING",
                                        "AB PF TRAILING", "NTF", "NJF", "ISO"};
  static const char* const kLayDown[] = {"UN", "UNJ", "ISO", "NPT", "ACME", "STUB ACME",
                                         "PART60", "PART55", "WHIT55", "BSPT", "TRAPEZ", "ROUND"};
  if (style < 0) return nullptr;
  if (type == 212 && style < int32_t(std::size(kGroove))) return kGroove[style];
  if (type == 213 && style < int32_t(std::size(kLayDown))) return kLayDown[style];
  return nullptr;
}

const QVTools::QV_MarskTool* ToolOf(int32_t tool) {
  if (tool < 1) ThrowPostException("Check Tool String called for invalid tool");
  return QVTools::GetTool(tool);
}

int32_t AddressedTool() {
  if (!PostOpActive) return 0;
  const PostOpInstance& op = CurWhichOp();
  return GetPostOpTool(OpInstID{op.op, op.inst});
}

bool B_ToolTypeWordIs() {
  const std::string word = GetRequiredLiteralUpper();
  const int32_t tool = AddressedTool();
  return tool > 0 && CheckToolString(tool, word);
}
bool B_ThreadFormIs() {
  const std::string word = GetRequiredLiteralUpper();
  return CheckThreadForm(AddressedTool(), word);
}

}  // namespace

bool CheckToolString(int32_t tool, const std::string& keyword) {
  const QVTools::QV_MarskTool* t = ToolOf(tool);
  if (!t) return false;
  const int32_t type = t->GetType();
  if (QVTools::GetToolClass(t) == 0) {
    if (keyword == "MILL") return true;
  } else if (type == 217) {
    if (keyword == "UTIL" || keyword == "UTILITY") return true;
  } else if (keyword == "LATHE" || keyword == "TURNING") {
    return true;
  }
  return Among(keyword, TypeWords(type));
}

bool CheckThreadForm(int32_t tool, const std::string& keyword) {
  const QVTools::QV_MarskTool* t = ToolOf(tool);
  if (!t) return false;
  const int32_t type = t->GetType();
  int32_t style = -1;
  if (type == 212) {
    if (const auto* n = dynamic_cast<const QVTools::QV_ThreadNLT*>(t)) style = n->GetThreadStyle();
  } else if (type == 213) {
    if (const auto* l = dynamic_cast<const QVTools::QV_ThreadLLT*>(t)) style = l->GetThreadStyle();
  }
  const char* name = ThreadFormName(type, style);
  return name && keyword == name;
}

int32_t LatheToolKindOfType(int32_t type) {
  if (type >= 200 && type <= 214) return type - 200;
  if (type == 217) return 16;
  if (type == 215 || type == 216 || type == 218) return 15;
  return -1;
}

bool IsOtherLatheToolKind(int32_t kind) { return kind == 15 || kind == 16; }

void RegisterToolKeywordBuiltins() {
  SetBooleanBuiltin(448, &B_ToolTypeWordIs);
  SetBooleanBuiltin(567, &B_ThreadFormIs);
}
