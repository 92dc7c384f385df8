# The one source of the tests' report descriptors: fixtures/hid_descriptors.json,
# real devices' descriptors and the emulated matrices', each with the
# lengths the HID class driver gives its collections. Made into a header
# (and the hex file hid-caps reads) at configure time, so no test parses JSON.
set(recorded_json ${CMAKE_CURRENT_LIST_DIR}/fixtures/hid_descriptors.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recorded_json})
file(READ ${recorded_json} recorded)
string(JSON count LENGTH "${recorded}")
math(EXPR last "${count} - 1")
set(entries "")
foreach(i RANGE ${last})
    string(JSON name GET "${recorded}" ${i} name)
    string(JSON hex GET "${recorded}" ${i} descriptor_hex)
    string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1," bytes "${hex}")
    string(JSON collections LENGTH "${recorded}" ${i} collections)
    math(EXPR lastCollection "${collections} - 1")
    set(expected "")
    foreach(c RANGE ${lastCollection})
        foreach(field usage_page usage input_len output_len feature_len)
            string(JSON ${field} GET "${recorded}" ${i} collections ${c} ${field})
        endforeach()
        string(APPEND expected "{${usage_page}, ${usage}, ${input_len}, ${output_len}, ${feature_len}}, ")
    endforeach()
    string(APPEND entries "    {\"${name}\", {${bytes}}, {${expected}}},\n")
    if(name STREQUAL "led_matrix")
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/generated/led_matrix.hex "${hex}\n")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/recorded_descriptors.h CONTENT [[
#pragma once
// Made by recorded_descriptors.cmake from fixtures/hid_descriptors.json.

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

struct RecordedCollection {
    int UsagePage, Usage, Input, Output, Feature;
};

struct RecordedDescriptor {
    std::string_view Name;
    std::vector<std::uint8_t> Bytes;
    std::vector<RecordedCollection> Collections;
};

inline const std::vector<RecordedDescriptor> kRecordedDescriptors = {
@entries@};

inline const std::vector<std::uint8_t>& RecordedBytes(std::string_view name)
{
    for (const RecordedDescriptor& d : kRecordedDescriptors)
        if (d.Name == name)
            return d.Bytes;
    throw std::out_of_range("no recorded descriptor of that name");
}
]] @ONLY)
