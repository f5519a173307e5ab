# Windows build: mingw-w64 i686, static runtime, GUI programs with resources.
find_package(ZLIB REQUIRED)
set(TSUMIKI_SYSTEM_LIBS kernel32 user32 gdi32 comctl32 advapi32 shell32 shlwapi ole32 uuid)
add_link_options(-static -static-libgcc -static-libstdc++)
set(CMAKE_RC_FLAGS "-c 65001 ${CMAKE_RC_FLAGS}")
enable_language(RC)

function(tsumiki_platform_program name)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/${name}/${name}.rc)
  target_link_options(${name} PRIVATE -mwindows)
  set_target_properties(${name} PROPERTIES SUFFIX ".exe")
endfunction()

function(tsumiki_test_framework)
  # GoogleTest from its Debian source package, cross-built with the project's flags
  # relaxed (its sources are not ours to keep warning-free).
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -Wno-error -fexec-charset=UTF-8)
  add_library(tsumiki_gtest INTERFACE)
  target_link_libraries(tsumiki_gtest INTERFACE gtest)
endfunction()
