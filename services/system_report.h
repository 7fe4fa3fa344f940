#pragma once
// Facts of this machine for the usage rows and crash reports, the system report file, and the
// program's own usage-statistics component: it keeps recorded rows in a file of the user
// folder and never sends them anywhere.
//
// Rows, in the report file and the rows file alike, are one line each:
//   <category> TAB <name> TAB <value>
// with tabs and line breaks inside a name or value turned into blanks.
#include <cstdint>
#include <string>

// The installed memory as "%f GB" (MemTotal of the meminfo file over 2^20 kB); "0.0" when it
// cannot be read.
std::string InstalledMemoryText(const char* meminfoPath = "/proc/meminfo");
// The processor's brand text without leading blanks; empty when the processor gives none.
std::string ProcessorBrandText();
// The system's name and release as "<name> <major>.<minor> - 64Bit" ("Linux 6.1 - 64Bit").
std::string OperatingSystemText();

// One row line, with its line end.
std::string FormatUsageRow(int16_t category, const char* name, const char* value);

// Writes the system report: the program version, the system rows (memory, processor,
// operating system, update check), the kernel and the program's folders. Written to a
// temporary file and renamed over the old report. False when it could not be written.
bool WriteSystemReport(const char* path);
// "SystemReport.txt" in the user folder; empty when the folder is not available.
std::string DefaultSystemReportPath();

// The program's usage-statistics component, for the start-up sequence to register under the
// names "QVUserStatsUI", "QVUserStats" and "QVSendDataHome".
// Asks the user once (Yes/No) and keeps the answer as "SendUsageStats".
void UsageConsentAsk(int32_t* answer);
// Appends the row to the rows file.
void UsageRowsRecord(int16_t category, const char* name, const char* value);
// Sending is not available: the rows stay on this computer. Only says so on stderr.
void UsageSendDataHome();
// "UsageStats.txt" in the user folder; empty when the folder is not available.
std::string UsageRowsFilePath();
