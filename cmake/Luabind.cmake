# luabind 0.9.1, built from Debian's source package (fetched by tools/setup.sh)
# as a library of our own (static, or shared with the subsystem libraries) against Lua 5.1 compiled as C++. Its own
# CMakeLists appends -std=c++11 after our flags, so it is not used.
# tools/setup.sh fetches it and the scripts pass its folder; the default is
# the same folder, for a build configured by hand.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(_tq_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(_tq_cache "$ENV{HOME}/.cache")
endif()
set(LUABIND_SOURCE_DIR "${_tq_cache}/tarvaloom/luabind-0.9.1+git20150823+dfsg"
    CACHE PATH "Extracted luabind source package")
if(NOT EXISTS "${LUABIND_SOURCE_DIR}/src/class.cpp")
  message(FATAL_ERROR "luabind source not found in ${LUABIND_SOURCE_DIR}: run tools/setup.sh")
endif()

file(GLOB LUABIND_SOURCES "${LUABIND_SOURCE_DIR}/src/*.cpp")
set(LUABIND_CPLUSPLUS_LUA 1)
configure_file("${LUABIND_SOURCE_DIR}/build_information.hpp.cmake_in"
               "${CMAKE_BINARY_DIR}/luabind-config/luabind/build_information.hpp")

add_library(luabind ${TQ_LIBRARY_TYPE} ${LUABIND_SOURCES})
set_target_properties(luabind PROPERTIES DEFINE_SYMBOL "" AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                      POSITION_INDEPENDENT_CODE ON)
target_compile_options(luabind PRIVATE -w)
# luabind's headers still take Boost.Bind's placeholders from the global
# namespace; saying so keeps that behaviour and silences Boost's deprecation
# note in every file that includes them (-w does not reach a #pragma message).
target_compile_definitions(luabind PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_include_directories(luabind SYSTEM PUBLIC
    "${LUABIND_SOURCE_DIR}"
    "${CMAKE_BINARY_DIR}/luabind-config")
target_link_libraries(luabind PUBLIC PkgConfig::LUA)

# Lua 5.1 aligns userdata to 8 bytes, while luabind declares its instance
# buffer with the platform's maximum alignment (16) although it only ever
# holds pointer-aligned holders. The sanitizer flags that declared mismatch;
# it is not a fault of the stored objects. luabind's headers inline the same
# accesses into every file that binds a class, so the one check is off for all
# code that uses luabind, in the sanitized test build and in the fuzz build.
if(TQ_SANITIZE OR TQ_FUZZ)
  target_compile_options(luabind PUBLIC -fno-sanitize=alignment)
endif()
