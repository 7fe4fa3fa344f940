#pragma once
// The heights items that the mill process tabs share: Z top, Z bottom (the base while linked),
// the linked bottom, the depth, the two clearance planes, the rapid-in items, the CS, the
// clearance diagram's pictures and the link radios. The group owns no item: each tab passes its
// own item number for every role (-1 for a role it lacks) and the group works on that tab's
// window. Every operation reads the current process's record again and every commit stores it,
// so several tabs over one process always show the same values.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/feat_heights.h"

enum HeightsRole : int {
  RoleLinked = 0,
  RoleUnlinked = 1,
  RoleZTop = 3,
  RoleZBottom = 5,
  RoleLinkedBottom = 7,
  RoleDepth = 8,
  RoleCP1 = 10,
  RoleCP1Incr = 11,
  RoleCP1Mode = 12,
  RoleCP1Attr = 13,
  RoleTopMode = 14,
  RoleTopAttr = 15,
  RoleBottomMode = 16,
  RoleBottomAttr = 17,
  RoleCP2 = 18,
  RoleRapidInAbs = 19,
  RoleRapidInIncr = 20,
  RoleRapidInPictAbs = 22,
  RoleRapidInPictIncr = 23,
  RoleCSMode = 24,
  RoleHoleValueA = 25,
  RoleHoleValueB = 26,
  RoleCSAttr = 27,
  RoleCS = 28,
  RoleCP2Mode = 30,
  RoleCP2Attr = 31,
  RolePictures = 32,  // 32 to 36: the parts of the clearance diagram
};
constexpr int kHeightsRoleCount = 39;
constexpr int kHeightsLabelRoles[] = {2, 4, 6, 9, 21, 29, 37, 38};
using HeightsItemMap = std::array<int16_t, kHeightsRoleCount>;

// The maps of the tabs other than the feature tab.
extern const HeightsItemMap kCntrMainTabHeights;
extern const HeightsItemMap kCntrSolidsTabHeights;
extern const HeightsItemMap kHoleFeatureTabHeights;
extern const HeightsItemMap kMainDrillTabHeights;
extern const HeightsItemMap kPockMainTabHeights;
extern const HeightsItemMap kPockSolidTabHeights;
extern const HeightsItemMap kSurfMainTabHeights;
extern const HeightsItemMap kSurfOptionsTabHeights;

// The hole-feature tab's state as the heights see it. Unset members: the depth items are allowed
// and the tab does not hide the pictures.
struct HoleTabStateHooks {
  bool (*allowsDepthItems)() = nullptr;
  bool (*hidesPictures)() = nullptr;
};
void SetHoleTabStateHooks(const HoleTabStateHooks& hooks);
// True for every kind but drilling; for drilling the hole-feature tab's flag.
bool HoleTabAllowsDepthItems();
bool HoleTabHidesPictures();

// The real value of a feature attribute by its stored name (FindAttrValue, attr_links.h).
double HeightsAttrValue(const FeatAttrName& name);

class CHeightsGroup {
 public:
  CHeightsGroup(int16_t window, const HeightsItemMap& items);
  ~CHeightsGroup() = default;

  int16_t window() const { return window_; }
  int16_t Item(int role) const { return items_[role]; }
  const std::vector<int16_t>& frameItems() const { return frameItems_; }
  uint8_t holeTopEditable() const { return holeTopEditable_; }

  // Reloads: show a value of the record.
  void ReloadLinkRadios();
  void ReloadZTop();
  void ReloadZBottom();
  void ReloadLinkedBottom();
  void ReloadDepth();
  void ReloadBottoms();
  void ReloadCP1();
  void ReloadCP1Incr(bool subtractHole);
  void ReloadCP2();
  void ReloadRapidIn(int16_t item);

  // Commits: store an item into the record and save it.
  void CommitLinked();
  void CommitZTop();
  void CommitZBottom();
  void CommitLinkedBottom();
  void CommitDepth();
  void CommitLinkedHeights();
  void CommitCP1();
  void CommitCP1Incr(bool addHole);
  void CommitCP2();
  void CommitRapidIn(int16_t item);
  void CommitCP1Mode();
  void CommitCP2Mode();
  void CommitTopMode();
  void CommitBottomMode();
  void CommitCSMode();

  // Before a click on a link radio is committed: the items take the values the other state
  // will show.
  void PreviewLinkSwitch(int16_t item);
  void ApplyBottomAttr();
  // The current process's linked bottom into every other linked process in use (slots 1 to 99).
  void PropagateLinkedBottom();

  // A tab's item dispatch handed to the group, by the role the item plays in it: the hit of a
  // link radio (its preview), the commit and the reload of each value, link and rapid-in item.
  // False for an item that is none of the group's (the tab handles it itself).
  int RoleOfItem(int16_t item) const;
  bool HitItem(int16_t item);
  bool CommitItem(int16_t item);
  bool ReloadItem(int16_t item);

  // Presentation.
  void Refresh();
  void ShowCP2Pictures();
  void ShowHoleCP1Items();
  void ShowHoleTopItem();
  void ShowHoleBottomItems();
  int16_t MainPictureId() const;
  int16_t FocusPictureId() const;
  void RedrawDerivedItems();
  void DrawLinkFrames();

  // Feature attribute links (ui/processdlg/attr_links.cpp). FillAttrPopUp rebuilds a name
  // pop-up from the sorted definitions of its kind; SelectAttrEntry shows a stored name; the
  // name commits store the chosen name (an entry outside the list stores nothing);
  // ApplyAttrLink shows the values a link gives, never while a hole feature is selected.
  void FillAttrPopUp(int16_t item);
  void SelectAttrEntry(int16_t item, const std::u16string& name);
  void CommitCP1Attr();
  void CommitTopAttr();
  void CommitBottomAttr();
  void CommitCP2Attr();
  void CommitCSAttr();
  void ApplyAttrLink(int16_t item);
  // Makes CS n the current operation and path CS and selects it in the CS pop-up.
  void ApplyCSFromAttr(int16_t n, bool enable);
  std::vector<std::u16string>* NamesOf(int role);

  // The attribute-name lists of the name pop-ups (roles 15, 13, 31, 17, 27).
  std::vector<std::u16string> topNames, cp1Names, cp2Names, bottomNames, csNames;

 private:
  bool Has(int role) const { return items_[role] >= 0; }
  double Value(int role) const;
  void SetValue(int role, double v) const;
  void Display(int role, double v) const;
  bool RadioOn(int role) const;
  int16_t PopUpEntry(int role) const;
  void SetShown(int role, bool shown) const;
  void SetReadOnly(int role, bool ro) const;
  void MarkAutoItem(int role) const;
  int NameRoleOf(int16_t item) const;
  bool CommitAttrName(int role, FeatAttrName* (*field)(trFeatHeights&));

  int16_t window_;
  HeightsItemMap items_;
  std::vector<int16_t> frameItems_;
  uint8_t holeTopEditable_ = 0;
};
