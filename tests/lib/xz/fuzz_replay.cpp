// Runs a libFuzzer target without libFuzzer: on its seed inputs and then on deterministic
// random mutations of them (bit flips, byte changes, cuts). The arm flavor uses it to put
// the decoder's A32 paths, which the host fuzzers never run, through the same comparison
// with liblzma.
// Usage: PROGRAM MUTATIONS @SEEDS.txt   (comma-separated file names, as libFuzzer takes)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<uint8_t> v;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  for (int c; (c = fgetc(f)) != EOF;)
    v.push_back((uint8_t)c);
  fclose(f);
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 || argv[2][0] != '@') {
    fprintf(stderr, "usage: %s MUTATIONS @SEEDS.txt\n", argv[0]);
    return 2;
  }
  const long mutations = atol(argv[1]);
  std::vector<std::vector<uint8_t>> seeds;
  const std::vector<uint8_t> list = read_file(argv[2] + 1);
  std::string name;
  for (size_t i = 0; i <= list.size(); i++) {
    if (i == list.size() || list[i] == ',' || list[i] == '\n') {
      if (!name.empty())
        seeds.push_back(read_file(name));
      name.clear();
    } else {
      name += (char)list[i];
    }
  }
  if (seeds.empty()) {
    fprintf(stderr, "%s: no seeds\n", argv[0]);
    return 2;
  }
  for (const std::vector<uint8_t> &s : seeds)
    LLVMFuzzerTestOneInput(s.data(), s.size());
  uint32_t x = 1;
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return x >> 8;
  };
  for (long m = 0; m < mutations; m++) {
    std::vector<uint8_t> v = seeds[next() % seeds.size()];
    for (uint32_t k = 1 + next() % 4; k && !v.empty(); k--) {
      switch (next() % 3) {
        case 0:
          v[next() % v.size()] ^= (uint8_t)(1u << (next() % 8));
          break;
        case 1:
          v[next() % v.size()] = (uint8_t)next();
          break;
        default:
          v.resize(next() % v.size() + 1);
          break;
      }
    }
    LLVMFuzzerTestOneInput(v.data(), v.size());
  }
  printf("%zu seeds, %ld mutations: no difference\n", seeds.size(), mutations);
  return 0;
}
