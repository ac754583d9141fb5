# Images and factory presets compiled into the program as named resources.
# The order of the table matters: the four images first, then the factory presets
# by number (their file names begin with the two-digit number, so sorting is enough).
set(BRELK_IMAGE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources/images")
set(BRELK_IMAGE_NAMES brelk-logo.png brelk-logo-120.png knob_large.png knob_small.png)

set(BRELK_IMAGE_FILES)
foreach(name IN LISTS BRELK_IMAGE_NAMES)
    if(EXISTS "${BRELK_IMAGE_DIR}/${name}")
        list(APPEND BRELK_IMAGE_FILES "${BRELK_IMAGE_DIR}/${name}")
    endif()
endforeach()

file(GLOB BRELK_PRESET_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets/*.json")
list(SORT BRELK_PRESET_FILES)
set(BRELK_RESOURCE_FILES ${BRELK_IMAGE_FILES} ${BRELK_PRESET_FILES})

# A new or removed image must be noticed too.
file(GLOB BRELK_IMAGE_GLOB CONFIGURE_DEPENDS "${BRELK_IMAGE_DIR}/*.png")

if(BRELK_RESOURCE_FILES)
    # juce_add_binary_data regenerates only when its list of inputs is rewritten,
    # which happens at configure time: reconfigure whenever a resource changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRELK_RESOURCE_FILES})

    juce_add_binary_data(BrelkEQBinaryData
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${BRELK_RESOURCE_FILES})
    set_target_properties(BrelkEQBinaryData PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(BrelkEQ PUBLIC BrelkEQBinaryData)
    if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
        target_compile_options(BrelkEQBinaryData PRIVATE -fno-sanitize=all)
    endif()
    target_compile_definitions(BrelkEQ PUBLIC BRELK_HAS_BINARY_DATA=1)
endif()
