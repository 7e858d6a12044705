# 32-bit Linux, for the benchmark: the DLL's sources with its code generation, against Debian's i386 libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)

# Where an i386 compiler of Debian's would look, and GCC's -m32 does not: libjpeg's and libtiff's headers differ there.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES /usr/include/i386-linux-gnu)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES /usr/include/i386-linux-gnu)
