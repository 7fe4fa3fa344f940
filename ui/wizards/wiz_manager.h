#pragma once
// The two wizards (0 the hole wizard, 1 the stock wizard): each a fixed row of four pages, every
// page a modeless dialog of its own window number. Only the current page is visible; the others
// stay open and hidden. The manager holds the row and moves between the pages; the page base
// gives every page its four navigation buttons (1 Next, 2 Cancel, 3 Finish, 4 Back), its drawn
// title, separator and page number (items 5 to 7), a table of the pictures its picture items show
// and the wizard's remembered window place.
#include "platform/dialogs.h"
#include "platform/types.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>
#include <vector>

constexpr int32_t kHoleWizard = 0;
constexpr int32_t kStockWizard = 1;
constexpr int16_t kWizardPageCount = 4;

// Window numbers of the hole wizard's pages, the geometry palette and the actions palette.
constexpr int16_t kHoleShapeWindow = 179;  // page 0
constexpr int16_t kPatternWindow = 180;    // page 2
constexpr int16_t kBuildWindow = 181;      // page 3
constexpr int16_t kFirstHolePageWindow = 182;  // page 1, by kind: 182 to 189
constexpr int16_t kLastHolePageWindow = 189;
constexpr int16_t kGeoPaletteWindow = 10;
constexpr int16_t kActionsPaletteWindow = 2;
constexpr int16_t kActionsGeoPaletteItem = 2;

// The page-base items.
constexpr int16_t kWizNextItem = 1, kWizCancelItem = 2, kWizFinishItem = 3, kWizBackItem = 4;
constexpr int16_t kWizTitleItem = 5, kWizSeparatorItem = 6, kWizPageNumberItem = 7;

// Texts of wizard list 1 the manager shows.
constexpr int16_t kWizBadPictureIndexText = 2;
constexpr int16_t kWizMissingPageText = 5;
constexpr int16_t kWizNoPrefsFileText = 11;

class CWizDlog;

class CWizManager {
 public:
  CWizManager(int32_t wizard, int16_t pageCount);
  virtual ~CWizManager() = default;
  CWizManager(const CWizManager&) = delete;
  CWizManager& operator=(const CWizManager&) = delete;

  virtual void OnCancel();
  virtual void Back();
  virtual void Next();
  virtual void OnFinish();

  int32_t WizardNumber() const { return wizard_; }
  int16_t PageCount() const { return pageCount_; }
  int16_t CurrentIndex() const { return current_; }
  void SetCurrentIndex(int16_t index) { current_ = index; }
  CWizDlog*& Slot(int16_t index) { return pages_[size_t(index)]; }

 private:
  // Moves by one page (+1 or -1) when both pages are there.
  void Move(int16_t step);

  int32_t wizard_;
  int16_t pageCount_;
  int16_t current_ = -1;
  std::vector<CWizDlog*> pages_;
};

// One entry of a page's item-picture table.
struct WizItemPicture {
  int32_t window;
  int16_t item;
  int16_t picture;  // -1: none
};

class CWizDlog : public CDlog {
 public:
  CWizDlog(int32_t wizard, int16_t dlogId, int16_t window, int16_t pageNumber, int16_t titleIndex);
  ~CWizDlog() override;

  void Drag(Point where) override;
  // Shown where it stands: the wizard's place (the remembered one, or the page it replaces),
  // never the default place of a newly shown window.
  void Show() override;
  void ItemHit(int16_t item, EventRecord& event) override;

  // Page hooks, called before the wizard acts on the button.
  virtual void OnNext() {}
  virtual void OnCancel() {}
  virtual void OnFinish() {}
  virtual void OnBack() {}
  // The page's window came to the front (or a refresh was asked for): clears the refresh flag.
  virtual void OnActivate();

  void EnableNext(bool on);
  void EnableCancel(bool on);
  void EnableFinish(bool on);
  void EnableBack(bool on);

  void AddItemPicture(int16_t item, int16_t picture);
  // The table becomes this one entry, and the page is redrawn.
  void SetItemPicture(int16_t item, int16_t picture);
  void DisposeItemPictures();
  int16_t CountItemPictures() const;
  // Entry i; an index outside the table alerts and gives {0, 0, -1}, which draws nothing.
  WizItemPicture GetItemPicture(int16_t i) const;
  // The picture of an item in the table; -1 when it has none.
  int16_t FindItemPicture(int16_t item) const;

  int32_t WizardNumber() const { return wizardNumber_; }
  const char* PageNumberText() const { return pageNumberText_; }
  const char* Title() const { return title_; }
  bool RefreshWanted() const { return refreshFlag_ != 0; }
  void SetRefreshWanted(bool on) { refreshFlag_ = on ? 1 : 0; }

 protected:
  int32_t wizardNumber_;
  char pageNumberText_[64] = {};
  char title_[64] = {};
  Handle itemPictures_ = nullptr;
  int32_t refreshFlag_ = 0;
};

// ---- The wizard table -------------------------------------------------------------------------
void CreateWizard(int32_t wizard, int16_t pageCount);
void DisposeWizard(int32_t wizard);
bool IsWizardOpen(int32_t wizard);
int16_t GetWizardPageIndex(int32_t wizard);  // -1 when not open
CWizDlog* GetWizardPage(int32_t wizard, int16_t index);
// As GetWizardPage; a missing page of an open wizard alerts (wizard list 1, text 5).
CWizDlog* GetWizardPageCk(int32_t wizard, int16_t index);
void SetWizardPage(int32_t wizard, int16_t index, CWizDlog* page);
int16_t FindWizardPage(int32_t wizard, const CWizDlog* page);
bool WizardOwnsWindow(int32_t wizard, int16_t window);
void CloseWizardPage(int32_t wizard, int16_t index);
void StartWizard(int32_t wizard);
void WizardNext(int32_t wizard);
void WizardBack(int32_t wizard);
void WizardCancel(int32_t wizard);
void WizardFinish(int32_t wizard);
// The shell's close of a window asks this first: true when a wizard owned the window and was
// cancelled with all its windows.
bool CloseWizardOfWindow(int16_t window);
void RestoreWizardPage(int32_t wizard);

// ---- Application entries ------------------------------------------------------------------------
// Kind 1 the hole wizard (its current page restored when open), 2 the stock wizard.
void DoWizardCommand(int32_t kind);
void OpenHoleWizard();
void OpenStockWizard();
void CloseHoleWizard();
void CloseStockWizard();
void AdvanceWizard(int32_t wizard, int16_t pageCount);
// The hole wizard windows' context menu (323) and its menu commands: 1 the hole-data
// preferences, 3 the bolt table, 4 the thread table.
void DoHoleWizardMenu(int16_t entry);
void ShowPatternPage(bool hide);

// ---- Hole-page notifications (page 1 of the hole wizard) -----------------------------------------
void WizardWindowActivated(int16_t window);
void RequestHolePageRefresh(int32_t kind);
void RefreshHolePage();
void RecheckHolePage();
void NotifyHolePage(int32_t which);

// ---- Pages made by later code ------------------------------------------------------------------
// The pages the manager makes by number: the hole wizard's pattern (2) and build (3) pages and
// the stock wizard's first page (its page 0). A registered maker replaces the page built here
// (the build page); an empty one gives it back. A page with neither is not made.
using WizardPageMaker = CWizDlog* (*)();
void SetWizardPageMaker(int32_t wizard, int16_t index, WizardPageMaker maker);

// What the wizards ask of the shell; the shell fills the entries at start-up. An empty entry does
// the least: no palette is toggled, no dialog resource is moved, no table dialog opens.
struct WizardShellHooks {
  void (*toggleActionsItem)(int16_t item) = nullptr;
  // Moves the stored 'DLOG' rectangle of `to` to the top left of `from`'s (for the run only).
  void (*alignDialogResource)(int16_t from, int16_t to) = nullptr;
  void (*flushWindowEvents)() = nullptr;
  void (*showBoltTable)() = nullptr;
  void (*showThreadTable)() = nullptr;
  // The geometry palette's point mode with point construction n (1 to 8) started, and the
  // palette's mode 0 (the point mode) put back with its pictures redrawn.
  void (*startPointConstruction)(int16_t n) = nullptr;
  void (*resetGeoPaletteMode)() = nullptr;
};
void SetWizardShellHooks(const WizardShellHooks& hooks);
const WizardShellHooks& GetWizardShellHooks();


// The remembered place of a wizard ("HoleWizard", "StockWizard"), global content rectangle.
const char* WizardPlaceName(int32_t wizard);
bool GetWizardPlace(int32_t wizard, Rect* out);
void SetWizardPlace(int32_t wizard, const Rect& r);

// The page-base drawn items (user items 5 to 7) and the pages' picture items.
void DrawTitleItem(DialogPtr dialog, int16_t item);
void DrawSeparatorItem(DialogPtr dialog, int16_t item);
void DrawPageNumberItem(DialogPtr dialog, int16_t item);
void DrawPictureItem(DialogPtr dialog, int16_t item);
// Draws the text centred in r moved by (dh, dv), with 16-bit integer arithmetic.
void DrawCentredText(const char* text, const Rect& r, int16_t dh, int16_t dv);
// The pen position DrawCentredText draws at, for a text of the given width.
Point CentredTextPen(int16_t width, int16_t ascent, int16_t descent, const Rect& r, int16_t dh, int16_t dv);
// With save, keeps the window port's colours; without, puts them back and resets the text state.
void SaveDrawState(int16_t window, bool save);
