# 32-bit Linux, for the benchmark: the DLL's sources with its code generation, against peers built as a 32-bit Windows
# program links them (scripts/peers32), and Debian's i386 OpenCV.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)

# Where Debian's i386 libraries lie, which GCC's -m32 does not search.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
