/*
 * Turns the number of a clicked item or menu entry into its action for a set of small windows:
 * file transfer and protocols, preferences, scaling, playback, circle selection and the workgroup
 * list. A handler first puts the window's items in order, then reaches the rest of the program
 * through the hook table, where a hook that is not set is skipped. The items themselves hold most
 * settings, so later steps read them back from the window; the chosen transfer file, the circle
 * mode and the print pop-up's old value are kept here. The last part selects and opens an
 * operation's process group and updates buttons to match the selection.
 */
#include "app/utility_windows.h"

#include "ui/framework/shell_updates.h"

#include "app/current_context.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/selection_commands.h"
#include "machine/def/mach_queries.h"
#include "services/alerts.h"
#include "services/callback_lists.h"

#include <cmath>

namespace {

UtilityWindowHooks gHooks;
// Kept from one file choice to the next; LastTransferFile hands out a reference to it, so callers
// can change it in place.
TransferFile gLastTransferFile;
// Set when window 83 is opened and read when its button is clicked: true selects the matching
// circles, false deselects them.
bool gCircleSizeSelects = true;
int16_t gPrintPopUpField = 0;  // the print preferences record's field at offset 16

constexpr int16_t kTransfer = 43;
constexpr int16_t kProtocols = 44;

bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }
bool ItemOn(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }
void Flip(int16_t w, int16_t item) { TKSetItemValue(w, item, ItemOn(w, item) ? 0 : 1, true); }
// The radio on and the others of its group off, enabled or not (an item of another kind that
// keeps a value is just turned on).
void SetRadio(int16_t w, int16_t item) {
  const DlogItemRec* r = TKItemRec(w, item);
  // The radio group is read only from an item of radio kind; a missing record takes the other
  // branch too.
  if (r && r->kind == kTKRadio)
    TKSetRadioInGroup(w, item, r->data.radio.group);
  else
    TKSetItemValue(w, item, 1, true);
}
std::string ItemText(int16_t w, int16_t item) {
  // The buffer starts zeroed, so a read that writes nothing gives an empty string.
  char text[256] = {};
  TKGetItemText(w, item, text);
  return text;
}
std::string PopUpText(int16_t w, int16_t item) {
  char text[256] = {};
  TKGetPopUpEntryTextC(w, item, text);
  return text;
}

void ChangedDefaults(int16_t window) {
  if (gHooks.changedDefaults) gHooks.changedDefaults(window);
}

std::string Text(int16_t list, int16_t index) {
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf;
}

// Strings of list 0: 13 while a transfer runs, 14 when sending is chosen, 15 when receiving is.
void TitleButton1(int16_t text) { TKSetItemTitle(kTransfer, 1, Text(0, text).c_str()); }

// Picture buttons a and b are a pair: choosing one releases the other. True when it changed.
bool SelectPictButton(int16_t w, int16_t item, int16_t other) {
  // A click on the button already on changes nothing, and the false answer lets callers skip the
  // follow-up work.
  if (ItemOn(w, item)) return false;
  TKSetItemValue(w, item, 1, true);
  TKSetItemValue(w, other, 0, true);
  return true;
}

// The direction lives in the window: items 2 and 3 are a pair, and 2 on means send.
bool Sending() { return ItemOn(kTransfer, 2); }
bool NCFiles() { return ItemOn(kTransfer, 8); }

// Button 1 needs both a named file and a valid protocol, so this runs after each file choice.
void UpdateCommSendButton() {
  TKEnableItem(kTransfer, 1, !gLastTransferFile.name.empty() && weHaveValidProtocol());
}

// The protocol is loaded before anything else, so a failure leaves the button's title, the volume
// and the picture as they were.
void RunTransfer() {
  CommProtocolRec rec;
  if (!LoadProtocol(PopUpText(kTransfer, 6), &rec)) return;  // the table is not open
  if (gHooks.checkPostability) gHooks.checkPostability();
  TitleButton1(13);
  if (gHooks.setVolume) gHooks.setVolume(gLastTransferFile.volume);
  // Nothing here erases this picture afterwards; HandleCommItem does so at the next choice of
  // direction, file, protocol or file kind.
  DrawPictureInItem(kTransfer, 12, 10503);
  // Read once, so that the transfer's direction and the title put back after it agree even if the
  // item changes meanwhile.
  const bool send = Sending();
  if (send)
    NCFiles() ? SendFileThreaded(gLastTransferFile, rec) : SendFileInline(gLastTransferFile, rec);
  else
    NCFiles() ? ReceiveFileThreaded(gLastTransferFile, rec) : ReceiveFileInline(gLastTransferFile, rec);
  TitleButton1(send ? 14 : 15);
}

// Without the hook the record holds defaults and only the name from item 2.
void ReadCommSettings(CommProtocolRec* rec) {
  if (gHooks.readCommSettings) {
    gHooks.readCommSettings(rec);
    return;
  }
  *rec = CommProtocolRec{};
  rec->SetName(ItemText(kProtocols, 2));
}

// Copies the pop-up's name into item 2 and shows the stored settings; when the protocol can't be
// loaded, the settings on screen stay and only the name changes.
void ShowCurrentProtocol() {
  const std::string name = PopUpText(kProtocols, 1);
  TKSetItemTitle(kProtocols, 2, name.c_str());
  CommProtocolRec rec;
  if (LoadProtocol(name, &rec) && gHooks.showCommSettings) gHooks.showCommSettings(rec);
  // Item 45 is usable only with radio 44 on; this comes after the settings are shown because
  // showing them may change 44.
  TKEnableItem(kProtocols, 45, TKGetItemValue(kProtocols, 44) != 0);
}

// The name goes to window 44's pop-up only, and is empty after a deletion. The post dialog's
// button comes last, once both lists are rebuilt.
void RebuildProtocolPopups(const std::string& name) {
  if (gHooks.fillProtocolPopup44) gHooks.fillProtocolPopup44(name);
  if (gHooks.fillProtocolPopup43) gHooks.fillProtocolPopup43();
  if (gHooks.allowCommButtonOnPostDialog) gHooks.allowCommButtonOnPostDialog();
}

// Both ends of a range count: with {6, 16}, items 6 and 16 match and 17 does not.
bool InRange(int16_t item, std::initializer_list<std::pair<int16_t, int16_t>> ranges) {
  for (auto [lo, hi] : ranges)
    if (item >= lo && item <= hi) return true;
  return false;
}

void Commit() {
  if (gHooks.commitPlaybackChanges) gHooks.commitPlaybackChanges();
}
void SetPlaying(bool on) {
  if (gHooks.setPlaying) gHooks.setPlaying(on);
}
bool Playing() { return gHooks.isPlaying && gHooks.isPlaying(); }
// Playing goes off before the position is set, so the position is not set while playback is still
// on.
void StopAtPosition() {
  SetPlaying(false);
  if (gHooks.setPlaybackPosition) gHooks.setPlaybackPosition();
}

// Gives the value after tracking the mouse; without the hook it is the item's present value,
// unchanged.
int32_t TrackGenButton(int16_t w, int16_t item) {
  return gHooks.trackGenButton ? gHooks.trackGenButton(w, item) : TKGetItemValue(w, item);
}

// Every workgroup of kinds 0, 2 and 4 in turn, each selected whole when small enough.
template <typename Each>
void PerWorkgroup(Each each) {
  // The user is asked once for the whole run, and Cancel leaves before any workgroup is visited.
  if (!OK_Cancel_Alert(Text(911, 40).c_str())) return;
  WGWalker walker;
  walker.CollectAll({0, 2, 4});
  while (walker.Next(true)) each(walker.Current());
  // One commit after the last workgroup, not one for each, and before the walker ends.
  CommitUndoStates(0);
  walker.End();
}

// An operation is custom when its type name differs from the standard name for the same info; one
// with an empty type name counts as standard.
bool IsCustomOperation(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  const std::string name = GetOpTypeName(info);
  return !name.empty() && name != GetStdOpTypeName(info);
}

std::string OpTypeName(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return GetOpTypeName(info);
}

// Events to the operation-event callbacks and the custom-operation callbacks of the empty name.
void OpEvent(int32_t event, int16_t op) {
  OpCallEventCallbacks(event, op, 0, nullptr);
  OpCustomTypeEvent("", event, op, 0, nullptr);
}

}  // namespace

void SetUtilityWindowHooks(const UtilityWindowHooks& hooks) { gHooks = hooks; }
const UtilityWindowHooks& GetUtilityWindowHooks() { return gHooks; }
TransferFile& LastTransferFile() { return gLastTransferFile; }

// Cases that break go on to erase item 12, where RunTransfer draws its picture. The transfer
// itself returns early so that the picture stays.
void HandleCommItem(int16_t item) {
  switch (item) {
    case 1: RunTransfer(); return;
    case 2:
    case 3:
      // The title changes only when the direction did: a second click on item 2 leaves it alone.
      if (SelectPictButton(kTransfer, item, item == 2 ? 3 : 2)) TitleButton1(item == 2 ? 14 : 15);
      break;
    case 4: {
      // The choice goes into a local first, so a cancelled dialog or a missing hook keeps the
      // earlier file.
      TransferFile chosen;
      const bool nc = NCFiles();
      bool answered = false;
      if (Sending())
        answered = gHooks.chooseSendFile && gHooks.chooseSendFile(nc, &chosen);
      else
        answered = gHooks.chooseReceiveFile && gHooks.chooseReceiveFile(nc, &chosen);
      if (answered) gLastTransferFile = chosen;
      // Tests the kept file, not the new choice, so after a cancel the earlier file's name is
      // simply shown again.
      if (gLastTransferFile.good) TKSetItemTitle(kTransfer, 5, gLastTransferFile.name.c_str());
      EraseItemRect(kTransfer, 12);
      UpdateCommSendButton();
      return;
    }
    case 5:
    case 7: return;
    case 6: SetDefaultProtocol(TKGetPopUpValue(kTransfer, 6)); break;
    case 8:
    case 9:
      SetRadio(kTransfer, item);
      TKSetItemPicture(kTransfer, 4, item == 8 ? 182 : 186, true);
      break;
    default: return;
  }
  EraseItemRect(kTransfer, 12);
}

void HandleCommSettingsItem(int16_t item) {
  switch (item) {
    case 1: ShowCurrentProtocol(); return;
    case 4: {
      CommProtocolRec rec;
      ReadCommSettings(&rec);
      // A refused store leaves the pop-ups and the transfer button untouched.
      if (!StoreProtocol(rec, true)) return;
      RebuildProtocolPopups(rec.Name());
      if (IsOpen(kTransfer)) TKEnableItem(kTransfer, 1, true);
      return;
    }
    case 5: {
      CommProtocolRec rec;
      ReadCommSettings(&rec);
      // Deletes by the name read from the window's settings, not by the pop-up's entry. The
      // pop-ups are rebuilt before the current protocol is shown, since showing starts from the
      // pop-up.
      DeleteProtocol(rec.Name());
      RebuildProtocolPopups(std::string());
      ShowCurrentProtocol();
      return;
    }
    default: break;
  }
  // These are the radios without side effects. Radios 39 to 44 are handled apart because they also
  // switch item 45, by the same rule as in ShowCurrentProtocol.
  if (InRange(item, {{6, 16}, {19, 21}, {24, 25}, {28, 30}, {33, 36}, {57, 60}})) {
    SetRadio(kProtocols, item);
  } else if (item >= 39 && item <= 43) {
    TKEnableItem(kProtocols, 45, false);
    SetRadio(kProtocols, item);
  } else if (item == 44) {
    TKEnableItem(kProtocols, 45, true);
    SetRadio(kProtocols, item);
  } else {
    return;  // texts and numbers (45, 49, 51, 63, 67) are taken with the next save
  }
  // The window is saved at once under the protocol the pop-up names.
  CommProtocolRec rec;
  // Read after the radio was set, so the saved record includes the click just made.
  ReadCommSettings(&rec);
  ReplaceProtocol(PopUpText(kProtocols, 1), rec, true);
}

void HandleGeneralPrefsItem(int16_t item) {
  switch (item) {
    case 1:
    case 2:
      SetRadio(88, item);
      if (gHooks.setKeyPref) gHooks.setKeyPref(item == 1);
      break;
    case 12:
    case 13: SetRadio(88, item); break;
    case 17:
    // A click on 18 flips 17 as well; 18 keeps no state of its own here.
    case 18: Flip(88, 17); break;
    default: break;
  }
  // Reached for every item, including those the switch does not handle.
  ChangedDefaults(88);
  // The labels are refreshed last, after the key preference has been set and the change reported.
  if ((item == 1 || item == 2) && gHooks.refreshModifierLabels) gHooks.refreshModifierLabels();
}

void HandleDisplayPrefsItem(int16_t item) {
  if (item >= 1 && item <= 3) {
    SetRadio(95, item);
    // Items 4 and 5 belong to radio 3 and item 8 to radio 2; with radio 1 on, all three are
    // disabled.
    TKEnableItem(95, 4, item == 3);
    TKEnableItem(95, 5, item == 3);
    TKEnableItem(95, 8, item == 2);
    return;
  }
  if (item == 8 || item == 14 || item == 18 || item == 19 || item == 20) Flip(95, item);
}

void HandlePrintPrefsItem(int16_t item) {
  switch (item) {
    case 1:
    case 2:
    case 3:
      SetRadio(51, item);
      // The settings count from 0: items 1 to 3 give 0 to 2, and items 6 and 7 below give 0 and 1.
      if (gHooks.setGeometryPrintSetting) gHooks.setGeometryPrintSetting(item - 1);
      return;
    case 6:
    case 7:
      SetRadio(51, item);
      if (gHooks.setSolidPrintSetting) gHooks.setSolidPrintSetting(item - 6);
      return;
    case 10: {
      // The toolkit tracked the pop-up: its value is the choice, the record has the old one.
      const int32_t v = TKGetPopUpValue(51, 10);
      // Choosing the same entry again sends nothing; otherwise the new value is kept for the next
      // comparison.
      if (v == gPrintPopUpField) return;
      if (gHooks.setPrintPopUpSetting) gHooks.setPrintPopUpSetting(v);
      gPrintPopUpField = int16_t(v);
      return;
    }
    case 11:
    case 12:
      SetRadio(51, item);
      if (gHooks.setPrintRadioSetting) gHooks.setPrintRadioSetting(item == 11 ? 5 : 6);
      return;
    case 13:
    case 14:
      // The hook is called only when the pair really changed.
      if (SelectPictButton(51, item, item == 13 ? 14 : 13) && gHooks.setPrintPictureSetting)
        gHooks.setPrintPictureSetting(item == 13 ? 1 : 0);
      return;
    default: return;
  }
}

void HandleWindow67Item(int16_t item) {
  if (item == 1) ChangedDefaults(67);
}

void HandleWindow104Item(int16_t item) {
  // The other items from 2 to 24 are plain switches: 12 flips, while 11 and 13 are ignored.
  if (item < 2 || item > 24 || item == 11 || item == 13 || item == 19 || item == 23) return;
  Flip(104, item);
  ChangedDefaults(104);
}

void UpdateScaleItems() { UpdateShrinkageItems(); }

void HandleScaleItem(int16_t item, const EventRecord* event) {
  if (item == 1) {
    ChangedDefaults(16);
    // The option key (or the on-screen option toggle) keeps the original.
    const bool replace = !(event && EventHasOptionKey(event));
    if (gHooks.scaleSelection) gHooks.scaleSelection(replace);
    return;
  }
  if (item == 2 || item == 3) {
    SetRadio(16, item);
    UpdateScaleItems();
  }
}

// Items 1 to 6 return from their case; the display items 9 to 11 break and so refresh the geometry
// window at the end. Where pending changes are committed, that comes before the playback state is
// altered.
void HandlePlaybackItem(int16_t item, Point where) {
  switch (item) {
    case 1:
      Commit();
      SetPlaying(false);
      if (gHooks.resetRenderState) gHooks.resetRenderState();
      if (gHooks.setSimBridgeStatus) gHooks.setSimBridgeStatus(0);
      if (gHooks.setRenderCurrent) gHooks.setRenderCurrent(0, -1, 0);
      return;
    case 2:
      StopAtPosition();
      if (gHooks.clearPendingSteps) gHooks.clearPendingSteps();
      return;
    case 3:
      Commit();
      StopAtPosition();
      if (gHooks.stepPlayback) gHooks.stepPlayback();
      return;
    case 4:
      // Item 4 starts and stops: while playing it does just what item 2 does.
      if (Playing()) {
        HandlePlaybackItem(2, where);
        return;
      }
      SetPlaying(true);
      if (gHooks.resetRenderState) gHooks.resetRenderState();
      if (gHooks.clearPendingSteps) gHooks.clearPendingSteps();
      if (gHooks.markPartChanged) gHooks.markPartChanged();
      return;
    case 5: {
      // Read before playback is switched off for the step, so that a running playback goes on
      // afterwards and a stopped one stays stopped.
      const bool playing = Playing();
      Commit();
      SetPlaying(false);
      if (gHooks.stepToNextMove) gHooks.stepToNextMove();
      SetPlaying(playing);
      return;
    }
    case 6:
      Commit();
      // Both hooks are needed: the mouse is not tracked when nothing would take the speed.
      if (gHooks.trackThrottle && gHooks.setPlaybackSpeed)
        gHooks.setPlaybackSpeed(gHooks.trackThrottle(where));
      return;
    case 9: {
      const int32_t v = TrackGenButton(17, 9);
      Commit();
      if (gHooks.setToolDisplayMode) gHooks.setToolDisplayMode(v);
      break;
    }
    case 10: {
      // The tracked value is dropped. The item is flipped here and its new value read back, then
      // copied to item 23 of window 102 if that is open.
      TrackGenButton(17, 10);
      Flip(17, 10);
      const int32_t v = TKGetItemValue(17, 10);
      if (gHooks.setSimulationDisplay) gHooks.setSimulationDisplay(v);
      if (IsOpen(102)) TKSetItemValue(102, 23, v, true);
      break;
    }
    case 11: {
      const int32_t v = TrackGenButton(17, 11);
      if (gHooks.setViewportDisplayState) gHooks.setViewportDisplayState(v);
      if (gHooks.simBridgeRefresh) gHooks.simBridgeRefresh();
      break;
    }
    default: return;
  }
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow(0);
}

void OpenCircleSizeSelect(bool select) {
  // Set even when the window is already open: the same window then changes mode, and its button is
  // retitled below.
  gCircleSizeSelects = select;
  const WindowTableHooks& table = GetWindowTableHooks();
  if (IsOpen(83)) {
    SelectWindowSlot(83, true);
  } else if (table.openDialogWindow && table.openDialogWindow(211, 83)) {
    // The radius (in its frame, item 3) and the button that acts.
    TKInitTextButton(true, 83, 1, 0);
    TKInitNumericEditText(true, 83, 2, 3, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  }
  // Button 1 says what the window does.
  TKSetItemTitle(83, 1, Text(5, select ? 22 : 23).c_str());
}

bool CircleSizeSelects() { return gCircleSizeSelects; }

void HandleCircleSizeItem(int16_t item) {
  if (item != 1) return;
  const double r = GetItemReal(83, 2);
  const double tol = UnitTolerance();
  const int32_t count = GetCircleCount(false);
  for (int32_t slot = 1; slot <= count; ++slot) {
    trCircle c{};
    // Slots count from 1 and may hold deleted circles, which are skipped here.
    if (!GetCircleRecord(slot, false, c) || IsDeletedStatus(c.status)) continue;
    if (std::fabs(c.radius - r) > tol) continue;
    const GeoRef ref{slot, 2};
    // Only circles whose state differs are touched, so one already in the wanted state is not set
    // again.
    if (gCircleSizeSelects != IsGeoSelected(ref, false)) SetGeoSelected(ref, gCircleSizeSelects, false);
  }
  if (gHooks.refreshSelectionButtons) gHooks.refreshSelectionButtons();
}

void HandleWGListMenu(int16_t entry) {
  switch (entry) {
    case 1:
      if (WindowPtr w = GetWindowOfNumber(58))
        SelectWindow(w);
      else if (gHooks.openWindow)
        gHooks.openWindow(58, 72);
      return;
    case 3: RefreshWGListWindow(); return;
    case 4: DeleteCurrentWorkgroup(true, false); return;
    case 6: DuplicatePerWorkgroup(); return;
    case 7:
      if (gHooks.openTransformPalette) gHooks.openTransformPalette(1);
      return;
    case 8: case 9: case 10: case 11: case 12:
      // Entries 8 to 12 open pages 3 to 7.
      if (gHooks.openTransformPage) gHooks.openTransformPage(entry - 5);
      return;
    case 13:
      if (gHooks.openSegmentSpline) gHooks.openSegmentSpline(1);
      return;
    case 14:
      if (gHooks.openWindow82) gHooks.openWindow82(1);
      return;
    case 15: ReversePerWorkgroup(); return;
    case 16: ConvertSelectionPerWorkgroup(true); return;
    case 17: ConvertSelectionPerWorkgroup(false); return;
    default: return;
  }
}

void ConvertSelectionPerWorkgroup(bool convert) {
  // The workgroup number is ignored: the hooks work on the selection and current coordinate
  // system.
  PerWorkgroup([convert](int16_t) {
    if (convert && gHooks.convertSelectionToCurrentCS) gHooks.convertSelectionToCurrentCS();
    if (!convert && gHooks.assignSelectionToCurrentCS) gHooks.assignSelectionToCurrentCS();
  });
}

void DuplicatePerWorkgroup() {
  PerWorkgroup([](int16_t wg) {
    // The same workgroup is passed for both arguments.
    if (gHooks.duplicateGeometry) gHooks.duplicateGeometry(wg, wg);
  });
}

void ReversePerWorkgroup() {
  PerWorkgroup([](int16_t) {
    if (gHooks.reverseSelectedGeometry) gHooks.reverseSelectedGeometry();
  });
}

// Selects the operations that share this one's process group and opens that group. True means only
// that a plug-in loaded it: an invalid or empty operation and a normal load both answer false.
bool LoadOpProcessGroup(int16_t op) {
  if (op < 1 || op > kMaxOps || GetOpStatus(op) == 0) return false;
  OpEvent(0, op);
  const std::string typeName = OpTypeName(op);
  int32_t answer = 0;
  // The event is sent for every type, but its answer counts only for a custom operation. When a
  // plug-in takes over, the closing event 12 is not sent from here.
  if (OpCustomTypeEvent(typeName.c_str(), 0, op, 0, &answer) && IsCustomOperation(op) && answer != 0)
    return true;  // a plug-in loaded it
  const int16_t p = GetOpProcessID(op);
  if (HasLiveTooling() && gHooks.setCAMPaletteSide) gHooks.setCAMPaletteSide(GetOpMachineType(op) == 1);

  // The old selection goes first, so that afterwards just the group's operations are selected.
  DeselectAllTiles(GetTileList(3));
  int16_t d = 0;
  for (int16_t n = 1; n <= kMaxOps; ++n) {
    if (GetOpStatus(n) == 0 || GetOpProcessID(n) != p) continue;
    // Only while no anchor is set: the lowest-numbered member then becomes it and later ones leave
    // it alone.
    if (GetOpTileAnchor() < 0) {
      SetOpTileAnchor(n);
      SetOpTileFlags(n, uint8_t(GetOpTileFlags(n) | kOpTileAnchor));
    }
    SetOpTileSelected(n, true);
    // The first member that is not custom supplies the coordinate systems. If 3 is custom and 5
    // and 8 are not, all three are selected and d is 5.
    if (d == 0 && !IsCustomOperation(n)) d = n;
  }
  // Needs the finished selection, so it follows the loop.
  UpdateCurOpFromSel();
  if (gHooks.drawTileEdges) gHooks.drawTileEdges();
  // Pushed before the workgroup, the coordinate systems and the process list change.
  PushUndoState(7);
  ChangeCurWG(GetOpWorkgroup(op));
  // With only custom operations in the group, the requested one supplies the coordinate systems.
  // The workgroup comes from the requested one in either case.
  const int16_t source = d != 0 ? d : op;
  SetCurOpCS(uint16_t(GetOpCS(source)));
  SetCurPathCS(uint16_t(GetOpEffectiveCS(source)));

  OpenProcessGroup(p);
  // The group's processes replace the list: its top shows them.
  ResetProcessListTop(GetTileList(5));
  if (gHooks.drawCSWGLabel) gHooks.drawCSWGLabel();
  // Opening the group leaves no process current.
  SetCurrentProcess(0);
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow(0);

  OpEvent(12, op);
  OpCustomTypeEvent(typeName.c_str(), 12, op, 0, nullptr);
  RefreshPaletteButtons();
  return false;
}

void RefreshPaletteButtons() {
  const TileListHooks& tiles = GetTileListHooks();
  if (tiles.updateCAMPaletteItems) tiles.updateCAMPaletteItems();
  if (gHooks.selectionRefresh) gHooks.selectionRefresh();
  if (GetWindowTableHooks().updateDeleteButton) GetWindowTableHooks().updateDeleteButton();
  UpdateXformDoItButton();
}

// The lowest process number in use, or -1 when there is none.
int16_t FirstProcessWithStatus() {
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0) return n;
  return -1;
}

void UpdateWindow103DoIt() {
  if (!IsOpen(103)) return;
  bool any = false;
  // One selected element of any of these four types is enough to enable the button.
  for (int32_t type : {0, 1, 2, 5})
    if (AnyGeoSelected(type)) any = true;
  TKEnableItem(103, 1, any);
}

void UpdateXformDoItButton() {
  if (!IsOpen(82)) return;
  // Item 27 on enables the button even with nothing selected.
  const bool geo = AnyGeoSelected(0) || AnyGeoSelected(2) || AnyGeoSelected(6);
  TKEnableItem(82, 1, geo || ItemOn(82, 27));
}
