# The game's two fonts come from Debian packages (scripts/setup installs them) and are copied next
# to the generated data at build time; neither is committed.
set(FENNOK_FONT_DIR ${CMAKE_BINARY_DIR}/data/game/res/fonts)
file(MAKE_DIRECTORY ${FENNOK_FONT_DIR})

find_file(FENNOK_LATIN_FONT ComicNeue-Bold.otf
    PATHS /usr/share/fonts/opentype/comic-neue /usr/share/fonts/truetype/comic-neue
    NO_DEFAULT_PATH)
find_file(FENNOK_JP_FONT NotoSansCJK-Black.ttc
    PATHS /usr/share/fonts/opentype/noto /usr/share/fonts/truetype/noto
    NO_DEFAULT_PATH)

set(fennok_fonts)
if(FENNOK_LATIN_FONT)
    add_custom_command(OUTPUT ${FENNOK_FONT_DIR}/FennokFont.otf
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FENNOK_LATIN_FONT} ${FENNOK_FONT_DIR}/FennokFont.otf
        DEPENDS ${FENNOK_LATIN_FONT}
        COMMENT "Font FennokFont.otf from fonts-comic-neue")
    list(APPEND fennok_fonts ${FENNOK_FONT_DIR}/FennokFont.otf)
else()
    message(WARNING "fonts-comic-neue is missing (scripts/setup installs it): no FennokFont.otf")
endif()
if(FENNOK_JP_FONT)
    # SDL_ttf opens the collection's face 0 (Japanese Black) from this file.
    add_custom_command(OUTPUT ${FENNOK_FONT_DIR}/NotoSansJP-Black.otf
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FENNOK_JP_FONT} ${FENNOK_FONT_DIR}/NotoSansJP-Black.otf
        DEPENDS ${FENNOK_JP_FONT}
        COMMENT "Font NotoSansJP-Black.otf from fonts-noto-cjk-extra")
    list(APPEND fennok_fonts ${FENNOK_FONT_DIR}/NotoSansJP-Black.otf)
else()
    message(WARNING "fonts-noto-cjk-extra is missing (scripts/setup installs it): no NotoSansJP-Black.otf")
endif()
add_custom_target(fennok_fonts ALL DEPENDS ${fennok_fonts})
