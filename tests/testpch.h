// The Qt headers the tests read, parsed once into a precompiled header shared by the tests
// that link the same libraries (see tests/CMakeLists.txt). Only what the test's own Qt
// modules provide is taken in.
#pragma once

#include <QtTest>
#ifdef QT_GUI_LIB
#include <QtGui>
#endif
#ifdef QT_WIDGETS_LIB
#include <QtWidgets>
#endif
