# Installing like a Linux program (GNUInstallDirs), and the Debian package built with CPack (make package).

# The programs find the shared library quenmar beside them wherever the tree is installed or unpacked.
set(VENDROX_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
foreach(program vendrox vendrox-admin vendrox-score)
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "${VENDROX_INSTALL_RPATH}")
endforeach()

# The desktop menu entry, its icon in several sizes and the AppStream description.
set(VENDROX_APP_ID no.brennvik.Vendrox)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${VENDROX_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${VENDROX_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${size}x${size}/vendrox.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VENDROX_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vendrox)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vendrox)
set(CPACK_PACKAGE_VENDOR Brennvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scoring of the adult memory test battery (Norwegian edition)")
set(CPACK_PACKAGE_DESCRIPTION "Vendrox scores one standardised memory test battery for adults and keeps the \
scored tests in a database. The tool vendrox-admin creates the database, manages the users and brings a practice's \
data from the earlier Windows program's Access database (with mdbtools).")
set(CPACK_PACKAGE_CONTACT "Brennvik <support@brennvik.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries the programs link (found by dpkg-shlibdeps): Qt print support (linked for printing even
# where the linker drops it as yet unused), the Qt platform plugins of the desktop, the
# ODBC driver manager with its driver registry, the SQLite ODBC driver (which registers the driver name SQLite3)
# and the fonts the reports are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6printsupport6, qt6-qpa-plugins, unixodbc, libsqliteodbc, fonts-liberation")
# mdbtools for import-mdb; the PostgreSQL ODBC driver for a shared database.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mdbtools, odbc-postgresql")
include(CPack)
