#!/bin/sh
# file(1) as cpack's Debian generator sees it. cpack adds an ldconfig call to postinst and postrm
# for every "shared object" under /usr/lib; the package's only one is the private plugin
# pictoma-decode.so, which has no SONAME and which ldconfig never looks at. It is described as a
# plugin here, still "dynamically linked", so that its libraries still go into Depends.
# A shared library with a SONAME added to the package would need this file to go.
file "$@" | sed 's/ shared object,/ loadable plugin,/'
