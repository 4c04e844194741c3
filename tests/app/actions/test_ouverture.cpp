// Opening without waiting: the caller gets its hand back at once while the
// desktop's opener runs, and the outcome later.

#include "actions/ouverture.h"
#include "support/environnement.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace sorvane {
namespace {

using Appels = std::vector<QStringList>;

class OuvertureSansAttendre : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    path_des_seules_commandes();
  }
  void TearDown() override {
    // Every opener the test started ends before its folders go.
    ecrire(porte(), "");
    QTest::qWait(300);
    EnvironnementCommandes::TearDown();
  }

  // The fake opener holds until the test opens this door, then runs `suite`.
  QString porte() const { return racine() + "/porte"; }
  void ouvreur_qui_attend(const QString& suite) {
    faux_programme("xdg-open", "i=0; while [ ! -f '" + porte() + "' ] && [ $i -lt 400 ]; do /bin/sleep 0.05; i=$((i+1)); done\n" +
                                   suite);
  }

  // Opens `cible` with `contexte`; the outcome lands in resultat_.
  void ouvrir(const QString& cible, QObject* contexte, std::chrono::milliseconds delai = DELAI_OUVREUR) {
    resultat_.reset();
    ouvrir_sans_attendre(cible, contexte, [this](const ResultatAction& r) { resultat_ = r; }, delai);
  }
  bool attendre_resultat() { return QTest::qWaitFor([this] { return resultat_.has_value(); }, 10000); }

  QObject contexte_;
  std::optional<ResultatAction> resultat_;
};

TEST_F(OuvertureSansAttendre, LaMainRevientAvantQueLOuvreurAitFini) {
  ouvreur_qui_attend("exit 0");
  const QString cible = racine() + "/mon rapport $(touch pirate).txt";
  ouvrir(cible, &contexte_);
  // Not even handed over within the call: the caller never runs inside it.
  EXPECT_FALSE(resultat_.has_value());
  ASSERT_EQ(attendre_appels(1), (Appels{{"xdg-open", cible}}));
  QTest::qWait(200);
  EXPECT_FALSE(resultat_.has_value()) << "the opener is still running";
  ecrire(porte(), "");
  ASSERT_TRUE(attendre_resultat());
  EXPECT_TRUE(resultat_->ok) << resultat_->erreur.toStdString();
  EXPECT_FALSE(QFile::exists(racine() + "/pirate"));
}

TEST_F(OuvertureSansAttendre, UnEchecArriveAvecSaRaison) {
  struct Cas {
    const char* suite;  // null: no opener at all
    const char* erreur;
  };
  const Cas cas[] = {
      {"echo 'xdg-open: no method available for opening /x' >&2; exit 3",
       "xdg-open: no method available for opening /x"},
      {"exit 2", "xdg-open : code de sortie 2"},
      {"kill -9 $$", "xdg-open s'est arrêté brutalement"},
      {nullptr, "xdg-open : programme introuvable"},
  };
  for (const Cas& c : cas) {
    QFile::remove(commandes() + "/xdg-open");
    if (c.suite) faux_programme("xdg-open", c.suite);
    ouvrir("/x", &contexte_);
    EXPECT_FALSE(resultat_.has_value());
    ASSERT_TRUE(attendre_resultat()) << c.erreur;
    EXPECT_FALSE(resultat_->ok);
    EXPECT_EQ(resultat_->erreur, QString::fromUtf8(c.erreur));
  }
}

TEST_F(OuvertureSansAttendre, UnOuvreurQuiDureMontreLaCibleEtNEstPasTue) {
  // Without a desktop it recognises, xdg-open runs the viewer itself.
  ouvreur_qui_attend("printf 'fin\\n--\\n' >> '" + journal() + "'");
  ouvrir("/x", &contexte_, std::chrono::milliseconds(300));
  ASSERT_TRUE(attendre_resultat());
  EXPECT_TRUE(resultat_->ok);
  EXPECT_EQ(appels(), (Appels{{"xdg-open", "/x"}}));
  ecrire(porte(), "");
  EXPECT_EQ(attendre_appels(2), (Appels{{"xdg-open", "/x"}, {"fin"}}));
}

TEST_F(OuvertureSansAttendre, RienNArriveAUnDemandeurDisparu) {
  ouvreur_qui_attend("printf 'fin\\n--\\n' >> '" + journal() + "'; exit 3");
  auto demandeur = std::make_unique<QObject>();
  ouvrir("/x", demandeur.get());
  ASSERT_EQ(attendre_appels(1).size(), 1u);
  demandeur.reset();
  ecrire(porte(), "");
  ASSERT_EQ(attendre_appels(2).size(), 2u);
  QTest::qWait(300);
  EXPECT_FALSE(resultat_.has_value());
}

}  // namespace
}  // namespace sorvane
