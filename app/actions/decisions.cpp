#include "actions/decisions.h"

#include "common/composants_bureau.h"
#include "common/lecture.h"
#include "common/ligne_processus.h"
#include "common/navigateurs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace sorvane {

namespace {

// Windows process names never proposed for closing, in lower case: the shell
// and the pieces of the desktop.
constexpr std::string_view EXCLUS_FERMETURE[] = {
    "dwm",
    "explorer",
    "searchhost",
    "textinputhost",
    "systemsettings",
    "shellexperiencehost",
    "startmenuexperiencehost",
};

// The pieces of a Windows session, in lower case: what the user's desktop is
// drawn and run by (the shell, its hosts and brokers, input and fonts), and
// the system's own processes, which run under its accounts in every session.
// The components the Windows engine names in its rule R1
// (Sorvane.windows.psd1) are among them. The Settings window, though never
// proposed above, is an ordinary window to close.
constexpr std::string_view COMPOSANTS_SESSION_WINDOWS[] = {
    // The desktop the user sees and its hosts.
    "explorer", "dwm", "sihost", "ctfmon", "fontdrvhost", "taskhostw", "runtimebroker", "shellexperiencehost",
    "startmenuexperiencehost", "searchhost", "searchapp", "searchindexer", "textinputhost", "applicationframehost",
    "lockapp", "shellhost", "userinit",
    // The system's processes: the session's manager, logon, security, services.
    "system", "registry", "smss", "csrss", "wininit", "winlogon", "lsass", "lsaiso", "services", "svchost",
    "logonui", "audiodg", "wudfhost", "memory compression",
};

QString _texte(std::string_view texte) { return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())); }

bool _exclu_windows(const QString& nom) {
  const QString minuscule = nom.toLower();
  return std::any_of(std::begin(EXCLUS_FERMETURE), std::end(EXCLUS_FERMETURE),
                     [&](std::string_view exclu) { return minuscule == _texte(exclu); });
}

// Short enough to stand between parentheses under a failure message.
QString _premiere_ligne(const QByteArray& texte) {
  const QString ligne = QString::fromLocal8Bit(texte).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
  return ligne.left(200);
}

int _minutes_arrondies(int delai_secondes) { return std::max(1, (std::max(0, delai_secondes) + 59) / 60); }

qint64 _entier_ou_zero(const nlohmann::json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end()) return 0;
  if (valeur->is_number_integer()) return valeur->get<qint64>();
  if (valeur->is_number_float()) {
    const double d = valeur->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return 0;
    return static_cast<qint64>(std::llround(d));
  }
  return 0;
}

}  // namespace

std::optional<QString> chercher(std::span<const CoupleTexte> table, const QString& cle) {
  for (const auto& [c, valeur] : table)
    if (_texte(c) == cle) return _texte(valeur);
  return std::nullopt;
}

std::optional<QString> action_de_regle(const QString& regle, bool pour_windows) {
  // Abnormal shutdowns on Linux owe nothing to a fast startup, which Linux
  // does not have: turning hibernation off there would fix nothing.
  if (!pour_windows && regle == u"R5-plantages") return std::nullopt;
  return chercher(ACTIONS, regle);
}

std::optional<QString> reglage_navigateur(const QString& cle) {
  if (const Navigateur* navigateur = trouver_navigateur(cle.toStdString())) return _texte(navigateur->reglage);
  return std::nullopt;
}

const std::vector<QStringList>& moniteurs_linux() {
  static const std::vector<QStringList> moniteurs = {
      {QStringLiteral("gnome-system-monitor")},
      {QStringLiteral("plasma-systemmonitor")},
      {QStringLiteral("ksysguard")},
      {QStringLiteral("xfce4-taskmanager")},
      {QStringLiteral("mate-system-monitor")},
      {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e"), QStringLiteral("htop")},
  };
  return moniteurs;
}

const std::vector<QStringList>& reglages_energie_linux() {
  static const std::vector<QStringList> reglages = {
      {QStringLiteral("gnome-control-center"), QStringLiteral("power")},
      {QStringLiteral("systemsettings5"), QStringLiteral("kcm_powerdevilprofilesconfig")},
      {QStringLiteral("xfce4-power-manager-settings")},
      {QStringLiteral("mate-power-preferences")},
  };
  return reglages;
}

std::vector<QStringList> commandes_presentes(const std::vector<QStringList>& commandes,
                                             const std::function<QString(const QString&)>& trouver) {
  std::vector<QStringList> presentes;
  for (const QStringList& commande : commandes) {
    if (commande.isEmpty()) continue;
    const QString chemin = trouver(commande.first());
    if (chemin.isEmpty()) continue;
    const qsizetype e = commande.indexOf(QStringLiteral("-e"));
    if (e > 0 && e + 1 < commande.size() && trouver(commande.at(e + 1)).isEmpty()) continue;
    QStringList complete = commande;
    complete.first() = chemin;
    presentes.push_back(complete);
  }
  return presentes;
}

bool proposable_a_fermer(std::string_view nom) {
  return !trouver_fantome(nom) && !tient_la_session(nom, OrigineProgramme::inconnue, true);
}

std::optional<qint64> uid_reel(std::string_view status) {
  constexpr std::string_view cle = "Uid:";
  std::size_t debut = 0;
  while (debut < status.size()) {
    auto fin = status.find('\n', debut);
    if (fin == std::string_view::npos) fin = status.size();
    std::string_view ligne = status.substr(debut, fin - debut);
    debut = fin + 1;
    if (ligne.substr(0, cle.size()) != cle) continue;
    ligne.remove_prefix(cle.size());
    const auto chiffres = ligne.find_first_not_of(" \t");
    if (chiffres == std::string_view::npos) return std::nullopt;
    ligne.remove_prefix(chiffres);
    const auto uid = lire_entier(ligne.substr(0, ligne.find_first_of(" \t\r")));
    if (!uid || *uid < 0) return std::nullopt;
    return *uid;
  }
  return std::nullopt;
}

qint64 utilisateur_des_programmes(qint64 uid, const QString& sudo_uid, const QString& pkexec_uid) {
  if (uid != 0) return uid;
  // pkexec first: run from a sudo shell, it names the user of that shell.
  for (const QString& texte : {pkexec_uid, sudo_uid})
    if (const auto autre = lire_entier(texte.toStdString()); autre && *autre > 0) return *autre;
  return uid;
}

QString commande_liste_windows(qint64 pid_application, int limite) {
  const auto demandes = static_cast<qint64>(std::max(0, limite)) + static_cast<qint64>(std::size(EXCLUS_FERMETURE));
  return QStringLiteral(
             "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 -and $_.Id -ne %1 } | "
             "Sort-Object WorkingSet64 -Descending | Select-Object -First %2 ProcessName, Id, "
             "@{n='Mo';e={[math]::Round($_.WorkingSet64/1MB,0)}} | ConvertTo-Json")
      .arg(pid_application)
      .arg(demandes);
}

std::vector<ProcessusGourmand> lire_liste_windows(const QByteArray& sortie, int limite) {
  std::vector<ProcessusGourmand> gourmands;
  if (limite <= 0) return gourmands;
  // The console's code page is not UTF-8: replace what is not, so that one odd
  // process name spoils only itself and not the whole list.
  const std::string texte = QString::fromUtf8(sortie).trimmed().toStdString();
  if (texte.empty()) return gourmands;
  nlohmann::json lu = nlohmann::json::parse(texte, nullptr, false);
  if (lu.is_discarded()) return gourmands;
  if (lu.is_object()) lu = nlohmann::json::array({lu});
  if (!lu.is_array()) return gourmands;
  for (const auto& element : lu) {
    if (!element.is_object()) continue;
    const auto nom = element.find("ProcessName");
    const QString texte_nom =
        nom != element.end() && nom->is_string() ? QString::fromStdString(nom->get<std::string>()) : QString{};
    if (_exclu_windows(texte_nom) || composant_session_windows(texte_nom)) continue;
    gourmands.push_back({texte_nom, _entier_ou_zero(element, "Id"), _entier_ou_zero(element, "Mo")});
    if (gourmands.size() == static_cast<std::size_t>(limite)) break;
  }
  return gourmands;
}

bool pid_signalable(qint64 pid) { return pid > 0 && pid <= static_cast<qint64>(std::numeric_limits<std::int32_t>::max()); }


bool composant_session_windows(const QString& nom) {
  const QString minuscule = nom.toLower();
  return std::any_of(std::begin(COMPOSANTS_SESSION_WINDOWS), std::end(COMPOSANTS_SESSION_WINDOWS),
                     [&](std::string_view composant) { return minuscule == _texte(composant); });
}

QString nom_programme_windows(const QString& image) {
  QString fichier = image.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
  if (fichier.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) fichier.chop(4);
  return fichier;
}

qint64 secondes_depuis_filetime(quint64 intervalles) {
  // 1601-01-01 to 1970-01-01, in 100-nanosecond intervals.
  constexpr quint64 EPOQUE_UNIX = 116444736000000000ULL;
  if (intervalles <= EPOQUE_UNIX) return 0;
  return static_cast<qint64>((intervalles - EPOQUE_UNIX) / 10000000ULL);
}

VerdictFermeture juger_fermeture_windows(const QString& nom, const ProcessusWindowsObserve& observe,
                                         std::optional<qint64> date_analyse) {
  if (!observe.existe) return VerdictFermeture::deja_ferme;
  const QString programme = nom_programme_windows(observe.image);
  if (programme.isEmpty() || programme.compare(nom, Qt::CaseInsensitive) != 0) return VerdictFermeture::deja_ferme;
  if (date_analyse && (!observe.demarre_a || *observe.demarre_a > *date_analyse + MARGE_DEMARRAGE_S))
    return VerdictFermeture::deja_ferme;
  if (observe.meme_session != true) return VerdictFermeture::autre_utilisateur;
  if (composant_session_windows(programme)) return VerdictFermeture::tient_la_session;
  if (observe.meme_compte != true) return VerdictFermeture::autre_utilisateur;
  return VerdictFermeture::fermer;
}

bool porte_la_session(const QString& nom, const QString& type_session) {
  if (nom == QLatin1String("Xorg") || nom == QLatin1String("Xwayland")) return true;
  // Under X11 these only draw the desktop and come back; under Wayland they are
  // the display server itself.
  if (type_session == QLatin1String("wayland"))
    return nom == QLatin1String("gnome-shell") || nom == QLatin1String("kwin_wayland");
  return false;
}

std::optional<EtatProcessus> lire_stat(std::string_view ligne) {
  const auto nom = nom_dans_stat(ligne);
  if (!nom) return std::nullopt;
  // After the name: the state (field 3), then, as field 22, the start time.
  std::string_view reste = ligne.substr(ligne.rfind(')') + 1);
  std::vector<std::string_view> champs;
  while (champs.size() < 20) {
    const auto debut = reste.find_first_not_of(' ');
    if (debut == std::string_view::npos) break;
    reste.remove_prefix(debut);
    const auto fin = std::min(reste.find(' '), reste.size());
    champs.push_back(reste.substr(0, fin));
    reste.remove_prefix(fin);
  }
  if (champs.size() < 20 || champs[0].size() != 1) return std::nullopt;
  const auto demarrage = lire_entier(champs[19]);
  if (!demarrage || *demarrage < 0) return std::nullopt;
  return EtatProcessus{QString::fromUtf8(nom->data(), static_cast<qsizetype>(nom->size())), champs[0][0],
                       static_cast<quint64>(*demarrage)};
}

bool meme_processus(const ProcessusAFermer& processus, const std::optional<EtatProcessus>& lu) {
  if (!lu || lu->nom != processus.nom || lu->demarrage != processus.demarrage) return false;
  return lu->etat != 'Z' && lu->etat != 'X' && lu->etat != 'x';
}

VerdictFermeture juger_fermeture(const QString& nom, const ProcessusObserve& observe, qint64 utilisateur,
                                 std::optional<qint64> date_analyse, bool wayland) {
  const auto& etat = observe.etat;
  if (!etat || etat->etat == 'Z' || etat->etat == 'X' || etat->etat == 'x') return VerdictFermeture::deja_ferme;
  // The report's line writes a "(PID" of a name as "(pid"; an older one wrote
  // the name as it was.
  const std::string brut = etat->nom.toStdString();
  if (etat->nom != nom && QString::fromStdString(nom_sur_ligne(brut)) != nom) return VerdictFermeture::deja_ferme;
  if (date_analyse && (!observe.demarre_a || *observe.demarre_a > *date_analyse + MARGE_DEMARRAGE_S))
    return VerdictFermeture::deja_ferme;
  if (observe.uid != utilisateur) return VerdictFermeture::autre_utilisateur;
  if (tient_la_session(brut, observe.origine, wayland)) return VerdictFermeture::tient_la_session;
  return VerdictFermeture::fermer;
}

std::optional<qint64> lire_btime(std::string_view stat) {
  const auto valeur = apres_cle(stat, "btime ");
  if (!valeur) return std::nullopt;
  const auto secondes = lire_entier_souple(*valeur);
  if (!secondes || *secondes <= 0) return std::nullopt;
  return *secondes;
}

qint64 demarrage_en_secondes(quint64 ticks, qint64 btime, long ticks_par_seconde) {
  return btime + static_cast<qint64>(ticks / static_cast<quint64>(std::max(ticks_par_seconde, 1L)));
}

SuiteFermeture suite_fermeture(bool encore_la, std::chrono::milliseconds ecoule, bool force) {
  if (!encore_la) return SuiteFermeture::fermee;
  if (!force) return ecoule >= DELAI_FERMETURE ? SuiteFermeture::forcer : SuiteFermeture::attendre;
  return ecoule >= DELAI_FERMETURE + DELAI_APRES_FORCAGE ? SuiteFermeture::abandonner : SuiteFermeture::attendre;
}

QStringList arguments_redemarrage_linux(int delai_secondes) {
  return {QStringLiteral("-r"), QStringLiteral("+%1").arg(_minutes_arrondies(delai_secondes))};
}

QStringList arguments_annulation_linux() { return {QStringLiteral("-c")}; }

QStringList arguments_redemarrage_windows(int delai_secondes) {
  return {QStringLiteral("/r"), QStringLiteral("/t"), QString::number(std::max(0, delai_secondes))};
}

QStringList arguments_annulation_windows() { return {QStringLiteral("/a")}; }

QStringList programmes_navigateur(const QString& adresse, bool pour_windows) {
  // Every browser whose own pages share the address's scheme, in the table's
  // order: Chromium understands chrome:// as well, after Chrome, whose address
  // it is.
  QStringList programmes;
  for (const Navigateur& navigateur : NAVIGATEURS) {
    const std::string_view schema = schema_interne(navigateur.reglage);
    if (schema.empty() || !adresse.startsWith(_texte(schema), Qt::CaseInsensitive)) continue;
    QStringList lanceurs;
    if (pour_windows)
      lanceurs << _texte(navigateur.lanceur_windows);
    else
      for (std::string_view lanceur : navigateur.lanceurs_linux) lanceurs << _texte(lanceur);
    for (const QString& lanceur : lanceurs)
      if (!programmes.contains(lanceur)) programmes << lanceur;
  }
  return programmes;
}

bool adresse_interne_navigateur(const QString& adresse) { return !programmes_navigateur(adresse, false).isEmpty(); }

QStringList arguments_plan_equilibre_windows() {
  return {QStringLiteral("/setactive"), QStringLiteral("SCHEME_BALANCED")};
}

QStringList arguments_profil_equilibre_linux() { return {QStringLiteral("set"), QStringLiteral("balanced")}; }

QStringList arguments_hibernation_windows() { return {QStringLiteral("/hibernate"), QStringLiteral("off")}; }

QStringList arguments_hibernation_linux(const QString& systemctl) {
  return {systemctl, QStringLiteral("mask"), QStringLiteral("hibernate.target"),
          QStringLiteral("hybrid-sleep.target"), QStringLiteral("suspend-then-hibernate.target")};
}

QString message_demarrage_impossible(const QString& programme, bool introuvable) {
  return programme + (introuvable ? QStringLiteral(" : programme introuvable")
                                  : QStringLiteral(" : le programme n'a pas pu être lancé"));
}

ResultatAction resultat_execution(const Execution& execution, const QString& programme) {
  if (!execution.demarre) return ResultatAction::echec(execution.erreur_demarrage, execution.detail_demarrage);
  if (!execution.termine) return ResultatAction::echec(programme + QStringLiteral(" ne répond pas"));
  if (execution.code == 0) return ResultatAction::reussite();
  const QString ligne = _premiere_ligne(execution.erreurs);
  if (!ligne.isEmpty()) return ResultatAction::echec(ligne);
  return ResultatAction::echec(execution.code < 0
                                   ? programme + QStringLiteral(" s'est arrêté brutalement")
                                   : programme + QStringLiteral(" : code de sortie %1").arg(execution.code));
}

}  // namespace sorvane
