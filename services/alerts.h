#pragma once
// Alerts and localised strings of the program: the message boxes every subsystem reports and
// asks through, the texts read from layered string files, the string table, the code-page
// tables of the toolbox and the prompt ids of window items.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct Rect;
struct Region;

// ---- Alerts ---------------------------------------------------------------------------------
// All block until the user answers. The three texts (any may be null) are joined in order into
// one text of at most 1,023 characters, converted to the native character set.

constexpr size_t kAlertTextSize = 1024;  // buffer of a composed alert text, zero included

// Joins the texts into buf (kAlertTextSize bytes), cut at 1,023 characters, and converts it to
// the native character set in place.
void ComposeAlertText(char* buf, const char* s1, const char* s2, const char* s3);

// OK box. While a script runs the text goes to the QA log as an error instead; in silent mode
// nothing is shown.
void OK_Alert(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);
void OK_Alert(int16_t listId, int16_t index);  // the text of item index of 'STR#' listId

// Question boxes: always shown, whatever the run mode.
bool Yes_No_Alert(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);
bool Yes_No_Alert(int16_t listId, int16_t index);
bool OK_Cancel_Alert(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);
// True for Yes; *cancelled is set true when Cancel was chosen, false otherwise.
bool Yes_No_Cancel_Alert(const char* s1, const char* s2, const char* s3, bool* cancelled);
bool Continue_Cancel_Alert(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr);
// The Yes/No/Cancel question with a title of its own.
bool Yes_No_Cancel_Alert_Titled(const char* title, const char* text, bool* cancelled);

// Nothing for 0; otherwise an OK box "Error <err>: " followed by the text.
void AlertOnError(int16_t err, const char* text);
// Nothing and false for 0; otherwise the file-open failure text as error 1, and true.
bool AlertOpenError(int16_t fileErr);

// A list of numbers (operation numbers and the like), owned by the caller.
using NumberList = std::vector<int32_t>;

// Decimal numbers separated by ",", a line break after every 21st; a list longer than 120
// shows its first 95 numbers, a dotted gap and its last 5.
std::string FormatNumberList(const NumberList& list);
// Shows the format text of item index of 'STR#' listId with the list in its "%s". Nothing in
// silent or script mode or for an empty list.
void AlertNumberList(const NumberList& list, int16_t listId, int16_t index);
// Tells which thread-milling contour operations had their top surface adjusted, with a help
// button when help is available. Nothing in silent or script mode or for an empty list.
void ShowAdjustedDataMessage(const NumberList& list);

// Replaces the first "%s" of fmt by arg and "%%" by "%", writing at most size-1 characters;
// any other "%" is copied as it is, so a translated text can never be read as a C format.
void FormatOneString(char* out, size_t size, const char* fmt, const char* arg);

// ---- Shell hooks ----------------------------------------------------------------------------
// The layers above (shell, geometry window) fill these at start-up. While a box is up, repaints
// of the geometry window copy its offscreen image; after the box the window that was in front
// comes back to the front and a stale image is rebuilt. An empty hook gives the neutral answer:
// no main window, no geometry image, no pending clip, no help, no culture name.

struct AlertShellHooks {
  void* (*mainWindow)() = nullptr;                       // owner of the boxes (hwndMain)
  bool (*isGeoBufferValid)() = nullptr;
  void (*setGeoBufferValid)(bool valid) = nullptr;
  Region** (*getGeoUpdateClip)() = nullptr;  // region pending for the next update
  void (*refreshGeoWindow)(bool redrawOnly, const Rect* area) = nullptr;  // null area: whole
  bool (*isHelpAvailable)() = nullptr;
  void (*showHelpContext)(const char* contextId) = nullptr;
  int32_t (*getCultureName)(char* buf, int32_t size) = nullptr;  // 0 when known
};

void SetAlertShellHooks(const AlertShellHooks& hooks);
const AlertShellHooks& GetAlertShellHooks();

// ---- Localised strings ----------------------------------------------------------------------
// Texts live in 'STR#' lists (index from 1). A text missing everywhere reads as an empty text.

// dst has room for 256 bytes. "branches.rsc" alone first, then the language file and the files
// opened before it.
void getlocalresstr(char* dst, int16_t listId, int16_t index);
// Counted form (256 bytes): "branches.rsc" first, then the language file alone.
void GetLocalResPStr(StringPtr dst, int16_t listId, int16_t index);
// "branches.rsc" first, then the status-prompt file and the files opened before it.
void GetPromptLineStr(char* dst, int16_t listId, int16_t index);
// 'STR ' id of the prompt file alone; 'STR ' 0 of that file when the id is missing; null when
// the prompt file is not open.
Handle GetPromptStrRes(int16_t id);

// The prompt and tooltip text id of a window item.
int16_t GetItemPromptID(int16_t window, int16_t item);
Handle GetItemPromptRes(int16_t window, int16_t item);

// What GetItemPromptID asks of the layers above; an empty hook answers 0 or false.
struct ItemPromptHooks {
  int16_t (*dialogItemHelp)(int16_t window, int16_t item, int16_t defaultId) = nullptr;
  int16_t (*lastTileItem)(int16_t window) = nullptr;     // last visible tile of windows 3 to 5
  int16_t (*constructionCommand)() = nullptr;            // construction command in progress
  bool (*isLathePart)() = nullptr;
  int32_t (*curProcessField113)() = nullptr;             // 32-bit field at byte 113 of trOpInfo
  bool (*isCurMillProcessThreadMill)() = nullptr;        // current mill process of kind 3
};
void SetItemPromptHooks(const ItemPromptHooks& hooks);

// String number n of the program's string table (at most 2,047 characters). With split the
// text is cut at every "|" and empty pieces are dropped; else the whole text is one element.
// An absent string gives an empty list.
std::vector<std::string> LoadStringList(int32_t id, bool split);
void LoadStringList(std::vector<std::string>& out, int32_t id, bool split);

// Operation kind names (index from 0); each returns its own buffer, overwritten by the next call.
const char* GetMillOpTypeText(int16_t index);
const char* GetLatheOpTypeText(int16_t index);

// ---- Code-page tables -----------------------------------------------------------------------
// The culture's tables from "utbls.rsc" of the resource folder.
void UseCultureUnicodeTables();
// The language file's 'WTBL' pair, or the built-in conversion for double-byte locales.
void UseDefaultUnicodeTables();
// The entries last handed to the toolbox for one side (null and 0: the built-in conversion).
const int32_t* InstalledUnicodeTable(bool windowsSide, int32_t* count);
