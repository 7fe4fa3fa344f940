/*
 * Keeps the post filters that plug-ins register in one static vector, where an entry's position is
 * its index. Lookups by index or by extension and the file-dialog list read that vector in
 * registration order, so the earlier of two filters with the same extension wins. Clearing the
 * vector makes earlier indexes meaningless.
 */
#include "post/run/custom_post_types.h"

#include "document/partio/file_dialogs.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

std::vector<trCustomPostEntry>& cust_post_types() {
  static std::vector<trCustomPostEntry> entries;
  return entries;
}

void CopyField(char (&dst)[256], const char* src) {
  // One byte is kept for the terminator: a text of 300 characters is cut to 255.
  const size_t n = std::min<size_t>(std::strlen(src), sizeof dst - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

int32_t AddPostFilterEntry(const char* name, const char* extensions, PostFilterProc proc) {
  if (name == nullptr || extensions == nullptr) return -1;
  trCustomPostEntry e{};
  CopyField(e.name, name);
  CopyField(e.extensions, extensions);
  e.proc = proc;
  cust_post_types().push_back(e);
  return static_cast<int32_t>(cust_post_types().size() - 1);
}

int32_t qv_AddPostFilter(const char* name, const char* extensions, PostFilterProc proc) {
  return AddPostFilterEntry(name, extensions, proc) < 0 ? -1 : 0;
}

int32_t CountCustomPostTypes() { return static_cast<int32_t>(cust_post_types().size()); }

const trCustomPostEntry* GetCustomPostEntry(int32_t index) {
  if (index < 0 || index >= CountCustomPostTypes()) return nullptr;
  // The pointer leads into the vector, so adding or clearing entries can invalidate it.
  return &cust_post_types()[static_cast<size_t>(index)];
}

int32_t GetCustomPostIndexFromExt(const char* extension) {
  if (extension == nullptr) return -1;
  const std::string_view wanted(extension);
  const auto& entries = cust_post_types();
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view list(entries[i].extensions);
    while (true) {
      const size_t comma = list.find(',');
      // With "nc,tap" the first pass compares "nc", the second "tap". When no comma is left,
      // substr takes the whole rest. Blanks around a comma are not trimmed and count as part of
      // the extension.
      if (SameIgnoringCase(list.substr(0, comma), wanted)) return static_cast<int32_t>(i);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  return -1;
}

void ClearCustomPostTypes() { cust_post_types().clear(); }

void AppendPostFilters(std::string& list, char separator) {
  for (int32_t i = 0; i < CountCustomPostTypes(); ++i) {
    const trCustomPostEntry* e = GetCustomPostEntry(i);
    AppendFilterEntry(list, e->name, e->extensions, true, separator);
  }
}
