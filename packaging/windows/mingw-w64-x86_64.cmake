# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler, the variant with
# POSIX threads (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TINTPAD_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TINTPAD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINTPAD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TINTPAD_MINGW_TRIPLET}-windres)

# Libraries, headers and CMake packages come from the MinGW sysroot and from the
# prefixes of the Windows builds of Qt and QScintilla (given in CMAKE_PREFIX_PATH);
# programs run during the build (moc, uic, rcc) are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TINTPAD_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
