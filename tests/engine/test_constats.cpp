#include <gtest/gtest.h>

#include "engine/constats.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;

Constat constat_de(int gravite, const std::string& regle, const std::string& ou = {}) {
  return Constat{gravite, regle, "titre", "explication", "action", "technique", ou};
}

struct CasEtat {
  std::vector<Constat> constats;
  std::vector<std::string_view> prefixes;
  const char* attendu;
};

class EtatPour : public ::testing::TestWithParam<CasEtat> {};

TEST_P(EtatPour, Cas) {
  EXPECT_EQ(etat_pour(GetParam().prefixes, GetParam().constats), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EtatPour,
    ::testing::Values(CasEtat{{}, {"R2-"}, "OK"},
                      CasEtat{{constat_de(2, "R2-swap-actif")}, {"R2-"}, "ALERTE"},
                      CasEtat{{constat_de(3, "R2-memoire-saturee")}, {"R2-"}, "ALERTE"},
                      // Information never turns a check to an alert.
                      CasEtat{{constat_de(1, "R1-activite-normale")}, {"R1-"}, "OK"},
                      CasEtat{{constat_de(3, "R6-disque-sante")},
                              {"R6-disque-plein", "R6-disque-limite"}, "OK"},
                      CasEtat{{constat_de(3, "R6-disque-plein")}, {"R6-disque-plein"}, "ALERTE"},
                      // "R1-" names rule R1, not R10.
                      CasEtat{{constat_de(2, "R10-navigateur-gourmand")}, {"R1-"}, "OK"},
                      CasEtat{{constat_de(1, "R4-x"), constat_de(2, "R9-refroidissement-physique")},
                              {"R4-", "R9-"}, "ALERTE"}));

using VersDict = ::testing::Test;

TEST_F(VersDict, ConstatConnuDansLOrdreDuDocument) {
  const Document d = vers_dict(constat_de(3, "R1-processus-bloque"), Langue::en);
  EXPECT_EQ(d.dump(),
            R"({"Gravite":3,"Regle":"R1-processus-bloque","Titre":"titre","Explication":"explication",)"
            R"("Action":"action","Ou":"System monitor, or from the app.","Reparation":"AUTO",)"
            R"("Cible":"kill -9 <pid>","Confirmation":true,"Technique":"technique"})");
}

TEST_F(VersDict, ConstatInconnuNonDefini) {
  const Document d = vers_dict(constat_de(2, "R12-nouveau"), Langue::en);
  EXPECT_EQ(d["Reparation"], "NON DEFINIE");
  EXPECT_EQ(d["Cible"], "");
  EXPECT_EQ(d["Confirmation"], true);
  EXPECT_EQ(d["Ou"], "");
}

TEST_F(VersDict, LeOuDuConstatPasseAvantLeCatalogue) {
  EXPECT_EQ(vers_dict(constat_de(2, "R2-swap-actif", "Ici."), Langue::fr)["Ou"], "Ici.");
  EXPECT_EQ(vers_dict(constat_de(2, "R2-swap-actif"), Langue::fr)["Ou"], "Moniteur systeme, colonne Memoire.");
}

struct CasTraitementCatalogue {
  const char* regle;
  const char* reparation;
  const char* cible;
  bool confirmation;
  const char* ou_en;
  const char* ou_fr;
};

class CatalogueTraitement : public ::testing::TestWithParam<CasTraitementCatalogue> {};

TEST_P(CatalogueTraitement, CouvreChaqueIdentifiant) {
  const auto& c = GetParam();
  const Document en = vers_dict(constat_de(2, c.regle), Langue::en);
  const Document fr = vers_dict(constat_de(2, c.regle), Langue::fr);
  EXPECT_EQ(en["Reparation"], c.reparation);
  EXPECT_EQ(en["Cible"], c.cible);
  EXPECT_EQ(en["Confirmation"], c.confirmation);
  EXPECT_EQ(en["Ou"], c.ou_en);
  EXPECT_EQ(fr["Ou"], c.ou_fr);
}

INSTANTIATE_TEST_SUITE_P(
    Identifiants, CatalogueTraitement,
    ::testing::Values(
        CasTraitementCatalogue{"R1-processus-bloque", "AUTO", "kill -9 <pid>", true,
                               "System monitor, or from the app.",
                               "Moniteur systeme, ou depuis l'application."},
        CasTraitementCatalogue{"R1-gros-consommateur", "ASSISTEE", "moniteur-systeme", false,
                               "Open the system monitor to see what is using resources.",
                               "Ouvrez le moniteur systeme pour voir ce qui consomme."},
        CasTraitementCatalogue{"R1-activite-normale", "RIEN A FAIRE", "", false, "", ""},
        CasTraitementCatalogue{"R2-memoire-saturee", "ASSISTEE", "moniteur-systeme", false,
                               "System monitor, Memory column.",
                               "Moniteur systeme, colonne Memoire."},
        CasTraitementCatalogue{"R2-swap-actif", "ASSISTEE", "moniteur-systeme", false,
                               "System monitor, Memory column.",
                               "Moniteur systeme, colonne Memoire."},
        CasTraitementCatalogue{"R2-compression-memoire", "ASSISTEE", "moniteur-systeme", false,
                               "System monitor, Memory column.",
                               "Moniteur systeme, colonne Memoire."},
        CasTraitementCatalogue{"R3-redemarrage-requis", "AUTO", "systemctl reboot", true,
                               "Session menu, or `systemctl reboot`.",
                               "Menu de session, ou `systemctl reboot`."},
        CasTraitementCatalogue{"R3-uptime-eleve", "AUTO", "systemctl reboot", true,
                               "Session menu, or `systemctl reboot`.",
                               "Menu de session, ou `systemctl reboot`."},
        CasTraitementCatalogue{"R4-bridage-thermique", "MANUELLE", "", false, "", ""},
        CasTraitementCatalogue{"R4-frequence-basse", "ASSISTEE", "gestion-energie", false,
                               "Your desktop's power settings.",
                               "Reglages energie de votre environnement de bureau."},
        CasTraitementCatalogue{"R5-plantages", "MANUELLE", "", false, "", ""},
        CasTraitementCatalogue{"R6-disque-plein", "AUTO", "vider-corbeille + cache paquets", true,
                               "File manager > Trash.", "Gestionnaire de fichiers > Corbeille."},
        CasTraitementCatalogue{"R6-disque-limite", "AUTO", "vider-corbeille", true,
                               "File manager > Trash.", "Gestionnaire de fichiers > Corbeille."},
        CasTraitementCatalogue{"R6-disque-sante", "MANUELLE", "", false,
                               "Back up to an external drive right now.",
                               "Sauvegardez sur un disque externe des maintenant."},
        CasTraitementCatalogue{"R7-batterie-usee", "MANUELLE", "", false, "", ""},
        CasTraitementCatalogue{"R8-demarrage-charge", "ASSISTEE", "autostart-xdg", false,
                               "Startup Applications (system settings), or from the app.",
                               "Applications au demarrage (reglages systeme), ou depuis "
                               "l'application."},
        CasTraitementCatalogue{"R9-refroidissement-physique", "MANUELLE", "", false, "", ""},
        CasTraitementCatalogue{"R10-navigateur-gourmand", "ASSISTEE", "reglages-navigateur", false,
                               "Close a tab with the cross at the top of the window; the setting "
                               "is in the browser's settings.",
                               "Fermez un onglet avec la croix en haut de la fenetre ; le reglage "
                               "se trouve dans les parametres du navigateur."},
        CasTraitementCatalogue{"R11-paquets-abimes", "ASSISTEE", "reinstaller-paquets", false,
                               "Terminal: see the command in the action.",
                               "Terminal : voir la commande dans l'action."}),
    [](const auto& p) {
      std::string nom = p.param.regle;
      for (char& c : nom)
        if (c == '-') c = '_';
      return nom;
    });

TEST_F(VersDict, UnControleEnQuatreTextes) {
  EXPECT_EQ(vers_dict(Controle{"memoire", "Memoire vive", "OK", "1.0 Go"}).dump(),
            R"({"Cle":"memoire","Point":"Memoire vive","Etat":"OK","Mesure":"1.0 Go"})");
}

}  // namespace
