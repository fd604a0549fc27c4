# The Debian package (cpack -G DEB in the build folder): everything `cmake --install`
# puts in place, under /usr, with the shared libraries it needs found by dpkg-shlibdeps.
# It is meant to pass lintian without an error or a warning (scripts/test checks).
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Orrinbury")
set(CPACK_PACKAGE_CONTACT "Orrinbury <tarnwick@orrinbury.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orrinbury.example/tarnwick")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "share screening and price graphs for a private investor")
# The long description, one line of the control file per line here.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnwick keeps the closing prices of the last 500 market days of every share
of one stock market in a local file, brings them up to date from a price
service, and shows the market through screening lists (moving-average
crossings, risers and fallers, highs and lows, new and delisted shares), a
price graph with moving averages, and two portfolios. Command-line tools list
the shares, update the prices, serve prices, import price history and write a
demo market.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs without their debugging information, as Debian ships them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision: the package's version is 1.0.0-1, the version of
# packaging/changelog.Debian's latest entry, which must be raised with it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every folder 0755 and the control files 0644, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
