# quillon_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR
# (an interface library while the folder has no sources yet).
function(quillon_library name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  # every .cpp of the folder and its subfolders (model/ is grouped by domain)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Q_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
  endif()
endfunction()

# quillon_test(NAME [DEPS ...] [ENV ...] [EXTRA sources...] [LABELS ...]): one
# GoogleTest program of every .cpp in the current folder (plus EXTRA), its cases
# registered with CTest (with the CTest LABELS given).
function(quillon_test name)
  cmake_parse_arguments(Q "" "" "DEPS;ENV;EXTRA;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${Q_EXTRA})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${Q_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUILLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # TIMEOUT only guards against a hang: the longest case takes about 10 s alone
  # under the sanitizers and several minutes on a machine loaded several times over.
  # (a property is set only with a value: an empty one would take the next
  # property's name as its value)
  set(properties TIMEOUT 1800)
  if(Q_ENV)
    list(APPEND properties ENVIRONMENT "${Q_ENV}")
  endif()
  if(Q_LABELS)
    list(APPEND properties LABELS "${Q_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()
