#include "plugins/ipc/secondary_process_files.h"

#include "plugins/api/qv_plugin.h"

int32_t SecondaryProcessFileServer::OpenProcFile(const char* path) {
  return QV_IPC_OpenProcFile(path);
}

int32_t SecondaryProcessFileServer::LoadTools() { return QV_IPC_LoadTools(); }

int32_t SecondaryProcessFileServer::LoadProcesses() { return QV_IPC_LoadProcesses(); }

int32_t SecondaryProcessFileServer::CopyProcessesToPart(int16_t first, int32_t optAInverted,
                                                        int32_t optB) {
  return QV_IPC_CopyProcessesToPart(first, uint8_t(optAInverted), uint8_t(optB));
}

int32_t SecondaryProcessFileServer::CopyToolsToPart(int32_t optAInverted, int32_t optB,
                                                    int32_t toolsOption) {
  return QV_IPC_CopyToolsToPart(uint8_t(optAInverted), uint8_t(optB),
                                uint8_t(toolsOption));
}

void SecondaryProcessFileServer::CloseProcFile() { QV_IPC_CloseProcFile(); }

void InstallSecondaryProcessFileServer() {
  static SecondaryProcessFileServer server;
  SetProcessFileServer(&server);
}
