// Folders far deeper than any path the system can name whole: the trash,
// the temporary folders and the personal folders each holding one, measured,
// emptied and moved all the same, with a handful of descriptors.

#include "environnement_nettoyage.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace sorvane {
namespace {

// Makes `chemin`/d/d/.../d, `niveaux` folders deep, with a file of `octets`
// at the bottom, every time of it two days back; built through descriptors,
// as no path reaches that deep.
void creuser(const QString& chemin, int niveaux, qint64 octets) {
  ASSERT_TRUE(QDir().mkpath(chemin));
  int fd = open(QFile::encodeName(chemin).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int haut = dup(fd);
  for (int i = 0; i < niveaux; ++i) {
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << "niveau " << i;
    const int enfant = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(enfant, 0);
    fd = enfant;
  }
  const int f = openat(fd, "gros.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(f, 0);
  ASSERT_EQ(ftruncate(f, octets), 0);
  close(f);
  close(fd);
  // Down again, ageing each folder once all below it is made.
  const timespec vieux{std::time(nullptr) - 2 * 24 * 3600, 0};
  const timespec temps[2] = {vieux, vieux};
  fd = haut;
  for (int i = 0; i < niveaux; ++i) {
    ASSERT_EQ(utimensat(fd, "d", temps, AT_SYMLINK_NOFOLLOW), 0);
    const int enfant = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(enfant, 0);
    fd = enfant;
  }
  ASSERT_EQ(utimensat(fd, "gros.bin", temps, AT_SYMLINK_NOFOLLOW), 0);
  close(fd);
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), temps, AT_SYMLINK_NOFOLLOW), 0);
}

int descripteurs_ouverts() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

// Few descriptors for the length of the object: a walk that kept one per
// level would fail within a few dozen.
class PeuDeDescripteurs {
 public:
  PeuDeDescripteurs() {
    getrlimit(RLIMIT_NOFILE, &avant_);
    rlimit peu = avant_;
    peu.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &peu);
  }
  ~PeuDeDescripteurs() { setrlimit(RLIMIT_NOFILE, &avant_); }
  PeuDeDescripteurs(const PeuDeDescripteurs&) = delete;
  PeuDeDescripteurs& operator=(const PeuDeDescripteurs&) = delete;

 private:
  rlimit avant_{};
};

class ArbresProfonds : public EnvironnementNettoyage, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    // What a failed case leaves, QDir could not remove.
    QProcess::execute("/bin/rm", {"-rf", racine() + "/home", racine() + "/tmp", racine() + "/donnees"});
    EnvironnementNettoyage::TearDown();
  }
};

// 2,000 levels is past the descriptors a process may hold by default;
// 20,000 past what a recursive walk's stack holds.
TEST_P(ArbresProfonds, MesuresVidesEtDeplacesEnEntier) {
  const int niveaux = GetParam();
  creuser(corbeille() + "/files/profond", niveaux, MIO);
  ecrire(corbeille() + "/info/profond.trashinfo", "[Trash Info]\nPath=/ailleurs/profond\nDeletionDate=2026-01-02T03:04:05\n");
  creuser(home() + "/Downloads/archives", niveaux, 3 * MIO);
  creuser(tmp() + "/build", niveaux, 2 * MIO);
  const int avant = descripteurs_ouverts();
  {
    const PeuDeDescripteurs peu;
    EXPECT_EQ(taille_corbeille(), MIO);
    const EstimationNettoyage estimation = estimer_nettoyage_automatique();
    EXPECT_EQ(estimation.total(), 3 * MIO);
    EXPECT_EQ(analyser_gros_elements(), (std::vector<ElementVolumineux>{
                                            {home() + "/Downloads/archives", 3 * MIO, true,
                                             QFile::encodeName(home() + "/Downloads/archives")}}));
    // The temporary folder goes whole into the trash, then all is emptied.
    EXPECT_EQ(nettoyage_automatique(estimation), (ResultatNettoyage{2, 3 * MIO, 0}));
  }
  EXPECT_EQ(descripteurs_ouverts(), avant);
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{});
  EXPECT_EQ(noms(tmp()), QSet<QString>{});
  EXPECT_EQ(taille_corbeille(), 0);
}

INSTANTIATE_TEST_SUITE_P(Niveaux, ArbresProfonds, ::testing::Values(2000, 20000));

}  // namespace
}  // namespace sorvane
