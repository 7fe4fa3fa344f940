/*
 * Runs the hole and stock wizards. A table holds at most one manager per wizard, and each manager
 * holds a row of page pointers with the index of the current page. A button hit runs the page's
 * own hook first and then the wizard function, which moves the manager or tears the wizard down.
 * Pages belong to their windows and are normally deleted by closing them, so the row must be
 * cleared whenever a page goes. Opening creates the pages and starts at index 0; work outside the
 * wizards goes through the shell hooks, which may be unset.
 */
#include "ui/wizards/wiz_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/geowindow/icon_obj.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/text/wizard_strings.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/part/tool_data_tables.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/build_page.h"
#include "ui/wizards/hole/hole_dlog.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_shape.h"
#include "ui/wizards/hole/pattern_page.h"
#include "ui/wizards/stock/stock_pages.h"

namespace {

constexpr int kWizardCount = 2;
// A null entry is what "not open" means to IsWizardOpen, so an entry must be cleared when its
// manager goes.
CWizManager* gWizards[kWizardCount] = {nullptr, nullptr};
WizardPageMaker gMakers[kWizardCount][kWizardPageCount] = {};
WizardShellHooks gShell;
bool gToolTablesLoaded = false;

bool ValidWizard(int32_t wizard) { return wizard >= 0 && wizard < kWizardCount; }
// Answers null both for a number out of range and for a closed wizard, so callers need one test.
CWizManager* Manager(int32_t wizard) { return ValidWizard(wizard) ? gWizards[wizard] : nullptr; }

bool WindowVisible(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  return w && w->visible;
}

// The geometry palette is the actions palette's item 2: toggling the item closes it as the
// user's click would, with the palette's own tear-down.
void CloseGeoPalette() {
  if (!GetWindowOfNumber(kGeoPaletteWindow)) return;
  // The item is toggled only while its value says the palette is on; toggling it when off would
  // open the palette instead.
  if (TKGetItemValue(kActionsPaletteWindow, kActionsGeoPaletteItem) != 0 && gShell.toggleActionsItem)
    gShell.toggleActionsItem(kActionsGeoPaletteItem);
}

// The global top left of a window's content.
Point ContentTopLeft(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // LocalToGlobal converts from the current port, so the window's port must be set around it.
  SetPort(w);
  Point p{w->portRect.top, w->portRect.left};
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

CWizDlog* HolePage() { return GetWizardPage(kHoleWizard, 1); }
// Null while slot 1 is empty or holds a page of another type.
CHoleDlog* HoleDlogPage() { return dynamic_cast<CHoleDlog*>(HolePage()); }

}  // namespace

// ---- CWizManager ---------------------------------------------------------------------------------

CWizManager::CWizManager(int32_t wizard, int16_t pageCount)
    : wizard_(wizard), pageCount_(pageCount), pages_(size_t(pageCount > 0 ? pageCount : 0), nullptr) {}

// Empty defaults; WizardCancel and WizardFinish call them while the pages still exist.
void CWizManager::OnCancel() {}
void CWizManager::OnFinish() {}

void CWizManager::Next() {
  // With 4 pages the last index is 3, so Next does nothing from there; Back likewise does nothing
  // from 0.
  if (current_ < 0 || current_ >= pageCount_ - 1) return;
  Move(1);
}

void CWizManager::Back() {
  if (current_ < 1) return;
  Move(-1);
}

// Both pages are fetched before the index changes, so a missing target gives its alert and leaves
// the wizard on the page it was on.
void CWizManager::Move(int16_t step) {
  CWizDlog* from = GetWizardPageCk(wizard_, current_);
  if (!from) return;
  CWizDlog* to = GetWizardPageCk(wizard_, int16_t(current_ + step));
  if (!to) return;
  current_ = int16_t(current_ + step);
  // The target takes the place of the page left, so that the wizard stays where it is on the
  // screen: the shell's alignment when it is wired, else the content corners made one.
  if (GetToolkitHooks().alignWindowTo) {
    to->AlignTo(*from);
  } else if (WindowPtr tw = to->GetWindow(), fw = from->GetWindow(); tw && fw) {
    const Point p = ContentTopLeft(fw);
    MoveWindow(tw, p.h, p.v, false);
  }
  // The target is opened and selected before the old page is hidden, so the wizard does not vanish
  // in between. The test keeps a page from hiding itself.
  to->Open();
  to->Select();
  if (from != to) from->Hide();
}

// ---- CWizDlog ------------------------------------------------------------------------------------

CWizDlog::CWizDlog(int32_t wizard, int16_t dlogId, int16_t window, int16_t pageNumber, int16_t titleIndex)
    : CDlog(dlogId, window, false), wizardNumber_(wizard) {
  std::snprintf(pageNumberText_, sizeof pageNumberText_, "%d", int(pageNumber));
  std::snprintf(title_, sizeof title_, "%s", GetWizardString0(titleIndex, nullptr));
  // A page whose dialog could not be made gets no items; its creator finds this with HasWindow and
  // deletes it.
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Relies on the button items being numbered without a gap from Next to Back.
  for (int16_t item = kWizNextItem; item <= kWizBackItem; ++item) TKInitButton(true, n, item, 0);
  TKInitUserDraw(true, n, kWizTitleItem, 0, DrawTitleItem);
  TKInitUserDraw(true, n, kWizSeparatorItem, 0, DrawSeparatorItem);
  TKInitUserDraw(true, n, kWizPageNumberItem, 0, DrawPageNumberItem);
  Rect place{};
  // Only the top left corner of the remembered place is used; the window keeps its own size.
  if (GetWizardPlace(wizard, &place)) MoveWindow(GetWindow(), place.left, place.top, false);
}

CWizDlog::~CWizDlog() {
  // The picture list belongs to the page and goes with it.
  DisposeItemPictures();
  // A page closed by other means than its wizard (the window table's close of every work
  // window) leaves no dangling pointer in the row.
  if (CWizManager* m = Manager(wizardNumber_)) {
    for (int16_t i = 0; i < m->PageCount(); ++i)
      if (m->Slot(i) == this) m->Slot(i) = nullptr;
  }
}

void CWizDlog::Drag(Point where) {
  CDlog::Drag(where);
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const int16_t index = FindWizardPage(wizardNumber_, this);
  // Pages after the first have their dialog resource aligned with the first page's. Index 0 needs
  // no aligning, and -1 means the page is in no row.
  if (index > 0 && !ZMKXGetNativeMode()) {
    if (CWizDlog* first = GetWizardPage(wizardNumber_, 0); first && gShell.alignDialogResource)
      gShell.alignDialogResource(GetResId(), first->GetResId());
  }
  // A parked window's position is not the user's chosen place, so it is not remembered.
  if (IsWindowParked(n)) return;
  // The full rectangle: a rolled-up window answers its unrolled size here.
  const Rect r = GetWindowFullGlobalRect(n);
  SetWizardPlace(wizardNumber_, r);
}

void CWizDlog::Show() {
  if (HasWindow()) ShowWindowSlot(GetWindowNumber(), false);
}

// The page's hook comes first, so it can act before the wizard moves or closes. WizardCancel and
// WizardFinish normally delete this page, so no member may be touched after them; the wizard
// number is copied up front.
void CWizDlog::ItemHit(int16_t item, EventRecord&) {
  const int32_t w = wizardNumber_;
  switch (item) {
    case kWizNextItem:
      OnNext();
      WizardNext(w);
      break;
    case kWizCancelItem:
      OnCancel();
      WizardCancel(w);
      break;
    case kWizFinishItem:
      OnFinish();
      WizardFinish(w);
      break;
    case kWizBackItem:
      OnBack();
      WizardBack(w);
      break;
    default: break;
  }
}

void CWizDlog::OnActivate() { refreshFlag_ = 0; }

void CWizDlog::EnableNext(bool on) { TKEnableItem(GetWindowNumber(), kWizNextItem, on); }
void CWizDlog::EnableCancel(bool on) { TKEnableItem(GetWindowNumber(), kWizCancelItem, on); }
void CWizDlog::EnableFinish(bool on) { TKEnableItem(GetWindowNumber(), kWizFinishItem, on); }
void CWizDlog::EnableBack(bool on) { TKEnableItem(GetWindowNumber(), kWizBackItem, on); }

// The list is a packed array in a handle, its count derived from the handle's size. An item added
// twice keeps both records, and FindItemPicture answers the first.
void CWizDlog::AddItemPicture(int16_t item, int16_t picture) {
  const WizItemPicture e{GetWindowNumber(), item, picture};
  if (!itemPictures_) {
    itemPictures_ = NewHandle(Size(sizeof e));
    if (!itemPictures_) return;
    HNoPurge(itemPictures_);
  } else {
    SetHandleSize(itemPictures_, GetHandleSize(itemPictures_) + Size(sizeof e));
  }
  // The new record is the last one in both cases: its offset is the block's size less one record,
  // which is 0 for a fresh list.
  std::memcpy(*itemPictures_ + GetHandleSize(itemPictures_) - Size(sizeof e), &e, sizeof e);
}

// Drops the pictures of all items, not just this one's, before adding the new one.
void CWizDlog::SetItemPicture(int16_t item, int16_t picture) {
  DisposeItemPictures();
  AddItemPicture(item, picture);
  InvalidateAll();
}

void CWizDlog::DisposeItemPictures() {
  if (itemPictures_) DisposeHandle(itemPictures_);
  // Null makes the count 0 and lets the next AddItemPicture start a new list.
  itemPictures_ = nullptr;
}

int16_t CWizDlog::CountItemPictures() const {
  return itemPictures_ ? int16_t(GetHandleSize(itemPictures_) / Size(sizeof(WizItemPicture))) : 0;
}

// A bad index raises an alert and answers picture -1, the value that also stands for no picture.
// The record is returned as a copy, so callers hold no pointer into the relocatable block.
WizItemPicture CWizDlog::GetItemPicture(int16_t i) const {
  if (i < 0 || i >= CountItemPictures()) {
    OK_Alert(GetWizardString1(kWizBadPictureIndexText, nullptr));
    return WizItemPicture{0, 0, -1};
  }
  WizItemPicture e{};
  std::memcpy(&e, *itemPictures_ + size_t(i) * sizeof e, sizeof e);
  return e;
}

int16_t CWizDlog::FindItemPicture(int16_t item) const {
  const int16_t count = CountItemPictures();
  for (int16_t i = 0; i < count; ++i) {
    const WizItemPicture e = GetItemPicture(i);
    if (e.item == item) return e.picture;
  }
  return -1;
}

// ---- The wizard table -------------------------------------------------------------------------

void CreateWizard(int32_t wizard, int16_t pageCount) {
  // Replaces the manager only and closes no pages of an old one, so the wizard should be closed
  // first; the openers test IsWizardOpen.
  if (!ValidWizard(wizard)) return;
  delete gWizards[wizard];
  gWizards[wizard] = new CWizManager(wizard, pageCount);
}

void DisposeWizard(int32_t wizard) {
  CWizManager* m = Manager(wizard);
  if (!m) return;
  // The pages are closed while the manager is still in the table, because their destructors look
  // it up there. The entry is cleared before the manager is deleted.
  for (int16_t i = 0; i < m->PageCount(); ++i) CloseWizardPage(wizard, i);
  gWizards[wizard] = nullptr;
  delete m;
}

bool IsWizardOpen(int32_t wizard) { return Manager(wizard) != nullptr; }

int16_t GetWizardPageIndex(int32_t wizard) {
  CWizManager* m = Manager(wizard);
  return m ? m->CurrentIndex() : int16_t(-1);
}

// Null covers a closed wizard, an index out of range and an empty slot alike, without an alert.
CWizDlog* GetWizardPage(int32_t wizard, int16_t index) {
  CWizManager* m = Manager(wizard);
  if (!m || index < 0 || index >= m->PageCount()) return nullptr;
  return m->Slot(index);
}

CWizDlog* GetWizardPageCk(int32_t wizard, int16_t index) {
  CWizDlog* page = GetWizardPage(wizard, index);
  // A closed wizard is not reported: the alert is for an open one that lacks the page.
  if (!page && IsWizardOpen(wizard)) OK_Alert(GetWizardString1(kWizMissingPageText, nullptr));
  return page;
}

void SetWizardPage(int32_t wizard, int16_t index, CWizDlog* page) {
  CWizManager* m = Manager(wizard);
  if (!m || index < 0 || index >= m->PageCount()) return;
  m->Slot(index) = page;
}

int16_t FindWizardPage(int32_t wizard, const CWizDlog* page) {
  CWizManager* m = Manager(wizard);
  if (!m || m->PageCount() <= 0 || !page) return -1;
  for (int16_t i = 0; i < m->PageCount(); ++i)
    if (m->Slot(i) == page) return i;
  return -1;
}

bool WizardOwnsWindow(int32_t wizard, int16_t window) {
  CWizManager* m = Manager(wizard);
  if (!m) return false;
  for (int16_t i = 0; i < m->PageCount(); ++i)
    if (m->Slot(i) && m->Slot(i)->GetWindowNumber() == window) return true;
  return false;
}

void CloseWizardPage(int32_t wizard, int16_t index) {
  CWizManager* m = Manager(wizard);
  if (!m || index < 0 || index >= m->PageCount()) return;
  CWizDlog* page = m->Slot(index);
  if (!page) return;
  // The slot is emptied first, so code that runs during the close no longer finds the page. The
  // window number is read before the close, since the page may be gone after it.
  m->Slot(index) = nullptr;
  const int16_t n = page->GetWindowNumber();
  // The window is closed only if its object is still this page; its number may by now belong to
  // another dialog.
  if (GetWindowOfNumber(n) && DialogObjectOf(n) == page) {
    CloseSlotWindow(n);  // deletes the page with its window
    // A closer that refused leaves the object in its slot: it is no page of the row any more.
    if (DialogObjectOf(n) == page) delete page;
  } else {
    delete page;
  }
}

void StartWizard(int32_t wizard) {
  CWizManager* m = Manager(wizard);
  if (!m) return;
  CWizDlog* first = GetWizardPage(wizard, 0);
  if (!first) return;
  // The index is set before the page opens, so code run by the opening already sees page 0 as
  // current.
  m->SetCurrentIndex(0);
  first->Open();
}

void WizardNext(int32_t wizard) {
  if (CWizManager* m = Manager(wizard)) m->Next();
  // The move selected a page window, so an open checker is selected again after it.
  if (wizard == kHoleWizard && GetWindowOfNumber(kWizardCheckerWindow)) SelectChecker(kWizardCheckerWindow);
}

void WizardBack(int32_t wizard) {
  if (CWizManager* m = Manager(wizard)) m->Back();
  if (wizard == kHoleWizard && GetWindowOfNumber(kWizardCheckerWindow)) SelectChecker(kWizardCheckerWindow);
}

void WizardCancel(int32_t wizard) {
  // The manager's hook must run before the close, which deletes the manager. Any number but the
  // hole wizard's closes the stock wizard.
  if (CWizManager* m = Manager(wizard)) m->OnCancel();
  if (wizard == kHoleWizard) CloseHoleWizard();
  else CloseStockWizard();
}

void WizardFinish(int32_t wizard) {
  if (CWizManager* m = Manager(wizard)) m->OnFinish();
  if (wizard == kHoleWizard) CloseHoleWizard();
  else CloseStockWizard();
}

// Closing one page window cancels its whole wizard. The manager's OnCancel runs but the page's own
// does not, unlike a hit on the Cancel button. The result tells the caller whether the window was
// a wizard's.
bool CloseWizardOfWindow(int16_t window) {
  for (int32_t w = 0; w < kWizardCount; ++w) {
    if (WizardOwnsWindow(w, window)) {
      WizardCancel(w);
      return true;
    }
  }
  return false;
}

void RestoreWizardPage(int32_t wizard) {
  // A closed wizard gives index -1 and so a null page, which ends the call.
  CWizDlog* page = GetWizardPage(wizard, GetWizardPageIndex(wizard));
  if (!page || !page->HasWindow()) return;
  UnparkIfParked(page->GetWindowNumber());
}

// ---- Application entries ------------------------------------------------------------------------

void DoWizardCommand(int32_t kind) {
  if (kind == 1) {
    if (IsWizardOpen(kHoleWizard)) RestoreWizardPage(kHoleWizard);
    else OpenHoleWizard();
  } else if (kind == 2) {
    OpenStockWizard();
  }
}

void SetWizardPageMaker(int32_t wizard, int16_t index, WizardPageMaker maker) {
  // A maker counts from the next time the page is made; pages already open stay as they are. A
  // null maker brings back the built-in one.
  if (ValidWizard(wizard) && index >= 0 && index < kWizardPageCount) gMakers[wizard][index] = maker;
}

namespace {

CWizDlog* MakePatternPage() { return new CPattern(); }
CWizDlog* MakeBuildPage() { return new CBuild(); }
// The pages built here; a registered maker takes the place of its page's.
const WizardPageMaker kBuiltInPages[kWizardCount][kWizardPageCount] = {{nullptr, nullptr, MakePatternPage, MakeBuildPage}, {MakeStockShapePage, nullptr, nullptr, nullptr}};

// The caller must pass valid numbers, as they index the tables unchecked. Null means no maker or
// no window; a page that is returned has its window.
CWizDlog* MakePage(int32_t wizard, int16_t index) {
  WizardPageMaker maker = gMakers[wizard][index] ? gMakers[wizard][index] : kBuiltInPages[wizard][index];
  CWizDlog* page = maker ? maker() : nullptr;
  if (page && !page->HasWindow()) {
    delete page;  // its dialog could not be made (logged)
    page = nullptr;
  }
  return page;
}

}  // namespace

void OpenHoleWizard() {
  if (!PrefsFileOpenCk() || IsWizardOpen(kHoleWizard)) return;
  if (!gToolTablesLoaded) {
    // The standard sizes the tool requests snap to, read once per run.
    LoadCenterDrillTable();
    LoadDrillTable();
    LoadEndMillTable();
    gToolTablesLoaded = true;
  }
  // The palette is closed when the wizard opens and again when it closes.
  CloseGeoPalette();
  CreateWizard(kHoleWizard, kWizardPageCount);
  CWizDlog* shape = new CHoleShape();
  if (!shape->HasWindow()) {
    delete shape;  // its dialog could not be made (logged)
    shape = nullptr;
  }
  SetWizardPage(kHoleWizard, 0, shape);
  // Pages 2 and 3 may be null: the wizard still starts, and moving onto an empty slot gives the
  // missing-page alert. Slot 1 is not set in this function; while it is empty the hole-page
  // notifications do nothing.
  SetWizardPage(kHoleWizard, 2, MakePage(kHoleWizard, 2));
  SetWizardPage(kHoleWizard, 3, MakePage(kHoleWizard, 3));
  if (!GetWizardPage(kHoleWizard, 0)) {
    // Without its first page the wizard cannot start: nothing stays open.
    DisposeWizard(kHoleWizard);
    return;
  }
  StartWizard(kHoleWizard);
}

void OpenStockWizard() {
  if (IsWizardOpen(kStockWizard)) {
    RestoreWizardPage(kStockWizard);
    return;
  }
  // The page is made before the manager, so a failure leaves nothing to undo.
  CWizDlog* first = MakePage(kStockWizard, 0);
  if (!first) return;  // no stock page to show: no wizard is left open without one
  CreateWizard(kStockWizard, kWizardPageCount);
  SetWizardPage(kStockWizard, 0, first);
  StartWizard(kStockWizard);
}

void CloseHoleWizard() {
  // The palette and the checker are closed even when the wizard itself is not open.
  if (IsWizardOpen(kHoleWizard)) DisposeWizard(kHoleWizard);
  CloseGeoPalette();
  if (GetWindowOfNumber(kWizardCheckerWindow)) CloseSlotWindow(kWizardCheckerWindow);
}

void CloseStockWizard() {
  if (IsWizardOpen(kStockWizard)) DisposeWizard(kStockWizard);
}

// Steps as if Next were hit on each page: from page 0 with pageCount 4, i runs 0, 1, 2 and the
// wizard ends on page 3. An empty slot is passed over without a step.
void AdvanceWizard(int32_t wizard, int16_t pageCount) {
  for (int16_t i = 0; i <= pageCount - 2; ++i) {
    CWizDlog* page = GetWizardPage(wizard, i);
    if (!page) continue;
    page->OnNext();
    WizardNext(wizard);
  }
}

void DoHoleWizardMenu(int16_t entry) {
  // Runs for every entry, also for those that do nothing further.
  if (gShell.flushWindowEvents) gShell.flushWindowEvents();
  switch (entry) {
    case 1: EditHoleWizardPrefs(); break;
    case 3:
      if (gShell.showBoltTable) gShell.showBoltTable();
      break;
    case 4:
      if (gShell.showThreadTable) gShell.showThreadTable();
      break;
    default: break;
  }
}

void ShowPatternPage(bool hide) {
  if (!IsWizardOpen(kHoleWizard)) return;
  CWizDlog* page = GetWizardPage(kHoleWizard, 2);
  if (!page || !page->HasWindow()) return;
  if (hide) page->Hide();
  else if (GetWizardPageIndex(kHoleWizard) == 2) ShowWindowSlot(page->GetWindowNumber(), false);
}

// ---- Hole-page notifications ------------------------------------------------------------------

void WizardWindowActivated(int16_t window) {
  for (int32_t w = 0; w < kWizardCount; ++w) {
    if (!WizardOwnsWindow(w, window)) continue;
    // The base OnActivate just clears the refresh flag; pages may override it to do their refresh.
    if (auto* page = dynamic_cast<CWizDlog*>(DialogObjectOf(window))) page->OnActivate();
  }
}

// Passes on the wish and refreshes nothing itself; OnActivate comes later, from the window's
// activation or RefreshHolePage. The argument is ignored.
void RequestHolePageRefresh(int32_t) {
  if (CWizDlog* page = HolePage()) page->SetRefreshWanted(true);
}

void RefreshHolePage() {
  if (CWizDlog* page = HolePage()) page->OnActivate();
}

void RecheckHolePage() {
  if (CHoleDlog* page = HoleDlogPage()) page->CheckHole(false);
}

void NotifyHolePage(int32_t which) {
  CHoleDlog* page = HoleDlogPage();
  if (!page) return;
  const bool visible = page->HasWindow() && WindowVisible(page->GetWindowNumber());
  // Changed tables are reported to a hidden page too, with its visibility; the steps are shown
  // only in a visible one.
  if (which == 0) page->HoleTablesChanged(visible);
  else if (which == 1 && visible) page->ShowHoleSteps();
}

void SetWizardShellHooks(const WizardShellHooks& hooks) { gShell = hooks; }
const WizardShellHooks& GetWizardShellHooks() { return gShell; }

// ---- Remembered places --------------------------------------------------------------------------

const char* WizardPlaceName(int32_t wizard) { return wizard == kStockWizard ? "StockWizard" : "HoleWizard"; }

bool GetWizardPlace(int32_t wizard, Rect* out) {
  if (!ValidWizard(wizard)) return false;
  // The four numbers are top, left, bottom, right, the order SetWizardPlace writes. When nothing
  // is stored the result is false and out stays untouched.
  int16_t r[4] = {};
  if (!SettingsReadWindowPlace(WizardPlaceName(wizard), r)) return false;
  *out = Rect{r[0], r[1], r[2], r[3]};
  return true;
}

// One place is kept per wizard, not per page, so a drag of one page decides where pages made later
// appear.
void SetWizardPlace(int32_t wizard, const Rect& r) {
  if (!ValidWizard(wizard)) return;
  const int16_t v[4] = {r.top, r.left, r.bottom, r.right};
  SettingsWriteWindowPlace(WizardPlaceName(wizard), v);
}
