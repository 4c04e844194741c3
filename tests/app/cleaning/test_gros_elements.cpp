// The large items of the personal folders on a home of the test's own: which
// folders are looked into, what counts as an item and how much it weighs, and
// the chosen items' way to the trash.

#include "environnement_nettoyage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

namespace sorvane {
namespace {

class GrosElements : public EnvironnementNettoyage {
 protected:
  QString perso(const QString& chemin) const { return home() + u'/' + chemin; }

  // Each item found, by its path under the home, with its size and kind.
  std::map<QString, std::pair<qint64, bool>> trouves(int limite = LIMITE_GROS_ELEMENTS) const {
    std::map<QString, std::pair<qint64, bool>> par_chemin;
    for (const ElementVolumineux& e : analyser_gros_elements(limite))
      par_chemin[QDir(home()).relativeFilePath(e.chemin)] = {e.octets, e.est_dossier};
    return par_chemin;
  }
};

// Only the entries directly inside Downloads, Desktop, Documents, Pictures and
// Videos, hidden ones included; a large file deep inside a folder is part of
// its top-level folder. A translated folder name is not one of them.
TEST_F(GrosElements, SeulesLesEntreesDesCinqDossiersComptent) {
  fichier(perso("Downloads/ubuntu.iso"), 4000);
  fichier(perso("Downloads/.cache-navigateur/a/b/c.bin"), 700);
  fichier(perso("Downloads/.cache-navigateur/d.bin"), 300);
  fichier(perso("Desktop/Projet/src/main.c"), 50);
  fichier(perso("Documents/these.pdf"), 900);
  fichier(perso("Videos/Vacances 2019/plage.mp4"), 6000);
  fichier(perso("Videos/Vacances 2019/mer.mp4"), 1000);
  fichier(perso("Téléchargements/gros.iso"), 90000);
  fichier(perso("Music/album.flac"), 90000);
  fichier(perso("racine.bin"), 90000);
  // No Pictures folder at all.

  EXPECT_EQ(trouves(), (std::map<QString, std::pair<qint64, bool>>{
                           {"Downloads/ubuntu.iso", {4000, false}},
                           {"Downloads/.cache-navigateur", {1000, true}},
                           {"Desktop/Projet", {50, true}},
                           {"Documents/these.pdf", {900, false}},
                           {"Videos/Vacances 2019", {7000, true}},
                       }));
  const std::vector<ElementVolumineux> liste = analyser_gros_elements();
  ASSERT_EQ(liste.size(), 5u);
  EXPECT_EQ(liste.front().chemin, perso("Videos/Vacances 2019"));
  EXPECT_EQ(liste.back().chemin, perso("Desktop/Projet"));
}

TEST_F(GrosElements, LesPlusGrosDAbordAuPlusLaLimite) {
  for (const int nombre : {30, 3}) {
    SCOPED_TRACE(nombre);
    QDir(perso("Downloads")).removeRecursively();
    for (int i = 1; i <= nombre; ++i) fichier(perso(QStringLiteral("Downloads/f%1").arg(i)), i * 100);
    const std::vector<ElementVolumineux> liste = analyser_gros_elements(LIMITE_GROS_ELEMENTS);
    ASSERT_EQ(liste.size(), static_cast<std::size_t>(std::min(nombre, 25)));
    for (std::size_t i = 0; i < liste.size(); ++i)
      EXPECT_EQ(liste[i].octets, (nombre - static_cast<int>(i)) * 100) << i;
  }
}

// Moving a link frees nothing, whatever it points to; a folder is measured
// without going through the links it holds, and a file with two names in it
// counts once. What weighs nothing is not offered.
TEST_F(GrosElements, NiLienNiVideEtUnFichierADeuxNomsCompteUneFois) {
  fichier(racine() + "/ailleurs/enorme/disque.img", 80000);
  ASSERT_TRUE(QDir().mkpath(perso("Downloads")));
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/enorme", perso("Downloads/lien-dossier")));
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/enorme/disque.img", perso("Downloads/lien-fichier")));
  ASSERT_TRUE(QFile::link(racine() + "/nulle-part", perso("Downloads/lien-casse")));
  fichier(perso("Downloads/vide.txt"), 0);
  fichier(perso("Downloads/dossier-vide/rien.txt"), 0);
  ASSERT_TRUE(QDir().mkpath(perso("Documents/sans-rien")));
  fichier(perso("Documents/Projet/notes.txt"), 10);
  ASSERT_TRUE(QFile::link(racine() + "/ailleurs/enorme", perso("Documents/Projet/donnees")));
  fichier(perso("Documents/Sauvegarde/base.db"), 5000);
  ASSERT_EQ(link(QFile::encodeName(perso("Documents/Sauvegarde/base.db")).constData(),
                 QFile::encodeName(perso("Documents/Sauvegarde/base-copie.db")).constData()),
            0);

  EXPECT_EQ(trouves(), (std::map<QString, std::pair<qint64, bool>>{
                           {"Documents/Projet", {10, true}},
                           {"Documents/Sauvegarde", {5000, true}},
                       }));
}

// "caf" and a Latin-1 é, not UTF-8, beside its twin holding the replacement
// character: each is measured and moved by its own bytes.
TEST_F(GrosElements, UnNomQuiNEstPasDeLUtf8EstMesureEtDeplaceParSesOctets) {
  ASSERT_TRUE(QDir().mkpath(perso("Downloads")));
  const QByteArray dossier = QFile::encodeName(perso("Downloads"));
  fichier_natif(dossier + "/caf\xe9", 2000);
  fichier_natif(dossier + "/caf\xef\xbf\xbd", 1000);
  std::vector<ElementVolumineux> trouves = analyser_gros_elements();
  ASSERT_EQ(trouves.size(), 2u);
  EXPECT_EQ(trouves[0].octets, 2000);
  EXPECT_EQ(trouves[0].natif, dossier + "/caf\xe9");
  EXPECT_EQ(trouves[1].octets, 1000);
  EXPECT_EQ(trouves[1].natif, dossier + "/caf\xef\xbf\xbd");
  // Both read alike.
  EXPECT_EQ(trouves[0].nom_affiche(), trouves[1].nom_affiche());

  EXPECT_EQ(supprimer_elements({trouves[0]}), (ResultatNettoyage{1, 0, 0, 0, 0, 0, 2000}));
  EXPECT_EQ(taille_natif(dossier + "/caf\xe9"), -1);
  EXPECT_EQ(taille_natif(dossier + "/caf\xef\xbf\xbd"), 1000);
  EXPECT_EQ(taille_natif(QFile::encodeName(corbeille()) + "/files/caf\xe9"), 2000);
}

// A personal folder that is itself a link (to a second disk, say) is still
// the user's folder.
TEST_F(GrosElements, UnDossierPersonnelQuiEstUnLienEstParcouru) {
  fichier(racine() + "/disque2/Videos/film.mkv", 3000);
  ASSERT_TRUE(QFile::link(racine() + "/disque2/Videos", perso("Videos")));
  EXPECT_EQ(trouves(), (std::map<QString, std::pair<qint64, bool>>{{"Videos/film.mkv", {3000, false}}}));
}

// Moving a folder that holds a mount point would take the mounted disk into
// the trash: neither it nor a mount point of its own is offered, and one
// mounted in a chosen folder since the scan keeps the folder where it is.
TEST_F(GrosElements, RienQuiTientUnPointDeMontageNEstProposeNiDeplace) {
  fichier(perso("Downloads/Projet/gros.bin"), 5000);
  const Montage cle(perso("Downloads/Projet/cle"));
  MONTER_OU_PASSER(cle);
  fichier(perso("Downloads/Projet/cle/film.mkv"), 9000);
  const Montage disque(perso("Videos/Disque"));
  MONTER_OU_PASSER(disque);
  fichier(perso("Videos/Disque/serie.mkv"), 8000);
  fichier(perso("Downloads/libre.iso"), 3000);
  EXPECT_EQ(trouves(), (std::map<QString, std::pair<qint64, bool>>{{"Downloads/libre.iso", {3000, false}}}));

  fichier(perso("Documents/Album/a.jpg"), 100);
  const std::vector<ElementVolumineux> choisis = {{perso("Documents/Album"), 100, true},
                                                  {perso("Downloads/libre.iso"), 3000, false}};
  const Montage usb(perso("Documents/Album/usb"));
  MONTER_OU_PASSER(usb);
  ecrire(perso("Documents/Album/usb/photo.jpg"), "à garder");
  EXPECT_EQ(supprimer_elements(choisis), (ResultatNettoyage{1, 0, 0, 1, 0, 0, 3000}));
  EXPECT_EQ(lire(perso("Documents/Album/usb/photo.jpg")), "à garder");
  EXPECT_EQ(QFileInfo(perso("Documents/Album/a.jpg")).size(), 100);
  EXPECT_EQ(noms(corbeille() + "/files"), QSet<QString>{"libre.iso"});
}

// Of three chosen items one has gone since the scan: the two others go to the
// trash, restorable, with the scan's sizes, none of it freed yet (the trash
// is on the same disk); the one missing is an error; what was not chosen
// stays.
TEST_F(GrosElements, EnvoiALaCorbeilleUnEchecCompteLesAutresPartent) {
  fichier(perso("Downloads/ubuntu.iso"), 4000);
  fichier(perso("Videos/Vacances/plage.mp4"), 6000);
  fichier(perso("Documents/garder.pdf"), 900);
  const std::vector<ElementVolumineux> choisis = {
      {perso("Videos/Vacances"), 6000, true},
      {perso("Downloads/disparu.zip"), 2500, false},
      {perso("Downloads/ubuntu.iso"), 4000, false},
  };

  EXPECT_EQ(supprimer_elements(choisis), (ResultatNettoyage{2, 0, 1, 0, 0, 0, 10000}));
  EXPECT_FALSE(QFileInfo::exists(perso("Videos/Vacances")));
  EXPECT_FALSE(QFileInfo::exists(perso("Downloads/ubuntu.iso")));
  EXPECT_TRUE(QFileInfo::exists(perso("Documents/garder.pdf")));
  EXPECT_EQ(noms(corbeille() + "/files"), (QSet<QString>{"Vacances", "ubuntu.iso"}));
  EXPECT_EQ(QFileInfo(corbeille() + "/files/Vacances/plage.mp4").size(), 6000);
  EXPECT_TRUE(lire(corbeille() + "/info/ubuntu.iso.trashinfo")
                  .contains("Path=" + QFile::encodeName(perso("Downloads/ubuntu.iso")) + "\n"));
  EXPECT_EQ(supprimer_elements({}), ResultatNettoyage{});
  EXPECT_EQ(supprimer_elements({{QString{}, 10, false}}), (ResultatNettoyage{0, 0, 1}));
}

}  // namespace
}  // namespace sorvane
