#include "actions/decisions.h"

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
    if (_exclu_windows(texte_nom)) continue;
    gourmands.push_back({texte_nom, _entier_ou_zero(element, "Id"), _entier_ou_zero(element, "Mo")});
    if (gourmands.size() == static_cast<std::size_t>(limite)) break;
  }
  return gourmands;
}

bool pid_signalable(qint64 pid) { return pid > 0 && pid <= static_cast<qint64>(std::numeric_limits<std::int32_t>::max()); }

QStringList arguments_taskkill(const QString& nom, std::optional<qint64> pid) {
  if (pid && *pid > 0) return {QStringLiteral("/PID"), QString::number(*pid), QStringLiteral("/F")};
  return {QStringLiteral("/IM"), nom + QStringLiteral(".exe"), QStringLiteral("/F")};
}

bool porte_la_session(const QString& nom, const QString& type_session) {
  if (nom == QLatin1String("Xorg") || nom == QLatin1String("Xwayland")) return true;
  // Under X11 these only draw the desktop and come back; under Wayland they are
  // the display server itself.
  if (type_session == QLatin1String("wayland"))
    return nom == QLatin1String("gnome-shell") || nom == QLatin1String("kwin_wayland");
  return false;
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

QStringList arguments_hibernation_windows() { return {QStringLiteral("/hibernate"), QStringLiteral("off")}; }

QStringList arguments_hibernation_linux() {
  return {QStringLiteral("systemctl"), QStringLiteral("mask"), QStringLiteral("hibernate.target"),
          QStringLiteral("hybrid-sleep.target"), QStringLiteral("suspend-then-hibernate.target")};
}

ResultatAction resultat_execution(const Execution& execution, const QString& programme) {
  if (!execution.demarre) return ResultatAction::echec(execution.erreur_demarrage);
  if (!execution.termine) return ResultatAction::echec(programme + QStringLiteral(" ne répond pas"));
  if (execution.code == 0) return ResultatAction::reussite();
  const QString ligne = _premiere_ligne(execution.erreurs);
  if (!ligne.isEmpty()) return ResultatAction::echec(ligne);
  return ResultatAction::echec(execution.code < 0
                                   ? programme + QStringLiteral(" s'est arrêté brutalement")
                                   : programme + QStringLiteral(" : code de sortie %1").arg(execution.code));
}

}  // namespace sorvane
