#pragma once
// The records of the viewports: one per viewport (its stored view, display options and window
// placement) and one per view set (layout, bars, borders and its 33 viewport records). The same
// bytes go to the preferences module, into the part and through the internal plug-in API, so
// both are packed with fixed offsets (little-endian hosts only).
#include <cstddef>
#include <cstdint>

constexpr int32_t kViewportRecCount = 33;  // 0 to 3 docked, 4 to 31 popup views, 32 spare
constexpr int32_t kViewportCount = 32;
constexpr int32_t kDockedViewportCount = 4;
constexpr int16_t kFirstViewportWindow = 337;  // docked viewport 1
constexpr int16_t kFirstPopupWindow = 341;     // popup view 1
constexpr int16_t kLastViewportWindow = 368;   // popup view 28

#pragma pack(push, 1)
struct ViewportRec {
  int32_t version;
  int32_t size;
  int32_t zero8;
  uint64_t nativeWindow;   // refreshed on every GetViewport
  uint64_t glContext;
  uint64_t nativeDC;
  uint8_t windowCreated;   // popup views
  uint8_t shown;
  uint8_t viewInitialised; // the stored view below is valid
  double zoom;
  double panX;
  double panY;
  double orientation[12];  // rows of the orientation; its classification is not kept
  uint8_t viewRest[136];
  uint8_t zero295[256];
  uint8_t showsRender4;    // 551: the cut-part render in render mode 4
  uint8_t showsRender13;   // 552: in render modes 1 to 3
  uint8_t entityLabels;    // 553
  uint8_t barItem5;        // 554
  uint8_t barItem14;       // 555
  uint8_t barItem23;       // 556
  uint8_t barItem6;        // 557
  uint8_t workpieceOutlines;  // 558
  uint8_t barItem12;       // 559
  uint8_t attrOption8;     // 560, set by the preferences module
  uint8_t attrOption19;    // 561
  uint8_t attrOption20;    // 562
  uint8_t barItem18;       // 563
  uint8_t barItem19;       // 564 (pre-selection highlight)
  uint8_t attrOption11;    // 565
  uint8_t barItem15;       // 566
  uint8_t barItem4;        // 567
  uint8_t points;          // 568
  uint8_t option50;        // 569
  uint8_t barItem11;       // 570
  uint8_t barItem16;       // 571
  uint8_t attrOption16;    // 572
  int32_t barItem9;        // 573 (pop-up value)
  int32_t featureColorMode;  // 577
  int32_t displayMode;     // 581, 0 to 2
  int32_t barItem7;        // 585 (pop-up value)
  int32_t attrBlocks[3][8];  // 589, 621, 653
  int32_t windowRect[4];   // 685: left, top, right, bottom in screen coordinates at the last capture
  char name[256];          // 701
  int32_t viewportIndex;   // 957
  uint8_t drawTarget;      // 961: the record of the window that drawing targets now
};

struct ViewportSetRec {
  int32_t version;
  int32_t size;
  int32_t zero8;
  int32_t setNumber;       // 1 to 4 for the built-in sets
  uint8_t zero16[4];
  char name[256];
  char identifier[64];
  int32_t layout;          // 0 to 7
  int32_t currentViewport;
  int32_t shownCount;      // docked viewports shown, 1 to 4
  double hBarPercent;      // of the desk height
  double vBarPercent;      // of the desk width
  float border1[3];
  float border2[3];
  int32_t borderStyle;     // 0 none; above 1 the frame marks the current viewport
  uint8_t zero396;
  uint8_t initialised;
  uint8_t zero398[3];
  ViewportRec viewports[kViewportRecCount];
  int32_t desktopBounds[4];
  int32_t mainWindowRect[4];
  uint8_t displaySettings[520];
  uint8_t unused[252];
};
#pragma pack(pop)

static_assert(sizeof(ViewportRec) == 962);
static_assert(offsetof(ViewportRec, zoom) == 39 && offsetof(ViewportRec, showsRender4) == 551);
static_assert(offsetof(ViewportRec, barItem9) == 573 && offsetof(ViewportRec, attrBlocks) == 589);
static_assert(offsetof(ViewportRec, windowRect) == 685 && offsetof(ViewportRec, name) == 701);
static_assert(offsetof(ViewportRec, viewportIndex) == 957);
static_assert(sizeof(ViewportSetRec) == 32951);
static_assert(offsetof(ViewportSetRec, identifier) == 276 && offsetof(ViewportSetRec, layout) == 340);
static_assert(offsetof(ViewportSetRec, border1) == 368 && offsetof(ViewportSetRec, borderStyle) == 392);
static_assert(offsetof(ViewportSetRec, viewports) == 401 && offsetof(ViewportSetRec, desktopBounds) == 32147);
static_assert(offsetof(ViewportSetRec, displaySettings) == 32179);

// The identifiers of the built-in view sets 1 to 4; any other names a user-defined set.
extern const char* const kBuiltInViewSetIds[4];

void InitViewportRec(ViewportRec* rec);
void InitViewportSetRec(ViewportSetRec* rec);

// Byte of display option 0 to 21 in a viewport record (AnyViewportShows); null outside.
const uint8_t* ViewportOptionByte(const ViewportRec& rec, int32_t option);
