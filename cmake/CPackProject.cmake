# Read by cpack before it makes the package: the file(1) it uses to tell the staged files apart
# (see packaging/cpack-file.sh).
set(FILE_EXECUTABLE "${CPACK_PICTOMA_SOURCE_DIR}/packaging/cpack-file.sh")
