# Writes <PCH>.sum, the checksum ccache hashes instead of the precompiled
# header itself (its pch_external_checksum setting).
#
# Clang's header records the absolute paths of its inputs, so its bytes differ
# from one checkout to the next and a fresh clone would find nothing of an
# earlier build in the cache. Its checksum is therefore taken over what it was
# built from: the options it records and the contents of its input files, with
# the checkout's own folders left out. GCC's header is hashed as it stands.
#
# Usage: cmake -DPCH=<file> -DCOMPILER=<path> -DCOMPILER_ID=<id>
#              -DSOURCE_DIR=<dir> -DBINARY_DIR=<dir> -P WritePchChecksum.cmake

function(checkout_independent text out)
    string(REPLACE "${BINARY_DIR}" "<build>" text "${text}")
    string(REPLACE "${SOURCE_DIR}" "<source>" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND "${COMPILER}" -fsyntax-only -Xclang -module-file-info "${PCH}"
        OUTPUT_VARIABLE info ERROR_VARIABLE info RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot read the precompiled header ${PCH}: ${info}")
    endif()
    checkout_independent("${info}" description)

    string(REGEX MATCHALL "Input file: [^\n]*" inputs "${info}")
    foreach(input IN LISTS inputs)
        string(REGEX REPLACE "^Input file: " "" file "${input}")
        string(REGEX REPLACE " \\[System\\]$" "" file "${file}")
        string(FIND "${file}" "${SOURCE_DIR}/" inSource)
        string(FIND "${file}" "${BINARY_DIR}/" inBuild)
        if(inSource EQUAL 0 OR inBuild EQUAL 0)
            # The checkout's own files may name the checkout (the header CMake
            # writes includes ours by its absolute path).
            file(READ "${file}" content)
            checkout_independent("${content}" content)
            string(SHA256 fileSum "${content}")
        else()
            file(SHA256 "${file}" fileSum)
        endif()
        string(APPEND description "${fileSum}\n")
    endforeach()
    string(SHA256 checksum "${description}")
else()
    file(SHA256 "${PCH}" checksum)
endif()

file(WRITE "${PCH}.sum" "${checksum}\n")
