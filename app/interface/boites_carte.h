#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace sorvane {

// The message boxes of the finding cards' fixes and of the windows they open.
// They all pass through here so that a test can answer them in advance instead
// of a person.

struct BoiteCarte {
  enum class Genre {
    question,  // a confirmation; true when the button naming the action is chosen
    notice,    // a plain notice with one button
    erreur,    // the standard critical box of a failed fix
    adresse,   // a browser address for the user to paste
  };

  Genre genre = Genre::notice;
  QString titre;
  QString message;
  QString libelle_oui;  // questions only
  QString detail;       // the technical line of a failure, in the system's words
};

using RepondeurBoites = std::function<bool(const BoiteCarte&)>;

// While a responder is set, no box is shown: each is handed to it, and its
// answer stands for the user's. An empty responder shows the boxes again.
void repondre_aux_boites_carte(RepondeurBoites repondeur);

// demander_confirmation, through the responder when there is one.
bool confirmer(QWidget* parent, const QString& titre, const QString& message, const QString& libelle_oui);

// informer, through the responder when there is one.
void avertir(QWidget* parent, const QString& titre, const QString& message, const QString& detail = {});

// The standard critical box titled "Erreur": `message`, then the reason
// between parentheses on the next line when there is one, and the toolkit's
// or system's own text, in whatever language it came, as the technical line.
void signaler_echec(QWidget* parent, const QString& message, const QString& erreur, const QString& detail = {});

// A browser settings page that could not be opened: its address, for the user
// to paste into the browser's address bar. The address is put on the clipboard
// as well, and stays selectable in the box.
void proposer_adresse(QWidget* parent, const QString& adresse);

}  // namespace sorvane
