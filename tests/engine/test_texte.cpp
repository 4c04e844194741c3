/*
 * Checks the text helpers the engine runs on raw bytes and command output: UTF-8 repair, trimming,
 * line splitting, strict number reading and character counting. Each is a plain function of its
 * input, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/lecture.h"
#include "engine/texte.h"

namespace {

using namespace sorvane::moteur;

// U+FFFD, the replacement character, in UTF-8.
const std::string FFFD = "\xEF\xBF\xBD";

struct CasUtf8 {
  const char* nom;
  std::string octets;
  std::string attendu;
};

class Utf8Propre : public ::testing::TestWithParam<CasUtf8> {};

TEST_P(Utf8Propre, RemplaceChaqueOctetInvalide) {
  EXPECT_EQ(utf8_propre(GetParam().octets), GetParam().attendu);
}

// One replacement for each invalid byte, not for each broken sequence: the truncated E2 82 gives
// two, the surrogate ED A0 80 three. A NUL is valid and kept, hence the explicit length of 3.
INSTANTIATE_TEST_SUITE_P(
    Octets, Utf8Propre,
    ::testing::Values(
        CasUtf8{"ascii", "abc", "abc"},
        CasUtf8{"accents_valides", "m\xC3\xA9moire \xE2\x82\xAC \xF0\x9F\x98\x80",
                "m\xC3\xA9moire \xE2\x82\xAC \xF0\x9F\x98\x80"},
        CasUtf8{"octet_isole", "a\xFF" "b", "a" + FFFD + "b"},
        CasUtf8{"latin1", "caf\xE9", "caf" + FFFD},
        CasUtf8{"sequence_tronquee_en_fin", "x\xE2\x82", "x" + FFFD + FFFD},
        CasUtf8{"surlong", "\xC0\xAF", FFFD + FFFD},
        CasUtf8{"surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
        CasUtf8{"au_dela_de_10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
        CasUtf8{"zero_garde", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& p) { return std::string(p.param.nom); });

TEST(Rogner, EnleveLesBlancsAuxDeuxBouts) {
  EXPECT_EQ(rogner(" \t\r\n valeur  x \n"), "valeur  x");
  EXPECT_EQ(rogner(" \n\t "), "");
}

TEST(Lignes, CoupeSurLeSautDeLigneEtOteLeRetourChariot) {
  const auto l = lignes("a\r\nb\n\nc");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "a");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], "c");
  // Lines holding only blanks are not counted, which leaves "a" and "b".
  EXPECT_EQ(nb_lignes_non_vides("a\n  \n\t\nb\n"), 2);
}

// The engine reads every whole number of the kernel and of the tools with the
// shared reader: a word that is not wholly a number must read as nothing.
TEST(LireEntier, ToutLeMotOuRien) {
  struct Cas {
    const char* texte;
    bool lu;
    long long valeur;
  };
  // No blank, unit or fraction is tolerated, and a number too large for the type gives nothing
  // rather than a clamped value.
  for (const Cas& c : {Cas{"42", true, 42}, Cas{"-7", true, -7}, Cas{"", false, 0},
                       Cas{"4.2", false, 0}, Cas{"12kB", false, 0}, Cas{" 1", false, 0},
                       Cas{"99999999999999999999", false, 0}}) {
    const auto v = sorvane::lire_entier(c.texte);
    EXPECT_EQ(v.has_value(), c.lu) << c.texte;
    if (c.lu) {
      EXPECT_EQ(v, c.valeur) << c.texte;
    }
  }
}

TEST(LireDecimal, CommeUnNombreEcritParLeNoyau) {
  struct Cas {
    const char* texte;
    bool lu;
    double valeur;
  };
  // A leading "+" and an exponent are accepted, but "inf" and "nan" are refused, so they cannot
  // slip into later calculations.
  for (const Cas& c : {Cas{"12345.67", true, 12345.67}, Cas{"3", true, 3.0}, Cas{"+1.5", true, 1.5},
                       Cas{"1e3", true, 1000.0}, Cas{"-2", true, -2.0}, Cas{"", false, 0},
                       Cas{"+", false, 0}, Cas{"abc", false, 0}, Cas{"1.5x", false, 0},
                       Cas{"inf", false, 0}, Cas{"nan", false, 0}}) {
    double v = 0;
    EXPECT_EQ(lire_decimal(c.texte, v), c.lu) << c.texte;
    if (c.lu) {
      EXPECT_DOUBLE_EQ(v, c.valeur) << c.texte;
    }
  }
}

TEST(NbCaracteres, CompteLesCaracteresPasLesOctets) {
  EXPECT_EQ(nb_caracteres("Memoire"), 7u);
  EXPECT_EQ(nb_caracteres("M\xC3\xA9moire"), 7u);
  // Seven bytes, three for the euro sign and four for the emoji, make two characters.
  EXPECT_EQ(nb_caracteres("\xE2\x82\xAC\xF0\x9F\x98\x80"), 2u);
}

}  // namespace
