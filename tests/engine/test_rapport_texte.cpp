#include <gtest/gtest.h>

#include "engine/rapport_texte.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;

Document constat(int gravite, const std::string& regle, const std::string& ou = "") {
  Document d;
  d["Gravite"] = gravite;
  d["Regle"] = regle;
  d["Titre"] = "Titre " + regle + " " + std::to_string(gravite);
  d["Explication"] = "Expl";
  d["Action"] = "Act";
  d["Ou"] = ou;
  d["Technique"] = "Tech";
  return d;
}

Document controle(const std::string& point, const std::string& etat, const std::string& mesure) {
  return Document{{"Cle", "x"}, {"Point", point}, {"Etat", etat}, {"Mesure", mesure}};
}

Document document(Document constats, Document controles) {
  Document d;
  d["Machine"] = {{"NomPC", "atelier"},
                  {"Fabricant", "inconnu"},
                  {"Modele", "inconnu"},
                  {"EstPortable", true},
                  {"Processeur", "Intel(R) Core(TM) i5"},
                  {"NbCoeurs", 8},
                  {"RamTotaleGo", 7.7},
                  {"AgeMachineAns", nullptr},
                  {"Windows", "Debian GNU/Linux 12"},
                  {"VersionOS", "6.1.0"},
                  {"UptimeJours", 3.47},
                  {"Administrateur", false}};
  d["Constats"] = std::move(constats);
  d["Controles"] = std::move(controles);
  d["Score"] = {{"Problemes", 2}, {"Vigilances", 1}, {"Infos", 1}};
  return d;
}

std::vector<std::string> decouper(const std::string& texte) {
  std::vector<std::string> l;
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = texte.find('\n', debut);
    l.push_back(texte.substr(debut, fin - debut));
    if (fin == std::string::npos) return l;
    debut = fin + 1;
  }
}

class RapportTexte : public ::testing::Test {
 protected:
  essais::Variable fuseau_{"TZ", "UTC0"};
  void SetUp() override { ::tzset(); }
  static void TearDownTestSuite() { ::tzset(); }
  const Instant maintenant = std::chrono::system_clock::from_time_t(1765704667);
};

TEST_F(RapportTexte, MiseEnPageComplete) {
  const Document d = document(
      Document::array({constat(2, "R3-uptime-eleve", "Session menu."), constat(3, "R6-disque-plein"),
                       constat(1, "R1-activite-normale"), constat(3, "R2-memoire-saturee")}),
      Document::array({controle("Free disk space", "OK", "52.4 GB free (23.0%)"),
                       controle("Drive health", "NON EVALUE", "SMART check not possible"),
                       controle("Battery", "SANS OBJET", "desktop"),
                       controle("Overall machine load", "INFO", "1.0%"),
                       controle("Runaway programs", "ALERTE", "x"),
                       controle("Etat inattendu", "AUTRE", "y")}));
  const std::string egal(55, '=');
  const std::string tiret(55, '-');
  const std::vector<std::string> attendu = {
      egal,
      "  Sorvane  --  Understand what is slowing your computer down",
      "  Analyse du 14/12/2025 a 09:31",
      egal,
      "",
      "Machine      : inconnu inconnu",
      "Type         : portable",
      "Processeur   : Intel(R) Core(TM) i5 (8 threads)",
      "Memoire      : 7.7 Go",
      "Systeme      : Debian GNU/Linux 12 (noyau 6.1.0)",
      "Allume depuis: 3.47 jours",
      "Droits admin : False",
      "",
      tiret,
      "  CONSTATS : 2 probleme(s), 1 vigilance(s), 1 info(s)",
      tiret,
      "",
      "[PROBLEME] Titre R6-disque-plein 3   (R6-disque-plein)",
      "  Explication : Expl",
      "  Action      : Act",
      "  Technique   : Tech",
      "",
      "[PROBLEME] Titre R2-memoire-saturee 3   (R2-memoire-saturee)",
      "  Explication : Expl",
      "  Action      : Act",
      "  Technique   : Tech",
      "",
      "[VIGILANCE] Titre R3-uptime-eleve 2   (R3-uptime-eleve)",
      "  Explication : Expl",
      "  Action      : Act",
      "  Ou          : Session menu.",
      "  Technique   : Tech",
      "",
      "[INFO] Titre R1-activite-normale 1   (R1-activite-normale)",
      "  Explication : Expl",
      "  Action      : Act",
      "  Technique   : Tech",
      "",
      tiret,
      "  CE QUI A ETE CONTROLE",
      tiret,
      "",
      "[ OK ]      Free disk space                    52.4 GB free (23.0%)",
      "[ ?  ]      Drive health                       SMART check not possible",
      "[ -  ]      Battery                            desktop",
      "[ i  ]      Overall machine load               1.0%",
      "[ !  ]      Runaway programs                   x",
      "[ ?  ]      Etat inattendu                     y",
      "",
      "Cette analyse n'a rien modifie sur l'ordinateur.",
      "Sorvane  --  Kestrova"};
  const std::string texte = texte_rapport(d, maintenant, Langue::en);
  EXPECT_EQ(decouper(texte), attendu);
  EXPECT_NE(texte.back(), '\n');
}

TEST_F(RapportTexte, SansConstatEnFrancais) {
  const std::string texte = texte_rapport(document(Document::array(), Document::array()), maintenant, Langue::fr);
  const auto l = decouper(texte);
  EXPECT_EQ(l[1], "  Sorvane  --  Comprendre ce qui ralentit votre ordinateur");
  ASSERT_GE(l.size(), 20u);
  EXPECT_EQ(l[17], "Aucun constat. Machine saine au moment de l'analyse.");
  EXPECT_EQ(l[18], "");
  EXPECT_EQ(l[19], std::string(55, '-'));
}

TEST_F(RapportTexte, LargeursEnCaracteresEtNomsLongs) {
  const Document d = document(
      Document::array(),
      Document::array({controle("Mémoire vive", "OK", "a"),
                       controle("Programmes lances a l'ouverture de session", "OK", "8")}));
  const auto l = decouper(texte_rapport(d, maintenant, Langue::fr));
  ASSERT_GE(l.size(), 28u);
  EXPECT_EQ(l[23], "[ OK ]      Mémoire vive                       a");
  EXPECT_EQ(l[24], "[ OK ]      Programmes lances a l'ouverture de session 8");
}

TEST_F(RapportTexte, ApplicationsEntreLesConstatsEtLeBilan) {
  Document d = document(Document::array(), Document::array({controle("Mémoire vive", "OK", "a")}));
  d["Applications"] = Document::array(
      {Document{{"Nom", "Éditeur de texte"}, {"PctUnCoeur", 180.0}, {"MemoireGo", 2.9}, {"NbProcessus", 14}},
       Document{{"Nom", "Dolphin"}, {"PctUnCoeur", 0.6}, {"MemoireGo", 0.15}, {"NbProcessus", 2}}});
  const auto l = decouper(texte_rapport(d, maintenant, Langue::en));
  ASSERT_GE(l.size(), 30u);
  EXPECT_EQ(l[19], std::string(55, '-'));
  EXPECT_EQ(l[20], "  APPLICATIONS PENDANT LA MESURE");
  EXPECT_EQ(l[23], "Éditeur de texte                   180.0% d'un coeur, 2.9 Go, 14 processus");
  EXPECT_EQ(l[24], "Dolphin                            0.6% d'un coeur, 0.15 Go, 2 processus");
  EXPECT_EQ(l[25], "");
  EXPECT_EQ(l[27], "  CE QUI A ETE CONTROLE");
  // An empty list, as a machine without desktop applications gives, shows no block.
  d["Applications"] = Document::array();
  EXPECT_EQ(decouper(texte_rapport(d, maintenant, Langue::en))[20], "  CE QUI A ETE CONTROLE");
}

}  // namespace
