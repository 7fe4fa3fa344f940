/*
 * Shows the hole kinds as buttons and turns a click into the wizard's next page. ItemHit marks the
 * clicked button through SelectHoleKind and then replays the event as a hit on the Next item.
 * OnNext stores the chosen kind in the hole and puts the page built by MakeHolePage into slot 1.
 * kind_ carries the choice between these steps, with 0 meaning that nothing is chosen yet.
 */
#include "ui/wizards/hole/hole_shape.h"

#include <cstring>

#include "services/font_resources.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/back_bore_page.h"
#include "ui/wizards/hole/bore_page.h"
#include "ui/wizards/hole/bolt_page.h"
#include "ui/wizards/hole/bore_thru_page.h"
#include "ui/wizards/hole/drill_page.h"
#include "ui/wizards/hole/ream_page.h"
#include "ui/wizards/hole/spot_face_page.h"
#include "ui/wizards/hole/tap_page.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int32_t kKindCount = 8;
// One slot more than there are kinds, so a kind from 1 to 8 indexes directly and slot 0 stays
// empty.
HolePageMaker gPageMakers[kKindCount + 1] = {};
CWizDlog* MakeDrillPage() { return new CDrill(); }
CWizDlog* MakeSpotFacePage() { return new CSpotFace(); }
CWizDlog* MakeBackBorePage() { return new CBackBore(); }
CWizDlog* MakeBoreThruPage() { return new CBoreThru(); }
CWizDlog* MakeBorePage() { return new CBore(); }
CWizDlog* MakeReamPage() { return new CReam(); }
// The pages built here; a registered maker takes the place of its kind's.
const HolePageMaker kBuiltInPages[kKindCount + 1] = {nullptr, MakeDrillPage, MakeTapPage, MakeReamPage, MakeBoltPage, MakeSpotFacePage, MakeBorePage, MakeBoreThruPage, MakeBackBorePage};

int16_t KindItem(int32_t kind) { return int16_t(kHoleShapeFirstKindItem - 1 + kind); }

// Kind 0 is ignored, so the first selection on a fresh page has no old button to restore. The
// pressed picture is 100 above the normal one: 18028 goes with 18128.
void SetKindLook(int16_t window, int32_t kind, int16_t pict) {
  if (kind < 1 || kind > kKindCount) return;
  DlogItemRec* r = TKItemRec(window, KindItem(kind));
  if (!r || r->kind != kTKTextPictButton) return;
  r->data.textPictButton.normalPict = pict;
  r->data.textPictButton.pressedPict = int16_t(pict + 100);
  TKInvalItem(window, KindItem(kind), 0, 0);
}

}  // namespace

void SetHolePageMaker(int32_t kind, HolePageMaker maker) {
  if (kind >= 1 && kind <= kKindCount) gPageMakers[kind] = maker;
}

CWizDlog* MakeHolePage(int32_t kind) {
  if (kind < 1 || kind > kKindCount) return nullptr;
  const HolePageMaker maker = gPageMakers[kind] ? gPageMakers[kind] : kBuiltInPages[kind];
  if (!maker) return nullptr;
  CWizDlog* page = maker();
  // A page that could not open its window is deleted here, so a caller gets either a page with a
  // window or null.
  if (page && !page->HasWindow()) {
    delete page;
    page = nullptr;
  }
  return page;
}

CHoleShape::CHoleShape() : CWizDlog(kHoleWizard, kHoleShapeDialog, kHoleShapeWindow, 1, 5) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  FontRec font{0, 12};
  GetFontRes(&font, kHoleKindFontRec);
  for (int32_t kind = 1; kind <= kKindCount; ++kind) {
    TextStyleBlock style{};
    const char* label = GetWizardString0(int16_t(kHoleKindLabelText - 1 + kind), nullptr);
    // The text block is a counted string whose first byte is the length, so the label is cut at
    // 255.
    const size_t len = std::min<size_t>(std::strlen(label), 255);
    style.text[0] = uint8_t(len);
    std::memcpy(style.text + 1, label, len);
    style.font = font.font;
    style.size = font.size;
    // Centred in the band the button's picture leaves free between the hole's two views.
    style.justification = 2;
    TKInitTextPictButton(true, false, n, KindItem(kind), &style, 0);
  }
  // Comes after the buttons are set up, because SetKindLook skips an item that is not yet a
  // text-and-picture button.
  if (CurrentWizHole()) SelectHoleKind(GetHoleKind());
  EnableNext(kind_ != 0);
  EnableFinish(false);
  EnableBack(false);
}

// For a change from kind 2 to 3, button 9 returns to picture 18027 and button 10 gets 18063.
void CHoleShape::SelectHoleKind(int32_t kind) {
  if (kind == kind_) return;
  const int16_t n = GetWindowNumber();
  SetKindLook(n, kind_, int16_t(kHoleKindNormalPict + kind_));
  SetKindLook(n, kind, int16_t(kHoleKindChosenPict + kind));
  kind_ = kind;
}

void CHoleShape::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  if (item < kHoleShapeFirstKindItem || item > KindItem(kKindCount)) return;
  if (!TKTrackDrawnButton(GetWindowNumber(), item)) return;
  SelectHoleKind(item - (kHoleShapeFirstKindItem - 1));
  EnableNext(true);
  // The wizard moves on at once, as Next would.
  EventRecord next = event;
  CWizDlog::ItemHit(kWizNextItem, next);
}

// Gives the same pictures as the unchosen look in SelectHoleKind: item 8 (kind 1) gives 18026, or
// 18126 for variant 1.
int16_t CHoleShape::GetItemPictID(int16_t item, int16_t variant) {
  return int16_t(18018 + item + (variant == 1 ? 100 : 0));
}

void CHoleShape::OnNext() {
  // Closed before the kind is checked, so when no kind is chosen the page of an earlier choice
  // does not stay in slot 1.
  CloseWizardPage(kHoleWizard, 1);
  if (kind_ < 1 || kind_ > kKindCount) return;  // no page: the move alerts that it is missing
  SetHoleKind(kind_);  // kept when the hole has this kind already
  SetWizardPage(kHoleWizard, 1, MakeHolePage(kind_));
}
