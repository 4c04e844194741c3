#include "cleaning/limite_cpu_fichier.h"

#include "bridge/stockage.h"
#include "cleaning/limite_cpu_decisions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace sorvane {

QString chemin_limite_cpu() { return QDir(dossier_donnees()).filePath(QStringLiteral("limite_cpu.json")); }

void enregistrer_limite_cpu(const QString& chemin, int pourcentage) {
  if (pourcentage >= 100) {
    QFile::remove(chemin);
    return;
  }
  QSaveFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly)) return;
  fichier.write(contenu_limite_cpu(pourcentage));
  fichier.commit();
}

std::optional<int> lire_limite_cpu(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return std::nullopt;
  return lire_contenu_limite_cpu(fichier.readAll());
}

}  // namespace sorvane
