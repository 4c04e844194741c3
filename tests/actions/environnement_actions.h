#pragma once

#include "actions/actions_systeme.h"
#include "bridge/stockage.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& texte, std::ostream* flux) { *flux << '"' << texte.toStdString() << '"'; }
inline void PrintTo(const ProcessusGourmand& p, std::ostream* flux) {
  *flux << '{' << p.nom.toStdString() << ", " << p.pid << ", " << p.mo << '}';
}

// Each test gets its own home, data, application and command folders. The
// command folder comes first on PATH and holds small shell scripts standing in
// for the system's programs: each writes its name and arguments into a journal
// that the test reads back, so that no real system command ever runs.
class EnvironnementActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine_.isValid());
    ancien_home_ = qgetenv("HOME");
    ancien_xdg_ = qgetenv("XDG_DATA_HOME");
    ancien_path_ = qgetenv("PATH");
    ASSERT_TRUE(QDir().mkpath(commandes()));
    ASSERT_TRUE(QDir().mkpath(application()));
    qputenv("HOME", racine_.filePath("home").toUtf8());
    qputenv("XDG_DATA_HOME", racine_.filePath("donnees").toUtf8());
    qputenv("PATH", (commandes() + ":/usr/bin:/bin").toUtf8());
    definir_dossier_application(application());
  }

  void TearDown() override {
    definir_dossier_application({});
    qputenv("HOME", ancien_home_);
    qputenv("PATH", ancien_path_);
    if (ancien_xdg_.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", ancien_xdg_);
  }

  // Only the fake commands: what the test did not write is absent, whatever
  // this machine has installed. The scripts use shell built-ins and full paths.
  void path_des_seules_commandes() { qputenv("PATH", commandes().toUtf8()); }

  QString commandes() const { return racine_.filePath("commandes"); }
  QString application() const { return racine_.filePath("application"); }
  QString journal() const { return racine_.filePath("journal"); }

  // A fake program that records its call, then runs `suite` (exit code, error
  // output, a pause). Returns its path, which the test checks is the one found.
  QString faux_programme(const QString& nom, const QString& suite = {},
                         const QString& interpreteur = QStringLiteral("/bin/sh")) {
    const QString chemin = commandes() + "/" + nom;
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!" + interpreteur + "\nprintf '%s\\n' '" + nom + "' \"$@\" '--' >> '" + journal() + "'\n" + suite + "\n")
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QStandardPaths::findExecutable(nom), chemin);
    return chemin;
  }

  // Every recorded call, as its program name followed by its arguments.
  std::vector<QStringList> appels() const {
    QFile f(journal());
    std::vector<QStringList> resultat;
    if (!f.open(QIODevice::ReadOnly)) return resultat;
    QStringList courant;
    for (const QString& ligne : QString::fromUtf8(f.readAll()).split('\n')) {
      if (ligne == "--") {
        resultat.push_back(courant);
        courant.clear();
      } else if (!ligne.isEmpty() || !courant.isEmpty()) {
        courant << ligne;
      }
    }
    return resultat;
  }

  // For programs started without waiting.
  std::vector<QStringList> attendre_appels(std::size_t nombre, int millisecondes = 5000) const {
    QDeadlineTimer limite(millisecondes);
    auto lus = appels();
    while (lus.size() < nombre && !limite.hasExpired()) {
      QThread::msleep(20);
      lus = appels();
    }
    return lus;
  }

 private:
  QTemporaryDir racine_;
  QByteArray ancien_home_;
  QByteArray ancien_xdg_;
  QByteArray ancien_path_;
};
