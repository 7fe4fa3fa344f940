#pragma once
// The utility library: a small string, the progress object every long computation reports
// through, and the hooks through which the library reaches the program (alerts, cursors and
// the progress display). The program fills the hooks at start-up; an empty hook does nothing
// (an alert without a hook goes to stderr).
#include <cstdint>
#include <string>
#include <vector>

// --- Strings ----------------------------------------------------------------------------------
class CUtString {
 public:
  CUtString() = default;
  CUtString(const char* text) : text_(text ? text : "") {}  // null reads as empty
  CUtString(std::string text) : text_(std::move(text)) {}

  const char* c_str() const { return text_.c_str(); }
  size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const std::string& str() const { return text_; }

  friend bool operator==(const CUtString& a, const CUtString& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

// --- Hooks ------------------------------------------------------------------------------------
// Titles the library asks the program for, one per long computation of the library itself.
enum EUtProgress : int32_t {
  kUtProgressFirst = 0,
  kUtProgressLast = 13,
};
constexpr int32_t kUtProgressKeyCount = 14;

using UtAlertProc = void (*)(const char* text);
using UtCursorProc = void (*)();
// fraction: of the whole bar, 0 to 1; a negative fraction means that no progress object is
// left and the display can go. text: the innermost level's text (never null).
using UtProgressProc = void (*)(double fraction, const char* text);
using UtProgressTitleProc = void (*)(const char* title);
using UtProgressStringProc = const char* (*)(EUtProgress key);

extern UtAlertProc UtHookAlert;
extern UtCursorProc UtHookCursorArrow;
extern UtProgressProc UtHookProgress;
extern UtProgressTitleProc UtHookProgressTitle;
extern UtProgressStringProc UtHookProgressString;
extern UtCursorProc UtHookSpinCursor;

// Reports a state the library did not expect ("Unexpected: <where>") through the alert hook.
void UtUnexpected(const char* where);

// --- Progress ---------------------------------------------------------------------------------
// A progress object divides its bar into nested levels. Each level covers a range of its parent
// and is split into equal steps; its cursor marks how much of the range is done.
//   push(f, n)       opens a level over the fraction f of what remains of the innermost level
//                    (from its cursor to its end), in n steps.
//   pop()            completes one step of the innermost level; after its last step the level
//                    closes and its parent's cursor moves to the level's end.
//   append(d, n)     closes the levels deeper than d (as completed) and opens a level of n
//                    steps over what remains of level d (0 is the object's whole bar).
//   depth()          the number of open levels.
// So pushing 1/(n-i) before item i of n and popping after it moves the bar evenly.
//
// Objects nest: one made while another exists covers what remains of the older one's innermost
// level, so a computation that makes its own progress object inside a caller's moves the
// caller's bar within the share the caller gave it. The display shows the newest object.
// Main thread only.
class CUtProgress {
 public:
  explicit CUtProgress(int32_t steps = 0);
  CUtProgress(const CUtString& title, int32_t steps = 0);
  CUtProgress(EUtProgress key, int32_t steps = 0);  // title from UtHookProgressString
  ~CUtProgress();
  CUtProgress(const CUtProgress&) = delete;
  CUtProgress& operator=(const CUtProgress&) = delete;

  void push(double fraction, int32_t steps = 1);
  void pop();
  // Throws std::out_of_range for a level outside 0 to depth().
  void append(int32_t level, int32_t steps);
  int32_t depth() const { return int32_t(levels_.size()); }

  // Moves the innermost level's cursor to the fraction (0 to 1) of its range.
  void set(double fraction);
  // The innermost level's text, shown with the bar; a level without a text of its own shows
  // the text of the nearest level above it that has one.
  void operator()(const char* text);
  void title(const CUtString& title);
  const CUtString& title() const { return title_; }
  int32_t steps() const { return steps_; }  // the step count the object was made with

  double fraction() const;     // done of this object's own bar, 0 to 1
  double barFraction() const;  // the same placed in the range it covers of older objects

 private:
  struct Level {
    double lo, hi;  // the range covered, in the object's own bar
    double cursor;  // lo..hi
    int32_t steps, done;
    std::string text;
  };
  void init(int32_t steps);
  double remainingStart() const;
  double remainingEnd() const;
  void closeInnermost();
  void show() const;
  const std::string& text() const;

  int32_t steps_ = 0;
  CUtString title_;
  std::vector<Level> levels_;
  double cursor_ = 0;  // the cursor of the whole bar (level 0)
  double base0_ = 0, base1_ = 1;  // the range of the whole display this object covers
  CUtProgress* older_ = nullptr;
  CUtProgress* newer_ = nullptr;
};

// The newest live progress object, or null.
CUtProgress* UtCurrentProgress();
