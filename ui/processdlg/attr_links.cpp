/*
 * Resolves named user attributes to numbers and drives the heights group's attribute pop-ups.
 * Definitions, the listed features and their attributes all come through one file-level hook
 * table. The lookups turn names into bytes and compare them without regard to case. On top of
 * them, the group's methods fill a pop-up with sorted names, select a stored name, write the
 * picked name into the current process's feature heights and show the value found in the linked
 * items. FillAttrPopUp has to run before a selection or a commit, because both work from the name
 * list it leaves behind.
 */
#include "ui/processdlg/attr_links.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "platform/codepage.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/processdlg/heights_group.h"

namespace {

AttrLinkHooks gHooks;

// Asks the store anew on every call, so a changed attribute is seen at the next lookup. Without
// the hook the result is empty.
std::vector<UserAttr> Definitions(bool real) {
  std::vector<UserAttr> out;
  if (gHooks.globalAttrs) gHooks.globalAttrs(real ? kAttrMaskReal : kAttrMaskInteger, &out);
  return out;
}

// Ends the name at its first null unit, then at 255 units. The result is a view into the caller's
// storage and must not outlive it, which is why ListAttrNames and SelectAttrEntry copy it into a
// string.
std::u16string_view Cut(std::u16string_view name) {
  const size_t end = name.find(u'\0');
  if (end != std::u16string_view::npos) name = name.substr(0, end);
  return name.size() > kAttrNameMax ? name.substr(0, kAttrNameMax) : name;
}

// The kind is the one the caller asks for, not the attribute's own type. Integers are widened to
// double so that both kinds share one return type.
double ValueOf(const UserAttr& a, bool real) { return real ? AttrRealValue(a) : double(AttrIntValue(a)); }

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The name of a definition by its low bytes, as the definitions are compared without a feature.
std::string LowBytes(std::u16string_view name) {
  // Keeps the low byte of each unit without a code page: U+0141 gives 0x41, the letter A.
  name = Cut(name);
  std::string out;
  for (char16_t u : name) out.push_back(char(u & 0xFF));
  return out;
}

// Ties a role of the heights group to the menu its pop-up is built from and to the kind of
// attribute it lists.
struct NameRole {
  int role;
  int16_t menu;
  bool real;
};
// Only the CS link lists integer attributes, since its value is a CS number; the four heights list
// real ones.
constexpr NameRole kNameRoles[] = {
    {RoleCP1Attr, 48, true}, {RoleTopAttr, 49, true}, {RoleBottomAttr, 50, true},
    {RoleCP2Attr, 57, true}, {RoleCSAttr, 53, false},
};

}  // namespace

void SetAttrLinkHooks(const AttrLinkHooks& hooks) { gHooks = hooks; }

std::vector<std::u16string> ListAttrNames(bool real) {
  std::vector<std::u16string> names;
  for (const UserAttr& a : Definitions(real)) names.emplace_back(Cut(a.wideName));
  return names;
}

std::string AttrNameToAnsi(std::u16string_view name) {
  // The length is limited twice because a multi-byte code page can make the text longer than the
  // name: 200 units of two bytes each make 400 bytes, cut to 255.
  std::string text = WideCharToMultiByte(GetACP(), Cut(name), false);
  if (text.size() > kAttrNameMax) text.resize(kAttrNameMax);
  return text;
}

namespace {

// A null name counts as empty. The same 255 limit applies as to the names compared with it, so an
// overlong name can still match.
std::string WantedName(const char* name) {
  std::string wanted(name ? name : "");
  if (wanted.size() > kAttrNameMax) wanted.resize(kAttrNameMax);
  return wanted;
}

// The attribute of that name on the first listed feature; false when no feature is listed.
bool ValueOnListedFeature(const std::string& wanted, bool real, double* out) {
  std::vector<int32_t> features;
  if (gHooks.featureList) gHooks.featureList(&features);
  // This is the one false result, and it alone lets FindAttrValue go on to the definitions.
  if (features.empty()) return false;
  *out = 0;
  std::vector<UserAttr> attrs;
  // Takes the smallest key itself, so the answer does not depend on the order in which the hook
  // lists the features.
  if (gHooks.attrsFromFeature) gHooks.attrsFromFeature(*std::min_element(features.begin(), features.end()), &attrs);
  const std::vector<UserAttr> defs = Definitions(real);
  for (const UserAttr& a : attrs) {
    if (a.type != kAttrTypeInteger && a.type != kAttrTypeReal) continue;
    // A feature's attribute is tied to its definition by `name`, and the definition's display name
    // is then compared with the wanted one. An attribute without a definition of the requested
    // kind is passed over.
    const auto def = std::find_if(defs.begin(), defs.end(), [&](const UserAttr& d) { return d.name == a.name; });
    if (def != defs.end() && SameName(AttrNameToAnsi(def->wideName), wanted.c_str())) {
      *out = ValueOf(a, real);
      return true;
    }
  }
  // Still true when nothing matched: a listed feature that lacks the attribute answers 0, and the
  // definition's own value is not used in its place.
  return true;
}

}  // namespace

double FindAttrValue(const char* name, bool real) {
  const std::string wanted = WantedName(name);
  double v = 0;
  if (ValueOnListedFeature(wanted, real, &v)) return v;
  for (const UserAttr& d : Definitions(real))
    if (SameName(LowBytes(d.wideName), wanted.c_str())) return ValueOf(d, real);
  return 0;
}

bool AnyFeatureListed() {
  std::vector<int32_t> features;
  if (gHooks.featureList) gHooks.featureList(&features);
  return !features.empty();
}

// The result of the lookup can be ignored, because the value stays 0 when no feature is listed.
double ListedFeatureAttrValue(const char* name, bool real) {
  double v = 0;
  ValueOnListedFeature(WantedName(name), real, &v);
  return v;
}

// Converts the name to the ANSI code page first, so both overloads compare the same bytes; a null
// name becomes an empty one.
double FindAttrValue(const char16_t* name, bool real) {
  return FindAttrValue(AttrNameToAnsi(name ? std::u16string_view(name) : std::u16string_view()).c_str(), real);
}

// ---- The heights group's links ---------------------------------------------------------------------

std::vector<std::u16string>* CHeightsGroup::NamesOf(int role) {
  switch (role) {
    case RoleCP1Attr: return &cp1Names;
    case RoleTopAttr: return &topNames;
    case RoleBottomAttr: return &bottomNames;
    case RoleCP2Attr: return &cp2Names;
    case RoleCSAttr: return &csNames;
    default: return nullptr;
  }
}

int CHeightsGroup::NameRoleOf(int16_t item) const {
  // Refused before the search, so a negative number cannot match a slot of items_ that holds a
  // negative number.
  if (item < 0) return -1;
  for (const NameRole& r : kNameRoles)
    if (items_[r.role] == item) return r.role;
  return -1;
}

// Rebuilds the pop-up from the current definitions with entry 1 selected; SelectAttrEntry then
// brings back a stored name.
void CHeightsGroup::FillAttrPopUp(int16_t item) {
  const int role = NameRoleOf(item);
  if (role < 0) return;
  const NameRole& nr = *std::find_if(std::begin(kNameRoles), std::end(kNameRoles), [&](const NameRole& r) { return r.role == role; });
  // The help id and the enabled state are read before the item is disposed, as the new pop-up is
  // made with them.
  const DlogItemRec* rec = TKItemRec(window_, item);
  const int16_t help = rec ? rec->helpId : int16_t(0);
  const bool enabled = TKIsItemEnabled(window_, item);
  TKDisposePopUp(window_, item);
  TKInitPopUp(enabled, nr.menu, 1, window_, item, help, true);
  std::vector<std::u16string> names = ListAttrNames(nr.real);
  // The sorted order is shared by the menu and the kept list: entry n is element n - 1.
  // CommitAttrName relies on this, so neither may be reordered or filtered alone.
  std::sort(names.begin(), names.end());
  for (const std::u16string& n : names) TKAppendPopUpItem(window_, item, AttrNameToAnsi(n).c_str());
  *NamesOf(role) = std::move(names);
}

void CHeightsGroup::SelectAttrEntry(int16_t item, const std::u16string& name) {
  const int role = NameRoleOf(item);
  if (role < 0) return;
  const std::vector<std::u16string>& list = *NamesOf(role);
  const std::u16string wanted(Cut(name));
  // A name that no longer has a definition leaves the selection as it is.
  if (std::find(list.begin(), list.end(), wanted) == list.end()) return;
  const std::string text = AttrNameToAnsi(wanted);
  MenuHandle menu = TKGetPopUpMenu(window_, item);
  if (!menu) return;
  const int16_t count = CountMItems(menu);
  for (int16_t e = 1; e <= count; ++e) {
    char entry[256] = {};
    getmenuitemtext(menu, e, entry);
    // Menu entries hold converted text, so the comparison is made on bytes; the first equal entry
    // is taken.
    if (text == entry) {
      TKSetPopUpValue(window_, item, e, false);
      return;
    }
  }
}

// Writes the picked name into the heights field that `field` selects, by reading the current
// process's record, changing the one name and storing the record again. Returns false, with
// nothing stored, when the role is absent, no entry is picked or the process is not valid.
bool CHeightsGroup::CommitAttrName(int role, FeatAttrName* (*field)(trFeatHeights&)) {
  if (!Has(role)) return false;
  const std::vector<std::u16string>& list = *NamesOf(role);
  const int16_t a = TKGetPopUpValue(window_, items_[role]);
  // Pop-up values count from 1, so value 3 means element 2; the size check also covers a list that
  // was never filled.
  if (a < 1 || size_t(a) > list.size()) return false;
  const int16_t process = GetCurrentProcess();
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(process) == 0) return false;
  ProcessRecord record{};
  if (!GetProcessRecord(&record, process)) return false;
  trFeatHeights h{};
  GetFeatHeights(&h, record.info);
  field(h)->set(Cut(list[size_t(a - 1)]));
  PutFeatHeights(record.info, h);
  SetProcessOpInfo(process, record.info);
  return true;
}

void CHeightsGroup::CommitCP1Attr() { CommitAttrName(RoleCP1Attr, [](trFeatHeights& h) { return &h.cp1Attr; }); }
void CHeightsGroup::CommitTopAttr() { CommitAttrName(RoleTopAttr, [](trFeatHeights& h) { return &h.topAttr; }); }
void CHeightsGroup::CommitCP2Attr() { CommitAttrName(RoleCP2Attr, [](trFeatHeights& h) { return &h.cp2Attr; }); }
void CHeightsGroup::CommitCSAttr() { CommitAttrName(RoleCSAttr, [](trFeatHeights& h) { return &h.csAttr; }); }
// The bottom link shows its value as soon as the name is stored; the four commits above just store
// theirs.
void CHeightsGroup::CommitBottomAttr() {
  if (CommitAttrName(RoleBottomAttr, [](trFeatHeights& h) { return &h.bottomAttr; })) ApplyAttrLink(items_[RoleBottomAttr]);
}

// Shows the value of the linked attribute, provided the stored mode says that this height is taken
// from one: mode 3 for the two clearance roles, mode 2 for top, bottom and CS.
void CHeightsGroup::ApplyAttrLink(int16_t item) {
  const int role = NameRoleOf(item);
  if (role < 0 || HasHoleFeatureSelection()) return;
  const int16_t process = GetCurrentProcess();
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(process) == 0) return;
  ProcessRecord record{};
  if (!GetProcessRecord(&record, process)) return;
  trFeatHeights h{};
  GetFeatHeights(&h, record.info);
  switch (role) {
    case RoleCP1Attr:
      if (h.cp1Mode == 3) Display(RoleCP1, FindAttrValue(h.cp1Attr.get().c_str(), true));
      break;
    case RoleCP2Attr:
      if (h.cp2Mode == 3) Display(RoleCP2, FindAttrValue(h.cp2Attr.get().c_str(), true));
      break;
    case RoleTopAttr:
      if (h.topMode == 2) {
        const double x = FindAttrValue(h.topAttr.get().c_str(), true);
        Display(RoleZTop, x);
        // The bottom comes from its own attribute if linked to one, otherwise from the item that
        // the link radio makes current. Depth is bottom minus top: a top of 10 and a bottom of 4
        // show -6.
        const double y = h.bottomMode == 2 ? FindAttrValue(h.bottomAttr.get().c_str(), true)
                         : RadioOn(RoleLinked) ? Value(RoleLinkedBottom)
                                               : Value(RoleZBottom);
        Display(RoleDepth, y - x);
      }
      break;
    case RoleBottomAttr:
      if (h.bottomMode == 2) {
        const double x = FindAttrValue(h.bottomAttr.get().c_str(), true);
        // Both bottom items get the value, so it is right whichever way the link radio stands.
        Display(RoleLinkedBottom, x);
        Display(RoleZBottom, x);
        const double z = h.topMode == 2 ? FindAttrValue(h.topAttr.get().c_str(), true) : Value(RoleZTop);
        Display(RoleDepth, x - z);
      }
      break;
    case RoleCSAttr:
      if (h.csMode == 2) {
        const double v = FindAttrValue(h.csAttr.get().c_str(), false);
        // The range is checked before the cast because converting a double outside int16_t is
        // undefined. 7.9 becomes 7; 40000 or a negative value becomes -1, which is then tested
        // like any other CS number.
        int16_t n = v >= 0 && v <= 32767 ? int16_t(v) : int16_t(-1);
        if (!IsValidCS(n)) {
          // The list is refilled before its first entry is taken as the replacement; an empty list
          // gives 0.
          FillCSMenuList();
          n = CSMenuList().empty() ? int16_t(0) : CSMenuList().front();
        }
        ApplyCSFromAttr(n, false);
      }
      break;
    default:
      break;
  }
}

// Makes `n` the CS of the current operation and path and selects its pop-up entry. Nothing changes
// when the group has no CS item, the process list has class 0 or the menu is empty.
void CHeightsGroup::ApplyCSFromAttr(int16_t n, bool enable) {
  if (!Has(RoleCS) || GetProcessListClass() == 0) return;
  MenuHandle menu = TKGetPopUpMenu(window_, items_[RoleCS]);
  if (!menu || CountMItems(menu) < 1) return;
  const std::string name = GetCSNameString(n, false);
  int16_t found = 0;
  const int16_t count = CountMItems(menu);
  for (int16_t e = 1; e <= count && !found; ++e) {
    char entry[256] = {};
    getmenuitemtext(menu, e, entry);
    // An entry may hold more text than the name, so containment is enough. The empty name is
    // excluded because it would be found in every entry.
    if (!name.empty() && std::strstr(entry, name.c_str()))
      found = e;
  }
  // The CS is set even when no entry was found; the pop-up then gets value 0.
  SetCurOpCS(uint16_t(n));
  SetCurPathCS(uint16_t(n));
  TKSetPopUpValue(window_, items_[RoleCS], found, true);
  TKEnableItem(window_, items_[RoleCS], enable);
}
