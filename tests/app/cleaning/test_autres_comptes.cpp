// The clean as an ordinary account runs it on a family computer: real
// accounts made for the test, one the user's, one another member's who races
// links into what the user trashed, and a program of the user's that hides
// what it holds. Accounts and mode changes take root: otherwise skipped.

#include "environnement_nettoyage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace sorvane {
namespace {

// userdel's answers worth waiting out: the password or group file locked by
// another, a process of the account not yet gone.
bool supprimer_compte(const QString& nom) {
  for (int essai = 0; essai < 50; ++essai) {
    const int code = QProcess::execute("/usr/sbin/userdel", {nom});
    if (code != 1 && code != 8 && code != 10) return code == 0 || code == 6;  // 6: already gone
    QThread::msleep(200);
  }
  return false;
}

// The accounts "svp<pid>…" of a run that died before removing them (killed at its
// time-out): removed once no process of that number runs this very program.
void balayer_comptes_restes() {
  char moi[4096];
  const ssize_t n = readlink("/proc/self/exe", moi, sizeof moi - 1);
  if (n <= 0) return;
  const QByteArray programme(moi, static_cast<int>(n));
  QStringList restes;
  setpwent();
  while (const passwd* compte = getpwent()) {
    const QString nom = QString::fromUtf8(compte->pw_name);
    static const QRegularExpression forme(QStringLiteral("^svp([0-9]+)[a-z][0-9]+$"));
    const auto trouve = forme.match(nom);
    if (!trouve.hasMatch()) continue;
    char cible[4096];
    const QByteArray lien = "/proc/" + trouve.captured(1).toUtf8() + "/exe";
    const ssize_t m = readlink(lien.constData(), cible, sizeof cible - 1);
    if (m <= 0 || QByteArray(cible, static_cast<int>(m)) != programme) restes << nom;
  }
  endpwent();
  for (const QString& nom : restes) supprimer_compte(nom);
}

// An account of its own for the length of the object, unique to this run.
class Compte {
 public:
  explicit Compte(char role) {
    static int rang = 0;
    static const bool balaye = (balayer_comptes_restes(), true);
    (void)balaye;
    nom_ = QStringLiteral("svp%1%2%3").arg(getpid()).arg(QLatin1Char(role)).arg(++rang);
    // useradd gives up while another holds the accounts' lock.
    for (int essai = 0; essai < 20 && !cree_; ++essai) {
      cree_ = QProcess::execute("/usr/sbin/useradd", {"--no-create-home", "--shell", "/usr/sbin/nologin",
                                                      "--user-group", nom_}) == 0;
      if (!cree_) QThread::msleep(200);
    }
    if (const passwd* compte = cree_ ? getpwnam(nom_.toUtf8().constData()) : nullptr) {
      uid_ = compte->pw_uid;
      gid_ = compte->pw_gid;
    } else {
      cree_ = false;
    }
  }
  ~Compte() {
    EXPECT_TRUE(supprimer_compte(nom_)) << "the test's account " << nom_.toStdString() << " stayed";
  }
  Compte(const Compte&) = delete;
  Compte& operator=(const Compte&) = delete;

  bool cree() const { return cree_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  // Becomes this account for good; to be called in a child process only.
  bool devenir() const {
    return setgroups(0, nullptr) == 0 && setgid(gid_) == 0 && setuid(uid_) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
  }

 private:
  QString nom_;
  bool cree_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Runs `travail` in a child process become `compte`, and hands back what it
// wrote into the pipe it is given; empty when the child could not become it.
QByteArray en_tant_que(const Compte& compte, const std::function<void(int)>& travail) {
  int tube[2];
  if (pipe2(tube, O_CLOEXEC) != 0) return {};
  const pid_t fils = fork();
  if (fils == 0) {
    close(tube[0]);
    if (compte.devenir()) travail(tube[1]);
    _exit(0);
  }
  close(tube[1]);
  QByteArray lu;
  char tampon[512];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) lu.append(tampon, n);
  close(tube[0]);
  if (fils > 0) waitpid(fils, nullptr, 0);
  return lu;
}

void envoyer(int tube, const ResultatNettoyage& resultat) {
  [[maybe_unused]] const ssize_t ecrits = write(tube, &resultat, sizeof resultat);
}

std::optional<ResultatNettoyage> recu(const QByteArray& octets) {
  if (octets.size() != static_cast<qsizetype>(sizeof(ResultatNettoyage))) return std::nullopt;
  ResultatNettoyage resultat;
  std::memcpy(&resultat, octets.constData(), sizeof resultat);
  return resultat;
}

mode_t mode_de(const QString& chemin) {
  struct stat etat;
  return lstat(QFile::encodeName(chemin).constData(), &etat) == 0 ? etat.st_mode & 07777 : 0;
}

class AutresComptes : public EnvironnementNettoyage {
 protected:
  void SetUp() override {
    EnvironnementNettoyage::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "making accounts takes root";
    utilisateur_ = std::make_unique<Compte>('u');
    autre_ = std::make_unique<Compte>('a');
    if (!utilisateur_->cree() || !autre_->cree()) GTEST_SKIP() << "useradd could not make the test's accounts";
    ASSERT_EQ(chmod(QFile::encodeName(racine()).constData(), 0755), 0);
  }

  void TearDown() override {
    utilisateur_.reset();
    autre_.reset();
    EnvironnementNettoyage::TearDown();
  }

  // Everything below the test's root made the user's, as in a real home.
  void au_nom_de_l_utilisateur() const {
    ASSERT_EQ(QProcess::execute("/bin/chown", {"-R", QStringLiteral("%1:%2").arg(utilisateur().uid()).arg(utilisateur().gid()),
                                               racine()}),
              0);
  }

  void donner(const QString& chemin, const Compte& compte) const {
    ASSERT_EQ(lchown(QFile::encodeName(chemin).constData(), compte.uid(), compte.gid()), 0) << chemin.toStdString();
  }

  const Compte& utilisateur() const { return *utilisateur_; }
  const Compte& autre() const { return *autre_; }

 private:
  std::unique_ptr<Compte> utilisateur_;
  std::unique_ptr<Compte> autre_;
};

// What the user trashed holds another member's folders, one closed to all
// but its owner: it stays, its mode untouched, counted; the user's own
// read-only folder is opened up and emptied.
TEST_F(AutresComptes, LeDossierDUnAutreResteTelQuelEtCompte) {
  jeter("partage/mien/a.txt", 300);
  fichier(corbeille() + "/files/partage/sien/b.txt", 200);
  au_nom_de_l_utilisateur();
  donner(corbeille() + "/files/partage/sien", autre());
  donner(corbeille() + "/files/partage/sien/b.txt", autre());
  ASSERT_EQ(chmod(QFile::encodeName(corbeille() + "/files/partage/sien").constData(), 0500), 0);
  ASSERT_EQ(chmod(QFile::encodeName(corbeille() + "/files/partage/mien").constData(), 0500), 0);

  const auto resultat = recu(en_tant_que(utilisateur(), [](int tube) { envoyer(tube, vider_corbeille()); }));
  ASSERT_TRUE(resultat);
  EXPECT_EQ(resultat->fichiers_supprimes + resultat->erreurs, 1) << ::testing::PrintToString(*resultat);
  EXPECT_EQ(resultat->octets_liberes, 300);
  EXPECT_EQ(resultat->ignores, 1);
  EXPECT_EQ(noms(corbeille() + "/files/partage"), QSet<QString>{"sien"});
  EXPECT_EQ(mode_de(corbeille() + "/files/partage/sien"), 0500u);
  EXPECT_EQ(QFileInfo(corbeille() + "/files/partage/sien/b.txt").size(), 200);
  EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{"partage.trashinfo"});
}

// The other member keeps a shell in a shared folder (0777) the user trashed
// and, all through the emptying, swaps each of their folders closed to
// themselves with a link to the user's home. The home never changes mode,
// however the swaps fall.
TEST_F(AutresComptes, UnLienEchangePendantLeVidageNeDonneJamaisLeHome) {
  constexpr int PAIRES = 6;
  constexpr int TOURS = 20;
  ecrire(home() + "/.profile", "# à moi");
  au_nom_de_l_utilisateur();
  ASSERT_EQ(chmod(QFile::encodeName(home()).constData(), 0700), 0);
  const QByteArray partage = QFile::encodeName(corbeille() + "/files/partage");

  for (int tour = 0; tour < TOURS && mode_de(home()) == 0700u; ++tour) {
    jeter("partage/.garde", 1);
    ASSERT_EQ(chmod(partage.constData(), 0777), 0);
    for (int i = 0; i < PAIRES; ++i) {
      const QString dossier = corbeille() + QStringLiteral("/files/partage/d%1").arg(i);
      fichier(dossier + "/f", 10);
      ASSERT_TRUE(QFile::link(home(), corbeille() + QStringLiteral("/files/partage/l%1").arg(i)));
    }
    au_nom_de_l_utilisateur();
    for (int i = 0; i < PAIRES; ++i) {
      const QString dossier = corbeille() + QStringLiteral("/files/partage/d%1").arg(i);
      donner(dossier, autre());
      donner(dossier + "/f", autre());
      donner(corbeille() + QStringLiteral("/files/partage/l%1").arg(i), autre());
      // Closed to its owner alone: the kind of folder an emptying opens up.
      ASSERT_EQ(chmod(QFile::encodeName(dossier).constData(), 0077), 0);
    }

    // One process per pair, each swapping as fast as it can: an entry is
    // then a folder or a link by turns of a few microseconds.
    std::vector<pid_t> pirates;
    for (int i = 0; i < PAIRES; ++i) {
      const pid_t pirate = fork();
      ASSERT_GE(pirate, 0);
      if (pirate == 0) {
        // Opened before, as a shell left in there: the home itself is closed
        // to them.
        const int fd = open(partage.constData(), O_RDONLY | O_DIRECTORY);
        if (!autre().devenir()) _exit(1);
        char d[16];
        char l[16];
        std::snprintf(d, sizeof d, "d%d", i);
        std::snprintf(l, sizeof l, "l%d", i);
        for (;;) renameat2(fd, d, fd, l, RENAME_EXCHANGE);
      }
      pirates.push_back(pirate);
    }
    en_tant_que(utilisateur(), [](int) { vider_corbeille(); });
    for (const pid_t pirate : pirates) kill(pirate, SIGKILL);
    for (const pid_t pirate : pirates) waitpid(pirate, nullptr, 0);
    EXPECT_EQ(mode_de(home()), 0700u) << "tour " << tour;
    QProcess::execute("/bin/rm", {"-rf", corbeille() + "/files/partage", corbeille() + "/info/partage.trashinfo"});
  }
  EXPECT_EQ(mode_de(home()), 0700u);
  EXPECT_EQ(lire(home() + "/.profile"), "# à moi");
}

// A program of the user's made itself non-dumpable (as password managers and
// browser sandboxes do): what it holds cannot be read, even by its user. What
// changed since it started stays, counted in use; what did not still goes.
TEST_F(AutresComptes, CeQuUnProgrammeCacheAPuTenirReste) {
  fichier(tmp() + "/libre.tmp", 10);
  fichier(tmp() + "/tenu.tmp", 20);
  vieillir(tmp());
  au_nom_de_l_utilisateur();
  QThread::msleep(50);
  const QByteArray tenu = QFile::encodeName(tmp() + "/tenu.tmp");

  const auto resultat = recu(en_tant_que(utilisateur(), [&tenu](int tube) {
    int pret[2];
    if (pipe(pret) != 0) return;
    const pid_t cache = fork();
    if (cache == 0) {
      prctl(PR_SET_DUMPABLE, 0);
      const int fd = open(tenu.constData(), O_RDONLY);
      [[maybe_unused]] const ssize_t ecrit = write(pret[1], fd >= 0 ? "o" : "n", 1);
      pause();
      _exit(0);
    }
    char reponse = 0;
    if (read(pret[0], &reponse, 1) == 1 && reponse == 'o') {
      // Written by it since it started, then left for days.
      const timespec vieux{std::time(nullptr) - 2 * 24 * 3600, 0};
      const timespec temps[2] = {vieux, vieux};
      utimensat(AT_FDCWD, tenu.constData(), temps, 0);
      envoyer(tube, vider_fichiers_temporaires());
    }
    kill(cache, SIGKILL);
    waitpid(cache, nullptr, 0);
  }));
  ASSERT_TRUE(resultat);
  EXPECT_EQ(*resultat, (ResultatNettoyage{1, 10, 0, 0, 1, 0}));
  EXPECT_EQ(noms(tmp()), QSet<QString>{"tenu.tmp"});
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{"libre.tmp"});
}

}  // namespace
}  // namespace sorvane
