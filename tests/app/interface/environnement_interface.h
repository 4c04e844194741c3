#pragma once

#include "actions/actions_systeme.h"
#include "bridge/i18n.h"
#include "bridge/rapport.h"
#include "interface/boites_carte.h"
#include "interface/carte_constat.h"
#include "interface/carte_surveillance.h"
#include "support/environnement.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace sorvane {

inline void PrintTo(const BoiteCarte& b, std::ostream* flux) {
  *flux << '{' << static_cast<int>(b.genre) << ", " << b.titre.toStdString() << ", " << b.message.toStdString() << ", "
        << b.libelle_oui.toStdString() << '}';
}

// Runs `reponse` on the next modal box that opens, so that a test can go
// through code that blocks on one.
inline void repondre_au_prochain_modal(std::function<void(QWidget*)> reponse) {
  auto* minuterie = new QTimer;
  minuterie->setInterval(20);
  QObject::connect(minuterie, &QTimer::timeout, [minuterie, reponse] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      minuterie->stop();
      minuterie->deleteLater();
      reponse(modal);
    }
  });
  minuterie->start();
}

// Monitoring off, answered at once: no window of a test asks the machine's
// own service manager.
inline OperationsSurveillance surveillance_eteinte() {
  return {[] { return false; }, [] { return false; }, [] { return true; }, [] { return QString(); }};
}

// The isolated folders, with the interface always starting in French and
// monitoring off.
class EnvironnementUi : public EnvironnementIsole {
 protected:
  void SetUp() override {
    EnvironnementIsole::SetUp();
    definir_langue("fr");
    CarteSurveillance::definir_operations(surveillance_eteinte());
  }

  void TearDown() override {
    CarteSurveillance::definir_operations({});
    definir_langue("fr");
    EnvironnementIsole::TearDown();
  }
};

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

// The isolated folders and fake commands, with only the fake commands on PATH,
// the interface in French, an X11 session, and every box of the cards answered
// from a list given in advance (a question left without an answer is declined)
// and kept for the test to read.
class EnvironnementCartes : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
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
    CarteConstat::definir_lister_gourmands({});
    qputenv("XDG_SESSION_TYPE", ancienne_session_);
    definir_langue("fr");
    EnvironnementCommandes::TearDown();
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

}  // namespace sorvane
