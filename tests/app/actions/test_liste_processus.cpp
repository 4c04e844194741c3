// The memory listing, on a fixture /proc tree for its rules and on the real
// /proc for what it must never propose.

#include "actions/actions_systeme.h"
#include "actions/actions_systeme_commun.h"
#include "impression.h"
#include "support/environnement.h"
#include "common/composants_bureau.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvane {

namespace {

using Liste = std::vector<ProcessusGourmand>;

// Builds a throwaway /proc in a temporary folder, so every size, name and malformed file is chosen
// by the test. The folder goes with the fixture object.
class ProcFactice : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(racine_.isValid()); }

  // A process folder; a null text leaves that file out.
  void processus(int pid, const char* stat, const char* status) {
    const QString dossier = racine_.filePath(QString::number(pid));
    ASSERT_TRUE(QDir().mkpath(dossier));
    if (stat) ecrire(dossier + "/stat", stat);
    if (status) ecrire(dossier + "/status", status);
  }

  static void ecrire(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  }

  QString racine() const { return racine_.path(); }

 private:
  QTemporaryDir racine_;
};

TEST_F(ProcFactice, TriParMemoireEtExclusions) {
  // Created in another order than their numbers: equal sizes must still come
  // in /proc's order, by number.
  processus(1003, "1003 (thunderbird) S 1 1003", "Name:\tthunderbird\nVmRSS:\t  307200 kB\n");
  // 307200 kB / 1024 = 300, the same as 1003 above, which was created first: the tie is settled by
  // number, so 1001 comes out ahead.
  processus(1001, "1001 (firefox) S 1 1001", "Name:\tfirefox\nVmRSS:\t  307200 kB\n");
  // At 900 this would rank above every entry that is kept. Its name alone keeps it out, as with
  // Xorg below.
  processus(1002, "1002 (gnome-shell) S 1 1002", "VmRSS:\t 921600 kB\n");
  processus(2, "2 (kthreadd) S 0 0", "Name:\tkthreadd\nState:\tS (sleeping)\n");
  // 1004 is the number passed below as the caller's own, so the largest entry of the tree is left
  // out.
  processus(1004, "1004 (sorvane_app) S 1 1004", "VmRSS:\t 2097152 kB\n");
  // Without a closing parenthesis no name can be taken from stat, so the entry is dropped,
  // although its 400 would rank second.
  processus(1005, "1005 (sans-parenthese S 1", "VmRSS:\t 409600 kB\n");
  processus(1006, "1006 (sans-status) S 1", nullptr);
  processus(1007, "1007 (illisible) S 1", "VmRSS:\tabc kB\n");
  // The name runs to the last closing parenthesis, so the inner pair stays in it. The first VmRSS
  // line is the one that counts, 512000 / 1024 = 500, and VmSize is not mistaken for it.
  processus(1008, "1008 (Web (x) Content) S 1 1008", "VmSize:\t 9999999 kB\nVmRSS:\t 512000 kB\nVmRSS:\t 1 kB\n");
  processus(1009, "1009 (petit) S 1", "VmRSS:\t 1024 kB\n");
  // 1023 kB rounds down to 0 and is left out, where the 1024 kB above gives 1 and stays.
  processus(1010, "1010 (minuscule) S 1", "VmRSS:\t 1023 kB\n");
  processus(1011, "1011 (ligne-courte) S 1", "VmRSS:\n");
  processus(1012, "1012 (Xorg) S 1", "VmRSS:\t 800000 kB\n");
  // Component names are matched with their case: Xorg is excluded, while xorg stays with 2048 /
  // 1024 = 2.
  processus(1013, "1013 (xorg) S 1", "VmRSS:\t 2048 kB\n");
  ASSERT_TRUE(QDir(racine()).mkpath("self"));
  ASSERT_TRUE(QDir(racine()).mkpath("12ab"));

  const Liste tout = {{"Web (x) Content", 1008, 500},
                      {"firefox", 1001, 300},
                      {"thunderbird", 1003, 300},
                      {"xorg", 1013, 2},
                      {"petit", 1009, 1}};
  EXPECT_EQ(_lister_processus_gourmands_linux(racine(), 1004, 50), tout);
  // The limit is applied after the sort, so a limit of 2 keeps the two largest and not the first
  // two folders found.
  EXPECT_EQ(_lister_processus_gourmands_linux(racine(), 1004, 2), Liste(tout.begin(), tout.begin() + 2));
  EXPECT_EQ(_lister_processus_gourmands_linux(racine(), 1004, 0), Liste{});
  EXPECT_EQ(_lister_processus_gourmands_linux(racine() + "/absent", 1, 5), Liste{});
}

TEST(ProcReel, JamaisLApplicationNiLeBureauNiLeNoyau) {
  const qint64 moi = QCoreApplication::applicationPid();
  QFile status(QString("/proc/%1/status").arg(moi));
  ASSERT_TRUE(status.open(QIODevice::ReadOnly));
  // Otherwise leaving this process out would prove nothing.
  ASSERT_GT(_mo_depuis_status(QString::fromUtf8(status.readAll())), 0);

  // The limit is set high so that it does not shorten the list before the checks below go through
  // it.
  const Liste liste = lister_processus_gourmands(100000);
  ASSERT_FALSE(liste.empty());
  EXPECT_TRUE(std::is_sorted(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.mo > b.mo; }));
  for (const auto& p : liste) {
    EXPECT_NE(p.pid, moi);
    EXPECT_EQ(sorvane::trouver_fantome(p.nom.toStdString()), nullptr) << p.nom.toStdString();
    EXPECT_GT(p.mo, 0);
    QFile s(QString("/proc/%1/status").arg(p.pid));
    // A kernel thread has no VmRSS line; a process gone meanwhile is skipped.
    if (s.open(QIODevice::ReadOnly)) {
      EXPECT_TRUE(s.readAll().contains("VmRSS:")) << p.nom.toStdString();
    }
  }
  EXPECT_LE(lister_processus_gourmands(2).size(), 2u);
}

}  // namespace

namespace {

// The same program started under two names, one of them a desktop component's:
// only the other is proposed.
TEST(ProcReel, UnComposantDuBureauNEstJamaisPropose) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString programme = QCoreApplication::applicationFilePath();
  // Linux names a process after the path it was started by, not after the link's target, so one
  // binary can run under both names.
  ASSERT_TRUE(QFile::link(programme, dossier.filePath("gnome-shell")));
  ASSERT_TRUE(QFile::link(programme, dossier.filePath("ordinaire")));
  QProcess fantome, ordinaire;
  fantome.start(dossier.filePath("gnome-shell"), {OPTION_OCCUPER_MEMOIRE});
  ordinaire.start(dossier.filePath("ordinaire"), {OPTION_OCCUPER_MEMOIRE});
  ASSERT_TRUE(fantome.waitForStarted());
  ASSERT_TRUE(ordinaire.waitForStarted());
  const auto taille = [](qint64 pid) {
    QFile s(QString("/proc/%1/status").arg(pid));
    return s.open(QIODevice::ReadOnly) ? _mo_depuis_status(QString::fromUtf8(s.readAll())) : 0;
  };
  QDeadlineTimer limite(10000);
  // Both must have grown before the listing is taken: otherwise gnome-shell could be missing for
  // its size and not for its name. The wait gives up after 10 seconds.
  while ((taille(fantome.processId()) < 32 || taille(ordinaire.processId()) < 32) && !limite.hasExpired())
    QThread::msleep(20);

  const Liste liste = lister_processus_gourmands(100000);
  const auto present = [&](qint64 pid) {
    return std::any_of(liste.begin(), liste.end(), [&](const auto& p) { return p.pid == pid; });
  };
  // The ordinary twin is the control: same binary, same option, so the name is what separates the
  // two results.
  EXPECT_TRUE(present(ordinaire.processId()));
  EXPECT_FALSE(present(fantome.processId()));
  fantome.kill();
  ordinaire.kill();
  fantome.waitForFinished();
  ordinaire.waitForFinished();
}

}  // namespace
}  // namespace sorvane
