#pragma once

// What the scheduler's two backends write and pass to the system, as plain
// functions: the Linux unit files, the Windows launcher, the schtasks
// arguments and the line of the Windows failure log. No system call here, so
// both platforms' forms are tested on any machine.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvane {

// Linux.

inline const QString NOM_UNITE = QStringLiteral("sorvane-surveillance");
inline const QString NOM_VEILLEUR_LINUX = QStringLiteral("Surveillance-Linux");

// systemd/user under $XDG_CONFIG_HOME when it is set and not empty, else
// under ~/.config.
QString dossier_unites_utilisateur(const QString& xdg_config_home, const QString& home);

// The link that enabling the timer makes in the unit folder, and disabling
// removes.
QString lien_activation_minuterie(const QString& dossier_unites);

// systemd runs no executable whose path holds a quote, an apostrophe, a
// backslash or a control character, however it is quoted; such a watcher is
// started through env, which takes its path as an argument.
bool executable_accepte_par_systemd(const QString& chemin);
inline const QString RELAIS_EXECUTION = QStringLiteral("/usr/bin/env");

// The value of ExecStart= for the watcher: its path between double quotes,
// written so that systemd reads it back unchanged.
QString ligne_exec_start(const QString& chemin_veilleur);

// The unit files, UTF-8, each line ended by a line feed.
QByteArray texte_service(const QString& chemin_veilleur);
QByteArray texte_minuterie(int intervalle_minutes);

// Windows.

inline const QString NOM_TACHE = QStringLiteral("Sorvane - Surveillance continue");
inline const QString NOM_VEILLEUR_WINDOWS = QStringLiteral("Surveillance.ps1");
inline const QString NOM_LANCEUR = QStringLiteral("Lancer-Surveillance.vbs");
inline const QString NOM_JOURNAL_SURVEILLANCE = QStringLiteral("surveillance-diagnostic.log");

// One character in the system's ANSI code page; none when the page cannot
// hold it.
using VersPageAnsi = std::function<std::optional<QByteArray>(char32_t)>;

// The hidden launcher's five lines, ended by a carriage return and a line
// feed, in the ANSI code page that Windows Script Host reads; a character the
// page cannot hold becomes a question mark. `powershell` is the system's own,
// by its full path: Windows Script Host would otherwise look the name up in
// the task's folder and along PATH.
QByteArray texte_lanceur(const QString& chemin_veilleur, const VersPageAnsi& vers_page, const QString& powershell);

QStringList arguments_requete_tache();
// Whether the query shows the task: it exited 0 and its report names the
// task. An exit code alone is not enough: a schtasks that prints an error and
// still exits 0 would have the card say « Activée » with no task at all.
bool tache_dans_requete(bool reussie, const QString& sortie);
// The task runs the system's own `wscript`, by its full path.
QStringList arguments_creation_tache(const QString& chemin_lanceur, int intervalle_minutes, const QString& wscript);
QStringList arguments_suppression_tache();

// A text as a quoted literal that keeps every character visible and the line
// whole: single quotes, or double quotes when the text holds a single quote
// and no double quote; backslashes doubled, line breaks, tabs and other
// non-printable characters escaped.
QString litteral_erreur(const QString& texte);

// One line of the failure log, UTF-8, ended by a carriage return and a line
// feed. `commande` is the program followed by its arguments.
QByteArray ligne_journal(const QDateTime& moment, int code, const QStringList& commande, const QString& erreur);

}  // namespace sorvane
