// The Windows backend: the Recycle Bin of every drive, through the shell.

#include "cleaning/decisions_nettoyage.h"
#include "cleaning/nettoyage.h"
#include "cleaning/nettoyage_detail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <thread>

#include <windows.h>

// Needs windows.h before it.
#include <shellapi.h>

namespace sorvane {

namespace detail {

qint64 _taille_entrees(const QStringList& chemins) {
  namespace fs = std::filesystem;
  qint64 total = 0;
  for (const QString& chemin : chemins) {
    std::error_code erreur;
    const fs::path racine(chemin.toStdWString());
    const fs::file_status etat = fs::symlink_status(racine, erreur);
    if (erreur) continue;
    if (etat.type() == fs::file_type::regular) {
      const auto octets = fs::file_size(racine, erreur);
      if (!erreur) total += static_cast<qint64>(octets);
      continue;
    }
    if (etat.type() != fs::file_type::directory) continue;
    fs::recursive_directory_iterator parcours(racine, fs::directory_options::skip_permission_denied, erreur);
    for (const fs::recursive_directory_iterator fin; !erreur && parcours != fin; parcours.increment(erreur)) {
      if (_interrompu()) return total;
      std::error_code ici;
      const fs::file_type type = parcours->symlink_status(ici).type();
      if (ici) continue;
      if (type == fs::file_type::regular) {
        const auto octets = parcours->file_size(ici);
        if (!ici) total += static_cast<qint64>(octets);
      } else if (type != fs::file_type::directory) {
        // Links and junctions are never gone through.
        parcours.disable_recursion_pending();
      }
    }
  }
  return total;
}

QString _dossier_corbeille() { return {}; }

QStringList _dossiers_temporaires() {
  const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
  return _retenir_dossiers_temporaires(
      {qEnvironmentVariable("TEMP"), QDir::homePath() + QStringLiteral("/AppData/Local/Temp")},
      [&home](const QString& dossier) { return dossier_temporaire_windows(dossier, home); });
}

EntreesTemporaires _entrees_temporaires() {
  // Windows locks a file in use: it fails to move, and counts as an error.
  EntreesTemporaires entrees;
  for (const QString& dossier : _dossiers_temporaires()) {
    const QFileInfoList liste = QDir(dossier).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : liste) {
      if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
        ++entrees.laissees.ignores;
        continue;
      }
      const QString chemin = info.absoluteFilePath();
      entrees.a_deplacer.push_back({chemin, _taille(chemin)});
    }
  }
  return entrees;
}

QStringList _points_de_montage() { return {}; }

std::vector<ElementVolumineux> _entrees_gros_elements(const QString& dossier, const QStringList& montages) {
  std::vector<ElementVolumineux> entrees;
  const QFileInfoList liste =
      QDir(dossier).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entree : liste) {
    if (_interrompu()) break;
    // Moving a link frees nothing, whatever it points to.
    if (entree.isSymLink()) continue;
    const ElementVolumineux element{entree.absoluteFilePath(), entree.isFile() ? entree.size() : 0, entree.isDir()};
    if ((!entree.isDir() && !entree.isFile()) || _tient_un_montage(element, montages)) continue;
    entrees.push_back(element);
  }
  return entrees;
}

qint64 _taille_element(const ElementVolumineux& element) { return _taille(element.chemin); }

bool _tient_un_montage(const ElementVolumineux& element, const QStringList& montages) {
  const QFileInfo info(element.chemin);
  const QString reel = info.canonicalFilePath();
  return !reel.isEmpty() && !info.isSymLink() && tient_l_un_de(reel, montages);
}


bool _envoyer_a_la_corbeille(const QString& chemin, QString* dans_corbeille) {
  return !chemin.isEmpty() && QFile::moveToTrash(chemin, dans_corbeille);
}

std::optional<ElementCorbeille> _element_corbeille(const QString&) { return std::nullopt; }

QStringList _dossiers_corbeille() { return {}; }

void _estimer_corbeille(EstimationNettoyage& estimation) {
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  if (SHQueryRecycleBinW(nullptr, &info) != S_OK) return;
  estimation.octets_corbeille = static_cast<qint64>(info.i64Size);
  estimation.nombre_corbeille = static_cast<int>(std::min<qint64>(info.i64NumItems, INT_MAX));
}

bool _envoyer_a_la_corbeille_natif(const QByteArray&, QString*) { return false; }

std::size_t _fils_de_travail(std::size_t taches) {
  return std::min<std::size_t>({taches, std::max<std::size_t>(std::thread::hardware_concurrency(), 1), 4});
}

bool _partira_avec_la_corbeille(const QString&) { return true; }

bool _partira_avec_la_corbeille_natif(const QByteArray&) { return true; }

}  // namespace detail

qint64 taille_corbeille() {
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  if (SHQueryRecycleBinW(nullptr, &info) != S_OK) return 0;
  return static_cast<qint64>(info.i64Size);
}

// The shell names no item of the Recycle Bin to this application: it lists
// nothing, and is emptied whole, once the user has confirmed its totals.
std::vector<ElementCorbeille> contenu_corbeille() { return {}; }

ResultatNettoyage vider_elements_corbeille(const std::vector<ElementCorbeille>&) { return vider_corbeille(); }

ResultatNettoyage vider_corbeille() {
  const qint64 avant = taille_corbeille();
  const HRESULT code = SHEmptyRecycleBinW(nullptr, nullptr, DRAPEAUX_VIDAGE_CORBEILLE);
  return resultat_vidage_windows(static_cast<long>(code), avant, taille_corbeille());
}

}  // namespace sorvane
