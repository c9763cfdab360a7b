# Sanitizer and fuzzing builds. The options go on every target of the tree
# (JUCE's modules are compiled into them), so they must be set before any.

set(VORQUELINDRA_SANEAR "" CACHE STRING
    "Sanitizers for the whole build, e.g. address;undefined or thread (empty: none)")
option(VORQUELINDRA_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)

if(VORQUELINDRA_SANEAR)
    list(JOIN VORQUELINDRA_SANEAR "," saneadores)
    # Frame pointers and line tables keep the reports' stacks readable.
    add_compile_options(-fsanitize=${saneadores} -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
    add_link_options(-fsanitize=${saneadores})
endif()

if(VORQUELINDRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VORQUELINDRA_FUZZ needs clang (libFuzzer)")
    endif()
    # Coverage for the fuzzer everywhere; only the fuzz targets link its main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
