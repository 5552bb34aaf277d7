# Helpers shared by every folder's CMakeLists.txt.

# The project's own code compiles with these warnings; a build run with QV_WERROR=1 in its
# environment (scripts/test's) makes them errors through the compile launcher, so the
# test command and the run command share one configuration.
set(QV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Adds each listed folder that has a CMakeLists.txt.
function(qv_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endif()
  endforeach()
endfunction()

# Adds every folder below ROOT that has a CMakeLists.txt (tests and benchmarks mirror the
# source tree, so their folders are found rather than listed).
function(qv_add_tree root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(f ${lists})
    get_filename_component(dir ${f} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# qv_library(name SOURCES a.cpp b.cpp DEPS other_lib ... [PRIVATE_DEPS ...])
# A static library whose public include root is the source tree, so headers are
# included as "platform/foundation/Value.h" or "app/base/QVSettingManager.h".
function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# qv_glob_library(name DEPS ... [PRIVATE_DEPS ...])
# A folder's library made of every .cpp in the folder (a new file joins by being there).
# A folder with no sources yet gives an interface library so dependants still link.
function(qv_glob_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    qv_library(${name} SOURCES ${sources} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# Test programs mostly drive library code built with the release flags; their own sources
# (GoogleTest macros, fixtures) compile about 40 % faster at -O1 with line tables only, and
# they are half of the build. A later flag wins, so these override the build type's.
set(QV_TEST_CXX_FLAGS -O1 -g1 CACHE STRING "Extra compile flags of the test programs' own sources")

# Each test program's sources compile as one unit: the application headers they share are
# then parsed once per program instead of once per file, which makes the tests' part of
# the build two to three times cheaper. Names local to one test file (anonymous
# namespaces) must therefore be unique within its program; a file whose helpers repeat
# another's is listed under SEPARATE on its qv_test line and compiles on its own.
option(QV_UNITY_TESTS "Compile each test program's sources as one unit" ON)
# Instrumented sanitized code runs several times slower: that tree stretches every deadline.
set(QV_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Multiplies each test's time limit")

# qv_test(name [SANITIZED] SOURCES a_test.cpp ... [SEPARATE b_test.cpp ...] DEPS lib ...)
# A GoogleTest binary; each test case becomes a CTest test. The platform libraries' tests
# and those marked SANITIZED (write it on the qv_test line itself, where
# tests/fuzz/sanitized-build.sh finds it) also run in the sanitized tree.
function(qv_test name)
  cmake_parse_arguments(A "SANITIZED" "TIMEOUT" "SOURCES;SEPARATE;DEPS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${QV_TEST_TIMEOUT_FACTOR}")
  add_executable(${name} ${A_SOURCES} ${A_SEPARATE})
  if(A_SEPARATE)
    set_source_files_properties(${A_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QV_UNITY_TESTS})
  target_compile_options(${name} PRIVATE ${QV_WARNINGS} ${QV_TEST_CXX_FLAGS})
  # In one unit, a fixture of a file's anonymous namespace looks to GCC like a header's.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_link_libraries(${name} PRIVATE ${A_DEPS} qv_test_support GTest::gtest GTest::gmock)
  # A second tree (the sanitized one) may borrow the resources another build made.
  if(QV_TEST_RESOURCES)
    set(resources ${QV_TEST_RESOURCES})
  else()
    set(resources ${CMAKE_BINARY_DIR}/resources)
    add_dependencies(${name} qv_resources)
  endif()
  # The tests that also run in the sanitized tree are those labelled "platform" and
  # "sanitized" (one label each: a list would not pass through the discovery's properties).
  set(labels app)
  if(name MATCHES "^kit_")
    set(labels platform)
  elseif(A_SANITIZED)
    set(labels sanitized)
  endif()
  # Listing the cases runs the binary, which takes seconds on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS ${labels}
                       ENVIRONMENT "QV_RESOURCES=${resources};QV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qv_bench(name SOURCES a_bench.cpp ... DEPS lib ...)
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
