// The Linux scheduler against a fake systemctl that records its calls, with
// the unit files it writes checked by the real systemd-analyze.

#include "bridge/stockage.h"
#include "monitoring/decisions_surveillance.h"
#include "monitoring/surveillance.h"
#include "support/environnement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

const QString MINUTERIE = QStringLiteral("sorvane-surveillance.timer");

class SurveillanceLinux : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    ancienne_config_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
  }

  void TearDown() override {
    if (ancienne_config_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", ancienne_config_);
    EnvironnementCommandes::TearDown();
  }

  QString config() const { return racine() + "/config"; }
  QString unites() const { return config() + "/systemd/user"; }

  // A systemctl whose is-active prints `etat` (exit 0 when "active", else 3,
  // as the real one) and whose enable ends with `code_enable`.
  void systemctl(const QString& etat, int code_enable = 0) {
    faux_programme("systemctl", QStringLiteral("case \"$2\" in\n"
                                               "  is-active) printf '%1\\n'; [ '%1' = active ] && exit 0; exit 3 ;;\n"
                                               "  enable) exit %2 ;;\n"
                                               "esac\n"
                                               "exit 0")
                                    .arg(etat)
                                    .arg(code_enable));
  }

  // The watcher program in the application folder `dossier`.
  static void veilleur(const QString& dossier) {
    ecrire(dossier + "/Surveillance-Linux", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(dossier + "/Surveillance-Linux",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  static QStringList appel(std::initializer_list<QString> arguments) {
    return QStringList{"systemctl", "--user"} + QStringList(arguments);
  }

 private:
  QByteArray ancienne_config_;
};

TEST_F(SurveillanceLinux, ActiverEcritLesUnitesRechargeEtDemarreLaMinuterie) {
  veilleur(application());
  systemctl("active");
  ASSERT_TRUE(activer(15));
  EXPECT_EQ(chemin_veilleur(), application() + "/Surveillance-Linux");
  EXPECT_EQ(lire(unites() + "/sorvane-surveillance.service"), texte_service(chemin_veilleur()));
  EXPECT_EQ(lire(unites() + "/sorvane-surveillance.timer"), texte_minuterie(15));
  EXPECT_TRUE(lire(unites() + "/sorvane-surveillance.timer").contains("OnBootSec=15min\nOnUnitActiveSec=15min\n"));
  EXPECT_EQ(appels(), (std::vector<QStringList>{appel({"daemon-reload"}), appel({"enable", "--now", MINUTERIE})}));
  EXPECT_TRUE(est_active());
  EXPECT_EQ(appels().back(), appel({"is-active", MINUTERIE}));
  EXPECT_EQ(derniere_erreur(), "");

  // A second activation rewrites the units with its own interval.
  ASSERT_TRUE(activer(30));
  EXPECT_EQ(lire(unites() + "/sorvane-surveillance.timer"), texte_minuterie(30));
}

// Links left at the units' places are set aside, never written through: the
// files they point to keep their content.
TEST_F(SurveillanceLinux, UnLienALaPlaceDUneUniteNEstPasSuivi) {
  veilleur(application());
  systemctl("active");
  ASSERT_TRUE(QDir().mkpath(unites()));
  for (const QString& unite : {QStringLiteral("sorvane-surveillance.service"), MINUTERIE}) {
    ecrire(racine() + "/cible-" + unite, "précieux");
    ASSERT_TRUE(QFile::link(racine() + "/cible-" + unite, unites() + "/" + unite));
  }
  ASSERT_TRUE(activer(15));
  for (const QString& unite : {QStringLiteral("sorvane-surveillance.service"), MINUTERIE}) {
    SCOPED_TRACE(unite.toStdString());
    EXPECT_EQ(lire(racine() + "/cible-" + unite), "précieux");
    EXPECT_FALSE(QFileInfo(unites() + "/" + unite).isSymLink());
  }
  EXPECT_EQ(lire(unites() + "/sorvane-surveillance.timer"), texte_minuterie(15));
  EXPECT_EQ(lire(unites() + "/sorvane-surveillance.service"), texte_service(chemin_veilleur()));
}

TEST_F(SurveillanceLinux, SansXdgConfigHomeLesUnitesVontDansPointConfig) {
  qputenv("XDG_CONFIG_HOME", "");
  veilleur(application());
  systemctl("active");
  ASSERT_TRUE(activer());
  EXPECT_EQ(lire(home() + "/.config/systemd/user/sorvane-surveillance.timer"), texte_minuterie(15));
}

TEST_F(SurveillanceLinux, SansVeilleurRienNEstEcritNiLance) {
  systemctl("inactive");
  EXPECT_FALSE(activer());
  EXPECT_FALSE(QDir(config()).exists());
  EXPECT_TRUE(appels().empty());
  EXPECT_EQ(derniere_erreur(), "");
  // A folder of that name is no program either.
  ASSERT_TRUE(QDir().mkpath(application() + "/Surveillance-Linux"));
  EXPECT_FALSE(activer());
  EXPECT_FALSE(QDir(config()).exists());
}

TEST_F(SurveillanceLinux, UnEnableRefuseEstUnEchecSansDetail) {
  veilleur(application());
  systemctl("inactive", 1);
  EXPECT_FALSE(activer());
  EXPECT_EQ(derniere_erreur(), "");
  EXPECT_EQ(appels().back(), appel({"enable", "--now", MINUTERIE}));
}

// What is-active prints decides, and only a clean "active" reads as on.
TEST_F(SurveillanceLinux, EtatSelonIsActive) {
  const struct {
    const char* etat;
    bool active;
  } cas[] = {{"active", true}, {"inactive", false}, {"failed", false}, {"activating", false}, {"", false}};
  for (const auto& c : cas) {
    systemctl(c.etat);
    EXPECT_EQ(est_active(), c.active) << c.etat;
  }
  faux_programme("systemctl", "printf '  active  \\n\\n'");
  EXPECT_TRUE(est_active());
}

TEST_F(SurveillanceLinux, UnSystemctlQuiNeRepondPasEstCoupe) {
  veilleur(application());
  faux_programme("systemctl", "exec /bin/sleep 60");
  QElapsedTimer chrono;
  chrono.start();
  EXPECT_FALSE(est_active());
  // Each call waits its own time-out, never the minute of the hang.
  EXPECT_LT(chrono.elapsed(), 30000);
  EXPECT_FALSE(activer());
  EXPECT_EQ(appels().size(), 3u);
  chrono.restart();
  desactiver();
  EXPECT_LT(chrono.elapsed(), 45000);
}

TEST_F(SurveillanceLinux, SansSystemctlToujoursEteinte) {
  path_des_seules_commandes();
  veilleur(application());
  EXPECT_FALSE(est_active());
  EXPECT_FALSE(activer());
  EXPECT_FALSE(QDir(config()).exists());
  EXPECT_TRUE(desactiver());
}

TEST_F(SurveillanceLinux, LeSystemctlDuSystemeAvantCeluiDuPath) {
  veilleur(application());
  systemctl("active");
  planter("systemctl");
  EXPECT_TRUE(est_active());
  EXPECT_EQ(appels(), std::vector<QStringList>{appel({"is-active", MINUTERIE})});
  // Where the system keeps none in its folders, the search path's serves: it
  // runs as the user, who could run it anyway.
  programmes_systeme_dans(racine() + "/vide", racine());
  QFile::remove(journal());
  EXPECT_FALSE(est_active());
  EXPECT_EQ(appels(), (std::vector<QStringList>{{"~/.local/bin/systemctl", "--user", "is-active", MINUTERIE}}));
}

TEST_F(SurveillanceLinux, DesactiverArreteRechargeEtLaisseLesUnites) {
  veilleur(application());
  systemctl("active");
  ASSERT_TRUE(activer());
  QFile::remove(journal());
  systemctl("inactive");
  EXPECT_TRUE(desactiver());
  EXPECT_EQ(appels(), (std::vector<QStringList>{appel({"disable", "--now", MINUTERIE}), appel({"daemon-reload"}),
                                                appel({"is-active", MINUTERIE})}));
  EXPECT_TRUE(QFile::exists(unites() + "/sorvane-surveillance.service"));
  EXPECT_TRUE(QFile::exists(unites() + "/sorvane-surveillance.timer"));
  // A timer that stays on: switching off failed.
  systemctl("active");
  EXPECT_FALSE(desactiver());
}

// What the disk records, read without a command: on exactly when the timer
// is enabled, that is when enabling's link leads to the timer file.
TEST_F(SurveillanceLinux, LEtatEnregistreSeLitSurLeDisque) {
  systemctl("active");
  EXPECT_EQ(etat_enregistre(), false);
  veilleur(application());
  ASSERT_TRUE(activer());
  // The fake systemctl enables nothing: the units alone are no sign of it.
  EXPECT_EQ(etat_enregistre(), false);
  const QString lien = unites() + "/timers.target.wants/" + MINUTERIE;
  EXPECT_EQ(lien, lien_activation_minuterie(unites()));
  ASSERT_TRUE(QDir().mkpath(unites() + "/timers.target.wants"));
  ASSERT_TRUE(QFile::link(unites() + "/" + MINUTERIE, lien));
  QFile::remove(journal());
  EXPECT_EQ(etat_enregistre(), true);
  EXPECT_TRUE(appels().empty());
  // A link left behind by a timer file removed by hand enables nothing.
  QFile::remove(unites() + "/" + MINUTERIE);
  EXPECT_EQ(etat_enregistre(), false);
}

// The units as written for application folders whose names systemd would
// otherwise read another way, checked by systemd itself: its verification
// loads them as the user's manager does, and fails on an executable that does
// not exist at the path it reads back.
TEST_F(SurveillanceLinux, SystemdAnalyzeAccepteLesUnitesEcrites) {
  const QString analyseur = QStandardPaths::findExecutable("systemd-analyze");
  if (analyseur.isEmpty()) GTEST_SKIP() << "systemd-analyze absent (paquet systemd) : vérification impossible";
  systemctl("active");
  const QString dossiers[] = {
      "Sorvane",        QString::fromUtf8("100% sûr"), "$HOME et ${PATH}", "a;b #c %n",
      "Logiciels d'Anne", "dit \"oui\"",               "a\\b",
  };
  int numero = 0;
  for (const QString& nom : dossiers) {
    SCOPED_TRACE(nom.toStdString());
    const QString dossier = racine() + "/app" + QString::number(++numero) + "/" + nom;
    ASSERT_TRUE(QDir().mkpath(dossier));
    veilleur(dossier);
    definir_dossier_application(dossier);
    ASSERT_TRUE(activer());

    // A manager of the user needs a runtime folder of its own, private.
    QTemporaryDir execution;
    ASSERT_TRUE(execution.isValid());
    QFile::setPermissions(execution.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess verification;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("XDG_RUNTIME_DIR", execution.path());
    // The units' folder first; the trailing colon keeps systemd's own.
    environnement.insert("SYSTEMD_UNIT_PATH", unites() + ":");
    verification.setProcessEnvironment(environnement);
    verification.start(analyseur, {"--user", "verify", unites() + "/sorvane-surveillance.service",
                                   unites() + "/sorvane-surveillance.timer"});
    ASSERT_TRUE(verification.waitForFinished(60000));
    EXPECT_EQ(verification.exitCode(), 0) << verification.readAllStandardError().toStdString()
                                          << lire(unites() + "/sorvane-surveillance.service").toStdString();
  }
}

}  // namespace
}  // namespace sorvane
