#pragma once

#include "bridge/stockage.h"
#include "interface/i18n.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Each test has its own home, data and application folders: nothing of the
// real user's is read or written.
class EnvironnementUi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine_.isValid());
    ancien_home_ = qgetenv("HOME");
    ancien_xdg_ = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_DATA_HOME", donnees().toUtf8());
    QDir().mkpath(home());
    QDir().mkpath(application());
    definir_dossier_application(application());
    definir_langue("fr");
  }

  void TearDown() override {
    definir_langue("fr");
    definir_dossier_application({});
    qputenv("HOME", ancien_home_);
    if (ancien_xdg_.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", ancien_xdg_);
  }

  QString home() const { return racine_.filePath("home"); }
  QString donnees() const { return racine_.filePath("donnees"); }
  QString application() const { return racine_.filePath("application"); }
  QString rapports() const { return donnees() + "/Sorvane/Rapports"; }

  static void ecrire(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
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

 private:
  QTemporaryDir racine_;
  QByteArray ancien_home_;
  QByteArray ancien_xdg_;
};
