// The main of every Qt test program of the application, compiled into each:
// with Qt Widgets linked a QApplication, drawn off screen, otherwise a
// QCoreApplication. Either gives the event loop that the workers' registry,
// deleteLater and openers left running need, as in the program.

#include "support/environnement.h"

#include <QStandardPaths>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

int occuper_memoire() {
  std::vector<char> occupe(32u << 20, 1);
  for (std::size_t i = 0; i < occupe.size(); i += 4096) occupe[i] = static_cast<char>(i);
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return occupe[4096] == 0 ? 1 : 0;
}

}  // namespace

// The fake system programs of the running test (see environnement.h). The
// shipped programs have no such definition.
sorvane::ProgrammesEssais sorvane::programmes_essais() { return programmes_essais_courants; }

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], sorvane::OPTION_OCCUPER_MEMOIRE) == 0) return occuper_memoire();
  // Listing the tests runs this too, without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
