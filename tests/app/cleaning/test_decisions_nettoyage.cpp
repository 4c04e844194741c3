// What freeing space decides without touching a file: sizes as text, names
// that look personal, which candidates are kept, which temporary folders may
// be emptied, and how each platform's emptying is reported.

#include "cleaning/decisions_nettoyage.h"
#include "environnement_nettoyage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace sorvane {
namespace {

struct CasTaille {
  qint64 octets;
  const char* fr;
  const char* en;
};

TEST(FormaterOctets, UnitesArrondiAuPairEtPointDecimalDansLesDeuxLangues) {
  const CasTaille cas[] = {
      {0, "0 o", "0 B"},
      {1023, "1023 o", "1023 B"},
      {1024, "1 Ko", "1 KB"},
      {1536, "2 Ko", "2 KB"},  // 1.5: the even neighbour is 2
      {2560, "2 Ko", "2 KB"},  // 2.5: the even neighbour is 2
      {1'048'575, "1024 Ko", "1024 KB"},
      {1'048'576, "1 Mo", "1 MB"},
      {1'073'741'823, "1024 Mo", "1024 MB"},
      {1'073'741'824, "1.0 Go", "1.0 GB"},
      {1'610'612'736, "1.5 Go", "1.5 GB"},
      {1'342'177'280, "1.2 Go", "1.2 GB"},  // 1.25 exactly: down to the even tenth
      {1'879'048'192, "1.8 Go", "1.8 GB"},  // 1.75 exactly: up to the even tenth
      {10'737'418'239, "10.0 Go", "10.0 GB"},
      {-5, "0 o", "0 B"},
      {LLONG_MAX, "8589934592.0 Go", "8589934592.0 GB"},
  };
  for (const CasTaille& c : cas) {
    EXPECT_EQ(formater_octets(c.octets, "fr"), QString::fromUtf8(c.fr)) << c.octets;
    EXPECT_EQ(formater_octets(c.octets, "en"), QString::fromUtf8(c.en)) << c.octets;
  }
}

TEST(SembleSensible, MinusculesSansPlierLesAccents) {
  const std::pair<const char*, bool> cas[] = {
      {"Photos vacances", true},
      {"VIDEO_001.mp4", true},
      {"Vidéos", false},  // "vidéo" is not "video"
      {"Impôts 2023", false},
      {"IMPOT_2023.pdf", true},
      {"Sauvegarde TÉLÉPHONE", true},  // through "sauvegarde"
      {"Téléphone", false},
      {"photos_récupérées", true},  // through "photo"
      {"fichiers_recuperes", true},
      {"Scans", true},
      {"WhatsApp Images", true},
      {"setup-x64.exe", false},
      {"", false},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(semble_sensible(QString::fromUtf8(nom)), attendu) << nom;
}

TEST(ElementVolumineux, NomAfficheEtSensibiliteViennentDuDernierComposant) {
  EXPECT_EQ((ElementVolumineux{"/home/a/Pictures/Photos mariage", 1, true}).nom_affiche(), "Photos mariage");
  EXPECT_TRUE((ElementVolumineux{"/home/a/Pictures/Photos mariage", 1, true}).sensible());
  // A folder named like personal data above the entry does not make it so.
  EXPECT_FALSE((ElementVolumineux{"/home/photo/Downloads/setup.iso", 1, false}).sensible());
  EXPECT_EQ((ElementVolumineux{"/", 1, true}).nom_affiche(), "/");
}

std::vector<ElementVolumineux> candidats(std::initializer_list<qint64> tailles) {
  std::vector<ElementVolumineux> liste;
  int i = 0;
  for (qint64 t : tailles) liste.push_back({QStringLiteral("/h/%1").arg(i++), t, false});
  return liste;
}

QStringList chemins(const std::vector<ElementVolumineux>& elements) {
  QStringList liste;
  for (const ElementVolumineux& e : elements) liste << e.chemin;
  return liste;
}

TEST(GarderLesPlusGros, DuPlusGrosAuPlusPetitLesEgauxDansLeurOrdre) {
  EXPECT_EQ(chemins(garder_les_plus_gros(candidats({5, 9, 5, 1, 9}), 25)),
            (QStringList{"/h/1", "/h/4", "/h/0", "/h/2", "/h/3"}));
  EXPECT_EQ(chemins(garder_les_plus_gros(candidats({5, 9, 5, 1, 9}), 3)), (QStringList{"/h/1", "/h/4", "/h/0"}));
  EXPECT_TRUE(garder_les_plus_gros(candidats({5, 9}), 0).empty());
  EXPECT_TRUE(garder_les_plus_gros(candidats({5, 9}), -1).empty());
}

TEST(DossierTemporaireAcceptable, JamaisLeHomeLaRacineNiLaCorbeille) {
  const QString home = "/home/alice";
  const QString corbeille = "/home/alice/.local/share/Trash";
  const std::pair<const char*, bool> cas[] = {
      {"/home/alice/AppData/Local/Temp", true},
      {"/var/tmp/alice", true},
      {"/home/alice-old", true},  // a neighbour whose name starts like the home
      {"/home/alice", false},
      {"/home", false},
      {"/", false},
      {"", false},
      {"/home/alice/.local/share", false},  // holds the trash
      {"/home/alice/.local/share/Trash", false},
      {"/home/alice/.local/share/Trash/files", false},
  };
  for (const auto& [dossier, attendu] : cas)
    EXPECT_EQ(dossier_temporaire_acceptable(dossier, home, corbeille), attendu) << dossier;
}

TEST(NomTropLongPourLaCorbeille, CompteLesOctetsDuNomAvecSonCompteurEtSonExtension) {
  EXPECT_FALSE(nom_trop_long_pour_la_corbeille(QString(240, u'a')));
  EXPECT_TRUE(nom_trop_long_pour_la_corbeille(QString(241, u'a')));
  EXPECT_FALSE(nom_trop_long_pour_la_corbeille(QString(120, u'é')));  // 240 bytes
  EXPECT_TRUE(nom_trop_long_pour_la_corbeille(QString(121, u'é')));
}

struct CasVidageWindows {
  long code;
  qint64 avant;
  qint64 apres;
  ResultatNettoyage attendu;
};

TEST(VidageWindows, ReussiParSonCodeOuUneCorbeilleResteeVideLesOctetsMesures) {
  const long E_FAIL_ = static_cast<std::int32_t>(0x80004005u);
  const long E_UNEXPECTED_ = static_cast<std::int32_t>(0x8000FFFFu);
  const CasVidageWindows cas[] = {
      {0, 500, 0, {1, 500, 0}},
      {1, 500, 0, {1, 500, 0}},
      {0, 500, 700, {1, 0, 0}},  // something arrived meanwhile
      {E_UNEXPECTED_, 0, 0, {1, 0, 0}},
      {E_FAIL_, 500, 500, {0, 0, 1}},
      {E_FAIL_, 500, 200, {0, 300, 1}},
  };
  for (const CasVidageWindows& c : cas) EXPECT_EQ(resultat_vidage_windows(c.code, c.avant, c.apres), c.attendu) << c.code;
  EXPECT_EQ(DRAPEAUX_VIDAGE_CORBEILLE, 7u);
}

TEST(VidageLinux, FaitSeulementSansErreurEtSansReste) {
  EXPECT_EQ(resultat_vidage_linux(0, 800, 0), (ResultatNettoyage{1, 800, 0}));
  EXPECT_EQ(resultat_vidage_linux(2, 800, 100), (ResultatNettoyage{0, 800, 2}));
  EXPECT_EQ(resultat_vidage_linux(0, 800, 100), (ResultatNettoyage{0, 800, 1}));
  EXPECT_EQ(resultat_vidage_linux(0, 0, 0), (ResultatNettoyage{1, 0, 0}));
}

}  // namespace
}  // namespace sorvane
