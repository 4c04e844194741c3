// The least a Qt Widgets program does before its first window shows: the
// application object, the Fusion style, one window of the main window's size,
// empty or with one line of text given as argument (which brings in the font
// system, as any real window does). The start-up benchmark measures
// sorvane_app against both.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QWidget fenetre;
  fenetre.setWindowTitle(QStringLiteral("Sorvane minimale"));
  if (argc > 1) (new QVBoxLayout(&fenetre))->addWidget(new QLabel(QString::fromLocal8Bit(argv[1])));
  fenetre.resize(720, 480);
  fenetre.show();
  return application.exec();
}
