# Builds the front end in web/ into this build tree and embeds the result.
#
# brinkel_web_deps   every build: npm ci when node_modules is missing or the lockfile changed
# web dist           vite build into ${BRINKEL_WEB_DIST_DIR} when a source or the install changed
# brinkel_embed_web_assets(<target>)   compresses the dist folder into a generated asset table
#                                      and adds it to <target>

find_program(BRINKEL_NPM npm REQUIRED)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)

set(BRINKEL_WEB_DIR "${PROJECT_SOURCE_DIR}/web")
set(BRINKEL_WEB_DIST_DIR "${PROJECT_BINARY_DIR}/web/dist")
set(brinkel_web_installed "${PROJECT_BINARY_DIR}/web/npm-ci.stamp")
set(brinkel_web_built "${PROJECT_BINARY_DIR}/web/dist.stamp")

add_custom_target(brinkel_web_deps
  COMMAND "${CMAKE_COMMAND}" -DWEB_DIR=${BRINKEL_WEB_DIR} -DSTAMP=${brinkel_web_installed}
          -P "${PROJECT_SOURCE_DIR}/cmake/BrinkelWebDeps.cmake"
  BYPRODUCTS "${brinkel_web_installed}"
  COMMENT "Checking the front end's npm packages"
  VERBATIM)

file(GLOB_RECURSE brinkel_web_sources CONFIGURE_DEPENDS
  "${BRINKEL_WEB_DIR}/src/*" "${BRINKEL_WEB_DIR}/public/*"
  # the front end imports the back end's text catalogs
  "${PROJECT_SOURCE_DIR}/src/infrastructure/localization/catalogs/*.json")
list(APPEND brinkel_web_sources
  "${BRINKEL_WEB_DIR}/index.html" "${BRINKEL_WEB_DIR}/package.json"
  "${BRINKEL_WEB_DIR}/tsconfig.json" "${BRINKEL_WEB_DIR}/vite.config.ts")

add_custom_command(OUTPUT "${brinkel_web_built}"
  COMMAND "${BRINKEL_NPM}" run --silent build -- --outDir "${BRINKEL_WEB_DIST_DIR}" --emptyOutDir --logLevel warn
  COMMAND "${CMAKE_COMMAND}" -E touch "${brinkel_web_built}"
  DEPENDS "${brinkel_web_installed}" ${brinkel_web_sources} brinkel_web_deps
  WORKING_DIRECTORY "${BRINKEL_WEB_DIR}"
  COMMENT "Building the front end"
  VERBATIM)
add_custom_target(brinkel_web_dist DEPENDS "${brinkel_web_built}")

function(brinkel_embed_web_assets target)
  add_executable(brinkel_asset_pack "${PROJECT_SOURCE_DIR}/src/platform/assets/pack/asset_pack.cpp")
  target_link_libraries(brinkel_asset_pack PRIVATE brinkel_options brinkel_support PkgConfig::BROTLI)

  set(generated "${PROJECT_BINARY_DIR}/generated/embedded_assets.cpp")
  add_custom_command(OUTPUT "${generated}"
    COMMAND brinkel_asset_pack "${BRINKEL_WEB_DIST_DIR}" "${generated}"
    DEPENDS "${brinkel_web_built}" brinkel_asset_pack brinkel_web_dist
    COMMENT "Compressing the front end into the asset table"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}")
  target_link_libraries(${target} PUBLIC PkgConfig::BROTLI)
endfunction()
