# The Windows build's programs run on this machine under Wine: ctest starts every test
# through build-windows/wine-run, which gives them the build's Wine prefix and the
# folders of the DLLs they load.
find_program(TINTPAD_WINE wine REQUIRED)
set(TINTPAD_WINEPREFIX "${PROJECT_BINARY_DIR}/wine" CACHE PATH "The Wine prefix the tests run in")

set(dll_folders "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(dll_folder "${dll_path}" DIRECTORY)
    list(APPEND dll_folders "${dll_folder}")
endforeach()
# Wine sees the Linux file system as drive Z:.
set(TINTPAD_WINEPATH "")
foreach(folder IN LISTS dll_folders)
    string(REPLACE "/" "\\" folder "Z:${folder}")
    list(APPEND TINTPAD_WINEPATH "${folder}")
endforeach()
list(JOIN TINTPAD_WINEPATH ";" TINTPAD_WINEPATH)

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)

# Qt's offscreen platform, which the QtTest suites run on, takes its fonts from the
# folder "fonts" in Qt's library folder, which a Windows Qt does not ship. A qt.conf beside
# the build's programs moves that folder to one holding the fonts the Linux tests draw
# with (DejaVu and a Chinese face); every other path stays Qt's own. The program's
# windows platform draws with Wine's fonts and is not affected.
set(TINTPAD_TEST_LIBRARIES "${PROJECT_BINARY_DIR}/test-libraries")
file(MAKE_DIRECTORY "${TINTPAD_TEST_LIBRARIES}/fonts")
foreach(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
        /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "The tests under Wine need ${font} (fonts-dejavu-core, fonts-wqy-microhei)")
    endif()
    file(COPY "${font}" DESTINATION "${TINTPAD_TEST_LIBRARIES}/fonts")
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/qt.conf"
    "[Paths]\nPrefix=Z:${QT6_INSTALL_PREFIX}\nLibraries=Z:${TINTPAD_TEST_LIBRARIES}\n")
