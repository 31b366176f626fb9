# The same sources for 64-bit Windows. Not what ships: the rig runs the tests on it where the
# kernel cannot start 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
