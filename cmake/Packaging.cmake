# Installing like a Linux program (GNUInstallDirs), and the Debian package built with CPack (make package).

# The programs find the shared library quenmar in their private folder wherever the tree is installed or unpacked
# (vendrox-score has what it uses of it built in).
set(VENDROX_INSTALL_RPATH "$ORIGIN/../${VENDROX_PRIVATE_LIBDIR}")
foreach(program vendrox vendrox-admin)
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

# Documentation: the README, the copyright file (machine-readable) and the changelog, gzipped as Debian keeps them.
set(VENDROX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vendrox)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/resources/debian/copyright
    DESTINATION ${VENDROX_DOC_DIR})
set(VENDROX_GENERATED_DOCS)
macro(vendrox_gzip source target)
    add_custom_command(OUTPUT ${target}
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${target}
        DEPENDS ${source} VERBATIM)
    list(APPEND VENDROX_GENERATED_DOCS ${target})
endmacro()
vendrox_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${VENDROX_DOC_DIR})

# Manual pages: written in scdoc (resources/man/*.scd), turned into roff and gzipped at build time.
find_program(VENDROX_SCDOC scdoc)
if(VENDROX_SCDOC)
    foreach(page vendrox vendrox-admin vendrox-score)
        set(roff ${PROJECT_BINARY_DIR}/man/${page}.1)
        add_custom_command(OUTPUT ${roff}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND sh -c "\"$1\" < \"$2\" > \"$3\"" scdoc ${VENDROX_SCDOC}
                ${PROJECT_SOURCE_DIR}/resources/man/${page}.1.scd ${roff}
            DEPENDS ${PROJECT_SOURCE_DIR}/resources/man/${page}.1.scd VERBATIM)
        vendrox_gzip(${roff} ${roff}.gz)
        install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
else()
    message(WARNING "No scdoc (scripts/install-deps installs it): no manual pages are built or installed")
endif()
add_custom_target(vendrox_docs ALL DEPENDS ${VENDROX_GENERATED_DOCS})

# Bash completion of the two tools: one file, under each tool's name (bash-completion loads it by that name).
foreach(tool vendrox-admin vendrox-score)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/bash-completion/vendrox
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vendrox)
set(CPACK_PACKAGE_VENDOR Brennvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scoring of the adult memory test battery (Norwegian edition)")
# The extended description as Debian shows it: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Vendrox scores one standardised memory test battery for adults and keeps\n\
the scored tests in a database (a SQLite file, or PostgreSQL through ODBC).\n\
The tool vendrox-admin creates the database, manages the users, writes the\n\
data export and the report as PDF, takes backups and brings a practice's data\n\
from the earlier Windows program's Access database (with mdbtools);\n\
vendrox-score scores raw scores from a tab-separated file.")
set(CPACK_PACKAGE_CONTACT "Brennvik <support@brennvik.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the libraries the programs link (Qt with its print support, unixODBC, libsodium); beside
# them, each once: the Qt platform plugins of the desktop, the ODBC driver manager with its driver registry, the
# SQLite ODBC driver (which registers the driver name SQLite3) and the fonts the reports are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, unixodbc, libsqliteodbc, fonts-liberation")
# mdbtools for import-mdb; the PostgreSQL ODBC driver for a shared database.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mdbtools, odbc-postgresql")
include(CPack)
