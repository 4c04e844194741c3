#pragma once

#include "bridge/stockage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets its own home, data and application folders, so that nothing
// is read from or left in the real ones.
class EnvironnementIsole : public ::testing::Test {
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
  }

  void TearDown() override {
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

  static QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }

 private:
  QTemporaryDir racine_;
  QByteArray ancien_home_;
  QByteArray ancien_xdg_;
};
