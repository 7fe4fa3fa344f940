#pragma once
// The faces of one tile of each palette list: an operation (window 3), a tool (window 4) and a
// process (window 5). A face is the tile's button with its picture, the status marks, the tool
// box and number, and, when the machine shows tool position numbers, the flow or turret group,
// the tool position label and the work piece label at the tile's right edge. A face draws in the
// current port and puts the pen, colours and text settings back; a missing picture draws
// nothing in its place and the rest of the face is still drawn.
#include "app/tile_drawing.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>

// The faces of the three lists.
void DrawOperationTile(const Rect& rect, int16_t op);
void DrawProcessTile(const Rect& rect, int16_t process);
void DrawToolTile(const Rect& rect, int16_t tool);
// Makes the three faces the lists' face procedures (windows 3, 4 and 5).
void InstallTileFaces();

// The label of a tool at its tile: when the tool's turret group shows tool numbers, "--" for a
// tool without automatic change, "###" for numbers of 1000 and more, else the tool's number;
// otherwise the tool's position in its group. The answer is the number (-1, and an empty text,
// when the tool's group has no definition).
int32_t TileToolLabel(int32_t tool, std::string* text);

// The tile pictures: operations and processes by kind, tools by kind or lathe type.
constexpr int16_t kMillOpTilePict = 71;       // + the mill operation or process kind
constexpr int16_t kLatheOpTilePict = 11071;   // + the lathe operation or process kind
constexpr int16_t kMillToolTilePict = 4501;   // + the mill tool kind
constexpr int16_t kLatheToolTilePict = 12301; // + the lathe tool type (200 and up)
constexpr int16_t kToolClass2TilePict = 10006;
constexpr int16_t kModifierIconPict = 9055;
// The picture of an operation's or process's tile by its machine type and kind; -1 none (kind 5,
// or a machine type other than mill and lathe).
int16_t OpKindTilePict(int32_t machineType, int32_t kind);

// Picture 10006 centred in r (loaded once; nothing when missing).
void DrawTilePicture(const Rect& r);
// The modifier icon (picture 9055) in (bottom - 12, left + 7, bottom - 4, left + 15).
void DrawTileModifierIcon(const Rect& tile);
// The decimal digits of the tool's position in its turret group, one a row at left + 3 in font
// 'fntr' 5, rows (descent + size) apart, the column centred in r less 6 pixels.
void DrawToolPositionDigits(const Rect& r, int16_t tool);
// The button of a tile as the toolkit shows a text-picture button: the face colour over the
// item's rectangle, a one-pixel bevel (white above and left, dark grey below and right), and the
// picture (the item's, or `picture` when given) centred in it.
void DrawTileButton(const TileButtonItem& item, PicHandle picture = nullptr);

// The operation and process accessors the faces read that the layers below do not answer yet.
struct TileFaceHooks {
  // The toolpath modifiers of the operation-modifier manager: empty, none.
  bool (*opHasModifier)(int16_t op) = nullptr;
  // The operation's consistency check; code 1 frames the tile red. Empty: 0.
  int32_t (*checkOpConsistency)(int16_t op) = nullptr;
  // Whether the operation or process uses its tool (a lathe utility may not). Empty: it does when
  // it has a tool.
  bool (*opUsesTool)(int16_t op) = nullptr;
  bool (*processUsesTool)(int16_t process) = nullptr;
  // A process's status bits; any but bit 3 makes its tile invalid. Empty: 0.
  int32_t (*processStatusBits)(int16_t process) = nullptr;
  // The tool's check. Empty: every tool passes.
  bool (*toolValid)(int16_t tool) = nullptr;
  // The tile picture a custom operation (event 15) or process (16) type, or the tool callbacks
  // (event 2), give; the face disposes of it. Empty or null: the standard picture.
  PicHandle (*customTilePicture)(int32_t event, int16_t number) = nullptr;
};
void SetTileFaceHooks(const TileFaceHooks& hooks);
const TileFaceHooks& GetTileFaceHooks();

// Operation and process facts the faces ask.
bool IsOpSynchronised(int16_t op);       // a synchronisation number above 0 in a slot 0 to 5
bool GetOpLatheFlag(int16_t op);         // a lathe operation's flag byte at +436
bool HasUtilDataBefore(int16_t op);      // a 'util' resource for the start of the operation's slot
bool HasUtilDataAfter(int16_t op);       // ... for its end
bool GetProcessLatheFlag(int16_t process);
bool LaterProcessHasLatheFlag(int16_t process);  // a later process of status 2 with the flag
