#include "regles_journal.h"

#include <sys/stat.h>

#include <chrono>

#include "commande.h"
#include "common/lecture.h"
#include "nombres.h"
#include "regles_journal_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

bool redemarrage_requis() {
  struct stat infos {};
  if (::stat(chemin_systeme("/var/run/reboot-required").c_str(), &infos) == 0) return true;
  if (!programme_trouve("needs-restarting")) return false;
  // needs-restarting -r exits 1 when a reboot is needed.
  const auto resultat = executer_commande({"needs-restarting", "-r"}, 10);
  return resultat && resultat->statut == 1;
}

std::vector<Constat> juger_redemarrage(bool requis, double jours_uptime) {
  if (requis)
    return {{3, "R3-redemarrage-requis", T("R3.reboot_requis.titre"),
             T("R3.reboot_requis.explication"), T("R3.reboot_requis.action"),
             "reboot-required detecte, uptime " + ecrire_decimal(jours_uptime) + " j", {}}};
  if (jours_uptime >= 10)
    return {{2, "R3-uptime-eleve", T("R3.uptime.titre", {jours_uptime}), T("R3.uptime.explication"),
             T("R3.uptime.action"), "uptime " + ecrire_decimal(jours_uptime) + " j", {}}};
  return {};
}

std::vector<Constat> regle_redemarrage(double jours_uptime) {
  return juger_redemarrage(redemarrage_requis(), jours_uptime);
}

namespace detail {

std::optional<int> _compter_journal(const std::optional<ResultatCommande>& resultat) {
  // journalctl -g exits 1 when nothing matched: that is a count of 0, not a failure.
  if (!resultat || (resultat->statut != 0 && resultat->statut != 1)) return std::nullopt;
  return nb_lignes_non_vides(resultat->sortie);
}

std::optional<int> _journalctl_depuis(int jours, std::string_view motif) {
  if (!programme_trouve("journalctl")) return std::nullopt;
  return _compter_journal(executer_commande({"journalctl", "-k",
                                             "--since=-" + std::to_string(jours) + "days", "-g",
                                             std::string(motif), "--no-pager", "-q", "-o", "cat"},
                                            20));
}

}  // namespace detail

std::vector<Constat> juger_bridage(std::optional<int> nb_bridages,
                                   const std::optional<Frequence>& frequence) {
  std::vector<Constat> constats;
  if (nb_bridages && *nb_bridages >= 5)
    constats.push_back({2, "R4-bridage-thermique", T("R4.bridage.titre"),
                        T("R4.bridage.explication", {*nb_bridages}), T("R4.bridage.action"),
                        "journal noyau, motif thermique : " + std::to_string(*nb_bridages) +
                            " sur 14 j",
                        {}});
  const auto courante = frequence ? lire_entier(frequence->courante) : std::nullopt;
  const auto maximale = frequence ? lire_entier(frequence->maximale) : std::nullopt;
  if (courante && maximale && *maximale != 0) {
    const double ratio =
        arrondir(100.0 * static_cast<double>(*courante) / static_cast<double>(*maximale), 0);
    if (ratio < 60)
      constats.push_back({2, "R4-frequence-basse", T("R4.frequence.titre"),
                          T("R4.frequence.explication", {ratio}), T("R4.frequence.action"),
                          frequence->courante + " kHz / " + frequence->maximale +
                              " kHz = " + ecrire_decimal(ratio) + "%",
                          {}});
  }
  return constats;
}

ResultatBridage regle_bridage() {
  const auto nb_bridages = detail::_journalctl_depuis(14, MOTIF_THERMIQUE);
  std::optional<Frequence> frequence;
  const auto courante = lire_systeme("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
  const auto maximale = lire_systeme("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  if (courante && maximale) frequence = Frequence{*courante, *maximale};
  return {nb_bridages.value_or(0), juger_bridage(nb_bridages, frequence)};
}

namespace detail {

std::optional<std::vector<Demarrage>> _analyser_demarrages(std::string_view json) {
  const auto document = Document::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_array()) return std::nullopt;
  std::vector<Demarrage> demarrages;
  for (const auto& entree : document) {
    Demarrage d;
    if (entree.is_object()) {
      const auto index = entree.find("index");
      if (index != entree.end() && index->is_number_integer()) d.index = index->get<long long>();
      const auto derniere = entree.find("last_entry");
      if (derniere != entree.end() && derniere->is_number())
        d.derniere_entree_us = derniere->get<double>();
    }
    demarrages.push_back(d);
  }
  return demarrages;
}

}  // namespace detail

std::vector<Constat> juger_arrets(int nb_plantages) {
  const std::string technique =
      "sessions sans extinction propre sur 30 j : " + std::to_string(nb_plantages);
  if (nb_plantages >= 3)
    return {{3, "R5-plantages", T("R5.grave.titre"), T("R5.grave.explication", {nb_plantages}),
             T("R5.grave.action"), technique, {}}};
  if (nb_plantages >= 1)
    return {{2, "R5-plantages", T("R5.leger.titre"), T("R5.leger.explication", {nb_plantages}),
             T("R5.leger.action"), technique, {}}};
  return {};
}

ResultatArrets regle_arrets() {
  const ResultatArrets illisible{std::nullopt, true, {}};
  if (!programme_trouve("journalctl")) return illisible;
  const auto liste =
      executer_commande({"journalctl", "--list-boots", "-o", "json", "--no-pager"}, 20);
  if (!liste || liste->statut != 0 || est_vide_ou_blanc(liste->sortie)) return illisible;
  const auto demarrages = detail::_analyser_demarrages(liste->sortie);
  if (!demarrages) return illisible;

  const double limite =
      static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count()) -
      2592000.0;
  int nb = 0;
  // The last start is the current one: it has not ended yet.
  for (std::size_t i = 0; i + 1 < demarrages->size(); ++i) {
    const auto& d = (*demarrages)[i];
    if (!d.index || !d.derniere_entree_us || *d.derniere_entree_us / 1000000.0 < limite)
      continue;
    const auto traces =
        executer_commande({"journalctl", "-b", std::to_string(*d.index), "-g",
                           std::string(MOTIF_EXTINCTION_PROPRE), "--no-pager", "-q", "-o", "cat"},
                          15);
    if (!traces) continue;
    if (nb_lignes_non_vides(traces->sortie) == 0) ++nb;
  }
  return {nb, false, juger_arrets(nb)};
}

}  // namespace sorvane::moteur
