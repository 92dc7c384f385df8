# A Debian package of the program: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leds)
set(CPACK_PACKAGE_VENDOR "The LEDs developers")
set(CPACK_PACKAGE_CONTACT "The LEDs developers <leds@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for an 8x8 USB HID LED matrix")
# Lines of the long description stay within 80 columns (lintian counts the
# space CPack puts before each).
set(CPACK_PACKAGE_DESCRIPTION "Shows the 64 LEDs of a USB HID LED matrix as toggles with a hexadecimal\n\
value per row, sends every change to every attached matrix, and reads the\n\
pattern back. Matrices plugged in or pulled out while it runs are followed.\n\
ledsctl does the same from scripts and a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/data/postinst;${PROJECT_SOURCE_DIR}/data/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the program and its desktop files: no test or development files.
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
