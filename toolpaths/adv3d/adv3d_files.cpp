/*
 * Builds the names of the temporary files in the engine's cache folder and opens file streams by
 * ANSI name. A leaf is formed from process, thread, operation or address, then InCache puts the
 * folder in front. On opening, a name goes from ANSI to UTF-16, to wide characters and to UTF-8. A
 * step that fails yields an empty string, which the stream classes take as "do not open".
 */
#include "toolpaths/adv3d/adv3d_files.h"

#include "platform/codepage.h"
#include "services/folders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

unsigned ProcessId() { return static_cast<unsigned>(getpid()); }
unsigned ThreadId() { return static_cast<unsigned>(gettid()); }

// An unknown folder gives an empty name instead of "/leaf", which would point at the root
// directory.
std::string InCache(const std::string& leaf) {
  const std::string folder = Adv3DCacheFolder();
  if (folder.empty()) return {};
  return folder + "/" + leaf;
}

}  // namespace

std::string Adv3DCacheFolder() {
  char path[kZmkPathMax] = {};
  if (qv_GetFolderPath(5, path, sizeof path) != 0 || !path[0]) return {};
  // No separator is added, so the user's folder has to end in one.
  std::string folder = std::string(path) + "FileCache";
  std::error_code ignored;
  // An existing folder is no error for create_directory; a real failure shows up later, when a
  // stream does not open.
  std::filesystem::create_directory(folder, ignored);
  return folder;
}

std::string Adv3DBoundaryStreamLeaf(unsigned pid, unsigned tid, int16_t op, int16_t counter) {
  char name[96];
  std::snprintf(name, sizeof name, "~%X%X%d%d.bnd", pid, tid, op, counter);
  return name;
}

std::string Adv3DToolpathStreamLeaf(unsigned pid, unsigned tid, int16_t op) {
  char name[96];
  std::snprintf(name, sizeof name, "~%X%X%d.dat", pid, tid, op);
  return name;
}

std::string Adv3DManagerFileLeaf(unsigned pid, const void* manager, const char* extension) {
  char name[96];
  std::snprintf(name, sizeof name, "~%X%0*llX.%s", pid, static_cast<int>(sizeof(void*) * 2),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(manager)),
                extension ? extension : "");
  return name;
}

std::string Adv3DBoundaryStreamName(int16_t op, int16_t counter) {
  return InCache(Adv3DBoundaryStreamLeaf(ProcessId(), ThreadId(), op, counter));
}
std::string Adv3DToolpathStreamName(int16_t op) {
  return InCache(Adv3DToolpathStreamLeaf(ProcessId(), ThreadId(), op));
}
std::string Adv3DManagerFileName(const void* manager, const char* extension) {
  return InCache(Adv3DManagerFileLeaf(ProcessId(), manager, extension));
}

std::wstring AnsiToWString(const char* text) {
  constexpr size_t kRoom = 520;
  if (!text) return {};
  const std::string_view bytes(text);
  if (bytes.empty()) return {};
  const std::u16string wide = MultiByteToWideChar(GetACP(), bytes);
  // Nothing converted, or more than the buffer holds with its terminator: no name.
  if (wide.empty() || wide.size() > kRoom - 1) return {};
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t u = wide[i];
    // A surrogate pair becomes one wide character: D83D DE00 gives 10000 + F400 + 200 = 1F600
    // (hex). A surrogate without its partner is passed on unchanged.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < wide.size()) {
      const char16_t lo = wide[i + 1];
      if (lo >= 0xDC00 && lo < 0xE000) {
        out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00)));
        ++i;
        continue;
      }
    }
    out.push_back(static_cast<wchar_t>(u));
  }
  return out;
}

std::string Adv3DOpenName(const std::string& ansiName) {
  const std::wstring wide = AnsiToWString(ansiName.c_str());
  std::string utf8;
  // Encodes by size into one to four bytes: E9 (hex) becomes C3 A9.
  for (const wchar_t w : wide) {
    const auto c = static_cast<uint32_t>(w);
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

qvifstream::qvifstream(const std::string& ansiName, std::ios::openmode mode) {
  // Set before opening, so numbers keep a point and no grouping whatever the global locale is.
  imbue(std::locale::classic());
  const std::string name = Adv3DOpenName(ansiName);
  // Skipping open sets no fail bit, so callers have to test is_open() rather than the stream
  // state.
  if (!name.empty()) open(name, mode | std::ios::in);
}

qvofstream::qvofstream(const std::string& ansiName, std::ios::openmode mode) {
  imbue(std::locale::classic());
  open_ansi(ansiName, mode);
}

void qvofstream::open_ansi(const std::string& ansiName, std::ios::openmode mode) {
  const std::string name = Adv3DOpenName(ansiName);
  if (!name.empty()) open(name, mode | std::ios::out);
}
