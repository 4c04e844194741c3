// Running programs, the /proc listing on fixture trees and the processor-limit
// record, on any machine.

#include "actions/decisions.h"
#include "actions/execution.h"
#include "impression.h"
#include "support/environnement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using Liste = std::vector<ProcessusGourmand>;

class ProcFactice : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(racine_.isValid()); }

  // A process folder; a null text leaves that file out.
  void processus(int pid, const char* stat, const QByteArray& status) {
    const QString dossier = racine_.filePath(QString::number(pid));
    ASSERT_TRUE(QDir().mkpath(dossier));
    if (stat) ecrire(dossier + "/stat", stat);
    if (!status.isNull()) ecrire(dossier + "/status", status);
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

// The status text of a process of user 1000.
QByteArray du_1000(const char* reste) { return QByteArray("Uid:\t1000\t1000\t1000\t1000\n") + reste; }

TEST_F(ProcFactice, TriParMemoireEtExclusions) {
  // Created in another order than their numbers: equal sizes must still come
  // in /proc's order, by number.
  processus(1003, "1003 (thunderbird) S 1 1003", du_1000("Name:\tthunderbird\nVmRSS:\t  307200 kB\n"));
  processus(1001, "1001 (firefox) S 1 1001", du_1000("Name:\tfirefox\nVmRSS:\t  307200 kB\n"));
  processus(1002, "1002 (gnome-shell) S 1 1002", du_1000("VmRSS:\t 921600 kB\n"));
  processus(2, "2 (kthreadd) S 0 0", "Name:\tkthreadd\nState:\tS (sleeping)\nUid:\t1000\t1000\t1000\t1000\n");
  processus(1004, "1004 (sorvane_app) S 1 1004", du_1000("VmRSS:\t 2097152 kB\n"));
  processus(1005, "1005 (sans-parenthese S 1", du_1000("VmRSS:\t 409600 kB\n"));
  processus(1006, "1006 (sans-status) S 1", nullptr);
  processus(1007, "1007 (illisible) S 1", du_1000("VmRSS:\tabc kB\n"));
  processus(1008, "1008 (Web (x) Content) S 1 1008",
            du_1000("VmSize:\t 9999999 kB\nVmRSS:\t 512000 kB\nVmRSS:\t 1 kB\n"));
  processus(1009, "1009 (petit) S 1", du_1000("VmRSS:\t 1024 kB\n"));
  processus(1010, "1010 (minuscule) S 1", du_1000("VmRSS:\t 1023 kB\n"));
  processus(1011, "1011 (ligne-courte) S 1", du_1000("VmRSS:\n"));
  processus(1012, "1012 (Xorg) S 1", du_1000("VmRSS:\t 800000 kB\n"));
  processus(1013, "1013 (xorg) S 1", du_1000("VmRSS:\t 2048 kB\n"));
  // What holds the user's session together is the user's own, and never offered.
  processus(1014, "1014 (systemd) S 1", du_1000("VmRSS:\t 700000 kB\n"));
  processus(1015, "1015 (gnome-session-b) S 1", du_1000("VmRSS:\t 600000 kB\n"));
  // Other users' programs: a system service, another session, one whose owner
  // cannot be read.
  processus(1016, "1016 (mariadbd) S 1", "Uid:\t0\t0\t0\t0\nVmRSS:\t 4000000 kB\n");
  processus(1017, "1017 (firefox) S 1", "Uid:\t1001\t1001\t1001\t1001\nVmRSS:\t 3000000 kB\n");
  processus(1018, "1018 (sans-uid) S 1", "VmRSS:\t 3000000 kB\n");
  processus(1019, "1019 (euid-seul) S 1", "Uid:\t0\t1000\t1000\t1000\nVmRSS:\t 3000000 kB\n");
  ASSERT_TRUE(QDir(racine()).mkpath("self"));
  ASSERT_TRUE(QDir(racine()).mkpath("12ab"));

  const Liste tout = {{"Web (x) Content", 1008, 500},
                      {"firefox", 1001, 300},
                      {"thunderbird", 1003, 300},
                      {"xorg", 1013, 2},
                      {"petit", 1009, 1}};
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 1000, 50), tout);
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 1000, 2), Liste(tout.begin(), tout.begin() + 2));
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 1000, 0), Liste{});
  EXPECT_EQ(lister_processus_gourmands_linux(racine() + "/absent", 1, 1000, 5), Liste{});
  // Each user sees only their own.
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 0, 50),
            (Liste{{"mariadbd", 1016, 3906}, {"euid-seul", 1019, 2929}}));
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 1001, 50), (Liste{{"firefox", 1017, 2929}}));

  // The name a close checks before it signals: parentheses inside it kept.
  EXPECT_EQ(nom_processus(racine(), 1008), "Web (x) Content");
  EXPECT_EQ(nom_processus(racine(), 1005), std::nullopt);
  EXPECT_EQ(nom_processus(racine(), 4242), std::nullopt);
}

TEST_F(ProcFactice, EtatDUnProcessusAFermer) {
  processus(4242, "4242 (Web (x) Content) Z 1 4242 4242 0 -1 4194304 100 0 0 0 5 3 0 0 20 0 1 0 777 1 2 3", nullptr);
  processus(4243, "4243 (court) S 1 4243", nullptr);
  const auto lu = etat_processus(racine(), 4242);
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->nom, "Web (x) Content");
  EXPECT_EQ(lu->etat, 'Z');
  EXPECT_EQ(lu->demarrage, 777u);
  EXPECT_FALSE(etat_processus(racine(), 4243));
  EXPECT_FALSE(etat_processus(racine(), 4244));
}

}  // namespace
}  // namespace sorvane
