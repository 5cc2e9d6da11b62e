# Included by ctest at its start, once per GoogleTest suite (the suite's <name>_entries.cmake sets
# the _os_* variables): lists the suite's tests (again only when the executable is newer than the
# list) and adds the ctest entries that run them, a few processes per suite instead of one a test.
#
# An entry named "<suite>:<i>/<n>" runs the i-th of the suite's n gtest shards in one process (a
# suite declared PROCESS_PER_TEST has a shard for each test); with OSVARA_TEST_EACH=1 each test is
# an entry of its own, named as the test. Each entry writes gtest's JSON report and the names it holds
# (<entry>.tests) under OSVARA_TEST_RESULTS (default: the build's test-results folder), so that a
# failed entry can name its failed tests and the tests its process never reached.
#
# Which tests: OSVARA_TEST_SELECT, a regex matched against each test's name ("Suite.Test") and the
# suite's executable name; OSVARA_TEST_EXCLUDE, the same to leave tests out; OSVARA_TEST_NAMES, a
# file of exact test names, one a line.

set(_os_results "$ENV{OSVARA_TEST_RESULTS}")
if(_os_results STREQUAL "")
    set(_os_results "${_os_default_results}")
endif()

if(NOT EXISTS "${_os_exe}")
    # Named and failing instead of dropping out, under the suite's label like its tests.
    add_test("${_os_suite}:NOT_BUILT" "${_os_exe}")
    if(NOT _os_labels STREQUAL "")
        set_tests_properties("${_os_suite}:NOT_BUILT" PROPERTIES LABELS "${_os_labels}")
    endif()
    return()
endif()

if(NOT EXISTS "${_os_list}" OR "${_os_exe}" IS_NEWER_THAN "${_os_list}")
    execute_process(COMMAND "${_os_exe}" --gtest_list_tests
        WORKING_DIRECTORY "${_os_workdir}" TIMEOUT ${_os_list_timeout}
        OUTPUT_VARIABLE _os_out ERROR_VARIABLE _os_err RESULT_VARIABLE _os_rc)
    if(NOT _os_rc EQUAL 0)
        message(FATAL_ERROR "${_os_suite}: listing its tests failed (${_os_rc}):\n${_os_out}\n${_os_err}")
    endif()
    # No name holds a semicolon or a bracket; stray output might, and both would upset CMake's lists.
    string(REGEX REPLACE "[][;]" " " _os_out "${_os_out}")
    string(REGEX REPLACE "\r?\n" ";" _os_lines "${_os_out}")
    set(_os_names "")
    set(_os_case "")
    foreach(_os_line IN LISTS _os_lines)
        # A parameterised or typed test's line ends in a comment with its parameter.
        string(REGEX REPLACE " +#.*$" "" _os_line "${_os_line}")
        if(_os_line MATCHES "^  ([^ ]+)$")
            set(_os_test "${CMAKE_MATCH_1}")
            if(NOT _os_case STREQUAL "" AND NOT _os_case MATCHES "^(.*/)?DISABLED_"
                    AND NOT _os_test MATCHES "^DISABLED_")
                list(APPEND _os_names "${_os_case}${_os_test}")
            endif()
        elseif(_os_line MATCHES "^([^ ]+\\.)$")
            set(_os_case "${CMAKE_MATCH_1}")
        else()
            set(_os_case "")
        endif()
    endforeach()
    string(REPLACE ";" "\n" _os_text "${_os_names}")
    file(WRITE "${_os_list}" "${_os_text}\n")
endif()

file(STRINGS "${_os_list}" _os_all)
set(_os_selected "")
set(_os_wanted "")
if(NOT "$ENV{OSVARA_TEST_NAMES}" STREQUAL "")
    file(STRINGS "$ENV{OSVARA_TEST_NAMES}" _os_wanted)
endif()
set(_os_select "$ENV{OSVARA_TEST_SELECT}")
set(_os_exclude "$ENV{OSVARA_TEST_EXCLUDE}")
foreach(_os_name IN LISTS _os_all)
    if(NOT "$ENV{OSVARA_TEST_NAMES}" STREQUAL "")
        list(FIND _os_wanted "${_os_name}" _os_at)
        if(_os_at LESS 0)
            continue()
        endif()
    endif()
    if(NOT _os_select STREQUAL "" AND NOT _os_name MATCHES "${_os_select}"
            AND NOT _os_suite MATCHES "${_os_select}")
        continue()
    endif()
    if(NOT _os_exclude STREQUAL "" AND (_os_name MATCHES "${_os_exclude}" OR _os_suite MATCHES "${_os_exclude}"))
        continue()
    endif()
    list(APPEND _os_selected "${_os_name}")
endforeach()
list(LENGTH _os_all _os_all_count)
list(LENGTH _os_selected _os_count)
if(_os_count EQUAL 0)
    return()
endif()
file(MAKE_DIRECTORY "${_os_results}")

# _os_add_entry(NAME FILE ENV COUNT ARGS...): one entry with the suite's properties.
macro(_os_add_entry _os_entry _os_file _os_env _os_held)
    add_test("${_os_entry}" "${_os_exe}" ${ARGN} "--gtest_output=json:${_os_results}/${_os_file}.json")
    math(EXPR _os_timeout "${_os_held} * ${_os_test_timeout}")
    set_tests_properties("${_os_entry}" PROPERTIES WORKING_DIRECTORY "${_os_workdir}"
        TIMEOUT ${_os_timeout} ENVIRONMENT "${_os_env}")
    if(NOT _os_labels STREQUAL "")
        set_tests_properties("${_os_entry}" PROPERTIES LABELS "${_os_labels}")
    endif()
    if(NOT _os_fixture STREQUAL "")
        set_tests_properties("${_os_entry}" PROPERTIES FIXTURES_REQUIRED "${_os_fixture}")
    endif()
endmacro()

if("$ENV{OSVARA_TEST_EACH}" STREQUAL "1")
    foreach(_os_name IN LISTS _os_selected)
        string(REGEX REPLACE "[^A-Za-z0-9_.-]" "_" _os_file "${_os_suite}.${_os_name}")
        file(WRITE "${_os_results}/${_os_file}.tests" "${_os_name}\n")
        _os_add_entry("${_os_name}" "${_os_file}" "${_os_environment}" 1 "--gtest_filter=${_os_name}")
    endforeach()
    return()
endif()

# A selection reaches gtest as a filter: the names, or the names left out when that is shorter.
set(_os_filter "")
if(_os_count LESS _os_all_count)
    set(_os_left_out "${_os_all}")
    list(REMOVE_ITEM _os_left_out ${_os_selected})
    string(REPLACE ";" ":" _os_filter "${_os_selected}")
    string(REPLACE ";" ":" _os_negative "${_os_left_out}")
    string(LENGTH "${_os_filter}" _os_positive_length)
    string(LENGTH "${_os_negative}" _os_negative_length)
    if(_os_negative_length LESS _os_positive_length)
        set(_os_filter "-${_os_negative}")
        set(_os_positive_length ${_os_negative_length})
    endif()
    # One argument may not exceed 128 KiB on Linux.
    if(_os_positive_length GREATER 100000)
        message(FATAL_ERROR "${_os_suite}: the selection's filter is too long; select fewer or more of its tests")
    endif()
    set(_os_filter "--gtest_filter=${_os_filter}")
endif()

set(_os_shards ${_os_declared_shards})
# A suite whose tests cannot share a process: as many shards as tests, one test each.
if(_os_each OR _os_shards GREATER _os_count)
    set(_os_shards ${_os_count})
endif()
math(EXPR _os_last "${_os_shards} - 1")
foreach(_os_index RANGE ${_os_last})
    math(EXPR _os_number "${_os_index} + 1")
    set(_os_entry "${_os_suite}:${_os_number}/${_os_shards}")
    set(_os_file "${_os_suite}.${_os_number}of${_os_shards}")
    # gtest gives shard i the i-th, (i+n)-th, ... of the tests its filter keeps, in their order.
    set(_os_held_names "")
    set(_os_at 0)
    foreach(_os_name IN LISTS _os_selected)
        math(EXPR _os_mod "${_os_at} % ${_os_shards}")
        if(_os_mod EQUAL _os_index)
            string(APPEND _os_held_names "${_os_name}\n")
        endif()
        math(EXPR _os_at "${_os_at} + 1")
    endforeach()
    file(WRITE "${_os_results}/${_os_file}.tests" "${_os_held_names}")
    math(EXPR _os_held "(${_os_count} - ${_os_index} + ${_os_shards} - 1) / ${_os_shards}")
    set(_os_env "${_os_environment}")
    if(_os_shards GREATER 1)
        list(APPEND _os_env "GTEST_TOTAL_SHARDS=${_os_shards}" "GTEST_SHARD_INDEX=${_os_index}")
    endif()
    _os_add_entry("${_os_entry}" "${_os_file}" "${_os_env}" ${_os_held} ${_os_filter})
endforeach()
