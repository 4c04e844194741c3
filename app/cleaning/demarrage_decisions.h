#pragma once

// The decisions behind the autostart list and its switching off, free of any
// file or registry access, so that both platforms' forms can be checked on
// any machine. The backends only read and write what these settle.

#include "cleaning/demarrage.h"
#include "bridge/rapport.h"
#include "common/demarrage_xdg.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Linux.

// The session's entries as the user is shown them: those started at login,
// then, where they stand, those switched off that would be started otherwise.
// Everything else (another desktop's, a part of the desktop, one whose
// program is not installed, one a user service starts instead) is left out.
std::vector<ApplicationDemarrage> applications_linux(const std::vector<EntreeDemarrage>& entrees);

// The file that switching an entry off writes: the entry's own when it lies in
// the user's folder, else the file of the same name there, which hides the
// system's for this user alone. Empty when the entry has no file name.
QString fichier_a_masquer(const QString& chemin_entree, const QString& dossier_utilisateur);

// Windows.

// Where one row of entries is listed from, and where their approval states
// are read and written.
struct CleDemarrageWindows {
  Ruche ruche_run;
  const char* run;
  Ruche ruche_approbation;
  const char* approbation;
};

inline constexpr const char* CLE_RUN = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* CLE_APPROBATION =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The current user's entries, then the machine's; both approved in the
// current user's key, which Windows' own startup settings write.
inline constexpr CleDemarrageWindows CLES_DEMARRAGE_WINDOWS[] = {
    {Ruche::utilisateur, CLE_RUN, Ruche::utilisateur, CLE_APPROBATION},
    {Ruche::machine, CLE_RUN, Ruche::utilisateur, CLE_APPROBATION},
};

// REG_BINARY, as winnt.h numbers it.
inline constexpr unsigned long TYPE_REG_BINARY = 3;
// The first byte of a disabled entry's approval value; 2 (or anything else)
// leaves it enabled.
inline constexpr char OCTET_DESACTIVE = 3;

// A registry value as read: its type and its bytes.
struct ValeurRegistre {
  unsigned long type = 0;
  QByteArray donnees;
};

// The approval value of a disabled entry: the byte 3, then eleven zeros.
QByteArray marque_desactive();

// Whether an entry starts, from its approval value: disabled only by
// non-empty binary data whose first byte is 3; no value at all is enabled.
bool approbation_active(const std::optional<ValeurRegistre>& approbation);

// One value of a Run key, with its row and its approval value.
ApplicationDemarrage application_windows(const CleDemarrageWindows& cles, const QString& nom,
                                         const QString& commande,
                                         const std::optional<ValeurRegistre>& approbation);

// What switching an entry off writes: its name's value in its approval key.
struct EcritureRegistre {
  Ruche ruche = Ruche::utilisateur;
  QString cle;
  QString nom;
  unsigned long type = TYPE_REG_BINARY;
  QByteArray donnees;

  friend bool operator==(const EcritureRegistre&, const EcritureRegistre&) = default;
};
EcritureRegistre ecriture_desactivation(const ApplicationDemarrage& application);

// Where the approval value that switching off replaced is kept (see
// demarrage_traces.h): its hive, key and name.
std::string cle_trace_windows(const ApplicationDemarrage& application);
// What is kept of it: its type and bytes, or nothing when there was no value.
Json trace_windows(const std::optional<ValeurRegistre>& avant);

// What switching back on leaves: the value as it was, or no value at all.
struct RetourRegistre {
  std::optional<ValeurRegistre> valeur;
};
// From what was kept and the value there now: nothing when that value is not
// Sorvane's mark any more (Windows' own settings, or the user, changed it).
std::optional<RetourRegistre> retour_windows(const Json& trace, const std::optional<ValeurRegistre>& actuelle);

}  // namespace sorvane
