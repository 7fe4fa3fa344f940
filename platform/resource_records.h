#pragma once
// Byte codecs of the toolbox's user-interface resources: 'WIND', 'DLOG', 'DITL', 'CNTL',
// 'MENU', 'ALRT' and 'CURS'. The resource compiler writes records through the encoders and the
// window, dialog and menu managers read them through the decoders, so both sides agree byte
// for byte.
//
// Every multi-byte number is little-endian; a rectangle is four int16 in the order top, left,
// bottom, right; a counted string is a length byte and that many bytes (encoders store at most
// the first 255 bytes of a longer text). Decoders check every
// length and count against the bytes they are given: a short or inconsistent record gives
// badExtResource and leaves the output untouched, never a read past the end. Bytes after a
// complete record are ignored (the editor writes a 280-byte 'DLOG', the compiler 278).
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A record whose bytes do not form a valid record of its type.
enum : OSErr { badExtResource = -185 };

struct RecRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const RecRect&) const = default;
};

// 'WIND': 21 bytes plus the title.
struct WindRecord {
  RecRect bounds;          // content rectangle in global coordinates
  int16_t procID = 0;      // window definition id
  bool visible = false;
  bool goAway = false;
  int32_t refCon = 0;
  std::string title;       // at most 255 bytes are stored
};
constexpr size_t kWindRecordMinSize = 21;

// 'DLOG': always 278 bytes.
struct DlogRecord {
  RecRect bounds;
  int16_t procID = 0;
  bool visible = false;
  bool goAway = false;
  int32_t refCon = 0;
  int16_t itemsID = 0;     // the 'DITL' of the dialog
  std::string title;
};
constexpr size_t kDlogRecordSize = 278;

// Dialog item kinds as stored in 'DITL' (the disabled flag is added to the kind byte).
enum : uint8_t {
  userItem = 0,
  ctrlItem = 4,
  btnCtrl = 0,
  chkCtrl = 1,
  radCtrl = 2,
  resCtrl = 3,
  statText = 8,
  editText = 16,
  iconItem = 32,
  picItem = 64,
  itemDisable = 128,
};

struct DitlItem {
  uint32_t placeholder = 0;  // the 4 leading bytes: 0 when written, kept as read
  RecRect rect;
  uint8_t kind = userItem;   // includes itemDisable
  std::string data;          // item text, or the int16 resource id of an icon or picture (2 bytes)

  // The resource id of an icon, picture or resource-control item (0 when the data is not 2 bytes).
  int16_t ResourceID() const;
  static std::string IdData(int16_t id);
};

struct DitlRecord {
  std::vector<DitlItem> items;  // item 1 first
};
constexpr size_t kDitlMaxItems = 32768;  // the stored count minus one is an int16

// 'CNTL': always 320 bytes.
struct CntlRecord {
  RecRect rect;
  int16_t resID = 0;       // the control's resource id
  bool visible = false;
  int16_t max = 0;
  int16_t min = 0;
  int32_t procID = 16;     // the definition id at byte 36: the compiler's records are scroll bars
  std::string title;       // the compiler writes it empty
};
constexpr size_t kCntlRecordSize = 320;

// 'MENU': a 20-byte head, the title, the items, a closing 0 byte.
struct MenuItemRecord {
  std::string text;        // 1 to 255 bytes: an empty text would end the list
  uint8_t icon = 0;
  uint8_t key = 0;         // command key; hMenuCmd (27) for a hierarchical item
  uint8_t mark = 0;        // mark character; the submenu id for a hierarchical item
  uint8_t style = 0;
};
struct MenuRecord {
  int16_t menuID = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint64_t mdefValue = 0;      // what GetMdefProc gave for the definition; not meaningful when read
  int32_t enableFlags = -129;  // the compiler's constant: every bit but bit 7
  std::string title;
  std::vector<MenuItemRecord> items;
};
constexpr size_t kMenuRecordHeadSize = 20;
constexpr uint8_t kHierMenuKey = 27;  // key byte of an item that opens a submenu
constexpr uint8_t kCheckMarkChar = 18;

// 'ALRT': 12 bytes. Stages: four 4-bit fields, stage 1 in the low bits; in each, bit 3 makes
// item 2 (not item 1) the default, bit 2 shows the box, bits 0-1 give the number of beeps.
struct AlrtRecord {
  RecRect bounds;
  int16_t itemsID = 0;
  uint16_t stages = 0;
};
constexpr size_t kAlrtRecordSize = 12;

// 'CURS': 68 bytes; image and mask rows as stored (two bytes a row, leftmost pixel bit 7 of
// the first byte), then the hot spot (v, h).
struct CursRecord {
  uint8_t data[32] = {};
  uint8_t mask[32] = {};
  int16_t hotV = 0, hotH = 0;
};
constexpr size_t kCursRecordSize = 68;

// The managers that read these records from resources (GetMenu, GetNewCWindow, GetNewDialog,
// Alert, GetCursor) note the outcome of their last read here: noErr, resNotFound when the
// resource is missing, badExtResource when its bytes are damaged.
OSErr ResRecordError();
void SetResRecordError(OSErr err);

std::vector<uint8_t> EncodeWind(const WindRecord& r);
OSErr DecodeWind(const void* bytes, size_t size, WindRecord* out);

std::vector<uint8_t> EncodeDlog(const DlogRecord& r);
OSErr DecodeDlog(const void* bytes, size_t size, DlogRecord* out);

// Odd-length item data gets one filler byte. A list of more than kDitlMaxItems items cannot
// be encoded (empty result).
std::vector<uint8_t> EncodeDitl(const DitlRecord& r);
OSErr DecodeDitl(const void* bytes, size_t size, DitlRecord* out);

std::vector<uint8_t> EncodeCntl(const CntlRecord& r);
OSErr DecodeCntl(const void* bytes, size_t size, CntlRecord* out);

// Items with an empty text cannot be stored (the empty length ends the list): empty result.
std::vector<uint8_t> EncodeMenu(const MenuRecord& r);
OSErr DecodeMenu(const void* bytes, size_t size, MenuRecord* out);

std::vector<uint8_t> EncodeAlrt(const AlrtRecord& r);
OSErr DecodeAlrt(const void* bytes, size_t size, AlrtRecord* out);

// 'STR#': a 16-bit count, then each text as a counted string (at most its first 255 bytes).
std::vector<uint8_t> EncodeStrList(const std::vector<std::string>& items);

std::vector<uint8_t> EncodeCurs(const CursRecord& r);
OSErr DecodeCurs(const void* bytes, size_t size, CursRecord* out);
