#pragma once

#include <QString>

#include <vector>

namespace sorvane {

// The programs that start when the user logs in, and switching one off. Off
// never means deleted: each platform's own "disabled" mark is set, so that the
// system's settings can turn the program back on, and so can this application
// for what it switched off itself.
// One backend per platform behind these declarations; what they decide without
// touching the system is in cleaning/demarrage_decisions.h.

// The registry hive of a Windows approval key.
enum class Ruche { utilisateur, machine };  // HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE

// One program that starts when the user logs in.
struct ApplicationDemarrage {
  QString nom;       // as the user knows it
  QString commande;  // what is started
  bool active = true;
  // Linux: its desktop entry file.
  QString _chemin;
  // Windows: the key that holds its approval state, and its hive.
  QString _cle_registre;
  Ruche _ruche = Ruche::utilisateur;

  friend bool operator==(const ApplicationDemarrage&, const ApplicationDemarrage&) = default;
};

// On Linux exactly the entries that the engine counts for its autostart rule,
// started at login (active), and those the user switched off that would be
// counted otherwise (inactive): never a part of the desktop itself, never an
// entry of another desktop. Never fails: what cannot be read is left out.
std::vector<ApplicationDemarrage> lister_demarrage();

// True once the entry is marked as not starting any more for this user. On
// Linux what was there before (no file, the user's file byte for byte, or a
// link) is kept in the data folder, so that reactiver_demarrage can put it back.
bool desactiver_demarrage(const ApplicationDemarrage& application);

enum class Reactivation {
  faite,
  // Not switched off by Sorvane, or changed since by someone else: nothing is
  // touched, the system's settings are where to turn it back on.
  pas_par_sorvane,
  echec,
};

// Switches an entry that desactiver_demarrage switched off back on exactly as
// it was: its own file removed, or the user's entry (file or link) put back
// as it was. Only while the file is still the one Sorvane wrote.
Reactivation reactiver_demarrage(const ApplicationDemarrage& application);

}  // namespace sorvane
