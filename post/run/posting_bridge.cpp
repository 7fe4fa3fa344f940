/*
 * Joins the posting dialog, the plug-in interface and scripts to the posting run, and keeps the
 * posting settings. The settings live in two places: the user's stored dialog settings and a
 * fixed-size record in the open part, which wins where both have a value. GetSettings merges them,
 * or returns the open form's own object, and the setters and run starters build on it. The form
 * and other outside services are reached through function tables, whose entries are tested before
 * use because any may be empty. Starts go through InitPost, with KillPosting cleaning up a failed
 * one, and bPostIsProcessing marks a run in progress.
 */
#include "post/run/posting_bridge.h"

#include <cstring>
#include <filesystem>
#include <limits>

#include "document/operations.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "post/output/post_output.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_run.h"
#include "post/transfer/protocol_table.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/run_mode.h"

// The selected-operations choice is kept neither in the part's record nor in the stored settings,
// only here. Converting settings to a record and saving the dialog settings both overwrite it, so
// a caller that merely wants a record must restore it, as GetAPIPostSettings does.
bool bPostHasSelectedOpsChecked = false;

namespace {

PostBridgeHooks gHooks;
std::string gPrefsFolder;
PostDialogForm gForm;
// Set while ClosePostDialog works, so that a nested call returns at once.
bool gClosingPostDialog = false;

constexpr ResType kPDef = FourCC("PDef");
constexpr const char* kPostDefaultsName = "PostDefaults";
constexpr const char* kDialogKey = "Software\\Marsk\\Korvanex\\PostingDialog";

// ---- Little-endian field codecs ----
void PutU32(uint8_t* p, uint32_t v) {
  // Writing byte by byte keeps the record the same on any host and allows unaligned offsets such
  // as 15. The value 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}
void PutF64(uint8_t* p, double d) {
  uint64_t v;
  // The bits are copied, not converted, so the double comes back exactly; GetF64 reverses the
  // steps.
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
double GetF64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Reference numbers below 1 mean that no part is open; the record functions then fail without
// touching anything.
bool PartOpen() { return refnums.docRefNum >= 1; }

// The 64-bit numbers of the settings go into 32-bit fields: a value past the range is clamped.
int32_t ClampedNumber(uint64_t value, const char* what) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (value > kMax) {
    KvLogInfo("posting defaults: %s %llu is past the 32-bit range, stored as %llu", what,
              static_cast<unsigned long long>(value), static_cast<unsigned long long>(kMax));
    value = kMax;
  }
  // The field is signed but carries the unsigned bits: 3000000000 is stored as -1294967296, and
  // 5000000000 is first clamped to 4294967295 and stored as -1. PartSettingsToDlog casts back to
  // unsigned to recover the number.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string SettingsString(const char* name, const char* fallback = "") {
  return SettingsReadString(kDialogKey, name, fallback);
}
bool SettingsBool(const char* name, bool fallback) { return SettingsReadInt(kDialogKey, name, fallback ? 1 : 0) != 0; }
// These numbers are stored as decimal text to keep their 64 bits. The text counts only when it
// parses to its end, so 12x gives the fallback; a leading minus is refused because strtoull would
// wrap it into a huge number.
uint64_t SettingsU64(const char* name, uint64_t fallback) {
  const std::string text = SettingsString(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  return (end && *end == '\0' && text[0] != '-') ? uint64_t(v) : fallback;
}
double SettingsDouble(const char* name, double fallback) {
  const std::string text = SettingsString(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return (end && *end == '\0') ? v : fallback;
}
void WriteDouble(const char* name, double v) {
  char buf[64];
  // Seventeen significant digits are enough for a double to read back as exactly the same value.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  SettingsWriteString(kDialogKey, name, buf);
}

// The folder of a path without its trailing "/", and its file name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  folder = path.substr(0, slash);
  name = path.substr(slash + 1);
  // For /a.nc the part before the slash is empty, which would look like a path with no folder; the
  // root is named instead.
  if (folder.empty()) folder = "/";
}

// Updates the part's record, or adds one when there is none to update. The conversion also sets
// bPostHasSelectedOpsChecked from the settings.
void WriteRecordToPart(const PostingSettings& settings) {
  trPostProgram rec{};
  DlogSettingsToPartSettings(settings, rec);
  if (!WritePartPostDefaults(rec)) CreatePartPostDefaults(rec);
}

// Output files are keyed by number and the main one has key 1; null when the settings name none.
const PostFileInfo* MainOutput(const PostingSettings& s) {
  auto it = s.OutputFiles.find(1);
  return it == s.OutputFiles.end() ? nullptr : &it->second;
}

// The open form's own settings object; none while it is closed.
std::shared_ptr<PostingSettings> FormSettings() {
  // A null result means either that the form is closed or that it offers no settings; callers then
  // fall back to stored values.
  if (!gForm.settings || !PostDialogIsUp()) return nullptr;
  return gForm.settings();
}

// The open form posts what its fields show, with its own checks (its Post).
bool PostThroughForm(const std::string& post, const std::string& nc) {
  if (gForm.loadPost) gForm.loadPost(post);
  if (gForm.setNCFile) gForm.setNCFile(nc);
  // Called without a test, unlike the two optional entries above: callers must have checked that
  // startPosting is set.
  return gForm.startPosting();
}

// Takes over the settings. When InitPost fails, KillPosting clears what it had begun, so the
// caller has only the result to look at.
bool StartRun(std::shared_ptr<PostingSettings> settings, bool skipCallBacks) {
  if (!InitPost(std::move(settings), skipCallBacks)) {
    KillPosting();
    return false;
  }
  // No dialog is up to start the time slices: the start sets the run flag as the dialog's
  // start callback would, and the idle loop steps the run.
  bPostIsProcessing = true;
  return true;
}

}  // namespace

// ---- Record ----

void EncodePostProgram(const trPostProgram& rec, uint8_t out[kPostProgramSize]) {
  // Clears the buffer first, so a byte that no field below covers is a defined zero.
  std::memset(out, 0, kPostProgramSize);
  PutU32(out + 0, uint32_t(rec.startProgramNumber));
  PutU32(out + 4, uint32_t(rec.startSequenceNumber));
  PutU32(out + 8, uint32_t(rec.sequenceIncrement));
  out[12] = rec.longhand;
  out[13] = rec.useComments;
  out[14] = rec.tcOptionalStops;
  PutU32(out + 15, uint32_t(rec.millMultiPartCount));
  out[19] = rec.workFixtureOffsets;
  out[20] = rec.onePartAllTools;
  out[21] = rec.fullUpBetweenParts;
  // The three doubles start at 22, 30 and 38 and end at byte 45, right before the next flag at 46.
  // Moving any field changes the layout stored in parts, and DecodePostProgram must match it
  // offset for offset.
  for (int i = 0; i < 3; ++i) PutF64(out + 22 + 8 * i, rec.repeatOffset[i]);
  out[46] = rec.minimizeLineNumbers;
  out[47] = rec.reserved47;
  out[48] = rec.reserved48;
  out[49] = rec.outputInMetric;
}

bool DecodePostProgram(const uint8_t* bytes, size_t size, trPostProgram* rec) {
  // A longer record is accepted and its tail ignored; a shorter one is refused. The fields go into
  // a local copy first, so on failure the caller's record keeps its values.
  if (!bytes || !rec || size < kPostProgramSize) return false;
  trPostProgram r;
  r.startProgramNumber = int32_t(GetU32(bytes + 0));
  r.startSequenceNumber = int32_t(GetU32(bytes + 4));
  r.sequenceIncrement = int32_t(GetU32(bytes + 8));
  r.longhand = bytes[12];
  r.useComments = bytes[13];
  r.tcOptionalStops = bytes[14];
  r.millMultiPartCount = int32_t(GetU32(bytes + 15));
  r.workFixtureOffsets = bytes[19];
  r.onePartAllTools = bytes[20];
  r.fullUpBetweenParts = bytes[21];
  for (int i = 0; i < 3; ++i) r.repeatOffset[i] = GetF64(bytes + 22 + 8 * i);
  r.minimizeLineNumbers = bytes[46];
  r.reserved47 = bytes[47];
  r.reserved48 = bytes[48];
  r.outputInMetric = bytes[49];
  *rec = r;
  return true;
}

// Inch and metric parts use separate records, 0 and 1. After a change of the part's units the
// other record is looked up, and the one for the old units stays as it was.
int16_t PartPostDefaultsID() { return PartUnitsInches() ? 0 : 1; }

bool ReadPartPostDefaults(trPostProgram* rec) {
  if (!PartOpen()) return false;
  Handle h = nullptr;
  // The handle and the block it points to are both tested, since a resource can be found without
  // its data in memory.
  if (GetResFromFile(refnums.docRefNum, kPDef, PartPostDefaultsID(), true, &h) != noErr || !h || !*h) return false;
  return DecodePostProgram(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), rec);
}

bool WritePartPostDefaults(const trPostProgram& rec) {
  if (!PartOpen()) return false;
  Handle h = nullptr;
  if (GetResFromFile(refnums.docRefNum, kPDef, PartPostDefaultsID(), true, &h) != noErr || !h) return false;
  // A record of another length is resized before encoding, because EncodePostProgram writes the
  // full size whatever the block can hold.
  if (GetHandleSize(h) != Size(kPostProgramSize)) {
    SetHandleSize(h, Size(kPostProgramSize));
    if (MemError() != noErr) return false;
  }
  EncodePostProgram(rec, reinterpret_cast<uint8_t*>(*h));
  // The bytes were changed in memory only; this marks the resource to be written out, and the next
  // call marks the part as changed.
  ChangedResource(h);
  SetPartChanged(true);
  return true;
}

bool CreatePartPostDefaults(const trPostProgram& rec) {
  if (!PartOpen()) return false;
  Handle h = NewHandleClear(Size(kPostProgramSize));
  if (!h) return false;
  EncodePostProgram(rec, reinterpret_cast<uint8_t*>(*h));
  if (AddResToFile(h, refnums.docRefNum, kPDef, PartPostDefaultsID(), kPostDefaultsName) != noErr) {
    // The handle is released only on failure. Once added, it belongs to the part's resource file
    // and must not be disposed of here.
    DisposeHandle(h);
    return false;
  }
  SetPartChanged(true);
  return true;
}

// ---- Record and settings ----

void PartSettingsToDlog(PostingSettings& s, const trPostProgram& rec) {
  // The cast to unsigned comes before the widening to 64 bits: a stored -1 becomes 4294967295 and
  // is not sign-extended into a far larger number.
  s.StartingProgramNumber = uint32_t(rec.startProgramNumber);
  s.StartingSequenceNumber = uint32_t(rec.startSequenceNumber);
  s.SequenceIncrement = uint32_t(rec.sequenceIncrement);
  s.UseComments = rec.useComments != 0;
  s.TCOptionalStops = rec.tcOptionalStops != 0;
  s.MillMultiPartCount = rec.millMultiPartCount;
  // The record holds these choices as flags and the settings as 1 or 2: a non-zero flag gives 1,
  // zero gives 2. DlogSettingsToPartSettings reverses this.
  s.MillMultiPartOptions.OutputStyle = rec.workFixtureOffsets != 0 ? 1 : 2;
  s.MillMultiPartOptions.ToolPartScope = rec.onePartAllTools != 0 ? 1 : 2;
  s.MillMultiPartOptions.InterPartTraversalPlane = rec.fullUpBetweenParts != 0 ? 1 : 2;
  for (int i = 0; i < 3; ++i) s.MillMultiPartOptions.RepeatOffset[i] = rec.repeatOffset[i];
  // The record knows only on and off. Modes 1 and 2 are both stored as 1, so mode 1 comes back as
  // 2 after a trip through the part.
  s.LonghandMode = rec.longhand != 0 ? 2 : 0;
  s.MinimizeLineNumbers = rec.minimizeLineNumbers != 0;
  s.SelectedOps = bPostHasSelectedOpsChecked;
  s.OutputInMetric = rec.outputInMetric != 0;
}

void DlogSettingsToPartSettings(const PostingSettings& s, trPostProgram& rec) {
  rec.startProgramNumber = ClampedNumber(s.StartingProgramNumber, "starting program number");
  rec.startSequenceNumber = ClampedNumber(s.StartingSequenceNumber, "starting sequence number");
  rec.sequenceIncrement = ClampedNumber(s.SequenceIncrement, "sequence increment");
  rec.useComments = s.UseComments ? 1 : 0;
  rec.tcOptionalStops = s.TCOptionalStops ? 1 : 0;
  rec.millMultiPartCount = s.MillMultiPartCount;
  rec.workFixtureOffsets = s.MillMultiPartOptions.OutputStyle == 1 ? 1 : 0;
  // Tested the other way round from its neighbours, which matters for values other than 1 and 2: a
  // scope of 0 sets this flag and reads back as 1, while an output style of 0 clears its flag and
  // reads back as 2.
  rec.onePartAllTools = s.MillMultiPartOptions.ToolPartScope == 2 ? 0 : 1;
  rec.fullUpBetweenParts = s.MillMultiPartOptions.InterPartTraversalPlane == 1 ? 1 : 0;
  for (int i = 0; i < 3; ++i) rec.repeatOffset[i] = s.MillMultiPartOptions.RepeatOffset[i];
  rec.longhand = s.LonghandMode == 0 ? 0 : 1;
  rec.minimizeLineNumbers = s.MinimizeLineNumbers ? 1 : 0;
  rec.outputInMetric = s.OutputInMetric ? 1 : 0;
  // The second reserved byte is left as the caller has it, so callers start from a zeroed record.
  rec.reserved47 = 0;
  bPostHasSelectedOpsChecked = s.SelectedOps;
}

// ---- The dialog's stored settings ----

std::shared_ptr<PostingSettings> LoadPostDialogSettings() {
  // The defaults of a new settings object serve as the fallback for each number and switch that
  // has no stored value.
  auto s = std::make_shared<PostingSettings>();
  const std::string post = SettingsString("PostProcessorFile");
  if (!post.empty()) s->PostProcessorFile = PostFileInfo::FromPath(post);
  const std::string out = SettingsString("OutputFile");
  if (!out.empty()) s->OutputFiles[1] = PostFileInfo::FromPath(out);
  s->StartingProgramNumber = SettingsU64("StartingProgramNumber", s->StartingProgramNumber);
  s->StartingSequenceNumber = SettingsU64("StartingSequenceNumber", s->StartingSequenceNumber);
  s->SequenceIncrement = SettingsU64("SequenceIncrement", s->SequenceIncrement);
  s->UseComments = SettingsBool("UseComments", s->UseComments);
  s->TCOptionalStops = SettingsBool("TCOptionalStops", s->TCOptionalStops);
  s->MinimizeLineNumbers = SettingsBool("MinimizeLineNumbers", s->MinimizeLineNumbers);
  s->OutputInMetric = SettingsBool("OutputInMetric", s->OutputInMetric);
  s->ShowTextSidebar = SettingsBool("ShowTextSidebar", s->ShowTextSidebar);
  s->MillMultiPartCount = SettingsReadInt(kDialogKey, "MillMultiPartCount", s->MillMultiPartCount);
  auto& mp = s->MillMultiPartOptions;
  mp.OutputStyle = SettingsReadInt(kDialogKey, "OutputStyle", mp.OutputStyle);
  mp.ToolPartScope = SettingsReadInt(kDialogKey, "ToolPartScope", mp.ToolPartScope);
  mp.InterPartTraversalPlane = SettingsReadInt(kDialogKey, "InterPartTraversalPlane", mp.InterPartTraversalPlane);
  mp.RepeatOffset[0] = SettingsDouble("RepeatOffsetX", mp.RepeatOffset[0]);
  mp.RepeatOffset[1] = SettingsDouble("RepeatOffsetY", mp.RepeatOffset[1]);
  mp.RepeatOffset[2] = SettingsDouble("RepeatOffsetZ", mp.RepeatOffset[2]);
  s->LonghandMode = SettingsReadInt(kDialogKey, "LonghandMode", s->LonghandMode);
  s->LastPostedFormFile = SettingsString("LastPostedFormFile");
  s->LastPostedOutputFile = SettingsString("LastPostedOutputFile");
  // Taken from the running program, not from the store, so the choice does not outlive it.
  s->SelectedOps = bPostHasSelectedOpsChecked;
  return s;
}

void SavePostDialogSettings(const PostingSettings& s) {
  SettingsWriteString(kDialogKey, "PostProcessorFile", s.PostProcessorFile.FullName.c_str());
  const PostFileInfo* out = MainOutput(s);
  // Only output 1 is kept. With no main output an empty string is written, which replaces the
  // earlier name and which LoadPostDialogSettings reads as no file.
  SettingsWriteString(kDialogKey, "OutputFile", out ? out->FullName.c_str() : "");
  SettingsWriteString(kDialogKey, "StartingProgramNumber", std::to_string(s.StartingProgramNumber).c_str());
  SettingsWriteString(kDialogKey, "StartingSequenceNumber", std::to_string(s.StartingSequenceNumber).c_str());
  SettingsWriteString(kDialogKey, "SequenceIncrement", std::to_string(s.SequenceIncrement).c_str());
  SettingsWriteInt(kDialogKey, "UseComments", s.UseComments);
  SettingsWriteInt(kDialogKey, "TCOptionalStops", s.TCOptionalStops);
  SettingsWriteInt(kDialogKey, "MinimizeLineNumbers", s.MinimizeLineNumbers);
  SettingsWriteInt(kDialogKey, "OutputInMetric", s.OutputInMetric);
  SettingsWriteInt(kDialogKey, "ShowTextSidebar", s.ShowTextSidebar);
  SettingsWriteInt(kDialogKey, "MillMultiPartCount", s.MillMultiPartCount);
  SettingsWriteInt(kDialogKey, "OutputStyle", s.MillMultiPartOptions.OutputStyle);
  SettingsWriteInt(kDialogKey, "ToolPartScope", s.MillMultiPartOptions.ToolPartScope);
  SettingsWriteInt(kDialogKey, "InterPartTraversalPlane", s.MillMultiPartOptions.InterPartTraversalPlane);
  WriteDouble("RepeatOffsetX", s.MillMultiPartOptions.RepeatOffset[0]);
  WriteDouble("RepeatOffsetY", s.MillMultiPartOptions.RepeatOffset[1]);
  WriteDouble("RepeatOffsetZ", s.MillMultiPartOptions.RepeatOffset[2]);
  SettingsWriteInt(kDialogKey, "LonghandMode", s.LonghandMode);
  SettingsWriteString(kDialogKey, "LastPostedFormFile", s.LastPostedFormFile.c_str());
  SettingsWriteString(kDialogKey, "LastPostedOutputFile", s.LastPostedOutputFile.c_str());
  bPostHasSelectedOpsChecked = s.SelectedOps;
}

// The folder keeps its trailing slash, unlike the one SplitPath gives, so a file name can be
// appended directly; without a slash in the path it is empty.
void SetPosDialogPrefsPath() {
  const std::string file = SettingsFilePath();
  const size_t slash = file.rfind('/');
  gPrefsFolder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}
const std::string& PostDialogPrefsFolder() { return gPrefsFolder; }

// True only when the values came from the part's record. Callers pass the result on to
// SaveSettings, so a change goes back to the part only if the part already had a record. With the
// form open, out is the form's own object and the result is false.
bool GetSettings(std::shared_ptr<PostingSettings>& out) {
  if (std::shared_ptr<PostingSettings> own = FormSettings()) {
    out = std::move(own);
    return false;
  }
  out = LoadPostDialogSettings();
  trPostProgram rec{};
  const bool fromPart = ReadPartPostDefaults(&rec);
  // The record is laid over the stored settings. What it has no field for, such as the file names
  // and the side bar switch, keeps its stored value.
  if (fromPart) PartSettingsToDlog(*out, rec);
  out->SelectedOps = bPostHasSelectedOpsChecked;
  return fromPart;
}

void SaveSettings(std::shared_ptr<PostingSettings> settings, bool alsoPart) {
  if (!settings) return;
  SavePostDialogSettings(*settings);
  if (alsoPart) WriteRecordToPart(*settings);
}

trPostProgram GetAPIPostSettings() {
  SetPosDialogPrefsPath();
  std::shared_ptr<PostingSettings> s;
  GetSettings(s);
  trPostProgram rec{};
  // The conversion below overwrites the flag from the settings, which may be the open form's.
  // Saving and restoring it keeps this a pure read for the caller.
  const bool selected = bPostHasSelectedOpsChecked;
  DlogSettingsToPartSettings(*s, rec);
  bPostHasSelectedOpsChecked = selected;
  return rec;
}

void SetAPIPostSettings(const trPostProgram& rec) {
  SetPosDialogPrefsPath();
  // Starts from the stored settings, because the record lacks the files and the side bar switch
  // and saving without them would reset those.
  auto s = LoadPostDialogSettings();
  PartSettingsToDlog(*s, rec);
  s->SelectedOps = bPostHasSelectedOpsChecked;
  if (!WritePartPostDefaults(rec)) CreatePartPostDefaults(rec);
  SavePostDialogSettings(*s);
  // An open dialog shows the new settings at once: a Post would otherwise store its old ones back.
  if (PostDialogIsUp() && gForm.loadSettings) gForm.loadSettings(*s);
}

// ---- Files ----

std::string GetFileLocFilePath(int32_t slot) {
  trFileLoc loc{};
  if (GetFileLoc(refnums.docRefNum, int16_t(slot), &loc) != noErr) return {};
  // The length is bounded by the field, as a folder name that fills it completely has no
  // terminating zero.
  std::string path(loc.folder, strnlen(loc.folder, sizeof loc.folder));
  if (!path.empty() && path.back() != '/') path += '/';
  // The name carries its length in its first byte: the folder /nc and a length of 5 followed by
  // a.tap give /nc/a.tap.
  path.append(reinterpret_cast<const char*>(loc.name + 1), loc.name[0]);
  return path;
}

void RememberFileLoc(int32_t slot, const std::string& path) {
  // An empty path is ignored, so it cannot wipe a location the part already remembers.
  if (path.empty() || !PartOpen()) return;
  std::string folder, name;
  SplitPath(path, folder, name);
  SaveFileLoc(refnums.docRefNum, int16_t(slot), folder.c_str(), name.c_str());
  SetPartChanged(true);
}

void SetPostProcessorFile(const std::string& path) {
  // The open form takes the file into its field; Post keeps it.
  if (PostDialogIsUp() && gForm.loadPost) {
    gForm.loadPost(path);
    return;
  }
  std::shared_ptr<PostingSettings> s;
  const bool fromPart = GetSettings(s);
  s->PostProcessorFile = PostFileInfo::FromPath(path);
  // The path goes to up to three places: the stored settings, the part's record step when the part
  // has one, and, in the next line, the part's file location. GetPostProcessorFile reads the last
  // of these when neither a run nor the form answers.
  SaveSettings(s, fromPart);
  RememberFileLoc(kMillPostSlot, path);
}

void SetPostOutputFile(const std::string& path) {
  if (PostDialogIsUp() && gForm.setNCFile) {
    gForm.setNCFile(path);
    return;
  }
  std::shared_ptr<PostingSettings> s;
  const bool fromPart = GetSettings(s);
  // Drops the other numbered outputs too, so the given file is the only one left.
  s->OutputFiles.clear();
  s->OutputFiles[1] = PostFileInfo::FromPath(path);
  SaveSettings(s, fromPart);
  RememberFileLoc(kProgramFileSlot, path);
}

void SetUsePostComments(bool on) {
  if (PostDialogIsUp() && gForm.setUseComments) {
    gForm.setUseComments(on);
    return;
  }
  std::shared_ptr<PostingSettings> s;
  const bool fromPart = GetSettings(s);
  s->UseComments = on;
  SaveSettings(s, fromPart);
}

void SetUsePostOptionalStopsAtTC(bool on) {
  if (PostDialogIsUp() && gForm.setUseOptionalTCStops) {
    gForm.setUseOptionalTCStops(on);
    return;
  }
  std::shared_ptr<PostingSettings> s;
  const bool fromPart = GetSettings(s);
  s->TCOptionalStops = on;
  SaveSettings(s, fromPart);
}

// The run's files first, then the open form's (the file its settings name when it exists, else
// the one it last posted), then the part's remembered ones.
std::string GetPostProcessorFile() {
  if (PostSettings) return PostSettings->PostProcessorFile.FullName;
  if (const std::shared_ptr<PostingSettings> own = FormSettings()) {
    const PostFileInfo& post = own->PostProcessorFile;
    // The named file is used only if it exists on disk; otherwise the answer is the file the form
    // last posted with, which may be empty.
    return !post.FullName.empty() && post.Exists() ? post.FullName : own->LastPostedFormFile;
  }
  return GetFileLocFilePath(kMillPostSlot);
}

std::string GetPostOutputFile() {
  if (PostSettings) {
    const PostFileInfo* out = MainOutput(*PostSettings);
    // While a run has settings they decide alone: without a main output the answer is empty, with
    // no fall back to the form or the part.
    return out ? out->FullName : std::string();
  }
  if (const std::shared_ptr<PostingSettings> own = FormSettings()) {
    const PostFileInfo* out = MainOutput(*own);
    return out && !out->FullName.empty() && out->Exists() ? out->FullName : own->LastPostedOutputFile;
  }
  return GetFileLocFilePath(kProgramFileSlot);
}

// ---- Runs from the plug-in interface and scripts ----

bool StartPostingFromAPI(const std::string& postPath, const std::string& ncPath, bool skipCallBacks) {
  std::shared_ptr<PostingSettings> s;
  GetSettings(s);
  s->PostProcessorFile = PostFileInfo::FromPath(postPath);
  s->OutputFiles.clear();
  s->OutputFiles[1] = PostFileInfo::FromPath(ncPath);
  // An open form posts for itself, so skipCallBacks and the script rule below do not apply to it.
  if (PostDialogIsUp() && gForm.startPosting) return PostThroughForm(postPath, ncPath);
  if (IsScript()) {
    // A script posts without the selected-operations limit. The shared flag is cleared along with
    // the setting, or the next GetSettings would bring the old choice back.
    s->SelectedOps = false;
    bPostHasSelectedOpsChecked = false;
  }
  // Tested before InitPost, so a missing post file needs no KillPosting.
  if (!s->PostProcessorFile.Exists()) return false;
  return StartRun(std::move(s), skipCallBacks);
}

bool StartPostingFromAPI(bool skipCallBacks) {
  std::shared_ptr<PostingSettings> s;
  GetSettings(s);
  if (PostDialogIsUp() && gForm.startPosting) {
    const PostFileInfo* out = MainOutput(*s);
    return PostThroughForm(s->PostProcessorFile.FullName, out ? out->FullName : std::string());
  }
  // Without paths from the caller, the files are those the part remembers; they replace the ones
  // GetSettings took from the stored dialog settings.
  s->PostProcessorFile = PostFileInfo::FromPath(GetFileLocFilePath(kMillPostSlot));
  s->OutputFiles.clear();
  s->OutputFiles[1] = PostFileInfo::FromPath(GetFileLocFilePath(kProgramFileSlot));
  return StartRun(std::move(s), skipCallBacks);
}

// ---- The dialog ----

void SetPostDialogForm(const PostDialogForm& form) { gForm = form; }

// Other functions here test this before using a form entry. With no form installed it is false, so
// they do nothing or take their fallback.
bool PostDialogIsUp() { return gForm.isUp && gForm.isUp(); }
bool PostDialogIsActive() { return PostDialogIsUp() && bPostIsProcessing; }

void ShowPostDialog() {
  if (!gForm.show) {
    KvLogInfo("posting dialog: no form to show");
    return;
  }
  // Must be read before show, as afterwards a new form cannot be told from one that was already
  // open.
  const bool wasUp = PostDialogIsUp();
  gForm.show();
  // A form just made is told the program's version.
  if (wasUp || !PostDialogIsUp() || !gForm.setVersion || !gHooks.programVersion) return;
  int32_t version[3] = {0, 0, 0};
  // A result of 0 means the version numbers were filled in; with any other the form is told
  // nothing.
  if (gHooks.programVersion(version) == 0) gForm.setVersion(version[0], version[1], version[2]);
}

void ClosePostDialog() {
  if (gClosingPostDialog) return;
  gClosingPostDialog = true;
  // The run is stopped before the form closes, so the form does not go away in the middle of a
  // run.
  if (bPostIsProcessing) KillPosting();
  if (PostDialogIsUp() && gForm.close) gForm.close();
  gClosingPostDialog = false;
}

void PostDialogRunEnded() {
  // Passes true, where StopPosting passes false, so the form can tell the two endings apart.
  if (PostDialogIsUp() && gForm.runEnded) gForm.runEnded(true);
}

void TellPostDialogSelectedOpsChanged() {
  if (PostDialogIsUp() && gForm.refresh) gForm.refresh();
}
// Shares the form's one refresh entry with its two neighbours, so each of the three has the same
// effect.
void CheckPostability() {
  if (PostDialogIsUp() && gForm.refresh) gForm.refresh();
}
void AllowCommButtonOnPostDialog() {
  if (PostDialogIsUp() && gForm.refresh) gForm.refresh();
}
// The form decides: with it closed there is nothing to print from, whatever file a run left.
bool CanPrintPostOutput() { return PostDialogIsUp() && gForm.canPrint && gForm.canPrint(); }
void ForceMutliPartFullRetract() {
  if (PostDialogIsUp() && gForm.forceMultiPartFullUp) gForm.forceMultiPartFullUp();
}

std::optional<int32_t> PostProgressBarValue(int32_t done, int32_t total) {
  // A total of 0 has no percentage; the empty result makes SetPostProgressBar leave the bar as it
  // is.
  if (total == 0) return std::nullopt;
  if (done > total) return 100;
  // Dividing as doubles avoids the overflow that done * 100 could meet in 32 bits. The result is
  // cut, not rounded: 2 of 3 gives 66, and 100 is reached only when done equals or passes total.
  return int32_t(double(done) / double(total) * 100.0);
}

void SetPostProgressBar(int32_t done, int32_t total) {
  if (!PostDialogIsUp() || !gForm.progress) return;
  if (const std::optional<int32_t> v = PostProgressBarValue(done, total)) gForm.progress(*v);
}
void ClearPostProgressBar() {
  // -1 lies outside the percentages 0 to 100 and so serves the form as the sign to clear the bar.
  if (PostDialogIsUp() && gForm.progress) gForm.progress(-1);
}
void PushPostDialogOutputLine(const char* text) {
  if (!text || !PostDialogIsUp() || !gForm.pushLine) return;
  gForm.pushLine(text);
}
void AddPostDialogOutputLine(const std::string& text) {
  // Only a form that shows its text side bar keeps the run's lines.
  if (!PostSettings || !PostSettings->ShowTextSidebar || !PostDialogIsUp()) return;
  PushPostDialogOutputLine(text.c_str());
}
void ClearPostOutputLines() {
  if (PostDialogIsUp() && gForm.clearLines) gForm.clearLines();
}

std::unique_ptr<PostDialogPartData> GetPostDialogPartData() {
  auto data = std::make_unique<PostDialogPartData>();
  // Sets the preferences folder as a side effect, so PostDialogPrefsFolder is up to date once the
  // form has its data.
  SetPosDialogPrefsPath();
  for (int32_t i = 0; i < CountCustomPostTypes(); ++i) {
    const trCustomPostEntry* e = GetCustomPostEntry(i);
    if (e) data->CustomPostExtensions.push_back({e->name, e->extensions});
  }
  data->PartFile = CurrentPartFullPath();
  data->PartIsMetric = !PartUnitsInches();
  data->LastUsedNCF = GetFileLocFilePath(kProgramFileSlot);
  data->LastUsedPost = GetFileLocFilePath(kMillPostSlot);
  trPostProgram rec{};
  // When this is false, PartSettings holds just its defaults and must not be taken for the part's
  // values.
  data->PartSettingsValid = ReadPartPostDefaults(&rec);
  if (data->PartSettingsValid) PartSettingsToDlog(data->PartSettings, rec);
  data->SelectedOpsWasChecked = bPostHasSelectedOpsChecked;
  return data;
}

// ---- Callbacks ----

bool PartCanPost() {
  if (!PartOpen()) return false;
  const auto& doc = GetPartDocHooks();
  if (doc.simulatorMode && doc.simulatorMode()) return false;
  // Operation numbers are tried from 1 to 16000, which fits the 16-bit parameter, and the first
  // one with status 2 settles it. A part with none costs the full scan.
  for (int32_t op = 1; op <= 16000; ++op)
    if (GetOpStatus(int16_t(op)) == 2) return true;
  return false;
}

bool AllowCommButton() { return NCTransfer::weHaveValidProtocol(); }
int32_t GetSelectedOps() { return gHooks.selectedOpCount ? gHooks.selectedOpCount() : 0; }
// Only an answer of 1 refuses; any other result allows selected operations. AllowMultiPart asks
// callback 8 in the same way.
bool AllowSelectedOps() { return CallPostCallBacks(7, nullptr, true) != 1; }
bool AllowMultiPart() { return CallPostCallBacks(8, nullptr, true) != 1; }

void StartPosting(std::shared_ptr<PostingSettings> settings) {
  // A start during a run is ignored and its settings are dropped; the run going on is not
  // disturbed.
  if (bPostIsProcessing) return;
  bPostIsProcessing = InitPost(std::move(settings), false);
  if (!bPostIsProcessing) KillPosting();
}

void StopPosting() {
  if (!bPostIsProcessing) return;
  // The run is taken down before the form hears of it, so the form does not react while the run
  // still stands.
  KillPosting();
  if (PostDialogIsUp() && gForm.runEnded) gForm.runEnded(false);
}

void UpdatePartData(const PostDialogPartData& data) {
  // Empty names are skipped, so the part keeps the files it remembers. The record is written in
  // either case.
  if (!data.LastUsedNCF.empty()) RememberFileLoc(kProgramFileSlot, data.LastUsedNCF);
  if (!data.LastUsedPost.empty()) RememberFileLoc(kMillPostSlot, data.LastUsedPost);
  WriteRecordToPart(data.PartSettings);
}

// The form closed itself (its close box): a run going is stopped first.
void SelfClose() {
  // Neither close nor runEnded is called here, since the form is already on its way out.
  if (bPostIsProcessing) KillPosting();
}

void SetPostBridgeHooks(const PostBridgeHooks& hooks) { gHooks = hooks; }
const PostBridgeHooks& GetPostBridgeHooks() { return gHooks; }

void Print() {
  // During a run this is the run's own output; otherwise GetPostOutputFile picks the form's or the
  // part's file.
  if (gHooks.printOutputFile) gHooks.printOutputFile(GetPostOutputFile());
}
void Transfer() {
  if (gHooks.showCommunication) gHooks.showCommunication();
}

// Resets only the state gathered while working. The installed form and hooks stay in place and
// need no second set-up.
void ResetPostingBridge() {
  bPostHasSelectedOpsChecked = false;
  gClosingPostDialog = false;
  gPrefsFolder.clear();
}
