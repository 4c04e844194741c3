// A real X11 program for the window counts: it shows as many windows as its
// first argument says and, as toolkit programs have, a native window never
// shown and a tooltip the toolkit places itself. It says "pret" once its event
// loop runs; the windows reach the screen soon after.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1;
  std::vector<std::unique_ptr<QWidget>> fenetres;
  for (int i = 0; i < n; ++i) {
    fenetres.push_back(std::make_unique<QWidget>());
    fenetres.back()->setWindowTitle(QStringLiteral("Essai %1").arg(i + 1));
    fenetres.back()->resize(320, 200);
    fenetres.back()->show();
  }
  QWidget cachee;
  cachee.winId();
  QWidget bulle(nullptr, Qt::ToolTip);
  bulle.resize(80, 24);
  bulle.show();
  QTimer::singleShot(0, [] {
    std::puts("pret");
    std::fflush(stdout);
  });
  return application.exec();
}
