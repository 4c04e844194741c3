// The automatic clean on a home of the test's own: what the estimate
// announces, what the clean moves and empties, and that the bytes it reports
// are those that left the disk. Then the trash alone: emptied without the
// desktop's trash service, never through a link.

#include "environnement_nettoyage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace sorvane {
namespace {

class Temporaires : public EnvironnementNettoyage {
 protected:
  void SetUp() override {
    EnvironnementNettoyage::SetUp();
    // What must never be touched: the user's documents and the application's
    // own folder, where a clean started from there might look.
    ecrire(home() + "/Documents/lettre.odt", "chère Marie");
    ecrire(application() + "/sorvane_app", "programme");
  }

  void TearDown() override {
    EXPECT_EQ(lire(home() + "/Documents/lettre.odt"), "chère Marie");
    EXPECT_EQ(lire(application() + "/sorvane_app"), "programme");
    EnvironnementNettoyage::TearDown();
  }

  QString appdata() const { return home() + "/AppData/Local/Temp"; }

  // A file and a 3-file folder.
  void remplir(const QString& dossier, qint64 fichier_seul, qint64 par_fichier) const {
    fichier(dossier + "/installeur.tmp", fichier_seul);
    for (int i = 0; i < 3; ++i) fichier(dossier + QStringLiteral("/cache/morceau%1").arg(i), par_fichier);
  }
};

enum class Temp { absent, autre_dossier, appdata, appdata_autrement_ecrit };

struct CasTemporaires {
  const char* nom;
  Temp temp;
  bool avec_appdata;
  qint64 attendu_temporaires;
  int entrees_deplacees;
};

// 300 MiB in the trash and 50 MiB of temporary files announce 350 MiB, and a
// full clean reports 350 MiB freed: the temporary files pass through the trash
// and are counted there once, not 400.
TEST_F(Temporaires, EstimationEgaleAuNettoyageQueTEMPSoitAbsentAilleursOuLeMemeDossier) {
  const CasTemporaires cas[] = {
      {"TEMP absent, pas de dossier temporaire", Temp::absent, false, 0, 0},
      {"TEMP absent, AppData/Local/Temp", Temp::absent, true, 50 * MIO, 2},
      {"TEMP vers un autre dossier", Temp::autre_dossier, true, 80 * MIO, 4},
      {"TEMP nomme AppData/Local/Temp", Temp::appdata, true, 50 * MIO, 2},
      {"TEMP nomme AppData/Local/Temp par un lien", Temp::appdata_autrement_ecrit, true, 50 * MIO, 2},
  };
  for (const CasTemporaires& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(home() + "/AppData").removeRecursively();
    QDir(racine() + "/temp").removeRecursively();
    QFile::remove(racine() + "/lien-temp");
    jeter("film.mkv", 200 * MIO);
    jeter("archives/2019.zip", 100 * MIO);
    if (c.avec_appdata) remplir(appdata(), 20 * MIO, 10 * MIO);
    switch (c.temp) {
      case Temp::absent:
        qunsetenv("TEMP");
        break;
      case Temp::autre_dossier:
        remplir(racine() + "/temp", 15 * MIO, 5 * MIO);
        qputenv("TEMP", (racine() + "/temp").toUtf8());
        break;
      case Temp::appdata:
        qputenv("TEMP", appdata().toUtf8());
        break;
      case Temp::appdata_autrement_ecrit:
        ASSERT_TRUE(QFile::link(appdata(), racine() + "/lien-temp"));
        qputenv("TEMP", (racine() + "/lien-temp/").toUtf8());
        break;
    }

    EXPECT_EQ(taille_fichiers_temporaires(), c.attendu_temporaires);
    EXPECT_EQ(taille_corbeille(), 300 * MIO);
    const qint64 estimation = estimer_nettoyage_automatique();
    EXPECT_EQ(estimation, 300 * MIO + c.attendu_temporaires);

    EXPECT_EQ(nettoyage_automatique(), (ResultatNettoyage{c.entrees_deplacees + 1, estimation, 0}));
    EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
    EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{});
    EXPECT_EQ(noms(appdata()), QSet<QString>{});
    EXPECT_EQ(noms(racine() + "/temp"), QSet<QString>{});
    if (c.temp == Temp::appdata_autrement_ecrit) {
      EXPECT_TRUE(QFileInfo(racine() + "/lien-temp").isSymLink());
    }
  }
}

TEST_F(Temporaires, UneEntreeQuiNePeutAllerALaCorbeilleEstUneErreurEtResteEnPlace) {
  remplir(appdata(), 1000, 100);
  // Too long a name for the trash's record: Qt would never return from it.
  const QString long_nom = appdata() + u'/' + QString(250, u'x');
  fichier(long_nom, 7);

  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{2, 1300, 1}));
  EXPECT_TRUE(QFileInfo::exists(long_nom));
  EXPECT_EQ(noms(appdata()), QSet<QString>{QString(250, u'x')});
  // The moved entries can be restored: each has its record, naming where it was.
  EXPECT_EQ(noms(corbeille() + "/files"), (QSet<QString>{"installeur.tmp", "cache"}));
  const QByteArray record = lire(corbeille() + "/info/cache.trashinfo");
  EXPECT_TRUE(record.contains("Path=" + QFile::encodeName(appdata()) + "/cache\n")) << record.toStdString();
}

// Whatever TEMP names, the clean empties the trash afterwards: a TEMP naming
// the home, or what holds it or the trash, would end in losing all of it.
TEST_F(Temporaires, UnTEMPQuiNommeLeHomeOuCeQuiLeContientNEstJamaisVide) {
  jeter("vieux.iso", 4000);
  fichier(home() + "/Photos/mariage.jpg", 3000);
  const QString dangereux[] = {home(),      home() + "/", racine(), "/", corbeille(), QFileInfo(corbeille()).path(),
                               corbeille() + "/files", "AppData", "."};
  const QString dossier_courant = QDir::currentPath();
  QDir::setCurrent(home());
  for (const QString& temp : dangereux) {
    SCOPED_TRACE(temp.toStdString());
    qputenv("TEMP", temp.toUtf8());
    EXPECT_EQ(taille_fichiers_temporaires(), 0);
    EXPECT_EQ(vider_fichiers_temporaires(), ResultatNettoyage{});
  }
  QDir::setCurrent(dossier_courant);
  EXPECT_EQ(lire(home() + "/Photos/mariage.jpg").size(), 3000);
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{"vieux.iso"});
}

// A socket or a pipe holds no bytes; moving it would cut off the program that
// listens on it. A link goes as a link: its target is neither counted nor
// moved.
TEST_F(Temporaires, TubesLaissesLiensDeplacesSansLeurCible) {
  fichier(racine() + "/ailleurs/gros.bin", 5000);
  ASSERT_TRUE(QDir().mkpath(appdata()));
  ASSERT_EQ(mkfifo(QFile::encodeName(appdata() + "/tube").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/gros.bin", appdata() + "/lien"));
  fichier(appdata() + "/note.tmp", 10);

  EXPECT_EQ(taille_fichiers_temporaires(), 10);
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{2, 10, 0}));
  EXPECT_EQ(noms(appdata()), QSet<QString>{"tube"});
  EXPECT_EQ(QFileInfo(racine() + "/ailleurs/gros.bin").size(), 5000);
}

class Corbeille : public EnvironnementNettoyage {};

// The desktop's trash service is never waited on: without a session bus its
// command does nothing and reports success, and over a big trash it can take
// minutes. The trash is emptied all the same whatever `gio` there is.
TEST_F(Corbeille, VideeSansGioAvecUnGioQuiNeFaitRienOuQuiBloque) {
  const std::pair<const char*, const char*> cas[] = {
      {"sans gio", nullptr},
      {"gio qui ne fait rien", "exit 0"},
      {"gio qui ne rend jamais la main", "exec /bin/sleep 600"},
  };
  for (const auto& [nom, gio] : cas) {
    SCOPED_TRACE(nom);
    QFile::remove(commandes() + "/gio");
    if (gio) faux_programme("gio", gio);
    jeter("film.mkv", 3 * MIO);
    jeter("notes.txt", 12);

    EXPECT_EQ(taille_corbeille(), 3 * MIO + 12);
    EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 3 * MIO + 12, 0}));
    EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
    EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{});
    EXPECT_EQ(taille_corbeille(), 0);
  }
  EXPECT_TRUE(appels().empty());
}

TEST_F(Corbeille, AbsenteOuVideEstVideeSansRienLiberer) {
  EXPECT_EQ(taille_corbeille(), 0);
  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 0, 0}));
  ASSERT_TRUE(QDir().mkpath(corbeille() + "/files"));
  ASSERT_TRUE(QDir().mkpath(corbeille() + "/info"));
  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 0, 0}));
  EXPECT_TRUE(QFileInfo(corbeille() + "/files").isDir());
}

// A restore record whose entry has gone restores nothing: it goes with the
// emptying. What is not a record, and everything beside files/ and info/,
// stays.
TEST_F(Corbeille, LesFichesSansEntreePartentLeResteDuDossierReste) {
  jeter("film.mkv", 500);
  ecrire(corbeille() + "/info/disparu.trashinfo", "[Trash Info]\nPath=/ailleurs/disparu\n");
  ecrire(corbeille() + "/info/note-du-gestionnaire", "pas une fiche");
  ecrire(corbeille() + "/directorysizes", "0 0 x\n");
  ASSERT_TRUE(QDir().mkpath(corbeille() + "/expunged/vieux"));

  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 500, 0}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{"note-du-gestionnaire"});
  EXPECT_EQ(noms(corbeille()), (QSet<QString>{"files", "info", "directorysizes", "expunged"}));
}

// The application quitting asks its workers to stop: an emptying stopped in
// the middle of a big folder leaves that folder half emptied with its record,
// restorable, reports no success, and counts only the bytes that left.
TEST_F(Corbeille, UnVidageInterrompuGardeLaFicheDeCeQuiResteEtNeCompteQueCeQuiEstParti) {
  constexpr int NOMBRE = 5000;
  jeter("gros/0", 1);
  for (int i = 1; i < NOMBRE; ++i) ecrire(corbeille() + QStringLiteral("/files/gros/%1").arg(i), "x");
  const int inotify = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(inotify_add_watch(inotify, QFile::encodeName(corbeille() + "/files/gros").constData(), IN_DELETE), 0);

  ResultatNettoyage resultat;
  std::unique_ptr<QThread> thread(QThread::create([&resultat] { resultat = vider_corbeille(); }));
  thread->start();
  // Stopped as soon as the first file of the folder has gone.
  pollfd attente{inotify, POLLIN, 0};
  const bool supprime = poll(&attente, 1, 30000) == 1;
  thread->requestInterruption();
  ASSERT_TRUE(thread->wait(QDeadlineTimer(30000)));
  close(inotify);
  ASSERT_TRUE(supprime);

  const qint64 restants = noms(corbeille() + "/files/gros").size();
  EXPECT_GT(restants, 0);
  EXPECT_EQ(resultat, (ResultatNettoyage{0, NOMBRE - restants, 1}));
  EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{"gros.trashinfo"});
  EXPECT_EQ(taille_corbeille(), restants);
}

// A link in the trash goes as the link alone; what it points to, outside the
// trash, stays whole. A file with two names in the trash frees its bytes once.
TEST_F(Corbeille, UnLienPartSeulEtUnFichierADeuxNomsCompteUneFois) {
  fichier(racine() + "/ailleurs/precieux/photo.jpg", 777);
  ASSERT_TRUE(QDir().mkpath(corbeille() + "/files/projet"));
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/precieux", corbeille() + "/files/raccourci"));
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs", corbeille() + "/files/projet/ailleurs"));
  fichier(corbeille() + "/files/projet/code.c", 1000);
  ASSERT_EQ(link(QFile::encodeName(corbeille() + "/files/projet/code.c").constData(),
                 QFile::encodeName(corbeille() + "/files/projet/copie.c").constData()),
            0);

  EXPECT_EQ(taille_corbeille(), 1000);
  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 1000, 0}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_EQ(QFileInfo(racine() + "/ailleurs/precieux/photo.jpg").size(), 777);
}

// Folders made read-only (a module cache, a copied disc) lose their entries
// all the same; run as an ordinary user, where permissions bind.
TEST_F(Corbeille, UnDossierEnLectureSeuleEstVideQuandMeme) {
  fichier(corbeille() + "/files/cache/module/a.go", 300);
  fichier(corbeille() + "/files/cache/ferme/b.go", 200);
  const auto proteger = [](const QString& chemin, mode_t mode) {
    ASSERT_EQ(chmod(QFile::encodeName(chemin).constData(), mode), 0) << chemin.toStdString();
  };
  proteger(corbeille() + "/files/cache/module", 0555);
  proteger(corbeille() + "/files/cache/ferme", 0);
  proteger(corbeille() + "/files/cache", 0555);

  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 500, 0}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
}

// An entry the system refuses to remove stays with its record, so that it can
// still be restored; the others go, and their bytes count.
TEST_F(Corbeille, UneEntreeQuiResteEstUneErreurLesAutresPartent) {
  jeter("scelle.bin", 4000);
  jeter("libre.bin", 6000);
  const QByteArray scelle = QFile::encodeName(corbeille() + "/files/scelle.bin");
  const int fd = open(scelle.constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int attributs = 0;
  bool immuable = ioctl(fd, FS_IOC_GETFLAGS, &attributs) == 0;
  int scelles = attributs | FS_IMMUTABLE_FL;
  immuable = immuable && ioctl(fd, FS_IOC_SETFLAGS, &scelles) == 0;
  if (!immuable) {
    close(fd);
    GTEST_SKIP() << "no immutable flag here";
  }

  const ResultatNettoyage resultat = vider_corbeille();
  ioctl(fd, FS_IOC_SETFLAGS, &attributs);
  close(fd);
  EXPECT_EQ(resultat, (ResultatNettoyage{0, 6000, 1}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{"scelle.bin"});
  EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{"scelle.bin.trashinfo"});
}

}  // namespace
}  // namespace sorvane
