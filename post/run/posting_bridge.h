#pragma once
// The posting bridge: the program's side of the posting dialog. It keeps the part's posting
// defaults (the 'PDef' record), converts them to and from the run's settings, remembers the
// part's post definition and NC file, answers the dialog's callbacks, and gives the plug-in
// interface and the script player the same settings and the same start of a run.
//
// The dialog's form is a window of the dialogs above this layer (ui/dialogs/post_form.h), handed
// down at start-up (SetPostDialogForm). Without one PostDialogIsUp and PostDialogIsActive are
// false and every operation takes its "no dialog" path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "post/run/post_date_time.h"
#include "post/run/posting_settings.h"

// ---- The part's posting defaults --------------------------------------------------------------

// The 50-byte 'PDef' record. Kept in memory in this packed form; stored and read only through
// EncodePostProgram / DecodePostProgram (integers and doubles little-endian, unaligned).
#pragma pack(push, 1)
struct trPostProgram {
  int32_t startProgramNumber = 0;
  int32_t startSequenceNumber = 0;
  int32_t sequenceIncrement = 0;
  uint8_t longhand = 0;  // 0: the program is posted longhand
  uint8_t useComments = 0;
  uint8_t tcOptionalStops = 0;
  int32_t millMultiPartCount = 0;  // 1 or less: one part
  uint8_t workFixtureOffsets = 0;  // 0: equally spaced parts
  uint8_t onePartAllTools = 0;     // 0: one tool on all parts
  uint8_t fullUpBetweenParts = 0;  // 0: at the exit clearance plane
  double repeatOffset[3] = {0.0, 0.0, 0.0};
  uint8_t minimizeLineNumbers = 0;
  uint8_t reserved47 = 0;
  uint8_t reserved48 = 0;
  uint8_t outputInMetric = 0;
};
#pragma pack(pop)
static_assert(sizeof(trPostProgram) == 50);

constexpr size_t kPostProgramSize = 50;
void EncodePostProgram(const trPostProgram& rec, uint8_t out[kPostProgramSize]);
// False (and the record untouched) when fewer than 50 bytes are given.
bool DecodePostProgram(const uint8_t* bytes, size_t size, trPostProgram* rec);

// 'PDef' 0 in an inch part, 1 in a metric part, named "PostDefaults".
int16_t PartPostDefaultsID();
// False when no part is open or it has no record (or a short one).
bool ReadPartPostDefaults(trPostProgram* rec);
// Replaces the stored record; false when no part is open or it has none yet.
bool WritePartPostDefaults(const trPostProgram& rec);
// Adds the record to the part; false when no part is open.
bool CreatePartPostDefaults(const trPostProgram& rec);

// ---- Record and settings ----------------------------------------------------------------------

// Post only the selected operations: kept until the program ends, copied into and out of every
// settings object the bridge reads or writes.
extern bool bPostHasSelectedOpsChecked;

void PartSettingsToDlog(PostingSettings& settings, const trPostProgram& rec);
// Numbers above the 32-bit range are clamped to it (and the clamp logged) rather than cut.
void DlogSettingsToPartSettings(const PostingSettings& settings, trPostProgram& rec);

// The dialog's own stored settings: the settings store's "PostingDialog" key.
std::shared_ptr<PostingSettings> LoadPostDialogSettings();
void SavePostDialogSettings(const PostingSettings& settings);
// The folder the dialog keeps its preferences in (the settings store's folder).
void SetPosDialogPrefsPath();
const std::string& PostDialogPrefsFolder();

// The dialog's settings: while the form is up its own settings object (false); else the stored
// ones with the part's record over them, true when the record was used.
bool GetSettings(std::shared_ptr<PostingSettings>& out);
void SaveSettings(std::shared_ptr<PostingSettings> settings, bool alsoPart);
trPostProgram GetAPIPostSettings();
void SetAPIPostSettings(const trPostProgram& rec);

// ---- Files ------------------------------------------------------------------------------------

// The folder and the file name of the part's file location slot joined with one "/"; empty
// when the part has none.
std::string GetFileLocFilePath(int32_t slot);
// Remembers a path in the part's slot (folder without the trailing "/", then the name).
void RememberFileLoc(int32_t slot, const std::string& path);
void SetPostProcessorFile(const std::string& path);
void SetPostOutputFile(const std::string& path);
void SetUsePostComments(bool on);
void SetUsePostOptionalStopsAtTC(bool on);
std::string GetPostProcessorFile();
std::string GetPostOutputFile();

// ---- Runs from the plug-in interface and scripts ----------------------------------------------

// Starts a run of the post with the NC file; false (and no run) when the post file does not
// exist or the run could not start (what it left is killed). While the form is up the files go
// into its fields and its Post starts the run.
bool StartPostingFromAPI(const std::string& postPath, const std::string& ncPath, bool skipCallBacks);
// The same with the part's remembered post and NC file; while the form is up with the files
// its settings name.
bool StartPostingFromAPI(bool skipCallBacks);

// ---- The dialog -------------------------------------------------------------------------------

// The form, as the dialogs' layer gives it. isUp: the form is open; show opens it or brings it
// forward; close closes it; progress shows a percent (-1 empties the bar); pushLine and
// clearLines keep the output lines; refresh enables its items again (the postability, the
// selected operations, the communication button); runEnded tells it a run is over (completed:
// it ran to its end, else it was stopped or failed); loadSettings shows new settings in its items
// (the part's posting defaults set from outside while it is up).
// While it is up the form is where the choices live: settings hands out its own settings object
// (what its items show); loadPost and setNCFile put a post definition and an NC file in its
// fields, setUseComments and setUseOptionalTCStops its checks; startPosting is its Post (false
// when no run started); forceMultiPartFullUp turns its full-retract choice between parts on;
// setVersion gives it the program's version (major, minor, build); canPrint answers whether its
// Print can print now.
struct PostDialogForm {
  bool (*isUp)() = nullptr;
  void (*show)() = nullptr;
  void (*close)() = nullptr;
  void (*progress)(int32_t percent) = nullptr;
  void (*pushLine)(const char* text) = nullptr;
  void (*clearLines)() = nullptr;
  void (*refresh)() = nullptr;
  void (*runEnded)(bool completed) = nullptr;
  void (*loadSettings)(const PostingSettings& settings) = nullptr;
  std::shared_ptr<PostingSettings> (*settings)() = nullptr;
  void (*loadPost)(const std::string& path) = nullptr;
  void (*setNCFile)(const std::string& path) = nullptr;
  void (*setUseComments)(bool on) = nullptr;
  void (*setUseOptionalTCStops)(bool on) = nullptr;
  bool (*startPosting)() = nullptr;
  void (*forceMultiPartFullUp)() = nullptr;
  void (*setVersion)(int32_t major, int32_t minor, int32_t build) = nullptr;
  bool (*canPrint)() = nullptr;
};
void SetPostDialogForm(const PostDialogForm& form);

bool PostDialogIsUp();
bool PostDialogIsActive();  // up with a run going
void ShowPostDialog();
void ClosePostDialog();  // stops an active run first
// The idle loop's end of a run that went to its end: the form told (the run's release filled
// the bar).
void PostDialogRunEnded();
void TellPostDialogSelectedOpsChanged();
void CheckPostability();
void AllowCommButtonOnPostDialog();
// The print menu's NC item: the form is up and its Print can print.
bool CanPrintPostOutput();
void ForceMutliPartFullRetract();

// The value the progress bar shows for done of total: none when total is 0, 100 past the end,
// else the whole percent.
std::optional<int32_t> PostProgressBarValue(int32_t done, int32_t total);
void SetPostProgressBar(int32_t done, int32_t total);
void ClearPostProgressBar();
void PushPostDialogOutputLine(const char* text);
void ClearPostOutputLines();

// The part data the dialog is given when it opens.
struct CustomPostExtension {
  std::string Title, Extension;
};
struct PostDialogPartData {
  std::string PartFile;
  bool PartIsMetric = false;
  std::string LastUsedNCF, LastUsedPost;
  bool PartSettingsValid = false;
  PostingSettings PartSettings;
  bool SelectedOpsWasChecked = false;
  std::vector<CustomPostExtension> CustomPostExtensions;
};
std::unique_ptr<PostDialogPartData> GetPostDialogPartData();

// ---- The dialog's callbacks -------------------------------------------------------------------

bool PartCanPost();                 // AllowPosting
bool AllowCommButton();             // a usable protocol file exists
int32_t GetSelectedOps();           // GetSelectedOpCount
bool AllowSelectedOps();            // post callbacks of event 7
bool AllowMultiPart();              // post callbacks of event 8
void StartPosting(std::shared_ptr<PostingSettings> settings);
void StopPosting();  // KillPosting of a run going; the form is told
void UpdatePartData(const PostDialogPartData& data);
void SelfClose();

// Hooks the higher layers fill: the communication window, printing, the selected operation
// count, the program's version. Empty: nothing is opened or printed, 0 operations.
// programVersion: the program's version as three integers, 0 when read (none: the form is
// given no version).
struct PostBridgeHooks {
  void (*showCommunication)() = nullptr;
  void (*printOutputFile)(const std::string& path) = nullptr;
  int32_t (*selectedOpCount)() = nullptr;
  int32_t (*programVersion)(int32_t* version3) = nullptr;
};
void SetPostBridgeHooks(const PostBridgeHooks& hooks);
const PostBridgeHooks& GetPostBridgeHooks();
void Print();
void Transfer();

// Forgets the bridge's state (tests and a new run).
void ResetPostingBridge();
