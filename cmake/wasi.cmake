# Building Velk for WebAssembly (WASI) with clang and Debian's wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32 and libclang-rt-14-dev-wasm32, linked by lld:
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasi.cmake
#   cmake --build build-web --target playground
# The module is a WASI command (velk.wasm): Node's node:wasi runs it, and the playground's own
# small file system runs it in a browser.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Debian's WebAssembly C++ library is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The stack of a WASI command is 64 KiB by default, and nested macro expansions keep a line
# buffer each on it (up to 64 of 4 KiB): 1 MiB, placed first in memory so that running past it
# traps instead of overwriting the data behind it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=1048576 -Wl,--stack-first")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
