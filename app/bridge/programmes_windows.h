#pragma once

// Where the Windows application finds the system's programs it starts: by
// their full path in the system folder, never through PATH or the current
// folder, either of which a user's or a download's program could stand first
// in.

#include <QString>

namespace sorvane {

// Paths below the system folder.
inline constexpr const char* POWERSHELL_WINDOWS = "WindowsPowerShell\\v1.0\\powershell.exe";

// `relatif` (a file name, or a path below the folder such as
// POWERSHELL_WINDOWS) in the system folder `dossier_systeme`
// ("C:\\Windows\\System32", as GetSystemDirectory gives it). Empty when the
// folder is not a full path of a drive, or when `relatif` is empty, absolute
// or could climb out of the folder.
QString programme_systeme_windows(const QString& dossier_systeme, const QString& relatif);

// The system folder of this computer; empty where there is none (any system
// but Windows).
QString dossier_systeme_windows();

// `relatif` in this computer's system folder; empty where there is none.
QString programme_windows(const QString& relatif);

}  // namespace sorvane
