# Shared build settings and helpers for the three flavors.
#   VOREL_TARGET  freestanding A32 code for the image (arm-none-eabi)
#   VOREL_ARM     unit tests in the target ABI, run under qemu-arm
#   VOREL_HOST    host build with sanitizers, oracles (libfdt, liblzma) and fuzzers
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS ON)
set(CMAKE_C_STANDARD 11)

set(VOREL_TARGET OFF)
set(VOREL_ARM OFF)
set(VOREL_HOST OFF)
if(VOREL_FLAVOR STREQUAL target)
  set(VOREL_TARGET ON)
elseif(VOREL_FLAVOR STREQUAL arm)
  set(VOREL_ARM ON)
else()
  set(VOREL_HOST ON)
endif()

set(VOREL_ROOT ${CMAKE_SOURCE_DIR})
include_directories(${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})

# Flags for code that goes into the image. Shared code must run on every processor family
# of the processor table, so its baseline is ARMv4T; UEFI-only code may use ARMv7-A.
set(VOREL_FREESTANDING_FLAGS
  -marm -mno-unaligned-access -mfloat-abi=soft
  -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-threadsafe-statics
  -fno-builtin -fPIE -fno-plt -fno-common -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections -fdata-sections -fno-stack-protector
  -Os -g -Wall -Wextra -Werror
  -include ${CMAKE_SOURCE_DIR}/include/visibility.h)

# vorel_image_code(NAME [ARCH armv4t|armv7-a] SOURCES ...)
# A static library of image code (target flavor only; name it image_<component>). Its name is
# appended to the global property VOREL_IMAGE_LIBS, from which the image link takes them.
function(vorel_image_code name)
  cmake_parse_arguments(A "" "ARCH" "SOURCES" ${ARGN})
  if(NOT A_ARCH)
    set(A_ARCH armv4t)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VOREL_FREESTANDING_FLAGS} -march=${A_ARCH}
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
  target_compile_definitions(${name} PRIVATE VOREL_IMAGE=1)
  # Every image library is collected here; the image link takes them all.
  set_property(GLOBAL APPEND PROPERTY VOREL_IMAGE_LIBS ${name})
endfunction()

# GoogleTest, built from Debian's sources for the arm and host flavors.
if(VOREL_ARM OR VOREL_HOST)
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources missing: run tools/setup")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if(VOREL_HOST)
  set(VOREL_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

# vorel_unit_test(NAME SOURCES ... [LIBS ...])
# A GoogleTest program: on the arm flavor it runs under qemu-arm; on the host flavor it is
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
function(vorel_unit_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gtest gmock gtest_main)
  target_compile_definitions(${name} PRIVATE VOREL_TEST=1 ${A_DEFINES})
  if(VOREL_HOST)
    target_compile_options(${name} PRIVATE ${VOREL_SANITIZE} -g)
    target_link_options(${name} PRIVATE ${VOREL_SANITIZE})
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# vorel_test_library(NAME SOURCES ... [LIBS ...]): project code compiled for tests
# (arm and host flavors), sanitized on the host.
function(vorel_test_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_definitions(${name} PUBLIC VOREL_TEST=1 ${A_DEFINES})
  target_compile_options(${name} PRIVATE ${A_OPTIONS})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
  if(VOREL_HOST)
    # Coverage hooks too, so fuzz targets linked against this library are guided.
    target_compile_options(${name} PRIVATE ${VOREL_SANITIZE} -fsanitize=fuzzer-no-link -g)
  endif()
endfunction()

# vorel_fuzzer(NAME SOURCES ... [LIBS ...] [RUNS n] [ARGS ...]): a libFuzzer target (host
# flavor only); CTest runs it for a fixed number of runs, with ARGS added (seeds, limits).
function(vorel_fuzzer name)
  cmake_parse_arguments(A "" "RUNS" "SOURCES;LIBS;DEFINES;ARGS" ${ARGN})
  if(NOT VOREL_HOST)
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE VOREL_TEST=1 ${A_DEFINES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -g)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_test(NAME ${name} COMMAND ${name} -runs=${A_RUNS} -seed=1 ${A_ARGS})
endfunction()
