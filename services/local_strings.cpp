/*
 * Fetches user-visible strings from resource files, trying the branch file before the regular one
 * for indexed lists. Each lookup makes its file current through a scoped saver, so the text must
 * be fetched while that saver lives. Help prompts are found by the id that GetItemPromptID works
 * out, and string lists come from text resources that may be split at bars. Missing indexed text
 * gives an empty string, not an error.
 */
#include "services/alerts.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/counted_strings.h"
#include "services/text_files.h"

#include <cstring>

namespace {

constexpr ResType kStrType = FourCC("STR ");
constexpr ResType kTextType = FourCC("TEXT");
constexpr size_t kMaxTableText = 2047;

// Item index of list listId from "branches.rsc" alone; false when that file is not open or
// lacks the item.
bool BranchString(char* dst, int16_t listId, int16_t index) {
  CResFileSaver branches(gTextFileRefs.branches, true);
  return branches.state() == 0 && get1indstring(dst, listId, index) == noErr;
}

// Branch file first; else `fallback` made current and read with the chain search (chain true)
// or in that file alone.
void LayeredString(char* dst, int16_t listId, int16_t index, int16_t fallback, bool chain) {
  // BranchString's saver has ended by the time the fallback is made current, so the two files are
  // never switched in a nested way.
  dst[0] = 0;
  if (BranchString(dst, listId, index)) return;
  CResFileSaver file(fallback, true);
  if (file.state() != 0) {
    // Cleared again because the failed branch lookup may have written to dst.
    dst[0] = 0;
    return;
  }
  if (chain)
    getindstring(dst, listId, index);
  else
    get1indstring(dst, listId, index);
}

}  // namespace

void getlocalresstr(char* dst, int16_t listId, int16_t index) {
  LayeredString(dst, listId, index, refnums.lumStrRefNum, true);
}

// Unlike getlocalresstr, this looks in the fallback file alone and not along the chain. The text
// is read as a C string first and then converted to the length-prefixed form.
void GetLocalResPStr(StringPtr dst, int16_t listId, int16_t index) {
  char text[256];
  LayeredString(text, listId, index, refnums.lumStrRefNum, false);
  c2pstrcpy(dst, text);
}

void GetPromptLineStr(char* dst, int16_t listId, int16_t index) {
  LayeredString(dst, listId, index, gTextFileRefs.statusPrompt, true);
}

Handle GetPromptStrRes(int16_t id) {
  CResFileSaver prompt(refnums.promptRefNum, true);
  if (prompt.state() != 0) return nullptr;
  Handle h = Get1Resource(kStrType, id);
  // String 0 of the prompt file stands in for an id it lacks; the result is null only when that is
  // missing too.
  if (!h) h = Get1Resource(kStrType, 0);
  return h;
}

Handle GetItemPromptRes(int16_t window, int16_t item) {
  return GetPromptStrRes(GetItemPromptID(window, item));
}

void LoadStringList(std::vector<std::string>& out, int32_t id, bool split) {
  out.clear();
  // Checked before the cast to 16 bits, where 70000 would turn into 4464 and fetch an unrelated
  // list.
  if (id < INT16_MIN || id > INT16_MAX) return;
  std::string text;
  {
    CResFileSaver table(gTextFileRefs.uiText, true);
    if (table.state() != 0) return;
    Handle h = Get1Resource(kTextType, int16_t(id));
    if (!h || !*h) return;
    size_t size = size_t(GetHandleSize(h));
    const char* data = *h;
    size_t n = 0;
    while (n < size && n < kMaxTableText && data[n] != 0) ++n;
    // Copied while the table file is still current. The text ends at the first zero byte, the
    // resource's end or 2047 bytes, whichever comes first.
    text.assign(data, n);
  }
  if (!split) {
    // Without splitting there is one entry, even when the text is empty.
    out.push_back(std::move(text));
    return;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    // Empty pieces are dropped, so "a||b|" gives "a" and "b", and positions in the result can
    // differ from those in the resource.
    if (bar > start) out.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

std::vector<std::string> LoadStringList(int32_t id, bool split) {
  std::vector<std::string> out;
  LoadStringList(out, id, split);
  return out;
}

namespace {

const char* OpTypeText(char* buf, int16_t listId, int16_t index) {
  buf[0] = 0;
  // Callers count from 0 and the lists from 1, so index 0 reads item 1. INT16_MAX is left out
  // because adding 1 would not fit in 16 bits.
  if (index >= 0 && index < INT16_MAX) getlocalresstr(buf, listId, int16_t(index + 1));
  return buf;
}

}  // namespace

const char* GetMillOpTypeText(int16_t index) {
  // The returned text lasts until the next call of this function; the lathe version has its own
  // buffer, so one of each can be held together.
  static char buf[256];
  return OpTypeText(buf, 440, index);
}

const char* GetLatheOpTypeText(int16_t index) {
  static char buf[256];
  return OpTypeText(buf, 441, index);
}
