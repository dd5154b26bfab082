# CMake toolchain file: cross-builds for an ARM Cortex-M3 with Debian's gcc-arm-none-eabi and
# newlib. Another Cortex-M takes its own -mcpu (and -mfloat-abi/-mfpu where it has an FPU).
#   cmake -S examples/firmware -B build-m3 \
#         -DCMAKE_TOOLCHAIN_FILE=examples/firmware/board/cortex-m3.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
# The processor's instruction set (a Cortex-M runs Thumb code only), optimised for size: flash is
# what a microcontroller lacks. A CMAKE_C_FLAGS given to cmake replaces these; give more flags in
# the CFLAGS environment variable, which CMake puts before them.
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -Os")
# A test program cannot link before the project gives its start-up code and linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
