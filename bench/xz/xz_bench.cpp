// Decodes one .xz file with this project's decoder and with liblzma's
// lzma_stream_buffer_decode, rounds interleaved, and prints MB/s of output for both.
// Usage: xz_bench FILE.xz [ROUNDS [RAW]]   (RAW: the original, to check the output)
// XZ_BENCH_ONLY=vorel or =liblzma runs one decoder alone (for perf stat and profiles).
#include <lzma.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/xz/read_file.h"
#include "lib/xz/xz.h"

namespace {

// Reads the input into memory before any clock starts, then lets each round run the enabled
// decoders into separate buffers and collects the seconds per run. With both decoders enabled, the
// outputs are compared with each other, and with RAW if given, before any speed is printed. Speeds
// come from the median and the shortest time.
double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Takes the vector by value, so sorting leaves the caller's order alone. Needs at least one
// element; an even count gives the upper middle one, so 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE.xz [ROUNDS [RAW]]\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> in = read_file(argv[1]);
  const int rounds = argc > 2 ? atoi(argv[2]) : 5;
  std::vector<uint8_t> raw;
  if (argc > 3)
    raw = read_file(argv[3]);

  // Output size from liblzma's own first decode, with room to spare.
  size_t cap = 64u << 20;
  // The vectors are zero-filled here, so their pages are first written outside the timed sections.
  std::vector<uint8_t> ours(cap), theirs(cap);
  xz_crc32_init();
  const char *only = getenv("XZ_BENCH_ONLY");
  const bool run_ours = !only || !strcmp(only, "vorel");
  const bool run_theirs = !only || !strcmp(only, "liblzma");
  std::vector<double> t_ours, t_theirs;
  size_t out_ours = 0, out_theirs = 0;
  for (int r = 0; r < rounds; r++) {
    if (run_ours) {
      double t0 = now();
      // Setting up and freeing the decoder state is timed too, because liblzma's single call also
      // includes its own set-up and clean-up.
      xz_dec *s = xz_dec_init(XZ_SINGLE, 0);
      xz_buf b = {in.data(), 0, in.size(), ours.data(), 0, cap};
      xz_ret ret = xz_dec_run(s, &b);
      xz_dec_end(s);
      double t1 = now();
      if (ret != XZ_STREAM_END) {
        fprintf(stderr, "decoder failed: %d\n", ret);
        return 1;
      }
      out_ours = b.out_pos;
      t_ours.push_back(t1 - t0);
    }
    if (run_theirs) {
      // The maximum value means no memory limit for liblzma.
      uint64_t memlimit = UINT64_MAX;
      size_t in_pos = 0, out_pos = 0;
      double t0 = now();
      lzma_ret lr = lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.data(), &in_pos, in.size(),
                                              theirs.data(), &out_pos, cap);
      double t1 = now();
      if (lr != LZMA_OK) {
        fprintf(stderr, "liblzma failed: %d\n", lr);
        return 1;
      }
      out_theirs = out_pos;
      t_theirs.push_back(t1 - t0);
    }
  }
  // With one decoder there is no second output to compare with, so this returns before the
  // comparison.
  if (only) {
    double t = median(run_ours ? t_ours : t_theirs);
    printf("%s: %.2f MB/s\n", only, (run_ours ? out_ours : out_theirs) / 1e6 / t);
    return 0;
  }
  // The sizes are tested first, so memcmp runs only over lengths that both outputs have.
  if (out_ours != out_theirs || memcmp(ours.data(), theirs.data(), out_ours) != 0) {
    fprintf(stderr, "outputs differ\n");
    return 1;
  }
  if (!raw.empty() && (raw.size() != out_ours || memcmp(raw.data(), ours.data(), out_ours))) {
    fprintf(stderr, "output differs from %s\n", argv[3]);
    return 1;
  }
  // Decimal megabytes: 50,000,000 bytes in 0.5 s is 50 / 0.5 = 100 MB/s.
  double mb = out_ours / 1e6;
  double a = mb / median(t_ours), l = mb / median(t_theirs);
  double a_best = mb / *std::min_element(t_ours.begin(), t_ours.end());
  double l_best = mb / *std::min_element(t_theirs.begin(), t_theirs.end());
  printf("%s: %zu -> %zu bytes, %d rounds\n", argv[1], in.size(), out_ours, rounds);
  printf("              median         best\n");
  printf("  vorel xz    %8.2f MB/s  %8.2f MB/s\n", a, a_best);
  printf("  liblzma     %8.2f MB/s  %8.2f MB/s\n", l, l_best);
  printf("  ratio       %8.3f       %8.3f      (vorel / liblzma)\n", a / l, a_best / l_best);
  return 0;
}
