#pragma once
// Item handlers of the smaller utility windows: the NC program transfer window (43) and its
// protocol settings (44), the preference windows (88, 95, 51), the defaults-only windows (67,
// 104), the scale window (16), the simulation playback palette (17) and the circle-size
// selection (83); the workgroup list's context menu and the whole-workgroup commands behind it;
// loading the process group of an operation; the Do-It buttons of windows 82 and 103.
//
// The handlers run over the headless toolkit items of their windows. What they call of
// subsystems not built yet (file dialogs, the posting dialog, preference records, the
// simulation playback, transforms, the window set-up of each window) goes through
// UtilityWindowHooks; an empty hook does nothing and answers the neutral value noted.
#include "app/comm_protocols.h"
#include "platform/events.h"

#include <cstdint>
#include <string>

struct UtilityWindowHooks {
  // Transfer window.
  void (*checkPostability)() = nullptr;             // the posting dialog's CheckPostability
  void (*allowCommButtonOnPostDialog)() = nullptr;
  // The file dialogs: for sending an existing file, for receiving a name to write; nc: NC
  // program files (radio 8), else part files. False: cancelled.
  bool (*chooseSendFile)(bool nc, TransferFile* file) = nullptr;
  bool (*chooseReceiveFile)(bool nc, TransferFile* file) = nullptr;
  void (*setVolume)(int16_t volume) = nullptr;
  // Protocol window: its items into a record (empty: the name of item 2, default settings)
  // and a record into its items; the two windows' protocol pop-ups rebuilt.
  void (*readCommSettings)(CommProtocolRec* rec) = nullptr;
  void (*showCommSettings)(const CommProtocolRec& rec) = nullptr;
  void (*fillProtocolPopup44)(const std::string& name) = nullptr;
  void (*fillProtocolPopup43)() = nullptr;
  // Preferences.
  void (*changedDefaults)(int16_t window) = nullptr;  // ChangedDefaults
  void (*setKeyPref)(bool on) = nullptr;              // MarskSetKeyPref
  void (*refreshModifierLabels)() = nullptr;
  void (*setGeometryPrintSetting)(int32_t v) = nullptr;
  void (*setSolidPrintSetting)(int32_t v) = nullptr;
  void (*setPrintPopUpSetting)(int32_t v) = nullptr;  // also field 16 of the print record
  void (*setPrintRadioSetting)(int32_t v) = nullptr;
  void (*setPrintPictureSetting)(int32_t v) = nullptr;
  // Scale window.
  // (Its enabling is the shell's UpdateShrinkageItems, which asks ShellUpdateHooks.)
  void (*scaleSelection)(bool replace) = nullptr;     // ScaleSelection
  // Playback palette.
  void (*commitPlaybackChanges)() = nullptr;
  void (*setPlaying)(bool on) = nullptr;
  bool (*isPlaying)() = nullptr;
  void (*resetRenderState)() = nullptr;
  void (*setSimBridgeStatus)(int32_t v) = nullptr;
  void (*setRenderCurrent)(int32_t a, int32_t b, int32_t c) = nullptr;
  void (*setPlaybackPosition)() = nullptr;
  void (*clearPendingSteps)() = nullptr;
  void (*stepPlayback)() = nullptr;
  void (*stepToNextMove)() = nullptr;
  void (*markPartChanged)() = nullptr;
  int32_t (*trackThrottle)(Point where) = nullptr;    // the speed the slider gives
  void (*setPlaybackSpeed)(int32_t speed) = nullptr;
  // Picture buttons of two states: tracked, then their second state value.
  int32_t (*trackGenButton)(int16_t window, int16_t item) = nullptr;
  void (*setToolDisplayMode)(int32_t v) = nullptr;
  void (*setSimulationDisplay)(int32_t v) = nullptr;  // viewport manager, first switch, record
  void (*setViewportDisplayState)(int32_t v) = nullptr;
  void (*simBridgeRefresh)() = nullptr;
  void (*refreshGeoWindow)(int32_t how) = nullptr;
  // Circle-size selection.
  void (*refreshSelectionButtons)() = nullptr;
  // Workgroup list menu.
  void (*openWindow)(int16_t window, int16_t dlogId) = nullptr;  // 58 (DLOG 72)
  void (*openTransformPalette)(int32_t how) = nullptr;
  void (*openTransformPage)(int32_t page) = nullptr;  // 3 to 7, windows 32 to 36
  void (*openSegmentSpline)(int32_t how) = nullptr;   // CSegSpline
  void (*openWindow82)(int32_t how) = nullptr;
  // Whole-workgroup commands on the selection of the current workgroup.
  void (*convertSelectionToCurrentCS)() = nullptr;
  void (*assignSelectionToCurrentCS)() = nullptr;
  void (*duplicateGeometry)(int16_t from, int16_t to) = nullptr;  // DuplicateGeometry
  void (*reverseSelectedGeometry)() = nullptr;
  // Loading a process group.
  void (*setCAMPaletteSide)(bool lathe) = nullptr;    // items 9 and 8 of the CAM palette
  void (*drawTileEdges)() = nullptr;
  void (*drawCSWGLabel)() = nullptr;
  void (*selectionRefresh)() = nullptr;  // UpdateSelectionPalettes, NotifySelectionChanged
};
void SetUtilityWindowHooks(const UtilityWindowHooks& hooks);
const UtilityWindowHooks& GetUtilityWindowHooks();

// The transfer window's last transfer file (shared with its set-up, which shows the name).
TransferFile& LastTransferFile();

void HandleCommItem(int16_t item);
void HandleCommSettingsItem(int16_t item);
void HandleGeneralPrefsItem(int16_t item);
void HandleDisplayPrefsItem(int16_t item);
void HandlePrintPrefsItem(int16_t item);
void HandleWindow67Item(int16_t item);
void HandleWindow104Item(int16_t item);
void HandleScaleItem(int16_t item, const EventRecord* event);
void HandlePlaybackItem(int16_t item, Point where);
void HandleCircleSizeItem(int16_t item);
void OpenCircleSizeSelect(bool select);
bool CircleSizeSelects();
void UpdateScaleItems();

void HandleWGListMenu(int16_t entry);
void ConvertSelectionPerWorkgroup(bool convert);
void DuplicatePerWorkgroup();
void ReversePerWorkgroup();

// True when a plug-in handled the request; false otherwise (also for a missing operation).
bool LoadOpProcessGroup(int16_t op);
// The palette buttons that follow the operation and process selections, as a group load leaves
// them: the CAM palette's, the selection palettes', the delete button and window 82's Do It.
void RefreshPaletteButtons();
int16_t FirstProcessWithStatus();
void UpdateWindow103DoIt();
void UpdateXformDoItButton();
