# Images and factory presets compiled into the program as named resources.
file(GLOB BRELK_IMAGE_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/images/*.png")
file(GLOB BRELK_PRESET_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets/*.json")
set(BRELK_RESOURCE_FILES ${BRELK_IMAGE_FILES} ${BRELK_PRESET_FILES})

if(BRELK_RESOURCE_FILES)
    juce_add_binary_data(BrelkEQBinaryData
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${BRELK_RESOURCE_FILES})
    set_target_properties(BrelkEQBinaryData PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(BrelkEQ PUBLIC BrelkEQBinaryData)
    target_compile_definitions(BrelkEQ PUBLIC BRELK_HAS_BINARY_DATA=1)
endif()
