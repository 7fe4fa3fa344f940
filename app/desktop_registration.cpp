/*
 * Ties a part type to an icon, an open command and a default application by writing files under
 * the user's data and config folders. RegisterDesktopAssociation drives the work: it derives the
 * MIME name once and uses it in the type package, the icon's file name, the desktop entry and the
 * defaults list, so that all four agree. Each file goes through WriteIfChanged, whose false ends
 * the sequence. The cache tools run last, once the files they read are in place. Nothing is
 * remembered between calls; the environment is read afresh each time.
 */
#include "app/desktop_registration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "services/log.h"

extern char** environ;

namespace {

constexpr const char* kDefaultsSection = "[Default Applications]";

// The variable counts only when it holds an absolute path. With XDG_DATA_HOME set to "data" and
// HOME to "/home/u", the result is "/home/u/.local/share".
std::string HomeFolder(const char* variable, const char* underHome) {
  const char* v = std::getenv(variable);
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + underHome;
}

// When the file cannot be opened, *out keeps its old content; the icon search relies on this to
// see that nothing was found.
bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return !in.bad();
}

// Every missing folder of the path, user-only as the desktop's own folders are.
bool MakeFolders(const std::string& folder) {
  std::string at;
  for (size_t i = 0; i <= folder.size(); ++i) {
    // The loop runs one step past the last character so that the final folder is made too. For
    // "/a/b" the mkdir calls are "/a" at index 2 and "/a/b" at index 4; the leading slash is
    // skipped because nothing has been collected yet.
    if (i == folder.size() || folder[i] == '/') {
      if (!at.empty() && mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (i < folder.size()) at.push_back(folder[i]);
  }
  // EEXIST is also what mkdir reports when a plain file has that name, so the finished path must
  // prove to be a folder.
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The content under the path, unless it is already there: written beside it and renamed.
bool WriteIfChanged(const std::string& path, const std::string& content) {
  std::string now;
  // A missing or unreadable file counts as different and goes on to be written.
  if (ReadWhole(path, &now) && now == content) return true;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !MakeFolders(path.substr(0, slash))) {
    KvLogInfo("desktop registration: the folder of %s cannot be made: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // The temporary file lies in the target's own folder, so the rename stays on one file system and
  // replaces the old file in one step; a reader meets either the old content or the new, not half
  // of it.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // Buffered bytes may reach the disk only at the close, so a full disk can first show here; the
  // rename must wait for this result.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    KvLogInfo("desktop registration: %s cannot be written: %s", path.c_str(), std::strerror(errno));
    std::remove(temp.c_str());
  }
  return ok;
}

std::string XmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A desktop entry's string value: no line break may end it early.
std::string EntryValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out.push_back(c);
  }
  return out;
}

bool OnPath(const std::string& tool, std::string* found) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty() || dir[0] != '/') continue;  // a relative PATH entry is never trusted
    const std::string candidate = dir + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) {
      *found = candidate;
      return true;
    }
  }
  return false;
}

void RefreshCache(const char* tool, const std::string& folder) {
  std::string exe;
  if (!OnPath(tool, &exe)) {
    KvLogDebug("desktop registration: %s is not installed; the desktop reads the new files on its next refresh", tool);
    return;
  }
  std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(folder.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool's output and error text are discarded, so they do not mix with the program's own;
  // only its exit status is looked at.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    KvLogInfo("desktop registration: %s could not be started: %s", tool, std::strerror(rc));
    return;
  }
  int status = 0;
  // Blocks until the tool ends, which also reaps the child; a wait interrupted by a signal is
  // taken up again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) KvLogInfo("desktop registration: %s failed on %s", tool, folder.c_str());
}

// Also takes off the carriage return that getline leaves on a line ending in CR LF, so such lines
// still compare equal.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string DesktopDataHome() { return HomeFolder("XDG_DATA_HOME", "/.local/share"); }
std::string DesktopConfigHome() { return HomeFolder("XDG_CONFIG_HOME", "/.config"); }

std::string DesktopMimeType(const std::string& typeName) {
  std::string t = "application/x-";
  for (char c : typeName) t.push_back(c == '.' ? '-' : char(std::tolower(static_cast<unsigned char>(c))));
  return t;
}

std::string DesktopExecArgument(const std::string& argument) {
  bool quote = argument.empty();
  for (char c : argument)
    if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c)) quote = true;
  std::string arg;
  if (quote) {
    arg.push_back('"');
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') arg.push_back('\\');
      arg.push_back(c);
    }
    arg.push_back('"');
  } else {
    arg = argument;
  }
  // The second layer runs over the quoted text, so the backslashes added above are doubled as
  // well. The argument /opt/a$b becomes "/opt/a\$b" with its quotes, then "/opt/a\\$b" as the
  // stored value. A lone percent sign needs no quotes but is still doubled, as a single one would
  // start a field code such as %f.
  std::string value;
  for (char c : arg) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value.push_back(c);
  }
  return value;
}

std::string MimeAppsWithDefault(const std::string& text, const std::string& mimeType) {
  std::vector<std::string> lines;
  {
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::string ours = mimeType + "=" + kDesktopEntryName;
  // Line indexes, -1 while not found. Only the first defaults section counts, and sectionEnd is
  // the header that follows it; the same type listed under another section is not taken for the
  // default.
  int section = -1, entry = -1, sectionEnd = -1;
  for (int i = 0; i < int(lines.size()); ++i) {
    const std::string t = Trimmed(lines[i]);
    if (!t.empty() && t[0] == '[') {
      if (section >= 0 && sectionEnd < 0) sectionEnd = i;
      if (t == kDefaultsSection && section < 0) section = i;
      continue;
    }
    if (section >= 0 && sectionEnd < 0 && entry < 0) {
      const size_t eq = t.find('=');
      if (eq != std::string::npos && Trimmed(t.substr(0, eq)) == mimeType) entry = i;
    }
  }
  if (entry >= 0) {
    const std::string t = Trimmed(lines[size_t(entry)]);
    std::string value = Trimmed(t.substr(t.find('=') + 1));
    // The value may be a list separated by semicolons, and its first name decides. If ours stands
    // second, the whole line is replaced by ours alone.
    const std::string first = value.substr(0, value.find(';'));
    if (Trimmed(first) == kDesktopEntryName) return text;
    lines[size_t(entry)] = ours;
  } else if (section >= 0) {
    // After the section's last entry, before the blank lines that part it from the next one.
    int at = sectionEnd < 0 ? int(lines.size()) : sectionEnd;
    while (at > section + 1 && Trimmed(lines[size_t(at - 1)]).empty()) --at;
    lines.insert(lines.begin() + at, ours);
  } else {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
    lines.push_back(kDefaultsSection);
    lines.push_back(ours);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool RegisterDesktopAssociation(const DesktopRegistration& reg) {
  const std::string data = DesktopDataHome(), config = DesktopConfigHome();
  if (data.empty() || data[0] != '/' || config.empty() || config[0] != '/') {
    KvLogInfo("desktop registration: no home folder to register the part type in");
    return false;
  }
  const std::string mime = DesktopMimeType(reg.typeName);
  // The slash becomes a hyphen because this name is also a file name: "application/x-foo" gives
  // "application-x-foo". The package and the image file must use the same one.
  const std::string iconName = mime.substr(0, mime.find('/')) + "-" + mime.substr(mime.find('/') + 1);

  // The icon: the document's when the program ships one, else the program's.
  std::string icon;
  // The names are appended directly, so iconFolder has to end with a slash. An empty first file
  // counts as absent and the second is tried.
  for (const char* file : {"korvanex-document.png", "korvanex.png"})
    if (icon.empty()) ReadWhole(reg.iconFolder + file, &icon);

  // 1. The type, its description and its icon.
  std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + XmlEscaped(mime) + "\">\n"
      "    <comment>" + XmlEscaped(reg.description) + "</comment>\n";
  // Without an image the element is left out, so the package names no icon that this run does not
  // supply.
  if (!icon.empty()) package += "    <icon name=\"" + XmlEscaped(iconName) + "\"/>\n";
  package += "    <glob pattern=\"*" + XmlEscaped(reg.extension) + "\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n";
  std::string packageName = reg.typeName;
  for (char& c : packageName) c = c == '.' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
  if (!WriteIfChanged(data + "/mime/packages/" + packageName + ".xml", package)) return false;

  // 2. The icon file of the type.
  if (icon.empty()) {
    KvLogInfo("desktop registration: no icon in %s; the part type shows the desktop's own", reg.iconFolder.c_str());
  } else if (!WriteIfChanged(data + "/icons/hicolor/48x48/mimetypes/" + iconName + ".png", icon)) {
    return false;
  }

  // 3. The open verb: the desktop entry hands the file to the running program.
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Korvanex\n"
      "Comment=" + EntryValue(reg.description) + "\n"
      "Exec=" + DesktopExecArgument(reg.executable) + " -dde %f\n"
      "Icon=" + EntryValue(reg.iconFolder + "korvanex.png") + "\n"
      "MimeType=" + mime + ";\n"
      "Terminal=false\n"
      "NoDisplay=false\n"
      "Categories=Graphics;Engineering;\n";
  if (!WriteIfChanged(data + "/applications/" + kDesktopEntryName, entry)) return false;

  // 4. The extension's default application.
  const std::string list = config + "/mimeapps.list";
  std::string text;
  struct stat st {};
  // A list that does not exist yet leaves the text empty, and the new file then holds just the
  // section header and our line.
  if (stat(list.c_str(), &st) == 0 && !ReadWhole(list, &text)) {
    // Its other lines are the user's: a file we cannot read is never replaced.
    KvLogInfo("desktop registration: %s cannot be read; the part type gets no default application", list.c_str());
    return false;
  }
  if (!WriteIfChanged(list, MimeAppsWithDefault(text, mime))) return false;

  // The outcome of these two does not change the return value: the files are already written, and
  // a missing or failing tool is only logged.
  RefreshCache("update-mime-database", data + "/mime");
  RefreshCache("update-desktop-database", data + "/applications");
  return true;
}
