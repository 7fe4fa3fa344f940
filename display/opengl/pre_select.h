#pragma once
// The pre-selection highlight's state: the entity under the cursor, its event for plug-ins,
// the nested suspension, and the clean image of the window the highlight is erased with (read
// from the front buffer before the first highlight, drawn back from a texture or the pixels).
#include <cstdint>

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
void CapturePreSelectBackground();
// Erases the highlight: the clean image over the rectangle (the window's when null).
void UpdatePreSelect(const struct Rect* rect);

// The texture of a W x H image: powers of two at least W and H, and the image's share of each.
void PreSelectTextureSize(int32_t w, int32_t h, int32_t* w2, int32_t* h2, double* u, double* v);
// Tests: everything as at start, the texture deleted.
void ResetPreSelect();
