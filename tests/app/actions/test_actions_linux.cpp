// The Linux operations against real processes, the real /proc and fake system
// commands.

#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"
#include "bridge/i18n.h"
#include "common/composants_bureau.h"
#include "common/lecture.h"
#include "impression.h"
#include "support/environnement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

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
  // The division drops the remainder, so a process under 1 MiB also reads as 0. Callers that wait
  // for a size rely on a missing process giving 0 too.
  return vmrss_ko(std::string_view(texte.constData(), static_cast<std::size_t>(texte.size()))).value_or(0) / 1024;
}

// Fermeture

class Fermeture : public EnvironnementCommandes {
 protected:
  // A fatal failure here keeps the test body from running, so the tests below can use the child's
  // number without checking it again.
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    ASSERT_TRUE(enfant_.demarre());
  }

  // The fixture is built anew for each test, so a child ended by one test is not missed by the
  // next.
  Dormeur enfant_;
};

// The start time of a process, as a close records it.
quint64 demarrage_de(qint64 pid) {
  const auto etat = etat_processus("/proc", pid);
  return etat ? etat->demarrage : 0;
}

// The pending record must hold number, name and start time together, since a number alone can be
// reused. It is compared before the child's death is awaited: once a dead child is collected,
// /proc has no start time left to read.
TEST_F(Fermeture, DemandeParSonNumeroQuandIlPorteEncoreLeNom) {
  const ResultatFermeture r = fermer_programme("sleep", enfant_.pid());
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  ASSERT_TRUE(r.en_attente);
  EXPECT_EQ(*r.en_attente, (ProcessusAFermer{enfant_.pid(), "sleep", demarrage_de(enfant_.pid())}));
  EXPECT_TRUE(enfant_.tue_par(SIGTERM)) << "asked to end, not killed";
  EXPECT_FALSE(programme_encore_la(*r.en_attente));
}

TEST(FermetureForcee, UnProgrammeQuiIgnoreLaDemandeEstForce) {
  QProcess tetu;
  // The ignored signal is why a polite request has no effect. The loop of short sleeps keeps the
  // shell itself alive under the name sh, and killing it leaves behind a sleep of at most 0.05 s.
  tetu.start("/bin/sh", {"-c", "trap '' TERM; while :; do /bin/sleep 0.05; done"});
  ASSERT_TRUE(tetu.waitForStarted());
  QThread::msleep(100);  // the trap is set
  const ResultatFermeture r = fermer_programme("sh", tetu.processId());
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.en_attente);
  // Still running half a second after the request: this is the state in which the caller would
  // offer to force the close.
  EXPECT_FALSE(tetu.waitForFinished(500));
  EXPECT_TRUE(programme_encore_la(*r.en_attente));

  // A later program under the same number is never forced.
  ProcessusAFermer autre = *r.en_attente;
  // Same number and same name, but a start time one unit later: the start time alone must tell the
  // two programs apart. The forced close then reports success without sending anything, as the
  // wait below shows.
  ++autre.demarrage;
  EXPECT_FALSE(programme_encore_la(autre));
  EXPECT_TRUE(forcer_fermeture(autre).ok);
  EXPECT_FALSE(tetu.waitForFinished(300));

  EXPECT_TRUE(forcer_fermeture(*r.en_attente).ok);
  ASSERT_TRUE(tetu.waitForFinished(5000));
  // On Unix, QProcess reports death by a signal as a crash and gives the signal's number as the
  // exit code, so the pair proves that SIGKILL ended it.
  EXPECT_EQ(tetu.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(tetu.exitCode(), SIGKILL);
  EXPECT_FALSE(programme_encore_la(*r.en_attente));
  EXPECT_TRUE(forcer_fermeture(*r.en_attente).ok) << "gone meanwhile: nothing to report";
}

TEST(FermetureForcee, UnProgrammeFiniQuiAttendSonParentCompteCommeFerme) {
  // The child exits at once and the parent does not wait for it yet, which leaves a zombie: /proc
  // still lists its number and name although the program is over.
  const pid_t fils = ::fork();
  ASSERT_GE(fils, 0);
  if (fils == 0) ::_exit(0);
  // A forked child that runs no other program keeps its parent's name, and the kernel cuts that
  // name to 15 bytes. With the full file name, a long one would not match and the test would pass
  // for the wrong reason.
  const QString nom = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
  QDeadlineTimer limite(5000);
  // An entry that cannot be read yields a default state rather than Z, so the loop goes on. The
  // deadline keeps a child that does not reach Z from hanging the run.
  while (etat_processus("/proc", fils).value_or(EtatProcessus{}).etat != 'Z' && !limite.hasExpired())
    QThread::msleep(10);
  const ResultatFermeture r = fermer_programme(nom, fils);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.en_attente);
  int etat = 0;
  // Collects the zombie, which would otherwise stay until the test program ends.
  ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
  EXPECT_TRUE(WIFEXITED(etat)) << "no signal reached it";
}

TEST_F(Fermeture, UnNumeroPasseAUnAutreProgrammeNEstPasTouche) {
  // A report read back days later: the number now belongs to another program.
  const ResultatFermeture r = fermer_programme("firefox", enfant_.pid());
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.en_attente);
  EXPECT_TRUE(enfant_.vivant());
  EXPECT_TRUE(fermer_programme("slee", enfant_.pid()).ok);
  EXPECT_TRUE(enfant_.vivant()) << "names are compared whole";
}

TEST_F(Fermeture, SansNumeroOuDejaTermineRienNEstFaitNiSignale) {
  EXPECT_TRUE(fermer_programme("sleep", std::nullopt).ok);
  EXPECT_FALSE(fermer_programme("sleep", std::nullopt).en_attente);
  // For kill(), number 0 means the caller's whole process group, so it must be stopped before any
  // signal: the tests themselves would be hit.
  EXPECT_TRUE(fermer_programme("sleep", 0).ok);
  EXPECT_TRUE(enfant_.vivant());

  // The number is noted before the stop, so that the call below names a process that existed and
  // has ended. That is an ordinary outcome for the user, hence success and an empty error text.
  const qint64 ancien = enfant_.pid();
  ASSERT_TRUE(enfant_.arreter());
  const ResultatFermeture r = fermer_programme("sleep", ancien);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.erreur.isEmpty());
  EXPECT_FALSE(r.en_attente);
}

// Another account's program is never signalled, whoever runs the application:
// the close refuses it before any signal, with its own words. As root, a child
// gives up its rights and tries on this test's own process, and the test tries
// on a program of nobody; otherwise the test tries on process 1.
TEST_F(Fermeture, LeProgrammeDUnAutreCompteNEstJamaisSignale) {
  const bool root = ::geteuid() == 0;
  const QString refus = t("action.fermer.autre_compte");
  // Process 1 belongs to root, so it is another account's program for a plain user. Root needs the
  // reverse: its own child is the target and the caller changes account.
  const qint64 cible = root ? enfant_.pid() : 1;
  const auto nom_lu = nom_processus("/proc", cible);
  ASSERT_TRUE(nom_lu);
  // The real name is needed here. With a wrong one the close would take the number for a reused
  // one and answer success, and the refusal would not be exercised.
  const QString nom = *nom_lu;
  if (!root) {
    const ResultatFermeture r = fermer_programme(nom, cible);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, refus);
    EXPECT_FALSE(r.en_attente);
    EXPECT_EQ(examiner_fermeture(nom, cible), VerdictFermeture::autre_utilisateur);
    return;
  }
  // The change of account happens in a forked child because it cannot be undone, and the rest of
  // the test still needs root.
  const pid_t fils = ::fork();
  ASSERT_GE(fils, 0);
  if (fils == 0) {
    // The group goes first: once the user id is given up, the process no longer has the right to
    // change its group. A failed expectation in the child would not reach the parent's results, so
    // the outcome travels in the exit code, and _exit skips the exit handlers copied from the
    // parent.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const ResultatFermeture r = fermer_programme(nom, cible);
    if (r.ok || r.en_attente) ::_exit(1);
    ::_exit(r.erreur == refus ? 0 : 2);
  }
  int etat = 0;
  ASSERT_EQ(::waitpid(fils, &etat, 0), fils);
  ASSERT_TRUE(WIFEXITED(etat));
  EXPECT_EQ(WEXITSTATUS(etat), 0) << "1: reported as closed, 2: another text, 3: could not give up root";
  EXPECT_TRUE(enfant_.vivant());

  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is needed to start a process of another user";
  Variables variables;
  // These two variables carry the account that launched sudo or pkexec. They are cleared so that
  // the result does not depend on how the tests were started.
  variables.definir("SUDO_UID", std::nullopt);
  variables.definir("PKEXEC_UID", std::nullopt);
  QProcess autre;
  autre.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sleep", "60"});
  ASSERT_TRUE(autre.waitForStarted());
  // setpriv replaces itself with sleep under the same number, so the name changes a moment after
  // the start. Closing before that would compare against the wrong name and count the program as
  // already gone.
  QDeadlineTimer limite(5000);
  while (nom_processus("/proc", autre.processId()) != "sleep" && !limite.hasExpired()) QThread::msleep(10);
  const ResultatFermeture r = fermer_programme("sleep", autre.processId());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, refus);
  // A program still running after 300 ms is the evidence here, since the returned error alone
  // would not show that no signal was sent.
  EXPECT_FALSE(autre.waitForFinished(300)) << "root signalled another account's program";
  autre.kill();
  autre.waitForFinished();
}

// A report made before the program under its number started names another,
// earlier program: the newcomer is never signalled, and the report's program
// counts as closed.
TEST_F(Fermeture, UnNumeroRepriSApresLAnalyseNEstPasSignale) {
  const qint64 maintenant = QDateTime::currentSecsSinceEpoch();
  // The analysis is dated one hour before the child started, so the sleep it saw cannot be this
  // one even though number and name agree.
  EXPECT_EQ(examiner_fermeture("sleep", enfant_.pid(), maintenant - 3600), VerdictFermeture::deja_ferme);
  const ResultatFermeture r = fermer_programme("sleep", enfant_.pid(), maintenant - 3600);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.en_attente);
  EXPECT_TRUE(enfant_.vivant());
  // Measured by an analysis made after it started: the same program.
  EXPECT_EQ(examiner_fermeture("sleep", enfant_.pid(), maintenant), VerdictFermeture::fermer);
  const ProcessusObserve vu = observer_processus("/proc", enfant_.pid());
  ASSERT_TRUE(vu.demarre_a);
  // The kernel counts start times in clock ticks since boot, so converting them to a date rounds.
  // Five seconds absorb this and a slow start of the test.
  EXPECT_LE(std::abs(*vu.demarre_a - maintenant), 5) << "started just now";
  EXPECT_EQ(vu.uid, static_cast<qint64>(::getuid()));
  EXPECT_EQ(vu.origine, OrigineProgramme::systeme) << "/bin/sleep is the system's";
}

// Redémarrage, hibernation

class Commandes : public EnvironnementCommandes {};

// shutdown takes whole minutes and the delay is given in seconds, so it is rounded up: 61 s
// becomes +2, because +1 would restart earlier than announced. The default delay gives +1.
TEST_F(Commandes, RedemarrageProgrammeEtAnnule) {
  faux_programme("shutdown");
  EXPECT_TRUE(programmer_redemarrage(61).ok);
  EXPECT_TRUE(programmer_redemarrage().ok);
  EXPECT_TRUE(annuler_redemarrage().ok);
  EXPECT_EQ(appels(), (Appels{{"shutdown", "-r", "+2"}, {"shutdown", "-r", "+1"}, {"shutdown", "-c"}}));
}

// Covers the sources of an error text: what the command wrote on its error output, otherwise its
// name with the exit code, otherwise the fact that it was not found. A refused password and a
// failed systemctl both arrive through pkexec.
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
      {"systemctl absent", "pkexec", "", [] { return desactiver_hibernation(); }, "systemctl : programme introuvable"},
  };
  // Needed for the absent cases: with the machine's own folders on PATH, a real shutdown or pkexec
  // could be found and run.
  path_des_seules_commandes();
  for (const auto& c : cas) {
    // The scripts of the previous case are still in the folder, and a leftover one would turn an
    // absent program into a present one.
    QFile::remove(commandes() + "/shutdown");
    QFile::remove(commandes() + "/pkexec");
    QFile::remove(commandes() + "/systemctl");
    if (c.programme) faux_programme(c.programme, c.suite);
    // systemctl is present in the other cases so that a missing pkexec is what they report. The
    // comparison is by content, since == on two char pointers would compare addresses.
    if (std::strcmp(c.nom, "systemctl absent") != 0) faux_programme("systemctl");
    const ResultatAction r = c.operation();
    EXPECT_FALSE(r.ok) << c.nom;
    EXPECT_EQ(r.erreur, QString::fromUtf8(c.erreur)) << c.nom;
  }
}

TEST_F(Commandes, HibernationDesactiveeAvecLesDroitsAdministrateur) {
  faux_programme("pkexec");
  // The path is kept because pkexec must receive systemctl's full path and not its bare name. The
  // fake pkexec records its arguments without running them, so systemctl has no entry of its own
  // in the journal.
  const QString systemctl = faux_programme("systemctl");
  // What anything running as the user put first on PATH is never run as root.
  planter("pkexec");
  planter("systemctl");
  const ResultatAction r = desactiver_hibernation();
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_EQ(appels(), (Appels{{"pkexec", systemctl, "mask", "hibernate.target", "hybrid-sleep.target",
                               "suspend-then-hibernate.target"}}));
}

// Ouverture

TEST_F(Commandes, OuvertureParLOuvreurDuBureau) {
  faux_programme("xdg-open");
  // Outside text stays one argument and is never read by a shell.
  const QString cible = "/home/a/mon rapport $(touch pirate); `touch pirate2`.txt";
  // If a shell read this name, it would create the pirate files in its working directory. Both the
  // commands folder and the test's own directory are checked for the first of them below.
  const ResultatAction r = ouvrir_chemin_ou_url(cible);
  EXPECT_TRUE(r.ok) << r.erreur.toStdString();
  EXPECT_EQ(appels(), (Appels{{"xdg-open", cible}}));
  EXPECT_FALSE(QFile::exists(commandes() + "/pirate"));
  EXPECT_FALSE(QFile::exists("pirate"));
}

// An opener can fail with a message, with a bare exit code or by a signal; kill -9 $$ makes the
// script kill itself for the last. Each must give a text the user can read, not a success.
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
    // The expected texts hold accented letters in UTF-8, so they are decoded explicitly before the
    // comparison.
    EXPECT_EQ(r.erreur, QString::fromUtf8(c.erreur));
  }
  path_des_seules_commandes();
  // The script of the last case is still there and would be found again.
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
  // The bound lies between the 200 ms allowed and the 1 s the script sleeps, so it shows that the
  // call returned while the opener was still running.
  EXPECT_LT(chrono.elapsed(), 900);
  // The event loop collects it once it has ended.
  QTest::qWait(1500);
  // The script writes its second entry after its sleep, so finding fin in the journal proves that
  // it was left to finish.
  EXPECT_EQ(appels(), (Appels{{"xdg-open", "/x"}, {"fin"}}));
}

// Such addresses make sense only to one family of browsers, so the scheme picks the candidates and
// their order decides: with chromium and google-chrome both installed, google-chrome is asked. A
// chrome address with Firefox alone is a failure, not a reason to try Firefox.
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
  // Hides the browsers installed on this machine, which would otherwise answer for the cases where
  // none is expected.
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
      // A browser is started without waiting for it, so one launched by mistake gets time to write
      // its entry before the journal is checked to be empty.
      QThread::msleep(200);
      EXPECT_EQ(appels(), Appels{}) << c.adresse;
      continue;
    }
    EXPECT_TRUE(r.ok) << c.adresse << " " << r.erreur.toStdString();
    // The call can return before the fake has written its entry, so the journal is polled instead
    // of read once.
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
  const auto energie = [] { return definir_plan_alimentation_equilibre().ok; };
  // In the second case gnome-system-monitor is found but cannot start, and the next candidate
  // takes over. A terminal without htop shows no monitor, so nothing must be started there, and
  // success must not be claimed.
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
    // The file is present and executable, so a search on PATH finds it, but its interpreter does
    // not exist and the start itself fails. This separates a program that is found from one that
    // really runs.
    for (const QString& programme : c.casses) faux_programme(programme, {}, "/nonexistent/sh");
    // Success is expected exactly when a call is expected, so the table needs no separate column
    // for it.
    EXPECT_EQ(c.operation(), !c.attendu.empty()) << c.nom;
    if (c.attendu.empty()) {
      QThread::msleep(200);
      EXPECT_EQ(appels(), Appels{}) << c.nom;
    } else {
      EXPECT_EQ(attendre_appels(c.attendu.size()), c.attendu) << c.nom;
    }
  }
}

TEST_F(Commandes, ProfilEquilibreParPowerProfilesSinonLesReglages) {
  struct Cas {
    const char* nom;
    // An empty script and a null one differ: the first is a tool that is present and succeeds, the
    // second a tool that is not installed.
    const char* powerprofilesctl;  // the fake's script; none: absent
    VoiePlanAlimentation voie;
    Appels appels;
    const char* erreur;  // none: success
  };
  const Cas cas[] = {
      {"réglé pour de vrai", "", VoiePlanAlimentation::directe, {{"powerprofilesctl", "set", "balanced"}}, nullptr},
      {"démon absent", "echo 'Failed to communicate with power-profiles-daemon' >&2; exit 1",
       VoiePlanAlimentation::directe, {{"powerprofilesctl", "set", "balanced"}},
       "Failed to communicate with power-profiles-daemon"},
      {"sans power-profiles-daemon", nullptr, VoiePlanAlimentation::reglages, {{"gnome-control-center", "power"}},
       nullptr},
  };
  path_des_seules_commandes();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(commandes()).removeRecursively();
    QDir().mkpath(commandes());
    QFile::remove(journal());
    // Present in every case, so that opening the settings after a failed powerprofilesctl would
    // show up in the journal. With the daemon missing, the tool's error must be reported instead.
    faux_programme("gnome-control-center");
    if (c.powerprofilesctl) faux_programme("powerprofilesctl", c.powerprofilesctl);
    // The route announced beforehand must match what the action then does, since both are checked
    // against the same case.
    EXPECT_EQ(voie_plan_alimentation(), c.voie);
    const ResultatAction r = definir_plan_alimentation_equilibre();
    EXPECT_EQ(r.ok, c.erreur == nullptr);
    EXPECT_EQ(r.erreur, QString::fromUtf8(c.erreur ? c.erreur : ""));
    EXPECT_EQ(attendre_appels(c.appels.size()), c.appels);
    // The polling above stops as soon as enough calls are there. This pause lets an extra program
    // write its entry before the second, exact comparison.
    QThread::msleep(100);
    EXPECT_EQ(appels(), c.appels) << "the settings open only without the tool";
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
    // A component's name is listed only on a copy from outside the system's
    // folders, which the engine too calls an ordinary program.
    if (trouver_fantome(p.nom.toStdString())) {
      EXPECT_EQ(origine_du_processus(p.nom.toStdString(), QString("/proc/%1").arg(p.pid).toStdString()),
                OrigineProgramme::ailleurs)
          << p.nom.toStdString();
    }
    EXPECT_GT(p.mo, 0);
    // Whether it is a kernel thread is asked of the kernel's own flag: a
    // process on its way out has already lost its memory lines, and a number
    // may be another's by now, so only the same name still there is judged.
    QFile s(QString("/proc/%1/stat").arg(p.pid));
    if (!s.open(QIODevice::ReadOnly)) continue;
    const QByteArray stat = s.readAll();
    const qsizetype ouvre = stat.indexOf('('), ferme = stat.lastIndexOf(')');
    if (ouvre < 0 || ferme < ouvre || stat.mid(ouvre + 1, ferme - ouvre - 1) != p.nom.toUtf8()) continue;
    // After the name: state, ppid, pgrp, session, tty, tpgid, then flags.
    const QList<QByteArray> champs = stat.mid(ferme + 2).split(' ');
    ASSERT_GT(champs.size(), 6);
    constexpr unsigned long long PF_KTHREAD = 0x00200000;
    EXPECT_EQ(champs[6].toULongLong() & PF_KTHREAD, 0u) << p.nom.toStdString();
  }
  EXPECT_LE(lister_processus_gourmands(2).size(), 2u);
}

// The session's pieces are judged by their program, as the engine judges
// them: display servers and the indexer run from a system folder are never
// proposed, whatever the kernel kept of their names; the same program under a
// component's name from anywhere else is an ordinary program, proposed as the
// engine names it one.
TEST(ProcReel, UnComposantDuBureauNEstJamaisPropose) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString programme = QCoreApplication::applicationFilePath();
  struct Lance {
    QString chemin;
    bool propose;
  };
  std::vector<Lance> lances = {{dossier.filePath("Xvfb"), true}, {dossier.filePath("ordinaire"), true}};
  for (const Lance& l : lances) ASSERT_TRUE(QFile::link(programme, l.chemin));
  // Only the administrator puts a program in a system folder.
  std::optional<QTemporaryDir> systeme;
  if (::geteuid() == 0) {
    systeme.emplace(QStringLiteral("/usr/lib/sorvane-essai-XXXXXX"));
    ASSERT_TRUE(systeme->isValid());
    ASSERT_TRUE(QFile::setPermissions(systeme->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                           QFile::ReadOther | QFile::ExeOther));
    for (const char* nom : {"Xvfb", "Xvnc", "tracker-miner-fs-3"}) {
      const QString chemin = systeme->filePath(nom);
      // A hard link shows as the system folder's own file, as a copy would.
      if (::link(programme.toLocal8Bit().constData(), chemin.toLocal8Bit().constData()) != 0) {
        ASSERT_TRUE(QFile::copy(programme, chemin));
      }
      lances.push_back({chemin, false});
    }
  }
  std::vector<std::unique_ptr<QProcess>> processus;
  for (const Lance& l : lances) {
    processus.push_back(std::make_unique<QProcess>());
    processus.back()->start(l.chemin, {OPTION_OCCUPER_MEMOIRE});
    ASSERT_TRUE(processus.back()->waitForStarted()) << l.chemin.toStdString();
  }
  QDeadlineTimer limite(10000);
  const auto tous_pleins = [&] {
    return std::all_of(processus.begin(), processus.end(), [](const auto& p) { return mo_de(p->processId()) >= 32; });
  };
  while (!tous_pleins() && !limite.hasExpired()) QThread::msleep(20);

  const Liste liste = lister_processus_gourmands(100000);
  for (std::size_t i = 0; i < lances.size(); ++i) {
    const qint64 pid = processus[i]->processId();
    const bool present = std::any_of(liste.begin(), liste.end(), [&](const auto& p) { return p.pid == pid; });
    EXPECT_EQ(present, lances[i].propose) << lances[i].chemin.toStdString();
  }
  for (auto& p : processus) {
    p->kill();
    p->waitForFinished();
  }
}

// A process of another user, however large, is never proposed; the user's
// own is. Run a second time as an unprivileged user by the test list: as
// root, the other user is a child that gives up root; otherwise process 1.
TEST(ProcReel, UnProcessusDUnAutreUtilisateurNEstJamaisPropose) {
  const bool root = ::geteuid() == 0;
  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  if (root && setpriv.isEmpty()) GTEST_SKIP() << "setpriv is needed to start a process of another user";
  // Whoever runs the tests, the programs listed are this user's own.
  const QByteArray sudo = qgetenv("SUDO_UID");
  // A null value means the variable was not set, which the restoring lines at the end tell apart
  // from an empty one.
  const QByteArray pkexec = qgetenv("PKEXEC_UID");
  qunsetenv("SUDO_UID");
  qunsetenv("PKEXEC_UID");
  const QString programme = QCoreApplication::applicationFilePath();
  QProcess mien, autre;
  mien.start(programme, {OPTION_OCCUPER_MEMOIRE});
  ASSERT_TRUE(mien.waitForStarted());
  qint64 pid_autre = 1;
  if (root) {
    autre.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", programme, OPTION_OCCUPER_MEMOIRE});
    ASSERT_TRUE(autre.waitForStarted());
    pid_autre = autre.processId();
  }
  QDeadlineTimer limite(10000);
  while ((mo_de(mien.processId()) < 32 || mo_de(pid_autre) < 1) && !limite.hasExpired()) QThread::msleep(20);
  // Process 1 may be small, so 1 MiB is enough for the other user's side. A process of size 0
  // would be left out for its size, whoever owned it.
  ASSERT_GE(mo_de(pid_autre), 1) << "the other user's process must be worth listing";

  const Liste liste = lister_processus_gourmands(100000);
  const auto present = [&](qint64 pid) {
    return std::any_of(liste.begin(), liste.end(), [&](const auto& p) { return p.pid == pid; });
  };
  EXPECT_TRUE(present(mien.processId()));
  EXPECT_FALSE(present(pid_autre));
  // Goes beyond the two known processes: the owner of each listed program is read again from
  // /proc, independently of the listing, and must be the user running the test.
  for (const auto& p : liste) {
    QFile status(QString("/proc/%1/status").arg(p.pid));
    if (!status.open(QIODevice::ReadOnly)) continue;  // ended meanwhile
    const QByteArray texte = status.readAll();
    EXPECT_EQ(uid_reel(std::string_view(texte.constData(), static_cast<std::size_t>(texte.size()))),
              static_cast<qint64>(::getuid()))
        << p.nom.toStdString();
  }
  // For a plain user autre was not started; kill and waitForFinished then have no process to act
  // on and return at once.
  for (QProcess* p : {&mien, &autre}) {
    p->kill();
    p->waitForFinished();
  }
  // Put back for the tests that follow in the same process, which share this environment.
  if (!sudo.isNull()) qputenv("SUDO_UID", sudo);
  if (!pkexec.isNull()) qputenv("PKEXEC_UID", pkexec);
}

}  // namespace
}  // namespace sorvane
