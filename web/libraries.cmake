# Speed over the last kilobytes in the browser build. A phone's browser first runs each function
# through its baseline compiler, which inlines nothing: at -Os the small helpers (the vector and
# matrix operators, accessors) stay calls, and the hand-over frames at 4x CPU slowdown ran 20-30%
# longer than at -O2 (the median frame 5.4 -> 3.7 ms), for 107 KB more as sent (610 -> 717 KB of
# brotli). Linking as one program (-flto) gained nothing measurable at -O2 and made the wasm 13%
# larger.
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")

# The libraries of the browser build, as the targets the desktop build names. Bullet and Box2D
# are the em++ builds that scripts/web makes from their Debian sources (TRAPROAD_WEB_DEPS); GLM,
# nlohmann-json, fmt (header-only) and stb are the Debian headers, seen through a folder of their
# own so that em++ never searches the rest of the host's /usr/include.
if(NOT TRAPROAD_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs -DTRAPROAD_WEB_DEPS=<folder> (scripts/web sets it)")
endif()
set(WEB_PREFIX ${TRAPROAD_WEB_DEPS}/prefix)
set(WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(h glm nlohmann fmt)
  if(NOT EXISTS ${WEB_HEADERS}/${h})
    file(CREATE_LINK /usr/include/${h} ${WEB_HEADERS}/${h} SYMBOLIC)
  endif()
endforeach()

add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/web/include ${WEB_HEADERS}
  /usr/include/stb)
add_library(glm::glm ALIAS web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS web_headers)
add_library(web_fmt INTERFACE)
target_link_libraries(web_fmt INTERFACE web_headers)
target_compile_definitions(web_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS web_fmt)

add_library(web_bullet INTERFACE)
target_include_directories(web_bullet SYSTEM INTERFACE ${WEB_PREFIX}/include/bullet)
target_link_libraries(web_bullet INTERFACE
  ${WEB_PREFIX}/lib/libBulletDynamics.a ${WEB_PREFIX}/lib/libBulletCollision.a
  ${WEB_PREFIX}/lib/libLinearMath.a)
add_library(web::bullet ALIAS web_bullet)
add_library(web_box2d INTERFACE)
target_include_directories(web_box2d SYSTEM INTERFACE ${WEB_PREFIX}/include)
target_link_libraries(web_box2d INTERFACE ${WEB_PREFIX}/lib/libbox2d.a)
add_library(box2d::box2d ALIAS web_box2d)
