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
  processus(1001, "1001 (firefox) S 1 1001", "Name:\tfirefox\nVmRSS:\t  307200 kB\n");
  processus(1002, "1002 (gnome-shell) S 1 1002", "VmRSS:\t 921600 kB\n");
  processus(2, "2 (kthreadd) S 0 0", "Name:\tkthreadd\nState:\tS (sleeping)\n");
  processus(1004, "1004 (sorvane_app) S 1 1004", "VmRSS:\t 2097152 kB\n");
  processus(1005, "1005 (sans-parenthese S 1", "VmRSS:\t 409600 kB\n");
  processus(1006, "1006 (sans-status) S 1", nullptr);
  processus(1007, "1007 (illisible) S 1", "VmRSS:\tabc kB\n");
  processus(1008, "1008 (Web (x) Content) S 1 1008", "VmSize:\t 9999999 kB\nVmRSS:\t 512000 kB\nVmRSS:\t 1 kB\n");
  processus(1009, "1009 (petit) S 1", "VmRSS:\t 1024 kB\n");
  processus(1010, "1010 (minuscule) S 1", "VmRSS:\t 1023 kB\n");
  processus(1011, "1011 (ligne-courte) S 1", "VmRSS:\n");
  processus(1012, "1012 (Xorg) S 1", "VmRSS:\t 800000 kB\n");
  processus(1013, "1013 (xorg) S 1", "VmRSS:\t 2048 kB\n");
  ASSERT_TRUE(QDir(racine()).mkpath("self"));
  ASSERT_TRUE(QDir(racine()).mkpath("12ab"));

  const Liste tout = {{"Web (x) Content", 1008, 500},
                      {"firefox", 1001, 300},
                      {"thunderbird", 1003, 300},
                      {"xorg", 1013, 2},
                      {"petit", 1009, 1}};
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 50), tout);
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 2), Liste(tout.begin(), tout.begin() + 2));
  EXPECT_EQ(lister_processus_gourmands_linux(racine(), 1004, 0), Liste{});
  EXPECT_EQ(lister_processus_gourmands_linux(racine() + "/absent", 1, 5), Liste{});

  // The name a close checks before it signals: parentheses inside it kept.
  EXPECT_EQ(nom_processus(racine(), 1008), "Web (x) Content");
  EXPECT_EQ(nom_processus(racine(), 1005), std::nullopt);
  EXPECT_EQ(nom_processus(racine(), 4242), std::nullopt);
}

}  // namespace
}  // namespace sorvane
