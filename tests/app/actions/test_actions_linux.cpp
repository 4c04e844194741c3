// The Linux operations against real processes, the real /proc and fake system
// commands.

#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"
#include "common/composants_bureau.h"
#include "common/lecture.h"
#include "impression.h"
#include "support/environnement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;
using Liste = std::vector<ProcessusGourmand>;

// The resident memory of a process in MiB, 0 when it cannot be read.
qint64 mo_de(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray texte = status.readAll();
  return vmrss_ko(std::string_view(texte.constData(), static_cast<std::size_t>(texte.size()))).value_or(0) / 1024;
}

// Fermeture

class Fermeture : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    ASSERT_TRUE(enfant_.demarre());
  }

  Dormeur enfant_;
};

TEST_F(Fermeture, ParSonNumeroQuandIlPorteEncoreLeNom) {
  const ResultatAction r = fermer_programme("sleep", enfant_.pid());
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_TRUE(enfant_.tue());
}

TEST_F(Fermeture, UnNumeroPasseAUnAutreProgrammeNEstPasTouche) {
  // A report read back days later: the number now belongs to another program.
  const ResultatAction r = fermer_programme("firefox", enfant_.pid());
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(enfant_.vivant());
  EXPECT_TRUE(fermer_programme("slee", enfant_.pid()).ok);
  EXPECT_TRUE(enfant_.vivant()) << "names are compared whole";
}

TEST_F(Fermeture, SansNumeroOuDejaTermineRienNEstFaitNiSignale) {
  EXPECT_TRUE(fermer_programme("sleep", std::nullopt).ok);
  EXPECT_TRUE(fermer_programme("sleep", 0).ok);
  EXPECT_TRUE(enfant_.vivant());

  const qint64 ancien = enfant_.pid();
  ASSERT_TRUE(enfant_.arreter());
  const ResultatAction r = fermer_programme("sleep", ancien);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.erreur.isEmpty());
}

TEST_F(Fermeture, UnRefusDuSystemeEstRapporteAvecSonTexte) {
  // Closing a process of another user. As root, a child gives up its rights and
  // tries on this test's own process; otherwise the test tries on process 1.
  const bool root = ::geteuid() == 0;
  const qint64 cible = root ? enfant_.pid() : 1;
  const auto nom_lu = nom_processus("/proc", cible);
  ASSERT_TRUE(nom_lu);
  const QString nom = *nom_lu;
  if (!root) {
    const ResultatAction r = fermer_programme(nom, cible);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Operation not permitted");
    return;
  }
  const pid_t fils = ::fork();
  ASSERT_GE(fils, 0);
  if (fils == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const ResultatAction r = fermer_programme(nom, cible);
    ::_exit(r.ok ? 1 : r.erreur == "Operation not permitted" ? 0 : 2);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
  ASSERT_TRUE(WIFEXITED(etat));
  EXPECT_EQ(WEXITSTATUS(etat), 0) << "1: reported as closed, 2: another text, 3: could not give up root";
  EXPECT_TRUE(enfant_.vivant());
}

// Redémarrage, hibernation

class Commandes : public EnvironnementCommandes {};

TEST_F(Commandes, RedemarrageProgrammeEtAnnule) {
  faux_programme("shutdown");
  EXPECT_TRUE(programmer_redemarrage(61).ok);
  EXPECT_TRUE(programmer_redemarrage().ok);
  EXPECT_TRUE(annuler_redemarrage().ok);
  EXPECT_EQ(appels(), (Appels{{"shutdown", "-r", "+2"}, {"shutdown", "-r", "+1"}, {"shutdown", "-c"}}));
}

TEST_F(Commandes, EchecsDesCommandesAttendues) {
  struct Cas {
    const char* nom;
    const char* programme;  // null: absent
    const char* suite;
    std::function<ResultatAction()> operation;
    const char* erreur;
  };
  const Cas cas[] = {
      {"shutdown refusé", "shutdown", "echo 'Failed to schedule shutdown: Access denied' >&2; exit 1",
       [] { return programmer_redemarrage(60); }, "Failed to schedule shutdown: Access denied"},
      {"annulation refusée", "shutdown", "exit 1", [] { return annuler_redemarrage(); }, "shutdown : code de sortie 1"},
      {"shutdown absent", nullptr, "", [] { return programmer_redemarrage(60); }, "shutdown : programme introuvable"},
      {"mot de passe refusé", "pkexec",
       "echo 'Error executing command as another user: Request dismissed' >&2; exit 126",
       [] { return desactiver_hibernation(); }, "Error executing command as another user: Request dismissed"},
      {"systemctl en échec", "pkexec", "echo 'Failed to mask unit: Access denied' >&2; exit 1",
       [] { return desactiver_hibernation(); }, "Failed to mask unit: Access denied"},
      {"pkexec absent", nullptr, "", [] { return desactiver_hibernation(); }, "pkexec : programme introuvable"},
  };
  path_des_seules_commandes();
  for (const auto& c : cas) {
    QFile::remove(commandes() + "/shutdown");
    QFile::remove(commandes() + "/pkexec");
    if (c.programme) faux_programme(c.programme, c.suite);
    const ResultatAction r = c.operation();
    EXPECT_FALSE(r.ok) << c.nom;
    EXPECT_EQ(r.erreur, QString::fromUtf8(c.erreur)) << c.nom;
  }
}

TEST_F(Commandes, HibernationDesactiveeAvecLesDroitsAdministrateur) {
  faux_programme("pkexec");
  const ResultatAction r = desactiver_hibernation();
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_EQ(appels(), (Appels{{"pkexec", "systemctl", "mask", "hibernate.target", "hybrid-sleep.target",
                               "suspend-then-hibernate.target"}}));
}

// Ouverture

TEST_F(Commandes, OuvertureParLOuvreurDuBureau) {
  faux_programme("xdg-open");
  // Outside text stays one argument and is never read by a shell.
  const QString cible = "/home/a/mon rapport $(touch pirate); `touch pirate2`.txt";
  const ResultatAction r = ouvrir_chemin_ou_url(cible);
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_EQ(appels(), (Appels{{"xdg-open", cible}}));
  EXPECT_FALSE(QFile::exists(commandes() + "/pirate"));
  EXPECT_FALSE(QFile::exists("pirate"));
}

TEST_F(Commandes, UnOuvreurEnEchecNeVautPasOuverture) {
  struct Cas {
    const char* suite;
    const char* erreur;
  };
  const Cas cas[] = {
      {"echo 'xdg-open: no method available for opening /x' >&2; exit 3",
       "xdg-open: no method available for opening /x"},
      {"exit 2", "xdg-open : code de sortie 2"},
      {"kill -9 $$", "xdg-open s'est arrêté brutalement"},
  };
  for (const auto& c : cas) {
    faux_programme("xdg-open", c.suite);
    const ResultatAction r = ouvrir_chemin_ou_url("/x");
    EXPECT_FALSE(r.ok) << c.suite;
    EXPECT_EQ(r.erreur, QString::fromUtf8(c.erreur));
  }
  path_des_seules_commandes();
  QFile::remove(commandes() + "/xdg-open");
  EXPECT_EQ(ouvrir_chemin_ou_url("/x").erreur, "xdg-open : programme introuvable");
}

TEST_F(Commandes, UnOuvreurQuiDureMontreLaCibleEtNEstPasTue) {
  // Without a desktop it recognises, xdg-open runs the program itself.
  faux_programme("xdg-open", "/bin/sleep 1; printf 'fin\\n--\\n' >> '" + journal() + "'");
  QElapsedTimer chrono;
  chrono.start();
  const ResultatAction r = ouvrir_chemin_ou_url("/x", std::chrono::milliseconds(200));
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_LT(chrono.elapsed(), 900);
  // The event loop collects it once it has ended.
  QTest::qWait(1500);
  EXPECT_EQ(appels(), (Appels{{"xdg-open", "/x"}, {"fin"}}));
}

TEST_F(Commandes, AdressesInternesOuvertesParLeNavigateur) {
  struct Cas {
    const char* adresse;
    QStringList installes;
    const char* attendu;  // null: failure, the caller offers the address to copy
  };
  const Cas cas[] = {
      {"chrome://settings/performance", {"chromium"}, "chromium"},
      {"chrome://settings/performance", {"chromium", "google-chrome"}, "google-chrome"},
      {"edge://settings/system", {"microsoft-edge-stable"}, "microsoft-edge-stable"},
      {"brave://settings/system", {"brave-browser"}, "brave-browser"},
      {"vivaldi://settings/webpages", {"vivaldi-stable"}, "vivaldi-stable"},
      {"opera://settings", {"opera"}, "opera"},
      {"about:performance", {"firefox-esr"}, "firefox-esr"},
      {"chrome://settings/performance", {"firefox"}, nullptr},
      {"about:performance", {}, nullptr},
  };
  path_des_seules_commandes();
  for (const auto& c : cas) {
    QDir(commandes()).removeRecursively();
    QDir().mkpath(commandes());
    QFile::remove(journal());
    // xdg-open knows nothing of these addresses: it must not be the one asked.
    faux_programme("xdg-open");
    for (const QString& programme : c.installes) faux_programme(programme);
    const ResultatAction r = ouvrir_chemin_ou_url(c.adresse);
    if (!c.attendu) {
      EXPECT_FALSE(r.ok) << c.adresse;
      EXPECT_FALSE(r.erreur.isEmpty());
      QThread::msleep(200);
      EXPECT_EQ(appels(), Appels{}) << c.adresse;
      continue;
    }
    EXPECT_TRUE(r.ok) << c.adresse << " " << r.erreur.toStdString();
    EXPECT_EQ(attendre_appels(1), (Appels{{c.attendu, c.adresse}})) << c.adresse;
  }
}

// Moniteurs et réglages d'énergie

TEST_F(Commandes, PremierProgrammeQuiDemarre) {
  struct Cas {
    const char* nom;
    QStringList installes;
    QStringList casses;  // present but cannot start
    std::function<bool()> operation;
    Appels attendu;  // empty: nothing could be started
  };
  const auto moniteur = [] { return ouvrir_gestionnaire_taches(); };
  const auto energie = [] { return definir_plan_alimentation_equilibre(); };
  const Cas cas[] = {
      {"ordre de la liste", {"mate-system-monitor", "ksysguard"}, {}, moniteur, {{"ksysguard"}}},
      {"un présent qui ne démarre pas passe la main",
       {"plasma-systemmonitor"},
       {"gnome-system-monitor"},
       moniteur,
       {{"plasma-systemmonitor"}}},
      {"terminal avec htop", {"x-terminal-emulator", "htop"}, {}, moniteur, {{"x-terminal-emulator", "-e", "htop"}}},
      {"terminal sans htop", {"x-terminal-emulator"}, {}, moniteur, {}},
      {"aucun moniteur", {}, {"gnome-system-monitor"}, moniteur, {}},
      {"réglages GNOME",
       {"gnome-control-center", "mate-power-preferences"},
       {},
       energie,
       {{"gnome-control-center", "power"}}},
      {"réglages KDE", {"systemsettings5"}, {}, energie, {{"systemsettings5", "kcm_powerdevilprofilesconfig"}}},
      {"aucun réglage", {"gnome-system-monitor"}, {}, energie, {}},
  };
  path_des_seules_commandes();
  for (const auto& c : cas) {
    QDir(commandes()).removeRecursively();
    QDir().mkpath(commandes());
    QFile::remove(journal());
    for (const QString& programme : c.installes) faux_programme(programme);
    for (const QString& programme : c.casses) faux_programme(programme, {}, "/nonexistent/sh");
    EXPECT_EQ(c.operation(), !c.attendu.empty()) << c.nom;
    if (c.attendu.empty()) {
      QThread::msleep(200);
      EXPECT_EQ(appels(), Appels{}) << c.nom;
    } else {
      EXPECT_EQ(attendre_appels(c.attendu.size()), c.attendu) << c.nom;
    }
  }
}

// Mémoire

TEST(ProcReel, JamaisLApplicationNiLeBureauNiLeNoyau) {
  const qint64 moi = QCoreApplication::applicationPid();
  // Otherwise leaving this process out would prove nothing.
  ASSERT_GT(mo_de(moi), 0);

  const Liste liste = lister_processus_gourmands(100000);
  ASSERT_FALSE(liste.empty());
  EXPECT_TRUE(std::is_sorted(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.mo > b.mo; }));
  for (const auto& p : liste) {
    EXPECT_NE(p.pid, moi);
    EXPECT_EQ(trouver_fantome(p.nom.toStdString()), nullptr) << p.nom.toStdString();
    EXPECT_GT(p.mo, 0);
    QFile s(QString("/proc/%1/status").arg(p.pid));
    // A kernel thread has no VmRSS line; a process gone meanwhile is skipped.
    if (s.open(QIODevice::ReadOnly)) {
      EXPECT_TRUE(s.readAll().contains("VmRSS:")) << p.nom.toStdString();
    }
  }
  EXPECT_LE(lister_processus_gourmands(2).size(), 2u);
}

// The same program started under two names, one of them a desktop component's:
// only the other is proposed.
TEST(ProcReel, UnComposantDuBureauNEstJamaisPropose) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString programme = QCoreApplication::applicationFilePath();
  ASSERT_TRUE(QFile::link(programme, dossier.filePath("gnome-shell")));
  ASSERT_TRUE(QFile::link(programme, dossier.filePath("ordinaire")));
  QProcess fantome, ordinaire;
  fantome.start(dossier.filePath("gnome-shell"), {OPTION_OCCUPER_MEMOIRE});
  ordinaire.start(dossier.filePath("ordinaire"), {OPTION_OCCUPER_MEMOIRE});
  ASSERT_TRUE(fantome.waitForStarted());
  ASSERT_TRUE(ordinaire.waitForStarted());
  QDeadlineTimer limite(10000);
  while ((mo_de(fantome.processId()) < 32 || mo_de(ordinaire.processId()) < 32) && !limite.hasExpired())
    QThread::msleep(20);

  const Liste liste = lister_processus_gourmands(100000);
  const auto present = [&](qint64 pid) {
    return std::any_of(liste.begin(), liste.end(), [&](const auto& p) { return p.pid == pid; });
  };
  EXPECT_TRUE(present(ordinaire.processId()));
  EXPECT_FALSE(present(fantome.processId()));
  fantome.kill();
  ordinaire.kill();
  fantome.waitForFinished();
  ordinaire.waitForFinished();
}

}  // namespace
}  // namespace sorvane
