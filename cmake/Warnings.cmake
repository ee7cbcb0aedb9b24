# Warnings for our own code; third-party code is compiled with its own options.
set(VELMORA_WARNINGS -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter)
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()

# Source file names in assertion lines and logs are recorded relative to the tree.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# Track files and race courses are computed partly in float and must come out
# the same, bit for bit, wherever they are built: no fused multiply-adds.
add_compile_options(-ffp-contract=off)
