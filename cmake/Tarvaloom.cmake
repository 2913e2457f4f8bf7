# tq_add_module(<name> [DEPS <targets>...])
#   One static library per subsystem folder, from every source in it.
function(tq_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name} ${ARG_DEPS})
endfunction()

# tq_add_tests(<folder> LIBS <targets>...)
#   One Qt Test executable per tst_*.cpp of tests/<folder>, each a CTest
#   test run headless on the offscreen platform. tst_gl_*.cpp need a real
#   OpenGL context (a shown QOpenGLWidget crashes on offscreen): they run under
#   xvfb-run on the xcb platform and take the display lock in turn.
#   bench_*.cpp files become benchmarks, run only by `ctest -C Benchmark`.
#   LeakSanitizer reads tests/lsan.supp in every test. The OpenGL tests also
#   record allocations with the slow unwinder, without which the frames of a
#   driver that is unloaded again cannot be named, nor suppressed; it makes
#   allocation-heavy code many times slower, so only they use it. Both are
#   appended to any LSAN_OPTIONS the caller set.
function(tq_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  set(benches)
  if(TQ_BENCHMARKS)
    file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp")
  endif()
  set(lsan "LSAN_OPTIONS=string_append::suppressions='${PROJECT_SOURCE_DIR}/tests/lsan.supp'")
  foreach(src IN LISTS tests benches)
    get_filename_component(exe "${src}" NAME_WE)
    set(target "${folder}_${exe}")
    add_executable(${target} "${src}")
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/${folder}")
    target_compile_options(${target} PRIVATE ${TQ_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tqtestsupport Qt6::Test)
    target_compile_definitions(${target} PRIVATE
        TQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(exe MATCHES "^bench_")
      add_test(NAME ${target} COMMAND ${target} CONFIGURATIONS Benchmark)
    elseif(exe MATCHES "^tst_gl_")
      add_test(NAME ${target} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}>)
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK display
          ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8"
          ENVIRONMENT_MODIFICATION "${lsan}:fast_unwind_on_malloc=0")
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    if(NOT exe MATCHES "^tst_gl_")
      set_tests_properties(${target} PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
          ENVIRONMENT_MODIFICATION "${lsan}")
    endif()
  endforeach()
endfunction()
