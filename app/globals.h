#pragma once
// Application-wide state set up once at start: cursors, selection lists, the message buffer,
// screen resolution, the tile region tables and the start-up menu bar.
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>

// Step 9020 of start-up: false ends start-up (the material database check failed).
bool SetUpGlobals();
// Step 9026: builds the menu bar from the flavour and language files.
void SetUpMenus();
// Takes menu `id` from the flavour file, else from the language file, and inserts it before
// menu `beforeId` (0: at the end; -1: as a submenu). Nothing when neither file has it.
void InsertMenuFromFiles(int16_t id, int16_t beforeId);
// Keeps the screen resolution (dots per inch) in gScreenResH / gScreenResV.
void ReadScreenRes();

// Tile region tables: rows of the tile-list windows, 34 pixels apart.
constexpr int kTileRegionsA = 64;
constexpr int kTileRegionsB = 65;
constexpr int16_t kTileRowPitch = 34;
void BuildTileRegions();          // table A, then table B
void BuildTileRegionsA();
void BuildTileRegionsB(bool rebuild);
RgnHandle GetTileRegionA(int index);  // null out of range or before the tables are built
RgnHandle GetTileRegionB(int index);
// The two tile shapes the tables start from (first: table A, second: table B).
void SetTileShapes(RgnHandle first, RgnHandle second);

// Frees what SetUpGlobals and BuildTileRegions made (cursors, lists, buffer, regions).
void DisposeGlobals();

// The message buffer: 40 texts of 256 bytes (10,240 bytes), non-purgeable.
constexpr int32_t kMessageCount = 40;
constexpr int32_t kMessageSize = 256;
Handle GetMessageBuffer();
extern int32_t gMessageCount;  // texts in the buffer

// Reset values shared by the palettes and the work windows.
extern int16_t gMainPaletteMode;      // 12 at start
extern int16_t gInteractionState;     // 40 at start
extern int16_t gFrontWorkWindow;      // 374: none
extern int16_t gPrevFrontWorkWindow;  // 374: none
extern int16_t gPartDocNumber;        // -1
extern int16_t gPartDocNumber2;       // -1
extern int16_t gRedrawFlag;           // 1
extern int16_t gScreenResH;           // dots per inch
extern int16_t gScreenResV;
extern int16_t gRealDecimals;         // default decimals of real values: 5 inches, 3 mm
extern RgnHandle gHighlightRgn1;      // the selection highlight
extern RgnHandle gHighlightRgn2;
extern bool gHighlightFlag;

// The material database check of the tool subsystem: its registered step "CheckMaterialDatabase";
// until that subsystem lands it is logged and taken as passed.
bool CheckMaterialDatabase();
