// The post debugger of the internal interface: what a debugger module reads of the loaded post
// program and of a run held in it, and the APT CL generator a module installs. Every reader goes
// through the post's own readers (post/run/post_debug_readers.h, post/interp/post_frames.h) and
// only reads: a debugger that asks while the run stands between two records leaves it as it was.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_op_cursor.h"
#include "post/interp/post_frames.h"
#include "post/run/post_debug_readers.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"

namespace {

int32_t CopyName(const std::string& text, char* buffer) { return qvi::CopyTextUpTo(text, buffer, qvi::kNameMax); }

// The run's errors are not the module's: a reader the run refuses answers `status`.
template <class Body>
int32_t Guarded(int32_t status, Body&& body) {
  try {
    return body();
  } catch (const CPostException&) {
    return status;
  } catch (const std::exception&) {
    return status;
  }
}

// The variable and state queries read values that belong to an operation of the run: until the
// pre-load has put the current operation into the post operation table there is nothing to read.
bool CurrentOpHasEntry(bool firstInstance) {
  OpInstID key = GetPostCurOp();
  if (firstInstance) key.inst = 1;
  return HasPostOpEntry(key);
}

// A state value the run cannot give here (a state that cannot be entered outside an operation
// loop, a loop the question does not fit) reads as the neutral 0.
template <class Read>
double ValueOrZero(Read&& read) {
  try {
    return read();
  } catch (const CPostException&) {
    return 0.0;
  } catch (const std::exception&) {
    return 0.0;
  }
}

bool InLinearSlots(int32_t subIndex) { return subIndex >= 0 && subIndex <= 2; }

QviAPTCLGenerator gAPTCLGenerator = nullptr;

}  // namespace

extern "C" {

int32_t qvi_GetPostProgSubCount(void) { return PostSubroutineCount(); }

int32_t qvi_GetPostProgSubName(int32_t index, char* buffer) {
  if (!buffer) return qvi::kRefused;
  if (index < 0 || index >= PostSubroutineCount()) return qvi::kUndeliverable;
  const int32_t status = CopyName(PostSubroutineName(index), buffer);
  return status == qvi::kOk ? status : qvi::kUndeliverable;
}

int32_t qvi_GetPostDebugOffsetsSize(int32_t index) {
  if (index < 0 || index >= PostSubroutineCount()) return qvi::kRefused;
  return static_cast<int32_t>(PostSubroutineDebugOffsets(index).size());
}

int32_t qvi_GetPostDebugOffsets(int32_t index, int32_t* offsets) {
  if (index < 0 || index >= PostSubroutineCount()) return qvi::kRefused;
  if (!offsets) return qvi::kUndeliverable;
  const std::vector<int32_t> list = PostSubroutineDebugOffsets(index);
  if (!list.empty()) std::memcpy(offsets, list.data(), list.size() * sizeof(int32_t));
  return qvi::kOk;
}

bool qvi_PostHasDebugOffsets(void) { return PostHasDebugOffsets(); }

int32_t qvi_GetPostCallstackDepth(void) { return PostCallstackDepth(); }

int32_t qvi_GetPostCallstackItem(int32_t index, char* buffer) {
  const std::string name = PostCallstackItem(index);
  // An index outside the stack reads as the empty text as well.
  if (name.empty() || !buffer) return qvi::kRefused;
  return CopyName(name, buffer);
}

int32_t qvi_GetPostCommandState(int32_t* a, int32_t* b, int32_t* c) {
  const PostCommandState s = CurrentPostCommandState();
  if (a) *a = s.command;
  if (b) *b = s.record;
  if (c) *c = s.type;
  return qvi::kOk;
}

int32_t qvi_GetPostDebugFlag(const char* name, uint8_t* out) {
  if (!out) return qvi::kRefused;
  return Guarded(qvi::kRefused, [&] {
    if (!CurrentOpHasEntry(true)) return qvi::kRefused;
    *out = GetPostFlag(name) ? 1 : 0;
    return qvi::kOk;
  });
}

int32_t qvi_GetPostDebugVar(const char* name, double* out) {
  if (!out) return qvi::kRefused;
  return Guarded(qvi::kRefused, [&] {
    if (!CurrentOpHasEntry(false)) return qvi::kRefused;
    *out = name ? GetPostNumber(name) : 0.0;
    return qvi::kOk;
  });
}

int32_t qvi_GetPostDebugD(int32_t code, int32_t subIndex, double* out) {
  if (!out) return qvi::kRefused;
  return Guarded(qvi::kRefused, [&] {
    if (!CurrentOpHasEntry(false)) return qvi::kRefused;
    double value = 0.0;
    switch (code) {
      case 1:
        if (InLinearSlots(subIndex))
          value = ValueOrZero([&] { return DebugLinearAxisValue(subIndex); });
        else if (subIndex >= 3 && subIndex <= 5)
          value = ValueOrZero([&] { return DebugRotaryAxisValue(subIndex - 3); });
        else
          return qvi::kOk;
        break;
      case 2: value = GetDebugPostNumber(subIndex); break;
      case 9: value = DebugFeedStateValue(); break;
      case 11: value = 0.0; break;
      case 12:
      case 13:
        if (!InLinearSlots(subIndex)) return qvi::kOk;
        value = ValueOrZero([&] { return GetDebugAxisValue(subIndex, code == 13); });
        break;
      case 14:
        if (!InLinearSlots(subIndex)) return qvi::kOk;
        value = ValueOrZero([&] { return GetDebugSignedAxisValue(subIndex); });
        break;
      case 25: value = ValueOrZero([] { return DebugRotaryAxisValue(-1); }); break;
      case 26: value = DebugPostPointX(); break;
      case 18: return qvi::kRefused;
      default:
        *out = 0.0;
        return qvi::kRefused;
    }
    *out = value;
    return qvi::kOk;
  });
}

int32_t qvi_GetPostDebugI(int32_t code, int32_t argument, int32_t* out) {
  if (!out) return qvi::kRefused;
  return Guarded(qvi::kRefused, [&] {
    if (!CurrentOpHasEntry(false)) return qvi::kRefused;
    int32_t value = 0;
    switch (code) {
      case 3: value = GetDebugPostFlag(argument) ? 1 : 0; break;
      case 4:
      case 7: value = PostRunActive() ? GetPostCurOp().op : -1; break;
      case 5: value = DebugStateInteger(0); break;
      case 6: value = DebugStateInteger(1); break;
      case 8: value = DebugStateInteger(2); break;
      case 27: value = DebugStateInteger(3); break;
      case 15: value = DebugFeatureElementType(); break;
      case 19: value = 0; break;
      case 23: value = IsPostDebugBroken() ? 0 : 1; break;
      default:
        *out = 0;
        return qvi::kRefused;
    }
    *out = value;
    return qvi::kOk;
  });
}

int32_t qvi_GetPostDebugS(int32_t code, int32_t argument, char* buffer) {
  if (!buffer) return qvi::kRefused;
  return Guarded(qvi::kRefused, [&] {
    std::string text;
    switch (code) {
      case 0: text = PostSettings ? PostSettings->PostProcessorFile.Name : std::string(); break;
      case 16: text = ncf_file_name; break;
      case 20: return qvi::kOk;
      case 21: {
        const auto& def = Korvanex::PostEngine::PostFormPtr();
        const int32_t n = argument % 1000;
        if (def && n >= 1 && static_cast<size_t>(n) <= def->literals.size()) text = def->literals[size_t(n) - 1];
        break;
      }
      case 22:
        text = GetPostCommandName(argument);
        if (text.empty()) text = "Unkown Prog Command";
        break;
      default: text = "What??:: Enum not known"; break;
    }
    const int32_t status = CopyName(text, buffer);
    return status == qvi::kOk ? qvi::kOk : qvi::kUndeliverable;
  });
}

int32_t qvi_GetPostDebugData(int32_t code, int32_t* out, char* buffer) {
  switch (code) {
    case 0:
    case 1:
    case 2:
      if (!out) return qvi::kRefused;
      *out = code == 0 ? iPostDebugVersion : code == 1 ? iPostDebugPostLineNum : iPostDebugOutputLineNum;
      return qvi::kOk;
    case 3: {
      if (!buffer) return qvi::kRefused;
      const int32_t status = CopyName(szPostDebugOutputLine, buffer);
      return status == qvi::kOk ? qvi::kOk : qvi::kUndeliverable;
    }
    default: return qvi::kRefused;
  }
}

int32_t qvi_SetAPTCL(QviAPTCLGenerator generator) {
  gAPTCLGenerator = generator;
  return qvi::kOk;
}

int32_t qvi_GenerateAPTCL(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  if (!rPart.open) return qvi::kRefused;
  if (!gAPTCLGenerator) return qvi::kUndeliverable;
  return gAPTCLGenerator(a, b, c, d);
}

}  // extern "C"
