/*
 * Walks the user through describing raw stock, one wizard page at a time, and passes the finished
 * record to the part. Each page constructor sets up its items, loads saved defaults over start
 * values and shows them. Next reads the items back, saves them as defaults, copies the page's
 * record to the shared one and puts a new page in the following slot. The shared record is thus
 * the only link between pages, and it must be up to date before a page that copies it is made.
 * Finish does the same reading and saving, then replaces the part's stock record.
 */
#include "ui/wizards/stock/stock_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"

namespace {

constexpr int32_t kWorkPiece = 1;
// Margin for the hole tests: a depth or size closer than this to the limit counts as being on it.
constexpr double kTol = 5e-5;
constexpr int16_t kChoiceFontRec = 31;  // the wizards' choice buttons
constexpr int16_t kFirstChoice = 8, kSecondChoice = 9;

StockRecord gShared;

// The record's boxes: largest X, Y, Z, then smallest X, Y, Z.
enum { kMaxX, kMaxY, kMaxZ, kMinX, kMinY, kMinZ };

// Axis 2 is Z, after 0 for X and 1 for Y. The height is asked for at each call and not kept, so
// pages show and store the work piece's present limits.
double StockTopZ() { return GetWPStockMax(kWorkPiece, 2); }
double StockBottomZ() { return GetWPStockMin(kWorkPiece, 2); }
int16_t Decimals() { return int16_t(TKFormatDecimals(0)); }

void ShowValue(int16_t window, int16_t item, double value) { SetItemRealPrec(window, item, value, Decimals()); }

void InitNumber(int16_t window, int16_t item) {
  // The item numbered one higher is handed over with the field, so the number after each numeric
  // item is taken on these pages.
  TKInitNumericEditText(true, window, item, int16_t(item + 1), 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

// A text-and-picture on/off item labelled with wizard text `label`.
void InitChoice(int16_t window, int16_t item, int16_t label) {
  // Size 12 is set beforehand, so it stands wherever GetFontRes writes nothing.
  FontRec font{0, 12};
  GetFontRes(&font, kChoiceFontRec);
  TextStyleBlock style{};
  const char* text = GetWizardString0(label, nullptr);
  // The style's text is a counted string: one length byte, then the characters. The cap of 255 is
  // the largest length that byte can hold; longer text is cut.
  const size_t len = std::min<size_t>(std::strlen(text), 255);
  style.text[0] = uint8_t(len);
  std::memcpy(style.text + 1, text, len);
  style.font = font.font;
  style.size = font.size;
  TKInitTextPictCOCO(true, false, window, item, &style, 0, 0);
}

// A note item whose text is the one its dialog resource gives.
void InitNote(int16_t window, int16_t item) {
  // Zeroed so that strlen finds an end even if no text is written into it.
  char text[256] = {};
  TKGetItemText(window, item, text);
  TextStyleBlock style{};
  const size_t len = std::min<size_t>(std::strlen(text), 255);
  style.text[0] = uint8_t(len);
  std::memcpy(style.text + 1, text, len);
  TKInitUserText(true, window, item, &style, 0);
}

// The clicked choice on, the other off.
void Choose(int16_t window, int16_t item) {
  // Both values are written at each call, so exactly one is on afterwards: item 9 gives 0 to item
  // 8 and 1 to item 9. OnNext relies on this when it reads them.
  TKSetItemValue(window, kFirstChoice, item == kFirstChoice ? 1 : 0, true);
  TKSetItemValue(window, kSecondChoice, item == kSecondChoice ? 1 : 0, true);
}

void SelectAll(CWizDlog& page, int16_t item) {
  // The end position lies beyond any field's text, so the whole text is selected and the first key
  // typed replaces it. A page without a window is passed over.
  if (WindowPtr w = page.GetWindow()) SelectDialogItemText(w, item, 0, 32767);
}

// Makes a page and hands it to the caller, or null when its constructor got no window. The
// constructors return early in that case, so the object deleted here was never filled in.
template <class Page>
CWizDlog* MakePage() {
  CWizDlog* page = new Page();
  if (!page->HasWindow()) {
    delete page;  // its dialog could not be made (logged)
    return nullptr;
  }
  return page;
}

// A box centred on (cx, cy) with the given half-width, from bottom up to top.
void CentredBox(double box[6], double cx, double cy, double r, double top, double bottom) {
  // With centre (10, 0) and half-width 3, X runs from 7 to 13 and Y from -3 to 3. A cylinder is
  // kept in the record as this enclosing box, and the shape field tells it from a block.
  box[kMaxX] = cx + r, box[kMaxY] = cy + r, box[kMaxZ] = top;
  box[kMinX] = cx - r, box[kMinY] = cy - r, box[kMinZ] = bottom;
}

// The stock builder's finish: the old record goes first, so the part holds only this one.
void BuildStock(const StockRecord& r) {
  DeleteStockRecord();
  ApplyStockRecord(r);
}

// Page defaults, doubles in the order they are stored.
struct CubeStockDefaults {
  // Loaded and saved as raw bytes, so a changed order or type would misread defaults already
  // stored. The order alternates largest and smallest, unlike the record's boxes, so values are
  // copied field by field.
  double maxX, minX, maxY, minY, maxZ, minZ;
};
struct CylinderStockDefaults {
  double radius, centreX, centreY;
};
struct CubeHoleDefaults {
  // No top is stored, because a hole starts at the top of the stock in the record.
  double maxX, minX, maxY, minY, bottomZ;
};
struct CylinderHoleDefaults {
  double radius, centreX, centreY, bottomZ;
};

// Items of the pages.
constexpr int16_t kCubeMaxX = 8, kCubeMinX = 10, kCubeMaxY = 12, kCubeMinY = 14;
constexpr int16_t kCubeBottomZ = 16, kCubeTopZ = 18, kCubePicture = 26;
constexpr int16_t kCylTopZ = 8, kCylBottomZ = 10, kCylRadius = 12, kCylPicture = 17;
constexpr int16_t kCylCentreX = 18, kCylCentreY = 21, kCylNote = 24;
constexpr int16_t kRectMaxX = 8, kRectMinX = 11, kRectMaxY = 14, kRectMinY = 17;
constexpr int16_t kRectBottomOnBlock = 20, kRectBottomOnCylinder = 24;
constexpr int16_t kRectLabelOnBlock = 13, kRectLabelOnCylinder = 26, kRectPicture = 23;
constexpr int16_t kRoundCentreX = 8, kRoundCentreY = 11, kRoundBottomZ = 15;
constexpr int16_t kRoundRadiusOnBlock = 17, kRoundRadiusOnCylinder = 22;
constexpr int16_t kRoundLabelOnBlock = 19, kRoundLabelOnCylinder = 24, kRoundNote = 20, kRoundPicture = 21;

// Only the items of the record's stock shape are shown.
void ShowForShape(int16_t window, bool block, int16_t blockItem, int16_t cylinderItem) {
  // Exactly one of the pair is visible. BottomItem and RadiusItem must pick the same one, or the
  // value would be read from a field the user cannot see.
  TKSetItemVisible(window, blockItem, block);
  TKSetItemVisible(window, cylinderItem, !block);
}

}  // namespace

StockRecord& SharedStockRecord() { return gShared; }
// Pages already made keep their own copies, so a reset reaches only pages made after it.
void ResetSharedStockRecord() { gShared = StockRecord{}; }

// ---- Page 1 ---------------------------------------------------------------------------------------

CStockShape::CStockShape() : CWizDlog(kStockWizard, kStockShapeDialog, kStockShapeWindow, 1, 44) {
  // MakePage checks for the window again and deletes the page, so nothing more needs undoing here.
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  InitChoice(n, kFirstChoice, 42);
  InitChoice(n, kSecondChoice, 43);
  EnableCancel(true);
  // Next stays off until a choice is made, as OnNext needs one of the two values on to make a
  // page.
  EnableNext(false);
  EnableFinish(false);
  EnableBack(false);
}

void CStockShape::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  if (item != kFirstChoice && item != kSecondChoice) return;
  // The order matters: OnNext reads the item values, so the choice must be set before the Next
  // click is sent below.
  Choose(GetWindowNumber(), item);
  EnableNext(true);
  // Later pages copy the shape from here. It is written before the click on Next, which makes page
  // 2.
  gShared.outerShape = item == kFirstChoice ? 0 : 1;
  // The Next click gets its own copy of the event, so the caller's event is not changed by it.
  EventRecord next = event;
  CWizDlog::ItemHit(kWizNextItem, next);
}

int16_t CStockShape::GetItemPictID(int16_t item, int16_t variant) {
  if (item != kFirstChoice && item != kSecondChoice) return -1;
  // The second choice sits one above the first, and variant 1 is 100 higher: item 9 with variant 1
  // gives 19200 + 1 + 100 = 19301. Other items got -1 above.
  return int16_t(19200 + (item - kFirstChoice) + (variant == 1 ? 100 : 0));
}

void CStockShape::OnNext() {
  // Slots count from 0 while pages count from 1, so slot 1 is page 2. It is closed before the new
  // page goes in, since going back and choosing again can find an earlier page there.
  CloseWizardPage(kStockWizard, 1);
  const int16_t n = GetWindowNumber();
  // Stays null when neither choice is on or the dialog could not be made, and the slot is then set
  // to null.
  CWizDlog* page = nullptr;
  if (TKGetItemValue(n, kFirstChoice)) page = MakePage<CCubeStock>();
  else if (TKGetItemValue(n, kSecondChoice)) page = MakePage<CCylinderStock>();
  SetWizardPage(kStockWizard, 1, page);
}

// ---- Page 2, block --------------------------------------------------------------------------------

CCubeStock::CCubeStock() : CWizDlog(kStockWizard, kCubeStockDialog, kCubeStockWindow, 2, 45), rec_(gShared) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  for (int16_t item : {kCubeMaxX, kCubeMinX, kCubeMaxY, kCubeMinY}) InitNumber(n, item);
  TKInitStaticText(true, n, kCubeBottomZ, 0);
  TKInitStaticText(true, n, kCubeTopZ, 0);
  TKInitUserDraw(true, n, kCubePicture, 0, DrawPictureItem);
  const double top = StockTopZ(), bottom = StockBottomZ();
  // The start values are the work piece's own limits. Whatever Load leaves untouched in d keeps
  // them.
  CubeStockDefaults d{GetWPStockMax(kWorkPiece, 0), GetWPStockMin(kWorkPiece, 0), GetWPStockMax(kWorkPiece, 1),
                      GetWPStockMin(kWorkPiece, 1), top, bottom};
  Defaults()->Load(&d, sizeof d);
  rec_.outer[kMaxX] = d.maxX, rec_.outer[kMinX] = d.minX;
  rec_.outer[kMaxY] = d.maxY, rec_.outer[kMinY] = d.minY;
  // Z comes from the work piece and not from the loaded defaults, so heights saved with another
  // part do not get into this record.
  rec_.outer[kMaxZ] = top, rec_.outer[kMinZ] = bottom;
  ShowValue(n, kCubeMaxX, d.maxX);
  ShowValue(n, kCubeMinX, d.minX);
  ShowValue(n, kCubeMaxY, d.maxY);
  ShowValue(n, kCubeMinY, d.minY);
  ShowValue(n, kCubeBottomZ, bottom);
  ShowValue(n, kCubeTopZ, top);
  // Also clears the hole, which the copied shared record may still hold from an earlier visit to
  // page 4.
  rec_.outerShape = 0;
  rec_.hasInner = 0;
  rec_.innerShape = 0;
}

void CCubeStock::Open() {
  SetItemPicture(kCubePicture, 19202);
  SelectAll(*this, kCubeMaxX);
  Show();
}

// Brings the page's record up to the typed values. OnNext and OnFinish must call it before copying
// the record, which otherwise still holds what the constructor loaded.
void CCubeStock::ReadItems() {
  const int16_t n = GetWindowNumber();
  rec_.outer[kMaxX] = GetItemReal(n, kCubeMaxX);
  rec_.outer[kMinX] = GetItemReal(n, kCubeMinX);
  rec_.outer[kMaxY] = GetItemReal(n, kCubeMaxY);
  rec_.outer[kMinY] = GetItemReal(n, kCubeMinY);
  rec_.outer[kMaxZ] = StockTopZ();
  rec_.outer[kMinZ] = StockBottomZ();
}

void CCubeStock::SaveValues() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Reads the items and not the record, so it saves what is typed even when ReadItems has not run.
  // The field order is that of CubeStockDefaults.
  const CubeStockDefaults d{GetItemReal(n, kCubeMaxX), GetItemReal(n, kCubeMinX), GetItemReal(n, kCubeMaxY),
                            GetItemReal(n, kCubeMinY), StockTopZ(),                StockBottomZ()};
  Defaults()->Save(&d, sizeof d);
}

void CCubeStock::OnNext() {
  ReadItems();
  SaveValues();
  // Page 4 copies the shared record when it is made, so the block has to be there before the user
  // gets that far.
  gShared = rec_;
  CloseWizardPage(kStockWizard, 2);
  SetWizardPage(kStockWizard, 2, MakePage<CCubeWithHole>());
}

void CCubeStock::OnFinish() {
  ReadItems();
  SaveValues();
  // Finish here means stock without a hole: the constructor cleared hasInner and ReadItems does
  // not set it.
  gShared = rec_;
  BuildStock(rec_);
}

// ---- Page 2, cylinder -----------------------------------------------------------------------------

CCylinderStock::CCylinderStock()
    : CWizDlog(kStockWizard, kCylinderStockDialog, kCylinderStockWindow, 2, 45), rec_(gShared) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  for (int16_t item : {kCylRadius, kCylCentreX, kCylCentreY}) InitNumber(n, item);
  TKInitStaticText(true, n, kCylTopZ, 0);
  TKInitStaticText(true, n, kCylBottomZ, 0);
  InitNote(n, kCylNote);
  TKInitUserDraw(true, n, kCylPicture, 0, DrawPictureItem);
  CylinderStockDefaults d{GetWPStockMax(kWorkPiece, 0) - GetWPStockMin(kWorkPiece, 0), 0, 0};
  // The centre starts at 0, 0 unless Load brings another one.
  Defaults()->Load(&d, sizeof d);
  CentredBox(rec_.outer, d.centreX, d.centreY, d.radius, StockTopZ(), StockBottomZ());
  ShowValue(n, kCylRadius, d.radius);
  ShowValue(n, kCylCentreX, d.centreX);
  ShowValue(n, kCylCentreY, d.centreY);
  ShowValue(n, kCylTopZ, StockTopZ());
  ShowValue(n, kCylBottomZ, StockBottomZ());
  // Set here as well as on page 1, so the record's shape agrees with the page that fills it.
  rec_.outerShape = 1;
  rec_.hasInner = 0;
  SelectAll(*this, kCylCentreX);
}

void CCylinderStock::Open() {
  SetItemPicture(kCylPicture, 19203);
  Show();
}

void CCylinderStock::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  // The record follows each hit on a number field, so Record() is current while the page is open.
  // The base class handles the hit first, so the items are read after it.
  if (item == kCylRadius || item == kCylCentreX || item == kCylCentreY) ReadItems();
}

void CCylinderStock::ReadItems() {
  const int16_t n = GetWindowNumber();
  CentredBox(rec_.outer, GetItemReal(n, kCylCentreX), GetItemReal(n, kCylCentreY), GetItemReal(n, kCylRadius),
             StockTopZ(), StockBottomZ());
  rec_.hasInner = 0;
}

void CCylinderStock::SaveValues() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const CylinderStockDefaults d{GetItemReal(n, kCylRadius), GetItemReal(n, kCylCentreX), GetItemReal(n, kCylCentreY)};
  Defaults()->Save(&d, sizeof d);
}

void CCylinderStock::OnNext() {
  ReadItems();
  SaveValues();
  CloseWizardPage(kStockWizard, 2);
  SetWizardPage(kStockWizard, 2, MakePage<CCylinderWithHole>());
  // Can follow the making of page 3, because that page does not read the record. Page 4 does, and
  // it is made only by a later Next.
  gShared = rec_;
}

void CCylinderStock::OnFinish() {
  ReadItems();
  SaveValues();
  BuildStock(rec_);
  gShared = rec_;
}

// ---- Page 3 ---------------------------------------------------------------------------------------

CStockHoleKind::CStockHoleKind(int16_t window, int16_t firstPict)
    : CWizDlog(kStockWizard, kStockHoleKindDialog, window, 3, 46), firstPict_(firstPict) {
  // Both hole kind pages use this one constructor and dialog; they differ in window number and
  // first picture.
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  InitChoice(n, kFirstChoice, 48);
  InitChoice(n, kSecondChoice, 49);
  EnableNext(false);
  EnableFinish(false);
  EnableBack(true);
  EnableCancel(true);
}

void CStockHoleKind::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  if (item != kFirstChoice && item != kSecondChoice) return;
  Choose(GetWindowNumber(), item);
  EnableNext(true);
  // As on page 1, the choice is already set and Next enabled when this click makes OnNext read the
  // values.
  EventRecord next = event;
  CWizDlog::ItemHit(kWizNextItem, next);
}

int16_t CStockHoleKind::GetItemPictID(int16_t item, int16_t variant) {
  if (item != kFirstChoice && item != kSecondChoice) return -1;
  // With a first picture of 19206, item 9 in variant 1 gives 19206 + 1 + 100 = 19307.
  return int16_t(firstPict_ + (item - kFirstChoice) + (variant == 1 ? 100 : 0));
}

void CStockHoleKind::OnNext() {
  // Slot 3 is page 4. An earlier hole page there is closed first, since the new choice may need
  // the other kind.
  CloseWizardPage(kStockWizard, 3);
  const int16_t n = GetWindowNumber();
  CWizDlog* page = nullptr;
  if (TKGetItemValue(n, kFirstChoice)) page = MakePage<CCubeHole>();
  else if (TKGetItemValue(n, kSecondChoice)) page = MakePage<CCylinderHole>();
  SetWizardPage(kStockWizard, 3, page);
}

// ---- Page 4, rectangular hole ---------------------------------------------------------------------

CCubeHole::CCubeHole() : CWizDlog(kStockWizard, kCubeHoleDialog, kCubeHoleWindow, 4, 47), rec_(gShared) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  // Both bottom fields are set up whatever the stock shape, and ShowForShape then hides the one
  // not used.
  for (int16_t item : {kRectMaxX, kRectMinX, kRectMaxY, kRectMinY, kRectBottomOnBlock, kRectBottomOnCylinder})
    InitNumber(n, item);
  TKInitStaticText(true, n, kRectLabelOnBlock, 0);
  TKInitStaticText(true, n, kRectLabelOnCylinder, 0);
  TKInitUserDraw(true, n, kRectPicture, 0, DrawPictureItem);
  // The shape comes from the shared record as it was when this page was made, and it decides which
  // fields the page uses for its whole life.
  const bool block = rec_.outerShape == 0;
  ShowForShape(n, block, kRectBottomOnBlock, kRectBottomOnCylinder);
  ShowForShape(n, block, kRectLabelOnBlock, kRectLabelOnCylinder);
  // The first values are the same in both unit systems.
  CubeHoleDefaults d{2, -2, 2, -2, -1};
  Defaults()->Load(&d, sizeof d);
  rec_.inner[kMaxX] = d.maxX, rec_.inner[kMinX] = d.minX;
  rec_.inner[kMaxY] = d.maxY, rec_.inner[kMinY] = d.minY;
  // The hole's top is tied to the stock's top, so only its bottom is typed.
  rec_.inner[kMaxZ] = rec_.outer[kMaxZ], rec_.inner[kMinZ] = d.bottomZ;
  ShowValue(n, kRectMaxX, d.maxX);
  ShowValue(n, kRectMinX, d.minX);
  ShowValue(n, kRectMaxY, d.maxY);
  ShowValue(n, kRectMinY, d.minY);
  ShowValue(n, BottomItem(), d.bottomZ);
  rec_.hasInner = 1;
  rec_.innerShape = 0;
  // This is the last page, so there is nothing for Next to make.
  EnableNext(false);
}

// The constructor, ReadItems and SaveValues all go through this, so they agree on which bottom
// field is in use.
int16_t CCubeHole::BottomItem() const { return rec_.outerShape == 0 ? kRectBottomOnBlock : kRectBottomOnCylinder; }

void CCubeHole::Open() {
  SetItemPicture(kRectPicture, rec_.outerShape == 0 ? 19209 : 19211);
  SelectAll(*this, kRectMaxX);
  Show();
}

void CCubeHole::ReadItems() {
  const int16_t n = GetWindowNumber();
  rec_.inner[kMaxX] = GetItemReal(n, kRectMaxX);
  rec_.inner[kMinX] = GetItemReal(n, kRectMinX);
  rec_.inner[kMaxY] = GetItemReal(n, kRectMaxY);
  rec_.inner[kMinY] = GetItemReal(n, kRectMinY);
  rec_.inner[kMinZ] = GetItemReal(n, BottomItem());
  rec_.inner[kMaxZ] = rec_.outer[kMaxZ];
  rec_.hasInner = 1;
  rec_.innerShape = 0;
  // A hole that does not reach below the top, or one left all zero, is no hole.
  const bool belowTop = rec_.inner[kMinZ] < rec_.outer[kMaxZ] - kTol;
  const bool allZero = std::fabs(rec_.inner[kMaxX]) < kTol && std::fabs(rec_.inner[kMinX]) < kTol &&
                       std::fabs(rec_.inner[kMaxY]) < kTol && std::fabs(rec_.inner[kMinY]) < kTol;
  // With the top at 0, a bottom of -1 keeps the hole, while 0 or -0.00002 drops it. The zero test
  // looks at the four X and Y limits only, so a typed bottom does not save a hole without sides.
  // The stock itself is still built.
  if (!belowTop || allZero) rec_.hasInner = 0;
}

void CCubeHole::SaveValues() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const CubeHoleDefaults d{GetItemReal(n, kRectMaxX), GetItemReal(n, kRectMinX), GetItemReal(n, kRectMaxY),
                           GetItemReal(n, kRectMinY), GetItemReal(n, BottomItem())};
  Defaults()->Save(&d, sizeof d);
}

void CCubeHole::OnFinish() {
  ReadItems();
  gShared = rec_;
  SaveValues();
  BuildStock(rec_);
}

// ---- Page 4, round hole ---------------------------------------------------------------------------

CCylinderHole::CCylinderHole()
    : CWizDlog(kStockWizard, kCylinderHoleDialog, kCylinderHoleWindow, 4, 47), rec_(gShared) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  for (int16_t item : {kRoundCentreX, kRoundCentreY, kRoundBottomZ, kRoundRadiusOnBlock, kRoundRadiusOnCylinder})
    InitNumber(n, item);
  TKInitStaticText(true, n, kRoundLabelOnBlock, 0);
  TKInitStaticText(true, n, kRoundLabelOnCylinder, 0);
  InitNote(n, kRoundNote);
  TKInitUserDraw(true, n, kRoundPicture, 0, DrawPictureItem);
  const bool block = rec_.outerShape == 0;
  ShowForShape(n, block, kRoundRadiusOnBlock, kRoundRadiusOnCylinder);
  ShowForShape(n, block, kRoundLabelOnBlock, kRoundLabelOnCylinder);
  CylinderHoleDefaults d{2, 0, 0, -0.5};
  Defaults()->Load(&d, sizeof d);
  // The round hole is stored as its enclosing box, from the stock's top down to the typed bottom:
  // radius 2 at 0, 0 gives -2 to 2 in X and Y.
  CentredBox(rec_.inner, d.centreX, d.centreY, d.radius, rec_.outer[kMaxZ], d.bottomZ);
  ShowValue(n, kRoundCentreX, d.centreX);
  ShowValue(n, kRoundCentreY, d.centreY);
  ShowValue(n, kRoundBottomZ, d.bottomZ);
  ShowValue(n, RadiusItem(), d.radius);
  rec_.hasInner = 1;
  rec_.innerShape = 1;
  EnableNext(false);
}

// Must name the field that ShowForShape left visible, since the radius is shown in, read from and
// saved from it.
int16_t CCylinderHole::RadiusItem() const {
  return rec_.outerShape == 0 ? kRoundRadiusOnBlock : kRoundRadiusOnCylinder;
}

void CCylinderHole::Open() {
  SetItemPicture(kRoundPicture, rec_.outerShape == 0 ? 19208 : 19210);
  SelectAll(*this, kRoundCentreX);
  Show();
}

void CCylinderHole::ReadItems() {
  const int16_t n = GetWindowNumber();
  const double radius = GetItemReal(n, RadiusItem()), bottom = GetItemReal(n, kRoundBottomZ);
  CentredBox(rec_.inner, GetItemReal(n, kRoundCentreX), GetItemReal(n, kRoundCentreY), radius, rec_.outer[kMaxZ],
             bottom);
  rec_.hasInner = 1;
  rec_.innerShape = 1;
  // Written as a negated "less than", so a bottom that is not a number also counts as no hole. A
  // radius of zero, within the margin, drops the hole too.
  if (!(bottom < rec_.outer[kMaxZ] - kTol) || std::fabs(radius) < kTol) rec_.hasInner = 0;
}

void CCylinderHole::SaveValues() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const CylinderHoleDefaults d{GetItemReal(n, RadiusItem()), GetItemReal(n, kRoundCentreX),
                               GetItemReal(n, kRoundCentreY), GetItemReal(n, kRoundBottomZ)};
  Defaults()->Save(&d, sizeof d);
}

void CCylinderHole::OnFinish() {
  // May come before ReadItems because it takes its values from the items and not from the record.
  SaveValues();
  ReadItems();
  gShared = rec_;
  BuildStock(rec_);
}

CWizDlog* MakeStockShapePage() { return MakePage<CStockShape>(); }

namespace {

// A click on an item of the wizard's current page; false when the wizard has no such page.
bool ClickCurrentPage(int16_t item) {
  // Looked up anew for each click, as the click before may have moved the wizard to another page.
  CWizDlog* page = GetWizardPage(kStockWizard, GetWizardPageIndex(kStockWizard));
  if (!page) return false;
  // Only the event type is filled in; the other fields, position among them, stay zero.
  EventRecord e{};
  e.what = mouseDown;
  page->ItemHit(item, e);
  return true;
}

}  // namespace

void RunStockWizardTour() {
  OpenStockWizard();
  // Block, rectangular hole; back to page 1; cylinder, round hole; then Cancel, which keeps the
  // part as it was (the pages' defaults are saved by their Next as a user's run would).
  static const int16_t kClicks[] = {8, kWizNextItem, 8, kWizBackItem, kWizBackItem, kWizBackItem,
                                    9, kWizNextItem, 9, kWizCancelItem};
  // Items 8 and 9 move on by themselves on pages 1 and 3, so Next is listed only for page 2. The
  // three Back clicks lead from page 4 to page 1. The walk stops at the first click that finds no
  // page.
  for (int16_t item : kClicks)
    if (!ClickCurrentPage(item)) break;
  // Reached after a full walk and after one cut short, so the wizard does not stay open.
  CloseStockWizard();
}
