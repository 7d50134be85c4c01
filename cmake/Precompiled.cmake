# Precompiled headers: Qt's and the standard library's headers are parsed once per
# kind of target instead of once per file. Every library of the core and the programs
# built on it share one header (REUSE_FROM); the widgets and the tests have their own.
option(CATOPTRIC_PCH "Precompile the Qt and standard library headers" OFF)

set(CATOPTRIC_PCH_CORE
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory>
    <optional> <string> <utility> <vector>
    <QByteArray> <QFile> <QFileInfo> <QImage> <QList> <QPainter> <QString> <QStringList>)
set(CATOPTRIC_PCH_WIDGETS
    <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QMenu> <QMenuBar> <QMessageBox>
    <QPointer> <QPushButton> <QWidget>)
set(CATOPTRIC_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h> <QDir> <QTemporaryDir>)

# catoptric_pch(TARGET HEADERS...) gives TARGET its own precompiled header;
# catoptric_pch_reuse(TARGET FROM) lets TARGET use the one of FROM.
function(catoptric_pch target)
  if(CATOPTRIC_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
function(catoptric_pch_reuse target from)
  if(CATOPTRIC_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# ccache caches a file compiled with a precompiled header only when told that
# the header's macros and its fresh time stamp do not matter.
if(CATOPTRIC_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
