/*
 * Turns a dropped list of URIs, one per line, into local file paths. PathsOfUriList cuts the lines
 * and hands each to LocalPathOfUri, which strips scheme and host and decodes the escapes. A
 * refused line is reported on stderr and left out, while the others still go through.
 */
#include "platform/x11/x11_drop.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace x11drop {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool IsThisHost(const std::string& host) {
  if (host.empty() || SameText(host, "localhost")) return true;
  // Zero-filled and read one byte short, so the name stays terminated even when gethostname
  // truncates it.
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 && SameText(host, name);
}

void Refuse(const std::string& uri, const char* why) {
  std::fprintf(stderr, "korvanex: dropped \"%.200s\" not taken: %s\n", uri.c_str(), why);
}

}  // namespace

bool LocalPathOfUri(const std::string& uri, std::string* path) {
  constexpr const char* kScheme = "file:";
  if (uri.size() < 5 || strncasecmp(uri.c_str(), kScheme, 5) != 0) {
    Refuse(uri, "not a file");
    return false;
  }
  std::string rest = uri.substr(5);
  if (rest.rfind("//", 0) == 0) {
    const size_t slash = rest.find('/', 2);
    // For "//localhost/tmp/a" slash is 11, so the host is the 9 characters from 2 and rest becomes
    // "/tmp/a".
    const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!IsThisHost(host)) {
      Refuse(uri, "a file of another host");
      return false;
    }
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') {
    Refuse(uri, "no absolute path");
    return false;
  }
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#') break;  // a query or fragment is no part of the path
    if (rest[i] != '%') {
      out.push_back(rest[i]);
      continue;
    }
    const int hi = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    // A cut-off escape gives -1 too; %00 is refused because a zero byte would end the path early
    // as a C string.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
      Refuse(uri, "a bad escape in the path");
      return false;
    }
    // "%41" gives 4 * 16 + 1 = 65, 'A'. An escaped '?' or '#' stays in the path, since only raw
    // ones end it.
    out.push_back(char(hi * 16 + lo));
    i += 2;
  }
  *path = out;
  return true;
}

std::vector<std::string> PathsOfUriList(const std::string& list) {
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    // Advances before the skips below, so a blank or comment line cannot stall the loop.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string path;
    if (LocalPathOfUri(line, &path)) paths.push_back(path);
  }
  return paths;
}

}  // namespace x11drop
