// An application's card on a real X server (sur_xvfb.sh), counting the
// windows of a real program this test starts.

#include "environnement_interface.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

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
  essai(1);  // another copy's window, which is not the application's
  Constat c = constat("R14-application-gourmande", "ASSISTEE",
                      QStringLiteral("fenetres_essai (PID %1) : 120.0% d'un coeur, 0.5 Go, 3 processus").arg(a));
  c.processus_application = 3;
  // A measured process that has ended since has no window left.
  c.pids_application = {a, 4194000};
  c.date_analyse = QDateTime::currentSecsSinceEpoch();
  const QString deux = QStringLiteral("Fermer l'application ferme ses 3 processus, et sans doute 2 fenêtres avec eux.");
  // The windows reach the screen a moment after the program starts.
  EXPECT_TRUE(QTest::qWaitFor([&] { return texte(c) == deux; }, 10000)) << texte(c).toStdString();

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

  // A display another client holds answers no one: the card waits a moment
  // at most, says nothing of windows, and does not ask again for a while.
  using Connexion = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
  Connexion tenant(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(tenant.get()), 0);
  xcb_grab_server(tenant.get());
  std::free(xcb_get_input_focus_reply(tenant.get(), xcb_get_input_focus(tenant.get()), nullptr));
  QElapsedTimer horloge;
  horloge.start();
  EXPECT_EQ(texte(c), sans_fenetres);
  EXPECT_EQ(texte(c), sans_fenetres);
  EXPECT_LT(horloge.elapsed(), 1000);
  xcb_ungrab_server(tenant.get());
  xcb_flush(tenant.get());
  EXPECT_EQ(texte(c), sans_fenetres);
}

}  // namespace
}  // namespace sorvane
