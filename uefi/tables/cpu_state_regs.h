// Accessors for the processor registers that the processor-state record reads. The image
// reads them with inline assembly; test builds link replacements of their own.
#pragma once
#include <stdint.h>
#include "image_layout.h"  // PSR_MODE_MASK, PSR_MODE_HYP

#if defined(VOREL_IMAGE)
inline uint32_t cpu_read_cpsr() {
  uint32_t v;
  asm volatile("mrs %0, cpsr" : "=r"(v));
  return v;
}
inline uint32_t cpu_read_sctlr() {
  uint32_t v;
  asm volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(v));
  return v;
}
inline uint32_t cpu_read_hsctlr() {
  uint32_t v;
  asm volatile("mrc p15, 4, %0, c1, c0, 0" : "=r"(v));
  return v;
}
inline uint32_t cpu_read_id_mmfr0() {
  uint32_t v;
  asm volatile("mrc p15, 0, %0, c0, c1, 4" : "=r"(v));
  return v;
}
#else
uint32_t cpu_read_cpsr();
uint32_t cpu_read_sctlr();
uint32_t cpu_read_hsctlr();
uint32_t cpu_read_id_mmfr0();
#endif

// HSCTLR in hypervisor mode, else SCTLR.
inline uint32_t cpu_read_control(uint32_t cpsr) {
  return (cpsr & PSR_MODE_MASK) == PSR_MODE_HYP ? cpu_read_hsctlr() : cpu_read_sctlr();
}
