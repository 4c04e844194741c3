// An application's card on a real X server (sur_xvfb.sh), counting the
// windows of a real program this test starts.

#include "environnement_interface.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace sorvane {
namespace {

class EcranX11 : public EnvironnementCartes {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "no X server";
    EnvironnementCartes::SetUp();
  }
  void TearDown() override {
    for (auto& p : programmes_) {
      p->kill();
      p->waitForFinished();
    }
    if (QGuiApplication::platformName() == u"xcb") EnvironnementCartes::TearDown();
  }

  qint64 essai(int fenetres) {
    programmes_.push_back(std::make_unique<QProcess>());
    QProcess& p = *programmes_.back();
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(FENETRES_ESSAI), {QString::number(fenetres)});
    EXPECT_TRUE(p.waitForStarted());
    QDeadlineTimer limite(15000);
    while (!p.canReadLine() && !limite.hasExpired()) p.waitForReadyRead(100);
    EXPECT_EQ(p.readLine().trimmed(), "pret");
    return p.processId();
  }

  static QString texte(const Constat& c) {
    CarteConstat carte(c);
    return carte.findChild<QLabel*>(QStringLiteral("fermetureApplication"))->text();
  }

  std::vector<std::unique_ptr<QProcess>> programmes_;
};

TEST_F(EcranX11, LaCarteCompteLesFenetresDesProcessusDeLApplication) {
  const qint64 a = essai(2);
  const qint64 autre = essai(1);
  Constat c = constat("R14-application-gourmande", "ASSISTEE",
                      QStringLiteral("fenetres_essai (PID %1) : 120.0% d'un coeur, 0.5 Go, 3 processus").arg(a));
  c.processus_application = 3;
  // A measured process that has ended since has no window left.
  c.pids_application = {a, 4194000};
  c.date_analyse = QDateTime::currentSecsSinceEpoch();
  const QString deux = QStringLiteral("Fermer l'application ferme ses 3 processus, et sans doute 2 fenêtres avec eux.");
  // The windows reach the screen a moment after the program starts.
  EXPECT_TRUE(QTest::qWaitFor([&] { return texte(c) == deux; }, 10000)) << texte(c).toStdString();
  Q_UNUSED(autre);

  const QString sans_fenetres =
      QStringLiteral("Fermer l'application ferme ses 3 processus, avec toutes ses fenêtres et tous ses onglets ouverts.");
  // An analysis made before the program started measured another one under
  // its number.
  Constat plus_ancien = c;
  plus_ancien.date_analyse = QDateTime::currentSecsSinceEpoch() - 3600;
  EXPECT_EQ(texte(plus_ancien), sans_fenetres);
  // A Wayland session's windows are not the X server's to list.
  qputenv("XDG_SESSION_TYPE", "wayland");
  EXPECT_EQ(texte(c), sans_fenetres);
  qputenv("XDG_SESSION_TYPE", "x11");
  EXPECT_EQ(texte(c), deux);
}

}  // namespace
}  // namespace sorvane
