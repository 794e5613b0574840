// iirdesign: recursive digital filter design for fixed-point hardware.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("iirdesign %s\n", IIR_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: iirdesign [--help] [--version]\n");
      return 0;
    }
  }
  std::fprintf(stderr, "iirdesign: the interactive program is not built yet\n");
  return 1;
}
