# Sample catalogues: the plain JSON sources in catalogue/ are packed by tools/catalogue_pack
# into encrypted asset files in the build tree at build time (never committed). The key is a
# development key read from a small settings file; point QV_CATALOGUE_KEY_FILE elsewhere to
# pack with another key.
set(QV_CATALOGUE_KEY_FILE "${CMAKE_SOURCE_DIR}/catalogue/dev_key.txt"
    CACHE FILEPATH "Settings file holding the key the sample catalogues are packed with")
# Asset keys ("packages/quorvane_belt_data/assets/...") resolve below this folder.
set(QV_ASSET_ROOT "${CMAKE_BINARY_DIR}/assets")
set(QV_PACKAGE_ASSET_DIR "${QV_ASSET_ROOT}/packages/quorvane_belt_data/assets")

# Adds the target qv_catalogue_assets, which packs the nine catalogue files (each with its
# digest) and copies service_factor.json (when the source folder has one) beside them.
function(qv_add_catalogue_assets)
  set(_src "${CMAKE_SOURCE_DIR}/catalogue")
  set(_sources "")
  set(_outputs "")
  foreach(_name dravik ostrel quessar shaft lumeth brenzo talvyn morvath zentor)
    list(APPEND _sources "${_src}/${_name}.json")
    list(APPEND _outputs "${QV_PACKAGE_ASSET_DIR}/${_name}_data.txt"
         "${QV_PACKAGE_ASSET_DIR}/${_name}_data.txt.sha256")
  endforeach()
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND catalogue_pack --key-file "${QV_CATALOGUE_KEY_FILE}" --source "${_src}"
            --output "${QV_PACKAGE_ASSET_DIR}"
    DEPENDS catalogue_pack ${_sources} "${QV_CATALOGUE_KEY_FILE}"
    COMMENT "Packing the sample catalogues"
    VERBATIM)
  # Globbed so that a service_factor.json added later is picked up without a manual reconfigure.
  file(GLOB _service_factor CONFIGURE_DEPENDS "${_src}/service_factor.json")
  if(_service_factor)
    add_custom_command(
      OUTPUT "${QV_PACKAGE_ASSET_DIR}/service_factor.json"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${QV_PACKAGE_ASSET_DIR}"
      COMMAND ${CMAKE_COMMAND} -E copy "${_service_factor}" "${QV_PACKAGE_ASSET_DIR}/service_factor.json"
      DEPENDS "${_service_factor}"
      VERBATIM)
    list(APPEND _outputs "${QV_PACKAGE_ASSET_DIR}/service_factor.json")
  endif()
  add_custom_target(qv_catalogue_assets ALL DEPENDS ${_outputs})
endfunction()

# For test and benchmark targets: builds the packed sample assets first and tells the code
# where they are (QV_SAMPLE_ASSET_DIR, the asset root) and which key settings file unlocks
# them (QV_SAMPLE_KEY_FILE). tests/support/test_assets.h wraps both; it and the other helpers there
# read the catalogues with the library's internal headers.
function(qv_use_sample_catalogues target)
  add_dependencies(${target} qv_catalogue_assets)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/quorvane_belt_data/tests")
  target_link_libraries(${target} PRIVATE quorvane_belt_data_internal)
  target_compile_definitions(${target} PRIVATE
    QV_SAMPLE_ASSET_DIR="${QV_ASSET_ROOT}"
    QV_SAMPLE_KEY_FILE="${QV_CATALOGUE_KEY_FILE}")
endfunction()
