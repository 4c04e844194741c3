#pragma once

#include "bridge/travaux.h"
#include "environnement_interface.h"
#include "interface/fenetre_principale.h"

#include <QApplication>
#include <QTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace sorvane {

// A finding of a stored report: severity, rule, title and repair kind.
struct ConstatEssai {
  int gravite;
  const char* regle;
  const char* titre;
  const char* reparation;
};

// A report document as the engine writes it, each check's point named after
// its key.
inline nlohmann::ordered_json document_essai(std::initializer_list<ConstatEssai> constats,
                                             std::initializer_list<std::pair<const char*, const char*>> controles) {
  using nlohmann::ordered_json;
  ordered_json d;
  d["Machine"] = {{"NomPC", "faux"}, {"DateAnalyse", {{"DateTime", "Tuesday 15 December 2026 10:00:00"}}}};
  d["Mesures"] = ordered_json::array();
  d["Systeme"] = ordered_json::object();
  d["Constats"] = ordered_json::array();
  for (const ConstatEssai& c : constats)
    d["Constats"].push_back({{"Gravite", c.gravite}, {"Regle", c.regle}, {"Titre", c.titre},
                             {"Explication", "pourquoi"}, {"Technique", "x (PID 12) : 99.0%"},
                             {"Reparation", c.reparation}});
  d["Controles"] = ordered_json::array();
  for (const auto& [cle, etat] : controles)
    d["Controles"].push_back({{"Cle", cle}, {"Point", cle}, {"Etat", etat}, {"Mesure", "12 Go"}});
  d["Produit"] = {{"Nom", "Sorvane"}, {"Editeur", "Kestrova"}};
  d["Traitement"] = ordered_json::object();
  d["Score"] = ordered_json::object();
  return d;
}

// The main window, shown and active so that keys reach it, over the cards'
// environment (fake commands, every box of a card answered "no") with
// monitoring off.
class EnvironnementPrincipale : public EnvironnementCartes {
 protected:
  void SetUp() override {
    EnvironnementCartes::SetUp();
    CarteSurveillance::definir_operations(surveillance_eteinte());
  }

  void TearDown() override {
    fenetre_.reset();
    arreter_travaux(std::chrono::seconds(10));
    CarteSurveillance::definir_operations({});
    EnvironnementCartes::TearDown();
  }

  FenetrePrincipale& fenetre() {
    if (!fenetre_) {
      fenetre_ = std::make_unique<FenetrePrincipale>();
      fenetre_->show();
      QApplication::setActiveWindow(fenetre_.get());
      EXPECT_TRUE(QTest::qWaitForWindowActive(fenetre_.get()));
      // The monitoring card's button waits for the system's answer.
      EXPECT_TRUE(QTest::qWaitFor([this] { return fenetre_->carte_surveillance()->bouton()->isEnabled(); }));
    }
    return *fenetre_;
  }

  // The window showing `doc`, the stored last result.
  FenetrePrincipale& avec_rapport(const nlohmann::ordered_json& doc) {
    ecrire(rapports() + "/dernier.json", QByteArray::fromStdString(doc.dump()));
    FenetrePrincipale& f = fenetre();
    f.bouton_dernier_scan()->click();
    // Widgets put into a shown layout show on the next turn of the loop.
    QTest::qWait(20);
    return f;
  }

  std::unique_ptr<FenetrePrincipale> fenetre_;
};

}  // namespace sorvane
