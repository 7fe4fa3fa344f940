// The intermediate-tooling surface. Tool blocks and fixtures are managed by a module of their
// own that registers named callbacks; the program keeps no catalogue of them. Every function here
// looks its callback up at each call (the module may come and go), hands the arguments on in a
// fixed order and answers the callback's result, or -1 without a call when nothing is
// registered under the name. The program itself keeps only the module's API level, a few
// preferences and two dirty flags.
#include "plugins/api/itool/itool_api.h"

#include <cstring>
#include <string>

#include "display/view/view_control.h"
#include "document/op_services.h"
#include "document/part_io.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

namespace {

// Compared for equality, so a module that announces a higher level is turned away just like one
// that has announced none.
constexpr int32_t kCurrentApiLevel = 1;
constexpr size_t kFolderSize = 1024;   // the caller's folder buffer, NUL included
// One character less than the folder buffer could hold with its NUL, so a folder that was accepted
// is never cut when it is handed back.
constexpr size_t kMaxFolderChars = 1022;  // the longest folder kept
constexpr size_t kNodeNameSize = 256;  // the caller's node-name buffer, NUL included
constexpr size_t kNameTextSize = 256;  // each text of a fixture or block name record

// The initial values double as the reset state. Level -1 closes the functions that ask AtLevel
// until a module announces itself, and both dirty flags start at 1, so the first to ask is told
// that blocks and fixtures need work.
struct ITState {
  int32_t level = -1;
  uint8_t quickView = 0;
  uint8_t useUserFolder = 0;
  std::string userFolder;
  uint8_t allBlocksDirty = 1;
  uint8_t allFixturesDirty = 1;
};
ITState gState;

// Asked by the qvi_ functions that deal with the module or its preferences. The qvit_ forwarders,
// the machine-tree names and the dirty flags do without it; for the forwarders a registered
// callback is enough.
bool AtLevel() { return gState.level == kCurrentApiLevel; }

// The value pointers a typed form of an info callback leaves empty (it passes exactly one).
int32_t* const kNoI = nullptr;
uint8_t* const kNoB = nullptr;
double* const kNoD = nullptr;
char* const kNoS = nullptr;

// The stored pointer is cast to the function type spelled by R and A, and nothing checks that the
// module registered a function of that type. A call through a wrong type is undefined behaviour,
// so argument count, order, widths and result type have to match the module's side exactly. That
// is why constants below are written as int32_t(1) or intptr_t(0).
template <class R, class... A>
R (*Lookup(const char* name))(A...) {
  NamedCallbackProc proc = nullptr;
  // A failed lookup and a null pointer registered under the name are treated alike: there is
  // nothing to call.
  if (qv_GetNamedCallback(name, &proc) != 0 || !proc) return nullptr;
  return reinterpret_cast<R (*)(A...)>(proc);
}

// The callback's int32 result, -1 when it is not registered.
template <class... A>
int32_t Forward(const char* name, A... args) {
  // The pointer is used for this one call and not kept, because the module may have gone by the
  // next. A callback that itself answers -1 cannot be told from one that is not registered.
  auto* cb = Lookup<int32_t, A...>(name);
  return cb ? cb(args...) : -1;
}

// The four value pointers of an info callback with one of them given, the others empty.
struct ValueSlots {
  // Filled through the InSlot overloads, which leave one pointer set at most. A caller's null
  // value pointer gives four empty slots, and the callback is still called.
  int32_t* i = nullptr;
  uint8_t* b = nullptr;
  double* d = nullptr;
  char* s = nullptr;
};
// The pointer's type picks the slot: uint8_t* goes to the byte slot and char* to the text slot, so
// passing a byte through a char pointer would send it to the wrong place.
ValueSlots InSlot(int32_t* v) { return ValueSlots{v, nullptr, nullptr, nullptr}; }
ValueSlots InSlot(uint8_t* v) { return ValueSlots{nullptr, v, nullptr, nullptr}; }
ValueSlots InSlot(double* v) { return ValueSlots{nullptr, nullptr, v, nullptr}; }
ValueSlots InSlot(char* v) { return ValueSlots{nullptr, nullptr, nullptr, v}; }
// The callbacks take one char* for reading and writing alike, so the setters drop the const here.
// The module must only read such a text; writing through the pointer could change a constant of
// the caller's.
ValueSlots InSlot(const char* v) { return InSlot(const_cast<char*>(v)); }

// A typed form of an info callback: its keys, index -1 and the one value in its slot.
template <class... Keys>
int32_t ForwardTyped(const char* name, const ValueSlots& v, Keys... keys) {
  // The keys come first, then the index, then the slots. Reading a double of field 5 from a block
  // becomes cb(make, block, 5, -1, null, null, value, null). This fits only callbacks that have an
  // index parameter; the attach and fixture node callbacks have none.
  return Forward<Keys..., int32_t, int32_t*, uint8_t*, double*, char*>(name, keys..., int32_t(-1), v.i, v.b,
                                                                        v.d, v.s);
}

// The text queries answer a byte: 0 for true, -2 for false.
int32_t TextQuery(int32_t kind, int32_t code, char* text) {
  // The callback returns a byte and not an int32, so Forward does not fit. A missing callback
  // gives -1 and a refused code -2, which lets the caller tell the two apart.
  auto* cb = Lookup<uint8_t, int32_t, int32_t, char*>("cbIT_GetText");
  if (!cb) return -1;
  return cb(kind, code, text) ? 0 : -2;
}

// A name record: two texts of 256 characters one after the other, copied out to the caller's
// two buffers only when the module answered 0.
struct NameRecord {
  // The module gets the address of the whole record and writes both texts through it, so the order
  // and size of the two arrays are part of the agreement: the second starts at byte 256. Zero
  // filling leaves an empty text where the module writes none.
  char first[kNameTextSize] = {};
  char second[kNameTextSize] = {};
};
void CopyNames(const NameRecord& rec, char* first, char* second) {
  // 255 bytes are copied whatever the length of the text, and byte 255 is set to NUL. Each buffer
  // given therefore needs the full 256 bytes, even for a short name; either pointer may be null
  // when that text is not wanted.
  if (first) {
    std::memcpy(first, rec.first, kNameTextSize - 1);
    first[kNameTextSize - 1] = 0;
  }
  if (second) {
    std::memcpy(second, rec.second, kNameTextSize - 1);
    second[kNameTextSize - 1] = 0;
  }
}

void CopyBounded(char* out, const std::string& text, size_t size) {
  // Copies the text and one NUL, leaving the rest of the buffer alone. With a size of 256, a text
  // of 300 bytes is cut to 255 and the NUL lands at index 255; an empty text writes only the NUL.
  if (!out || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

bool PartOpen() { return rPart.open != 0; }

}  // namespace

// Puts back level -1 as well, so the module has to announce its level again before the functions
// behind AtLevel answer.
void ResetIntermediateToolingState() { gState = ITState{}; }

extern "C" {

// ---- The program's side ---------------------------------------------------------------------

int32_t qvi_SetIntermediateToolingApiVersion(int32_t level) {
  // Takes any number without checking it. Whether the level is usable is decided later, each time
  // AtLevel is asked, so an unknown level is stored with a success answer.
  gState.level = level;
  return 0;
}
uint8_t qvi_UsingCurrentIntermediateToolingApi(void) { return AtLevel() ? 1 : 0; }

int32_t qvi_IntermediateToolingOption(int32_t option) {
  if (!AtLevel()) return -1;
  // The option number is handed on unread; its meaning belongs to the module. The program itself
  // sends 1 to launch, 91 after a change of the user folder, and 93 and 94 to ask about the
  // machine.
  return Forward<int32_t>("cbIntermediateToolingOption", option);
}
int32_t qvi_LaunchIntermediateTooling(void) { return qvi_IntermediateToolingOption(1); }
// Only an answer of exactly 1 counts as yes. The -1 for a wrong level or a missing callback
// therefore reads as no, and so does any other number from the module.
uint8_t qvi_DoesMachineUseToolblocks(void) { return qvi_IntermediateToolingOption(93) == 1 ? 1 : 0; }
uint8_t qvi_DoesMachineUseFixtures(void) { return qvi_IntermediateToolingOption(94) == 1 ? 1 : 0; }
// Fixtures are asked about only when the answer for tool blocks was no, so the module gets one or
// two calls.
uint8_t qvi_DoesMachineUseIT(void) { return qvi_DoesMachineUseToolblocks() || qvi_DoesMachineUseFixtures() ? 1 : 0; }

uint8_t qvi_DoesToolStationUseIT(int32_t group, int32_t station) {
  if (!AtLevel()) return 0;
  auto* cb = Lookup<uint8_t, int32_t, int32_t>("cbDoesToolStationUseIT");
  // This callback answers a byte, and a missing one means no. Unlike the int32 functions, this one
  // gives the caller no way to see that nothing was registered.
  return cb && cb(group, station) ? 1 : 0;
}
// The group as a whole is asked about through station 0.
uint8_t qvi_DoesToolGroupUseIT(int32_t group) { return qvi_DoesToolStationUseIT(group, 0); }

int32_t qvi_IntermediateToolingPartSetup(uint8_t flag) {
  // Needs an open part besides the right level; without either the module is not called.
  if (!AtLevel() || !PartOpen()) return -1;
  return Forward<uint8_t>("cbIntermediateToolingPartSetup", flag);
}
int32_t qvi_ITRefreshImage(void) {
  // The same two conditions as for the part set-up. The quick-view setter calls this and ignores
  // the answer, so a refusal here does no harm there.
  if (!AtLevel() || !PartOpen()) return -1;
  auto* cb = Lookup<int32_t>("cbITRefreshImage");
  return cb ? cb() : -1;
}
int32_t qvi_GetITFolder(char* folder) {
  if (!AtLevel() || !folder) return -1;
  auto* cb = Lookup<int32_t, char*>("cbGetITFolder");
  if (!cb) return -1;
  // The module writes into a buffer of the caller's size; what it writes past it is not passed on.
  char buffer[kFolderSize + 1] = {};
  const int32_t result = cb(buffer);
  buffer[kFolderSize - 1] = 0;
  // The text is copied out whatever the callback answered. A caller that wants to keep its old
  // folder on an error has to look at the result and hold its own copy.
  CopyBounded(folder, buffer, kFolderSize);
  return result;
}
int32_t qvi_RefreshTlIT(void) {
  if (!AtLevel()) return -1;
  // Goes to the program's own tool dialog and not to a module callback. The dialog's nonzero
  // answer becomes 0 here, and its 0 becomes -1.
  return SendToolDialogMessage(kToolDlgIsOpen, 0, nullptr) != 0 ? 0 : -1;
}

int32_t qvi_GetIntermediateToolingPrefQuickView(uint8_t* on) {
  if (!AtLevel() || !on) return -1;
  *on = gState.quickView;
  return 0;
}
int32_t qvi_SetIntermediateToolingPrefQuickView(int32_t on) {
  if (!AtLevel()) return -1;
  // Only the low byte is kept, and it is not reduced to 0 or 1: 2 stays 2, while 256 becomes 0.
  gState.quickView = uint8_t(on & 0xFF);
  // The preference is stored before the refresh, so a module that asks for it while redrawing sees
  // the new value. With no part open nothing is redrawn, yet the setting stands and the answer is
  // still 0.
  qvi_ITRefreshImage();
  return 0;
}
int32_t qvi_GetIntermediateToolingPrefUserFolder(uint8_t* use, char* folder) {
  if (!AtLevel()) return -1;
  // Either pointer may be null, which leaves that half out. The folder text is given even when the
  // use flag is 0, so the flag has to be read along with it.
  if (use) *use = gState.useUserFolder;
  CopyBounded(folder, gState.userFolder, kFolderSize);
  return 0;
}
int32_t qvi_SetIntermediateToolingPrefUserFolder(uint8_t use, const char* folder, uint8_t notify) {
  if (!AtLevel()) return -1;
  bool stored = false;
  if (folder) {
    // The scan stops at 1023 characters, which is enough to know that a text is too long. Empty
    // and overlong folders are not stored, and the folder kept from before stays.
    const size_t n = strnlen(folder, kMaxFolderChars + 1);
    if (n >= 1 && n <= kMaxFolderChars) {
      gState.userFolder.assign(folder, n);
      stored = true;
    }
  }
  // The flag can be 1 only when this same call brought a usable folder. Asking for use with an
  // empty or null folder turns the flag off, although an older folder is still kept, and the
  // function answers 0 all the same.
  gState.useUserFolder = use && stored ? 1 : 0;
  // Sent after both the folder and the flag are stored, so a module that asks back from inside the
  // callback gets the new pair.
  if (notify) qvi_IntermediateToolingOption(91);
  return 0;
}
// Reading does not clear the flag. It changes only through its setter or a reset, so whoever has
// done the work must set it to 0.
uint8_t qvi_GetAllBlocksDirty(void) { return gState.allBlocksDirty; }
uint8_t qvi_GetAllFixturesDirty(void) { return gState.allFixturesDirty; }
int32_t qvi_SetAllBlocksDirty(int32_t dirty) {
  // Cut to the low byte like the quick-view preference, so 256 would count as not dirty.
  gState.allBlocksDirty = uint8_t(dirty & 0xFF);
  return 0;
}
int32_t qvi_SetAllFixturesDirty(int32_t dirty) {
  gState.allFixturesDirty = uint8_t(dirty & 0xFF);
  return 0;
}

int32_t qvi_SetToolITCSName(int32_t tool, const char* name) {
  // The status is checked before the tool is fetched, and only status 2 is accepted.
  if (!AtLevel() || !name || GetToolStatus(tool) != 2) return -1;
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return -1;
  std::wstring wide;
  // The conversion fills a local text, and a name that cannot be converted ends here with the
  // tool's old name still in place.
  if (!QVTools::ToolTextFromUtf8(name, std::strlen(name), wide)) return -1;
  t->SetITCSName(wide);
  return 0;
}

// The module's views zoom to what it selects; this takes the view back to where the user had it.
int32_t qvi_UnZoomSel(void) {
  UnZoomSelection();
  return 0;
}

int32_t qvi_GetMachHolderAttachName(int32_t number, char* text) {
  // This and the other machine-tree queries below read the program's own tree, so they need
  // neither an API level nor a registered callback. They fail only on a null buffer; an empty name
  // is still a success, and the caller has to test the text. The buffer should hold 256 bytes.
  if (!text) return -1;
  CopyBounded(text, MachTree::HolderAttachName(number), kNodeNameSize);
  return 0;
}
int32_t qvi_GetMachPartCSName(int32_t number, char* text) {
  if (!text) return -1;
  CopyBounded(text, MachTree::PartNodeName(number), kNodeNameSize);
  return 0;
}
int32_t qvi_GetMachPartCSUserName(int32_t number, char* text) {
  if (!text) return -1;
  CopyBounded(text, MachTree::PartNodeUserName(number), kNodeNameSize);
  return 0;
}
int32_t qvi_GetMachToolName(int32_t number, char* text) {
  if (!text) return -1;
  CopyBounded(text, MachTree::ToolNodeName(number), kNodeNameSize);
  return 0;
}
int32_t qvi_GetMachToolPosName(int32_t group, int32_t position, char* text) {
  if (!text) return -1;
  // A tool position is found by two numbers, the group and the position inside it, where the other
  // names in this row need one.
  CopyBounded(text, MachTree::ToolPosName(group, position), kNodeNameSize);
  return 0;
}
int32_t qvi_GetMachToolTouchOffName(int32_t number, char* text) {
  if (!text) return -1;
  CopyBounded(text, MachTree::TouchOffName(number), kNodeNameSize);
  return 0;
}

// ---- Texts of the catalogue -------------------------------------------------------------------

int32_t qvit_GetBlockTypeText(int32_t code, char* text) { return TextQuery(1, code, text); }
int32_t qvit_GetShankSizeText(int32_t code, char* text) { return TextQuery(2, code, text); }
int32_t qvit_GetFixtureTypeText(int32_t code, char* text) { return TextQuery(3, code, text); }
int32_t qvit_IsShankSizeValid(int32_t code, uint8_t* valid) {
  auto* cb = Lookup<uint8_t, int32_t, int32_t, char*>("cbIT_GetText");
  if (!cb) return -1;
  // Uses the shank-size list with a null text, so the module must accept a null there and only
  // judge the code.
  const uint8_t answer = cb(2, code, nullptr);
  // The answer and the result are kept apart: an unknown code gives result 0 with *valid at 0,
  // where qvit_GetShankSizeText would answer -2. The result is -1 only when no callback is
  // registered.
  if (valid) *valid = answer;
  return 0;
}

// ---- The current fixture or block: a name record --------------------------------------------

int32_t qvit_Setup_Node_GetFixture(int32_t node, void* unused, char* first, char* second) {
  (void)unused;  // part of the interface; the module names the fixture by the node alone
  NameRecord rec;
  // The set-up callbacks take key, action, buffer, number and output pointer in that order. Action
  // 204 asks for the current fixture, and the record's address travels in the buffer position.
  const int32_t result = Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(204),
                                                                             static_cast<void*>(&rec), intptr_t(0),
                                                                             static_cast<void*>(nullptr));
  // On any other answer the caller's two buffers keep what they held, even if the module had
  // already written into the record.
  if (result == 0) CopyNames(rec, first, second);
  return result;
}
int32_t qvit_Setup_Part_GetFixture(int32_t index, void* out, char* first, char* second) {
  NameRecord rec;
  // Differs from the node form in its last argument: the caller's out pointer is handed to the
  // module, which may fill it even when the answer is not 0 and no names are copied.
  const int32_t result = Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Part_Fixture", index, int32_t(204),
                                                                             static_cast<void*>(&rec), intptr_t(0), out);
  if (result == 0) CopyNames(rec, first, second);
  return result;
}
int32_t qvit_Setup_Station_GetBlock(int32_t group, int32_t station, char* first, char* second) {
  NameRecord rec;
  // A station is named by group and station, so this callback has one key more than the node, part
  // and tool ones, and the action moves to third place. For blocks the current item is asked for
  // with 103.
  const int32_t result = Forward<int32_t, int32_t, int32_t, void*, intptr_t, void*>(
      "cbIT_Setup_Station_Block", group, station, int32_t(103), static_cast<void*>(&rec), intptr_t(0),
      static_cast<void*>(nullptr));
  if (result == 0) CopyNames(rec, first, second);
  return result;
}
int32_t qvit_Setup_Tool_GetBlock(int32_t tool, char* first, char* second) {
  NameRecord rec;
  // Same action as for a station, but with the tool number as the only key.
  const int32_t result = Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Tool_Block", tool, int32_t(103),
                                                                             static_cast<void*>(&rec), intptr_t(0),
                                                                             static_cast<void*>(nullptr));
  if (result == 0) CopyNames(rec, first, second);
  return result;
}

// ---- The forwarders: blocks, machine information, set-up ------------------------------------

int32_t qvit_Blocks_EditBlock(int32_t action, void* item, intptr_t value) {
  // The general form takes the action from the caller; the add and delete forms below fix it to 1
  // and 2 on the same callback. The item pointer and the value are passed through unread, so a
  // null item is for the module to handle.
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditBlock", action, item, value);
}
int32_t qvit_Blocks_AddNewBlock(void* item, intptr_t value) {
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditBlock", int32_t(1), item, value);
}
int32_t qvit_Blocks_DeleteBlock(void* item, intptr_t value) {
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditBlock", int32_t(2), item, value);
}
int32_t qvit_Blocks_EditMake(int32_t action, void* item, intptr_t value) {
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditMake", action, item, value);
}
int32_t qvit_Blocks_AddNewMake(void* item) {
  // Adding and deleting a make have no use for the value, so 0 fills its place in the shared
  // signature.
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditMake", int32_t(1), item, intptr_t(0));
}
int32_t qvit_Blocks_DeleteMake(void* item) {
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditMake", int32_t(2), item, intptr_t(0));
}
int32_t qvit_Blocks_RenameMake(void* item, intptr_t value) {
  // Action 3 exists as a named form for makes only, and here the value is passed on instead of
  // being 0.
  return Forward<int32_t, void*, intptr_t>("cbIT_Blocks_EditMake", int32_t(3), item, value);
}
int32_t qvit_Blocks_EditShank(int32_t action, void* item, intptr_t value, int32_t code) {
  // Shank sizes and types carry a code as a fourth argument. Their callbacks therefore have a
  // different type from the block and make ones, and the template arguments must include the extra
  // int32_t.
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditShank", action, item, value, code);
}
int32_t qvit_Blocks_AddNewShankSize(void* item, intptr_t value, int32_t code) {
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditShank", int32_t(1), item, value, code);
}
int32_t qvit_Blocks_DeleteShankSize(void* item, intptr_t value, int32_t code) {
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditShank", int32_t(2), item, value, code);
}
int32_t qvit_Blocks_EditType(int32_t action, void* item, intptr_t value, int32_t code) {
  // Same argument list as the shank callback under another name, with 1 for add and 2 for delete
  // again.
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditType", action, item, value, code);
}
int32_t qvit_Blocks_AddNewType(void* item, intptr_t value, int32_t code) {
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditType", int32_t(1), item, value, code);
}
int32_t qvit_Blocks_DeleteType(void* item, intptr_t value, int32_t code) {
  return Forward<int32_t, void*, intptr_t, int32_t>("cbIT_Blocks_EditType", int32_t(2), item, value, code);
}
int32_t qvit_Blocks_GetNumMakes(void* out, uint8_t flag) {
  // What the callback returns is its status; anything it writes through out goes directly to the
  // caller.
  return Forward<void*, uint8_t>("cbIT_Blocks_GetNumMakes", out, flag);
}
int32_t qvit_Blocks_GetMakeName(int32_t index, void* out) {
  return Forward<int32_t, void*>("cbIT_Blocks_GetMakeName", index, out);
}
int32_t qvit_Blocks_GetNumBlocks(void* make, void* out) {
  return Forward<void*, void*>("cbIT_Blocks_GetNumBlocks", make, out);
}
int32_t qvit_Blocks_GetName(void* make, int32_t index, void* out) {
  // The make comes before the index here, while qvit_Blocks_GetMakeName starts with the index.
  // Swapping the two would still compile in places where a void* is expected from a literal 0.
  return Forward<void*, int32_t, void*>("cbIT_Blocks_GetName", make, index, out);
}
int32_t qvit_Blocks_GetInfo(void* make, void* block, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // The full form hands on the index and all four slots as given, for fields that need an index or
  // more than one value. The I, B, D and S forms after it cover the plain case.
  return Forward<void*, void*, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Blocks_GetInfo", make, block, field, index, i, b, d, s);
}
int32_t qvit_Blocks_GetInfoI(void* make, void* block, int32_t field, int32_t* value) {
  // The value pointer's type alone selects the slot, so the I, B, D and S forms have the same body
  // and differ in their parameter.
  return ForwardTyped("cbIT_Blocks_GetInfo", InSlot(value), make, block, field);
}
int32_t qvit_Blocks_GetInfoB(void* make, void* block, int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Blocks_GetInfo", InSlot(value), make, block, field);
}
int32_t qvit_Blocks_GetInfoD(void* make, void* block, int32_t field, double* value) {
  return ForwardTyped("cbIT_Blocks_GetInfo", InSlot(value), make, block, field);
}
int32_t qvit_Blocks_GetInfoS(void* make, void* block, int32_t field, char* value) {
  return ForwardTyped("cbIT_Blocks_GetInfo", InSlot(value), make, block, field);
}
int32_t qvit_Blocks_SetInfo(void* make, void* block, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<void*, void*, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Blocks_SetInfo", make, block, field, index, i, b, d, s);
}
int32_t qvit_Blocks_SetInfoI(void* make, void* block, int32_t field, int32_t value) {
  // The slots take pointers, so a value passed by copy needs an address. The local lives only
  // until the call returns: the module has to take the value during the call, and anything it
  // writes back is lost.
  int32_t temp = value;
  return ForwardTyped("cbIT_Blocks_SetInfo", InSlot(&temp), make, block, field);
}
int32_t qvit_Blocks_SetInfoB(void* make, void* block, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Blocks_SetInfo", InSlot(&temp), make, block, field);
}
int32_t qvit_Blocks_SetInfoD(void* make, void* block, int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Blocks_SetInfo", InSlot(&temp), make, block, field);
}
int32_t qvit_Blocks_SetInfoS(void* make, void* block, int32_t field, const char* value) {
  // The caller's text is passed without a copy and without a length, so it must end with a NUL and
  // stay alive during the call.
  return ForwardTyped("cbIT_Blocks_SetInfo", InSlot(value), make, block, field);
}
int32_t qvit_Blocks_GetListTypes(void* make, void* block, int32_t* list, int32_t count) {
  // Lists go through the ordinary info callback: field 18 with the count in the index position and
  // the array in the int slot. For ten entries the call is cb(make, block, 18, 10, list, null,
  // null, null). ForwardTyped cannot be used, as it would put -1 where the count belongs.
  return Forward<void*, void*, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Blocks_GetInfo", make, block, int32_t(18), count, list, kNoB, kNoD, kNoS);
}
int32_t qvit_Blocks_GetListShankSizes(void* make, void* block, int32_t* list, int32_t count) {
  // The same shape with field 22 for shank sizes.
  return Forward<void*, void*, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Blocks_GetInfo", make, block, int32_t(22), count, list, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetInfo(int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // Machine fields have no key in front, so the field number is the first argument.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetInfo", field, index, i, b, d, s);
}
int32_t qvit_Machine_GetInfoI(int32_t field, int32_t* value) {
  return ForwardTyped("cbIT_Machine_GetInfo", InSlot(value), field);
}
int32_t qvit_Machine_GetInfoB(int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Machine_GetInfo", InSlot(value), field);
}
int32_t qvit_Machine_GetInfoD(int32_t field, double* value) {
  return ForwardTyped("cbIT_Machine_GetInfo", InSlot(value), field);
}
int32_t qvit_Machine_GetInfoS(int32_t field, char* value) {
  return ForwardTyped("cbIT_Machine_GetInfo", InSlot(value), field);
}
int32_t qvit_Machine_SetInfo(int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetInfo", field, index, i, b, d, s);
}
int32_t qvit_Machine_SetInfoI(int32_t field, int32_t value) {
  int32_t temp = value;
  // With the field as the only key, the call becomes cb(field, -1, value, null, null, null).
  return ForwardTyped("cbIT_Machine_SetInfo", InSlot(&temp), field);
}
int32_t qvit_Machine_SetInfoB(int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Machine_SetInfo", InSlot(&temp), field);
}
int32_t qvit_Machine_SetInfoD(int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Machine_SetInfo", InSlot(&temp), field);
}
int32_t qvit_Machine_SetInfoS(int32_t field, const char* value) {
  return ForwardTyped("cbIT_Machine_SetInfo", InSlot(value), field);
}
int32_t qvit_Machine_GetToolGroupInfo(int32_t group, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // One key, the group, stands before the field. The typed forms have to pass group and field in
  // this order, since both are int32_t and the compiler would not notice a swap.
  return Forward<int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetToolGroupInfo", group, field, index, i, b, d, s);
}
int32_t qvit_Machine_GetToolGroupInfoI(int32_t group, int32_t field, int32_t* value) {
  return ForwardTyped("cbIT_Machine_GetToolGroupInfo", InSlot(value), group, field);
}
int32_t qvit_Machine_GetToolGroupInfoB(int32_t group, int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Machine_GetToolGroupInfo", InSlot(value), group, field);
}
int32_t qvit_Machine_GetToolGroupInfoD(int32_t group, int32_t field, double* value) {
  return ForwardTyped("cbIT_Machine_GetToolGroupInfo", InSlot(value), group, field);
}
int32_t qvit_Machine_GetToolGroupInfoS(int32_t group, int32_t field, char* value) {
  return ForwardTyped("cbIT_Machine_GetToolGroupInfo", InSlot(value), group, field);
}
int32_t qvit_Machine_SetToolGroupInfo(int32_t group, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetToolGroupInfo", group, field, index, i, b, d, s);
}
int32_t qvit_Machine_SetToolGroupInfoI(int32_t group, int32_t field, int32_t value) {
  int32_t temp = value;
  return ForwardTyped("cbIT_Machine_SetToolGroupInfo", InSlot(&temp), group, field);
}
int32_t qvit_Machine_SetToolGroupInfoB(int32_t group, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Machine_SetToolGroupInfo", InSlot(&temp), group, field);
}
int32_t qvit_Machine_SetToolGroupInfoD(int32_t group, int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Machine_SetToolGroupInfo", InSlot(&temp), group, field);
}
int32_t qvit_Machine_SetToolGroupInfoS(int32_t group, int32_t field, const char* value) {
  return ForwardTyped("cbIT_Machine_SetToolGroupInfo", InSlot(value), group, field);
}
int32_t qvit_Machine_GetStationInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // Group, station, field and index are four int32_t in a row, so their order is held only by
  // convention between this code and the module.
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetStationInfo", group, station, field, index, i, b, d, s);
}
int32_t qvit_Machine_GetStationInfoI(int32_t group, int32_t station, int32_t field, int32_t* value) {
  return ForwardTyped("cbIT_Machine_GetStationInfo", InSlot(value), group, station, field);
}
int32_t qvit_Machine_GetStationInfoB(int32_t group, int32_t station, int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Machine_GetStationInfo", InSlot(value), group, station, field);
}
int32_t qvit_Machine_GetStationInfoD(int32_t group, int32_t station, int32_t field, double* value) {
  return ForwardTyped("cbIT_Machine_GetStationInfo", InSlot(value), group, station, field);
}
int32_t qvit_Machine_GetStationInfoS(int32_t group, int32_t station, int32_t field, char* value) {
  return ForwardTyped("cbIT_Machine_GetStationInfo", InSlot(value), group, station, field);
}
int32_t qvit_Machine_SetStationInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetStationInfo", group, station, field, index, i, b, d, s);
}
int32_t qvit_Machine_SetStationInfoI(int32_t group, int32_t station, int32_t field, int32_t value) {
  int32_t temp = value;
  return ForwardTyped("cbIT_Machine_SetStationInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Machine_SetStationInfoB(int32_t group, int32_t station, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Machine_SetStationInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Machine_SetStationInfoD(int32_t group, int32_t station, int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Machine_SetStationInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Machine_SetStationInfoS(int32_t group, int32_t station, int32_t field, const char* value) {
  return ForwardTyped("cbIT_Machine_SetStationInfo", InSlot(value), group, station, field);
}
int32_t qvit_Machine_GetStationListTypes(int32_t group, int32_t station, int32_t* list, int32_t count) {
  // Works like the block lists, with the count in the index position, but field numbers belong to
  // each callback: types are 6 here and 18 for a block.
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetStationInfo", group, station, int32_t(6), count, list, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetStationListShanks(int32_t group, int32_t station, int32_t* list, int32_t count) {
  // Field 11 lists the shanks of a station, against 22 for a block.
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetStationInfo", group, station, int32_t(11), count, list, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetStationListCustomSubPos(int32_t group, int32_t station, int32_t* list, int32_t count) {
  // Field 22 again, yet on the station callback it stands for the custom sub-positions and not for
  // shank sizes. The numbers cannot be moved from one callback to another.
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetStationInfo", group, station, int32_t(22), count, list, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetAttachNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s) {
  // The attach node callbacks have no index parameter: the slots follow the field directly, six
  // arguments in all.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetAttachNodeInfo", node, field, i, b, d, s);
}
int32_t qvit_Machine_GetAttachNodeInfoI(int32_t node, int32_t field, int32_t* value) {
  // Forward is called with the slots written out, because ForwardTyped would insert -1 after the
  // field and shift the four pointers by one place.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetAttachNodeInfo", node, field, value, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetAttachNodeInfoB(int32_t node, int32_t field, uint8_t* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetAttachNodeInfo", node, field, kNoI, value, kNoD, kNoS);
}
int32_t qvit_Machine_GetAttachNodeInfoD(int32_t node, int32_t field, double* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetAttachNodeInfo", node, field, kNoI, kNoB, value, kNoS);
}
int32_t qvit_Machine_GetAttachNodeInfoS(int32_t node, int32_t field, char* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetAttachNodeInfo", node, field, kNoI, kNoB, kNoD, value);
}
int32_t qvit_Machine_SetAttachNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetAttachNodeInfo", node, field, i, b, d, s);
}
int32_t qvit_Machine_SetAttachNodeInfoI(int32_t node, int32_t field, int32_t value) {
  // The address of the local goes in the int slot; as with the other setters it is valid only
  // during the call.
  int32_t temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetAttachNodeInfo", node, field, &temp, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_SetAttachNodeInfoB(int32_t node, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetAttachNodeInfo", node, field, kNoI, &temp, kNoD, kNoS);
}
int32_t qvit_Machine_SetAttachNodeInfoD(int32_t node, int32_t field, double value) {
  double temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetAttachNodeInfo", node, field, kNoI, kNoB, &temp, kNoS);
}
int32_t qvit_Machine_SetAttachNodeInfoS(int32_t node, int32_t field, const char* value) {
  // The const is dropped by hand, since this call does not pass through the InSlot overload that
  // does it elsewhere.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetAttachNodeInfo", node, field, kNoI, kNoB, kNoD, const_cast<char*>(value));
}
int32_t qvit_Machine_GetFixtureNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s) {
  // Fixture nodes use the same six arguments as attach nodes, without an index, under a callback
  // name of their own.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetFixtureNodeInfo", node, field, i, b, d, s);
}
int32_t qvit_Machine_GetFixtureNodeInfoI(int32_t node, int32_t field, int32_t* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetFixtureNodeInfo", node, field, value, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_GetFixtureNodeInfoB(int32_t node, int32_t field, uint8_t* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetFixtureNodeInfo", node, field, kNoI, value, kNoD, kNoS);
}
int32_t qvit_Machine_GetFixtureNodeInfoD(int32_t node, int32_t field, double* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetFixtureNodeInfo", node, field, kNoI, kNoB, value, kNoS);
}
int32_t qvit_Machine_GetFixtureNodeInfoS(int32_t node, int32_t field, char* value) {
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_GetFixtureNodeInfo", node, field, kNoI, kNoB, kNoD, value);
}
int32_t qvit_Machine_SetFixtureNodeInfo(int32_t node, int32_t field, int32_t* i, uint8_t* b, double* d, char* s) {
  // All four slots come from the caller, who may leave the ones the field does not use at null.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetFixtureNodeInfo", node, field, i, b, d, s);
}
int32_t qvit_Machine_SetFixtureNodeInfoI(int32_t node, int32_t field, int32_t value) {
  int32_t temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetFixtureNodeInfo", node, field, &temp, kNoB, kNoD, kNoS);
}
int32_t qvit_Machine_SetFixtureNodeInfoB(int32_t node, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetFixtureNodeInfo", node, field, kNoI, &temp, kNoD, kNoS);
}
int32_t qvit_Machine_SetFixtureNodeInfoD(int32_t node, int32_t field, double value) {
  double temp = value;
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetFixtureNodeInfo", node, field, kNoI, kNoB, &temp, kNoS);
}
int32_t qvit_Machine_SetFixtureNodeInfoS(int32_t node, int32_t field, const char* value) {
  // Like the attach node form, the text goes in the last slot and the three before it stay empty.
  return Forward<int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Machine_SetFixtureNodeInfo", node, field, kNoI, kNoB, kNoD, const_cast<char*>(value));
}
int32_t qvit_Setup_Node_GetListMatchingFixtures(int32_t node, int32_t* list, int32_t count, void* out) {
  // Actions 201 to 206 share this callback and give the buffer and number positions different
  // meanings. For 201 they are the list and its count, and out is handed on as the last argument.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(201), static_cast<void*>(list), intptr_t(count), out);
}
int32_t qvit_Setup_Node_GetMatchingFixture(int32_t node, int32_t index, void* out) {
  // Here the result pointer travels in the buffer position and the index in the number position,
  // while the last argument stays null. In the list and count actions out is the last one instead.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(202), out, intptr_t(index), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Node_GetNumFixtures(int32_t node, void* out) {
  // Asking for the count needs no buffer, so null and 0 fill those places.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(203), static_cast<void*>(nullptr), intptr_t(0), out);
}
int32_t qvit_Setup_Node_AddFixture(int32_t node, intptr_t fixture) {
  // The fixture is an intptr_t in the number position, not a pointer in the buffer position; it is
  // passed on unread.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(205), static_cast<void*>(nullptr), fixture, static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Node_RemoveFixture(int32_t node, intptr_t fixture) {
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", node, int32_t(206), static_cast<void*>(nullptr), fixture, static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Node_RemoveAllFixtures(void) {
  // Removal of everything is the ordinary remove action 206 with -1 for both the node and the
  // fixture, so qvit_Setup_Node_RemoveFixture(-1, -1) makes the same call.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Node_Fixture", int32_t(-1), int32_t(206), static_cast<void*>(nullptr), intptr_t(-1), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Part_GetNumFixtures(void* out) {
  // The count is asked for with index 0, since no single fixture is meant.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Part_Fixture", int32_t(0), int32_t(203), static_cast<void*>(nullptr), intptr_t(0), out);
}
int32_t qvit_Setup_Part_RemoveFixture(int32_t index) {
  // The fixture is picked by its index, and the number position holds -1. An index of -1 gives
  // exactly the call of the remove-all form below, so a failed search result must not be passed in
  // here.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Part_Fixture", index, int32_t(206), static_cast<void*>(nullptr), intptr_t(-1), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Part_RemoveAllFixtures(void) {
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Part_Fixture", int32_t(-1), int32_t(206), static_cast<void*>(nullptr), intptr_t(-1), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Station_GetListMatchingBlocks(int32_t group, int32_t station, int32_t* list, int32_t count, void* out) {
  // Block actions run from 101 to 105 in the same order of use as for fixtures: list, one by
  // index, current, set, remove. Group and station come before the action.
  return Forward<int32_t, int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Station_Block", group, station, int32_t(101), static_cast<void*>(list), intptr_t(count), out);
}
int32_t qvit_Setup_Station_GetMatchingBlock(int32_t group, int32_t station, int32_t index, void* out) {
  return Forward<int32_t, int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Station_Block", group, station, int32_t(102), out, intptr_t(index), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Station_SetBlock(int32_t group, int32_t station, intptr_t block) {
  // Set takes the block in the number position and replaces the add action that fixtures have.
  return Forward<int32_t, int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Station_Block", group, station, int32_t(104), static_cast<void*>(nullptr), block, static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Station_RemoveBlock(int32_t group, int32_t station) {
  // Only the station is named; -1 stands where a block would be, and no buffer or output is given.
  return Forward<int32_t, int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Station_Block", group, station, int32_t(105), static_cast<void*>(nullptr), intptr_t(-1), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Station_GetInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // Takes the same arguments as qvit_Machine_GetStationInfo but calls another callback, so the two
  // families can give the same field number different meanings.
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Setup_Station_GetInfo", group, station, field, index, i, b, d, s);
}
int32_t qvit_Setup_Station_GetInfoI(int32_t group, int32_t station, int32_t field, int32_t* value) {
  return ForwardTyped("cbIT_Setup_Station_GetInfo", InSlot(value), group, station, field);
}
int32_t qvit_Setup_Station_GetInfoB(int32_t group, int32_t station, int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Setup_Station_GetInfo", InSlot(value), group, station, field);
}
int32_t qvit_Setup_Station_GetInfoD(int32_t group, int32_t station, int32_t field, double* value) {
  return ForwardTyped("cbIT_Setup_Station_GetInfo", InSlot(value), group, station, field);
}
int32_t qvit_Setup_Station_GetInfoS(int32_t group, int32_t station, int32_t field, char* value) {
  return ForwardTyped("cbIT_Setup_Station_GetInfo", InSlot(value), group, station, field);
}
int32_t qvit_Setup_Station_SetInfo(int32_t group, int32_t station, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  return Forward<int32_t, int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Setup_Station_SetInfo", group, station, field, index, i, b, d, s);
}
int32_t qvit_Setup_Station_SetInfoI(int32_t group, int32_t station, int32_t field, int32_t value) {
  int32_t temp = value;
  // Becomes cb(group, station, field, -1, value, null, null, null), the same layout the machine's
  // station setter sends to its own callback.
  return ForwardTyped("cbIT_Setup_Station_SetInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Setup_Station_SetInfoB(int32_t group, int32_t station, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Setup_Station_SetInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Setup_Station_SetInfoD(int32_t group, int32_t station, int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Setup_Station_SetInfo", InSlot(&temp), group, station, field);
}
int32_t qvit_Setup_Station_SetInfoS(int32_t group, int32_t station, int32_t field, const char* value) {
  return ForwardTyped("cbIT_Setup_Station_SetInfo", InSlot(value), group, station, field);
}
int32_t qvit_Setup_Tool_GetListMatchingBlocks(int32_t tool, int32_t* list, int32_t count, void* out) {
  // The tool callback uses the station's action numbers with one key instead of two. Calling it
  // with the station's argument list would put the action in the wrong place.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Tool_Block", tool, int32_t(101), static_cast<void*>(list), intptr_t(count), out);
}
int32_t qvit_Setup_Tool_GetMatchingBlock(int32_t tool, int32_t index, void* out) {
  // As for a station, the index goes in the number position and the result comes back through the
  // buffer position.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Tool_Block", tool, int32_t(102), out, intptr_t(index), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Tool_SetBlock(int32_t tool, intptr_t block) {
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Tool_Block", tool, int32_t(104), static_cast<void*>(nullptr), block, static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Tool_RemoveBlock(int32_t tool) {
  // The number position holds -1 as in the station form, so the module goes by the tool alone.
  return Forward<int32_t, int32_t, void*, intptr_t, void*>("cbIT_Setup_Tool_Block", tool, int32_t(105), static_cast<void*>(nullptr), intptr_t(-1), static_cast<void*>(nullptr));
}
int32_t qvit_Setup_Tool_GetInfo(int32_t tool, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // The tool number is passed on without asking for its status or whether it exists, unlike in
  // qvi_SetToolITCSName; judging it is left to the module.
  return Forward<int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Setup_Tool_GetInfo", tool, field, index, i, b, d, s);
}
int32_t qvit_Setup_Tool_GetInfoI(int32_t tool, int32_t field, int32_t* value) {
  return ForwardTyped("cbIT_Setup_Tool_GetInfo", InSlot(value), tool, field);
}
int32_t qvit_Setup_Tool_GetInfoB(int32_t tool, int32_t field, uint8_t* value) {
  return ForwardTyped("cbIT_Setup_Tool_GetInfo", InSlot(value), tool, field);
}
int32_t qvit_Setup_Tool_GetInfoD(int32_t tool, int32_t field, double* value) {
  return ForwardTyped("cbIT_Setup_Tool_GetInfo", InSlot(value), tool, field);
}
int32_t qvit_Setup_Tool_GetInfoS(int32_t tool, int32_t field, char* value) {
  return ForwardTyped("cbIT_Setup_Tool_GetInfo", InSlot(value), tool, field);
}
int32_t qvit_Setup_Tool_SetInfo(int32_t tool, int32_t field, int32_t index, int32_t* i, uint8_t* b, double* d, char* s) {
  // Index and slots are the caller's own pointers here, so what the module writes through them
  // reaches the caller, which it does not with the by-value setters below.
  return Forward<int32_t, int32_t, int32_t, int32_t*, uint8_t*, double*, char*>("cbIT_Setup_Tool_SetInfo", tool, field, index, i, b, d, s);
}
int32_t qvit_Setup_Tool_SetInfoI(int32_t tool, int32_t field, int32_t value) {
  int32_t temp = value;
  return ForwardTyped("cbIT_Setup_Tool_SetInfo", InSlot(&temp), tool, field);
}
int32_t qvit_Setup_Tool_SetInfoB(int32_t tool, int32_t field, uint8_t value) {
  uint8_t temp = value;
  return ForwardTyped("cbIT_Setup_Tool_SetInfo", InSlot(&temp), tool, field);
}
int32_t qvit_Setup_Tool_SetInfoD(int32_t tool, int32_t field, double value) {
  double temp = value;
  return ForwardTyped("cbIT_Setup_Tool_SetInfo", InSlot(&temp), tool, field);
}
int32_t qvit_Setup_Tool_SetInfoS(int32_t tool, int32_t field, const char* value) {
  // The text needs no local copy because it is a pointer already; a null one leaves all four slots
  // empty and the call still goes out.
  return ForwardTyped("cbIT_Setup_Tool_SetInfo", InSlot(value), tool, field);
}

}  // extern "C"
