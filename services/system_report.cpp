/*
 * Gathers version, memory, processor, kernel and folder facts as text and lays them out as
 * tab-separated rows. WriteSystemReport builds the whole report in memory and replaces the file in
 * one rename, while UsageRowsRecord appends one row at a time to a separate file. Both go through
 * FormatUsageRow, which gives the two files the same layout. No state is kept between calls.
 */
#include "services/system_report.h"

#include "platform/settings.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/usage_stats.h"
#include "services/version.h"

#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Null gives an empty field. Each break character becomes its own blank, so a CR LF pair leaves
// two.
std::string Clean(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

// A result other than 0 becomes an empty path, which the path builders below test for; in the
// report it leaves an empty value.
std::string FolderPath(int32_t code) {
  char path[1024];
  return qv_GetFolderPath(code, path, int32_t(sizeof path)) == 0 ? std::string(path)
                                                                  : std::string();
}

std::string Trimmed(std::string s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string CpuInfoModelName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, colon));
    // The name of this field differs between processor architectures. The first match is returned,
    // so on a machine with several cores the first entry decides.
    if (key == "model name" || key == "Model" || key == "cpu model") {
      return Trimmed(line.substr(colon + 1));
    }
  }
  return {};
}

// Writes the text to a temporary file beside the path and renames it over the path.
bool WriteWhole(const std::string& path, const std::string& text) {
  // The process id keeps two running copies off each other's temporary file. Staying in the
  // target's folder keeps the rename within one file system, where it replaces the old file in one
  // step.
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string InstalledMemoryText(const char* meminfoPath) {
  std::ifstream in(meminfoPath ? meminfoPath : "");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    char* end = nullptr;
    const char* digits = line.c_str() + std::strlen("MemTotal:");
    const unsigned long long kb = std::strtoull(digits, &end, 10);
    // Without digits, or with zero, the loop ends and the fallback text is returned.
    if (end == digits || kb == 0) break;
    char text[64];
    // 16384000 kB over 1048576 gives "15.625000 GB".
    std::snprintf(text, sizeof text, "%f GB", double(kb) / double(1u << 20));
    return text;
  }
  return "0.0";
}

std::string ProcessorBrandText() {
  std::string brand;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a = 0, b = 0, c = 0, d = 0;
  // Leaf 0x80000000 answers with the highest extended leaf; the brand text needs the three leaves
  // 0x80000002 to 0x80000004.
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
    // Three leaves of 16 bytes each, plus a closing zero.
    char text[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
      const unsigned int regs[4] = {a, b, c, d};
      std::memcpy(text + leaf * 16, regs, 16);
    }
    brand = text;
  }
#endif
  if (brand.empty()) brand = CpuInfoModelName();  // processors without the brand leaves
  const size_t first = brand.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : brand.substr(first);
}

std::string OperatingSystemText() {
  struct utsname u {};
  int major = 0, minor = 0;
  const char* name = "Linux";
  if (uname(&u) == 0) {
    name = u.sysname;
    // A release such as "6.1.0-13" yields 6 and 1, and the rest is ignored. Numbers that cannot be
    // parsed stay 0.
    std::sscanf(u.release, "%d.%d", &major, &minor);
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s %d.%d - 64Bit", name, major, minor);
  return text;
}

std::string FormatUsageRow(int16_t category, const char* name, const char* value) {
  return std::to_string(category) + '\t' + Clean(name) + '\t' + Clean(value) + '\n';
}

bool WriteSystemReport(const char* path) {
  if (!path || !*path) return false;
  char version[kVersionTextSize];
  GetVersionText(version, 0);
  uint8_t check = 1;
  ReadUpdateCheckSetting(&check);
  struct utsname u {};
  std::string kernel;
  if (uname(&u) == 0) {
    kernel = std::string(u.sysname) + ' ' + u.release + ' ' + u.version + ' ' + u.machine;
  }

  std::string text;
  text += FormatUsageRow(kUsageSystemInfo, "Version", version);
  text += FormatUsageRow(kUsageSystemInfo, "Product Version", KvProductVersion());
  text += FormatUsageRow(kUsageSystemInfo, "RAM", InstalledMemoryText().c_str());
  text += FormatUsageRow(kUsageSystemInfo, "CPU", ProcessorBrandText().c_str());
  text += FormatUsageRow(kUsageSystemInfo, "Operating System", OperatingSystemText().c_str());
  text += FormatUsageRow(kUsageSystemInfo, "Update Check", std::to_string(check).c_str());
  text += FormatUsageRow(kUsageSystemInfo, "Kernel", kernel.c_str());
  text += FormatUsageRow(kUsageSystemInfo, "Program Folder", FolderPath(0).c_str());
  text += FormatUsageRow(kUsageSystemInfo, "User Folder", FolderPath(5).c_str());
  text += FormatUsageRow(kUsageSystemInfo, "Working Folder", FolderPath(8).c_str());
  return WriteWhole(path, text);
}

std::string DefaultSystemReportPath() {
  const std::string folder = FolderPath(5);
  // The name is joined on directly, so the folder path has to end with its separator.
  return folder.empty() ? folder : folder + "SystemReport.txt";
}

// A null answer pointer returns before the user is asked. Otherwise the caller and the stored
// setting get the same value, 1 for Yes and 0 for No.
void UsageConsentAsk(int32_t* answer) {
  if (!answer) return;
  const bool yes = Yes_No_Alert(
      "Korvanex can keep anonymous usage statistics in your settings folder. They are never "
      "sent anywhere from this computer.",
      "Keep usage statistics?");
  *answer = yes ? 1 : 0;
  SettingsWriteInt("Software\\Marsk\\Korvanex\\", "SendUsageStats", *answer);
}

void UsageRowsRecord(int16_t category, const char* name, const char* value) {
  const std::string path = UsageRowsFilePath();
  if (path.empty()) return;
  // One short append per row: the file is complete after every call.
  FILE* f = std::fopen(path.c_str(), "ab");
  // A file that cannot be opened drops the row without telling the caller.
  if (!f) return;
  const std::string line = FormatUsageRow(category, name, value);
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

void UsageSendDataHome() {
  std::fprintf(stderr,
               "korvanex: usage statistics: sending is not available; the rows stay in %s\n",
               UsageRowsFilePath().c_str());
}

std::string UsageRowsFilePath() {
  const std::string folder = FolderPath(5);
  return folder.empty() ? folder : folder + "UsageStats.txt";
}
