#include "cleaning/limite_cpu_fichier.h"

#include "bridge/lecture_bornee.h"
#include "bridge/stockage.h"
#include "cleaning/limite_cpu_decisions.h"

#include <QDir>
#include <QFile>

namespace sorvane {

QString chemin_limite_cpu() { return QDir(dossier_donnees()).filePath(QStringLiteral("limite_cpu.json")); }

void enregistrer_limite_cpu(const QString& chemin, int pourcentage) {
  if (pourcentage >= 100) {
    QFile::remove(chemin);
    return;
  }
  ecrire_fichier(chemin, contenu_limite_cpu(pourcentage));
}

std::optional<int> lire_limite_cpu(const QString& chemin) {
  QByteArray contenu;
  try {
    contenu = lire_octets_bornes(chemin, TAILLE_MAX_FICHIER_REGLAGES, Liens::suivis);
  } catch (const ErreurLecture& e) {
    // A fifo or a device in its place is never waited on, and never read again.
    if (e.sorte() == SorteEchec::inutilisable) mettre_de_cote(chemin);
    return std::nullopt;
  }
  return lire_contenu_limite_cpu(contenu);
}

}  // namespace sorvane
