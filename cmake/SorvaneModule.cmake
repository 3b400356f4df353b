# sorvane_module(<target>) builds a static library from every .cpp in the calling
# folder, with src/ as its include root and the project's warnings. It sets SORVANE_SCOPE to the keyword
# (PUBLIC, or INTERFACE for a headers-only module) to use for the module's own dependencies.
function(sorvane_module target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${SORVANE_SRC_DIR})
    target_link_libraries(${target} PRIVATE sorvane_warnings)
    set(SORVANE_SCOPE PUBLIC PARENT_SCOPE)
  else()
    # A module that is still headers only.
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${SORVANE_SRC_DIR})
    set(SORVANE_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# sorvane_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels>]) builds one GoogleTest
# executable and registers each of its cases with ctest.
function(sorvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock sorvane_warnings)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# sorvane_bench(<name> SOURCES <files...> LIBS <targets...>) builds one Google Benchmark executable;
# `make bench` runs every executable in build/bench.
function(sorvane_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main sorvane_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
