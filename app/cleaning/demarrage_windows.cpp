#include "cleaning/demarrage.h"
#include "cleaning/demarrage_decisions.h"
#include "cleaning/demarrage_traces.h"

#include <optional>
#include <string>

#include <windows.h>

namespace sorvane {

namespace {

// The longest value name the registry allows, and its terminating zero.
constexpr DWORD LONGUEUR_MAX_NOM = 16384;

HKEY _ruche(Ruche ruche) { return ruche == Ruche::utilisateur ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// A key opened for reading, closed with the object.
class CleOuverte {
 public:
  CleOuverte(Ruche ruche, const QString& chemin) {
    if (RegOpenKeyExW(_ruche(ruche), chemin.toStdWString().c_str(), 0, KEY_READ, &cle_) != ERROR_SUCCESS)
      cle_ = nullptr;
  }
  ~CleOuverte() {
    if (cle_) RegCloseKey(cle_);
  }
  CleOuverte(const CleOuverte&) = delete;
  CleOuverte& operator=(const CleOuverte&) = delete;

  explicit operator bool() const { return cle_ != nullptr; }

  std::optional<ValeurRegistre> valeur(const std::wstring& nom) const {
    DWORD type = 0;
    DWORD taille = 0;
    if (RegQueryValueExW(cle_, nom.c_str(), nullptr, &type, nullptr, &taille) != ERROR_SUCCESS) return std::nullopt;
    QByteArray donnees(static_cast<qsizetype>(taille), '\0');
    if (RegQueryValueExW(cle_, nom.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(donnees.data()), &taille) !=
        ERROR_SUCCESS)
      return std::nullopt;
    donnees.resize(static_cast<qsizetype>(taille));
    return ValeurRegistre{type, donnees};
  }

  // The name of the value at `index`; none past the last one.
  std::optional<std::wstring> nom_valeur(DWORD index) const {
    std::wstring nom(LONGUEUR_MAX_NOM, L'\0');
    DWORD longueur = LONGUEUR_MAX_NOM;
    if (RegEnumValueW(cle_, index, nom.data(), &longueur, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return std::nullopt;
    nom.resize(longueur);
    return nom;
  }

 private:
  HKEY cle_ = nullptr;
};

// A command line as stored: UTF-16, usually ended by a zero.
QString _texte_registre(const ValeurRegistre& valeur) {
  if (valeur.type != REG_SZ && valeur.type != REG_EXPAND_SZ) return {};
  QString texte = QString::fromWCharArray(reinterpret_cast<const wchar_t*>(valeur.donnees.constData()),
                                          valeur.donnees.size() / static_cast<qsizetype>(sizeof(wchar_t)));
  while (texte.endsWith(QChar(u'\0'))) texte.chop(1);
  return texte;
}

}  // namespace

std::vector<ApplicationDemarrage> lister_demarrage() {
  std::vector<ApplicationDemarrage> applications;
  for (const CleDemarrageWindows& cles : CLES_DEMARRAGE_WINDOWS) {
    const CleOuverte run(cles.ruche_run, QString::fromLatin1(cles.run));
    if (!run) continue;
    const CleOuverte approbation(cles.ruche_approbation, QString::fromLatin1(cles.approbation));
    for (DWORD index = 0;; ++index) {
      const auto nom = run.nom_valeur(index);
      if (!nom) break;
      const auto commande = run.valeur(*nom);
      applications.push_back(application_windows(cles, QString::fromStdWString(*nom),
                                                 commande ? _texte_registre(*commande) : QString(),
                                                 approbation ? approbation.valeur(*nom) : std::nullopt));
    }
  }
  return applications;
}

bool desactiver_demarrage(const ApplicationDemarrage& application) {
  const EcritureRegistre ecriture = ecriture_desactivation(application);
  // What the mark replaces, read first: switching back on puts it back.
  std::optional<ValeurRegistre> avant;
  {
    const CleOuverte approbation(ecriture.ruche, ecriture.cle);
    if (approbation) avant = approbation.valeur(ecriture.nom.toStdWString());
  }
  HKEY cle = nullptr;
  if (RegCreateKeyExW(_ruche(ecriture.ruche), ecriture.cle.toStdWString().c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &cle, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS etat = RegSetValueExW(cle, ecriture.nom.toStdWString().c_str(), 0, ecriture.type,
                                      reinterpret_cast<const BYTE*>(ecriture.donnees.constData()),
                                      static_cast<DWORD>(ecriture.donnees.size()));
  RegCloseKey(cle);
  if (etat != ERROR_SUCCESS) return false;
  Json traces = lire_traces_demarrage();
  traces[cle_trace_windows(application)] = trace_windows(avant);
  ecrire_traces_demarrage(traces);
  return true;
}

Reactivation reactiver_demarrage(const ApplicationDemarrage& application) {
  Json traces = lire_traces_demarrage();
  const auto trace = traces.find(cle_trace_windows(application));
  if (trace == traces.end()) return Reactivation::pas_par_sorvane;
  const EcritureRegistre ecriture = ecriture_desactivation(application);
  std::optional<ValeurRegistre> actuelle;
  {
    const CleOuverte approbation(ecriture.ruche, ecriture.cle);
    if (approbation) actuelle = approbation.valeur(ecriture.nom.toStdWString());
  }
  const std::optional<RetourRegistre> retour = retour_windows(*trace, actuelle);
  if (!retour) {
    traces.erase(trace);
    ecrire_traces_demarrage(traces);
    return Reactivation::pas_par_sorvane;
  }
  HKEY cle = nullptr;
  if (RegOpenKeyExW(_ruche(ecriture.ruche), ecriture.cle.toStdWString().c_str(), 0, KEY_SET_VALUE, &cle) !=
      ERROR_SUCCESS)
    return Reactivation::echec;
  const std::wstring nom = ecriture.nom.toStdWString();
  const LSTATUS etat =
      retour->valeur ? RegSetValueExW(cle, nom.c_str(), 0, retour->valeur->type,
                                      reinterpret_cast<const BYTE*>(retour->valeur->donnees.constData()),
                                      static_cast<DWORD>(retour->valeur->donnees.size()))
                     : RegDeleteValueW(cle, nom.c_str());
  RegCloseKey(cle);
  if (etat != ERROR_SUCCESS) return Reactivation::echec;
  traces.erase(cle_trace_windows(application));
  ecrire_traces_demarrage(traces);
  return Reactivation::faite;
}

}  // namespace sorvane
