#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/nombres.h"

namespace {

using sorvane::moteur::arrondir;
using sorvane::moteur::ecrire_decimal;

struct CasArrondi {
  double valeur;
  int places;
  double attendu;
};

class Arrondi : public ::testing::TestWithParam<CasArrondi> {};

// Exact ties go to the even digit; a value that only looks like a tie in decimal is
// rounded on its true binary value.
TEST_P(Arrondi, SurLaValeurBinaireExacte) {
  const auto& c = GetParam();
  EXPECT_EQ(arrondir(c.valeur, c.places), c.attendu) << c.valeur << " a " << c.places;
}

INSTANTIATE_TEST_SUITE_P(
    Egalites, Arrondi,
    ::testing::Values(CasArrondi{2.5, 0, 2.0}, CasArrondi{3.5, 0, 4.0}, CasArrondi{0.125, 2, 0.12},
                      CasArrondi{0.375, 2, 0.38}, CasArrondi{2.675, 2, 2.67},
                      CasArrondi{11.875, 0, 12.0}, CasArrondi{11.5, 0, 12.0},
                      CasArrondi{-2.5, 0, -2.0}, CasArrondi{35.25, 1, 35.2},
                      CasArrondi{1.9 / 16.0 * 100.0, 0, 12.0}, CasArrondi{0.04, 1, 0.0},
                      CasArrondi{12345.6789, 2, 12345.68}));

TEST(Arrondi, JamaisDeZeroNegatif) {
  EXPECT_FALSE(std::signbit(arrondir(-0.04, 1)));
  EXPECT_EQ(ecrire_decimal(arrondir(-0.04, 1)), "0.0");
}

// The text report and the texts must write a number exactly as the report document
// does, or the two files disagree.
TEST(EcrireDecimal, CommeLeDocumentJson) {
  for (const double x : {0.0, 1.0, 5.0, 23.0, 100.0, 12.3, 0.85, 7.7, 3.47, 11.875, 0.1 + 0.2,
                         1.0 / 3.0, 240.0, 1234567.5, 35.2, 4.4, 2.0 / 3.0 * 100.0, 0.001,
                         -3.5, 3120.0 / 1024.0, 86400.0 * 365.25}) {
    EXPECT_EQ(ecrire_decimal(x), nlohmann::json(x).dump()) << x;
  }
}

TEST(EcrireDecimal, AuMoinsUneDecimale) {
  EXPECT_EQ(ecrire_decimal(23.0), "23.0");
  EXPECT_EQ(ecrire_decimal(12.3), "12.3");
  EXPECT_EQ(ecrire_decimal(0.85), "0.85");
}

}  // namespace
