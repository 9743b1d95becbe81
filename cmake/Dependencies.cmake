# Every dependency comes from Debian packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(TBB CONFIG REQUIRED)
find_package(Bullet REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(RIVLO_BUILD_APP)
  find_package(CLI11 CONFIG REQUIRED)
  # 16-bit PNGs of composed height maps (stb writes 8-bit only).
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
endif()
if(RIVLO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(RIVLO_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

# Bullet as one imported target so that only engine .cpp files see its headers.
add_library(rivlo_bullet INTERFACE)
target_include_directories(rivlo_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(rivlo_bullet INTERFACE ${BULLET_LIBRARIES})

# Optional window, sound and drawing back ends; the engine builds without them.
find_package(SDL2 CONFIG QUIET)
# Drawing: OpenGL ES 3 through EGL (Mesa's surfaceless platform offscreen, or a window's
# context). Optional: without them the engine keeps its headless back ends only (the arm64
# cross build has no arm64 GL packages).
pkg_check_modules(EGL QUIET IMPORTED_TARGET egl)
pkg_check_modules(GLES QUIET IMPORTED_TARGET glesv2)
if(EGL_FOUND AND GLES_FOUND)
  set(RIVLO_HAVE_GLES ON)
else()
  set(RIVLO_HAVE_GLES OFF)
endif()
