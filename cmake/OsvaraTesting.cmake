# Test helpers: one GoogleTest executable per library, discovered test by test.
include(GoogleTest)
find_package(GTest REQUIRED)

set(OSVARA_DEVSERVER_MAIN "${PROJECT_SOURCE_DIR}/devserver/src/main.js")
# The sanitizer preset compiles the suites at -O0 (their GoogleTest code takes nearly twice the
# compile time at -O1) and the ci preset at -Og (a sixth less than -O2, keeping the warnings that
# need data flow), while the libraries under test keep the build type's flags.
set(OSVARA_SUITE_COMPILE_OPTIONS "" CACHE STRING "Compile options added to every test suite (a list)")
# Global, so that the benchmarks' short runs under bench/ find the stand-in backend too.
set(OSVARA_DEVSERVER_FIXTURE_DIR "${PROJECT_BINARY_DIR}/devserver-fixture" CACHE INTERNAL "")

# The suites labelled "asan", gathered once every directory has added its tests: the target
# osvara_asan_suites builds them all (and what they need), and asan-suites.txt in the build folder
# lists each with its executable, so that the sanitizer stage can tell a suite that was not built.
function(osvara_write_asan_suites)
    get_property(suites GLOBAL PROPERTY OSVARA_ASAN_SUITES)
    add_custom_target(osvara_asan_suites)
    set(lines "")
    foreach(suite IN LISTS suites)
        add_dependencies(osvara_asan_suites ${suite})
        string(APPEND lines "${suite} $<TARGET_FILE:${suite}>\n")
    endforeach()
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/asan-suites.txt" CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL osvara_write_asan_suites)

# osvara_add_test(<name> SOURCES ... LIBS ... [DEVSERVER] [ASAN] [TIMEOUT s] [LABELS label])
# DEVSERVER: the tests need the shared stand-in backend; its port is in the file named by
# OSVARA_DEVSERVER_PORT_FILE. Tests that restart or script a server start their own (DevServer).
# ASAN: the suite also runs in the sanitizer stage of scripts/test (ctest label "asan").
# LABELS: one further ctest label ("keychain": run against a private Secret Service).
function(osvara_add_test name)
    cmake_parse_arguments(ARG "DEVSERVER;ASAN" "TIMEOUT" "SOURCES;LIBS;QML_PLUGINS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    osvara_target_defaults(${name})
    target_compile_options(${name} PRIVATE ${OSVARA_SUITE_COMPILE_OPTIONS})
    # A suite's sources share most of their cost (GoogleTest, Qt, our headers), so a unity build
    # compiles them in one batch (the largest suite has 25); a file's local names stay its own.
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
    target_link_libraries(${name} PRIVATE osvara_test_support ${ARG_LIBS})
    # gtest_discover_tests writes each list element as its own argument, so every property given
    # here has a single value; test_main sets the offscreen platform and software backend itself.
    set(props ENVIRONMENT "OSVARA_DEVSERVER_PORT_FILE=${OSVARA_DEVSERVER_FIXTURE_DIR}/port")
    if(ARG_DEVSERVER)
        list(APPEND props FIXTURES_REQUIRED devserver)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    list(APPEND props TIMEOUT ${ARG_TIMEOUT})
    set(labels ${ARG_LABELS})
    if(ARG_ASAN)
        list(APPEND labels asan)
        set_property(GLOBAL APPEND PROPERTY OSVARA_ASAN_SUITES ${name})
    endif()
    list(LENGTH labels label_count)
    if(label_count GREATER 1)
        message(FATAL_ERROR "osvara_add_test(${name}): one ctest label at most, got ${labels}")
    elseif(label_count EQUAL 1)
        list(APPEND props LABELS ${labels})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
