# Native build: the machine's compiler, system zlib, Debian's GoogleTest.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
set(TSUMIKI_SYSTEM_LIBS Threads::Threads)

function(tsumiki_platform_program name)
endfunction()

function(tsumiki_test_framework)
  find_package(GTest REQUIRED)
  add_library(tsumiki_gtest INTERFACE)
  target_link_libraries(tsumiki_gtest INTERFACE GTest::gtest)
endfunction()
