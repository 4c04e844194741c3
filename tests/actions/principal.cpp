#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

// An opener left running is collected through the event loop, as in the
// program; the application object gives it one.
int main(int argc, char** argv) {
  // Run again under another name, this program stands for a real process of
  // known size on /proc.
  if (argc > 1 && std::strcmp(argv[1], "--occuper-memoire") == 0) {
    std::vector<char> occupe(32u << 20, 1);
    for (std::size_t i = 0; i < occupe.size(); i += 4096) occupe[i] = static_cast<char>(i);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return occupe[4096] == 0 ? 1 : 0;
  }
  QCoreApplication application(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
