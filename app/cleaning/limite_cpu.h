#pragma once

#include "common/limite_processeur.h"

#include <QString>

#include <optional>

namespace sorvane {

// The processor limit: capping the processor's top speed while a demanding
// program keeps running, so that the machine heats less without closing
// anything. Windows sets the power plan's maximum processor state; Linux caps
// every cpufreq policy's scaling_max_freq, after one administrator
// authorisation. Each platform has its backend behind these declarations;
// what they decide without touching the system is in
// cleaning/limite_cpu_decisions.h.

// The percentage the processor-limit window proposes when no limit is in force.
inline constexpr int VALEUR_DEFAUT_LIMITE_CPU = 75;
// PLANCHER_LIMITE_CPU, the lowest limit ever applied, comes with the Linux
// helper's checks in common/limite_processeur.h.

enum class IssueLimiteCpu {
  appliquee,     // the limit is in force, or removed at 100
  non_reglable,  // this computer does not let its speed be capped (no cpufreq)
  refusee,       // the administrator authorisation was not given
  echec,         // anything else; `erreur` says what
  // Linux only. Nothing was run and no password asked for:
  deja_sans_limite,     // 100 asked while every policy already runs at its maximum
  sans_aide_installee,  // neither the system's cpupower nor the installed helper can serve
};

struct ResultatLimiteCpu {
  IssueLimiteCpu issue = IssueLimiteCpu::appliquee;
  QString erreur;  // what went wrong, in the interface's words or the system's own text
  QString detail;  // the toolkit's own text, for the technical line

  bool ok() const { return issue == IssueLimiteCpu::appliquee; }
};

// Whether the processor's speed can be capped here at all; when not, the
// window is not worth opening. Always on Windows.
bool limite_cpu_reglable();

// The limit this application set and that is still in force, as a percentage;
// none when there is none. On Linux a limit ends with the next restart, and a
// record it leaves behind is then no limit.
std::optional<int> limite_cpu_active();

// Caps the processor's top speed at `pourcentage`; 100 gives it back and
// forgets the limit. Linux takes only PLANCHER_LIMITE_CPU to 100 and runs no
// command for anything else, nor for 100 when there is no cap to lift; Windows
// clamps to that range, as it always did.
ResultatLimiteCpu definir_limite_cpu(int pourcentage);

}  // namespace sorvane
