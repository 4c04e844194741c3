#include "actions/programmes_systeme.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sorvane {

namespace {

constexpr unsigned ECRITURE_GROUPE_AUTRES = S_IWGRP | S_IWOTH;
constexpr unsigned EXECUTION = S_IXUSR | S_IXGRP | S_IXOTH;

EtatEntree _etat(const std::string& chemin) {
  struct stat lu {};
  if (::lstat(chemin.c_str(), &lu) != 0) return {};
  EtatEntree etat;
  etat.genre = S_ISREG(lu.st_mode)   ? EtatEntree::Genre::fichier
               : S_ISDIR(lu.st_mode) ? EtatEntree::Genre::dossier
                                     : EtatEntree::Genre::autre;
  etat.proprietaire = lu.st_uid;
  etat.mode = lu.st_mode & 07777;
  return etat;
}

std::optional<std::string> _resolu(const std::string& chemin) {
  const std::unique_ptr<char, decltype(&std::free)> resolu(::realpath(chemin.c_str(), nullptr), &std::free);
  if (!resolu) return std::nullopt;
  return std::string(resolu.get());
}

bool _sous(const std::string& chemin, const std::string& racine) {
  return !racine.empty() && chemin.size() > racine.size() && chemin.compare(0, racine.size(), racine) == 0 &&
         chemin[racine.size()] == '/';
}

// A test's own file stands for root's: below the test's folder, only what a
// program must be is checked.
std::optional<std::string> _programme_d_essai(const std::string& chemin, const ProgrammesEssais& essais) {
  const auto resolu = _resolu(chemin);
  const auto racine = _resolu(essais.racine);
  if (!resolu || !racine || !_sous(*resolu, *racine)) return std::nullopt;
  const EtatEntree etat = _etat(*resolu);
  if (etat.genre != EtatEntree::Genre::fichier || (etat.mode & EXECUTION) == 0) return std::nullopt;
  return resolu;
}

std::optional<std::string> _pour_administrateur(const std::string& chemin) {
  if (programmes_essais != nullptr)
    if (const auto essai = _programme_d_essai(chemin, programmes_essais())) return essai;
  return chemin_de_confiance(chemin);
}

QString _texte(const std::optional<std::string>& chemin) {
  return chemin ? QString::fromStdString(*chemin) : QString();
}

}  // namespace

bool modifiable_par_root_seul(const EtatEntree& entree) {
  return entree.genre != EtatEntree::Genre::absent && entree.proprietaire == 0 &&
         (entree.mode & ECRITURE_GROUPE_AUTRES) == 0;
}

bool programme_de_confiance(const EtatEntree& programme, std::span<const EtatEntree> dossiers) {
  if (programme.genre != EtatEntree::Genre::fichier || (programme.mode & EXECUTION) == 0 ||
      !modifiable_par_root_seul(programme) || dossiers.empty())
    return false;
  for (const EtatEntree& dossier : dossiers)
    if (dossier.genre != EtatEntree::Genre::dossier || !modifiable_par_root_seul(dossier)) return false;
  return true;
}

std::optional<std::string> chemin_de_confiance(const std::string& chemin) {
  const auto resolu = _resolu(chemin);
  if (!resolu || resolu->size() < 2 || resolu->front() != '/') return std::nullopt;
  std::vector<EtatEntree> dossiers;
  std::string dossier = *resolu;
  do {
    dossier.erase(std::max<std::size_t>(dossier.rfind('/'), 1));
    dossiers.push_back(_etat(dossier));
  } while (dossier != "/");
  if (!programme_de_confiance(_etat(*resolu), dossiers)) return std::nullopt;
  return resolu;
}

std::optional<std::string> trouver_programme_systeme(std::string_view nom, std::span<const std::string_view> dossiers) {
  if (nom.empty() || nom.find('/') != std::string_view::npos || nom == "." || nom == "..") return std::nullopt;
  for (const std::string_view dossier : dossiers)
    if (auto chemin = chemin_de_confiance(std::string(dossier) + '/' + std::string(nom))) return chemin;
  return std::nullopt;
}

QString programme_systeme(const QString& nom) {
  const std::string texte = nom.toStdString();
  if (programmes_essais != nullptr) {
    const ProgrammesEssais essais = programmes_essais();
    if (texte.empty() || texte.find('/') != std::string::npos || essais.dossier.empty()) return {};
    return _texte(_pour_administrateur(essais.dossier + '/' + texte));
  }
  return _texte(trouver_programme_systeme(texte, DOSSIERS_PROGRAMMES_SYSTEME));
}

QString programme_pour_administrateur(const QString& chemin) {
  return _texte(_pour_administrateur(chemin.toStdString()));
}

}  // namespace sorvane
