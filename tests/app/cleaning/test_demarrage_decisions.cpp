// The autostart decisions of both platforms, without any file or registry.

#include "cleaning/demarrage_decisions.h"
#include "support/environnement.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// Windows

TEST(DemarrageWindows, LaMarqueDUneEntreeDesactivee) {
  const QByteArray marque = marque_desactive();
  ASSERT_EQ(marque.size(), 12);
  EXPECT_EQ(marque, QByteArray::fromHex("030000000000000000000000"));
}

TEST(DemarrageWindows, EtatLuDansLaValeurDApprobation) {
  struct Cas {
    const char* nom;
    std::optional<ValeurRegistre> valeur;
    bool active;
  };
  const auto binaire = [](const char* hex) { return ValeurRegistre{TYPE_REG_BINARY, QByteArray::fromHex(hex)}; };
  const Cas cas[] = {
      {"pas de valeur", std::nullopt, true},
      {"désactivée : 3 puis des zéros", binaire("030000000000000000000000"), false},
      // What Windows writes when the user switches it off: a timestamp follows.
      {"désactivée, horodatée", binaire("0300000066b8a1c5d4e2d901"), false},
      {"activée : 2 puis des zéros", binaire("020000000000000000000000"), true},
      {"activée, horodatée", binaire("0200000066b8a1c5d4e2d901"), true},
      {"un seul octet 3", binaire("03"), false},
      {"vide", binaire(""), true},
      {"autre premier octet", binaire("070000000000000000000000"), true},
      // REG_DWORD 3 is no approval marker.
      {"pas binaire", ValeurRegistre{4, QByteArray::fromHex("03000000")}, true},
  };
  for (const Cas& c : cas) EXPECT_EQ(approbation_active(c.valeur), c.active) << c.nom;
}

TEST(DemarrageWindows, ClesEtRuches) {
  ASSERT_EQ(std::size(CLES_DEMARRAGE_WINDOWS), 2u);
  EXPECT_EQ(CLES_DEMARRAGE_WINDOWS[0].ruche_run, Ruche::utilisateur);
  EXPECT_EQ(CLES_DEMARRAGE_WINDOWS[1].ruche_run, Ruche::machine);
  for (const CleDemarrageWindows& cles : CLES_DEMARRAGE_WINDOWS) {
    EXPECT_STREQ(cles.run, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    // Both rows are approved in the current user's key: the machine's entries
    // are switched off for this user alone.
    EXPECT_EQ(cles.ruche_approbation, Ruche::utilisateur);
    EXPECT_STREQ(cles.approbation, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
  }
}

TEST(DemarrageWindows, UneEntreeDeChaqueCleSeDesactiveChezLUtilisateur) {
  const ValeurRegistre activee{TYPE_REG_BINARY, QByteArray::fromHex("020000000000000000000000")};
  for (const CleDemarrageWindows& cles : CLES_DEMARRAGE_WINDOWS) {
    const ApplicationDemarrage application =
        application_windows(cles, "OneDrive", "\"C:\\Program Files\\OneDrive.exe\" /background", activee);
    EXPECT_EQ(application.nom, "OneDrive");
    EXPECT_EQ(application.commande, "\"C:\\Program Files\\OneDrive.exe\" /background");
    EXPECT_TRUE(application.active);
    EXPECT_TRUE(application._chemin.isEmpty());

    const EcritureRegistre attendue{Ruche::utilisateur,
                                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run",
                                    "OneDrive", TYPE_REG_BINARY, marque_desactive()};
    EXPECT_EQ(ecriture_desactivation(application), attendue);
    // What it writes reads back as switched off.
    const EcritureRegistre ecriture = ecriture_desactivation(application);
    EXPECT_FALSE(approbation_active(ValeurRegistre{ecriture.type, ecriture.donnees}));
  }
}

// Linux

// Switched back on, the approval value is what it was before Sorvane's mark,
// byte for byte, or gone when there was none; a value changed since is left.
TEST(DemarrageWindows, RallumerRemetLaValeurDAvantLaMarque) {
  const ValeurRegistre marque{TYPE_REG_BINARY, marque_desactive()};
  const ValeurRegistre approuvee{TYPE_REG_BINARY, QByteArray::fromHex("020000000000000000000000")};
  // Another type and bytes that are not text: kept as they are.
  const ValeurRegistre etrange{4, QByteArray::fromHex("ff00fe01")};
  struct Cas {
    const char* nom;
    std::optional<ValeurRegistre> avant;
    std::optional<ValeurRegistre> maintenant;
    bool rallumee;
    std::optional<ValeurRegistre> apres;
  };
  const Cas cas[] = {
      {"pas de valeur avant", std::nullopt, marque, true, std::nullopt},
      {"approuvée avant", approuvee, marque, true, approuvee},
      {"valeur d'un autre type", etrange, marque, true, etrange},
      {"changée depuis par Windows", approuvee, approuvee, false, std::nullopt},
      {"effacée depuis", std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Through the record's own text, as it is kept between two launches.
    const Json trace = Json::parse(trace_windows(c.avant).dump());
    const std::optional<RetourRegistre> retour = retour_windows(trace, c.maintenant);
    ASSERT_EQ(retour.has_value(), c.rallumee);
    if (!retour) continue;
    ASSERT_EQ(retour->valeur.has_value(), c.apres.has_value());
    if (retour->valeur) {
      EXPECT_EQ(retour->valeur->type, c.apres->type);
      EXPECT_EQ(retour->valeur->donnees, c.apres->donnees);
    }
  }
  ApplicationDemarrage machine = application_windows(CLES_DEMARRAGE_WINDOWS[1], "Zoom", "zoom.exe", std::nullopt);
  ApplicationDemarrage utilisateur = application_windows(CLES_DEMARRAGE_WINDOWS[0], "Zoom", "zoom.exe", std::nullopt);
  EXPECT_EQ(cle_trace_windows(utilisateur),
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run\\Zoom");
  EXPECT_EQ(cle_trace_windows(machine), cle_trace_windows(utilisateur)) << "both approved in the user's key";
}

TEST(DemarrageLinux, FichierOuLaMarqueSEcrit) {
  struct Cas {
    const char* entree;
    const char* attendu;
  };
  const Cas cas[] = {
      // The user's own file.
      {"/home/u/.config/autostart/a.desktop", "/home/u/.config/autostart/a.desktop"},
      // A system file: the user's file of the same name, which hides it.
      {"/etc/xdg/autostart/a.desktop", "/home/u/.config/autostart/a.desktop"},
      {"/etc/xdg/xdg-ubuntu/autostart/b.desktop", "/home/u/.config/autostart/b.desktop"},
      // Not fooled by the way the path is written.
      {"/home/u/.config/autostart/./c.desktop", "/home/u/.config/autostart/c.desktop"},
      {"/home/u/.config/autostart/sous/c.desktop", "/home/u/.config/autostart/c.desktop"},
      {"", ""},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(fichier_a_masquer(c.entree, "/home/u/.config/autostart"), c.attendu) << c.entree;
}

TEST(DemarrageLinux, SeulesLesEntreesLanceesOuEteintesParLUtilisateur) {
  const auto entree = [](const char* fichier, bool lancee, bool eteinte, RaisonNonLancee raison) {
    EntreeDemarrage e;
    e.fichier = fichier;
    e.chemin = std::string("/a/") + fichier;
    e.nom = std::string("Nom ") + fichier;
    e.commande = std::string("exec ") + fichier;
    e.lancee = lancee;
    e.eteinte = eteinte;
    e.raison = raison;
    return e;
  };
  const std::vector<EntreeDemarrage> entrees = {
      entree("lancee", true, false, RaisonNonLancee::aucune),
      entree("eteinte", false, true, RaisonNonLancee::masquee),
      entree("composant", false, false, RaisonNonLancee::composant_bureau),
      entree("ailleurs", false, false, RaisonNonLancee::autre_bureau),
      entree("phase", false, false, RaisonNonLancee::phase_session),
  };
  const std::vector<ApplicationDemarrage> attendues = {
      {"Nom lancee", "exec lancee", true, "/a/lancee", {}, Ruche::utilisateur},
      {"Nom eteinte", "exec eteinte", false, "/a/eteinte", {}, Ruche::utilisateur},
  };
  EXPECT_EQ(applications_linux(entrees), attendues);
}

}  // namespace
}  // namespace sorvane
