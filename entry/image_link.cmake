# Linking images. tools/make-image links the prebuilt libraries with a payload; it finds
# them through build/target/image/image-link.txt, written once every directory has added
# its libraries to VOREL_IMAGE_LIBS.
#
# vorel_boot_image(NAME name KERNEL file [DEPENDS target...] [ARGS make-image options...])
# asks for build/target/images/<name> (and <name>.elf) built from KERNEL.

# vorel_image_code_exclude(name): keeps an image library out of the link list (tools/make-image
# links it only on request) while the images still depend on it.
function(vorel_image_code_exclude name)
  get_property(libs GLOBAL PROPERTY VOREL_IMAGE_LIBS)
  list(REMOVE_ITEM libs ${name})
  set_property(GLOBAL PROPERTY VOREL_IMAGE_LIBS ${libs})
  set_property(GLOBAL APPEND PROPERTY VOREL_IMAGE_EXTRA_LIBS ${name})
endfunction()

function(vorel_boot_image)
  cmake_parse_arguments(A "" "NAME;KERNEL" "DEPENDS;ARGS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VOREL_BOOT_IMAGES ${A_NAME})
  set_property(GLOBAL PROPERTY VOREL_BOOT_IMAGE_${A_NAME}_KERNEL ${A_KERNEL})
  set_property(GLOBAL PROPERTY VOREL_BOOT_IMAGE_${A_NAME}_DEPENDS ${A_DEPENDS})
  set_property(GLOBAL PROPERTY VOREL_BOOT_IMAGE_${A_NAME}_ARGS ${A_ARGS})
endfunction()

function(vorel_finish_image_link)
  get_property(libs GLOBAL PROPERTY VOREL_IMAGE_LIBS)
  set(listing "script ${VOREL_IMAGE_LD}\n")
  foreach(lib ${libs})
    string(APPEND listing "lib $<TARGET_FILE:${lib}>\n")
  endforeach()
  if(TARGET image_emit_semihosting)
    string(APPEND listing "semihosting $<TARGET_FILE:image_emit_semihosting>\n")
  endif()
  set(link_list ${CMAKE_BINARY_DIR}/image/image-link.txt)
  file(GENERATE OUTPUT ${link_list} CONTENT "${listing}")

  get_property(extra GLOBAL PROPERTY VOREL_IMAGE_EXTRA_LIBS)
  set(part_files ${VOREL_IMAGE_LD} ${link_list})
  foreach(lib ${libs} ${extra})
    list(APPEND part_files $<TARGET_FILE:${lib}>)
  endforeach()

  set(outputs "")
  get_property(images GLOBAL PROPERTY VOREL_BOOT_IMAGES)
  foreach(name ${images})
    get_property(kernel GLOBAL PROPERTY VOREL_BOOT_IMAGE_${name}_KERNEL)
    get_property(deps GLOBAL PROPERTY VOREL_BOOT_IMAGE_${name}_DEPENDS)
    get_property(args GLOBAL PROPERTY VOREL_BOOT_IMAGE_${name}_ARGS)
    set(out ${CMAKE_BINARY_DIR}/images/${name})
    add_custom_command(OUTPUT ${out} ${out}.elf
      COMMAND ${CMAKE_SOURCE_DIR}/tools/make-image ${kernel} ${out} --build ${CMAKE_BINARY_DIR} ${args}
      DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-image ${kernel} ${part_files} ${libs} ${extra} ${deps}
      COMMENT "Linking image ${name}")
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(boot_images ALL DEPENDS ${outputs})
  add_dependencies(boot_images image_linker_script ${libs} ${extra})
endfunction()
