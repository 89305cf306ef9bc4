# Assembles a 6502 program of ours into an iNES image with ca65 and ld65.
#   tarnwick_add_rom(NAME SOURCE CONFIG [DEPENDS files...])
# The image lands at ${TARNWICK_ROM_DIR}/NAME.nes; a target rom_NAME builds it.
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

function(tarnwick_add_rom name source config)
  cmake_parse_arguments(ROM "" "" "DEPENDS" ${ARGN})
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  set(image ${TARNWICK_ROM_DIR}/${name}.nes)
  add_custom_command(
    OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_ROM_DIR}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${PROJECT_SOURCE_DIR}/tests/roms
            -o ${object} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    COMMAND ${LD65} -C ${CMAKE_CURRENT_SOURCE_DIR}/${config} -o ${image} ${object}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_SOURCE_DIR}/${config} ${ROM_DEPENDS}
    COMMENT "Assembling ${name}.nes"
    VERBATIM)
  add_custom_target(rom_${name} ALL DEPENDS ${image})
endfunction()
