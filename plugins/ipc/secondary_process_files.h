#pragma once
// Process files read through the secondary instance: the process-file load of the open part
// opens the file in the secondary and pulls its tools and processes across the pipe.
#include "document/processes/process_files.h"

class SecondaryProcessFileServer : public ProcessFileServer {
 public:
  int32_t OpenProcFile(const char* path) override;
  int32_t LoadTools() override;
  int32_t LoadProcesses() override;
  int32_t CopyProcessesToPart(int16_t first, int32_t optAInverted, int32_t optB) override;
  int32_t CopyToolsToPart(int32_t optAInverted, int32_t optB, int32_t toolsOption) override;
  // Closes the file; after a failed step also the secondary, as the import's error path asks.
  void CloseProcFile() override;

 private:
  int32_t Note(int32_t result);
  bool lastFailed_ = false;
};

// Makes the secondary the server of every process-file load of this instance.
void InstallSecondaryProcessFileServer();
