#pragma once
// The posting form: the posting bridge's dialog (post/run/posting_bridge.h), a toolkit dialog in
// window 40 from 'DLOG'/'DITL' 6040. It shows the post definition and the NC file (each with a
// Browse button over the program's file dialogs), the members of the run's settings that the
// part's posting defaults keep, Post and Stop, a progress bar, the run's state and the output
// lines. Post runs the bridge's StartPosting with the form's settings; Stop its StopPosting.
// Post is enabled while the part can post (AllowPosting) and no run goes on, Stop while one does;
// the selected-operations check follows AllowSelectedOps, the parts count and the multi-part
// choices AllowMultiPart.
// Print prints the NC file once it exists and no run writes it; Transfer opens the communication
// window while a usable protocol file exists (AllowCommButton).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "post/run/posting_bridge.h"
#include "post/run/posting_settings.h"

constexpr int16_t kPostFormDlog = 6040;
constexpr int16_t kPostFormWindow = 40;

enum PostFormItem : int16_t {
  kPFPost = 1,
  kPFStop = 2,
  kPFClose = 3,
  kPFPostFile = 5,
  kPFPostBrowse = 6,
  kPFNCFile = 8,
  kPFNCBrowse = 9,
  kPFComments = 10,
  kPFOptionalStops = 11,
  kPFSelectedOps = 12,
  kPFMinimizeLines = 13,
  kPFMetric = 14,
  kPFProgramNumber = 16,
  kPFSequenceStart = 18,
  kPFSequenceIncrement = 20,
  kPFPartCount = 22,
  kPFProgress = 23,
  kPFStatus = 24,
  kPFOutput = 25,
  kPFShowLines = 26,  // the output lines kept while a run goes
  kPFPrint = 27,
  kPFTransfer = 28,
  kPFFixtureOffsets = 29,  // on: work fixture offsets; off: equally spaced parts
  kPFPartAllTools = 30,    // on: one part with all its tools; off: one tool on all parts
  kPFFullRetract = 31,     // on: a full retract between parts; off: at the exit clearance plane
  kPFOffsetX = 33,
  kPFOffsetY = 34,
  kPFOffsetZ = 35,
};

// ---- The form's calls ----
// Opens the form (or brings it forward) filled from the bridge's settings and part data.
bool OpenPostForm();
void ClosePostForm();
bool PostFormIsOpen();
// The settings into the form's items, the part data's last files where they name none; they
// become the form's settings object.
void FillPostForm(const PostingSettings& settings, const PostDialogPartData& data);
// The part data the form is opened with, kept for the part's last files under empty settings.
void SetPartData(const PostDialogPartData& data);
// The settings into the form's items over the part data it keeps.
void LoadGUIForPart(const PostingSettings& settings);
// The form's own settings object with what its items show read into it (the same object each
// time while the form stays open); closed: the bridge's settings.
std::shared_ptr<PostingSettings> PostFormSettings();
// A post definition into the form's post field; an NC file into its NC field.
void LoadPostForm(const std::string& path);
void SetNCFFile(const std::string& path);
void SetUseComments(bool on);
void SetUseOptionalTCStops(bool on);
// A run's start that needs a full retract between parts: the form's choice turned on (and kept
// in its settings), its items enabled again.
void ForceMultiPartFullUp();
// The program's version, shown in the form's title.
void SetKorvanexVersion(int32_t major, int32_t minor, int32_t build);
std::string PostFormTitle();
// Post: the form's settings kept (the part's record and last files too) and the run started with
// a copy of them; false when it could not start.
bool APIStartPosting();
void SetStopPosting();  // Stop
void SetProgressBarValue(int32_t percent);
void ResetProgressBar();
int32_t ProgressBarValue();  // -1: empty
void PushNonThreadOutputLine(const char* text);
void ClearOutputLines();
std::vector<std::string> PostFormOutputLines();
std::string PostFormStatus();
// The enabling of Post, Stop, the selected-operations check, the parts count, Print and
// Transfer, again.
void CheckPostFormItems();
// Transfer enabled while a usable protocol file exists and no run goes on.
void CheckComDialog();
// No run goes on and the form's NC file exists.
bool CanPrint();
// Presses an item as a click would (the shell's item hit).
void PostFormItemHit(int16_t item);

// The form as the bridge's (SetPostDialogForm).
PostDialogForm PostFormHooks();
