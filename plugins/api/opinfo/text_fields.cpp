// The text fields of an operation: its comment, its two utility texts and the five named texts
// of mill records, in 8-bit text (code page 0) and in UTF-16.
#include "plugins/api/qv_plugin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/op_texts.h"
#include "document/operations.h"
#include "platform/codepage.h"
#include "plugins/api/api_machine_lists.h"
#include "plugins/api/opinfo/field_engine.h"

namespace opinfo {

namespace {

// Room a caller gives for the texts whose length it cannot ask: 255 characters and a NUL.
constexpr size_t kShortText = 255;
// Named texts: 256 units each, the terminator included.
constexpr int32_t kNamedUnits = 256;
constexpr int32_t kNamedAt[5] = {57, 569, 1081, 1593, 2105};
constexpr int32_t kSelectorAt[5] = {37, 41, 45, 49, 53};

enum class Text { Comment, Util1, Util2 };

int32_t TextLength(int16_t op, Text t) {
  switch (t) {
    case Text::Comment: return GetOpCommentLength(op);
    case Text::Util1: return GetOpUtilTextLength(op, true);
    case Text::Util2: return GetOpUtilTextLength(op, false);
  }
  return 0;
}

// The stored units without their terminator.
std::u16string StoredText(int16_t op, Text t) {
  const int32_t length = TextLength(op, t);
  if (length <= 0) return {};
  // The reported length covers the stored units, the line feeds the line-end rule adds and the
  // terminator, so it is always room enough for the stored units.
  std::u16string buffer(size_t(length) + 1, u'\0');
  switch (t) {
    case Text::Comment: GetOpCommentW(buffer.data(), op); break;
    case Text::Util1: GetOpUtilTextW(buffer.data(), true, op); break;
    case Text::Util2: GetOpUtilTextW(buffer.data(), false, op); break;
  }
  buffer.resize(std::u16string(buffer.c_str()).size());
  return buffer;
}

// Every carriage return not followed by a line feed gets one.
std::u16string WithLineEnds(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) out.push_back(u'\n');
  }
  return out;
}

void SetText(int16_t op, Text t, const char16_t* text) {
  switch (t) {
    case Text::Comment: SetOpCommentW(text, op); return;
    case Text::Util1: SetOpUtilTextW(text, true, op); return;
    case Text::Util2: SetOpUtilTextW(text, false, op); return;
  }
}

void SetText8(int16_t op, Text t, const char* text) {
  switch (t) {
    case Text::Comment: SetOpComment(text, op); return;
    case Text::Util1: SetOpUtilText(text, true, op); return;
    case Text::Util2: SetOpUtilText(text, false, op); return;
  }
}

bool TextOfField8(int32_t field, Text& t, bool& whole) {
  switch (field) {
    case 0: t = Text::Comment, whole = false; return true;
    case 27: t = Text::Util1, whole = false; return true;
    case 28: t = Text::Util2, whole = false; return true;
    case 511: t = Text::Comment, whole = true; return true;
    case 513: t = Text::Util1, whole = true; return true;
    case 514: t = Text::Util2, whole = true; return true;
    default: return false;
  }
}

bool TextOfFieldW(int32_t field, Text& t) {
  switch (field) {
    case 511: t = Text::Comment; return true;
    case 513: t = Text::Util1; return true;
    case 514: t = Text::Util2; return true;
    default: return false;
  }
}

// Named texts 1 to 5 (fields 466 to 470): in use when the selector is 3 (text 1) or 2 (texts 3
// to 5); text 2 never is.
bool NamedInUse(const Ctx& c, int i) {
  if (i == 1) return false;
  const int32_t selector = c.i32(c.subRecord() + kSelectorAt[i]);
  return selector == (i == 0 ? 3 : 2);
}

int32_t NamedTests(const Ctx& c) {
  if (!c.mill() || c.kind() == kMThread) return -3;
  return 0;
}

}  // namespace

}  // namespace opinfo

using namespace opinfo;

int32_t qv_GetOpInfoS(int32_t op, int32_t field, char* out) {
  Ctx c;
  if (!LoadInfoCtx(op, c)) return -1;
  if (field == 512) {
    int32_t code = 0;
    return qv_GetMTKCoolant(c.i32(9), &code, out);
  }
  Text t;
  bool whole = false;
  if (!TextOfField8(field, t, whole)) return -1;
  const std::u16string stored = StoredText(c.op, t);
  if (whole) {
    const std::string text = WideCharToMultiByte(0, WithLineEnds(stored), true);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
  }
  std::string text = WideCharToMultiByte(0, stored, true);
  text.resize(std::min(text.size(), size_t(std::max(TextLength(c.op, t), 0))));
  const size_t n = std::min(std::string(text.c_str()).size(), kShortText);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return 0;
}

int32_t qv_SetOpInfoS(int32_t op, int32_t field, const char* text) {
  Ctx c;
  if (!LoadInfoCtx(op, c)) return -1;
  Text t;
  bool whole = false;
  if (!text || !TextOfField8(field, t, whole)) return -1;
  SetText8(c.op, t, text);
  return 0;
}

int32_t qv_GetOpInfoWS(int32_t op, int32_t field, char16_t* out) {
  Ctx c;
  if (!LoadInfoCtx(op, c)) return -1;
  if (field >= 466 && field <= 470) {
    if (const int32_t rc = NamedTests(c); rc) return rc;
    const int i = field - 466;
    const uint8_t* at = c.info.bytes + c.subRecord() + kNamedAt[i];
    int32_t n = 0;
    for (; n < kNamedUnits - 1; ++n) {
      const char16_t u = char16_t(at[2 * n] | (at[2 * n + 1] << 8));
      if (u == 0) break;
      out[n] = u;
    }
    out[n] = 0;
    return NamedInUse(c, i) ? 0 : -5;
  }
  Text t;
  if (!TextOfFieldW(field, t)) return -99;
  const int32_t length = TextLength(c.op, t);
  std::u16string text = WithLineEnds(StoredText(c.op, t));
  // Never more than the length the integer fields report for this text.
  if (length <= 0) {
    out[0] = 0;
    return 0;
  }
  if (text.size() > size_t(length - 1)) text.resize(size_t(length - 1));
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return 0;
}

int32_t qv_SetOpInfoWS(int32_t op, int32_t field, const char16_t* text) {
  Ctx c;
  if (!LoadInfoCtx(op, c)) return -1;
  if (field >= 466 && field <= 470) {
    if (const int32_t rc = NamedTests(c); rc) return rc;
    if (!text) return -1;
    size_t n = 0;
    while (text[n] != 0) ++n;
    if (n >= size_t(kNamedUnits)) return -6;
    const int i = field - 466;
    if (!NamedInUse(c, i)) return -5;
    uint8_t* at = c.info.bytes + c.subRecord() + kNamedAt[i];
    std::memset(at, 0, 2 * kNamedUnits);
    for (size_t k = 0; k < n; ++k) {
      at[2 * k] = uint8_t(text[k] & 0xFF);
      at[2 * k + 1] = uint8_t(text[k] >> 8);
    }
    SetOpInfo(c.op, c.info);
    return 0;
  }
  Text t;
  if (!TextOfFieldW(field, t)) return -99;
  if (!text) return -1;
  SetText(c.op, t, text);
  // The record goes back after the text: that marks the part changed and tells the listeners,
  // which the comment's own setter leaves to its caller.
  SetOpInfo(c.op, c.info);
  return 0;
}
