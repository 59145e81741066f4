// Builds TCG event logs byte by byte for the tests.
#pragma once
#include <stdint.h>
#include <string.h>

#include <utility>
#include <vector>

struct tpm_log_builder {
  std::vector<uint8_t> bytes;

  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) { u8(v & 0xff), u8(v >> 8); }
  void u32(uint32_t v) { u16(v & 0xffff), u16(v >> 16); }
  void u64(uint64_t v) { u32((uint32_t)v), u32((uint32_t)(v >> 32)); }
  void fill(size_t n, uint8_t v = 0) { bytes.insert(bytes.end(), n, v); }
  size_t size() const { return bytes.size(); }

  // TCG_PCR_EVENT: PCR, type, 20-byte digest, size, data.
  void pcr_event(uint32_t type, uint32_t data_size, uint8_t digest_byte = 0) {
    u32(0), u32(type), fill(20, digest_byte), u32(data_size), fill(data_size, 0xee);
  }

  // The TCG_EfiSpecIDEvent that opens a crypto-agile log, with {id, digest size} pairs.
  void spec_id_event(const std::vector<std::pair<uint16_t, uint16_t>> &algorithms,
                     const char *signature = "Spec ID Event03", uint32_t pcr = 0, uint32_t type = 3,
                     uint32_t count_override = UINT32_MAX) {
    uint32_t data = 16 + 4 + 4 + 4 + 4 * (uint32_t)algorithms.size() + 1;
    u32(pcr), u32(type), fill(20), u32(data);
    char sig[16] = {};
    memcpy(sig, signature, strnlen(signature, 16));
    for (char c : sig)
      u8((uint8_t)c);
    u32(0);                      // platformClass
    u8(0), u8(2), u8(0), u8(2);  // versions, uintn size
    u32(count_override != UINT32_MAX ? count_override : (uint32_t)algorithms.size());
    for (auto &a : algorithms)
      u16(a.first), u16(a.second);
    u8(0);  // vendorInfoSize
  }

  // TCG_PCR_EVENT2 with one digest per id (digest_size bytes each, as given).
  void agile_event(uint32_t type, const std::vector<std::pair<uint16_t, uint16_t>> &digests,
                   uint32_t data_size) {
    u32(1), u32(type), u32((uint32_t)digests.size());
    for (auto &d : digests)
      u16(d.first), fill(d.second, 0xab);
    u32(data_size), fill(data_size, 0xcd);
  }
};
