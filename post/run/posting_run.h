#pragma once
// The posting run: its start (checks, output, definition, iterator, pre-load), its stepping in
// time slices on the main thread or to its end, the one repetition a post may ask for, its
// cleanup, and the error guard that catches every error of a run once and reports it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "post/run/post_run_services.h"
#include "post/run/posting_settings.h"

class CErr;
struct RepostException;

// ---- Run state (main thread, one run at a time) ----
extern bool bPostIsProcessing;  // the idle loop steps the run
extern bool bPostDone;          // the run has ended; every step tests it first
extern bool bPostFailed;        // an error of this run was reported (cleared by a first start)
extern bool bSkipCallBacks;     // events 0, 5 and 1 are not sent
extern bool calledEndCallbacks;
extern bool bReposting;      // this is the repeated run
extern bool bTryReposting;   // the run that just ended asked to be repeated
extern bool bChangeCP1Local; // the repeated run flips the local CP1 option
extern bool isBroken;        // debug break
extern bool stepOne;         // debug single step
extern std::shared_ptr<PostingSettings> PostSettings;
extern PostCommentPrefs PostingPreferences;
extern std::string ncf_file_name;
extern bool bSkipUOps;
extern int32_t iPostDebugVersion, iPostDebugPostLineNum, iPostDebugOutputLineNum;
extern std::string szPostDebugOutputLine;

// Holds the operation table in its posting state while it lives: expanded drill operations,
// the local CP1 option flipped for a repeated run, part-changed callbacks suppressed.
class UseExpandedDrillOps {
 public:
  UseExpandedDrillOps();
  ~UseExpandedDrillOps();
  UseExpandedDrillOps(const UseExpandedDrillOps&) = delete;
  UseExpandedDrillOps& operator=(const UseExpandedDrillOps&) = delete;
};
class OverrideLocalCP1 {
 public:
  OverrideLocalCP1();
  ~OverrideLocalCP1();
  OverrideLocalCP1(const OverrideLocalCP1&) = delete;
  OverrideLocalCP1& operator=(const OverrideLocalCP1&) = delete;

 private:
  bool flip_;
};
class SuppressDirtyCBs {
 public:
  SuppressDirtyCBs();
  ~SuppressDirtyCBs();
  SuppressDirtyCBs(const SuppressDirtyCBs&) = delete;
  SuppressDirtyCBs& operator=(const SuppressDirtyCBs&) = delete;
};
class PostReadyState {
  UseExpandedDrillOps expanded_;
  OverrideLocalCP1 cp1_;
  SuppressDirtyCBs dirty_;
};

// Prepares a run; true when it can be stepped (or a plug-in post type already finished it).
bool InitPost(std::shared_ptr<PostingSettings> settings, bool skipCallBacks);
// One slice (or, not time-sliced, the whole run); true while the run goes on.
bool PostProcess(bool timeSliced);
void PostGuts(bool timeSliced);
void PostCleanup();
void KillPosting();

// Runs the action and catches every exception; true when it returned normally.
bool Try(const std::function<void()>& action);
void HandlePostException(const std::string& source, const std::string& title, const std::string& detail);
void HandlePostException(const std::string& text);
// "Fatal post exception (<source>), with post '<post file>'" and the detail, to the script
// error file.
void WriteToScriptErrFile(const std::string& source, const std::string& detail);
// The post error report: title and the run's position, written to the alert log.
void ShowException(const std::string& title, const std::string& detail);
// The text of the report ShowException gives (operations, record, call stack).
std::string ProgErrorInfo();
std::string GetExceptionString(const RepostException& e);
std::string GetPostCallstack();
void TracePostCallstack();

void SetPostDebugBreak();
void ClearPostDebugBreak();
bool IsPostDebugBroken();
void SetPostDebugStepOne();
void ClearPostDebugStepOne();

void InitStandardCallbacks();
void ClearStandardCallbacks();
// Registers the run's accept-all handler of test texts (event 2), once.
void SetTestingCallbacks();

void AddErrorComment(const CErr& err);
void AddErrorComments();
bool TestSelectedOps();
int32_t GetAPIPostIndex();
bool IsAPIPost();
bool ProcessAPIPost();
// ".EPST", ".EPOST", ".POST", ".PST", exactly.
bool extIsPost(const std::string& extension);
void BadOutputFIleMessage(const std::string& fileName);

// Makes the run state as it is at program start (tests).
void ResetPostingRunState();
