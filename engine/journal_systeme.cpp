#include "journal_systeme.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "commande.h"
#include "common/lecture.h"
#include "journal_systeme_detail.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

using Json = nlohmann::json;

RE2::Options options_sans_casse() {
  RE2::Options options;
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  return options;
}

const RE2& motif_extinction() {
  static const RE2 motif(std::string(MOTIF_EXTINCTION_PROPRE), options_sans_casse());
  return motif;
}

const RE2& motif_thermique() {
  static const RE2 motif(std::string(MOTIF_THERMIQUE), options_sans_casse());
  return motif;
}

std::string_view champ_texte(const Json& objet, const char* cle) {
  const auto champ = objet.find(cle);
  if (champ == objet.end() || !champ->is_string()) return {};
  return champ->get_ref<const std::string&>();
}

// journalctl writes a message that is not valid UTF-8 as an array of its bytes.
std::string message_de(const Json& objet) {
  const auto champ = objet.find("MESSAGE");
  if (champ == objet.end()) return {};
  if (champ->is_string()) return champ->get<std::string>();
  std::string octets;
  if (champ->is_array())
    for (const auto& octet : *champ)
      if (octet.is_number_unsigned() && octet.get<std::uint64_t>() < 256)
        octets.push_back(static_cast<char>(octet.get<std::uint64_t>()));
  return utf8_propre(octets);
}

bool correspond(std::string_view message, const RE2& motif) {
  return RE2::PartialMatch(re2::StringPiece(message.data(), message.size()), motif);
}

}  // namespace

namespace detail {

bool _journal_lisible(const std::optional<ResultatCommande>& resultat) {
  if (!resultat || resultat->statut != 0) return false;
  for (auto ligne : lignes(resultat->sortie)) {
    const Json objet = Json::parse(ligne, nullptr, false);
    if (objet.is_object() && champ_texte(objet, "_PID") == "1") return true;
  }
  return false;
}

ReleveJournal _analyser_entrees(std::string_view sortie) {
  ReleveJournal releve;
  for (auto ligne : lignes(sortie)) {
    const Json objet = Json::parse(ligne, nullptr, false);
    if (!objet.is_object()) continue;
    ++releve.nb_entrees;
    const std::string message = message_de(objet);
    if (champ_texte(objet, "_TRANSPORT") == "kernel") {
      const auto instant = lire_entier(champ_texte(objet, "__REALTIME_TIMESTAMP"));
      if (instant && correspond(message, motif_thermique())) releve.bridages_us.push_back(*instant);
      continue;
    }
    // The trusted fields journald adds itself: a program cannot pass for PID 1, nor
    // put itself in logind's unit, whatever it calls itself. The user's own service
    // manager reaches a "shutdown.target" at every logout: it is not PID 1.
    const bool gestionnaire = champ_texte(objet, "_PID") == "1" ||
                              champ_texte(objet, "_SYSTEMD_UNIT") == "systemd-logind.service";
    const std::string_view boot = champ_texte(objet, "_BOOT_ID");
    if (gestionnaire && !boot.empty() && correspond(message, motif_extinction()))
      releve.extinctions_propres.emplace(boot);
  }
  return releve;
}

std::optional<ReleveJournal> _releve_de(const std::optional<ResultatCommande>& resultat) {
  if (!resultat) return std::nullopt;
  if (resultat->statut == 0) {
    // Something else than the journal's JSON (an old journalctl, a wrapper): no answer,
    // or every start would read as a crash.
    auto releve = _analyser_entrees(resultat->sortie);
    if (releve.nb_entrees == 0 && !est_vide_ou_blanc(resultat->sortie)) return std::nullopt;
    return releve;
  }
  // journalctl -g ends with 1 when nothing matched, and also when it failed: only a
  // silent 1 is "nothing found".
  if (resultat->statut == 1 && est_vide_ou_blanc(resultat->sortie) &&
      est_vide_ou_blanc(resultat->erreur))
    return ReleveJournal{};
  return std::nullopt;
}

std::optional<std::vector<DemarrageJournal>> _analyser_demarrages(std::string_view json) {
  const Json document = Json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_array()) return std::nullopt;
  std::vector<DemarrageJournal> demarrages;
  for (const auto& entree : document) {
    DemarrageJournal d;
    if (entree.is_object()) {
      d.boot_id = std::string(champ_texte(entree, "boot_id"));
      const auto premiere = entree.find("first_entry");
      if (premiere != entree.end() && premiere->is_number())
        d.premiere_entree_us = premiere->get<double>();
      const auto derniere = entree.find("last_entry");
      if (derniere != entree.end() && derniere->is_number())
        d.derniere_entree_us = derniere->get<double>();
    }
    demarrages.push_back(std::move(d));
  }
  return demarrages;
}

std::optional<std::vector<DemarrageJournal>> _demarrages_de(
    const std::optional<ResultatCommande>& resultat) {
  if (!resultat || resultat->statut != 0 || est_vide_ou_blanc(resultat->sortie)) return std::nullopt;
  return _analyser_demarrages(resultat->sortie);
}

}  // namespace detail

bool couvre(const ReleveJournal& journal, double depuis_us) {
  if (journal.persistant) return true;
  if (!journal.demarrages) return false;
  return std::any_of(journal.demarrages->begin(), journal.demarrages->end(),
                     [depuis_us](const DemarrageJournal& d) {
                       return d.premiere_entree_us && *d.premiere_entree_us <= depuis_us;
                     });
}

std::optional<ReleveJournal> lire_journal(Instant maintenant) {
  RaisonJournal raison = RaisonJournal::lisible;
  return lire_journal(maintenant, raison);
}

std::optional<ReleveJournal> lire_journal(Instant maintenant, RaisonJournal& raison) {
  raison = RaisonJournal::absent;
  if (!programme_trouve("journalctl")) return std::nullopt;
  // Cheap, from the end of the journal: PID 1 writes at every start and often after.
  const auto essai = executer_commande({"journalctl", "-q", "--no-pager", "-n", "1", "-o", "json",
                                        "--output-fields=_PID", "_PID=1"},
                                       10);
  if (!detail::_journal_lisible(essai)) {
    // A clean answer without the system's messages is what an account outside the
    // reader groups gets; the administrator reads everything there is.
    raison = essai && essai->statut == 0 && !est_admin() ? RaisonJournal::droits
                                                         : RaisonJournal::echec;
    return std::nullopt;
  }
  raison = RaisonJournal::echec;

  const long long depuis =
      std::chrono::duration_cast<std::chrono::seconds>(maintenant.time_since_epoch()).count() -
      JOURS_JOURNAL * 86400LL;
  // Three sources, "+" between them: PID 1 and logind for the ends, the kernel for the
  // throttling. Both patterns in one, so the month is read once.
  auto releve = detail::_releve_de(executer_commande(
      {"journalctl", "-q", "--no-pager", "--since=@" + std::to_string(depuis), "-o", "json",
       "--output-fields=MESSAGE,_PID,_TRANSPORT,_SYSTEMD_UNIT", "_PID=1", "+",
       "_SYSTEMD_UNIT=systemd-logind.service", "+", "_TRANSPORT=kernel", "-g",
       std::string(MOTIF_EXTINCTION_PROPRE) + "|" + std::string(MOTIF_THERMIQUE),
       "--case-sensitive=false"},
      30));
  if (!releve) return std::nullopt;
  releve->demarrages = detail::_demarrages_de(
      executer_commande({"journalctl", "-q", "--no-pager", "--list-boots", "-o", "json"}, 20));
  // A journal kept in memory holds the running start alone.
  releve->persistant = est_dossier(chemin_systeme("/var/log/journal")) ||
                       (releve->demarrages && releve->demarrages->size() > 1);
  raison = RaisonJournal::lisible;
  return releve;
}

}  // namespace sorvane::moteur
