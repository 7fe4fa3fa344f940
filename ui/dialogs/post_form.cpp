/*
 * Runs the posting form as a single dialog whose state lives in file-level variables, so the free
 * functions work on whichever form is up. Opening fills the items from a private copy of the
 * settings. Asking for the settings reads the items back into that same copy, and Post hands the
 * run a further copy. The run reports back through the table built by PostFormHooks, which moves
 * the bar, appends output lines and sets the final status. Item enabling is recomputed from the
 * bridge's processing flag whenever a run starts or ends.
 */
#include "ui/dialogs/post_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/partio/file_dialogs.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "post/run/posting_run.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"

namespace {

// The oldest line goes when one more arrives, which also keeps row numbers well inside the int16_t
// the list calls take.
constexpr size_t kOutputLinesKept = 500;  // the side bar shows the run's last lines
// These are enabled and redrawn as one group by CheckPostFormItems; a new multi-part item has to
// be added here to follow AllowMultiPart.
constexpr int16_t kMultiPartItems[] = {kPFPartCount, kPFFixtureOffsets, kPFPartAllTools, kPFFullRetract,
                                       kPFOffsetX,   kPFOffsetY,        kPFOffsetZ};

// Either -1 for an empty bar or 0 to 100. SetProgressBarValue does the clamping, so other code
// should not assign a percentage directly.
int32_t gProgress = -1;
// Index i here is row i of the output list while the form is open; a change to one has to be made
// to the other. The lines stay readable after the form closes, until the next opening clears them.
std::vector<std::string> gLines;
std::string gStatus;
// Supplies the file names when the settings name none, and is brought up to date by a successful
// pass through the checks in APIStartPosting.
PostDialogPartData gPartData;
// The form's own settings object: what its items show is read into it whenever it is asked for,
// and what the items do not show (the last posted files) lives on in it.
std::shared_ptr<PostingSettings> gSettings;
int32_t gVersion[3] = {0, 0, 0};
bool gHasVersion = false;

class CPostForm;
// Owns the open form. It is set after the window is known to exist and cleared before the form is
// deleted.
CPostForm* gForm = nullptr;

// Also called by the toolkit as the item's draw routine, so the caller's port is saved and put
// back. The item is erased first because a shrinking bar would otherwise leave its old fill
// behind.
void DrawProgress(DialogPtr dialog, int16_t item) {
  int16_t kind = 0;
  Handle h = nullptr;
  Rect r{0, 0, 0, 0};
  GetDialogItem(dialog, item, &kind, &h, &r);
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(dialog);
  EraseRect(&r);
  ForeColor(blackColor);
  FrameRect(&r);
  // Both 0 and -1 draw just the empty frame.
  if (gProgress > 0) {
    Rect fill = r;
    InsetRect(&fill, 2, 2);
    // Multiplied before dividing to keep the fraction: an inner width of 200 at 37 percent gives
    // 200 * 37 / 100 = 74 pixels of fill.
    fill.right = int16_t(fill.left + (fill.right - fill.left) * std::min<int32_t>(gProgress, 100) / 100);
    const RGBColor blue{0x0000, 0x0000, 0x8000};
    RGBForeColor(&blue);
    PaintRect(&fill);
    ForeColor(blackColor);
  }
  SetPort(was);
}

bool On(int16_t item) { return TKGetItemValue(kPostFormWindow, item) != 0; }

// The buffer starts zeroed, so an item that yields nothing reads as an empty string.
std::string Text(int16_t item) {
  char buf[1024] = {};
  TKGetItemTextN(kPostFormWindow, item, buf, int32_t(sizeof buf));
  return buf;
}

// A number field: its digits, or the fallback when it holds none.
uint64_t Number(int16_t item, uint64_t fallback) {
  const std::string t = Text(item);
  // The digit test comes before strtoull because that call would accept "-5" and wrap it to a huge
  // value, or read "12a" as 12. Here both give the fallback. A digit string too large for 64 bits
  // becomes the largest uint64_t.
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::strtoull(t.c_str(), nullptr, 10);
}

// An offset field: its number, or the fallback when it holds none.
double Decimal(int16_t item, double fallback) {
  const std::string t = Text(item);
  if (t.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The number must use up the whole text and be finite: "2.5" is taken, while "2.5in", "inf" and
  // "1e999" give the fallback.
  return (end && *end == '\0' && std::isfinite(v)) ? v : fallback;
}

// The shortest text that reads back as the same number: showing the form changes no offset.
std::string DecimalText(double v) {
  char buf[64];
  // to_chars writes no terminating null, so the string is built from the end pointer it returns.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A two-way choice shown as a check: the value stays as it was while the check shows it,
// else the check's value.
int32_t Choice(bool on, int32_t onValue, int32_t offValue, int32_t was, bool wasShownOn) {
  // Values outside the two choices survive a round trip through the check. A ToolPartScope of 0
  // shows as on; if the check is still on, 0 is returned rather than 1. Once the check is turned
  // off the result is 2.
  if (on == wasShownOn) return was;
  return on ? onValue : offValue;
}

// The value each multi-part check shows on.
bool FixtureOffsetsOn(const LegacyMillMultiPartOptions& mp) { return mp.OutputStyle == 1; }
// Tested against the off value, unlike its two neighbours: a value of 0 shows this check on and
// the other two off.
bool PartAllToolsOn(const LegacyMillMultiPartOptions& mp) { return mp.ToolPartScope != 2; }
bool FullRetractOn(const LegacyMillMultiPartOptions& mp) { return mp.InterPartTraversalPlane == 1; }

// The item's text is set first and then drawn at once, so a change is visible without waiting for
// an update event.
void SetText(int16_t item, const std::string& text) {
  TKSetItemText(kPostFormWindow, item, text.c_str());
  if (WindowPtr w = GetWindowOfNumber(kPostFormWindow)) ZMKXDraw1DlogItem(w, item);
}

// The copy in gStatus lets PostFormStatus answer after the window is gone.
void SetStatus(const std::string& text) {
  gStatus = text;
  SetText(kPFStatus, text);
}

void RedrawProgress() {
  if (WindowPtr w = GetWindowOfNumber(kPostFormWindow)) DrawProgress(w, kPFProgress);
}

// Rebuilds the whole list from gLines, cutting each row at 255 characters. PushNonThreadOutputLine
// adds single rows instead, since a rebuild per line would grow slower with the list.
void ShowLines() {
  const int16_t w = kPostFormWindow;
  TKListDeleteAllRows(w, kPFOutput);
  if (gLines.empty()) {
    TKListRedraw(w, kPFOutput, true);
    return;
  }
  TKListAddRows(w, kPFOutput, int16_t(gLines.size()));
  for (size_t i = 0; i < gLines.size(); ++i)
    TKListSetCell(w, kPFOutput, int16_t(i), gLines[i].data(), int16_t(std::min<size_t>(gLines[i].size(), 255)), false);
  TKListRedraw(w, kPFOutput, true);
}

// The folder and the name of a path, for the file dialogs' buffers.
void SplitForDialog(const std::string& path, char* folder, char* name) {
  // Splits at the last slash: "/posts/mill.post" gives "/posts" and "mill.post", and a bare name
  // gives an empty folder. The sizes below are fixed, so callers must pass buffers of 512 and 256
  // bytes; longer text is cut and still terminated.
  const size_t slash = path.rfind('/');
  const std::string f = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
  std::snprintf(folder, 512, "%s", f.c_str());
  std::snprintf(name, 256, "%s", n.c_str());
}

// Adds a slash only when the folder lacks one, and none for an empty folder, which leaves the bare
// name relative.
std::string Joined(const char* folder, const char* name) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  return f + name;
}

// The title: the form's own, then the program's version once it is known.
std::string TitleText() {
  std::string title = "Post";
  if (gHasVersion)
    title += " (Korvanex " + std::to_string(gVersion[0]) + "." + std::to_string(gVersion[1]) + "." +
             std::to_string(gVersion[2]) + ")";
  return title;
}

// Does nothing while no window exists; OpenPostForm calls it again, so a version set earlier still
// reaches the title.
void ShowTitle() {
  WindowPtr w = GetWindowOfNumber(kPostFormWindow);
  if (!w) return;
  Str255 title;
  c2pstrcpy(title, TitleText().c_str());
  SetWTitle(w, title);
}

// The items into the form's settings object.
void ReadItems(PostingSettings& s) {
  // Each value that cannot be parsed falls back on what the settings already hold, so a half-typed
  // number never wipes a good one.
  s.PostProcessorFile = PostFileInfo::FromPath(Text(kPFPostFile));
  // Cleared first, so after a read the map holds entry 1 alone, the file named in the NC field.
  s.OutputFiles.clear();
  s.OutputFiles[1] = PostFileInfo::FromPath(Text(kPFNCFile));
  s.UseComments = On(kPFComments);
  s.TCOptionalStops = On(kPFOptionalStops);
  s.SelectedOps = On(kPFSelectedOps);
  s.MinimizeLineNumbers = On(kPFMinimizeLines);
  s.OutputInMetric = On(kPFMetric);
  s.ShowTextSidebar = On(kPFShowLines);
  s.StartingProgramNumber = Number(kPFProgramNumber, s.StartingProgramNumber);
  s.StartingSequenceNumber = Number(kPFSequenceStart, s.StartingSequenceNumber);
  s.SequenceIncrement = Number(kPFSequenceIncrement, s.SequenceIncrement);
  // The limit is applied in 64 bits before narrowing: a typed 5000000000 becomes 999 instead of
  // wrapping. The inner max keeps a negative stored count from turning into a huge unsigned
  // fallback.
  s.MillMultiPartCount = int32_t(std::min<uint64_t>(Number(kPFPartCount, uint64_t(std::max(s.MillMultiPartCount, 1))), 999));
  auto& mp = s.MillMultiPartOptions;
  // Each Choice call needs the old value and the state it was shown with; both are evaluated
  // before the assignment replaces the field.
  mp.OutputStyle = Choice(On(kPFFixtureOffsets), 1, 2, mp.OutputStyle, FixtureOffsetsOn(mp));
  mp.ToolPartScope = Choice(On(kPFPartAllTools), 1, 2, mp.ToolPartScope, PartAllToolsOn(mp));
  mp.InterPartTraversalPlane = Choice(On(kPFFullRetract), 1, 2, mp.InterPartTraversalPlane, FullRetractOn(mp));
  const int16_t offsets[3] = {kPFOffsetX, kPFOffsetY, kPFOffsetZ};
  for (int i = 0; i < 3; ++i) mp.RepeatOffset[i] = Decimal(offsets[i], mp.RepeatOffset[i]);
}

// The bridge's view of the form's settings: none until the form holds some.
std::shared_ptr<PostingSettings> OwnSettings() {
  // Unlike PostFormSettings, a closed form answers null here and does not turn to GetSettings. It
  // is also null during opening, between setting gForm and filling the items.
  if (!PostFormIsOpen() || !gSettings) return nullptr;
  return PostFormSettings();
}

// Browse for the post definition: the open dialog with the post files' filter.
void BrowsePost() {
  const FileDialogEntries& e = GetFileDialogEntries();
  if (!e.doOpenBasic) {
    OK_Alert(kReinstallMessage);
    return;
  }
  char folder[512] = {}, name[256] = {};
  SplitForDialog(Text(kPFPostFile), folder, name);
  int32_t index = 1;
  // A result of 0 with a non-empty name counts as a choice; anything else leaves the field as it
  // was. The chosen path goes into the item alone and reaches the settings at the next read.
  if (e.doOpenBasic("Choose the Post", folder, name, "Post Files (*.post)|*.post|", &index, nullptr, 0,
                    DialogPositionHook) == 0 &&
      name[0])
    LoadPostForm(Joined(folder, name));
}

// Browse for the NC file: the save dialog with the NC files' extension.
void BrowseNC() {
  const FileDialogEntries& e = GetFileDialogEntries();
  if (!e.doSaveAs) {
    OK_Alert(kReinstallMessage);
    return;
  }
  char folder[512] = {}, name[256] = {};
  SplitForDialog(Text(kPFNCFile), folder, name);
  // The extension is used for both the label and the pattern: "nc" gives "NC Files (*.nc)|*.nc|".
  const std::string ext = GetNCFileExtension();
  const std::string filters = "NC Files (*." + ext + ")|*." + ext + "|";
  int32_t index = 1;
  if (e.doSaveAs("Save the NC File", folder, name, filters.c_str(), &index, nullptr, ValidateSaveAsTarget,
                 DialogPositionHook) == 0 &&
      name[0])
    SetNCFFile(Joined(folder, name));
}

// A thin shell over the free functions: it sets up the items and routes hits, and keeps no state
// of its own.
class CPostForm : public CDlog {
 public:
  CPostForm() : CDlog(kPostFormDlog, kPostFormWindow, false) {
    // Without a window there are no items to set up. OpenPostForm makes the same test and deletes
    // the object.
    if (!HasWindow()) return;
    const int16_t w = kPostFormWindow;
    for (int16_t b : {kPFPost, kPFStop, kPFClose, kPFPostBrowse, kPFNCBrowse, kPFPrint, kPFTransfer})
      TKInitTextButton(true, w, b, 0);
    for (int16_t t : {int16_t(4), int16_t(7), int16_t(15), int16_t(17), int16_t(19), int16_t(21), int16_t(kPFStatus),
                      int16_t(32)})
      TKInitStaticText(true, w, t, 0);
    for (int16_t e : {kPFPostFile, kPFNCFile, kPFProgramNumber, kPFSequenceStart, kPFSequenceIncrement, kPFPartCount,
                      kPFOffsetX, kPFOffsetY, kPFOffsetZ})
      TKInitEditText(true, w, e, 0, 0, 0);
    for (int16_t c : {kPFComments, kPFOptionalStops, kPFSelectedOps, kPFMinimizeLines, kPFMetric, kPFShowLines,
                      kPFFixtureOffsets, kPFPartAllTools, kPFFullRetract})
      TKInitCheck(true, 0, w, c, 0);
    TKInitUserDraw(true, w, kPFProgress, 0, DrawProgress);
    TKInitList(true, 1, false, true, w, kPFOutput, 0, 0);
    SetDefaultItem(kPFPost);
  }
  ~CPostForm() override {
    // Covers deletion by a route other than ClosePostForm. The comparison keeps a form that was
    // never installed from clearing the pointer to another one.
    if (gForm == this) gForm = nullptr;
    SelfClose();
  }
  void ItemHit(int16_t item, EventRecord&) override {
    switch (item) {
      case kPFPost:
        APIStartPosting();
        return;
      case kPFStop:
        SetStopPosting();
        return;
      case kPFClose:
        // Goes through the bridge, whose close hook is ClosePostForm. That deletes this object, so
        // nothing after the call may touch a member.
        ClosePostDialog();
        return;
      case kPFPostBrowse:
        BrowsePost();
        return;
      case kPFNCBrowse:
        BrowseNC();
        return;
      case kPFPrint:
        // The enabled state is tested here because PostFormItemHit calls this method directly,
        // without a click on the item. The leading :: selects the global function from inside the
        // class.
        if (TKIsItemEnabled(kPostFormWindow, kPFPrint)) ::Print();
        return;
      case kPFTransfer:
        if (TKIsItemEnabled(kPostFormWindow, kPFTransfer)) ::Transfer();
        return;
      case kPFComments:
      case kPFOptionalStops:
      case kPFSelectedOps:
      case kPFMinimizeLines:
      case kPFMetric:
      case kPFShowLines:
      case kPFFixtureOffsets:
      case kPFPartAllTools:
      case kPFFullRetract:
        TKToggleCheck(kPostFormWindow, item);
        // Read after the toggle, so the bridge's flag gets the new state at once. The other checks
        // are picked up when ReadItems runs.
        if (item == kPFSelectedOps) bPostHasSelectedOpsChecked = On(kPFSelectedOps);
        return;
      default:
        return;
    }
  }
};

void Enable(int16_t item, bool on) { TKEnableItem(kPostFormWindow, item, on); }

}  // namespace

// Both halves are needed: the object can exist without its window, and the item calls below
// address the window by number.
bool PostFormIsOpen() { return gForm != nullptr && GetWindowOfNumber(kPostFormWindow) != nullptr; }

bool OpenPostForm() {
  if (PostFormIsOpen()) {
    gForm->Select();
    return true;
  }
  auto* form = new CPostForm();
  if (!form->HasWindow()) {
    KvLogInfo("The posting form (%d) could not be opened", int(kPostFormDlog));
    delete form;
    return false;
  }
  // Clears what the last opening left behind. The output lines and status outlive a close, so this
  // is where they end.
  gProgress = -1;
  gLines.clear();
  gStatus.clear();
  gSettings.reset();
  // The stored settings and the part's record, read before the form counts as up.
  std::shared_ptr<PostingSettings> s;
  GetSettings(s);
  // From here PostFormIsOpen is true. FillPostForm returns at once otherwise, so this must come
  // before LoadGUIForPart.
  gForm = form;
  SetPartData(*GetPostDialogPartData());
  LoadGUIForPart(*s);
  ShowTitle();
  form->Open();
  form->Select();
  DrawDialog(GetWindowOfNumber(kPostFormWindow));
  RedrawProgress();
  return true;
}

// The pointer is cleared before the delete, so calls arriving during destruction find the form
// closed. What was typed since the last read is dropped, while a caller still holding the shared
// settings keeps them alive.
void ClosePostForm() {
  if (!gForm) return;
  CPostForm* f = gForm;
  gForm = nullptr;
  gSettings.reset();
  delete f;
}

void FillPostForm(const PostingSettings& s, const PostDialogPartData& data) {
  if (!PostFormIsOpen()) return;
  // A copy, so reading the items later does not alter the caller's object.
  gSettings = std::make_shared<PostingSettings>(s);
  std::string post = s.PostProcessorFile.FullName;
  // The settings' own name wins; the part's last file fills in only when that name is empty. The
  // NC file follows the same order below.
  if (post.empty()) post = data.LastUsedPost;
  std::string nc;
  if (auto it = s.OutputFiles.find(1); it != s.OutputFiles.end()) nc = it->second.FullName;
  if (nc.empty()) nc = data.LastUsedNCF;
  SetText(kPFPostFile, post);
  SetText(kPFNCFile, nc);
  const int16_t w = kPostFormWindow;
  TKSetItemValue(w, kPFComments, s.UseComments ? 1 : 0, true);
  TKSetItemValue(w, kPFOptionalStops, s.TCOptionalStops ? 1 : 0, true);
  // On if either source says so; the next ReadItems then stores the combined state in the
  // settings.
  TKSetItemValue(w, kPFSelectedOps, (s.SelectedOps || data.SelectedOpsWasChecked) ? 1 : 0, true);
  TKSetItemValue(w, kPFMinimizeLines, s.MinimizeLineNumbers ? 1 : 0, true);
  TKSetItemValue(w, kPFMetric, s.OutputInMetric ? 1 : 0, true);
  TKSetItemValue(w, kPFShowLines, s.ShowTextSidebar ? 1 : 0, true);
  SetText(kPFProgramNumber, std::to_string(s.StartingProgramNumber));
  SetText(kPFSequenceStart, std::to_string(s.StartingSequenceNumber));
  SetText(kPFSequenceIncrement, std::to_string(s.SequenceIncrement));
  SetText(kPFPartCount, std::to_string(s.MillMultiPartCount));
  const LegacyMillMultiPartOptions& mp = s.MillMultiPartOptions;
  TKSetItemValue(w, kPFFixtureOffsets, FixtureOffsetsOn(mp) ? 1 : 0, true);
  TKSetItemValue(w, kPFPartAllTools, PartAllToolsOn(mp) ? 1 : 0, true);
  TKSetItemValue(w, kPFFullRetract, FullRetractOn(mp) ? 1 : 0, true);
  SetText(kPFOffsetX, DecimalText(mp.RepeatOffset[0]));
  SetText(kPFOffsetY, DecimalText(mp.RepeatOffset[1]));
  SetText(kPFOffsetZ, DecimalText(mp.RepeatOffset[2]));
  // Comes last because Print depends on the NC field filled above.
  CheckPostFormItems();
}

// Stores the record without touching the items; LoadGUIForPart has to follow for it to show.
void SetPartData(const PostDialogPartData& data) { gPartData = data; }

void LoadGUIForPart(const PostingSettings& settings) { FillPostForm(settings, gPartData); }

std::shared_ptr<PostingSettings> PostFormSettings() {
  if (!PostFormIsOpen() || !gSettings) {
    std::shared_ptr<PostingSettings> s;
    GetSettings(s);
    return s;
  }
  // Updates the shared object in place, so anyone holding an earlier result sees the new values
  // too. A caller that needs a fixed state must copy it.
  ReadItems(*gSettings);
  return gSettings;
}

void LoadPostForm(const std::string& path) { SetText(kPFPostFile, path); }
void SetNCFFile(const std::string& path) { SetText(kPFNCFile, path); }

void SetUseComments(bool on) {
  if (PostFormIsOpen()) TKSetItemValue(kPostFormWindow, kPFComments, on ? 1 : 0, true);
}
void SetUseOptionalTCStops(bool on) {
  if (PostFormIsOpen()) TKSetItemValue(kPostFormWindow, kPFOptionalStops, on ? 1 : 0, true);
}

void ForceMultiPartFullUp() {
  if (!PostFormIsOpen()) return;
  TKSetItemValue(kPostFormWindow, kPFFullRetract, 1, true);
  // Writes the settings as well as the check, so holders of the shared object see the change
  // without another read. At that read Choice finds check and value agreeing and leaves the 1
  // alone.
  if (gSettings) gSettings->MillMultiPartOptions.InterPartTraversalPlane = 1;
  if (WindowPtr w = GetWindowOfNumber(kPostFormWindow)) ZMKXDraw1DlogItem(w, kPFFullRetract);
  CheckPostFormItems();
}

// The numbers are kept even while the form is closed.
void SetKorvanexVersion(int32_t major, int32_t minor, int32_t build) {
  gVersion[0] = major;
  gVersion[1] = minor;
  gVersion[2] = build;
  gHasVersion = true;
  ShowTitle();
}
std::string PostFormTitle() {
  WindowPtr w = GetWindowOfNumber(kPostFormWindow);
  if (!w) return {};
  Str255 title;
  GetWTitle(w, title);
  // A Pascal string: byte 0 is the length and the characters start at byte 1.
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

bool APIStartPosting() {
  // Refused without a status text; the refusals below explain themselves in the status line.
  if (!PostFormIsOpen() || bPostIsProcessing) return false;
  if (!PartCanPost()) {
    SetStatus("Nothing to post: no operation is ready.");
    return false;
  }
  std::shared_ptr<PostingSettings> s = PostFormSettings();
  if (!s->PostProcessorFile.Exists()) {
    SetStatus("The post definition \"" + s->PostProcessorFile.FullName + "\" cannot be found.");
    return false;
  }
  bPostHasSelectedOpsChecked = s->SelectedOps;
  // The files posted are the ones the form offers next time, and the part's remembered ones.
  s->LastPostedFormFile = s->PostProcessorFile.FullName;
  // ReadItems has just filled entry 1, so the subscript finds it rather than adding an empty one.
  s->LastPostedOutputFile = s->OutputFiles[1].FullName;
  // Saved before the run starts, so the settings and the part's record stay updated even if the
  // start then fails.
  SavePostDialogSettings(*s);
  gPartData.LastUsedPost = s->LastPostedFormFile;
  gPartData.LastUsedNCF = s->LastPostedOutputFile;
  gPartData.PartSettings = *s;
  gPartData.PartSettingsValid = true;
  UpdatePartData(gPartData);
  // Done before StartPosting, so lines pushed during the start land in an empty list and are not
  // wiped afterwards.
  ClearOutputLines();
  SetProgressBarValue(0);
  SetStatus("Posting...");
  // The run keeps its own copy: what is typed into the form meanwhile does not reach it.
  StartPosting(std::make_shared<PostingSettings>(*s));
  // The flag, not a return value, tells whether the run began; it must be set by the time
  // StartPosting returns.
  if (!bPostIsProcessing) {
    ResetProgressBar();
    SetStatus("The run could not start.");
    CheckPostFormItems();
    return false;
  }
  CheckPostFormItems();
  return true;
}

// Only asks for the stop. The status text and the enabling change when the runEnded hook is
// called.
void SetStopPosting() {
  StopPosting();
}

void SetProgressBarValue(int32_t percent) {
  // Any negative value becomes -1 and anything above 100 becomes 100, so -7 empties the bar and
  // 250 fills it.
  gProgress = percent < 0 ? -1 : std::min<int32_t>(percent, 100);
  RedrawProgress();
}
void ResetProgressBar() { SetProgressBarValue(-1); }
int32_t ProgressBarValue() { return gProgress; }

void PushNonThreadOutputLine(const char* text) {
  if (!text) return;
  gLines.emplace_back(text);
  // The 501st line makes the size 501, so the first entry is erased and 500 remain. Row 0 is then
  // deleted from the list, leaving 499 rows, and the new line goes in at index 499.
  const bool dropFirst = gLines.size() > kOutputLinesKept;
  if (dropFirst) gLines.erase(gLines.begin());
  if (!PostFormIsOpen()) return;
  // One row more (and the oldest one out): a long run adds its lines one by one.
  if (dropFirst) TKListDeleteRow(kPostFormWindow, kPFOutput, 0);
  // The row shows at most 255 characters, while gLines keeps the full text for
  // PostFormOutputLines.
  const std::string& line = gLines.back();
  TKListAppendText(line.substr(0, 255).c_str(), kPostFormWindow, kPFOutput, int16_t(gLines.size() - 1));
}
void ClearOutputLines() {
  gLines.clear();
  if (PostFormIsOpen()) ShowLines();
}
std::vector<std::string> PostFormOutputLines() { return gLines; }
std::string PostFormStatus() { return gStatus; }

void CheckPostFormItems() {
  if (!PostFormIsOpen()) return;
  // Read once so that the items are judged by the same state; Stop is enabled exactly when the run
  // flag is set.
  const bool running = bPostIsProcessing;
  Enable(kPFPost, !running && PartCanPost());
  Enable(kPFStop, running);
  Enable(kPFSelectedOps, !running && AllowSelectedOps());
  const bool multiPart = !running && AllowMultiPart();
  for (int16_t item : kMultiPartItems) Enable(item, multiPart);
  Enable(kPFPrint, CanPrint());
  if (WindowPtr w = GetWindowOfNumber(kPostFormWindow)) {
    for (int16_t item : {kPFPost, kPFStop, kPFSelectedOps, kPFPrint}) ZMKXDraw1DlogItem(w, item);
    for (int16_t item : kMultiPartItems) ZMKXDraw1DlogItem(w, item);
  }
  // Transfer has its own routine so that it can be refreshed alone when the communication setup
  // changes.
  CheckComDialog();
}

void CheckComDialog() {
  if (!PostFormIsOpen()) return;
  Enable(kPFTransfer, !bPostIsProcessing && AllowCommButton());
  if (WindowPtr w = GetWindowOfNumber(kPostFormWindow)) ZMKXDraw1DlogItem(w, kPFTransfer);
}

bool CanPrint() {
  if (!PostFormIsOpen() || bPostIsProcessing) return false;
  // Reads the field itself rather than calling PostFormSettings, so asking about Print does not
  // update the settings object.
  const std::string nc = Text(kPFNCFile);
  return !nc.empty() && PostFileInfo::FromPath(nc).Exists();
}

void PostFormItemHit(int16_t item) {
  if (!gForm) return;
  // The event is blank because this form's ItemHit looks at the item number alone.
  EventRecord e{};
  gForm->ItemHit(item, e);
}

PostDialogForm PostFormHooks() {
  PostDialogForm f;
  f.isUp = PostFormIsOpen;
  f.show = [] { OpenPostForm(); };
  f.close = ClosePostForm;
  f.progress = SetProgressBarValue;
  f.pushLine = PushNonThreadOutputLine;
  f.clearLines = ClearOutputLines;
  f.refresh = CheckPostFormItems;
  f.loadSettings = LoadGUIForPart;
  // OwnSettings is hooked, not PostFormSettings, so a closed form reports null instead of calling
  // back into GetSettings.
  f.settings = OwnSettings;
  f.loadPost = LoadPostForm;
  f.setNCFile = SetNCFFile;
  f.setUseComments = SetUseComments;
  f.setUseOptionalTCStops = SetUseOptionalTCStops;
  f.canPrint = CanPrint;
  f.startPosting = APIStartPosting;
  f.setVersion = SetKorvanexVersion;
  f.forceMultiPartFullUp = ForceMultiPartFullUp;
  // A stopped run leaves the bar where it was. The processing flag must already be down when this
  // is called, or CheckPostFormItems will keep Post disabled.
  f.runEnded = [](bool completed) {
    if (completed) {
      SetProgressBarValue(100);
      SetStatus("Posted: " + GetPostOutputFile());
    } else {
      SetStatus("Stopped.");
    }
    CheckPostFormItems();
  };
  return f;
}
