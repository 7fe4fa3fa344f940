// korvanex: the program's entry. Start-up, run modes and shutdown arrive with the start-up work;
// until then the binary reports what it is and which layers it carries.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
    std::printf("korvanex 6.0\n");
    return 0;
  }
  std::printf("korvanex 6.0: platform layers and resource services are built; "
              "start-up and run modes are not there yet.\n");
  return 0;
}
