// What the system journal says about the last month: clean shutdowns of the service
// manager and logind, thermal throttling from the kernel, the list of starts. Read
// through journalctl, which does the matching itself.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sondes.h"

namespace sorvane::moteur {

// Every wording of a clean end: systemd 249 and later name the unit
// ("Reached target reboot.target - System Reboot."), older ones the description
// ("Reached target Reboot.", "Started Power-Off."), and logind announces it
// ("System is rebooting.", "System is powering down (wall message).", or "System is
// shutting down." for a target it does not name). Letter case is ignored, so the
// pattern is written in lower case.
inline constexpr std::string_view MOTIF_EXTINCTION_PROPRE =
    R"(reached target (reboot|poweroff|halt|kexec|shutdown)\.target)"
    R"(|reached target (reboot|power-off|halt|shutdown|reboot via kexec)\.)"
    R"(|started (reboot|power-off|halt)\.)"
    R"(|system is (rebooting|powering down|halting|shutting down))";
// "CPU3: Core temperature is above threshold, cpu clock is throttled (total events =
// 12)", older kernels without the two "is"; letter case ignored.
inline constexpr std::string_view MOTIF_THERMIQUE =
    "temperature (is )?above threshold|thermal.*throttl|throttl.*thermal";

// How far back the journal is asked, in days: the shutdown count looks at 30 days; the
// extra day keeps the shutdown lines of a start whose last entry is just inside them.
inline constexpr int JOURS_JOURNAL = 31;

struct DemarrageJournal {
  std::string boot_id;
  std::optional<double> premiere_entree_us;  // microseconds since 1970
  std::optional<double> derniere_entree_us;
};

struct ReleveJournal {
  std::vector<long long> bridages_us;  // kernel thermal lines, microseconds since 1970
  std::set<std::string, std::less<>> extinctions_propres;  // boot ids of clean ends
  int nb_entrees = 0;  // entries the month's query gave
  // The recorded starts, oldest first, the running one last; nothing when the journal
  // could not list them.
  std::optional<std::vector<DemarrageJournal>> demarrages;
  // Earlier starts are kept. With its default storage, journald writes to
  // /var/log/journal only when that folder exists, and otherwise keeps the journal in
  // memory, for the running start alone.
  bool persistant = false;
};

// Whether the journal tells of everything since `depuis_us`: it keeps earlier starts,
// or its oldest start began before then.
bool couvre(const ReleveJournal& journal, double depuis_us);

// Why the journal told nothing, for the line that stays unmeasured.
enum class RaisonJournal {
  lisible,
  absent,     // no journalctl: a system without systemd's journal
  droits,     // the account sees only its own messages (outside adm and systemd-journal)
  echec,      // a question failed or overran
  incomplet,  // kept in memory, since the running start only: shorter than the period
};

// Three questions to the journal, whatever the number of starts: whether PID 1's
// messages can be read, the whole month in one query whose entries carry their boot
// id, and the list of starts. Nothing when the system's own messages cannot be read:
// no journalctl, no journal, a user outside the journal's reader groups (who sees only
// their own messages), or a month's query that failed or overran.
// `raison` says why nothing came back.
std::optional<ReleveJournal> lire_journal(Instant maintenant, RaisonJournal& raison);
std::optional<ReleveJournal> lire_journal(Instant maintenant);

}  // namespace sorvane::moteur
