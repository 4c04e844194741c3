// Inside the journal reading; for its own unit and the tests only.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "commande.h"
#include "journal_systeme.h"

namespace sorvane::moteur::detail {

// Whether journalctl showed a message of PID 1: a user outside the reader groups gets
// a clean, empty answer, so the status alone says nothing.
bool _journal_lisible(const std::optional<ResultatCommande>& resultat);

// The entries of `journalctl -o json`, one object a line, sorted into thermal lines of
// the kernel and clean ends of the service manager (PID 1) or logind. Anything else,
// and lines that are not JSON objects, are left out.
ReleveJournal _analyser_entrees(std::string_view sortie);

// The answer of the month's query: nothing unless it ran and either matched (status
// 0, with entries that are JSON objects) or found nothing (status 1 with nothing
// written at all).
std::optional<ReleveJournal> _releve_de(const std::optional<ResultatCommande>& resultat);

// Nothing when the listing is not a JSON array of starts.
std::optional<std::vector<DemarrageJournal>> _analyser_demarrages(std::string_view json);
// The starts from `journalctl --list-boots`; nothing when it failed.
std::optional<std::vector<DemarrageJournal>> _demarrages_de(
    const std::optional<ResultatCommande>& resultat);

}  // namespace sorvane::moteur::detail
