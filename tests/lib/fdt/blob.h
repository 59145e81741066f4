// Device-tree blobs for the tests: buffers of an exact size (so that AddressSanitizer sees a
// read past the end), 8-byte aligned, loaded from the fixtures compiled at build time.
#ifndef VOREL_TESTS_FDT_BLOB_H
#define VOREL_TESTS_FDT_BLOB_H

#include <stddef.h>
#include <stdint.h>

#include <string>

class Blob {
public:
  Blob() = default;
  explicit Blob(size_t size);
  Blob(const void *data, size_t size);
  Blob(Blob &&other) noexcept;
  Blob &operator=(Blob &&other) noexcept;
  Blob(const Blob &) = delete;
  Blob &operator=(const Blob &) = delete;
  ~Blob();

  char *data() const { return bytes_; }
  size_t size() const { return size_; }
  // A copy in a buffer of `size` bytes (zero-filled past the contents).
  Blob resized(size_t size) const;

private:
  char *bytes_ = nullptr;
  size_t size_ = 0;
};

// A fixture tree (`name`.dtb, or a file of the fixture directory) in a buffer of its size.
Blob load_fixture(const std::string &name);
std::string fixture_path(const std::string &file);

// Big-endian words at byte offsets, independent of the library under test.
uint32_t get_be32(const void *base, size_t offset);
void set_be32(void *base, size_t offset, uint32_t value);

// Header word offsets.
enum HeaderField : size_t {
  H_MAGIC = 0,
  H_TOTALSIZE = 4,
  H_OFF_STRUCT = 8,
  H_OFF_STRINGS = 12,
  H_OFF_RSVMAP = 16,
  H_VERSION = 20,
  H_LAST_COMP = 24,
  H_BOOT_CPUID = 28,
  H_SIZE_STRINGS = 32,
  H_SIZE_STRUCT = 36,
};

#endif
