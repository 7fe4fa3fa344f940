#pragma once
// The front door of foreign files: the Import command, opening a foreign file as a new part,
// imports by path (document requests, scripts, plug-ins), the solid option dialogs and the
// dispatch of a file to the reader of its kind.
//
// Readers that live above this layer (point text, DXF, IGES, VDA, CATIA V4) are reached
// through SetImportReader, filled at start-up. A kind whose reader is not registered imports
// nothing and says so in the log.
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "solids/exchange/import_kinds.h"

enum : ImportKind {
  kImportIges = 0,
  kImportDxf = 1,
  kImportPointText = 2,
  kImportBodyFile = 3,
  kImportSat = 4,
  kImportBodyFile1 = 5,
  kImportBodyFile2 = 6,
  kImportVda = 7,
  kImportNothing = 8,
  kImportCatiaV4 = 9,
  kImportHandler = 10,
};

// The kind the current import runs as; the readers and the option code read it.
ImportKind GetCurrentImportKind();
void SetCurrentImportKind(ImportKind kind);

// The file-location slot a kind remembers its last file in; 0 for kind 8 and unknown kinds.
int16_t ImportKindFileSlot(ImportKind kind);

// Readers by kind, each given the file's full path.
using ImportReaderProc = void (*)(const char* path);
void SetImportReader(ImportKind kind, ImportReaderProc reader);
ImportReaderProc GetImportReader(ImportKind kind);

// 'EngV' 20 of the defaults file: the last kind chosen (made as "Import.Eng" with 0).
ImportKind LoadImportDefaultsKind();
// Stores the current kind into it.
void SaveImportDefaults();

// The option dialogs: true to go on, false when cancelled. While a script plays or the program
// is silent they answer true at once and change nothing.
bool AskSolidImportOptions();
bool AskSolidOpenOptions();
bool AskSolidOpenOptionsNoScale();
bool AskSolidOpenOptionsPlain();

// The clean-up of bodies a body-file or SAT import left selected, as the options ask.
void PostProcessImportedBodies();

// The filter name and extension list a built-in kind (0 to 9) is offered with in the Import and
// Open dialogs; false when the kind is not offered on this system now.
bool DescribeImportKindFilter(ImportKind kind, std::string& name, std::string& extensions);
// The Open dialog's choice of a built-in kind: the file opened as a part made for it, as
// ImportFileAsNew answers; -2 for a kind not usable now.
int32_t OpenFileOfKindAsNew(ImportKind kind, ConstStr255Param name, int16_t volume);

// How the next hole import meets the holes already there (true: matched holes are updated, new
// ones added and unmatched ones deleted): the plug-in layer's option, handed in at start-up. The
// Import command sets it for a part without solids, an import handler for a part it fills.
// Unset: no option is set.
using HoleImportOptionProc = void (*)(bool on);
void SetHoleImportOptionProc(HoleImportOptionProc proc);

// File command 11.
void DoImportCommand();
// A file of the current kind into the open part.
void ImportFileInteractive(ConstStr255Param name, int16_t volume);
// A file of the current kind, with asNew into a part made for it: 0 done or nothing to do,
// -1 refused (the target part file exists and may not be replaced), -2 options cancelled.
int32_t ImportFileAsNew(ConstStr255Param name, int16_t volume, bool asNew);
// The same for a registered import handler.
int32_t OpenOrImportWithHandler(ConstStr255Param name, int16_t volume, int32_t handler, bool asNew);
// The dispatcher by the current kind; names: the names block of a body file, or null.
void ImportFileOfKind(ConstStr255Param name, int16_t volume, Handle names);
// A solid file of a modeller file kind into the open part through the modeller's database
// import (ImportBodyFile): 0 our body file, 1 SolidEdge, 2 SolidWorks, 3 and 4 the Parasolid
// variants, of which only kind 0 is read here. Always true; a refused import leaves the
// modeller's error state set, which the plug-in functions answer by.
bool ImportSolidFile(const char* path, int32_t kind, Handle names);
// 0, -1 (refused), -2 (no usable kind for any extension of the name, or options cancelled),
// -3 (a part file or file package: opened, not imported).
int32_t ImportFileByPath(const char* path);
// A foreign file opened as a new part made for it (the Open command, document requests): the
// extensions are tried from the last one back. -2 when none names a usable import kind, else
// the result of the import.
int32_t OpenForeignFileAsNew(const char* path);
// A file of any type that opens as a part (our part files, foreign files the importer reads)
// opened as the new part, a bare name from the program folder. Nothing is closed before the
// file is known to open: -1 when it cannot be read, when the open part stays (the user kept it)
// or when the open failed; -2 when no extension names a type; -3 when the type names no part
// here (file packages, machine definitions, a reader this system lacks). Otherwise the result of
// the open: 0, or the importer's own code. From the plug-in API an existing part file of the
// foreign file's name gives -1 before anything is closed. A registered handler that imports into
// the open part rather than making one gets the open part, as from the Open dialog.
int32_t OpenFileByType(const char* path);
// A journal's or script's IMPORT_FILE (into the open part) or IMPORT_OPEN_FILE (newPart: as a
// new part) line with its kind; kind 10 finds its handler by the path again.
void ImportFileFromScript(ImportKind kind, const char* path, bool newPart);
// The plug-in API's generic import: -1 without an open part, else ImportFileByPath with the
// plug-in flag set (an existing target part is then refused without a question).
int32_t GenericImportFile(const char* path);
bool IsImportFromPluginApi();
// Set while a plug-in API entry that opens files runs.
void SetImportFromPluginApi(bool on);

// The Import dialog's list as the last command built it: kind filter slots (1-based position
// of each built-in kind 0..9, 0 = not offered) and the position preselected.
struct ImportDialogState {
  int16_t slots[10] = {};
  int32_t preselected = 0;
  int32_t handlerBase = 0;  // position before the first handler's entry
  ImportKind startKind = kImportNothing;  // whose folder the dialog started in
};
const ImportDialogState& LastImportDialogState();

// ---- Machine definitions opened from outside ----------------------------------------------------
// What the restating asks of the machine layer above (empty hooks: nothing is refreshed).
struct MachineFileHooks {
  void (*updateMachineList)() = nullptr;                    // the machine-definition list again
  void (*setCurrentMachineFile)(const char* name) = nullptr;  // that file's machine current
  // The machine list the open options choose from: its size, the current entry (-1 none), the
  // name of an entry (false outside the list) and the making current of one. Unset: no list,
  // and the machine stays as it is.
  int32_t (*machineCount)() = nullptr;
  int32_t (*currentMachine)() = nullptr;
  bool (*machineName)(int32_t index, char name[256]) = nullptr;
  bool (*selectMachine)(int32_t index) = nullptr;
};
void SetMachineFileHooks(const MachineFileHooks& hooks);
// A machine definition file opened from outside, while a plug-in registered the named callback
// "cbMachineManagerRestateMTK": copied into the machine-definition folder (a file there of the
// same name replaced only after the user agrees) and made current. The copy goes to a temporary
// file in that folder first and replaces the target by one rename, so a failed copy leaves the
// old file as it was. False when nothing was done (no callback, refused, or the copy failed).
bool RestateMachineDefinitionFile(const char* path);
