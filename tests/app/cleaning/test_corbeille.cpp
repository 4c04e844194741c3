// The trashes as the emptying's confirmation lists them and as the clean
// empties them: filled by GLib's own `gio trash` (its restore records, its
// trash at the top of another disk) and by this application's moves, on the
// test's home; another disk is a real ext4 file system mounted from a file.

#include "environnement_nettoyage.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <map>

namespace sorvane {

inline void PrintTo(const ElementCorbeille& e, std::ostream* flux) {
  *flux << '{' << e.nom.toStdString() << " <- " << e.origine.toStdString() << ", " << e.octets
        << (e.est_dossier ? ", dossier}" : ", fichier}");
}

namespace {

constexpr const char* GIO = "/usr/bin/gio";

class Corbeilles : public EnvironnementNettoyage {
 protected:
  QString perso(const QString& chemin) const { return home() + u'/' + chemin; }

  // Thrown away as the desktop's file manager does, into the trash the
  // application sees (the tests' own data folder).
  static void jeter_par_gio(const QString& chemin) {
    QProcess gio;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("XDG_DATA_HOME", QFileInfo(corbeille()).path());
    gio.setProcessEnvironment(environnement);
    gio.start(GIO, {QStringLiteral("trash"), chemin});
    ASSERT_TRUE(gio.waitForFinished(30000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    ASSERT_FALSE(QFileInfo::exists(chemin)) << chemin.toStdString();
  }


 public:
  // What each listed entry is: its origin, bytes, kind and whether it looks
  // personal, by name in its trash.
  struct Vu {
    QString origine;
    qint64 octets;
    bool est_dossier;
    bool sensible;
    friend bool operator==(const Vu&, const Vu&) = default;
  };
  static std::vector<std::pair<QString, Vu>> vus(const std::vector<ElementCorbeille>& elements) {
    std::vector<std::pair<QString, Vu>> liste;
    for (const ElementCorbeille& e : elements)
      liste.push_back({QFile::decodeName(e.nom), {e.origine, e.octets, e.est_dossier, e.sensible()}});
    return liste;
  }
};

void PrintTo(const std::pair<QString, Corbeilles::Vu>& v, std::ostream* flux) {
  *flux << '{' << v.first.toStdString() << " <- " << v.second.origine.toStdString() << ", " << v.second.octets
        << (v.second.est_dossier ? ", dossier" : ", fichier") << (v.second.sensible ? ", sensible}" : "}");
}

// Everything in the trash, largest first, with where it came from by its
// restore record (percent-encoded by gio), an entry without a record too.
TEST_F(Corbeilles, ChaqueElementAvecSonOrigineDuPlusGrosAuPlusPetit) {
  fichier(perso("Pictures/Photos été/a.jpg"), 3 * MIO);
  fichier(perso("Downloads/setup.iso"), 5 * MIO);
  ecrire(perso("Downloads/notes.txt"), "douze octets");
  for (const char* chemin : {"Pictures/Photos été", "Downloads/setup.iso", "Downloads/notes.txt"})
    jeter_par_gio(perso(QString::fromUtf8(chemin)));
  fichier(corbeille() + "/files/orphelin.bin", 100);

  const std::vector<ElementCorbeille> contenu = contenu_corbeille();
  EXPECT_EQ(vus(contenu), (std::vector<std::pair<QString, Vu>>{
                              {"setup.iso", {perso("Downloads/setup.iso"), 5 * MIO, false, false}},
                              {"Photos été", {perso("Pictures/Photos été"), 3 * MIO, true, true}},
                              {"orphelin.bin", {"", 100, false, false}},
                              {"notes.txt", {perso("Downloads/notes.txt"), 12, false, false}},
                          }));
  for (const ElementCorbeille& e : contenu) EXPECT_EQ(e.corbeille, corbeille());
  EXPECT_EQ(contenu.at(1).nom_affiche(), "Photos été");

  const EstimationNettoyage estimation = estimer_nettoyage_automatique();
  EXPECT_EQ(estimation.corbeille, contenu);
  EXPECT_EQ(estimation.nombre_corbeille, 4);
  EXPECT_EQ(estimation.octets_corbeille, 8 * MIO + 112);
}

// The emptying takes what the confirmation listed and nothing else: a
// personal folder the window sent to the trash after the list was made, and
// an entry put at a listed name since, stay with their restore records.
TEST_F(Corbeilles, LeVidageNePrendQueCeQueLaListeNomme) {
  fichier(perso("Downloads/a.iso"), 1000);
  fichier(perso("Downloads/b.iso"), 2000);
  jeter_par_gio(perso("Downloads/a.iso"));
  jeter_par_gio(perso("Downloads/b.iso"));
  const EstimationNettoyage listee = estimer_nettoyage_automatique();
  ASSERT_EQ(listee.nombre_corbeille, 2);

  fichier(perso("Pictures/Photos mariage/album.tar"), 7000);
  EXPECT_EQ(supprimer_elements({{perso("Pictures/Photos mariage"), 7000, true}}),
            (ResultatNettoyage{1, 0, 0, 0, 0, 0, 7000}));
  // b.iso restored and thrown away again: another file at the same name, on
  // a later tick of the kernel's coarse clock, as a user's gesture always is,
  // and likely with the freed inode number.
  QThread::msleep(30);
  ASSERT_TRUE(QFile::remove(corbeille() + "/files/b.iso"));
  fichier(corbeille() + "/files/b.iso", 2500);

  EXPECT_EQ(nettoyage_automatique(listee), (ResultatNettoyage{1, 1000, 0, 0, 0, 1}));
  EXPECT_EQ(noms(corbeille() + "/files"), (QSet<QString>{"b.iso", "Photos mariage"}));
  EXPECT_EQ(noms(corbeille() + "/info"), (QSet<QString>{"b.iso.trashinfo", "Photos mariage.trashinfo"}));
  EXPECT_EQ(QFileInfo(corbeille() + "/files/Photos mariage/album.tar").size(), 7000);
}

// A file that has another name outside what goes frees nothing: not offered
// as a large item on its own, not counted in a folder, not counted when the
// trash holding one of its names is emptied, and its other name keeps it.
TEST_F(Corbeilles, UnFichierQuiAUnAutreNomAilleursNeLibereRien) {
  const auto lier = [](const QString& existant, const QString& nouveau) {
    QDir().mkpath(QFileInfo(nouveau).absolutePath());
    ASSERT_EQ(link(QFile::encodeName(existant).constData(), QFile::encodeName(nouveau).constData()), 0);
  };
  fichier(perso("Documents/rapport.pdf"), 4000);
  lier(perso("Documents/rapport.pdf"), perso("Downloads/rapport-copie.pdf"));
  fichier(perso("Videos/Projet/a.mov"), 3000);
  lier(perso("Videos/Projet/a.mov"), perso("Videos/Projet/a-copie.mov"));
  fichier(perso(".cache/b.mov"), 1000);
  lier(perso(".cache/b.mov"), perso("Videos/Lie/b.mov"));
  fichier(perso("Videos/Lie/c.mov"), 500);

  std::map<QString, qint64> offerts;
  for (const ElementVolumineux& e : analyser_gros_elements()) offerts[e.nom_affiche()] = e.octets;
  EXPECT_EQ(offerts, (std::map<QString, qint64>{{"Projet", 3000}, {"Lie", 500}}));

  jeter_par_gio(perso("Downloads/rapport-copie.pdf"));
  const EstimationNettoyage estimation = estimer_nettoyage_automatique();
  ASSERT_EQ(estimation.corbeille.size(), 1u);
  EXPECT_EQ(estimation.corbeille.front().octets, 0);
  EXPECT_EQ(nettoyage_automatique(estimation), (ResultatNettoyage{1, 0, 0}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_EQ(QFileInfo(perso("Documents/rapport.pdf")).size(), 4000);
}

// A real ext4 file system in a file, mounted through a loop device for the
// life of the object. Mounting takes root; refused, the test is skipped.
class DisqueBoucle {
 public:
  DisqueBoucle(const QString& image, const QString& point) : point_(QFile::encodeName(point)) {
    QDir().mkpath(point);
    QFile fichier(image);
    if (!fichier.open(QIODevice::WriteOnly) || !fichier.resize(32 * MIO)) {
      erreur_ = "image";
      return;
    }
    fichier.close();
    const auto lancer = [this](const QString& programme, const QStringList& arguments) {
      QProcess processus;
      processus.start(programme, arguments);
      if (!processus.waitForFinished(60000) || processus.exitCode() != 0) {
        erreur_ = (programme + ": " + QString::fromLocal8Bit(processus.readAllStandardError())).toStdString();
        return false;
      }
      return true;
    };
    monte_ = lancer("/usr/sbin/mkfs.ext4", {"-q", "-F", image}) &&
             lancer("/usr/bin/mount", {"-o", "loop", image, point});
  }
  ~DisqueBoucle() {
    // Detached if busy: the loop device goes with the last user.
    if (monte_ && umount2(point_.constData(), 0) != 0) umount2(point_.constData(), MNT_DETACH);
  }
  DisqueBoucle(const DisqueBoucle&) = delete;
  DisqueBoucle& operator=(const DisqueBoucle&) = delete;

  bool monte() const { return monte_; }
  std::string erreur() const { return erreur_; }
  // The bytes free on it, as df counts them.
  qint64 libres() const {
    struct statvfs etat;
    if (statvfs(point_.constData(), &etat) != 0) return -1;
    return static_cast<qint64>(etat.f_bavail) * static_cast<qint64>(etat.f_frsize);
  }

 private:
  QByteArray point_;
  bool monte_ = false;
  std::string erreur_;
};

// Real bytes, so that the disk's free space shows where they are.
void remplir_vraiment(const QString& chemin, qint64 octets) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray bloc(64 * 1024, 'v');
  for (qint64 ecrits = 0; ecrits < octets; ecrits += bloc.size()) ASSERT_EQ(f.write(bloc), bloc.size());
  f.close();
  sync();
}

// A disk mounted as the Videos folder: a large item sent from it lands in that
// disk's own trash, which frees nothing; that trash is never offered as an
// item, the estimate lists what it holds (a relative restore path, as gio
// writes there, read from the disk's top), and the clean empties it, the
// disk's free space then back.
TEST_F(Corbeilles, UnGrosElementDUnAutreDisqueVaDansSaCorbeilleQueLeNettoyageVide) {
  const DisqueBoucle disque(racine() + "/disque.img", perso("Videos"));
  if (!disque.monte()) GTEST_SKIP() << "mounting a loop device is refused here (it takes root): " << disque.erreur();
  const QString sa_corbeille = perso("Videos/.Trash-") + QString::number(geteuid());
  remplir_vraiment(perso("Videos/film.mkv"), 4 * MIO);
  remplir_vraiment(perso("Videos/clip.mp4"), 1 * MIO);
  jeter_par_gio(perso("Videos/clip.mp4"));
  ASSERT_EQ(lire(sa_corbeille + "/info/clip.mp4.trashinfo").split('\n').value(1), "Path=clip.mp4");

  std::vector<ElementVolumineux> offerts = analyser_gros_elements();
  ASSERT_EQ(offerts.size(), 1u);
  EXPECT_EQ(offerts.front().chemin, perso("Videos/film.mkv"));
  EXPECT_EQ(offerts.front().octets, 4 * MIO);

  const qint64 avant = disque.libres();
  EXPECT_EQ(supprimer_elements(offerts), (ResultatNettoyage{1, 0, 0, 0, 0, 0, 4 * MIO}));
  EXPECT_LT(std::abs(disque.libres() - avant), 64 * 1024) << "a move within the disk frees nothing";
  EXPECT_EQ(noms(sa_corbeille + "/files"), (QSet<QString>{"film.mkv", "clip.mp4"}));
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{});
  EXPECT_TRUE(analyser_gros_elements().empty());

  const EstimationNettoyage estimation = estimer_nettoyage_automatique();
  EXPECT_EQ(vus(estimation.corbeille), (std::vector<std::pair<QString, Vu>>{
                                           {"film.mkv", {perso("Videos/film.mkv"), 4 * MIO, false, true}},
                                           {"clip.mp4", {perso("Videos/clip.mp4"), 1 * MIO, false, true}},
                                       }));
  EXPECT_EQ(estimation.octets_corbeille, 5 * MIO);
  EXPECT_EQ(nettoyage_automatique(estimation), (ResultatNettoyage{1, 5 * MIO, 0}));
  EXPECT_EQ(noms(sa_corbeille + "/files"), QSet<QString>{});
  EXPECT_EQ(noms(sa_corbeille + "/info"), QSet<QString>{});
  sync();
  EXPECT_GE(disque.libres() - avant, 5 * MIO - 64 * 1024);
}

}  // namespace
}  // namespace sorvane
