# Runs the generators of tools/ at build time: textures, atlases and skeletons for the three texture
# sets, and the sounds and music. Everything lands in ${FENNOK_GENERATED_DATA}; nothing is committed.
set(fennok_generated_outputs "")
foreach(set 540 720 1080)
    set(marker ${FENNOK_GENERATED_DATA}/textures/${set}/_)
    add_custom_command(OUTPUT ${marker}
        COMMAND $<TARGET_FILE:fennok-artgen> ${FENNOK_GENERATED_DATA} ${set}
        DEPENDS fennok-artgen
        COMMENT "Drawing texture set ${set}"
        VERBATIM)
    list(APPEND fennok_generated_outputs ${marker})
endforeach()

add_custom_command(OUTPUT ${FENNOK_GENERATED_DATA}/res/.skeletons
    COMMAND $<TARGET_FILE:fennok-artgen> ${FENNOK_GENERATED_DATA} skeletons
    DEPENDS fennok-artgen
    COMMENT "Writing skeletons"
    VERBATIM)
list(APPEND fennok_generated_outputs ${FENNOK_GENERATED_DATA}/res/.skeletons)

add_custom_command(OUTPUT ${FENNOK_GENERATED_DATA}/sounds/.sounds
    COMMAND $<TARGET_FILE:fennok-soundgen> ${FENNOK_GENERATED_DATA}
    DEPENDS fennok-soundgen
    COMMENT "Synthesising sounds and music"
    VERBATIM)
list(APPEND fennok_generated_outputs ${FENNOK_GENERATED_DATA}/sounds/.sounds)

add_custom_target(fennok_data ALL DEPENDS ${fennok_generated_outputs})

# The data test reads what the generators made and draws contact sheets with cairo; the test target
# exists only once tests/ is processed, so link it at the end of the configuration.
function(fennok_link_data_test)
    if(TARGET test_game_data)
        target_link_libraries(test_game_data PRIVATE PkgConfig::CAIRO)
        add_dependencies(test_game_data fennok_data)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL fennok_link_data_test)
