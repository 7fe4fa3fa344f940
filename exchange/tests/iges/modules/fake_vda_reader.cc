// A stand-in for the VDA converter module of the tests: "vda_process" writes the fixture IGES
// file for any VDA file (or, built with VDA_FAIL, refuses), after using each callback once and
// noting its arguments beside the VDA file (".args"), so the tests see what the program handed
// over.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/tests/iges/modules/vda_fixture_iges.h"

extern "C" __attribute__((visibility("default"))) int32_t vda_process(
    const char* vdaPath, const char* igesPath, const char* rootFolder, int32_t (*stop)(),
    int32_t (*progress)(int32_t*, int32_t*), char* (*scramble)(char*)) {
  if (!vdaPath || !igesPath || !rootFolder || !stop || !progress || !scramble) return 2;
  char word[] = "VDA-FS";
  scramble(word);
  std::string scrambled;
  for (const char* c = word; *c; ++c) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(*c)));
    scrambled += hex;
  }
  int32_t stage = 1, percent = 50;
  progress(&stage, &percent);
  progress(nullptr, &percent);
  const int32_t stopped = stop();
  if (std::FILE* a = std::fopen((std::string(vdaPath) + ".args").c_str(), "w")) {
    std::fprintf(a, "%s\n%s\n%s\n%s\n%d\n", vdaPath, igesPath, rootFolder, scrambled.c_str(), stopped);
    std::fclose(a);
  }
#if defined(VDA_FAIL)
  return 1;
#else
  std::FILE* f = std::fopen(igesPath, "wb");
  if (!f) return 3;
  const std::string text = vdatest::ConvertedIges();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return 0;
#endif
}
