#pragma once

#include "actions/actions_systeme.h"
#include "bridge/i18n.h"
#include "bridge/rapport.h"
#include "interface/boites_carte.h"
#include "interface/carte_constat.h"
#include "interface/carte_surveillance.h"
#include "support/environnement.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace sorvane {

inline void PrintTo(const BoiteCarte& b, std::ostream* flux) {
  *flux << '{' << static_cast<int>(b.genre) << ", " << b.titre.toStdString() << ", " << b.message.toStdString() << ", "
        << b.libelle_oui.toStdString() << '}';
}

// What a tooltip shows its user: Qt draws one that looks like HTML as HTML.
inline QString infobulle_vue(const QString& infobulle) {
  if (!Qt::mightBeRichText(infobulle)) return infobulle;
  QTextDocument document;
  document.setHtml(infobulle);
  return document.toPlainText();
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

// What a screen reader says a widget is, and what it calls it.
inline QString nom_lu(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }
inline QAccessible::Role role_lu(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); }

// The widgets Tab goes through from the one that has the focus, once round
// (at most `plafond` keys).
inline std::vector<QWidget*> tour_au_clavier(int plafond = 60) {
  std::vector<QWidget*> tour;
  QWidget* depart = QApplication::focusWidget();
  if (!depart) return tour;
  tour.push_back(depart);
  for (int i = 0; i < plafond; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == depart) break;
    tour.push_back(QApplication::focusWidget());
  }
  return tour;
}

// Every control of `fenetre` that can be used now is on the way of the Tab
// key and has a name a screen reader says; the window must be active.
inline void tous_atteints_et_nommes(QWidget& fenetre) {
  const std::vector<QWidget*> tour = tour_au_clavier();
  ASSERT_FALSE(tour.empty()) << "no focus in " << fenetre.objectName().toStdString();
  for (QWidget* controle : fenetre.findChildren<QWidget*>()) {
    if (!controle->isVisibleTo(&fenetre) || !controle->isEnabled() || !(controle->focusPolicy() & Qt::TabFocus))
      continue;
    EXPECT_NE(std::find(tour.begin(), tour.end(), controle), tour.end())
        << "out of reach: " << controle->metaObject()->className() << ' ' << controle->objectName().toStdString();
    EXPECT_FALSE(nom_lu(controle).isEmpty())
        << "no name: " << controle->metaObject()->className() << ' ' << controle->objectName().toStdString();
  }
}

// Monitoring off, answered at once: no window of a test asks the machine's
// own service manager.
inline OperationsSurveillance surveillance_eteinte() {
  return {[] { return false; }, [] { return false; }, [] { return true; }, [] { return QString(); },
          [] { return std::optional<bool>(false); }, [] { return true; }};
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
    CarteConstat::definir_examiner_fermeture({});
    CarteConstat::definir_compter_fenetres({});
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
