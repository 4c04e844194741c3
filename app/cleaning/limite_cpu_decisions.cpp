#include "cleaning/limite_cpu_decisions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sorvane {

namespace {

constexpr int PKEXEC_REFUS = 126;
constexpr int PKEXEC_NON_AUTORISE = 127;

}  // namespace

int borner_limite_cpu(int pourcentage) { return std::clamp(pourcentage, PLANCHER_LIMITE_CPU, 100); }

std::vector<QStringList> commandes_limite_cpu_windows(int pourcentage) {
  const QString valeur = QString::number(borner_limite_cpu(pourcentage));
  const QStringList reglage = {QStringLiteral("SCHEME_CURRENT"), QStringLiteral("SUB_PROCESSOR"),
                               QStringLiteral("PROCTHROTTLEMAX"), valeur};
  return {
      QStringList{QStringLiteral("/setacvalueindex")} + reglage,
      QStringList{QStringLiteral("/setdcvalueindex")} + reglage,
      {QStringLiteral("/setactive"), QStringLiteral("SCHEME_CURRENT")},
  };
}

ResultatLimiteCpu issue_limite_windows(const Execution& execution) {
  const ResultatAction resultat = resultat_execution(execution, QStringLiteral("powercfg"));
  if (resultat.ok) return {};
  return {IssueLimiteCpu::echec, resultat.erreur, resultat.detail};
}

QStringList commande_limite_linux(const std::vector<PolitiqueFrequence>& politiques, int pourcentage,
                                  const QString& cpupower, const QString& aide) {
  if (pourcentage < PLANCHER_LIMITE_CPU || pourcentage > 100 || politiques.empty()) return {};
  const bool un_seul_maximum =
      std::all_of(politiques.begin(), politiques.end(), [&](const PolitiqueFrequence& p) {
        return plafond_khz(p, pourcentage) == plafond_khz(politiques.front(), pourcentage);
      });
  if (!cpupower.isEmpty() && un_seul_maximum)
    return {cpupower, QStringLiteral("frequency-set"), QStringLiteral("--max"),
            QString::number(plafond_khz(politiques.front(), pourcentage)) + QStringLiteral("kHz")};
  if (!aide.isEmpty()) return {aide, QString::number(pourcentage)};
  return {};
}

ResultatLimiteCpu issue_limite_linux(const Execution& execution, const QString& programme) {
  if (execution.demarre && execution.termine &&
      (execution.code == PKEXEC_REFUS || execution.code == PKEXEC_NON_AUTORISE))
    return {IssueLimiteCpu::refusee, {}, {}};
  const ResultatAction resultat = resultat_execution(execution, programme);
  if (resultat.ok) return {IssueLimiteCpu::appliquee, {}, {}};
  return {IssueLimiteCpu::echec, resultat.erreur, resultat.detail};
}

bool limite_constatee(const std::vector<PolitiqueFrequence>& politiques, int pourcentage) {
  if (pourcentage >= 100) return true;
  // A driver may round the cap to a step of its own: a hundredth of the
  // maximum is allowed above it.
  return processeur_plafonne(politiques) &&
         std::all_of(politiques.begin(), politiques.end(), [&](const PolitiqueFrequence& p) {
           return *p.max_reglage <= plafond_khz(p, pourcentage) + p.max_materiel / 100;
         });
}

bool deja_a_pleine_vitesse(const std::vector<PolitiqueFrequence>& politiques, int pourcentage) {
  return pourcentage >= 100 && !politiques.empty() &&
         std::all_of(politiques.begin(), politiques.end(), [](const PolitiqueFrequence& p) {
           return p.max_reglage && *p.max_reglage >= p.max_materiel;
         });
}

std::optional<int> limite_en_vigueur_linux(std::optional<int> enregistree,
                                           const std::vector<PolitiqueFrequence>& politiques) {
  if (!enregistree || !processeur_plafonne(politiques)) return std::nullopt;
  return enregistree;
}

QByteArray contenu_limite_cpu(int pourcentage) {
  return QByteArrayLiteral("{\"pourcentage\": ") + QByteArray::number(pourcentage) + '}';
}

std::optional<int> lire_contenu_limite_cpu(const QByteArray& contenu) {
  const nlohmann::json lu = nlohmann::json::parse(contenu.toStdString(), nullptr, false);
  if (!lu.is_object()) return std::nullopt;
  const auto valeur = lu.find("pourcentage");
  if (valeur == lu.end() || !valeur->is_number_integer()) return std::nullopt;
  const auto pourcentage = valeur->get<std::int64_t>();
  if (pourcentage == 0 || pourcentage < std::numeric_limits<int>::min() ||
      pourcentage > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(pourcentage);
}

}  // namespace sorvane
