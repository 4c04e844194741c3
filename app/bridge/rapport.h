#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvane {

// The application's reading of one report document. Reading is tolerant: a key
// that is missing, null or of the wrong type takes its default, so that a
// document from an older or newer engine still shows. Only a document that is
// not an object, a finding or check that is not an object, or a severity that
// is not a whole number makes the reading fail (std::runtime_error).

using Json = nlohmann::ordered_json;

struct Constat {
  int gravite = 1;
  QString regle;
  QString titre;
  QString explication;
  QString action;
  QString technique;
  QString ou;
  QString reparation = QStringLiteral("NON DEFINIE");
  QString cible;
  bool confirmation = true;

  // Set by the report around the finding, not by the finding itself: when the
  // analysis was made (seconds since the epoch), and whether the report's own
  // measures contradict the process its technical line names.
  std::optional<qint64> date_analyse;
  bool processus_contredit = false;
  // For a finding about an application as a whole: its menu icon's name and
  // how many processes close with its main one.
  QString icone_application;
  int processus_application = 0;
  std::optional<int> onglets_application;  // a browser's pages, where counted
  // Its processes by number as the analysis measured them, the main one
  // included: a window on screen belongs to it when one of these shows it.
  std::vector<qint64> pids_application;

  static Constat depuis_json(const Json& brut);

  // The program a finding of R1 is about, taken from the technical line
  // "firefox (PID 4242) : ...": the last "(PID n)" is the engine's, whatever
  // the program's name holds. No number when the report's measures name
  // another process under it.
  std::optional<QString> nom_processus() const;
  std::optional<qint64> pid_processus() const;
  // The browser key of an R10 finding.
  std::optional<QString> navigateur() const;
};

struct Controle {
  QString cle;
  QString point;
  QString etat = QStringLiteral("NON EVALUE");
  QString mesure;

  static Controle depuis_json(const Json& brut);
};

struct Rapport {
  std::vector<Constat> constats;
  std::vector<Controle> controles;
  Json machine = Json::object();
  Json systeme = Json::object();
  std::vector<Json> mesures;
  // The applications the processes make up; absent from earlier documents.
  std::vector<Json> applications;
  Json traitement = Json::object();
  QStringList regles_a_definir;
  std::optional<QString> chemin_txt;

  static Rapport depuis_json(const Json& document);

  std::vector<Constat> problemes() const;
  std::vector<Constat> vigilances() const;
  std::vector<Constat> infos() const;
  // Most serious first; equal severities keep the document's order.
  std::vector<Constat> tries() const;
  // The summary lines in "ALERTE": each is something to watch, found by a rule
  // or by the line's own test (a browser's memory saving switched off).
  std::vector<Controle> points_en_alerte() const;
  // No problem and nothing to watch: information findings alone are all well,
  // a line in alert is not, lest the verdict contradict the summary below it.
  bool tout_va_bien() const;
  // The one-line summary, in the active interface language.
  QString resume() const;
};

// The count line of the summary, its figures between "**" marks: the lines
// found in good health, those in alert, and those that were not checked (not
// evaluated, or not applying to this machine), which are neither.
QString ligne_compte_bilan(const std::vector<Controle>& controles);

// The severity as the document writes it: a whole number, a number with a
// fraction (cut toward zero) or a text holding a whole number. None for
// anything else.
std::optional<int> lire_gravite(const Json& valeur);

// The analysis date as the document writes it, "Sunday 14 December 2025
// 09:31:07" in local time, in seconds since the epoch; none for any other form.
std::optional<qint64> lire_date_analyse(const QString& texte);

// That date as a person of the active language reads it, to the minute:
// "dimanche 3 janvier 2027 à 18:03", "Sunday, January 3, 2027 at 18:03". A text
// of another form comes back as it is; the document itself keeps the engine's.
QString date_analyse_lisible(const QString& texte);
// The same for a document's Machine object; empty when it holds no date.
QString date_analyse_lisible(const Json& machine);

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::Rapport)
