// Rule R13: how long the last start took before the login screen, and which
// units of the system manager made it wait, in words a person understands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "constats.h"

namespace sorvane::moteur {

// Seconds from power-on to the login screen. Healthy desktops measured by
// their users with systemd-analyze finish in 15 to 30 s, firmware included:
// 20.5 s (2.9 s firmware + 3.0 loader + 1.0 kernel + 1.7 initrd + 11.9
// userspace, egeexyz/distro-delves#95), 16.6 s (systemd/systemd#7738), 14.8 s
// (systemd/systemd#24575), 28.9 s of which 14.6 s firmware
// (phoronix-test-suite/test-profiles#215). The starts their owners filed as
// bugs begin at a minute: Pop!_OS 19.10 at 1 min 0.9 s, 28.5 s of it in
// plymouth-quit-wait (pop-os/pop#812); 1 min 41.8 s to the login screen on
// NVMe (pop-os/pop#958); Fedora 23 GNOME at 1 min 57 s, "Two minutes", from a
// GNOME developer (blogs.gnome.org/mcatanzaro, 2016-01); an Ubuntu desktop
// with both wait-online services on at "just over two minutes", under 10 s
// once one was off (canonical/autoinstall-desktop#18). Windows' own boot
// diagnostics draw the same lines, 60 s for a minor and 120 s for a serious
// delay (BootMinorThreshold_Sec and BootMajorThreshold_Sec, boot without its
// post-boot phase). So 60 s is twice a healthy start, where something waits
// for nothing, and 120 s is where users call the machine broken.
inline constexpr double SEUIL_DEMARRAGE_LENT_S = 60.0;
inline constexpr double SEUIL_DEMARRAGE_TRES_LENT_S = 120.0;
// A unit of the chain is named only when it cost at least this long itself;
// the finding names this many causes at most.
inline constexpr double SEUIL_UNITE_NOMMEE_S = 1.0;
inline constexpr std::size_t NB_CAUSES_MAX = 3;
// The firmware is named among the causes from this long on.
inline constexpr double SEUIL_MICROLOGICIEL_NOMME_S = 10.0;

// Why the start could not be measured: the key of the check line's reason.
enum class RaisonSansDemarrage { aucune, sans_systemd, sans_bus, en_cours };

// One unit's moments, microseconds of the monotonic clock, as the manager
// publishes them; 0 where it has not happened.
struct TempsUnite {
  std::uint64_t activation_us = 0;  // InactiveExitTimestampMonotonic
  std::uint64_t active_us = 0;      // ActiveEnterTimestampMonotonic
};

// The manager's answers for the units of one start, asked as the chain is
// followed: only the units it passes through are read.
struct SourceUnites {
  std::function<std::optional<TempsUnite>(const std::string&)> temps;
  std::function<std::vector<std::string>(const std::string&)> apres;
};

// One line of the critical chain, in the order systemd-analyze prints it.
struct MaillonChaine {
  std::string unite;
  int niveau = 0;
  std::uint64_t depuis_us = 0;  // since userspace began: its start, or its activation
  std::uint64_t duree_us = 0;   // its own start, 0 for targets and devices
};

// The manager's timestamps of the last start (Manager's …TimestampMonotonic);
// firmware and loader count back from the kernel's start.
struct ReleveDemarrage {
  RaisonSansDemarrage raison = RaisonSansDemarrage::sans_systemd;
  std::uint64_t firmware_us = 0, loader_us = 0, initrd_us = 0, userspace_us = 0, fin_us = 0;
  std::optional<std::uint64_t> graphique_us;  // graphical.target's activation
  std::vector<MaillonChaine> chaine;
  std::optional<std::uint64_t> session_us;  // the user's manager, start to ready
};

// What the start measures, in seconds.
struct DureesDemarrage {
  double total_s = 0.0;
  std::optional<double> avant_connexion_s;  // power-on to the login screen
  double micrologiciel_s = 0.0;             // firmware and loader together
};

DureesDemarrage durees(const ReleveDemarrage& releve);

// The critical chain below `cible` as systemd-analyze builds it: from each unit,
// the units it is ordered after that became active last, down to the start.
std::vector<MaillonChaine> chaine_critique(const std::string& cible, const SourceUnites& source,
                                           std::uint64_t userspace_us, std::uint64_t fin_us);

// A plain explanation of a unit for the run's language; a neutral one for the
// units the table does not know.
std::string explication_unite(const std::string& unite);

std::vector<Constat> regle_duree_demarrage(const ReleveDemarrage& releve);
// The check line's state and measure.
std::pair<std::string, std::string> ligne_duree_demarrage(const ReleveDemarrage& releve,
                                                          const std::vector<Constat>& constats);

// The probe: the system manager and the user's own over D-Bus, as any account
// may ask them.
ReleveDemarrage lire_demarrage();

}  // namespace sorvane::moteur
