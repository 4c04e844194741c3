/*
 * Runs lire_options over a table of argument lists and compares what it read with the row's
 * expectation. lu() builds rows that must parse and non_lu() rows that must end in an error or a
 * request for help; one parameterised test judges both. A last test looks for the description line
 * in the help text.
 */
#include <gtest/gtest.h>

#include "engine/ligne_commande.h"

namespace {

using namespace sorvane::moteur;
using Issue = LectureOptions::Issue;

// The defaults here are what an empty argument list must give, as the row lu({}) checks.
struct CasOptions {
  std::vector<std::string> arguments;
  Issue issue = Issue::ok;
  int duree = 8;
  std::optional<std::string> dossier;
  Langue langue = Langue::fr;
  bool sans_pause = false;
};

CasOptions lu(std::vector<std::string> arguments, int duree = 8,
              std::optional<std::string> dossier = std::nullopt, Langue langue = Langue::fr,
              bool sans_pause = false) {
  CasOptions c;
  c.arguments = std::move(arguments);
  c.issue = Issue::ok;
  c.duree = duree;
  c.dossier = std::move(dossier);
  c.langue = langue;
  c.sans_pause = sans_pause;
  return c;
}

// The option fields keep their defaults but are not compared for these rows.
CasOptions non_lu(std::vector<std::string> arguments, Issue issue = Issue::erreur) {
  CasOptions c;
  c.arguments = std::move(arguments);
  c.issue = issue;
  return c;
}

class LireOptions : public ::testing::TestWithParam<CasOptions> {};

TEST_P(LireOptions, Cas) {
  const auto& c = GetParam();
  const auto r = lire_options(c.arguments);
  ASSERT_EQ(r.issue, c.issue);
  // An error must explain itself, while a request for help is judged by its issue alone.
  if (c.issue == Issue::erreur) {
    EXPECT_FALSE(r.message.empty());
    return;
  }
  if (c.issue != Issue::ok) return;
  EXPECT_EQ(r.options.duree_echantillon, c.duree);
  EXPECT_EQ(r.options.dossier_sortie, c.dossier);
  EXPECT_EQ(r.options.langue, c.langue);
  EXPECT_EQ(r.options.sans_pause, c.sans_pause);
}

// A prefix is accepted when it fits one option: --do works, but --d fits both --duree-echantillon
// and --dossier-sortie. A value is cut at the first equals sign, so a=b survives whole, and an
// empty folder is kept as "", distinct from none given.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LireOptions,
    ::testing::Values(
        lu({}),
        lu({"--sans-pause", "--dossier-sortie", "/tmp/r", "--langue", "en"}, 8, "/tmp/r", Langue::en,
           true),
        lu({"--lang", "en"}, 8, std::nullopt, Langue::en),
        lu({"--langue=en"}, 8, std::nullopt, Langue::en),
        lu({"--duree=3", "--s", "--do", "x"}, 3, "x", Langue::fr, true),
        lu({"--duree-echantillon", "0"}, 0),
        // A negative duration reads; the run stops later, at the sampling wait.
        lu({"--duree-echantillon", "-5"}, -5),
        lu({"--duree-echantillon=-2"}, -2),
        lu({"--dossier-sortie=a=b"}, 8, "a=b"),
        lu({"--dossier-sortie="}, 8, ""),
        non_lu({"-h"}, Issue::aide),
        non_lu({"--help"}, Issue::aide),
        non_lu({"--he"}, Issue::aide),
        non_lu({"--d", "x"}),
        non_lu({"--langue", "de"}),
        non_lu({"--langue=EN"}),
        non_lu({"--langue"}),
        non_lu({"--dossier-sortie", "--sans-pause"}),
        non_lu({"--duree-echantillon", "1.5"}),
        non_lu({"--duree-echantillon", "huit"}),
        non_lu({"--duree-echantillon", ""}),
        non_lu({"--sans-pause=oui"}),
        non_lu({"--inconnue"}),
        non_lu({"-x"}),
        non_lu({"rapport"})),
    [](const auto& p) { return "cas" + std::to_string(p.index); });

TEST(TexteAide, PorteLaLigneDeDescription) {
  EXPECT_NE(texte_aide().find("Moteur de diagnostic Sorvane (Linux)"), std::string::npos);
}

}  // namespace
