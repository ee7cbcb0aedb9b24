# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
# FLAC songs are decoded with libFLAC (integer); the test songs' FLAC and MP3
# copies are encoded with libFLAC and LAME.
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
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

# Tremor, the integer Vorbis decoder of the song analysis (target "tremor").
# Debian's armel build of it uses ARM assembly whose 31-bit multiply rounds
# where the portable C truncates, so about 3 % of the decoded samples differ by
# one from the PC's and a song would not give the same track file. ARM builds
# therefore compile Debian's source package (fetched by scripts/setup) in its
# portable C form; elsewhere Debian's binary package is that same C code.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|ARM)")
  set(tremor_from_source ON)
else()
  set(tremor_from_source OFF)
endif()
option(VELMORA_TREMOR_SOURCE "Build Tremor from its source package (portable C)" ${tremor_from_source})
if(VELMORA_TREMOR_SOURCE)
  set(TREMOR_DIR ${CMAKE_SOURCE_DIR}/.deps/tremor CACHE PATH "Tremor source folder")
  if(NOT EXISTS ${TREMOR_DIR}/ivorbisfile.h)
    message(FATAL_ERROR "Tremor source not found in ${TREMOR_DIR}: run scripts/setup first")
  endif()
  pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
  add_library(tremor STATIC
    ${TREMOR_DIR}/mdct.c ${TREMOR_DIR}/block.c ${TREMOR_DIR}/window.c ${TREMOR_DIR}/synthesis.c
    ${TREMOR_DIR}/info.c ${TREMOR_DIR}/floor1.c ${TREMOR_DIR}/floor0.c ${TREMOR_DIR}/vorbisfile.c
    ${TREMOR_DIR}/res012.c ${TREMOR_DIR}/mapping0.c ${TREMOR_DIR}/registry.c ${TREMOR_DIR}/codebook.c
    ${TREMOR_DIR}/sharedbook.c)
  # The installed layout: <tremor/ivorbisfile.h>.
  set(tremor_include ${CMAKE_BINARY_DIR}/tremor-include)
  foreach(header ivorbisfile.h ivorbiscodec.h config_types.h)
    configure_file(${TREMOR_DIR}/${header} ${tremor_include}/tremor/${header} COPYONLY)
  endforeach()
  target_include_directories(tremor PRIVATE ${TREMOR_DIR})
  target_include_directories(tremor SYSTEM INTERFACE ${tremor_include})
  # Its own build's flags, without _ARM_ASSEM_: char is signed as the code
  # expects (ARM's is unsigned), and the 64-bit multiplies stay in C.
  target_compile_definitions(tremor PRIVATE _REENTRANT USE_MEMORY_H)
  target_compile_options(tremor PRIVATE -fsigned-char -w)
  # Its functions carry libvorbis's names; hidden, they never meet the
  # libvorbis that SDL_mixer loads for the music.
  set_target_properties(tremor PROPERTIES C_VISIBILITY_PRESET hidden)
  target_link_libraries(tremor PUBLIC PkgConfig::OGG)
else()
  pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
  add_library(tremor INTERFACE)
  target_link_libraries(tremor INTERFACE PkgConfig::TREMOR)
endif()

# libmad, the integer MPEG audio decoder of the song analysis (target "mad").
# Debian's amd64 build is its portable C code with 64-bit products
# (FPM_64BIT); its armel build multiplies with ARM assembly that rounds
# differently, so ARM builds compile the source package (fetched by
# scripts/setup) in that same portable form, and an MP3 gives the same track
# file on the console as on the PC.
option(VELMORA_MAD_SOURCE "Build libmad from its source package (portable C, 64-bit products)" ${tremor_from_source})
if(VELMORA_MAD_SOURCE)
  set(MAD_DIR ${CMAKE_SOURCE_DIR}/.deps/libmad CACHE PATH "libmad source folder")
  if(NOT EXISTS ${MAD_DIR}/frame.c)
    message(FATAL_ERROR "libmad source not found in ${MAD_DIR}: run scripts/setup first")
  endif()
  add_library(mad STATIC
    ${MAD_DIR}/version.c ${MAD_DIR}/fixed.c ${MAD_DIR}/bit.c ${MAD_DIR}/timer.c ${MAD_DIR}/stream.c
    ${MAD_DIR}/frame.c ${MAD_DIR}/synth.c ${MAD_DIR}/decoder.c ${MAD_DIR}/layer12.c ${MAD_DIR}/layer3.c
    ${MAD_DIR}/huffman.c)
  # The library's own settings, as its configure script would write them
  # for a 64-bit product without any assembly (no ASO_* options).
  include(CheckTypeSize)
  check_type_size(int MAD_SIZEOF_INT)
  check_type_size(long MAD_SIZEOF_LONG)
  check_type_size("long long" MAD_SIZEOF_LONG_LONG)
  # In place of the installed header (the public headers joined): those
  # settings, then the public headers from the source folder.
  set(mad_header "#ifndef SONAVEX_LIBMAD_H\n#define SONAVEX_LIBMAD_H\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n")
  string(APPEND mad_header "#define FPM_64BIT\n#define SIZEOF_INT ${MAD_SIZEOF_INT}\n"
                           "#define SIZEOF_LONG ${MAD_SIZEOF_LONG}\n#define SIZEOF_LONG_LONG ${MAD_SIZEOF_LONG_LONG}\n")
  foreach(part version fixed bit timer stream frame synth decoder)
    string(APPEND mad_header "#include \"${MAD_DIR}/${part}.h\"\n")
  endforeach()
  string(APPEND mad_header "#ifdef __cplusplus\n}\n#endif\n#endif\n")
  set(mad_include ${CMAKE_BINARY_DIR}/mad-include)
  file(CONFIGURE OUTPUT ${mad_include}/mad.h CONTENT "${mad_header}" @ONLY)
  target_include_directories(mad PRIVATE ${MAD_DIR})
  target_include_directories(mad SYSTEM INTERFACE ${mad_include})
  target_compile_definitions(mad PRIVATE FPM_64BIT SIZEOF_INT=${MAD_SIZEOF_INT}
    SIZEOF_LONG=${MAD_SIZEOF_LONG} SIZEOF_LONG_LONG=${MAD_SIZEOF_LONG_LONG} HAVE_ASSERT_H HAVE_LIMITS_H
    HAVE_UNISTD_H HAVE_FCNTL_H)
  target_compile_options(mad PRIVATE -w)
  set_target_properties(mad PROPERTIES C_VISIBILITY_PRESET hidden)
else()
  pkg_check_modules(MAD REQUIRED IMPORTED_TARGET mad)
  add_library(mad INTERFACE)
  target_link_libraries(mad INTERFACE PkgConfig::MAD)
endif()
