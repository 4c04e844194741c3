#pragma once

#include "../actions/environnement_actions.h"
#include "actions/actions_systeme.h"
#include "bridge/rapport.h"
#include "interface/boites_carte.h"
#include "interface/carte_constat.h"
#include "bridge/i18n.h"

#include <QPushButton>

#include <deque>
#include <initializer_list>
#include <vector>

inline void PrintTo(const BoiteCarte& b, std::ostream* flux) {
  *flux << '{' << static_cast<int>(b.genre) << ", " << b.titre.toStdString() << ", " << b.message.toStdString() << ", "
        << b.libelle_oui.toStdString() << '}';
}

inline Constat constat(const QString& regle, const QString& reparation, const QString& technique = {},
                       const QString& ou = {}, int gravite = 2) {
  Constat c;
  c.gravite = gravite;
  c.regle = regle;
  c.reparation = reparation;
  c.technique = technique;
  c.ou = ou;
  c.titre = QStringLiteral("Titre");
  c.explication = QStringLiteral("Explication");
  c.action = QStringLiteral("Conseil");
  return c;
}

inline QPushButton* bouton_de(const CarteConstat& carte) { return carte.findChild<QPushButton*>("boutonReparer"); }

// The isolated folders and fake commands of the system actions' tests, with
// only the fake commands on PATH, the interface in French, and every box of
// the cards answered from a list given in advance (a question left without an
// answer is declined) and kept for the test to read.
class EnvironnementCartes : public EnvironnementActions {
 protected:
  void SetUp() override {
    EnvironnementActions::SetUp();
    path_des_seules_commandes();
    definir_langue("fr");
    ancienne_session_ = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_SESSION_TYPE", "x11");
    repondre_aux_boites_carte([this](const BoiteCarte& boite) {
      boites_.push_back(boite);
      if (boite.genre != BoiteCarte::Genre::question || reponses_.empty()) return false;
      const bool reponse = reponses_.front();
      reponses_.pop_front();
      return reponse;
    });
  }

  void TearDown() override {
    repondre_aux_boites_carte({});
    CarteConstat::lister_gourmands = lister_processus_gourmands;
    qputenv("XDG_SESSION_TYPE", ancienne_session_);
    definir_langue("fr");
    EnvironnementActions::TearDown();
  }

  // Clicks `bouton` with the questions' answers, in order; returns the boxes
  // the click opened.
  std::vector<BoiteCarte> cliquer(QPushButton* bouton, std::initializer_list<bool> reponses = {}) {
    boites_.clear();
    reponses_.assign(reponses);
    bouton->click();
    EXPECT_TRUE(reponses_.empty()) << "answers left unused";
    return boites_;
  }

 private:
  std::vector<BoiteCarte> boites_;
  std::deque<bool> reponses_;
  QByteArray ancienne_session_;
};
