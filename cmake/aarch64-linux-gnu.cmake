# Cross-compiling for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 multiarch libraries (libmpfr-dev:arm64,
# libgmp-dev:arm64 after `dpkg --add-architecture arm64`). The programs run here
# under qemu-user: `qemu-aarch64 -L / PROGRAM`, with the arm64 C library that
# libmpfr-dev:arm64 brings in /lib/aarch64-linux-gnu (the cross compiler's own
# copy in /usr/aarch64-linux-gnu may be another Debian revision, and its loader
# with that C library hangs at the first thread start).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries and headers from the arm64 multiarch folders (/usr/lib/aarch64-linux-gnu,
# /usr/include/aarch64-linux-gnu), never the build machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
