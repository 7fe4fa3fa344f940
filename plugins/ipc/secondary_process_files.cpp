#include "plugins/ipc/secondary_process_files.h"

#include "plugins/api/qv_plugin.h"

// The import closes the file after its last step, whether the load went through or failed; a
// failed step is the last one before the close, and then the secondary goes with the file.
int32_t SecondaryProcessFileServer::Note(int32_t result) {
  lastFailed_ = result != 0;
  return result;
}

int32_t SecondaryProcessFileServer::OpenProcFile(const char* path) {
  return Note(QV_IPC_OpenProcFile(path));
}

int32_t SecondaryProcessFileServer::LoadTools() { return Note(QV_IPC_LoadTools()); }

int32_t SecondaryProcessFileServer::LoadProcesses() { return Note(QV_IPC_LoadProcesses()); }

int32_t SecondaryProcessFileServer::CopyProcessesToPart(int16_t first, int32_t optAInverted,
                                                        int32_t optB) {
  return Note(QV_IPC_CopyProcessesToPart(first, uint8_t(optAInverted), uint8_t(optB)));
}

int32_t SecondaryProcessFileServer::CopyToolsToPart(int32_t optAInverted, int32_t optB,
                                                    int32_t toolsOption) {
  return Note(QV_IPC_CopyToolsToPart(uint8_t(optAInverted), uint8_t(optB),
                                     uint8_t(toolsOption)));
}

void SecondaryProcessFileServer::CloseProcFile() {
  QV_IPC_CloseProcFile();
  if (lastFailed_) QV_IPC_CloseServer();
  lastFailed_ = false;
}

void InstallSecondaryProcessFileServer() {
  static SecondaryProcessFileServer server;
  SetProcessFileServer(&server);
}
