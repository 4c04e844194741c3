// Which programs may run as root: the rule on the values lstat gives, then the
// lookup on this machine's own folders, with the user's search path planted
// with fakes that must never be taken.

#include "actions/programmes_systeme.h"
#include "support/environnement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

using Genre = EtatEntree::Genre;

TEST(ProgrammesSysteme, SeulRootPeutLesChanger) {
  const EtatEntree programme{Genre::fichier, 0, 0755};
  const EtatEntree dossier{Genre::dossier, 0, 0755};
  struct Cas {
    const char* nom;
    EtatEntree programme;
    std::vector<EtatEntree> dossiers;  // the program's own folder first, "/" last
    bool confiance;
  };
  const Cas cas[] = {
      {"/usr/bin/systemctl", programme, {dossier, dossier, dossier}, true},
      {"pkexec, set-user-id", {Genre::fichier, 0, 04755}, {dossier, dossier, dossier}, true},
      {"executable by its owner only", {Genre::fichier, 0, 0700}, {dossier, dossier}, true},
      {"the user's own file", {Genre::fichier, 1000, 0755}, {dossier, dossier}, false},
      {"writable by its group", {Genre::fichier, 0, 0775}, {dossier, dossier}, false},
      {"writable by anyone", {Genre::fichier, 0, 0757}, {dossier, dossier}, false},
      {"not executable", {Genre::fichier, 0, 0644}, {dossier, dossier}, false},
      {"a folder", {Genre::dossier, 0, 0755}, {dossier, dossier}, false},
      {"a device or a link", {Genre::autre, 0, 0777}, {dossier, dossier}, false},
      {"absent", {}, {dossier, dossier}, false},
      {"in the user's ~/.local/bin", programme, {{Genre::dossier, 1000, 0755}, dossier}, false},
      {"in a folder of the user's, higher up", programme, {dossier, {Genre::dossier, 1000, 0700}, dossier}, false},
      {"under /tmp, sticky and writable by anyone", programme, {dossier, {Genre::dossier, 0, 01777}, dossier}, false},
      {"under Debian's /usr/local, the staff group's", programme, {dossier, {Genre::dossier, 0, 02775}, dossier}, false},
      {"a folder on the way that is not one", programme, {dossier, {Genre::autre, 0, 0777}, dossier}, false},
      {"no folder at all", programme, {}, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(programme_de_confiance(c.programme, c.dossiers), c.confiance) << c.nom;
}

class ProgrammesDuSysteme : public EnvironnementCommandes {};

TEST_F(ProgrammesDuSysteme, LeCheminDeRechercheNEstJamaisLu) {
  // Recording fakes first on PATH, under the names this machine's own
  // programs have too.
  for (const char* nom : {"pkexec", "cpupower", "systemctl", "true"}) planter(nom);
  const auto trouve = [](const char* nom) { return trouver_programme_systeme(nom, DOSSIERS_PROGRAMMES_SYSTEME); };
  EXPECT_EQ(trouve("true"), "/usr/bin/true");
  for (const char* nom : {"pkexec", "cpupower", "systemctl"}) {
    const auto chemin = trouve(nom);
    if (chemin) {
      EXPECT_EQ(chemin->rfind("/usr/", 0), 0u) << *chemin;
    }
  }
  // The planted folder, even when asked for by name: not root's alone.
  const std::string plante = (home() + "/.local/bin").toStdString();
  const std::string_view dossiers[] = {plante};
  EXPECT_EQ(trouver_programme_systeme("true", dossiers), std::nullopt);
  // Only names: no way out of the system's folders.
  for (const char* nom : {"", ".", "..", "../bin/true", "/usr/bin/true", "bin/true"})
    EXPECT_EQ(trouve(nom), std::nullopt) << nom;
  EXPECT_EQ(appels(), std::vector<QStringList>{});
}

TEST_F(ProgrammesDuSysteme, UnLienEstSuiviJusquAuFichierVerifie) {
  // What is run is the file that was checked, by its own path: a link of the
  // user's to a system program gives the system's path, which no one but root
  // can swap.
  const QString lien = racine() + "/vrai";
  ASSERT_TRUE(QFile::link("/usr/bin/true", lien));
  EXPECT_EQ(chemin_de_confiance(lien.toStdString()), "/usr/bin/true");
  const QString fichier = planter("cpupower");
  EXPECT_EQ(chemin_de_confiance(fichier.toStdString()), std::nullopt);
  EXPECT_EQ(chemin_de_confiance((racine() + "/absent").toStdString()), std::nullopt);
  EXPECT_EQ(chemin_de_confiance("/usr/bin"), std::nullopt) << "a folder";
  EXPECT_EQ(chemin_de_confiance("/etc/passwd"), std::nullopt) << "not executable";
}

}  // namespace
}  // namespace sorvane
