#pragma once

#include "../app/environnement.h"
#include "bridge/i18n.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// The isolated folders of the core's tests, with the interface always starting
// in French.
class EnvironnementUi : public EnvironnementIsole {
 protected:
  void SetUp() override {
    EnvironnementIsole::SetUp();
    definir_langue("fr");
  }

  void TearDown() override {
    definir_langue("fr");
    EnvironnementIsole::TearDown();
  }

  // Runs `reponse` on the next modal box that opens, so that a test can go
  // through code that blocks on one.
  static void repondre_au_prochain_modal(std::function<void(QWidget*)> reponse) {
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
};
