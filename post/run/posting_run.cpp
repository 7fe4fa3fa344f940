/*
 * Carries a posting run from its start to its teardown. InitPost checks the settings, clears the
 * way for the NC file and loads what the post needs; PostProcess then steps records through
 * PostGuts until bPostDone is set, and PostCleanup closes the output and releases the rest. These
 * functions share the global flags below, so one run can exist at a time. Errors inside a run
 * travel as exceptions: Try turns them into flags, and HandlePostException chooses where they are
 * reported. A RepostException with code 0 makes PostProcess tear the run down and start it a
 * second time with the local CP1 setting flipped.
 */
#include "post/run/posting_run.h"

#include "post/run/post_compatibility.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr_errors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "services/ticks.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/interp/destinations.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/output/work_offsets.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/named_functions.h"
#include "post/run/posting_bridge.h"
#include "services/qa_log.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"
#include "post/run/run_settings.h"
#include "post/run/pre_load.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "services/version.h"

using namespace Korvanex::PostEngine;

bool bPostIsProcessing = false;
bool bPostFailed = false;
// Means the run is over for whatever reason, success, refusal or error; bPostFailed tells an error
// apart.
bool bPostDone = false;
bool bSkipCallBacks = false;
bool calledEndCallbacks = false;
// True during the second run. bTryReposting is the request for one, set in Try and consumed by
// PostProcess.
bool bReposting = false;
bool bTryReposting = false;
bool bChangeCP1Local = false;
// Stops both loops of PostGuts unless stepOne is set as well. InitPost resets neither flag, so a
// break set before the start holds for the new run.
bool isBroken = false;
bool stepOne = false;
std::shared_ptr<PostingSettings> PostSettings;
PostCommentPrefs PostingPreferences{};
std::string ncf_file_name;
bool bSkipUOps = false;
int32_t iPostDebugVersion = -1, iPostDebugPostLineNum = -1, iPostDebugOutputLineNum = -1;
std::string szPostDebugOutputLine;

namespace {

constexpr int16_t kRunAlerts = 500;      // 'STR#' of the run's alerts
constexpr int16_t kAlertIteratorFailed = 5;
constexpr int16_t kAlertSelectedOps = 33;
constexpr int16_t kAlertLoadFailed = 59;
constexpr int16_t kAlertHeadRotations = 69;
constexpr int16_t kFileTexts = 6;        // 'STR#' of the file messages
constexpr int16_t kTextReplaceStart = 82;
constexpr int16_t kTextReplaceEnd = 83;
constexpr int16_t kTextBadOutputEnd = 143;
constexpr int16_t kUsageCategoryPosting = 12;
constexpr int16_t kDefaultsId = 165;
constexpr size_t kAskBeforeReplaceByte = 2838;  // of the 'EngD' defaults record
constexpr uint32_t kSliceTicks = 200;
constexpr uint32_t kInputCheckTicks = 10;
constexpr int32_t kRecordsBetweenMessages = 1000;
constexpr int16_t kMaxOp = 16000;
constexpr size_t kCallstackNameBuffer = 512;

std::string LocalString(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// "%s %s %s" of a list text, a file name and a second list text.
std::string FileMessage(int16_t first, const std::string& name, int16_t last) {
  return LocalString(kFileTexts, first) + " " + name + " " + LocalString(kFileTexts, last);
}

bool AskBeforeReplacingNcFile() {
  // Without a user defaults file (a posting run outside the program) nothing asks: asking the
  // file that is not there raised an alert of its own at every run onto an existing file.
  if (refnums.userDefaultsRefNum < 1) return false;
  // A handle is a pointer to a pointer, so both levels are tested. The size test then demands at
  // least 2839 bytes before byte 2838 is read; a shorter record counts as "do not ask" and the
  // file is replaced silently.
  Handle h = GetUserDefaultsRes(FourCC("EngD"), kDefaultsId);
  if (!h || !*h) return false;
  if (static_cast<size_t>(GetHandleSize(h)) <= kAskBeforeReplaceByte) return false;
  return (*h)[kAskBeforeReplaceByte] != 0;
}

int32_t AcceptTestText(void*) { return 0; }

// A lathe part's option to post only operations whose tile is selected; the part record does not
// carry it yet.
bool LathePartSelectedOpsOption() { return false; }

// The flag is set before the callbacks go out, so a later PostCleanup does not send them a second
// time.
void SendEndCallbacks(bool withFinished) {
  calledEndCallbacks = true;
  CallPostCallBacks(kPostEvEnding, nullptr, false);
  if (withFinished) CallPostCallBacks(kPostEvFinished, nullptr, false);
}

// The program iterator's replay, unless the run was given a stand-in for it.
int32_t RunInitPostItrData() {
  if (auto fn = GetPostIteratorHooks().InitPostItrData) return fn();
  return InitPostItrData() ? 1 : 0;
}

void RunClearPostItrData() {
  if (auto fn = GetPostIteratorHooks().ClearPostItrData)
    fn();
  else
    ClearPostItrData();
}

bool RunDidPostPIHaveHeadRots() {
  if (auto fn = GetPostIteratorHooks().DidPostPIHaveHeadRots) return fn();
  return DidPostPIHaveHeadRots();
}

}  // namespace

// ---- Posting state guards ----

UseExpandedDrillOps::UseExpandedDrillOps() { SwapExpOps(1); }
UseExpandedDrillOps::~UseExpandedDrillOps() { SwapExpOps(0); }

// The decision is stored in flip_ because Try can clear bReposting and bChangeCP1Local while the
// guard is alive. The destructor therefore toggles back exactly when the constructor toggled,
// whatever the flags say by then.
OverrideLocalCP1::OverrideLocalCP1() : flip_(bReposting && bChangeCP1Local) {
  if (flip_) SetHaasLocalCP1Ex(!GetHaasLocalCP1());
}
OverrideLocalCP1::~OverrideLocalCP1() {
  if (flip_) SetHaasLocalCP1Ex(!GetHaasLocalCP1());
}

SuppressDirtyCBs::SuppressDirtyCBs() { PushSuppressDirtyCallbacks(); }
SuppressDirtyCBs::~SuppressDirtyCBs() { PopSuppressDirtyCallbacks(); }

// ---- Start ----

bool InitPost(std::shared_ptr<PostingSettings> settings, bool skipCallBacks) {
  // A repeated run keeps what the first one reported.
  if (!bReposting) bPostFailed = false;
  // Callbacks stay off until the checks below have passed. If the start is refused before the
  // caller's choice is stored, a following PostCleanup sends no end callbacks for a run that was
  // never announced.
  bSkipCallBacks = true;
  calledEndCallbacks = false;
  PerformanceCounters().clear();
  ClearPostProgressBar();
  // A capture left pending by the run before would take this run's first text.
  ClearStringDestinations();
  if (!settings) return false;
  // Must come before IsAPIPost and ProcessAPIPost, which find the post type through this global.
  PostSettings = settings;
  RecordData(kUsageCategoryPosting, "UsedPostFormat", settings->PostProcessorFile.Extension.c_str());
  PostingPreferences = LoadCommentPrefs();
  if (!bReposting && !IsAPIPost() && !qvi_GetSilent() && !IsScript() && !PostCanBeUsed())
    return false;
  bSkipCallBacks = skipCallBacks;
  // A negative answer from a start callback vetoes the run before any file is touched.
  if (!bSkipCallBacks && CallPostCallBacks(kPostEvStart, nullptr, true) < 0) return false;
  // A plug-in post does its whole job inside this call. InitPost then returns true with bPostDone
  // already set, so the caller sees a run that started and has finished. The checks and the
  // removal of the main output file below are not reached.
  if (ProcessAPIPost()) return true;

  // The main output file: never the definition itself, and an existing one is replaced.
  auto main = settings->OutputFiles.find(1);
  const PostFileInfo out = main == settings->OutputFiles.end() ? PostFileInfo{} : main->second;
  if (out.FullName.empty() || out.FullName == settings->PostProcessorFile.FullName) {
    BadOutputFIleMessage(out.Name);
    bPostDone = true;
    return false;
  }
  // The error code overloads keep filesystem failures from throwing here, outside any Try. A file
  // that is merely absent is no error; ec is set when the path could not be examined.
  std::error_code ec;
  const bool exists = std::filesystem::exists(out.FullName, ec);
  if (ec) {
    BadOutputFIleMessage(out.Name);
    bPostDone = true;
    return false;
  }
  if (exists) {
    if (AskBeforeReplacingNcFile()) {
      const std::string question = FileMessage(kTextReplaceStart, out.Name, kTextReplaceEnd);
      if (!Yes_No_Alert(question.c_str())) {
        bPostDone = true;
        return false;
      }
    }
    if (!std::filesystem::remove(out.FullName, ec) || ec) {
      BadOutputFIleMessage(out.Name);
      bPostDone = true;
      return false;
    }
  }
  ncf_file_name = out.Name;
  PostFiles().Init(out.Folder, ncf_file_name);

  InitStandardCallbacks();
  iPostDebugVersion = iPostDebugPostLineNum = iPostDebugOutputLineNum = -1;
  szPostDebugOutputLine.clear();
  // The refusals above set the flag to true; from here on a true value means that loading or
  // stepping ended the run.
  bPostDone = false;

  // NewMain reports failure by throwing, and Try has then already shown or logged the error, so no
  // further alert is raised.
  if (!Try([] { PostFiles().NewMain(ncf_file_name); })) {
    bPostDone = true;
    return false;
  }
  OpenNcTape();
  // Two failures meet in bPostDone: a 0 result sets it here, and an exception sets it inside Try.
  // The single test below covers both.
  Try([] {
    if (InitGlobalVars() == 0) bPostDone = true;
  });
  if (bPostDone) {
    CloseNcTape();
    OK_Alert(kRunAlerts, kAlertLoadFailed);
    return false;
  }
  const auto& def = PostFormPtr();
  bSkipUOps = def->isBUOpPost ? true : !def->formInfo.uOps;

  if (IsScript()) CallTriggerClearanceRecalc(1);
  CallAutoCalcClearances();

  CreateExpOps();
  // Held in an optional so that the failure path can keep it through the whole teardown and
  // release it last. Later slices create their own in PostGuts.
  std::optional<PostReadyState> ready;
  ready.emplace();
  SetTestingCallbacks();
  // A warning only: the run goes on without a selected operation.
  if (settings->SelectedOps && !TestSelectedOps()) OK_Alert(kRunAlerts, kAlertSelectedOps);
  SetUp5ASEmulation();
  SetUpTMSEmulation();
  // The replay of the flows comes next: the bar shows the run has begun.
  SetPostProgressBar(1, 100);

  // A failed replay does not return at once. It skips the preload and falls through to the common
  // teardown at the end, which undoes what has been set up by now.
  bool ok = RunInitPostItrData() != 0;
  if (!ok) OK_Alert(kRunAlerts, kAlertIteratorFailed);
  if (RunDidPostPIHaveHeadRots() && ExitCPMillMultiPart()) {
    OK_Alert(kRunAlerts, kAlertHeadRotations);
    ForceMillMultiPartFullRetract();
  }
  if (ok) {
    // Stays false when PreLoadClfile throws, so an exception and a false result take the same
    // failure path.
    bool loaded = false;
    Try([&loaded] { loaded = PreLoadClfile(); });
    ok = loaded;
  }
  if (!bPostDone && ok) {
    AddErrorComments();
    PreProcessOpList();
    InitProg();
    // The work offsets are numbered last, once the operation list and the program are set up;
    // a post error there ends the run like any other.
    if (Try([] { BuildWFOs(); })) {
      ready.reset();
      return true;
    }
  }
  // Reached when the replay, the preload or the work offsets failed. Only the ending event is
  // sent, not the finished one.
  SendEndCallbacks(false);
  DeInitGlobalVars();
  CloseNcTape();
  RunClearPostItrData();
  ready.reset();
  return false;
}

// ---- Stepping ----

void PostGuts(bool timeSliced) {
  Try([timeSliced] {
    PostReadyState ready;
    const uint32_t start = timeSliced ? CurrentTicks() : 0;
    const uint32_t sliceEnd = start + kSliceTicks;
    uint32_t nextCheck = start + kInputCheckTicks;
    if (!timeSliced) {
      int32_t count = 0;
      // The run to completion steps in batches up to the message point; the batch stops where
      // the loop below would.
      for (;;) {
        // Asks only for what is left of the batch: after 400 records the next request is for 600.
        // At 1000 the count returns to 0, since the next request would otherwise be for 0 records.
        count += ProcessRecords(kRecordsBetweenMessages - count);
        if (bPostDone || (isBroken && !stepOne)) break;
        // The run to completion would let the dialog's message loop run here; the headless
        // program has none.
        if (count >= kRecordsBetweenMessages) count = 0;
      }
      return;
    }
    for (;;) {
      if (isBroken && !stepOne) break;
      ProcessFile();
      if (bPostDone) break;
      const uint32_t now = CurrentTicks();
      if (now > sliceEnd) break;
      if (now > nextCheck) {
        EventRecord ev{};
        if (EventAvail(everyEvent, &ev)) break;
        nextCheck = now + kInputCheckTicks;
      }
    }
  });
}

// True while there is more to do. When it returns false the final PostCleanup is still left to the
// caller.
bool PostProcess(bool timeSliced) {
  if (bPostDone) return false;
  PostGuts(timeSliced);
  if (bPostDone && bTryReposting) {
    bTryReposting = false;
    // Must be set before PostCleanup, which then keeps PostSettings for the second start and
    // leaves out the finished event.
    bReposting = true;
    PostCleanup();
    // InitPost overwrites bSkipCallBacks with true at its start; passing it by value preserves the
    // first run's choice.
    const bool started = InitPost(PostSettings, bSkipCallBacks);
    if (started && !bPostDone)
      PostGuts(timeSliced);
    else if (!bPostDone)
      bPostDone = true;  // a repeated start that failed after loading: the run ends as failed
  }
  if (bPostDone) {
    // Cleared only once the run is over, because OverrideLocalCP1 needs both flags throughout the
    // second run.
    bChangeCP1Local = false;
    bReposting = false;
  }
  return !bPostDone;
}

// ---- End ----

void PostCleanup() {
  ResetSuppressDirtyCallbacks();
  SendAnonCommandData();
  SwapExpOps(1);
  // A write that fails while the last lines go out is reported as the run's error.
  Try([] {
    ClosePost(bPostDone);
    CloseNcTape();
  });
  DeInitGlobalVars();
  RunClearPostItrData();
  // A run stopped halfway, with bPostDone still false, sends no end events. A failure while
  // closing the output sets bPostDone in Try, and the events then go out.
  if (bPostDone && !bSkipCallBacks && !calledEndCallbacks) SendEndCallbacks(!bReposting);
  ClearStandardCallbacks();
  PostFiles().Cleanup();
  SwapExpOps(0);
  KillExpOps();
  if (!bReposting) PostSettings.reset();
}

void KillPosting() {
  bPostIsProcessing = false;
  PostCleanup();
}

// ---- Errors ----

bool Try(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const RepostException& e) {
    if (!bReposting) {
      bPostDone = true;
      if (e.code == 0) {
        bChangeCP1Local = true;
        bTryReposting = true;
      }
    } else {
      const std::string text = GetExceptionString(e);
      HandlePostException("Post", text, text);
      bChangeCP1Local = false;
      bTryReposting = false;
      bReposting = false;
    }
  } catch (const std::exception& e) {
    HandlePostException("std", "std::exception", e.what());
  } catch (const CPostException& e) {
    HandlePostException("System", e.message, e.FullText());
  } catch (...) {
    HandlePostException("Unknown", "Unknown Exception", "Unknown Exception");
  }
  return false;
}

// Exactly one channel gets the error: the script error file in silent or script runs, else the
// error callbacks if registered, else a message window. bPostFailed is set first, so a callback
// can already read it.
void HandlePostException(const std::string& source, const std::string& title, const std::string& detail) {
  bPostFailed = true;
  if (qvi_GetSilent() || IsScript())
    WriteToScriptErrFile(source, detail);
  else if (HavePostCallBacks(kPostEvError))
    CallPostCallBacks(kPostEvError, nullptr, false);
  else
    ShowException(title, detail);
  bPostDone = true;
}

void HandlePostException(const std::string& text) { HandlePostException("Unknown", text, text); }

void WriteToScriptErrFile(const std::string& source, const std::string& detail) {
  const std::string entry =
      "Fatal post exception (" + source + "), with post '" + post_file_name + "'\n" + detail;
  WriteToScriptErrFile(entry.c_str());
}

std::string ProgErrorInfo() {
  const PostBuiltinState& s = BuiltinState();
  std::string info = "Current Op: " + std::to_string(s.iGlobalOp.first.op) +
                     "\r\nEffective Op: " + std::to_string(s.iWhichOp.first.op);
  const ProgCommand* cur = GetCurrentCommandRecord();
  if (!cur) return info + "\r\nCommand State: Post Init";
  const std::string offset = std::to_string(cur->offset);
  // When the current record is the calling command itself, one name is enough. Otherwise the
  // record is an argument being worked on, and both are listed. Before the first record there is
  // neither, and the text ends at "Post Init" without a call stack.
  if (cur->command == CurrentCallingCommandID()) {
    info += std::string("\r\nCalling Command: ") + CurrentCommandTypeName() + ":" +
            std::to_string(cur->command) + "\r\nOffset: " + offset;
  } else {
    info += std::string("\r\nCalling Command: ") + CurrentCallingCommandTypeName() + ":" +
            std::to_string(CurrentCallingCommandID()) + "\r\nCurrent Argument: " +
            CurrentCommandTypeName() + ":" + std::to_string(cur->command) + "\r\nOffset: " + offset +
            "\r\n";
  }
  return info + GetPostCallstack();
}

void ShowException(const std::string& title, const std::string& detail) {
  // The error window's fields, one labelled line each, under the title.
  std::string text = ProgErrorInfo() + "\r\n" + detail;
  if (const auto& def = PostFormPtr()) {
    const ContactInfo& c = def->formInfo.contact;
    if (!c.CompanyName.empty()) text += "\r\nDeveloper: " + c.CompanyName;
    if (!c.ContactAddress.empty()) text += "\r\nContact: " + c.ContactAddress;
  }
  if (!post_file_name.empty()) text += "\r\nPost: " + post_file_name;
  text += std::string("\r\nVersion: ") + KvProductVersion();
  OSKMessageBox(nullptr, text.c_str(), title.c_str(), kMBOk);
}

std::string GetExceptionString(const RepostException& e) {
  return e.code == 0 ? "Post calls SetCP1Local multiple times with different values, this is not supported"
                     : "Unknown Exception";
}

std::string GetPostCallstack() {
  std::string text = "\r\nPost Prog Call-stack:\r\n";
  // Names are cut to 511 characters, the buffer size less one.
  for (const std::string& name : ProgCallstack())
    text += name.substr(0, kCallstackNameBuffer - 1) + "\r\n";
  return text;
}

void TracePostCallstack() {
  std::string text = "Prog Callstack\n";
  for (const std::string& name : ProgCallstack()) text += name + "\n";
  text += "Current Command Index\n";
  const PostProgFunctionPtr frame = GetCurFrameRef();
  text += std::to_string(frame ? frame->recordIndex : -1) + "\n";
  std::fputs(text.c_str(), stderr);
}

// ---- Debug switches ----

void SetPostDebugBreak() { isBroken = true; }
void ClearPostDebugBreak() { isBroken = false; }
bool IsPostDebugBroken() { return isBroken; }
void SetPostDebugStepOne() { stepOne = true; }
void ClearPostDebugStepOne() { stepOne = false; }

// ---- Standard callbacks ----

void InitStandardCallbacks() { AddCustomPostCommand("NextOpWithSC", &NextOpWithSC); }
void ClearStandardCallbacks() { RemoveCustomPostCommand("NextOpWithSC"); }

void SetTestingCallbacks() {
  // Lives as long as the process, so later runs do not add the callback again. A refused
  // registration leaves it false and is tried again at the next start.
  static bool registered = false;
  if (registered) return;
  registered = AddPostCallBack(kPostEvTestText, &AcceptTestText);
}

// ---- Error comments ----

void AddErrorComment(const CErr& err) {
  for (const std::string& line : ErrorReportLines(err)) {
    Add(line, false);
    C_EOL(true);
  }
}

void AddErrorComments() {
  if (auto fn = GetPostIteratorHooks().GetPostProgItrErrors) {
    const CErrList* errors = fn();
    if (!errors) return;
    for (int32_t i = 0; i < errors->count(); ++i) AddErrorComment((*errors)[i]);
    return;
  }
  for (const std::shared_ptr<CErr>& err : GetPostProgItrErrors())
    if (err) AddErrorComment(*err);
}

// ---- Selected operations and plug-in post types ----

bool TestSelectedOps() {
  // True also when the question does not apply: no lathe part, or its option is off.
  if (!LathePart() || !LathePartSelectedOpsOption()) return true;
  for (int32_t n = 1; n <= kMaxOp; ++n) {
    const auto op = static_cast<int16_t>(n);
    if (GetOpStatus(op) == 2 && ValidOp(op) && IsOpTileSelected(op)) return true;
  }
  return false;
}

// Gives -1 without settings, file name or extension. One leading dot is dropped before the lookup,
// so ".abc" is searched as "abc" and a lone "." gives -1. After PostCleanup has released the
// settings the answer is -1 too.
int32_t GetAPIPostIndex() {
  if (!PostSettings) return -1;
  std::string ext = PostSettings->PostProcessorFile.Extension;
  if (PostSettings->PostProcessorFile.FullName.empty() || ext.empty()) return -1;
  if (ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return -1;
  return GetCustomPostIndexFromExt(ext.c_str());
}

bool IsAPIPost() { return GetAPIPostIndex() >= 0; }

// True means the post was a plug-in type and has been dealt with, even if its function failed. An
// entry without a function counts as result 0. After a nonzero result no end events are sent here,
// and calledEndCallbacks stays false, so a following PostCleanup sends them.
bool ProcessAPIPost() {
  const int32_t index = GetAPIPostIndex();
  if (index < 0 || index >= CountCustomPostTypes()) return false;
  const trCustomPostEntry* entry = GetCustomPostEntry(index);
  int32_t result = 0;
  if (entry && entry->proc) {
    auto out = PostSettings->OutputFiles.find(1);
    const std::string outPath = out == PostSettings->OutputFiles.end() ? std::string() : out->second.FullName;
    result = entry->proc(PostSettings->PostProcessorFile.FullName.c_str(), outPath.c_str());
  }
  if (!bSkipCallBacks && result == 0) SendEndCallbacks(true);
  bPostDone = true;
  return true;
}

// Exact comparison with the dot and in capitals: ".POST" matches, ".post" and "POST" do not.
bool extIsPost(const std::string& extension) {
  return extension == ".EPST" || extension == ".EPOST" || extension == ".POST" || extension == ".PST";
}

void BadOutputFIleMessage(const std::string& fileName) {
  const std::string text = FileMessage(kTextReplaceStart, fileName, kTextBadOutputEnd);
  OK_Alert(text.c_str());
}

// Resets variables only. It closes no file and sends no event, so a run still going has to pass
// through PostCleanup first, while PostSettings and the flags it reads are intact.
void ResetPostingRunState() {
  bPostIsProcessing = bPostDone = bSkipCallBacks = calledEndCallbacks = false;
  bPostFailed = false;
  bReposting = bTryReposting = bChangeCP1Local = isBroken = stepOne = false;
  PostSettings.reset();
  PostingPreferences = PostCommentPrefs{};
  ncf_file_name.clear();
  bSkipUOps = false;
  iPostDebugVersion = iPostDebugPostLineNum = iPostDebugOutputLineNum = -1;
  szPostDebugOutputLine.clear();
  post_file_name.clear();
}
