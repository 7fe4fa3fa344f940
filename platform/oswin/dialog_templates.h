#pragma once
// Dialog templates of the native-window layer: resources of type 'NDLG', made by the program's
// resource compiler from a text form (resources/README.md) and read by CreateDialogParamA and
// DialogBoxParamA. The record, little-endian:
//
//   u16  version (1)
//   i16  width, height            the client size in pixels
//   u32  style                    the dialog window's styles (WS_VISIBLE shows it once made)
//   u16  caption length, then its bytes
//   u16  item count, then per item:
//        u16 class name length, then its bytes ("Static", "Button", "Edit", "SysListView32", ...)
//        i32 id
//        u16 text length, then its bytes
//        i16 left, top, right, bottom    in the dialog's client coordinates
//        u32 style                       WS_CHILD is added when the item is made
//
// Texts are at most 4,095 bytes each and a template holds at most 1,024 items.
#include "platform/oswin/oswin.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NativeDialogItem {
  std::string className;
  int32_t id = 0;
  std::string text;
  RECT rect{};
  DWORD style = 0;
};

struct NativeDialogTemplate {
  int32_t width = 0;
  int32_t height = 0;
  DWORD style = 0;
  std::string caption;
  std::vector<NativeDialogItem> items;
};

constexpr uint16_t kNativeDialogTemplateVersion = 1;
constexpr size_t kNativeDialogTextLimit = 4095;
constexpr size_t kNativeDialogItemLimit = 1024;

// False (with the reason) for a record that is cut short, of another version, or over a limit;
// nothing is read past `size`.
bool DecodeNativeDialogTemplate(const uint8_t* data, size_t size, NativeDialogTemplate* out, std::string* why);
std::vector<uint8_t> EncodeNativeDialogTemplate(const NativeDialogTemplate& t);
