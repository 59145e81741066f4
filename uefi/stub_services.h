// Services of the stub's console and command-line code that the boot sequence uses.
#pragma once
#include <efi.h>
#include "uefi/cmdline/cmdline.h"
#include "uefi/console/console.h"

// Level markers in front of a message text.
#define LOG_ERROR "\001" "3"
#define LOG_WARNING "\001" "4"
#define LOG_INFO "\001" "6"
#define LOG_DEBUG "\001" "7"

