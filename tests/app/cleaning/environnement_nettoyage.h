#pragma once

#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"
#include "support/environnement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace sorvane {

inline void PrintTo(const ResultatNettoyage& r, std::ostream* flux) {
  *flux << "{fichiers " << r.fichiers_supprimes << ", octets " << r.octets_liberes << ", erreurs " << r.erreurs << '}';
}

inline void PrintTo(const ElementVolumineux& e, std::ostream* flux) {
  *flux << '{' << e.chemin.toStdString() << ", " << e.octets << (e.est_dossier ? ", dossier}" : ", fichier}");
}

inline constexpr qint64 MIO = 1024 * 1024;

// The isolated home with only fake commands on PATH and TEMP unset; the home
// trash is checked to lie inside the test's own folders before anything runs.
class EnvironnementNettoyage : public EnvironnementCommandes {
 protected:
  void SetUp() override {
    EnvironnementCommandes::SetUp();
    path_des_seules_commandes();
    ancien_temp_ = qgetenv("TEMP");
    qunsetenv("TEMP");
    ASSERT_TRUE(corbeille().startsWith(home() + u'/')) << corbeille().toStdString();
  }

  void TearDown() override {
    if (ancien_temp_.isNull())
      qunsetenv("TEMP");
    else
      qputenv("TEMP", ancien_temp_);
    EnvironnementCommandes::TearDown();
  }

  static QString corbeille() { return detail::_dossier_corbeille(); }

  // A file of `octets` bytes, holes only: sizes of hundreds of megabytes cost
  // nothing on disk.
  static void fichier(const QString& chemin, qint64 octets) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
    ASSERT_TRUE(f.resize(octets));
  }

  // An entry put in the trash as a file manager does, with its restore
  // record: "film.mkv" a file, "archives/2019.zip" a folder holding one.
  static void jeter(const QString& chemin, qint64 octets) {
    const QString nom = chemin.section(u'/', 0, 0);
    fichier(corbeille() + "/files/" + chemin, octets);
    ecrire(corbeille() + "/info/" + nom + ".trashinfo",
           "[Trash Info]\nPath=/ailleurs/" + nom.toUtf8() + "\nDeletionDate=2026-01-02T03:04:05\n");
  }

  // The names in a folder, hidden ones included; empty when it is missing.
  static QSet<QString> noms(const QString& dossier) {
    const QStringList liste =
        QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return {liste.begin(), liste.end()};
  }

 private:
  QByteArray ancien_temp_;
};

}  // namespace sorvane
