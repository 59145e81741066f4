/*
 * Owns the buffers that hold the tests' trees and reads or writes big-endian words in them. A
 * failed allocation, or a fixture that cannot be opened or read in full, aborts the process, so
 * callers have no error to handle.
 */
#include "tests/lib/fdt/blob.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

// An empty blob still allocates one byte, so a null result can only mean failure, while size_
// stays 0.
Blob::Blob(size_t size) : bytes_(static_cast<char *>(calloc(size ? size : 1, 1))), size_(size) {
  if (!bytes_ || (reinterpret_cast<uintptr_t>(bytes_) & 7))
    abort();
}

Blob::Blob(const void *data, size_t size) : Blob(size) { memcpy(bytes_, data, size); }

Blob::Blob(Blob &&other) noexcept { *this = std::move(other); }

Blob &Blob::operator=(Blob &&other) noexcept {
  // Swapping hands the old buffer to other, whose destructor frees it. A move-constructed blob
  // starts with null and 0, so its source ends up empty.
  std::swap(bytes_, other.bytes_);
  std::swap(size_, other.size_);
  return *this;
}

Blob::~Blob() { free(bytes_); }

Blob Blob::resized(size_t size) const {
  Blob b(size);
  memcpy(b.bytes_, bytes_, size < size_ ? size : size_);
  return b;
}

std::string fixture_path(const std::string &file) {
  return std::string(FDT_FIXTURE_DIR) + "/" + file;
}

Blob load_fixture(const std::string &name) {
  // A name without a dot gets ".dtb" added; one with a dot is used as it is.
  std::string path = fixture_path(name.find('.') == std::string::npos ? name + ".dtb" : name);
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "cannot open fixture %s\n", path.c_str());
    abort();
  }
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  Blob b(static_cast<size_t>(size));
  if (fread(b.data(), 1, b.size(), f) != b.size())
    abort();
  fclose(f);
  return b;
}

uint32_t get_be32(const void *base, size_t offset) {
  const unsigned char *p = static_cast<const unsigned char *>(base) + offset;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void set_be32(void *base, size_t offset, uint32_t value) {
  unsigned char *p = static_cast<unsigned char *>(base) + offset;
  p[0] = (unsigned char)(value >> 24);
  p[1] = (unsigned char)(value >> 16);
  p[2] = (unsigned char)(value >> 8);
  p[3] = (unsigned char)value;
}
