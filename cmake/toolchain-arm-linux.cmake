# Unit tests in the target's ABI: static 32-bit ARM Linux programs run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_C_FLAGS_INIT "-marm")
# -Wno-psabi: the notes that GCC 7.1 changed how some arguments are passed concern
# mixing objects from compilers before it, which these programs never do.
set(CMAKE_CXX_FLAGS_INIT "-marm -Wno-psabi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
