# Included from tests/: the Windows side's tests, under Wine on a prefix of this build's own,
# made once by the wine_prefix fixture. Every test starts a wineserver of
# its own on that prefix, so they take the prefix one at a time.
set(LEDS_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
add_test(NAME wine_prefix COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/make-wine-prefix.sh ${LEDS_WINEPREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix RESOURCE_LOCK wineprefix TIMEOUT 300)

function(leds_wine_test name)
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED wine_prefix
        RESOURCE_LOCK wineprefix
        ENVIRONMENT "WINEPREFIX=${LEDS_WINEPREFIX}")
endfunction()

leds_wine_test(test_core)
leds_wine_test(test_ledsctl_patterns)

# The backend against emulated devices: the Linux build's wine-hid-host
# makes them and runs the test program under Wine inside its testbed.
set(LEDS_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "The Linux build, whose wine-hid-host serves emulated devices to the tests")
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
add_executable(test_windows_backend
    windows/test_windows_backend.cpp
    windows/host_link.cpp
    core/test_main.cpp
)
target_include_directories(test_windows_backend PRIVATE ${DOCTEST_INCLUDE_DIR})
target_link_libraries(test_windows_backend PRIVATE editor event_loops)
# Decoys of the two system DLLs beside the program, and in the folder it
# runs in: loading either ends the test with status 86.
foreach(dll hid setupapi)
    add_library(decoy_${dll} MODULE windows/decoy_dll.cpp)
    set_target_properties(decoy_${dll} PROPERTIES PREFIX "" OUTPUT_NAME ${dll} SUFFIX .dll
        LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:test_windows_backend>)
    add_dependencies(test_windows_backend decoy_${dll})
endforeach()

# One Wine and one testbed per case: winebus takes no device added after a
# removal, so no case may follow another's unplug.
foreach(case listing transfers "send pass" hot-plug errors command)
    string(REPLACE " " "_" name "windows_backend_${case}")
    add_test(NAME ${name}
        COMMAND ${UMOCKDEV_WRAPPER} ${LEDS_HOST_BUILD_DIR}/tests/wine-hid-host
                ${PROJECT_SOURCE_DIR}/tests/wine/wine-run $<TARGET_FILE:test_windows_backend> "--test-case=${case}"
        WORKING_DIRECTORY $<TARGET_FILE_DIR:test_windows_backend>)
    leds_wine_test(${name})
    # A filter that matches no case would pass with nothing run.
    set_tests_properties(${name} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
        FAIL_REGULAR_EXPRESSION "test cases: 0 ")
endforeach()

# ledsctl.exe end to end: one Wine with three devices for most cases, and
# one that starts with none for --wait.
add_executable(test_ledsctl_windows windows/test_ledsctl_windows.cpp windows/host_link.cpp windows/ledsctl_process.cpp core/test_main.cpp)
target_include_directories(test_ledsctl_windows PRIVATE ${DOCTEST_INCLUDE_DIR})
target_link_libraries(test_ledsctl_windows PRIVATE windows_common)
target_compile_definitions(test_ledsctl_windows PRIVATE LEDS_VERSION="${PROJECT_VERSION}")
add_dependencies(test_ledsctl_windows ledsctl)
foreach(run "list,set,read,usage errors,device paths,lost output" wait "report shapes")
    string(REGEX REPLACE "[ ,]" "_" name "windows_ledsctl_${run}")
    add_test(NAME ${name}
        COMMAND ${UMOCKDEV_WRAPPER} ${LEDS_HOST_BUILD_DIR}/tests/wine-hid-host
                ${PROJECT_SOURCE_DIR}/tests/wine/wine-run $<TARGET_FILE:test_ledsctl_windows> "--test-case=${run}")
    leds_wine_test(${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "test cases: 0 ")
endforeach()

# The window's start-up in its own process: the first frame before the device list.
add_executable(test_windows_window_start windows/test_windows_window_start.cpp core/test_main.cpp)
target_include_directories(test_windows_window_start PRIVATE ${DOCTEST_INCLUDE_DIR})
target_link_libraries(test_windows_window_start PRIVATE leds_win memory_hid_backend)
# Wine makes no window without an X server: one of the test's own.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME windows_window_start
    COMMAND ${XVFB_RUN} -a ${PROJECT_SOURCE_DIR}/tests/wine/wine-run $<TARGET_FILE:test_windows_window_start>)
leds_wine_test(windows_window_start)
set_tests_properties(windows_window_start PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION "test cases: 0 ")

# ledsctl.exe's play, text, image and identify: one Wine per case, as the
# hot-plug case pulls a matrix out.
add_executable(test_ledsctl_play_windows windows/test_ledsctl_play_windows.cpp windows/host_link.cpp windows/ledsctl_process.cpp core/test_main.cpp)
target_include_directories(test_ledsctl_play_windows PRIVATE ${DOCTEST_INCLUDE_DIR})
target_link_libraries(test_ledsctl_play_windows PRIVATE windows_common)
add_dependencies(test_ledsctl_play_windows ledsctl)
foreach(case play hot-plug ctrl-c)
    string(REPLACE "-" "_" name "windows_ledsctl_play_${case}")
    add_test(NAME ${name}
        COMMAND ${UMOCKDEV_WRAPPER} ${LEDS_HOST_BUILD_DIR}/tests/wine-hid-host
                ${PROJECT_SOURCE_DIR}/tests/wine/wine-run $<TARGET_FILE:test_ledsctl_play_windows> "--test-case=${case}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    leds_wine_test(${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "test cases: 0 ")
endforeach()

# The LEDs window seen from outside through oleacc, for the window's tests.
add_executable(window_probe windows/window_probe.cpp)
# uuid first: oleacc's import library has an IID_IAccessible of its own that is no IID.
target_link_libraries(window_probe PRIVATE windows_common uuid oleacc ole32 oleaut32)

# leds.exe as a user meets it, one Wine per case: the Linux build's driver
# starts it on an Xvfb of its own and works it with xdotool.
foreach(case window read hot-plug accessibility "high DPI")
    string(REPLACE " " "_" name "windows_window_${case}")
    add_test(NAME ${name}
        COMMAND ${UMOCKDEV_WRAPPER} ${LEDS_HOST_BUILD_DIR}/tests/test_windows_window "--test-case=${case}")
    leds_wine_test(${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "test cases: 0 "
        ENVIRONMENT "WINEPREFIX=${LEDS_WINEPREFIX};LEDS_EXE=$<TARGET_FILE:leds>;LEDS_WINDOW_PROBE=$<TARGET_FILE:window_probe>;LEDS_WINE_RUN=${PROJECT_SOURCE_DIR}/tests/wine/wine-run")
endforeach()

# The downloads: the installer and the zip, on a fresh prefix of their own.
add_test(NAME windows_downloads
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_downloads.sh ${LEDS_SETUP} ${LEDS_ZIP} ${PROJECT_VERSION}
            ${CMAKE_CURRENT_BINARY_DIR}/downloads-test)
set_tests_properties(windows_downloads PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77 FAIL_REGULAR_EXPRESSION "FAIL:" RESOURCE_LOCK wineprefix)
