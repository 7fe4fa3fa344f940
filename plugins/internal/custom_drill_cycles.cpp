// The custom drill cycles: macro and stream names, the records' custom data streams, the match of a
// process's cycle against the current machine's drill-cycle list, and the cycle plug-in's answers.
#include "plugins/internal/custom_drill_cycles.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/custom_data.h"
#include "document/op_kinds.h"
#include "document/processes/process_named_values.h"
#include "plugins/internal/qv_cdc.h"
#include "plugins/internal/qvi_framing.h"
#include "post/run/post_run_services.h"
#include "ui/processdlg/machine_menus.h"

namespace {

// The prefix is 7 characters long, so the shortest stream name that passes IsStreamName has 8.
constexpr std::string_view kStreamPrefix = "QV_CDC_";
// Only list entries of this type count as named cycles here: EntryMacro answers null for every
// other type, whatever its macro field holds.
constexpr int32_t kCustomCycle = 14;
constexpr size_t kComponentMax = 63;
// The listing of a record's stream names gives each name this much room (a stream name is at
// most 1023 characters and its zero).
constexpr int32_t kListedNameRoom = 1024;

using FlagsProc = int32_t (*)(int32_t context, const char* macro, uint8_t* flags, int32_t count);
using SelectProc = int32_t (*)(int32_t process, const char* macro);
using DescriptorProc = int32_t (*)(const char* stream, const char* macro);

// The drill dialog's fields as the cycle plug-in last said: use macro, peck, clearance, retract,
// tap, rigid tap, pull-off, drill up, dwell.
enum DialogFlag { kUseMacro, kPeck, kClearance, kRetract, kTap, kRigidTap, kPulloff, kDrillUp, kDwell, kFlagCount };
// The plug-in fills this array by position, so the order of DialogFlag is part of the interface
// with it. The starting values must equal those ResetDialogFlags sets: use macro and dwell on, the
// rest off.
uint8_t gDialogFlags[kFlagCount] = {1, 0, 0, 0, 0, 0, 0, 0, 1};

void ResetDialogFlags() {
  std::memset(gDialogFlags, 0, sizeof gDialogFlags);
  gDialogFlags[kUseMacro] = 1;
  gDialogFlags[kDwell] = 1;
}

// The bare prefix is not a stream name; at least one character of macro name must follow it.
bool IsStreamName(std::string_view name) {
  return name.size() >= kStreamPrefix.size() + 1 && name.substr(0, kStreamPrefix.size()) == kStreamPrefix;
}

// The three components of a macro name, each checked in turn (see qv_cdc.h for the statuses).
struct MacroParts {
  // These are views into the name that was split, so they are valid only while that text lives.
  std::string_view first, middle, last;
};
// Five characters is the shortest possible name, as in "a.b.c". For "ab.cd.ef" the dots are at 2
// and 5, giving "ab", "cd" and "ef". Empty components are not caught here: "a..bc" returns 0 with
// an empty middle, which is why callers test each part with IsComponent afterwards.
int32_t SplitMacroName(std::string_view name, MacroParts* parts) {
  if (name.size() < 5) return -1;
  size_t dots = 0;
  for (char c : name) dots += c == '.';
  if (dots > 2) return -2;
  if (dots < 2) return -3;
  const size_t d1 = name.find('.'), d2 = name.find('.', d1 + 1);
  parts->first = name.substr(0, d1);
  parts->middle = name.substr(d1 + 1, d2 - d1 - 1);
  parts->last = name.substr(d2 + 1);
  return 0;
}
bool IsComponent(std::string_view c) { return !c.empty() && c.size() <= kComponentMax; }

// The middle component of a name that parses; false otherwise.
bool MiddleOf(std::string_view name, std::string_view* middle) {
  MacroParts parts;
  if (SplitMacroName(name, &parts) != 0) return false;
  if (!IsComponent(parts.first) || !IsComponent(parts.middle) || !IsComponent(parts.last)) return false;
  *middle = parts.middle;
  return true;
}

// A record's stream names as one listing, written to the caller only when all of them fit.
template <class Lister>
int32_t ListNames(Lister list, char* names, int32_t* lengths, int32_t size) {
  if (!names || !lengths) return qvi::kRefused;
  // The lister runs three times: without outputs for the count, with lengths alone for the room
  // needed, and last into the caller's buffers. Until that last call nothing of the caller's is
  // touched, so a refusal leaves both outputs as they were.
  const int32_t count = list(nullptr, nullptr, INT32_MAX);
  if (count < 0) return count;
  // The extra element keeps the pointer non-null when the record has no streams.
  std::vector<int32_t> own(size_t(count) + 1, 0);
  list(nullptr, own.data(), INT32_MAX);
  // The sum is 64 bits wide so that many long names cannot overflow it before the comparison with
  // size.
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += own[size_t(i)];
  if (size < 0 || total > size) return qvi::kUndeliverable;
  return list(names, lengths, size);
}

// The macro name of a record's first drill-cycle stream, as qv_cdc.h says.
template <class Lister>
int32_t MacroNameOfStreams(int32_t count, Lister list, char* macro64) {
  // A record without streams is refused here, while one that has streams but none of a drill cycle
  // gives -3 at the end.
  if (!macro64 || count <= 0) return qvi::kRefused;
  std::vector<int32_t> lengths(size_t(count), 0);
  std::vector<char> names(size_t(count) * kListedNameRoom);
  // The count was taken by a separate call; a listing that disagrees with it is not read at all.
  if (list(names.data(), lengths.data(), int32_t(names.size())) != count) return qvi::kUndeliverable;
  size_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t length = lengths[size_t(i)];
    const std::string_view name(names.data() + at, size_t(length));
    // The names are read back to back, so the position moves on before any name is skipped. With
    // lengths 5 and 12 the second name starts at 5 even if the first is of no interest.
    at += size_t(length);
    if (length < 1 || length > 255) continue;
    if (IsStreamName(name)) return qvi::CopyTextUpTo(name.substr(kStreamPrefix.size()), macro64, qvi::kMacroNameMax);
  }
  return -3;
}

// The count comes from fetching the streams themselves; the fetched list is dropped on return.
int32_t ProcessStreamCount(int16_t n) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
  return GetProcessCustomDataStreams(n, list);
}
// The number is captured by value, because the lister is used after this function has returned.
auto ProcessLister(int16_t n) {
  return [n](char* names, int32_t* lengths, int32_t size) {
    return GetProcessCustomDataStreamNames(n, names, lengths, size);
  };
}
auto OpLister(int16_t op) {
  return [op](char* names, int32_t* lengths, int32_t size) {
    return GetOpCustomDataStreamNames(op, names, lengths, size);
  };
}

// The macro name of a named custom cycle of the list; null for any other entry.
const std::string* EntryMacro(int32_t entry) {
  const CustomDrillCycle* c = GetCustomDrillCycle(entry);
  // The pointer leads into the list entry itself, not to a copy.
  return c && c->type == kCustomCycle && !c->macro.empty() ? &c->macro : nullptr;
}

int32_t DialogFlagsQuery(int32_t context, int32_t process, int32_t op, int32_t entry) {
  // The reset comes before every check, so a query that fails before reaching the plug-in leaves
  // the defaults and not the answers for an earlier cycle.
  ResetDialogFlags();
  const auto ask = qvi::NamedCallback<FlagsProc>("cbCustomDrillCycleGetDialogFlags");
  if (!ask) return qvi::kRefused;
  // The three public queries each pass one number and zero for the others, so this is the answer
  // to a zero or negative number. Were several positive, the process would win over the operation,
  // and the operation over the list entry.
  if (process <= 0 && op <= 0 && entry <= 0) return -3;
  char macro[qvi::kMacroNameMax];
  int32_t status = qvi::kUndeliverable;
  if (process > 0) {
    if (!qvi::IsProcessNumber(process)) return qvi::kRefused;
    status = qv_cdc_GetProcessCustomDrillCycleMacroName(process, macro);
  } else if (op > 0) {
    if (!qvi::IsOperationNumber(op)) return qvi::kRefused;
    status = qv_cdc_GetOpCustomDrillCycleMacroName(op, macro);
  } else {
    status = qv_cdc_GetCustomMacroName(entry, macro);
  }
  // The reason a name could not be had is not passed on: no streams, no drill-cycle stream and an
  // entry without a macro all give the same status. A process or operation number out of range has
  // already been refused above.
  if (status != 0) return qvi::kUndeliverable;
  // The plug-in writes straight into the shared flags, and its own status goes back to the caller
  // unchanged.
  return ask(context, macro, gDialogFlags, kFlagCount);
}

bool OpMacroName(int16_t op, std::string* name) {
  char macro[qvi::kMacroNameMax];
  if (!name || qv_cdc_GetOpCustomDrillCycleMacroName(op, macro) != 0) return false;
  *name = macro;
  return true;
}

}  // namespace

extern "C" {

// ---- Names and streams --------------------------------------------------------------------------

int32_t qv_cdc_GetCustomDrillCycleStreamName(const char* macro, char* stream64) {
  if (!macro || !stream64) return qvi::kRefused;
  // The prefix uses up 7 characters of the same limit that applies to a macro name alone.
  return qvi::CopyTextUpTo(std::string(kStreamPrefix) + macro, stream64, qvi::kMacroNameMax);
}

int32_t qv_cdc_IsCustomDrillCycleStreamName(const char* name) { return name && IsStreamName(name) ? 1 : 0; }

int32_t qv_cdc_GetCustomDrillCycleMacroName(const char* stream, char* macro64) {
  if (!stream || !macro64 || !IsStreamName(stream)) return qvi::kRefused;
  return qvi::CopyTextUpTo(std::string_view(stream).substr(kStreamPrefix.size()), macro64, qvi::kMacroNameMax);
}

// This test is looser than qv_cdc_ParseCustomCycleMacroName, as it looks only at the total length
// and the number of dots. "a..bc" is valid here, yet parsing it fails with -5 for its empty
// middle.
int32_t qv_cdc_IsCustomDrillCycleMacroNameValid(const char* name) {
  if (!name) return 0;
  const std::string_view n(name);
  size_t dots = 0;
  for (char c : n) dots += c == '.';
  return n.size() >= 5 && n.size() <= qvi::kMacroNameMax && dots == 2 ? 1 : 0;
}

int32_t qv_cdc_ParseCustomCycleMacroName(const char* name, char* first64, char* middle64, char* last64) {
  if (!name || !first64 || !middle64 || !last64) return qvi::kRefused;
  MacroParts parts;
  if (const int32_t status = SplitMacroName(name, &parts); status != 0) return status;
  // Each component is written as soon as it passes: a caller sees how far the name was good.
  const std::string_view components[] = {parts.first, parts.middle, parts.last};
  char* const outs[] = {first64, middle64, last64};
  for (int32_t i = 0; i < 3; ++i) {
    // The status names the failing component: -4 the first, -5 the middle, -6 the last. These
    // follow on from the -1 to -3 of SplitMacroName.
    if (!IsComponent(components[i])) return -4 - i;
    qvi::CopyTextUpTo(components[i], outs[i], qvi::kMacroNameMax);
  }
  return qvi::kOk;
}

// ---- Processes, operations and the machine's list -----------------------------------------------

int32_t qv_cdc_GetProcessNumCustomDataStreams(int32_t process) {
  // A bad number counts as no streams; the listing functions below refuse it instead.
  return qvi::IsProcessNumber(process) ? ProcessStreamCount(qvi::Narrow(process)) : 0;
}

int32_t qv_cdc_GetOpNumCustomDataStreams(int32_t op) {
  return qvi::IsOperationNumber(op) ? GetOpCustomDataStreamCount(qvi::Narrow(op)) : 0;
}

int32_t qv_cdc_GetProcessCustomDataStreamNames(int32_t process, char* names, int32_t* lengths, int32_t size) {
  if (!qvi::IsProcessNumber(process)) return qvi::kRefused;
  return ListNames(ProcessLister(qvi::Narrow(process)), names, lengths, size);
}

int32_t qv_cdc_GetOpCustomDataStreamNames(int32_t op, char* names, int32_t* lengths, int32_t size) {
  if (!qvi::IsOperationNumber(op)) return qvi::kRefused;
  return ListNames(OpLister(qvi::Narrow(op)), names, lengths, size);
}

int32_t qv_cdc_GetProcessCustomDrillCycleMacroName(int32_t process, char* macro64) {
  if (!qvi::IsProcessNumber(process)) return qvi::kRefused;
  const int16_t n = qvi::Narrow(process);
  return MacroNameOfStreams(ProcessStreamCount(n), ProcessLister(n), macro64);
}

int32_t qv_cdc_GetOpCustomDrillCycleMacroName(int32_t op, char* macro64) {
  if (!qvi::IsOperationNumber(op)) return qvi::kRefused;
  const int16_t o = qvi::Narrow(op);
  return MacroNameOfStreams(GetOpCustomDataStreamCount(o), OpLister(o), macro64);
}

void qv_cdc_InitExtDrillCycles(void) { LoadCustomDrillCycles(); }

int32_t qv_cdc_GetCustomCycleNumber(int32_t kind, const char* macro) {
  // Only this kind needs a name; for the others a null macro is searched for as an empty one.
  if (kind == kCustomCycle && !macro) return qvi::kRefused;
  return FindCustomDrillCycle(kind, macro ? macro : "");
}

int32_t qv_cdc_GetCustomMacroName(int32_t entry, char* macro64) {
  const std::string* macro = EntryMacro(entry);
  if (!macro || !macro64) return qvi::kRefused;
  // The list keeps at most 63 characters of a name.
  return qvi::CopyTextUpTo(*macro, macro64, qvi::kMacroNameMax) == 0 ? qvi::kOk : qvi::kRefused;
}

// The result is the 1-based entry number, and matchKind tells how it was found: 1 by the full
// name, -1 by the middle component alone. For a process with "a.x.b" and a list of "c.x.d" and
// "a.x.b" the answer is entry 2 with 1; without the second entry it is entry 1 with -1. When
// nothing matches, matchKind is left untouched.
int32_t qv_cdc_MatchCustomCycleMacroName(int32_t process, int32_t* matchKind) {
  if (!matchKind || !qvi::IsProcessNumber(process)) return qvi::kRefused;
  char macro[qvi::kMacroNameMax];
  if (qv_cdc_GetProcessCustomDrillCycleMacroName(process, macro) != 0) return -2;
  const int32_t count = CountCustomDrillCycles();
  if (count == 0) return qvi::kRefused;
  // An entry of the same name wins over one that only runs the same cycle, whatever their order.
  for (int32_t entry = 1; entry <= count; ++entry) {
    const std::string* name = EntryMacro(entry);
    if (name && *name == macro) {
      *matchKind = 1;
      return entry;
    }
  }
  std::string_view wanted;
  // A process name that does not parse can still match in full above; -3 is given only once that
  // has failed.
  if (!MiddleOf(macro, &wanted)) return -3;
  for (int32_t entry = 1; entry <= count; ++entry) {
    const std::string* name = EntryMacro(entry);
    std::string_view middle;
    // Entries whose own names do not parse are passed over.
    if (name && MiddleOf(*name, &middle) && middle == wanted) {
      *matchKind = -1;
      return entry;
    }
  }
  return qvi::kRefused;
}

// ---- The cycle plug-in's answers ----------------------------------------------------------------

int32_t qv_cdc_GetProcessDialogFlags(int32_t context, int32_t process) { return DialogFlagsQuery(context, process, 0, 0); }
int32_t qv_cdc_GetOpDialogFlags(int32_t context, int32_t op) { return DialogFlagsQuery(context, 0, op, 0); }
int32_t qv_cdc_GetMenuItemDialogFlags(int32_t context, int32_t entry) { return DialogFlagsQuery(context, 0, 0, entry); }

// This and the getters after it read the flags left by the latest dialog query, whichever of the
// three made it, so the query has to come first.
int32_t qv_cdc_GetDialogUseMacro(void) { return gDialogFlags[kUseMacro]; }
int32_t qv_cdc_GetDialogPeck(void) { return gDialogFlags[kPeck]; }
int32_t qv_cdc_GetDialogClearance(void) { return gDialogFlags[kClearance]; }
int32_t qv_cdc_GetDialogRetract(void) { return gDialogFlags[kRetract]; }
int32_t qv_cdc_GetDialogTap(void) { return gDialogFlags[kTap]; }
int32_t qv_cdc_GetDialogRigidTap(void) { return gDialogFlags[kRigidTap]; }
int32_t qv_cdc_GetDialogPulloff(void) { return gDialogFlags[kPulloff]; }
int32_t qv_cdc_GetDialogDrillUp(void) { return gDialogFlags[kDrillUp]; }
int32_t qv_cdc_GetDialogDwell(void) { return gDialogFlags[kDwell]; }

int32_t qv_cdc_ChangeProcessCustomDrillCycleData(int32_t process, int32_t entry) {
  const auto select = qvi::NamedCallback<SelectProc>("cbCustomDrillCycleSelect");
  if (!select || !qvi::IsProcessNumber(process)) return qvi::kRefused;
  const std::string* macro = nullptr;
  // A positive entry must be a named custom cycle, or the plug-in is not called. Zero or a
  // negative number means no cycle.
  if (entry > 0) {
    macro = EntryMacro(entry);
    if (!macro) return qvi::kUndeliverable;
  }
  // The plug-in keeps (or, without a cycle, drops) the cycle's data with the process.
  const std::string name = macro ? *macro : std::string();
  // The plug-in gets a local copy of the name, so the text does not depend on the list entry while
  // its code runs. No cycle is passed as null, not as an empty name. The plug-in's result is not
  // used: success means only that it was called.
  select(process, macro ? name.c_str() : nullptr);
  return qvi::kOk;
}

int32_t qv_cdc_CreateCustomDrillCycleDataDescriptor(const char* stream, const char* macro) {
  const auto build = qvi::NamedCallback<DescriptorProc>("cbCustomDrillCycleBuildDataDescriptor");
  // Both names go to the plug-in unchecked, and its status is returned as it is.
  return build ? build(stream, macro) : qvi::kRefused;
}

}  // extern "C"

void InstallCustomDrillCycleHooks() {
  // The current hooks are read first and one is replaced, so that those set by others stay in
  // place.
  OpKindHooks kinds = GetOpKindHooks();
  kinds.customCycleMacroName = OpMacroName;
  SetOpKindHooks(kinds);

  SetProcessDrillMacroNameHook([](int16_t n, std::string* name) {
    char macro[qvi::kMacroNameMax];
    // As in OpMacroName, the caller's string changes only on success.
    if (!name || qv_cdc_GetProcessCustomDrillCycleMacroName(n, macro) != 0) return false;
    *name = macro;
    return true;
  });

  // Unlike the operation hooks, this set is built afresh and handed over whole.
  CustomDrillCycleHooks post;
  post.macroName = [](int16_t op, std::string& name) { return OpMacroName(op, &name); };
  post.streamName = [](const std::string& macro, std::string& stream) {
    char text[qvi::kMacroNameMax];
    if (qv_cdc_GetCustomDrillCycleStreamName(macro.c_str(), text) != 0) return false;
    stream = text;
    return true;
  };
  // The plug-in registers the descriptor under the stream's name; 0 is its success.
  post.createDataDescriptor = [](const std::string& stream) {
    char macro[qvi::kMacroNameMax];
    // The post knows only the stream name, so the macro name is recovered from it: "QV_CDC_a.b.c"
    // gives "a.b.c". A name without the prefix fails here and never reaches the plug-in.
    if (qv_cdc_GetCustomDrillCycleMacroName(stream.c_str(), macro) != 0) return false;
    return qv_cdc_CreateCustomDrillCycleDataDescriptor(stream.c_str(), macro) == 0;
  };
  SetCustomDrillCycleHooks(post);
}
