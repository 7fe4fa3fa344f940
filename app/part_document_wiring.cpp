#include "machine/def/mach_queries.h"
#include "machine/progitr/op_errors.h"
#include "machine/progitr/process_errors.h"
#include "machine/interop/interop_install.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/tg_table.h"
#include "tools/frames/tool_frames.h"
#include "tools/shapes/tool_shape_paths.h"
#include "app/printing_wiring.h"
#include "app/adv3d_wiring.h"
#include "app/itool_wiring.h"
#include "app/headless_wiring.h"
#include "app/toolpath_core_wiring.h"
#include "app/start_placeholders.h"
#include "app/part_document_wiring.h"

#include "app/edit_commands_wiring.h"

#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "machine/machlist/machine_list.h"
#include "plugins/api/file/file_packages.h"
#include "plugins/api/file/process_file_exports.h"
#include "plugins/api/file/save_image.h"
#include "app/redo_all.h"
#include "app/utility_windows.h"
#include "plugins/api/qv_plugin.h"
#include "app/journal.h"
#include "app/lathe_stock_wiring.h"
#include "app/memory_setup.h"
#include "app/pending_calls.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/process_files_wiring.h"
#include "app/solids_wiring.h"
#include "app/engraving_wiring.h"
#include "app/selection_filters_wiring.h"
#include "app/move_origin_wiring.h"
#include "app/transforms_wiring.h"
#include "app/wrap_wiring.h"
#include "app/dimension_commands_wiring.h"
#include "app/cs_dialogs_wiring.h"
#include "app/cs_tools_wiring.h"
#include "app/selection_cs_wiring.h"
#include "app/periph_wiring.h"
#include "app/task_manager_wiring.h"
#include "app/utool_wiring.h"
#include "app/ctool_wiring.h"
#include "app/dlog_module_wiring.h"
#include "app/window_helpers.h"
#include "display/geowindow/geo_pass.h"
#include "services/callback_lists.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/contour/marker_contour.h"
#include "toolpaths/solidsupport/solid_level_regions.h"
// Machining regions from chosen solid faces.
#include "toolpaths/solidsupport/solid_face_regions.h"
#include "toolpaths/solidsupport/slice_loop_levels.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/duz3/duz3_services.h"
#include "document/processes/through_data.h"
#include "document/cs_service_wiring.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/part_preview.h"
#include "document/partio/defaults_store.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "solids/profiles/shadow_imprint.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "document/opcreate/proc_geo_sources.h"
#include "toolpaths/solidops/solid_process_ops.h"
#include "pathdata/regions/selected_shapes.h"
#include "document/op_services.h"
#include "services/res_access.h"
#include "platform/memory.h"
#include "plugins/attributes/feature_state.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/curve_sweep.h"
#include "services/paths.h"
#include "post/run/posting_run.h"
#include "tools/part/tool_checks.h"
#include "toolpaths/links/interop_calc.h"
#include "tools/part/tool_table.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/lathe/flow_timing.h"
#include "toolpaths/lathe/lathe_ops.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/lathe/vbat_vectors.h"
#include "toolpaths/holes/hole_module.h"
#include "ui/wizards/hole/step_processes.h"

#include <cstring>

namespace {

void Journal(const char* what, ConstStr255Param name, int16_t folder, int32_t value) {
  if (std::strcmp(what, "OPEN_FILE") == 0) RecordOpenFile(name, folder);
  else if (std::strcmp(what, "NEW_FILE") == 0) RecordNewFile(name, folder);
  else if (std::strcmp(what, "SAVE_AS") == 0) RecordSaveAs(name, folder);
  else if (std::strcmp(what, "SAVE_COPY") == 0) RecordSaveCopy(name, folder, value);
  else if (std::strcmp(what, "SAVE_FILE") == 0) RecordSaveFile(value != 0);
  else if (std::strcmp(what, "CLOSE_FILE") == 0) RecordCloseFile();
  else if (std::strcmp(what, "IMPORT_FILE") == 0) RecordImportFile(name, folder, value);
  else if (std::strcmp(what, "IMPORT_OPEN_FILE") == 0) RecordImportOpenFile(name, folder, value);
  else if (std::strcmp(what, "EXPORT_FILE") == 0) RecordExportFile(name, folder, value);
}

bool FromFilePackage() { return qv_IsThisPartFromFilePackage(1) != 0; }

// A process group keeps what it was made from, so that regenerating its operations cuts the same
// geometry: the selected points ('ppnt', in selection order) and the closed shapes ('pshp': the
// shape-selection tool's list when there is one, with the sides the user picked, else the
// shapes of the selection).
Handle BuildGroupList(ResType type) {
  Handle h = nullptr;
  if (type == FourCC("ppnt")) {
    if (!GetGeoSelectList().ToHandleOfKind(kGeoPoint, &h)) return nullptr;
    return h;
  }
  // The selected faces and edges, in the order they were picked.
  if (type == FourCC("psol") || type == FourCC("pedg")) {
    GetSolidSelectList().store_to(&h, type == FourCC("psol") ? kSolidListFace : kSolidListEdge, true);
    return h;
  }
  if (type != FourCC("pshp")) return nullptr;
  if (Handle current = GetCurrentShapeList()) {
    h = current;
    if (HandToHand(&h) != noErr) return nullptr;
    return h;
  }
  if (BuildSelectedShapes(&h, true, false, false, false, true, false, false, false) < 1) {
    if (h) DisposeHandle(h);
    return nullptr;
  }
  return h;
}

void RestoreGroupSelection(int16_t group) {
  ClearProcessFeatureSelection(group);
  CSelectList& selection = GetGeoSelectList();
  selection.Clear(false);
  ReleaseAdoptedShapeList();
  Handle shapes = GetDocRes(FourCC("pshp"), group, true);
  if (shapes && *shapes && GetHandleSize(shapes) > 0) {
    Handle copy = shapes;
    if (HandToHand(&copy) == noErr) {
      AdoptCurrentShapeList(copy);
      // One entity of each chain selected again, as the user picked them.
      for (const trShapeRec& rec : ShapeListRecords(copy)) selection.Add(rec.firstGeo, false);
    }
  }
  Handle h = GetDocRes(FourCC("ppnt"), group, true);
  if (h && *h && GetHandleSize(h) > 0) selection.ReplaceKindFromHandle(h, kGeoPoint);
  RestoreSolidSelection(GetDocRes(FourCC("psol"), group, true), GetDocRes(FourCC("pedg"), group, true));
  NoteAdoptedShapeListSelection();
  // The features the process used, from their current geometry.
  RestoreProcessFeatureSelection(group);
  // The group's hole comes back into the hole wizard, on its build page.
  LoadHoleFromProcess(group, 4);
}

}  // namespace

void WireApiOpProcessLoad() {
  // A plug-in's qv_LoadOpProcess does what a double click on the operation's tile does.
  SetApiOpProcessHooks(ApiOpProcessHooks{LoadOpProcessGroup, SelectProcessOfOp});
}

void WirePartDocument() {
  PartIoHooks io = GetPartIoHooks();
  io.transferReadOnly = [] { return qvi_GetFrankenDevReadOnly() != 0; };
  SetPartIoHooks(io);
  // A reopened group's shapes name the closed part's geometry: they go with it.
  qv_SetFileIOCallBack(2, [](const char*) { ReleaseAdoptedShapeList(); });
  InstallPartPreviewBlocks();
  InstallOpAccessHooks();
  InstallOpLinkQueries();
  InstallDocumentCSHooks();
  InstallCurveStoreHooks();
  InstallPocketEngineHooks();
  // The Duz3 engine computes solid contours and pocket sections, drawing through the geometry
  // window's port.
  InstallDuz3EngineHooks();
  Duz3ServiceHooks::Get().isGeoOffscreen = &IsGeoOffscreenInUse;
  Duz3ServiceHooks::Get().useGeoOffscreen = [](bool on) { UseGeoOffscreen(on); };
  // Its solid outlines split faces where they turn away from the tool: the solid profiler's
  // shadow imprint, along the operation axis.
  Duz3BodyHooks::Get().imprintShadows = [](CBiId body, int16_t solidCS, int16_t viewCS) {
    return ShadowImprintCopy(body, solidCS, viewCS);
  };
  // The contour engine's face sections come from the waterline run.
  InstallWaterlineHooks();
  // A mill contour on a solid with profile markers is cut along the marked stretch.
  InstallProfileMarkerContour();
  // The section loops of the contour solids take their levels from the machining support.
  InstallSliceLoopLevels();
  // The pocket engine's solid roughing takes its part and fixture regions from the solids.
  InstallSolidPocketRegionHooks();
  // Machining regions from chosen solid faces: the pocket engine's solid profile paths and the
  // contour engine's face regions (engine bits 5 with 0 or 1).
  InstallSolidFaceRegions();
  InstallHoleOpCreators();
  InstallHoleFeatureTables();
  InstallContourOpCreator();
  InstallProcessCreationCheck();
  InstallOpCheck();
  InstallPocketOpCreator();
  InstallSolidProcessOpCreator();
  InstallLatheOpCreator();
  LatheOpGenerators lathe = GetLatheOpGenerators();
  lathe.interactiveDoIt = &IsDoItBusy;
  SetLatheOpGenerators(lathe);

  PartDocHooks doc = GetPartDocHooks();
  doc.journal = Journal;
  doc.simulatorReadOnly = [] { return qvi_GetFrankenDevReadOnly() != 0; };
  doc.simulatorMode = [] { return qvi_GetFrankenDev() != 0; };
  doc.partFromFilePackage = FromFilePackage;
  SetPartDocHooks(doc);
  // The open part's package lends the machine list its machine folder; an opened package goes
  // to the recent files.
  SetMachineListHooks(MachineListHooks{FilePackageMachineFolder});
  SetFilePackageHooks(FilePackageHooks{AddRecentFile});
  InstallFilePackageBookkeeping();
  // The render pictures a plug-in asks for per operation.
  InstallPluginPictureHooks();
  // A plug-in's qv_OpenProcess opens the dialog the process's machine kind has.
  SetApiProcessDialogOpener(OpenProcessDialog);
  WireApiOpProcessLoad();

  DefaultsStoreHooks defaults = GetDefaultsStoreHooks();
  defaults.initPartDefaultsRes = InitPartDefaultsRes;
  defaults.partFromFilePackage = FromFilePackage;
  SetDefaultsStoreHooks(defaults);

  SetPartReadOnlyQuery(qvi_GetFrankenDevReadOnly);
  SetSweepPartPathQuery([] { return rPart.open ? PartFilePath(rPart) : std::string(); });
  EventPendingHooks events = GetEventPendingHooks();
  events.isPartOpen = [] { return rPart.open != 0; };
  events.postProcess = &PostProcess;
  events.killPosting = &KillPosting;
  SetEventPendingHooks(events);
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.setPartChanged = [](bool changed) {
    if (rPart.open) SetPartChanged(changed);
  };
  SetGeoServiceHooks(geo);

  OpServiceHooks ops = GetOpServiceHooks();
  ops.buildGroupList = BuildGroupList;
  ops.restoreGroupSelection = RestoreGroupSelection;
  SetOpServiceHooks(ops);
  // The pocket processes' through settings: reset with the process list, written with its group.
  InstallThroughDataHooks();

  InstallSolidTable();
  SolidTableHooks solids;
  solids.invalBodyHistoryWindow = [] { InvalWindow(127); };
  SetSolidTableHooks(solids);
  WireSolids();
  WireEditCommands();
  WireEngraving();
  WirePrinting();
  WireTransforms();
  WireWrapCommands();
  WireDimensionCommands();
  WireMoveOrigin();
  WireSelectionFilters();
  WireCSDialogs();
  // The CS tools palette (after the CS dialogs: its tour step takes theirs over).
  WireCSTools();
  WireSelectionCS();
  WirePeriphery();

  InstallToolTableServices();
  // Every tool stands in its real frames: the shapes, hands and edge directions read them.
  InstallToolPlacementFrames();
  // A tool hangs in the machine tree at its stick-out and preset below its holder, so the turret
  // stands where the holder really is while the tool's point follows the path.
  InstallToolNodeMountMatrix();
  WireUtilityTools();
  // Interaction tools: the geometry window's drawing and the trash.
  WireCToolServices();
  // The outside dialog modules and their callbacks.
  WireDlogModules();
  WireTaskManager();
  WireAdv3DEngine();
  WireIntermediateTooling();
  WireToolpathCore();
  WireProcessFiles();
  WireLatheStock();
  // The headless secondary instance's server.
  WireHeadlessServer();
  InstallMachineTableServices();
  InstallInterOpMachineServices();
  InstallMachRotServices();
  InstallLinkCalculators();
  InstallLatheTiming();
  StartPlaceholderHooks start = GetStartPlaceholderHooks();
  start.isLatheMachine = [] { return IsLatheMachine(the_machine_def); };
  SetStartPlaceholderHooks(start);
  // A part whose tool table or a tool cannot be read still opens (the loader has said so).
  RegisterPartFlowStep("LoadToolCellList", [] {
    LoadToolCellList();
    return true;
  });
  RegisterPartFlowStep("SaveToolCellList", SaveToolCellList);
  // A copy of the part writes the table the same way; the tool table's save writes the tools'
  // stored paths with it.
  RegisterPartFlowStep("SaveToolCellListWithPaths", SaveToolCellList);
  RegisterPartFlowStep("DisposeToolCellList", [] {
    DisposeToolCellList();
    return true;
  });

  // The low-memory handler may not write the part back while a part is being read.
  RegisterPartFlowStep("RefreshToolProfiles", [] {
    RefreshToolProfiles();
    return true;
  });
  RegisterPartFlowStep("WithholdGrowZoneSave", [] {
    SetGZSavePart(false);
    return true;
  });
  RegisterPartFlowStep("AllowGrowZoneSave", [] {
    SetGZSavePart(true);
    return true;
  });

  RegisterAppStep("RegisterToolCallbacks", RegisterToolCallbacks);
  RegisterAppStep("InstallVBATCallbacks", [] {
    InstallVBATCallbacks(&AddDrawCallback);
    return true;
  });
  RegisterAppStep("CheckDefaultsVersion", [] {
    CheckDefaultsVersion();
    return true;
  });
  // A missing module is no reason to stop: the choosers say so when they are used.
  RegisterAppStep("LoadPartExchange", [] {
    LoadFileDialogModule();
    return true;
  });
  // The hole recognition module is looked for once; without it hole features are skipped.
  RegisterAppStep("LoadBoreFinder", [] {
    SetBoreFinderPartOpenQuery([] { return IsPartOpen(); });
    LoadBoreFinder();
    return true;
  });
  RegisterAppStep("FreeBoreFinder", [] {
    FreeBoreFinder();
    return true;
  });
  RegisterAppStep("UnloadPartExchange", [] {
    UnloadFileDialogModule();
    return true;
  });
  RegisterAppStep("ForgetDefaultsCaches", [] {
    FlushPendingDefaultsMarks();
    return true;
  });
  RegisterAppStep("WriteCustomOpSettings", [] {
    SaveCustomSettingsAtFlush();
    return true;
  });
}
