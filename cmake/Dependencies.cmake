# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
pkg_check_modules(TSLIB REQUIRED IMPORTED_TARGET tslib)
pkg_check_modules(GLESV1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

if(VELMORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMORA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# KISS FFT in fixed-point mode with a 32-bit scalar. Debian's binary package is
# float only, so scripts/setup fetches the source package and we build it here.
# The analysis transforms with its own code (game/Analysis/Fft1024); KISS FFT is
# the reference that the tests and benchmarks hold it against.
set(KISSFFT_DIR ${CMAKE_SOURCE_DIR}/.deps/kissfft CACHE PATH "KISS FFT source folder")
if(NOT EXISTS ${KISSFFT_DIR}/kiss_fft.c)
  message(FATAL_ERROR "KISS FFT source not found in ${KISSFFT_DIR}: run scripts/setup first")
endif()
add_library(kissfft32 STATIC ${KISSFFT_DIR}/kiss_fft.c)
target_include_directories(kissfft32 SYSTEM PUBLIC ${KISSFFT_DIR})
target_compile_definitions(kissfft32 PUBLIC FIXED_POINT=32)
target_compile_options(kissfft32 PRIVATE -w)
