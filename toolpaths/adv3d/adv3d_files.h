#pragma once
// File names and streams of the engine's cache folder. Names are made in the ANSI code page and
// opened as UTF-8 bytes; every stream reads and writes in the "C" locale.
#include <fstream>
#include <string>

// The cache folder: the user's folder (code 5) followed by "FileCache", made when missing
// every time a name is made; empty when the user's folder is unknown.
std::string Adv3DCacheFolder();
// "~<pid><tid><op><counter>.bnd", "~<pid><tid><op>.dat", "~<pid><address>.<extension>" in the
// cache folder (upper-case hexadecimal ids, the address at full pointer width); empty when the
// cache folder is unknown.
std::string Adv3DBoundaryStreamName(int16_t op, int16_t counter);
std::string Adv3DToolpathStreamName(int16_t op);
std::string Adv3DManagerFileName(const void* manager, const char* extension);
// The bare names, for given ids.
std::string Adv3DBoundaryStreamLeaf(unsigned pid, unsigned tid, int16_t op, int16_t counter);
std::string Adv3DToolpathStreamLeaf(unsigned pid, unsigned tid, int16_t op);
std::string Adv3DManagerFileLeaf(unsigned pid, const void* manager, const char* extension);

// At most 519 characters converted from the ANSI code page; empty for null, for a failed
// conversion and for a text that does not fit.
std::wstring AnsiToWString(const char* text);
// The UTF-8 bytes that open the file of an ANSI name.
std::string Adv3DOpenName(const std::string& ansiName);

// The bridge's file streams: plain file streams in the "C" locale, opened from an ANSI name.
class qvifstream : public std::ifstream {
 public:
  qvifstream() { imbue(std::locale::classic()); }
  qvifstream(const std::string& ansiName, std::ios::openmode mode);
};
class qvofstream : public std::ofstream {
 public:
  qvofstream() { imbue(std::locale::classic()); }
  qvofstream(const std::string& ansiName, std::ios::openmode mode);
  void open_ansi(const std::string& ansiName, std::ios::openmode mode);
};
