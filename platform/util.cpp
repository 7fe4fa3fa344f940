/*
 * Turns nested levels of work into one bar fraction and passes it to the program's hooks. Live
 * progress objects form a doubly linked list with gNewest at its head; each maps its own 0 to 1
 * onto a range of the display fixed when it is made. Changes to the levels or the cursor end in
 * show(), which reports for the newest object alone.
 */
#include "platform/util.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

UtAlertProc UtHookAlert = nullptr;
UtCursorProc UtHookCursorArrow = nullptr;
UtProgressProc UtHookProgress = nullptr;
UtProgressTitleProc UtHookProgressTitle = nullptr;
UtProgressStringProc UtHookProgressString = nullptr;
UtCursorProc UtHookSpinCursor = nullptr;

void UtUnexpected(const char* where) {
  std::string text = "Unexpected: ";
  text += where ? where : "?";
  if (UtHookAlert) UtHookAlert(text.c_str());
  else std::fprintf(stderr, "korvanex: %s\n", text.c_str());
}

namespace {

CUtProgress* gNewest = nullptr;

double Clamp01(double f) {
  if (!(f >= 0)) return 0;  // NaN too
  return f > 1 ? 1 : f;
}

}  // namespace

CUtProgress* UtCurrentProgress() { return gNewest; }

CUtProgress::CUtProgress(int32_t steps) { init(steps); }

CUtProgress::CUtProgress(const CUtString& title, int32_t steps) : title_(title) { init(steps); }

CUtProgress::CUtProgress(EUtProgress key, int32_t steps) {
  if (UtHookProgressString) title_ = CUtString(UtHookProgressString(key));
  init(steps);
}

void CUtProgress::init(int32_t steps) {
  steps_ = steps;
  if (gNewest) {
    // Cover what remains of the older object's innermost level.
    const CUtProgress& o = *gNewest;
    // If the older object covers 0 to 1 and its innermost level has its cursor at 0.5 and its end
    // at 0.75, this object gets 0.5 to 0.75. Its own fraction 0.4 then shows as 0.5 + 0.25 * 0.4 =
    // 0.6.
    const double span = o.base1_ - o.base0_;
    base0_ = o.base0_ + span * o.remainingStart();
    base1_ = o.base0_ + span * o.remainingEnd();
    older_ = gNewest;
    gNewest->newer_ = this;
  }
  gNewest = this;
  if (!title_.empty() && UtHookProgressTitle) UtHookProgressTitle(title_.c_str());
  show();
}

CUtProgress::~CUtProgress() {
  levels_.clear();
  // Objects need not end in the order they were made: one in the middle is just unlinked, and the
  // display changes only when the newest goes.
  if (older_) older_->newer_ = newer_;
  if (newer_) newer_->older_ = older_;
  if (gNewest == this) {
    gNewest = older_;
    if (gNewest) {
      if (UtHookProgressTitle) UtHookProgressTitle(gNewest->title_.c_str());
      gNewest->show();
    } else if (UtHookProgress) {
      UtHookProgress(-1.0, "");
    }
  }
}

double CUtProgress::remainingStart() const {
  return levels_.empty() ? cursor_ : levels_.back().cursor;
}

double CUtProgress::remainingEnd() const { return levels_.empty() ? 1.0 : levels_.back().hi; }

void CUtProgress::push(double fraction, int32_t steps) {
  const double lo = remainingStart();
  // With 0.2 to 1 remaining, a fraction of 0.5 opens a level from 0.2 to 0.6. At least one step is
  // stored, so pop() does not divide by 0.
  const double hi = lo + Clamp01(fraction) * (remainingEnd() - lo);
  levels_.push_back(Level{lo, hi, lo, std::max<int32_t>(steps, 1), 0, std::string()});
  show();
}

void CUtProgress::closeInnermost() {
  // Copied out first, since pop_back destroys the level. The caller must make sure that a level is
  // open.
  const double end = levels_.back().hi;
  levels_.pop_back();
  double& parentCursor = levels_.empty() ? cursor_ : levels_.back().cursor;
  parentCursor = std::max(parentCursor, end);
}

void CUtProgress::pop() {
  if (levels_.empty()) return;  // a stray pop: nothing is open
  Level& l = levels_.back();
  ++l.done;
  if (l.done >= l.steps) {
    closeInnermost();
  } else {
    // The larger value is kept, so a cursor that set() or an inner level has already moved past
    // this step's mark does not jump back.
    l.cursor = std::max(l.cursor, l.lo + (l.hi - l.lo) * double(l.done) / double(l.steps));
  }
  show();
}

void CUtProgress::append(int32_t level, int32_t steps) {
  // Checked before any level closes, so a throw leaves the object as it was. At depth 3, append(1,
  // n) closes two levels and opens one, ending at depth 2.
  if (level < 0 || level > depth()) {
    throw std::out_of_range("CUtProgress::append: level " + std::to_string(level) +
                            " of depth " + std::to_string(depth()));
  }
  while (depth() > level) closeInnermost();
  push(1.0, steps);
}

void CUtProgress::set(double fraction) {
  const double f = Clamp01(fraction);
  if (levels_.empty()) {
    cursor_ = f;
  } else {
    Level& l = levels_.back();
    l.cursor = l.lo + f * (l.hi - l.lo);
  }
  show();
}

void CUtProgress::operator()(const char* text) {
  if (levels_.empty()) return;  // only levels carry texts
  levels_.back().text = text ? text : "";
  show();
}

void CUtProgress::title(const CUtString& title) {
  title_ = title;
  // An older object only stores its title; the destructor of the newer one sends it when the older
  // is on display again.
  if (gNewest == this && UtHookProgressTitle) UtHookProgressTitle(title_.c_str());
}

const std::string& CUtProgress::text() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (!it->text.empty()) return it->text;
  }
  return kNone;
}

double CUtProgress::fraction() const { return remainingStart(); }

double CUtProgress::barFraction() const { return base0_ + (base1_ - base0_) * fraction(); }

void CUtProgress::show() const {
  if (gNewest != this) return;  // only the newest object is on display
  if (UtHookProgress) UtHookProgress(barFraction(), text().c_str());
  if (UtHookSpinCursor) UtHookSpinCursor();
}
