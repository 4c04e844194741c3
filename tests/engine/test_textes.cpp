#include <gtest/gtest.h>

#include <set>

#include "engine/textes.h"
#include "outils.h"

namespace {

using namespace sorvane::moteur;

using Catalogue = essais::EtatDeRun;

TEST_F(Catalogue, TousLesTextesCompletsDansLesDeuxLangues) {
  EXPECT_EQ(table_textes().size(), 240u);
  for (const auto& [cle, paire] : table_textes()) {
    EXPECT_FALSE(paire.fr.empty()) << cle;
    EXPECT_FALSE(paire.en.empty()) << cle;
    // Texts carry positional placeholders only: no other brace may appear.
    for (const std::string* texte : {&paire.fr, &paire.en}) {
      for (std::size_t i = texte->find_first_of("{}"); i != std::string::npos;
           i = texte->find_first_of("{}", i + 1)) {
        if ((*texte)[i] == '}') continue;
        ASSERT_LT(i + 2, texte->size()) << cle;
        EXPECT_TRUE((*texte)[i + 1] >= '0' && (*texte)[i + 1] <= '3' && (*texte)[i + 2] == '}')
            << cle << " : " << *texte;
      }
    }
  }
}

struct CasTexte {
  Langue langue;
  const char* cle;
  std::vector<Valeur> valeurs;
  const char* attendu;
};

class TexteT : public essais::EtatDeRunParam<CasTexte> {};

TEST_P(TexteT, Recherche) {
  fixer_langue_du_run(GetParam().langue);
  EXPECT_EQ(T(GetParam().cle, GetParam().valeurs), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, TexteT,
    ::testing::Values(
        CasTexte{Langue::en, "cle.inconnue", {1}, "cle.inconnue"},
        CasTexte{Langue::en, "R3.uptime.titre", {}, "Your computer has not been restarted in {0} days"},
        CasTexte{Langue::en, "R3.uptime.titre", {10.0}, "Your computer has not been restarted in 10.0 days"},
        CasTexte{Langue::fr, "R3.uptime.titre", {12.35},
                 "Votre ordinateur n'a pas ete redemarre depuis 12.35 jours"},
        CasTexte{Langue::en, "R7.usee.explication", {5.0}, "It now only holds 5.0% of its original capacity."},
        CasTexte{Langue::en, "R7.usee.explication", {5}, "It now only holds 5% of its original capacity."},
        // Fewer values than placeholders: the text stays unformatted, whole.
        CasTexte{Langue::en, "R2.saturee.explication", {0.85},
                 "Only {0} GB of memory are actually available out of {1} GB. When it fills up, the "
                 "system falls back on the disk (swap), which is far slower."},
        // Values beyond the highest placeholder are ignored.
        CasTexte{Langue::fr, "R5.leger.explication", {2, "trop", 3.5},
                 "2 arret(s) inattendu(s) au cours du dernier mois."},
        CasTexte{Langue::en, "bilan.navigateur.mesure", {"Mozilla Firefox", 3.0, 40, 9},
                 "Mozilla Firefox: 3.0 GB (40% of memory), 9 pages loaded"},
        CasTexte{Langue::fr, "R2.zram.explication", {70.0},
                 "La mémoire compressée (zram/zswap) est utilisée à 70.0%. Faute de RAM libre, le "
                 "systeme passe son temps a compresser et decompresser des donnees."},
        CasTexte{Langue::en, "progres.bilan", {}, "Assembling the report"},
        CasTexte{Langue::fr, "progres.bilan", {}, "Assemblage du bilan"}),
    [](const auto& p) { return "cas" + std::to_string(p.index); });

TEST(TexteDe, UnTexteAnglaisVideRetombeSurLeFrancais) {
  TableTextes table;
  ajouter_texte(table, "essai.vide", "seulement en francais {0}", "");
  ajouter_texte(table, "essai.vide", "remplace {0}", "");  // a second call replaces the pair
  EXPECT_EQ(texte_de(table, "essai.vide", Langue::en, {"x"}), "remplace x");
  EXPECT_EQ(texte_de(table, "essai.absent", Langue::en, {"x"}), "essai.absent");
}

TEST(Formater, AccoladesQuiNeSontPasDesMarques) {
  EXPECT_EQ(formater("{a} {} {0}", {"x"}), "{a} {} x");
  EXPECT_EQ(formater("{1}{0}{1}", {"a", "b"}), "bab");
  EXPECT_EQ(formater("{0", {"a"}), "{0");
}

}  // namespace
