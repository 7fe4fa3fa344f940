#include "services/paths.h"

#include "platform/files.h"
#include "services/folders.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

PartReadOnlyQuery gPartReadOnlyQuery = nullptr;

// Writes the text when it fits, else an empty text; returns dst.
char* Emit(const std::string& text, char* dst, size_t dstSize) {
  if (!dst || dstSize == 0) return dst;
  if (text.size() < dstSize) std::memcpy(dst, text.c_str(), text.size() + 1);
  else dst[0] = 0;
  return dst;
}

// The '/'-separated names of a text; empty names (doubled separators) do not count.
std::vector<std::string_view> Components(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t j = s.find('/', i);
    const size_t end = j == std::string_view::npos ? s.size() : j;
    if (end > i) out.push_back(s.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

}  // namespace

char* MakeFolderFilePath(ConstStr255Param fileName, int16_t vRefNum, char* dst, size_t dstSize) {
  char folder[kZmkPathMax] = "";
  if (vRefNum == 0) {
    if (!OSKGetCurrentDirectory(folder, sizeof folder)) folder[0] = 0;
  } else if (zmk_getWDPath(vRefNum, folder, sizeof folder) != noErr) {
    folder[0] = 0;
  }
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  if (fileName) path.append(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
  return Emit(path, dst, dstSize);
}

char* MakeRelativePath(const char* path, const char* base, char* dst, size_t dstSize) {
  const std::string_view p = path ? path : "";
  const std::string_view b = base ? base : "";
  size_t common = 0;
  while (common < p.size() && common < b.size() && p[common] == b[common]) ++common;
  // The shared part must end at a whole folder name: "/prog2" does not lie in "/prog".
  const bool atBoundary = (common > 0 && p[common - 1] == '/') ||
                          ((common == p.size() || p[common] == '/') &&
                           (common == b.size() || b[common] == '/'));
  if (!atBoundary) {
    const size_t slash = p.substr(0, common).rfind('/');
    common = slash == std::string_view::npos ? 0 : slash + 1;
  }
  std::string out;
  const auto up = Components(b.substr(common));
  if (up.empty()) {
    out = ".";
  } else {
    for (size_t i = 0; i < up.size(); ++i) out += i ? "/.." : "..";
  }
  for (std::string_view c : Components(p.substr(common))) {
    out += '/';
    out += c;
  }
  if (!p.empty() && p.back() == '/' && out.back() != '/') out += '/';
  return Emit(out, dst, dstSize);
}

char* MakeProgramRelativePath(ConstStr255Param fileName, int16_t vRefNum, char* dst,
                              size_t dstSize) {
  char full[kZmkPathMax];
  MakeFolderFilePath(fileName, vRefNum, full, sizeof full);
  char program[kZmkPathMax];
  GetCatFolderPath(program, sizeof program);
  return MakeRelativePath(full, program, dst, dstSize);
}

char* JoinPath(const char* rel, const char* folder, char* dst, size_t dstSize) {
  std::string_view f = folder ? folder : "";
  std::string_view r = rel ? rel : "";
  size_t lead = 0;
  while (lead < f.size() && lead < 2 && f[lead] == '/') ++lead;
  while (!f.empty() && f.back() == '/') f.remove_suffix(1);
  while (!r.empty() && r.front() == '/') r.remove_prefix(1);

  std::string joined;
  if (f.empty() && lead == 0) {
    joined = r;  // no folder: the relative path alone
  } else {
    joined = f;
    joined += '/';
    joined += r;
  }

  // From the last name back to the first, so that each ".." knows how many names to drop.
  const auto names = Components(joined);
  std::vector<std::string_view> kept;
  int skip = 0;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (*it == ".") continue;
    if (*it == "..") {
      ++skip;
    } else if (skip > 0) {
      --skip;
    } else {
      kept.push_back(*it);
    }
  }

  // Above the root there is nothing to go to; a relative path keeps the steps it cannot take.
  if (lead == 0) {
    for (; skip > 0; --skip) kept.push_back("..");
  }
  std::string out(lead, '/');
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it != kept.rbegin()) out += '/';
    out += *it;
  }
  if (out.empty()) out = ".";  // everything stepped back out: the folder we started from
  if (!joined.empty() && joined.back() == '/' && out.back() != '/') out += '/';
  return Emit(out, dst, dstSize);
}

bool FileExists(const char* path) { return path && *path && access(path, F_OK) == 0; }

bool IsPartFileWritable() { return !(gPartReadOnlyQuery && gPartReadOnlyQuery() != 0); }

void SetPartReadOnlyQuery(PartReadOnlyQuery query) { gPartReadOnlyQuery = query; }
