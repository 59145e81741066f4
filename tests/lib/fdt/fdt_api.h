// The device-tree interface under test: this project's library, or Debian's libfdt when the
// suite is built as the oracle (FDT_ORACLE).
#ifndef VOREL_TESTS_FDT_FDT_API_H
#define VOREL_TESTS_FDT_FDT_API_H

#ifdef FDT_ORACLE
#include <libfdt.h>
#else
#include "lib/fdt/libfdt.h"
#endif

#endif
