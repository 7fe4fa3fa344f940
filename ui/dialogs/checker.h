#pragma once
// The checker windows: a picture on the left and message lines to its right. The wizard checker
// (window 199) lists the values and conditions of the current wizard page; the synchronisation
// checker (window 216) serves the synchronisation chart. A line may be a link: drawn blue and
// underlined, and a click on it calls its author's function with a copy of the author's data.
// Every call names its checker by window number and does nothing (0, false, an empty text) when
// that window holds no checker.
#include "platform/types.h"
#include "toolkit/wind/cwind.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kWizardCheckerWindow = 199;
constexpr int16_t kSyncCheckerWindow = 216;
constexpr int16_t kCheckerWind = 15999;
constexpr size_t kCheckerLineMax = 126;
constexpr int16_t kCheckerGap = 10;

// The function a link calls, with the line's copy of its data (null when it was given none).
using CheckerLinkProc = void (*)(Handle data);

struct CheckerLine {
  std::string text;
  int16_t style = 0;  // the toolbox's face bits: 1 bold, 2 italic, 4 underline
  CheckerLinkProc callback = nullptr;
  Handle data = nullptr;
};

class CChecker : public CWind {
 public:
  CChecker(int16_t windowNumber, bool showAtOnce, bool withPicture);
  ~CChecker() override;
  void DrawContent(bool redraw) override;
  bool Click(EventRecord& event) override;

  bool AddLine(const char* text, int16_t style);
  void Clear();
  const std::vector<CheckerLine>& Lines() const { return lines_; }
  CheckerLine* Line(size_t i) { return i < lines_.size() ? &lines_[i] : nullptr; }
  int16_t LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(int16_t spacing) { lineSpacing_ = spacing; }
  PicHandle Picture() const { return picture_; }
  int16_t PictureWidth() const { return picWidth_; }
  int16_t PictureHeight() const { return picHeight_; }
  bool ShownOnce() const { return shownOnce_; }
  void SetShownOnce() { shownOnce_ = true; }
  // The link line under a local point; -1 when none.
  int32_t LinkAt(Point local) const;
  void SizeToContent();

 private:
  bool showAtOnce_;
  std::vector<CheckerLine> lines_;
  int16_t lineSpacing_ = 12;
  bool hasPicture_;
  PicHandle picture_ = nullptr;
  bool ownPicture_ = false;  // read from the bitmap file: ours to dispose
  Rect picFrame_{};
  int16_t picWidth_ = 0, picHeight_ = 0;
  bool shownOnce_ = false;
};

// The checker of a window number, or null.
CChecker* CheckerOf(int16_t window);
// Makes the checker (199 and 216 only; true) or, when its window is open already, brings it to
// the front when it is visible (false).
bool OpenChecker(int16_t window, bool show);
void AddCheckerLine(int16_t window, const char* text, int16_t style);
void AddCheckerLink(int16_t window, const char* text, CheckerLinkProc callback, int32_t dataLength, const void* data,
                    int16_t style);
// One bold line (wizard text 157) when the checker has none.
void EnsureCheckerText(int16_t window);
void ClearChecker(int16_t window);
// The text of line `index`; an index outside the lines alerts (wizard error text 13) and gives
// an empty text.
std::string GetCheckerLine(int16_t window, int32_t index);
int32_t GetCheckerLineCount(int16_t window);
// Shows the window the first time, sizes it to its lines and picture and redraws it.
void RefreshChecker(int16_t window);
// Over a link line: the link cursor ('CURS' kCheckerLinkCursor, a pointing hand), true; else
// false and the cursor is left as it is.
constexpr int16_t kCheckerLinkCursor = 1011;
bool CheckerTrackCursor(int16_t window);
void SelectChecker(int16_t window);
