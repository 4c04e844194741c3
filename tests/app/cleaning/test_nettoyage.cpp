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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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
    vieillir(home());
  }

  void TearDown() override {
    EXPECT_EQ(lire(home() + "/Documents/lettre.odt"), "chère Marie");
    EXPECT_EQ(lire(application() + "/sorvane_app"), "programme");
    EnvironnementNettoyage::TearDown();
  }

  // A file and a 3-file folder, untouched for two days.
  static void remplir(const QString& dossier, qint64 fichier_seul, qint64 par_fichier) {
    fichier(dossier + "/installeur.tmp", fichier_seul);
    for (int i = 0; i < 3; ++i) fichier(dossier + QStringLiteral("/cache/morceau%1").arg(i), par_fichier);
    vieillir(dossier + "/installeur.tmp");
    vieillir(dossier + "/cache");
  }
};

enum class Temp { aucun, tmp, tmp_et_var_tmp, tmpdir_dans_tmp, temp_lien_vers_tmp };

struct CasTemporaires {
  const char* nom;
  Temp temp;
  qint64 attendu_temporaires;
  int entrees_deplacees;
  QSet<QString> restent_dans_tmp;
};

// 300 MiB in the trash and 50 MiB of temporary files announce 350 MiB, and a
// full clean reports 350 MiB freed: the temporary files pass through the trash
// and are counted there once, not 400. A TMPDIR below /tmp is emptied of its
// entries, not taken whole; a folder named twice is emptied once.
TEST_F(Temporaires, EstimationEgaleAuNettoyageDeTmpVarTmpEtDUnTMPDIRQuiEnDepend) {
  const CasTemporaires cas[] = {
      {"ni /tmp ni /var/tmp", Temp::aucun, 0, 0, {}},
      {"/tmp", Temp::tmp, 50 * MIO, 2, {}},
      {"/tmp et /var/tmp", Temp::tmp_et_var_tmp, 80 * MIO, 4, {}},
      {"TMPDIR dans /tmp", Temp::tmpdir_dans_tmp, 80 * MIO, 4, {"user-0"}},
      {"TEMP nomme /tmp par un lien", Temp::temp_lien_vers_tmp, 50 * MIO, 2, {}},
  };
  for (const CasTemporaires& c : cas) {
    SCOPED_TRACE(c.nom);
    QDir(tmp()).removeRecursively();
    QDir(racine() + "/var").removeRecursively();
    QFile::remove(racine() + "/lien-temp");
    qunsetenv("TEMP");
    qunsetenv("TMPDIR");
    jeter("film.mkv", 200 * MIO);
    jeter("archives/2019.zip", 100 * MIO);
    switch (c.temp) {
      case Temp::aucun:
        break;
      case Temp::tmp:
        remplir(tmp(), 20 * MIO, 10 * MIO);
        break;
      case Temp::tmp_et_var_tmp:
        remplir(tmp(), 20 * MIO, 10 * MIO);
        remplir(var_tmp(), 15 * MIO, 5 * MIO);
        break;
      case Temp::tmpdir_dans_tmp:
        remplir(tmp(), 20 * MIO, 10 * MIO);
        remplir(tmp() + "/user-0", 15 * MIO, 5 * MIO);
        qputenv("TMPDIR", (tmp() + "/user-0").toUtf8());
        break;
      case Temp::temp_lien_vers_tmp:
        remplir(tmp(), 20 * MIO, 10 * MIO);
        ASSERT_TRUE(QFile::link(tmp(), racine() + "/lien-temp"));
        qputenv("TEMP", (racine() + "/lien-temp/").toUtf8());
        break;
    }

    EXPECT_EQ(taille_fichiers_temporaires(), c.attendu_temporaires);
    EXPECT_EQ(taille_corbeille(), 300 * MIO);
    const EstimationNettoyage estimation = estimer_nettoyage_automatique();
    EXPECT_EQ(estimation.octets_temporaires, c.attendu_temporaires);
    EXPECT_EQ(estimation.nombre_temporaires, c.entrees_deplacees);
    EXPECT_EQ(estimation.octets_corbeille, 300 * MIO);
    EXPECT_EQ(estimation.nombre_corbeille, 2);
    EXPECT_EQ(estimation.total(), 300 * MIO + c.attendu_temporaires);

    EXPECT_EQ(nettoyage_automatique(estimation), (ResultatNettoyage{c.entrees_deplacees + 1, estimation.total(), 0}));
    EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
    EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{});
    EXPECT_EQ(noms(tmp()), c.restent_dans_tmp);
    EXPECT_EQ(noms(var_tmp()), QSet<QString>{});
    if (c.temp == Temp::tmpdir_dans_tmp) {
      EXPECT_EQ(noms(tmp() + "/user-0"), QSet<QString>{});
    }
    if (c.temp == Temp::temp_lien_vers_tmp) {
      EXPECT_TRUE(QFileInfo(racine() + "/lien-temp").isSymLink());
    }
  }
}

TEST_F(Temporaires, UneEntreeQuiNePeutAllerALaCorbeilleEstUneErreurEtResteEnPlace) {
  remplir(tmp(), 1000, 100);
  // Too long a name for the trash's record: Qt would never return from it.
  const QString long_nom = tmp() + u'/' + QString(250, u'x');
  fichier(long_nom, 7);
  vieillir(long_nom);

  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{2, 1300, 1}));
  EXPECT_TRUE(QFileInfo::exists(long_nom));
  EXPECT_EQ(noms(tmp()), QSet<QString>{QString(250, u'x')});
  // The moved entries can be restored: each has its record, naming where it was.
  EXPECT_EQ(noms(corbeille() + "/files"), (QSet<QString>{"installeur.tmp", "cache"}));
  const QByteArray record = lire(corbeille() + "/info/cache.trashinfo");
  EXPECT_TRUE(record.contains("Path=" + QFile::encodeName(tmp()) + "/cache\n")) << record.toStdString();
}

// Whatever TEMP or TMPDIR names, the clean empties the trash afterwards: a
// personal folder named there (the documents, the keys, the home itself, or
// what holds it or the trash) would be lost for good. Only the system's
// temporary folders are ever emptied.
TEST_F(Temporaires, UnTEMPOuTMPDIRQuiNommeUnDossierPersonnelNEstJamaisVide) {
  jeter("vieux.iso", 4000);
  fichier(home() + "/Photos/mariage.jpg", 3000);
  fichier(home() + "/.ssh/id_ed25519", 400);
  fichier(home() + "/AppData/Local/Temp/setup.exe", 500);
  fichier(home() + "/.cache/tmp/vignette.png", 600);
  vieillir(home());
  const QString dangereux[] = {home() + "/Documents",
                               home() + "/.ssh",
                               home() + "/AppData/Local/Temp",
                               home() + "/.cache/tmp",
                               home(),
                               home() + "/",
                               racine(),
                               "/",
                               corbeille(),
                               QFileInfo(corbeille()).path(),
                               corbeille() + "/files",
                               "AppData",
                               "."};
  const QString dossier_courant = QDir::currentPath();
  QDir::setCurrent(home());
  for (const char* variable : {"TEMP", "TMPDIR"}) {
    for (const QString& temp : dangereux) {
      SCOPED_TRACE(std::string(variable) + "=" + temp.toStdString());
      qputenv(variable, temp.toUtf8());
      EXPECT_EQ(taille_fichiers_temporaires(), 0);
      EXPECT_EQ(vider_fichiers_temporaires(), ResultatNettoyage{});
    }
    qunsetenv(variable);
  }
  QDir::setCurrent(dossier_courant);
  EXPECT_EQ(lire(home() + "/Photos/mariage.jpg").size(), 3000);
  EXPECT_EQ(lire(home() + "/.ssh/id_ed25519").size(), 400);
  EXPECT_EQ(lire(home() + "/AppData/Local/Temp/setup.exe").size(), 500);
  EXPECT_EQ(lire(home() + "/.cache/tmp/vignette.png").size(), 600);
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{"vieux.iso"});
}

// A socket or a pipe holds no bytes; moving it would cut off the program that
// listens on it. A link alone frees nothing: it stays, and so does its target.
TEST_F(Temporaires, TubesEtLiensRestentSeulsFichiersEtDossiersPartent) {
  fichier(racine() + "/ailleurs/gros.bin", 5000);
  ASSERT_TRUE(QDir().mkpath(tmp()));
  ASSERT_EQ(mkfifo(QFile::encodeName(tmp() + "/tube").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/gros.bin", tmp() + "/lien"));
  fichier(tmp() + "/note.tmp", 10);
  vieillir(tmp());

  EXPECT_EQ(taille_fichiers_temporaires(), 10);
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{1, 10, 0, 0, 1, 1}));
  EXPECT_EQ(noms(tmp()), (QSet<QString>{"tube", "lien"}));
  EXPECT_EQ(QFileInfo(racine() + "/ailleurs/gros.bin").size(), 5000);
}

// A name that is not UTF-8 ("caf" and the Latin-1 é) reads like its twin
// holding the replacement character, which a program has open: each is
// judged and moved by its own bytes, never one for the other.
TEST_F(Temporaires, UnNomQuiNEstPasDeLUtf8EstDeplaceParSesOctets) {
  ASSERT_TRUE(QDir().mkpath(tmp()));
  const QByteArray latin1 = QFile::encodeName(tmp()) + "/caf\xe9";
  const QByteArray jumeau = QFile::encodeName(tmp()) + "/caf\xef\xbf\xbd";
  fichier_natif(latin1, 300);
  fichier_natif(jumeau, 40);
  vieillir(tmp());
  const Occupant lecteur(racine(), QFile::decodeName(jumeau));
  ASSERT_TRUE(lecteur.pret());

  EXPECT_EQ(taille_fichiers_temporaires(), 300);
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{1, 300, 0, 0, 1, 0}));
  EXPECT_EQ(taille_natif(latin1), -1);
  EXPECT_EQ(taille_natif(jumeau), 40);
  const QByteArray dans_la_corbeille = QFile::encodeName(corbeille()) + "/files/caf\xe9";
  EXPECT_EQ(taille_natif(dans_la_corbeille), 300);
  // Its record gives its way back, byte for byte.
  const int fd = ::open((QFile::encodeName(corbeille()) + "/info/caf\xe9.trashinfo").constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char texte[4096] = {};
  ASSERT_GT(::read(fd, texte, sizeof texte - 1), 0);
  ::close(fd);
  EXPECT_TRUE(QByteArray(texte).contains("Path=" + latin1.toPercentEncoding("/") + "\n")) << texte;
}

// Real programs: one reads a file, one writes deep inside a folder, one works
// in a sub-folder. None of theirs moves, however old it looks; what nobody
// uses goes.
TEST_F(Temporaires, CeQuUnProgrammeEnCoursOuvreOuHabiteResteEnPlace) {
  fichier(tmp() + "/ouvert.log", 100);
  fichier(tmp() + "/build/obj/sortie.o", 200);
  fichier(tmp() + "/projet/src/main.c", 300);
  fichier(tmp() + "/libre.tmp", 10);
  vieillir(tmp());
  const Occupant lecteur(racine(), tmp() + "/ouvert.log");
  const Occupant redacteur(racine(), tmp() + "/build/obj/sortie.o", true);
  const Occupant resident(tmp() + "/projet/src");
  ASSERT_TRUE(lecteur.pret() && redacteur.pret() && resident.pret());

  EXPECT_EQ(taille_fichiers_temporaires(), 10);
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{1, 10, 0, 0, 3, 0}));
  EXPECT_EQ(noms(tmp()), (QSet<QString>{"ouvert.log", "build", "projet"}));
  EXPECT_EQ(QFileInfo(tmp() + "/build/obj/sortie.o").size(), 200);
}

// What a session keeps there (its display's sockets and locks, its agents'
// folders), what changed within the day (a folder counts by its newest
// content), and what is another user's stay, each counted by its reason.
TEST_F(Temporaires, SessionsRecentsEtAutresUtilisateursRestent) {
  fichier(tmp() + "/vieux.tmp", 10);
  fichier(tmp() + "/.X0-lock", 11);
  fichier(tmp() + "/systemd-private-abc-colord.service-x/tmp/f", 5);
  fichier(tmp() + "/pulse-PKdhtXMmr18n/pid", 3);
  fichier(tmp() + "/a-un-autre.tmp", 30);
  fichier(tmp() + "/partage/mien.txt", 5);
  fichier(tmp() + "/partage/sien.txt", 5);
  if (chown(QFile::encodeName(tmp() + "/a-un-autre.tmp").constData(), 65534, 65534) != 0 ||
      chown(QFile::encodeName(tmp() + "/partage/sien.txt").constData(), 65534, 65534) != 0)
    GTEST_SKIP() << "giving a file to another user takes root";
  std::vector<int> prises;
  for (const QString& socket : {tmp() + "/.X11-unix/X0", tmp() + "/tmux-0/default", tmp() + "/ssh-AbC/agent.42"}) {
    QDir().mkpath(QFileInfo(socket).path());
    const int prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray natif = QFile::encodeName(socket);
    ASSERT_LT(static_cast<std::size_t>(natif.size()), sizeof adresse.sun_path);
    std::memcpy(adresse.sun_path, natif.constData(), static_cast<std::size_t>(natif.size()));
    ASSERT_EQ(bind(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0) << socket.toStdString();
    prises.push_back(prise);
  }
  vieillir(tmp());
  fichier(tmp() + "/recent.tmp", 20);
  // Rewritten in place: only the file deep inside is new.
  fichier(tmp() + "/vieux-dossier/ancien.txt", 40);
  fichier(tmp() + "/vieux-dossier/sous/frais.txt", 1);
  vieillir(tmp() + "/vieux-dossier");
  ecrire(tmp() + "/vieux-dossier/sous/frais.txt", "x");

  EXPECT_EQ(taille_fichiers_temporaires(), 10);
  // In use: .X0-lock, .X11-unix, tmux-0, ssh-AbC, systemd-private-…,
  // pulse-…; not the clean's: recent.tmp, vieux-dossier, a-un-autre.tmp,
  // partage.
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{1, 10, 0, 0, 6, 4}));
  EXPECT_EQ(noms(tmp()), (QSet<QString>{".X0-lock", ".X11-unix", "tmux-0", "ssh-AbC",
                                        "systemd-private-abc-colord.service-x", "pulse-PKdhtXMmr18n", "recent.tmp",
                                        "vieux-dossier", "a-un-autre.tmp", "partage"}));
  EXPECT_EQ(noms(tmp() + "/partage"), (QSet<QString>{"mien.txt", "sien.txt"}));
  for (const int prise : prises) close(prise);
}

// A disk mounted inside an old folder, and one mounted as an entry of its
// own: neither moves, nor does anything on them.
TEST_F(Temporaires, RienNePartParUnPointDeMontage) {
  fichier(tmp() + "/ancien/notes.txt", 10);
  const Montage cle(tmp() + "/ancien/cle-usb");
  MONTER_OU_PASSER(cle);
  ecrire(tmp() + "/ancien/cle-usb/rapport.odt", "à garder");
  const Montage partage(tmp() + "/partage-monte");
  MONTER_OU_PASSER(partage);
  ecrire(tmp() + "/partage-monte/film.mkv", "à garder aussi");
  fichier(tmp() + "/vieux.tmp", 7);
  vieillir(tmp());

  EXPECT_EQ(taille_fichiers_temporaires(), 7);
  EXPECT_EQ(vider_fichiers_temporaires(), (ResultatNettoyage{1, 7, 0, 2, 0, 0}));
  EXPECT_EQ(lire(tmp() + "/ancien/cle-usb/rapport.odt"), "à garder");
  EXPECT_EQ(lire(tmp() + "/ancien/notes.txt").size(), 10);
  EXPECT_EQ(lire(tmp() + "/partage-monte/film.mkv"), "à garder aussi");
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
  // Names of one file in several entries of the trash, emptied side by side.
  fichier(corbeille() + "/files/archive.zip", 500);
  for (const char* autre : {"/files/copie-1/archive.zip", "/files/copie-2/archive.zip", "/files/copie-3.zip"}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(corbeille() + autre).path()));
    ASSERT_EQ(link(QFile::encodeName(corbeille() + "/files/archive.zip").constData(),
                   QFile::encodeName(corbeille() + autre).constData()),
              0);
  }

  EXPECT_EQ(taille_corbeille(), 1500);
  EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 1500, 0}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_EQ(QFileInfo(racine() + "/ailleurs/precieux/photo.jpg").size(), 777);
}

// A disk, a share or a bind mount attached inside a trashed folder is not the
// trash's: the emptying never goes into it, and the folder stays with its
// record so that it can still be restored. It is no failure; the rest of the
// folder goes, and the size shown beforehand is what leaves.
TEST_F(Corbeille, UnSystemeMonteDansUnDossierJeteGardeSesFichiers) {
  for (const bool lie : {false, true}) {
    SCOPED_TRACE(lie ? "montage lié d'un dossier du même disque" : "tmpfs");
    {
      jeter("projet/code.c", 1000);
      fichier(racine() + "/ailleurs/precieux/photo.jpg", 777);
      const Montage montage(corbeille() + "/files/projet/disque", lie ? racine() + "/ailleurs/precieux" : QString{});
      MONTER_OU_PASSER(montage);
      if (!lie) fichier(corbeille() + "/files/projet/disque/photo.jpg", 777);

      EXPECT_EQ(taille_corbeille(), 1000);
      EXPECT_EQ(vider_corbeille(), (ResultatNettoyage{1, 1000, 0, 1, 0, 0}));
      EXPECT_EQ(QFileInfo(corbeille() + "/files/projet/disque/photo.jpg").size(), 777);
      EXPECT_EQ(noms(corbeille() + "/files/projet"), QSet<QString>{"disque"});
      EXPECT_EQ(noms(corbeille() + "/info"), QSet<QString>{"projet.trashinfo"});
      EXPECT_EQ(taille_corbeille(), 0);
    }
    EXPECT_EQ(QFileInfo(racine() + "/ailleurs/precieux/photo.jpg").size(), 777);
    QDir(corbeille()).removeRecursively();
    QDir(racine() + "/ailleurs").removeRecursively();
  }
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
