# The package build (VENDARIC_PACKAGE_BUILD=ON, the presets package and
# package-arm64): the door compiled and linked with the flags Debian builds its
# own packages with, asked of dpkg-buildflags at configure time with every
# hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all), so that they
# follow the Debian release the package is built on. The test and sanitizer
# builds never come here and keep their own flags.
#
# dpkg-buildflags answers for the architecture the door is built for
# (DEB_HOST_ARCH), and from the source folder, so that its -ffile-prefix-map
# maps the source folder to "." and no absolute path of the machine stays in
# the door.
#
# Debian 12's dpkg-buildflags has no stack clash protection and no control-flow
# protection (dpkg 1.22 adds both to hardening=+all): where its answer lacks
# them, they are added here, -fstack-clash-protection on every architecture,
# -fcf-protection on amd64 and -mbranch-protection=standard on arm64, the
# flags a later dpkg gives. A dpkg that gives them itself is taken as it is.
#
# On amd64 the linker keeps the control-flow marker (the IBT and SHSTK
# properties) only when every object it links has it, and Debian 12's C
# start-up files (Scrt1.o, crti.o, crtn.o of glibc, built without CET) have
# none, although every object of ours and of GCC's does. -z ibt -z shstk mark
# the door all the same, and -z ibt also gives its PLT the landing pads
# indirect branches need. What the marker then claims and the start-up files do
# not give: an ENDBR64 landing pad at _start, _init and _fini. Linux enforces no
# indirect-branch tracking in user space, and those three only call and return,
# as a shadow stack wants. Where the start-up files carry the marker, the two
# options change nothing.
function(vendaric_deb_arch out)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(${out} arm64 PARENT_SCOPE)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
    set(${out} amd64 PARENT_SCOPE)
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${arch} PARENT_SCOPE)
  endif()
endfunction()

function(vendaric_dpkg_buildflag out arch name)
  find_program(VENDARIC_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VENDARIC_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "The package build takes its flags from dpkg-buildflags: install dpkg-dev "
                        "(sh scripts/install-deps.sh package)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=${arch}
                          ${VENDARIC_DPKG_BUILDFLAGS} --get ${name}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

# Sets CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS in the caller's scope, ahead
# of any given on the command line. VENDARIC_DEB_ARCH is the Debian
# architecture the package is made for.
macro(vendaric_use_deb_buildflags)
  vendaric_deb_arch(VENDARIC_DEB_ARCH)
  vendaric_dpkg_buildflag(_deb_cppflags ${VENDARIC_DEB_ARCH} CPPFLAGS)
  vendaric_dpkg_buildflag(_deb_cxxflags ${VENDARIC_DEB_ARCH} CXXFLAGS)
  vendaric_dpkg_buildflag(_deb_ldflags ${VENDARIC_DEB_ARCH} LDFLAGS)
  if(NOT _deb_cxxflags MATCHES "-fstack-clash-protection")
    string(APPEND _deb_cxxflags " -fstack-clash-protection")
  endif()
  if(VENDARIC_DEB_ARCH STREQUAL "amd64" AND NOT _deb_cxxflags MATCHES "-fcf-protection")
    string(APPEND _deb_cxxflags " -fcf-protection")
  elseif(VENDARIC_DEB_ARCH STREQUAL "arm64" AND NOT _deb_cxxflags MATCHES "-mbranch-protection")
    string(APPEND _deb_cxxflags " -mbranch-protection=standard")
  endif()
  # A build folder outside the source folder is mapped too (generated headers).
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${CMAKE_BINARY_DIR}" NORMALIZE _deb_build_inside)
  if(NOT _deb_build_inside)
    string(APPEND _deb_cxxflags " -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
  endif()
  set(CMAKE_CXX_FLAGS "${_deb_cppflags} ${_deb_cxxflags} ${CMAKE_CXX_FLAGS}")
  if(VENDARIC_DEB_ARCH STREQUAL "amd64")
    string(APPEND _deb_ldflags " -Wl,-z,ibt -Wl,-z,shstk")
  endif()
  set(CMAKE_EXE_LINKER_FLAGS "${_deb_ldflags} ${CMAKE_EXE_LINKER_FLAGS}")
  message(STATUS "Package build for ${VENDARIC_DEB_ARCH}: CXXFLAGS ${CMAKE_CXX_FLAGS}; LDFLAGS ${CMAKE_EXE_LINKER_FLAGS}")
endmacro()
