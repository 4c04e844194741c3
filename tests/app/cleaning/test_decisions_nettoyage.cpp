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

// On Linux only the system's temporary folders; on Windows, under the home,
// only AppData/Local/Temp.
TEST(DossierTemporaire, LeSystemeSeulSousLinuxAppDataSeulSousLeHomeWindows) {
  const QStringList systeme = {"/tmp", "/var/tmp"};
  const std::pair<const char*, bool> linux_[] = {
      {"/tmp", true},          {"/var/tmp", true},       {"/tmp/user-1000", true},
      {"/tmpfiles", false},    {"/var/tmpx", false},     {"/home/alice/Documents", false},
      {"/home/alice/.cache", false}, {"/var", false},    {"/", false},
  };
  for (const auto& [dossier, attendu] : linux_)
    EXPECT_EQ(dossier_temporaire_du_systeme(dossier, systeme), attendu) << dossier;
  EXPECT_FALSE(dossier_temporaire_du_systeme("/tmp", {}));

  const QString home = "C:/Users/alice";
  const std::pair<const char*, bool> windows[] = {
      {"C:/Users/alice/AppData/Local/Temp", true}, {"C:/Users/alice/AppData/Local/Temp/2", true},
      {"C:/Windows/Temp", true},                   {"D:/Temp", true},
      {"C:/Users/alice/Documents", false},         {"C:/Users/alice/AppData/Local", false},
      {"C:/Users/alice/.ssh", false},
  };
  for (const auto& [dossier, attendu] : windows) EXPECT_EQ(dossier_temporaire_windows(dossier, home), attendu) << dossier;
}

TEST(TientLUnDe, LeCheminLuiMemeOuCeQuIlContient) {
  const QStringList points = {"/home/a/Downloads/Projet/cle", "/media/usb"};
  EXPECT_TRUE(tient_l_un_de("/home/a/Downloads/Projet", points));
  EXPECT_TRUE(tient_l_un_de("/home/a/Downloads/Projet/cle", points));
  EXPECT_FALSE(tient_l_un_de("/home/a/Downloads/Projet/cle/sous", points));
  EXPECT_FALSE(tient_l_un_de("/home/a/Downloads/Proj", points));
  EXPECT_FALSE(tient_l_un_de("/home/a/Downloads/Projet", {}));
}

TEST(LignesDeProc, PointDeMontageEtFichierProjete) {
  EXPECT_EQ(point_de_montage("36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"), "/mnt/parent");
  EXPECT_EQ(point_de_montage("40 28 0:45 / /home/a/Cl\\040USB\\011x rw - vfat /dev/sdb1 rw"),
            QString::fromUtf8("/home/a/Cl USB\tx"));
  EXPECT_EQ(point_de_montage("40 28 0:45 / /fin\\04"), "/fin\\04");  // an escape cut short stays as it is
  EXPECT_EQ(point_de_montage("pas une ligne"), QString{});
  EXPECT_EQ(point_de_montage(""), QString{});

  EXPECT_EQ(fichier_projete("7f2c4a000000-7f2c4a022000 r--p 00000000 fd:01 1835 /usr/lib/libc.so.6"),
            (FichierProjete{0xfd, 1, 1835}));
  EXPECT_EQ(fichier_projete("55d0c000-55d0d000 rw-p 00000000 00:00 0   [heap]"), FichierProjete{});
  EXPECT_EQ(fichier_projete("7f00-7f01 r--p 00000000 103:02 42 /tmp/a b (deleted)"), (FichierProjete{0x103, 2, 42}));
  EXPECT_EQ(fichier_projete("7f00-7f01 r--p 00000000 zz:02 42"), FichierProjete{});
  EXPECT_EQ(fichier_projete("court"), FichierProjete{});
}

// Restore records as the trash implementations write them, and as a
// damaged or hostile one may read: only the Path of the [Trash Info] group
// counts, percent-decoded, relative ones read from the disk's top.
TEST(OrigineFicheCorbeille, LeCheminDuGroupeDecodeEtLuDepuisLeSommet) {
  const struct {
    const char* fiche;
    const char* sommet;
    const char* origine;
  } cas[] = {
      {"[Trash Info]\nPath=/home/a/Pictures/Photos%20%C3%A9t%C3%A9\nDeletionDate=2027-01-03T20:33:38\n", "",
       "/home/a/Pictures/Photos été"},
      {"[Trash Info]\nPath=film.mkv\n", "/media/a/DISQUE", "/media/a/DISQUE/film.mkv"},
      {"[Trash Info]\nPath=film.mkv\n", "", ""},
      {"[Trash Info]\r\nDeletionDate=2027-01-03\r\nPath = /home/a/x\r\n", "", "/home/a/x"},
      {"# made by hand\n[Autre]\nPath=/faux\n[Trash Info]\nPath=/vrai\n", "", "/vrai"},
      {"Path=/hors-groupe\n", "", ""},
      {"[Trash Info]\nPath=\n", "/m", ""},
      {"[Trash Info]\nPathX=/non\n", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fiche);
    EXPECT_EQ(origine_fiche_corbeille(c.fiche, QString::fromUtf8(c.sommet)), QString::fromUtf8(c.origine));
  }
}

// The disks whose trash the clean covers: those in the home folder (a disk
// put in place of a personal folder) and the user's own removable media.
TEST(MontageAvecCorbeille, DansLeHomeOuParmiLesMediasDeLUtilisateur) {
  const struct {
    const char* point;
    bool attendu;
  } cas[] = {
      {"/home/a/Videos", true},   {"/home/a/Documents/Disque", true}, {"/home/a", true},
      {"/home/ab/Videos", false}, {"/home", false},                   {"/", false},
      {"/media/a/USB", true},     {"/run/media/a/USB", true},         {"/media/a", false},
      {"/media/b/USB", false},    {"/mnt/sauvegarde", false},         {"/proc", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(montage_avec_corbeille(c.point, "/home/a", "a"), c.attendu);
  }
  EXPECT_FALSE(montage_avec_corbeille("/media/a/USB", "/home/a", ""));
}

TEST(NomDeSession, SocketsVerrousEtDossiersDesAgents) {
  const std::pair<const char*, bool> cas[] = {
      {".X11-unix", true},  {".ICE-unix", true}, {".X0-lock", true},   {"tmux-1000", true},
      {"ssh-XXXXabcd", true}, {"pulse-PKdhtXMmr18n", true}, {"pipewire-0", true},
      {"systemd-private-0123-colord.service-AbC", true}, {"krb5cc_1000", true}, {"app.lock", true},
      {"serveur.pid", true}, {"installeur.tmp", false}, {"cache", false}, {"capture.png", false},
      {"ssh", false}, {"lockfile-notes.txt", false},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(nom_de_session(nom), attendu) << nom;
}

struct CasSort {
  const char* nom;
  EtatTemporaire etat;
  SortTemporaire attendu;
};

// Another file system first, then use, then whether it is the clean's to
// take at all.
TEST(SortTemporaire, AutreSystemePuisUsagePuisAgeProprietaireEtType) {
  constexpr qint64 JOUR = AGE_MINIMUM_TEMPORAIRE;
  const CasSort cas[] = {
      {"libre.tmp", {true, true, JOUR, false, false}, SortTemporaire::deplacer},
      {"recent.tmp", {true, true, JOUR - 1, false, false}, SortTemporaire::ignore},
      {"futur.tmp", {true, true, -50, false, false}, SortTemporaire::ignore},
      {"a-un-autre", {true, false, 10 * JOUR, false, false}, SortTemporaire::ignore},
      {"lien", {false, true, 10 * JOUR, false, false}, SortTemporaire::ignore},
      {"ouvert.log", {true, true, 10 * JOUR, false, true}, SortTemporaire::en_usage},
      {".X0-lock", {true, true, 10 * JOUR, false, false}, SortTemporaire::en_usage},
      {"monte", {true, false, 0, true, true}, SortTemporaire::sur_autre_systeme},
  };
  ResultatNettoyage comptes;
  for (const CasSort& c : cas) {
    EXPECT_EQ(sort_temporaire(c.nom, c.etat), c.attendu) << c.nom;
    compter_laissee(comptes, sort_temporaire(c.nom, c.etat));
  }
  EXPECT_EQ(comptes, (ResultatNettoyage{0, 0, 0, 1, 2, 4}));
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
