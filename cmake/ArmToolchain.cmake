# Cross-compiling for the console's CPU class (32-bit ARM, ARMv5TE, soft float).
#
#   cmake -S . -B build-wiz -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/ArmToolchain.cmake \
#         -DVELMORA_PLATFORM=Wiz
#
# The compiler and the sysroot are settings, so that the console SDK's own
# toolchain fits in the same way as Debian's armel cross compiler:
#   VELMORA_CROSS_PREFIX     compiler prefix, "arm-linux-gnueabi-" (gcc and g++ follow it;
#                            may be a full path such as /opt/sdk/bin/arm-linux-)
#   VELMORA_SYSROOT          the target's root with its headers and libraries (default:
#                            .deps/sysroot-armel, made by scripts/sysroot)
#   VELMORA_CROSS_MULTIARCH  the library folder name below lib/ and usr/lib/ in a Debian
#                            style sysroot ("arm-linux-gnueabi"); empty for a flat one
#   VELMORA_CROSS_FLAGS      code generation flags, "-march=armv5te"
#   VELMORA_CROSS_EMULATOR   the user-mode emulator that runs target programs here
#                            (tests, tools), "qemu-arm" when it is installed
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VELMORA_CROSS_PREFIX "arm-linux-gnueabi-" CACHE STRING "Cross compiler prefix")
set(VELMORA_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../.deps/sysroot-armel" CACHE PATH "Target sysroot")
set(VELMORA_CROSS_MULTIARCH "arm-linux-gnueabi" CACHE STRING "Library folder name in the sysroot")
set(VELMORA_CROSS_FLAGS "-march=armv5te" CACHE STRING "Target code generation flags")
get_filename_component(VELMORA_SYSROOT "${VELMORA_SYSROOT}" ABSOLUTE)
if(NOT EXISTS "${VELMORA_SYSROOT}/usr/include")
  message(FATAL_ERROR "No sysroot at ${VELMORA_SYSROOT}: run scripts/sysroot (or set VELMORA_SYSROOT)")
endif()

# try_compile projects read this file again: hand them the settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     VELMORA_CROSS_PREFIX VELMORA_SYSROOT VELMORA_CROSS_MULTIARCH VELMORA_CROSS_FLAGS)

set(CMAKE_C_COMPILER "${VELMORA_CROSS_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${VELMORA_CROSS_PREFIX}g++")
set(CMAKE_SYSROOT "${VELMORA_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${VELMORA_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "${VELMORA_CROSS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VELMORA_CROSS_FLAGS}")

set(lib_dirs "${VELMORA_SYSROOT}/lib" "${VELMORA_SYSROOT}/usr/lib")
set(pkg_dirs "${VELMORA_SYSROOT}/usr/lib/pkgconfig" "${VELMORA_SYSROOT}/usr/share/pkgconfig")
if(VELMORA_CROSS_MULTIARCH)
  set(CMAKE_LIBRARY_ARCHITECTURE "${VELMORA_CROSS_MULTIARCH}")
  list(PREPEND lib_dirs "${VELMORA_SYSROOT}/lib/${VELMORA_CROSS_MULTIARCH}"
       "${VELMORA_SYSROOT}/usr/lib/${VELMORA_CROSS_MULTIARCH}")
  list(PREPEND pkg_dirs "${VELMORA_SYSROOT}/usr/lib/${VELMORA_CROSS_MULTIARCH}/pkgconfig")
endif()

# The libraries we link pull in their own (SDL's); the linker finds those in
# the sysroot too.
string(REPLACE ";" ":" rpath_link "${lib_dirs}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,-rpath-link,${rpath_link}")
endforeach()

# pkg-config answers for the target: its .pc files, paths inside the sysroot.
string(REPLACE ";" ":" pkg_path "${pkg_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_path}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELMORA_SYSROOT}")

# Target programs run here under user-mode emulation, with the sysroot as the
# root of their file lookups (the dynamic loader, libraries). The variables
# are inherited by the programs a test starts, which the kernel hands to the
# emulator again (binfmt_misc).
find_program(VELMORA_CROSS_EMULATOR NAMES qemu-arm qemu-arm-static)
if(VELMORA_CROSS_EMULATOR)
  set(guest_libs "/lib;/usr/lib")
  if(VELMORA_CROSS_MULTIARCH)
    set(guest_libs "/lib/${VELMORA_CROSS_MULTIARCH};/usr/lib/${VELMORA_CROSS_MULTIARCH};${guest_libs}")
  endif()
  string(REPLACE ";" ":" guest_libs "${guest_libs}")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "QEMU_LD_PREFIX=${VELMORA_SYSROOT}" "LD_LIBRARY_PATH=${guest_libs}" "${VELMORA_CROSS_EMULATOR}")
endif()
