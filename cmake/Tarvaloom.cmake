# tq_add_module(<name> [EXCLUDE <files>...] [DEPS <targets>...])
#   One library per subsystem folder, from every source in it but the
#   excluded ones: static for the program, shared in the test build
#   (TQ_SHARED_LIBS), where some hundred and sixty test programs would
#   otherwise each carry a copy of every library below them.
function(tq_add_module name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  add_library(${name} ${TQ_LIBRARY_TYPE} ${sources})
  # Every symbol is exported by default: no export macro, so no define that
  # would make the shared build compile each file differently.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${name} ${ARG_DEPS})
endfunction()

# tq_add_tests(<folder> LIBS <targets>...)
#   One Qt Test executable per tst_*.cpp of tests/<folder>, each a CTest
#   test run headless on the offscreen platform. tst_gl_*.cpp need a real
#   OpenGL context (a shown QOpenGLWidget crashes on offscreen): they run under
#   xvfb-run on the xcb platform and take the display lock in turn; they
#   carry the label `opengl`.
#   bench_*.cpp files become benchmarks, run only by `ctest -C Benchmark`;
#   the target `benchmarks` builds them alone, without the tests.
#   LeakSanitizer reads tests/lsan.supp in every test, appended to any
#   LSAN_OPTIONS the caller set. The OpenGL tests also link tqgltestenv, which
#   keeps the GL driver loaded until the leak check: what the driver holds
#   stays reachable, and whatever it does leak is named by its library, so
#   the fast unwinder suffices. (The slow one would name callers in an
#   unloaded driver too, but deadlocks in libgcc's unwinder when a malloc
#   comes while llvmpipe registers the code it compiled.) llvmpipe rasterizes
#   on the calling thread (LP_NUM_THREADS=0): its worker threads were still
#   winding down at exit on a busy machine, and LeakSanitizer's tracer
#   crashed suspending them.
function(tq_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  set(benches)
  if(TQ_BENCHMARKS)
    file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp")
  endif()
  # Qt Test aborts a test function after 5 minutes. The corpus round trips
  # under the sanitizers come near that on a small or busy machine; CTest's
  # own limit per test still applies.
  set(watchdog "QTEST_FUNCTION_TIMEOUT=1200000")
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
      if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
      endif()
      add_dependencies(benchmarks ${target})
    elseif(exe MATCHES "^tst_gl_")
      target_link_libraries(${target} PRIVATE tqgltestenv)
      add_test(NAME ${target} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}>)
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK display LABELS opengl
          ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;LP_NUM_THREADS=0;${watchdog}"
          ENVIRONMENT_MODIFICATION "${lsan}")
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    if(NOT exe MATCHES "^tst_gl_")
      set_tests_properties(${target} PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${watchdog}"
          ENVIRONMENT_MODIFICATION "${lsan}")
    endif()
  endforeach()
endfunction()
