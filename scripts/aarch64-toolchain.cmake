# Cross-building for 64-bit ARM Linux (a Raspberry Pi) with Debian's
# g++-aarch64-linux-gnu: cmake -DCMAKE_TOOLCHAIN_FILE=scripts/aarch64-toolchain.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Libraries Debian has no cross package for (libsodium) come from their arm64
# package, installed through multiarch into /usr/lib/aarch64-linux-gnu: the
# build machine's root is searched too, in the arm64 folders only.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
list(APPEND CMAKE_FIND_ROOT_PATH /)
