#pragma once
// The pre-selection highlight's state: the entity under the cursor, its event for plug-ins,
// the nested suspension, and the clean image of the window the highlight is erased with (read
// from the front buffer before the first highlight, drawn back from a texture or the pixels).
#include "geometry/georef.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>
#include <vector>

struct PreSelectRecord {
  int32_t workgroup = -1;
  int32_t index = -1;
  int32_t type = 11;
  int32_t solid = -1;
  int64_t id = 0;  // the picked face's or edge's persistent id
  bool IsNone() const { return workgroup == -1 && index == -1 && type == 11 && solid == -1 && id == 0; }
  // With face or edge pre-selection on, a solid's sub-entity counts too.
  bool Equals(const PreSelectRecord& other) const;
};
static_assert(sizeof(PreSelectRecord) == 24);

struct PreSelectEvent {
  int32_t kind = 0;  // 0 none, 1 geometry entity, 2 solid, 3 solid face, 4 solid edge
  int32_t workgroup = 0;
  int32_t entityCode = 0;  // index x 20 + type
  int32_t solid = 0;
  int64_t id = 0;
};
static_assert(sizeof(PreSelectEvent) == 24);

PreSelectRecord& GetCurrentPreSelect();
void ClearPreSelectRecord(PreSelectRecord* record);
void GetPreSelectEvent(PreSelectEvent* event);
int32_t GetPreSelectStyle();
bool GetPreselectContourTrace();
void SetPreselectContourTrace(bool on);
double GetPreselectShininess();
double GetPreselectScale();
// Face pre-selection: the toolbar's switch, kept here until the toolbar owns it.
bool GetTBFaces();
void SetTBFaces(bool on);

void EnablePreSelect(bool on);
bool IsPreSelectEnabled();
bool IsPreSelectActive();
bool CanPreSelect();
void SuspendPreSelect();
void ResumePreSelect(bool all);
int32_t PreSelectSuspensions();

void SetPreSelectDrawing(bool on);
bool IsPreSelectBackgroundStale();
void InvalidatePreSelectBackground();
// The next idle pass picks again wherever the mouse is.
void ForgetPreSelectMouse();
void CapturePreSelectBackground();
// Erases the highlight: the clean image over the rectangle (the window's when null).
void UpdatePreSelect(const struct Rect* rect);

// The texture of a W x H image: powers of two at least W and H, and the image's share of each.
void PreSelectTextureSize(int32_t w, int32_t h, int32_t* w2, int32_t* h2, double* u, double* v);
// ---- Tracking the entity under the cursor ----------------------------------------------------

// Neighbours above the display (the shell, the viewport manager, the display toolbar). An empty
// hook is none: the application is active unless its X window lost the focus, no help popup is
// shown, no viewport replaces the geometry window, no toolbar button is greyed.
struct PreSelectHooks {
  bool (*appActive)() = nullptr;
  void (*hideHelpPopups)() = nullptr;  // balloon help off, the tooltip closed
  // Item 19 of the display-options toolbar (window 121), when the toolbar exists.
  void (*enableToolbarItem)(bool on) = nullptr;
  bool (*viewportShowsGeoWindow)() = nullptr;  // the viewport manager shows window 9
  bool (*viewportsEnabled)() = nullptr;
  int16_t (*activeViewportWindow)() = nullptr;  // the window number of the active viewport
  // The highlight's pattern and texture files ("pspattern.bmp", "pstexture.bmp").
  std::string (*patternPath)() = nullptr;
  std::string (*texturePath)() = nullptr;
};
void SetPreSelectHooks(const PreSelectHooks& hooks);

void HideHelpPopups();
// The path of the highlight's texture (true) or pattern (false) file; empty without one.
std::string PreSelectFilePath(bool texture);

// ---- The highlight's files -------------------------------------------------------------------
// An uncompressed BMP image as RGBA rows bottom-up; false for a file that is missing, damaged or
// of another kind.
bool ReadBmpImage(const std::string& path, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);
// The highlight's 8 x 8 pattern, read from the pattern file at its first use only: the file's top
// left 8 x 8 pixels, a pixel darker than mid-grey a 1 bit; the toolbox's standard grey when the
// file cannot be loaded.
const Pattern& GetPreSelectPattern();
int32_t PreSelectPatternReads();  // how often the file was read (once a run)
void ResetPreSelectPattern();
// The highlight texture's pixels from the texture file; false (missing or not a readable bitmap):
// the texture is made from the highlight colour alone.
bool LoadPreSelectTexture(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);
// A record of a picked entity: the workgroup and reference; for a solid with a sub-entity tag
// (not -1) the solid index and the persistent id of that face or edge.
void MakePreSelectRecord(PreSelectRecord* out, int32_t workgroup, const GeoRef& picked, int64_t subTag);
// Whether the record's sub-entity is a face: a face of the solid's body, or for an id the body
// does not know, the two top bits of its low word.
bool IsPreSelectFace(const PreSelectRecord& record);
// The idle pass: finds the entity under the cursor (or takes the forced record) and moves the
// highlight to it; plug-ins of callback row 10 hear event 9 when the pre-selection changed.
void TrackPreSelect(const PreSelectRecord* forced);
// The mouse point of the last pick, (-32767, -32767) when forgotten.
Point PreSelectLastMouse();
// How many picks and highlight drawings the tracking made (tests).
struct PreSelectCounts {
  int32_t picks = 0;
  int32_t drawings = 0;
};
PreSelectCounts& GetPreSelectCounts();

// ---- Callback rows of the solids -------------------------------------------------------------
// (event, 0, record) -> non-zero ends the row and is its answer. Row 10 hears the pre-selection:
// event 9 with the 24-byte PreSelectEvent.
using SolidCallBackProc = int32_t (*)(int32_t event, int32_t argument, void* record);
constexpr int32_t kSolidCallBackRows = 11;
// Appends the procedure unless the row has it; nothing for a row outside 0-10 or a null one.
void AddSolidCallBack(int32_t row, SolidCallBackProc proc);
void RemoveSolidCallBack(int32_t row, SolidCallBackProc proc);
void ClearSolidCallBacks();
// Calls the row's procedures in order until one answers non-zero: that answer, else 0. Row 10
// passes the PreSelectEvent of the current pre-selection instead of the record.
int32_t NotifyCallbackRow(int32_t row, int32_t event, void* record);

// Tests: everything as at start, the texture deleted.
void ResetPreSelect();
