#!/bin/sh
# file(1) as cpack's Debian generator sees it. cpack adds an ldconfig call to postinst and postrm
# for every "shared object" under /usr/lib; the package's only ones are the converter's private
# modules (pictoma-decode.so, pictoma-direct.so, pictoma-direct-tiff.so), which have no SONAME and
# which ldconfig never looks at. They are described as plugins here, still "dynamically linked",
# so that their libraries still go into Depends.
# A shared library with a SONAME added to the package would need this file to go.
file "$@" | sed 's/ shared object,/ loadable plugin,/'
