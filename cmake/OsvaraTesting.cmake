# Testing: one GoogleTest executable per library, its tests run in a few processes a suite.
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

# The ctest script that lists a suite's tests when ctest starts and adds the entries running them.
set(OSVARA_SUITE_ENTRIES_SCRIPT "${PROJECT_SOURCE_DIR}/scripts/lib/suite_entries.cmake")

# osvara_add_test(<name> SOURCES ... LIBS ... [DEVSERVER] [ASAN] [TIMEOUT s] [LABELS label]
#                 [SHARDS n | PROCESS_PER_TEST])
# DEVSERVER: the tests need the shared stand-in backend; its port is in the file named by
# OSVARA_DEVSERVER_PORT_FILE. Tests that restart or script a server start their own (DevServer).
# ASAN: the suite also runs in the sanitizer stage of scripts/test (ctest label "asan").
# TIMEOUT: seconds a test (120 by default); an entry may take that times the tests it holds.
# LABELS: one further ctest label ("keychain": run against a private Secret Service).
# SHARDS: the suite's tests run in n processes (gtest shards, one ctest entry each): by default
# the suite's count in OSVARA_SUITE_SHARDS ("<suite> <n>" pairs), else 1.
# PROCESS_PER_TEST: each test in a process of its own, for a suite whose tests cannot share one.
function(osvara_add_test name)
    cmake_parse_arguments(ARG "DEVSERVER;ASAN;PROCESS_PER_TEST" "TIMEOUT;SHARDS" "SOURCES;LIBS;QML_PLUGINS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    osvara_target_defaults(${name})
    target_compile_options(${name} PRIVATE ${OSVARA_SUITE_COMPILE_OPTIONS})
    # A suite's sources share most of their cost (GoogleTest, Qt, our headers), so a unity build
    # compiles them in one batch (the largest suite has 25); a file's local names stay its own.
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
    target_link_libraries(${name} PRIVATE osvara_test_support ${ARG_LIBS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(NOT ARG_SHARDS)
        list(FIND OSVARA_SUITE_SHARDS ${name} at)
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET OSVARA_SUITE_SHARDS ${at} ARG_SHARDS)
        else()
            set(ARG_SHARDS 1)
        endif()
    endif()
    set(labels ${ARG_LABELS})
    if(ARG_ASAN)
        list(APPEND labels asan)
        set_property(GLOBAL APPEND PROPERTY OSVARA_ASAN_SUITES ${name})
    endif()
    list(LENGTH labels label_count)
    if(label_count GREATER 1)
        message(FATAL_ERROR "osvara_add_test(${name}): one ctest label at most, got ${labels}")
    endif()
    set(fixture "")
    if(ARG_DEVSERVER)
        set(fixture devserver)
    endif()
    # test_main sets the offscreen platform and software backend itself.
    set(entries "${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake")
    file(GENERATE OUTPUT "${entries}" CONTENT "set(_os_suite [==[${name}]==])
set(_os_exe [==[$<TARGET_FILE:${name}>]==])
set(_os_list [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.txt]==])
set(_os_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(_os_default_results [==[${PROJECT_BINARY_DIR}/test-results]==])
set(_os_list_timeout 180)
set(_os_test_timeout ${ARG_TIMEOUT})
set(_os_declared_shards ${ARG_SHARDS})
set(_os_each ${ARG_PROCESS_PER_TEST})
set(_os_labels [==[${labels}]==])
set(_os_fixture [==[${fixture}]==])
set(_os_environment [==[OSVARA_DEVSERVER_PORT_FILE=${OSVARA_DEVSERVER_FIXTURE_DIR}/port]==])
include([==[${OSVARA_SUITE_ENTRIES_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${entries}")
endfunction()
