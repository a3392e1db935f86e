# Warnings are errors for our own code.
function(fennok_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 gives false maybe-uninitialized (std::variant), stringop-overflow and restrict
        # (inlined string and vector copies) warnings at -O2 and above.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-restrict)
    endif()
    if(FENNOK_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# A library made of every source below a folder; new files need no edit here.
function(fennok_library name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    fennok_warnings(${name})
    if(FENNOK_SANITIZE)
        target_link_options(${name} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

# One program per folder under apps/ or tools/: every .cpp in it.
function(fennok_program name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_executable(${name} ${sources})
    fennok_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# One test program per folder under tests/: every .cpp in it, run through ctest.
function(fennok_test name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    fennok_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE FENNOK_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    include(GoogleTest)
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "FENNOK_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
